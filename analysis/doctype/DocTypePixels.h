// DocTypePixels.h - pixel access shared by the document-type checks (not
// part of the area's surface): channel offsets by pixel order, the green
// level and the luminance byte, and loop ranges clamped to the preview.
//
// Entry points: doctype::Span, ClampSpan, RectWithin, RowOf, GreenAt,
// LumaOf, LumaAt, AddHistogram, AreaOf.
#ifndef KV_ANALYSIS_DOCTYPE_DOC_TYPE_PIXELS_H
#define KV_ANALYSIS_DOCTYPE_DOC_TYPE_PIXELS_H

#include <cstdint>

#include "DocTypeChecks.h"

namespace doctype {

// A half-open index range [from, to).
struct Span {
    long from;
    long to;
    long Size() const { return to - from; }
};

// [from, to) cut down to [0, limit); an empty result has from == to.
inline Span ClampSpan(long from, long to, long limit) {
    Span s{from < 0 ? 0 : from, to > limit ? limit : to};
    if (s.from > limit) s.from = limit;
    if (s.to < s.from) s.to = s.from;
    return s;
}

inline bool Within(long v, long limit) { return v >= -limit && v <= limit; }

// Every corner within [-limit, limit]: sides and areas then fit in 64 bits.
inline bool RectWithin(const MYRECT &r, long limit) {
    return Within(r.lTop, limit) && Within(r.lBottom, limit) && Within(r.lLeft, limit) &&
           Within(r.lRight, limit);
}

// Only for rows inside a readable preview.
inline const uint8_t *RowOf(const ReflectiveCheck::Wrapper &w, long y) { return w.m_pBase + y * w.m_lStride; }

inline uint8_t GreenAt(const ReflectiveCheck::Wrapper &w, const uint8_t *row, long x) {
    return row[x * w.m_nPixel + w.m_nG];
}

// truncate(0.3 R + 0.59 G + 0.11 B), summed in that order.
inline uint8_t LumaOf(const ReflectiveCheck::Wrapper &w, const uint8_t *px) {
    return static_cast<uint8_t>(static_cast<int>(0.3 * px[w.m_nR] + 0.59 * px[w.m_nG] + 0.11 * px[w.m_nB]));
}

inline uint8_t LumaAt(const ReflectiveCheck::Wrapper &w, const uint8_t *row, long x) {
    return LumaOf(w, row + x * w.m_nPixel);
}

enum class Level { Green, Luma };

// Adds the level of every preview pixel of rows [top, bottom) and columns
// [left, right) to hist[256]; pixels outside the preview are not added.
// Returns how many were added.
inline long AddHistogram(const ReflectiveCheck::Wrapper &w, long top, long bottom, long left, long right, Level level,
                         long *hist) {
    const Span rows = ClampSpan(top, bottom, w.m_lHeight);
    const Span cols = ClampSpan(left, right, w.m_lWidth);
    if (rows.Size() == 0 || cols.Size() == 0) return 0;
    for (long y = rows.from; y < rows.to; ++y) {
        const uint8_t *px = RowOf(w, y) + cols.from * w.m_nPixel;
        if (level == Level::Green) {
            for (long x = cols.from; x < cols.to; ++x, px += w.m_nPixel) ++hist[px[w.m_nG]];
        } else {
            for (long x = cols.from; x < cols.to; ++x, px += w.m_nPixel) ++hist[LumaOf(w, px)];
        }
    }
    return rows.Size() * cols.Size();
}

// Pixels of an end-exclusive rectangle; 0 when it has none or its corners
// lie beyond kDocTypeMaxSide.
inline long AreaOf(const MYRECT &r) {
    if (!RectWithin(r, kDocTypeMaxSide) || r.lRight <= r.lLeft || r.lBottom <= r.lTop) return 0;
    return (r.lRight - r.lLeft) * (r.lBottom - r.lTop);
}

}  // namespace doctype

#endif
