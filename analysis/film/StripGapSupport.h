// StripGapSupport.h - small helpers that the gap layouts, the frame-side
// judgements and the edge search of the 35 mm strip analysis share beside
// those of StripWork.h: the inclusive-rectangle test against a shade
// image, a mean shade that refuses an empty area, and the chosen candidate
// of a gap.
//
// Entry points (namespace strip_gap): InsideImage, AreaMean, ChosenShade,
// ChosenRect.
#ifndef KV_ANALYSIS_FILM_STRIP_GAP_SUPPORT_H
#define KV_ANALYSIS_FILM_STRIP_GAP_SUPPORT_H

#include "CFAR.h"

namespace strip_gap {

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

}  // namespace strip_gap

#endif
