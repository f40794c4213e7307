// HolderSearch.cpp - the holder search by profile jumps: the pixels of a
// search rectangle whose brightness lies in a band are counted per column
// and per row, and a holder shows as one rise and one fall in each profile,
// far enough apart.
//
// Entry points: ReflectiveCheck::ContainsHolder.

#include <new>

#include "DocTypePixels.h"

using namespace doctype;

namespace {

// A profile over a rectangle's rows or columns of which only the part on
// the preview, [from, to), can be non-zero: only that part is stored.
struct Profile {
    long length;
    long from, to;
    const long *inside;
    long operator[](long i) const { return i >= from && i < to ? inside[i - from] : 0; }
};

// One rise and one fall of profile entries lDistance apart; -1 unset, -2
// when a second one came.
void FindJumps(const Profile &p, long distance, long jump, long &rise, long &fall) {
    rise = fall = -1;
    if (distance < 0) return;
    long i = 0;
    while (i < p.length - distance) {
        // Where both entries lie off the preview the difference is 0, which
        // only a negative jump could take for an edge: skip such stretches.
        if (jump >= 0 && (i < p.from || i >= p.to) && (i + distance < p.from || i + distance >= p.to)) {
            if (i + distance < p.from) {
                i = p.from - distance;
            } else if (i < p.from) {
                i = p.from;
            } else {
                break;
            }
            continue;
        }
        const long d = p[i] - p[i + distance];
        long *edge = d > jump ? &fall : (d < -jump ? &rise : nullptr);
        if (!edge) {
            ++i;
            continue;
        }
        if (*edge != -1) {
            *edge = -2;
            return;
        }
        *edge = i;
        i += distance + 1;
    }
}

}  // namespace

int32_t ReflectiveCheck::ContainsHolder(DETECT_DATA &data, HOLDER_PARA &p, int &found) {
    found = 0;
    Wrapper w(data);
    if (!w.m_bReadable) return 2;
    const MYRECT &r = p.rcSearch;
    if (AreaOf(r) == 0) return 0;
    // Pixels off the preview never count: the profiles are stored for the
    // part of the rectangle on the preview only.
    const Span ys = ClampSpan(r.lTop, r.lBottom, w.m_lHeight);
    const Span xs = ClampSpan(r.lLeft, r.lRight, w.m_lWidth);
    long *rows = new (std::nothrow) long[ys.Size() > 0 ? ys.Size() : 1]();
    if (!rows) return 1;
    long *cols = new (std::nothrow) long[xs.Size() > 0 ? xs.Size() : 1]();
    if (!cols) {
        delete[] rows;
        return 1;
    }
    const int low = static_cast<uint8_t>(p.cLowLevel), high = p.cHighLevel;
    for (long y = ys.from; y < ys.to; ++y) {
        const uint8_t *row = RowOf(w, y);
        for (long x = xs.from; x < xs.to; ++x) {
            const int v = LumaAt(w, row, x);
            if (v > low && v < high) {
                ++rows[y - ys.from];
                ++cols[x - xs.from];
            }
        }
    }
    const Profile colProfile{r.lRight - r.lLeft, xs.from - r.lLeft, xs.to - r.lLeft, cols};
    const Profile rowProfile{r.lBottom - r.lTop, ys.from - r.lTop, ys.to - r.lTop, rows};
    long rise, fall, rowRise, rowFall;
    FindJumps(colProfile, p.lDistance, p.lColumnJump, rise, fall);
    FindJumps(rowProfile, p.lDistance, p.lRowJump, rowRise, rowFall);
    // A holder that reaches the first row shows no rise.
    if (rowRise == -1) rowRise = 0;
    found = rise >= 0 && fall >= 0 && rowRise >= 0 && rowFall >= 0 && fall - rise > p.lRowJump &&
                    rowFall - rowRise > p.lColumnJump
                ? 1
                : 0;
    delete[] rows;
    delete[] cols;
    return 0;
}
