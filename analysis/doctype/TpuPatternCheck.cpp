// TpuPatternCheck.cpp - the transparency unit's light window, found by
// correlating a stored pattern with the preview near the place where the
// pattern should lie, at four pyramid levels from coarse to fine.
//
// Entry points: ReflectiveCheck::ContainsTPU, CheckTPUPattern.
//
// The offsets tried are (-dy, -dx) and (+dy, +dx) for dy and dx from 0 to
// lRange - 1: both axes shift the same way, never opposite ways.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "DocTypePixels.h"

using namespace doctype;

namespace {

// The search visits up to lRange^2 offset pairs, each building a grid: a
// range far beyond a preview's size (the interface sets 10) is refused.
constexpr long kMostRange = 1024;

// Offsets from 0 up to this one may shift the rectangle onto the preview
// (either way); beyond it the grid reads only level 0 and cannot match.
long ReachOf(long from, long to, long extent) { return std::max(extent - from, to); }

bool Overlaps(long from, long to, long extent) { return from < extent && to > 0 && extent > 0; }

}  // namespace

int32_t ReflectiveCheck::ContainsTPU(DETECT_DATA &data, TPU_INFO &t, int &found) {
    Wrapper w(data);
    return CheckTPUPattern(w, t, found);
}

int32_t ReflectiveCheck::CheckTPUPattern(Wrapper &w, TPU_INFO &t, int &found) {
    found = 0;
    if (!w.m_bReadable) return 2;
    const long n = t.lSide;
    const MYRECT &r = t.rcPattern;
    // Below 8 cells a side the coarsest level has no cell; a rectangle
    // smaller than the side has cells of no pixels.
    if (!t.pPattern || n < 8 || std::isnan(t.dThreshold) || t.lRange > kMostRange ||
        !RectWithin(r, kDocTypeMaxSide) || r.lBottom - r.lTop < n || r.lRight - r.lLeft < n)
        return 2;
    long cells = 0;
    if (__builtin_mul_overflow(n, n, &cells) || cells > static_cast<long>(__LONG_MAX__ / sizeof(double))) return 2;

    double *grid = new (std::nothrow) double[cells];
    if (!grid) return 1;
    std::memcpy(grid, t.pPattern, static_cast<size_t>(cells) * sizeof(double));
    PatternMatching reference;
    reference.SetData(grid, n);
    if (t.lRange < 1) return 0;

    PatternMatching current;
    const long dyEnd = std::min(t.lRange, ReachOf(r.lTop, r.lBottom, w.m_lHeight));
    const long dxEnd = std::min(t.lRange, ReachOf(r.lLeft, r.lRight, w.m_lWidth));
    for (long dy = 0; dy < dyEnd; ++dy) {
        for (long dx = 0; dx < dxEnd; ++dx) {
            for (const long sign : {-1L, 1L}) {
                MYRECT shifted{r.lTop + sign * dy, r.lBottom + sign * dy, r.lLeft + sign * dx,
                               r.lRight + sign * dx};
                if (!Overlaps(shifted.lTop, shifted.lBottom, w.m_lHeight) ||
                    !Overlaps(shifted.lLeft, shifted.lRight, w.m_lWidth))
                    continue;
                if (int32_t e = current.SetData(*w.m_pData, shifted, n)) return e == 2 ? 2 : 1;
                bool match = true;
                for (long level = 3; level >= 0 && match; --level) {
                    double c = 0;
                    if (reference.Correlation(current, c, level)) return 1;
                    // NaN (no variance) fails this test as well.
                    match = c >= t.dThreshold;
                }
                if (match) {
                    found = 1;
                    return 0;
                }
            }
        }
    }
    return 0;
}
