// StripWork.h - what the stages of the 35 mm strip analysis share inside
// the library: work buffers counted in 64 bits, records filled with
// all-ones bytes (so a word nothing writes reads as -1), rectangles clipped
// to an image, and the frame and gap sizes read back in whole pixels.
//
// Entry points: strip::Cells, strip::FillOnes, strip::Clip, strip::Whole,
// and the FrameSepSizes indexes strip::kFrameMin ... strip::kGapMax.
#ifndef KV_ANALYSIS_FILM_STRIP_WORK_H
#define KV_ANALYSIS_FILM_STRIP_WORK_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "AnalysisRecords.h"

namespace strip {

// Places in CFAR::m_dFrameSepSizes.
enum : int { kFrameMin = 0, kFrameNominal = 1, kFrameMax = 2, kGapMin = 3, kGapNominal = 4, kGapMax = 5 };

// A buffer of a x b elements from malloc, or null when either count is
// below 1, the size does not fit, or memory ran out. The analyses' sizes
// come from a caller's preview and windows, so they are multiplied checked.
template <class T>
T *Cells(long a, long b = 1) {
    if (a < 1 || b < 1) return nullptr;
    long n = 0;
    size_t bytes = 0;
    if (__builtin_mul_overflow(a, b, &n) || __builtin_mul_overflow(static_cast<size_t>(n), sizeof(T), &bytes))
        return nullptr;
    if (bytes > (size_t{1} << 40)) return nullptr;  // far beyond any preview: refuse before asking
    return static_cast<T *>(std::malloc(bytes));
}

template <class T>
void FillOnes(T *p, long n) {
    if (p && n > 0) std::memset(static_cast<void *>(p), 0xFF, static_cast<size_t>(n) * sizeof(T));
}

// r clipped to the image of w x h; false when nothing of it is left.
inline bool Clip(MYRECT &r, long w, long h) {
    r.lTop = std::max(r.lTop, 0L);
    r.lLeft = std::max(r.lLeft, 0L);
    r.lBottom = std::min(r.lBottom, h - 1);
    r.lRight = std::min(r.lRight, w - 1);
    return r.lTop <= r.lBottom && r.lLeft <= r.lRight;
}

// A size in pixels as the analyses compare it: the whole part.
inline long Whole(double v) {
    if (!(v > -1e15 && v < 1e15)) return 0;  // no size at all reads as none
    return static_cast<long>(v);
}

}  // namespace strip

#endif
