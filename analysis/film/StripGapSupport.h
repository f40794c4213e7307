// StripGapSupport.h - small helpers that the gap layouts, the frame-side
// judgements and the edge search of the 35 mm strip analysis share: whole
// pixels from a frame or gap size, the inclusive-rectangle test against a
// shade image, a mean shade that refuses an empty area, and the chosen
// candidate of a gap.
//
// Entry points (namespace strip_gap): Whole, InsideImage, AreaMean,
// ChosenShade, ChosenRect, AllOnes.
#ifndef KV_ANALYSIS_FILM_STRIP_GAP_SUPPORT_H
#define KV_ANALYSIS_FILM_STRIP_GAP_SUPPORT_H

#include <cstddef>
#include <cstring>

#include "CFAR.h"

namespace strip_gap {

// A size in pixels truncated to a whole number. A value that no preview can
// have (not a number, or beyond any buffer) becomes 0, so that no
// conversion of it is undefined and every later size check refuses it.
inline long Whole(double v) {
    if (!(v > -1e12 && v < 1e12)) return 0;
    return static_cast<long>(v);
}

// The inclusive rectangle lies inside a w x h image and holds a pixel.
inline bool InsideImage(const MYRECT &r, long w, long h) {
    return r.lTop >= 0 && r.lLeft >= 0 && r.lBottom < h && r.lRight < w && r.lTop <= r.lBottom &&
           r.lLeft <= r.lRight;
}

// Mean shade of an area. An empty or outside area is refused (5) here, so
// no mean is ever taken over no samples.
inline FAR_RESULT AreaMean(CFAR &far, long *shade, long w, long h, MYRECT area, double &mean) {
    if (!InsideImage(area, w, h)) return FAR_BAD_PARAMETER;
    return far.GetShadeAverageInAnalysArea(shade, w, h, &area, mean);
}

// The chosen candidate of a gap, when the gap has one.
inline bool ChosenShade(const SLIT_AREA_INFO &gap, double &v) {
    if (!gap.pCandidateShade || gap.lChosen < 0 || gap.lChosen >= gap.lCandidates) return false;
    v = gap.pCandidateShade[gap.lChosen];
    return true;
}
inline bool ChosenRect(const SLIT_AREA_INFO &gap, MYRECT &r) {
    if (!gap.pCandidateRect || gap.lChosen < 0 || gap.lChosen >= gap.lCandidates) return false;
    r = gap.pCandidateRect[gap.lChosen];
    return true;
}

// Work arrays start as all-ones bytes: a word nothing writes reads as -1.
inline void AllOnes(void *p, size_t bytes) { std::memset(p, 0xFF, bytes); }

}  // namespace strip_gap

#endif
