// StripFrameEdges.cpp - the edges along the strip of every frame of a
// 35 mm strip piece whose gap layout and side states are chosen: interior
// edges searched near their gaps, the strip's two ends, edges next to film
// base, edges still missing filled in from the nominal frame length, and
// frames of implausible length corrected or dropped.
//
// Entry points (members of CFAR): DetectStrip_Horizontal,
// SetThresholdDetectFrame, DetectStripExcludedFirstAndLast,
// SetAreaForDetectFrame, DetectFramePosition, DetectStripNextFilmBase,
// DoDetectStripNextFilmBase, DetectStripUsedFixedLength,
// GetPointA_NearestC_DistanceBetweenAandB, CheckFrameSize,
// SetSlitHorizontalPosition.
//
// Edge arrays hold one column per frame, -1 for no edge; side states are
// indexed 2f (left side of frame f) and 2f + 1 (its right side).

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "CFAR.h"
#include "StripGapSupport.h"
#include "StripWork.h"

using strip_gap::AreaMean;
using strip_gap::ChosenRect;
using strip_gap::ChosenShade;
using strip_gap::InsideImage;
using strip::Whole;

namespace {

// The state of a side steers the later steps. kFound marks an edge that was located or filled in,
// kWeakOrLost one still to be filled in, and kSearchAgain one to be looked for beside film base.
// kBase keeps a first or last frame from being filled in, and kFaint is treated as lost at first
// and corrected at the end.
enum : short { kBase = 0, kPresent = 1, kClear = 2, kWeak = 3, kWeakOrLost = 4, kSearchAgain = 5, kFaint = 6,
               kFound = 7 };

// The gap beside an interior side: the right side 2j + 1 and the left side
// 2j + 2 both face gap j.
long GapOfSide(long i) { return i % 2 ? (i - 1) / 2 : (i - 2) / 2; }

// Counts both end columns, so 10 to 19 is 10 long. The absolute value gives a reversed pair the
// same length, which is why DetectStrip_Horizontal tests the order of the edges separately.
long Length(long left, long right) { return labs(right - left) + 1; }

}  // namespace

// Runs the steps in a fixed order: each reads the states the one before it left, so a side is
// filled in from the nominal length after both searches for it have failed. left and right must
// arrive filled with -1, since later steps take that as a missing edge. *found arrives as the
// expected number of frames and is lowered for frames dropped; 0 returns at once.
FAR_RESULT CFAR::DetectStrip_Horizontal(long *shade, long w, long h, SLIT_AREA_INFO *gaps, long *left, long *right,
                                        long k, long maxFrames, long *found, short *states) {
    if (!shade || !gaps || !left || !right || !found || !states) return FAR_NO_MEMORY;
    if (h < 1 || w < 1 || maxFrames < 2 || k < 2 || k > maxFrames || *found < 0) return FAR_BAD_PARAMETER;
    if (*found == 0) return FAR_SUCCESS;
    long *thr = strip::Cells<long>(2, k);
    long posL[10], posR[10];
    long nL = 0, nR = 0;
    if (!thr) return FAR_NO_MEMORY;
    FAR_RESULT r = SetThresholdDetectFrame(gaps, 2 * k, thr, states);
    if (r == FAR_SUCCESS) r = DetectStripExcludedFirstAndLast(shade, w, h, left, right, gaps, k - 1, k, thr, states);
    // The strip's ends yield lists of candidate positions, with room for ten, instead of one edge.
    // DetectStripUsedFixedLength later picks the candidate that suits the frame length best.
    if (r == FAR_SUCCESS) r = DetectStripSideFrame(shade, w, h, true, thr[0], 10, &states[0], posL, &nL);
    if (r == FAR_SUCCESS)
        r = DetectStripSideFrame(shade, w, h, false, thr[2 * k - 1], 10, &states[2 * k - 1], posR, &nR);
    if (r == FAR_SUCCESS) r = DetectStripNextFilmBase(shade, w, h, gaps, k - 1, states, left, right);
    if (r == FAR_SUCCESS) r = DetectStripUsedFixedLength(w, gaps, left, right, k, states, posL, nL, posR, nR);
    if (r == FAR_SUCCESS) r = CheckFrameSize(w, h, k, states, found, left, right);
    std::free(thr);
    if (r != FAR_SUCCESS) return r;
    // The frames handed on must lie on the piece: edges past its ends are
    // clipped to them, and a frame that would end before it begins is no
    // frame.
    for (long f = 0; f < k; ++f) {
        // CheckFrameSize has already counted off the frames it dropped, so skipping them here
        // keeps *found from being lowered twice.
        if (left[f] == -1 && right[f] == -1) continue;
        if (left[f] == -1 || right[f] == -1 || right[f] < left[f] || right[f] < 0 || left[f] > w - 1) {
            left[f] = right[f] = -1;
            if (*found > 0) --*found;
            continue;
        }
        if (left[f] < 0) left[f] = 0;
        if (right[f] > w - 1) right[f] = w - 1;
    }
    return FAR_SUCCESS;
}

// Gives each side the shade level at which its edge is searched, or -1 for no search. n is the
// number of sides, two per frame. The level is the shade of the facing gap moved by delta, up for
// positive film and down otherwise: shade 200 and delta 15 give 215 or 185.
FAR_RESULT CFAR::SetThresholdDetectFrame(SLIT_AREA_INFO *gaps, long n, long *thr, short *states) {
    if (!gaps || !thr || !states) return FAR_NO_MEMORY;
    // The outer ends take the levels of the first and the last gap, so two
    // frames (four sides) are the least that has a gap.
    if (n < 4) return FAR_BAD_PARAMETER;
    long delta = 0;
    const FAR_RESULT r = GetDeltaFrameStateThreshold(delta);
    if (r != FAR_SUCCESS) return r;
    const bool positive = m_wFilmKind == FILM_KIND_POSITIVE;
    const long d = positive ? delta : -delta;
    const long k = n / 2;
    double first = 0.0, last = 0.0;
    // k frames have k - 1 gaps, so the last gap is k - 2.
    if (!ChosenShade(gaps[0], first) || !ChosenShade(gaps[k - 2], last)) return FAR_BAD_PARAMETER;
    thr[0] = states[0] == kPresent ? Whole(first) + d : -1;
    thr[n - 1] = states[n - 1] == kPresent ? Whole(last) + d : -1;
    for (long i = 1; i <= n - 2; ++i) {
        const SLIT_AREA_INFO &g = gaps[GapOfSide(i)];
        double v = 0.0;
        if (!ChosenShade(g, v)) return FAR_BAD_PARAMETER;
        // A right side has its frame to the left of the gap, hence the gap's left shade; a left
        // side takes the right one.
        const double side = i % 2 ? g.dLeftShade : g.dRightShade;
        switch (states[i]) {
        case kWeak: {
            // A weak side gets a level halfway between gap and neighbour instead of the fixed
            // delta. With shades 200 and 160 the half is 20, giving 180 on negative film. The film
            // kind alone sets the direction, as the difference loses its sign.
            const double half = std::fabs(v - side) / 2.0;
            thr[i] = Whole(positive ? v + half : v - half);
            break;
        }
        case kBase:
        case kWeakOrLost:
        case kSearchAgain:
        case kFaint:
            thr[i] = -1;
            break;
        default:
            thr[i] = Whole(v) + d;
            break;
        }
    }
    return FAR_SUCCESS;
}

// Searches the sides that face a gap; the two outer ends are left to DetectStripSideFrame. For k =
// 3 these are sides 1 to 4, where 1 and 2 face gap 0 and 3 and 4 face gap 1. Sides with level -1
// keep their state and edge.
FAR_RESULT CFAR::DetectStripExcludedFirstAndLast(long *shade, long w, long h, long *left, long *right,
                                                 SLIT_AREA_INFO *gaps, long g, long k, long *thr, short *states) {
    if (!shade || !left || !right || !gaps || !thr || !states) return FAR_NO_MEMORY;
    if (h < 1 || w < 1 || k < 2 || g < 1 || g < k - 1) return FAR_BAD_PARAMETER;
    const long W = Whole(static_cast<double>(mmtoPixel(1.0, m_FilmData.lResolution)) + m_dFrameSepSizes[5]);
    if (W < 1) return FAR_BAD_PARAMETER;
    // One cell per zone column. SetAreaForDetectFrame returns exactly W columns and the clipping
    // below can only narrow them, so a profile fits.
    long *profile = strip::Cells<long>(W);
    if (!profile) return FAR_NO_MEMORY;
    FAR_RESULT r = FAR_SUCCESS;
    for (long i = 1; i <= 2 * k - 2 && r == FAR_SUCCESS; ++i) {
        if (thr[i] == -1) continue;
        const long f = i / 2;
        MYRECT zone{};
        r = SetAreaForDetectFrame(&zone, i, W, gaps[GapOfSide(i)]);
        if (r != FAR_SUCCESS) break;
        // A zone that reaches past the piece is clipped to it; a side with
        // no zone left on the piece counts as searched and not found.
        if (zone.lLeft < 0) zone.lLeft = 0;
        if (zone.lRight > w - 1) zone.lRight = w - 1;
        if (zone.lTop < 0) zone.lTop = 0;
        if (zone.lBottom > h - 1) zone.lBottom = h - 1;
        if (!InsideImage(zone, w, h)) {
            states[i] = kWeakOrLost;
            continue;
        }
        r = MakeProjectionList(shade, w, h, zone, true, thr[i], profile);
        // Both arms of the conditional are array elements, so the reference parameter writes
        // straight into right or left.
        if (r == FAR_SUCCESS) r = DetectFramePosition(zone, profile, i % 2 ? right[f] : left[f], i, states[i]);
    }
    std::free(profile);
    return r;
}

// Places a zone of W columns beside the chosen gap candidate, reaching half a step into it so that
// the detector sees some base next to the picture. With step 8 and W = 60, a candidate from 500 to
// 540 gives columns 444 to 503 for the side before it and 537 to 596 for the side after it.
FAR_RESULT CFAR::SetAreaForDetectFrame(MYRECT *out, long i, long W, SLIT_AREA_INFO gap) {
    if (!out) return FAR_NO_MEMORY;
    if (W < 1 || i < 0) return FAR_BAD_PARAMETER;
    MYRECT c{};
    if (!ChosenRect(gap, c)) return FAR_BAD_PARAMETER;
    const long hs = gap.lStep / 2;
    out->lTop = gap.rcArea.lTop;
    out->lBottom = gap.rcArea.lBottom;
    if (i % 2) {
        out->lRight = c.lLeft + hs - 1;
        out->lLeft = out->lRight + 1 - W;
    } else {
        out->lLeft = c.lRight - hs + 1;
        out->lRight = out->lLeft + W - 1;
    }
    return FAR_SUCCESS;
}

// Finds the change between base and picture, starting at the gap's end of the zone so that the
// change nearest the gap wins. Two columns of each kind are required, so a single odd column makes
// no edge. If nothing matches, position keeps its value and the state becomes kWeakOrLost.
FAR_RESULT CFAR::DetectFramePosition(MYRECT zone, long *profile, long &position, long i, short &state) {
    if (!profile) return FAR_NO_MEMORY;
    if (i < 0) return FAR_BAD_PARAMETER;
    const long C = zone.lRight - zone.lLeft + 1, R = zone.lBottom - zone.lTop + 1;
    if (C < 1 || R < 1) return FAR_BAD_PARAMETER;
    // The share of the zone's rows in whole percent, cut down by integer division: of 200 rows,
    // 191 give 95 and count as picture, 192 give 96 and count as base.
    auto q = [&](long x) { return 100 * profile[x] / R; };
    if (i % 2) {
        // The frame lies left of the gap: picture columns, then base.
        for (long x = C - 3; x >= 1; --x) {
            if (q(x - 1) < 96 && q(x) < 96 && q(x + 1) > 95 && q(x + 2) > 95) {
                state = kFound;
                position = zone.lLeft + x - 1;
                return FAR_SUCCESS;
            }
        }
    } else {
        for (long x = 2; x <= C - 3; ++x) {
            if (q(x - 2) > 95 && q(x - 1) > 95 && q(x) < 96 && q(x + 1) < 96) {
                state = kFound;
                position = zone.lLeft + x - 1;
                return FAR_SUCCESS;
            }
        }
    }
    state = kWeakOrLost;
    return FAR_SUCCESS;
}

// Works in two passes. The first takes gaps whose two sides are both lost and tests the areas
// around them for film base; base on one side makes the frame edge on the other side worth a
// second search. The second pass searches the sides marked kSearchAgain, including ones that
// arrived so marked.
FAR_RESULT CFAR::DetectStripNextFilmBase(long *shade, long w, long h, SLIT_AREA_INFO *gaps, long g, short *states,
                                         long *left, long *right) {
    if (!shade || !gaps || !states || !left || !right) return FAR_NO_MEMORY;
    if (h < 1 || w < 1 || g < 1) return FAR_BAD_PARAMETER;
    long a = 0, b = 0, wt = 0;
    FAR_RESULT r = GetSlitDetectInfo(&a, &b);
    if (r == FAR_SUCCESS) r = GetJedgeFilmBaseWidthThreshold(wt);
    if (r != FAR_SUCCESS) return r;
    const long q4 = Whole(0.25 * static_cast<double>(a) + 0.5);
    for (long j = 0; j < g; ++j) {
        if (states[2 * j + 1] != kWeakOrLost || states[2 * j + 2] != kWeakOrLost) continue;
        const SLIT_AREA_INFO &gap = gaps[j];
        double v = 0.0, jt = 0.0;
        if (!ChosenShade(gap, v)) return FAR_BAD_PARAMETER;
        r = GetJudgeFilmBaseThreshold(v, jt);
        if (r != FAR_SUCCESS) return r;
        MYRECT before{gap.rcArea.lTop, gap.rcArea.lBottom, gap.rcArea.lLeft - a, gap.rcArea.lLeft - 1};
        // An area that would start before the strip is replaced by a short one of about a quarter
        // of a, at the strip's first columns. The area after the gap is handled likewise at the
        // other end.
        if (before.lLeft < 0) before = MYRECT{gap.rcArea.lTop, gap.rcArea.lBottom, 0, q4 - 1};
        MYRECT after{gap.rcArea.lTop, gap.rcArea.lBottom, gap.rcArea.lRight + 1, gap.rcArea.lRight + a};
        if (after.lRight >= w) after = MYRECT{gap.rcArea.lTop, gap.rcArea.lBottom, w - q4, w - 1};
        bool beforeBase = false, afterBase = false;
        r = JudgeFilmBaseInAnalysArea(shade, w, h, before, jt, wt, beforeBase);
        if (r == FAR_SUCCESS) r = JudgeFilmBaseInAnalysArea(shade, w, h, after, jt, wt, afterBase);
        if (r != FAR_SUCCESS) return r;
        // Base before the gap points to an edge after it, so the left side of frame j + 1 is
        // marked, and the other way round below.
        if (beforeBase) states[2 * j + 2] = kSearchAgain;
        if (afterBase) states[2 * j + 1] = kSearchAgain;
    }
    for (long j = 0; j < g; ++j) {
        if (states[2 * j + 1] != kSearchAgain && states[2 * j + 2] != kSearchAgain) continue;
        const SLIT_AREA_INFO &gap = gaps[j];
        MYRECT c{};
        double v = 0.0, jt = 0.0;
        if (!ChosenRect(gap, c) || !ChosenShade(gap, v)) return FAR_BAD_PARAMETER;
        r = GetJudgeFilmBaseThreshold(v, jt);
        if (r != FAR_SUCCESS) return r;
        if (states[2 * j + 1] == kSearchAgain) {
            // The zone ends at the candidate's last column and so contains base to start from:
            // with a = 40 and lRight = 540 it covers 501 to 540. It is scanned from the right, the
            // zone for the left side from the left.
            MYRECT zone{gap.rcArea.lTop, gap.rcArea.lBottom, c.lRight + 1 - a, c.lRight};
            if (zone.lLeft < 0) zone = MYRECT{gap.rcArea.lTop, gap.rcArea.lBottom, 0, q4 - 1};
            r = DoDetectStripNextFilmBase(shade, w, h, zone, jt, right[j], states[2 * j + 1], false);
            if (r != FAR_SUCCESS) return r;
        }
        if (states[2 * j + 2] == kSearchAgain) {
            MYRECT zone{gap.rcArea.lTop, gap.rcArea.lBottom, c.lLeft, c.lLeft + a - 1};
            if (zone.lRight >= w) zone = MYRECT{gap.rcArea.lTop, gap.rcArea.lBottom, w - q4, w - 1};
            r = DoDetectStripNextFilmBase(shade, w, h, zone, jt, left[j + 1], states[2 * j + 2], true);
            if (r != FAR_SUCCESS) return r;
        }
    }
    return FAR_SUCCESS;
}

// Compares each column's mean shade with jt, where DetectFramePosition uses counted rows. The scan
// starts in the base and needs two base columns followed by two picture columns. Without a hit
// position is unchanged.
FAR_RESULT CFAR::DoDetectStripNextFilmBase(long *shade, long w, long h, MYRECT zone, double jt, long &position,
                                           short &state, bool fromLeft) {
    if (!shade) return FAR_NO_MEMORY;
    // Written as a negation so that a NaN threshold is refused as well.
    if (h < 1 || w < 1 || !(jt >= 0.0) || !InsideImage(zone, w, h)) return FAR_BAD_PARAMETER;
    const long C = zone.lRight - zone.lLeft + 1;
    double *mean = strip::Cells<double>(C);
    if (!mean) return FAR_NO_MEMORY;
    FAR_RESULT r = FAR_SUCCESS;
    for (long x = 0; x < C && r == FAR_SUCCESS; ++x) {
        r = AreaMean(*this, shade, w, h, MYRECT{zone.lTop, zone.lBottom, zone.lLeft + x, zone.lLeft + x}, mean[x]);
    }
    if (r != FAR_SUCCESS) {
        std::free(mean);
        return r;
    }
    const bool positive = m_wFilmKind == FILM_KIND_POSITIVE;
    auto picture = [&](long x) { return positive ? mean[x] >= jt : mean[x] <= jt; };
    bool hit = false;
    if (fromLeft) {
        for (long x = 2; x <= C - 2 && !hit; ++x) {
            if (!picture(x - 2) && !picture(x - 1) && picture(x) && picture(x + 1)) {
                hit = true;
                position = zone.lLeft + x - 1;
            }
        }
    } else {
        for (long x = C - 3; x >= 1 && !hit; --x) {
            if (!picture(x + 2) && !picture(x + 1) && picture(x) && picture(x - 1)) {
                hit = true;
                position = zone.lLeft + x - 1;
            }
        }
    }
    std::free(mean);
    if (hit) {
        state = kFound;
    } else if (state == kSearchAgain) {
        state = kWeakOrLost;
    }
    return FAR_SUCCESS;
}

// Picks the entry whose inclusive length to c comes closest to distance. For c = 1500 and distance
// 1000, the entries 480, 505 and 900 give lengths 1021, 996 and 601, so 505 wins. On a tie the
// earlier entry stays.
FAR_RESULT CFAR::GetPointA_NearestC_DistanceBetweenAandB(long *list, long c, long distance, long count, long &out) {
    if (!list) return FAR_NO_MEMORY;
    if (count < 1) return FAR_BAD_PARAMETER;
    out = list[0];
    long best = labs(labs(list[0] - c) + 1 - distance);
    for (long i = 1; i < count; ++i) {
        const long d = labs(labs(list[i] - c) + 1 - distance);
        if (d < best) {
            best = d;
            out = list[i];
        }
    }
    return FAR_SUCCESS;
}

// Fills in missing edges, from the opposite edge and the nominal length F where one is known, else
// from the neighbouring gaps. Interior frames come first, then the two end frames, then the
// corrections at the strip's ends. The lengths made here may still be implausible; CheckFrameSize
// judges them afterwards.
FAR_RESULT CFAR::DetectStripUsedFixedLength(long w, SLIT_AREA_INFO *gaps, long *left, long *right, long k,
                                            short *states, long *posL, long nL, long *posR, long nR) {
    if (!gaps || !left || !right || !states || !posL || !posR) return FAR_NO_MEMORY;
    if (k < 2 || w < 1 || nL < 0 || nR < 0) return FAR_BAD_PARAMETER;
    long a = 0, b = 0;
    FAR_RESULT r = GetSlitDetectInfo(&a, &b);
    if (r != FAR_SUCCESS) return r;
    const long F = Whole(m_dFrameSepSizes[1]), S = Whole(m_dFrameSepSizes[4]);
    const long fmin = Whole(m_dFrameSepSizes[0]), fmax = Whole(m_dFrameSepSizes[2]);
    auto inRange = [&](long f) {
        const long len = Length(left[f], right[f]);
        return fmin <= len && len <= fmax;
    };
    short *arrived = strip::Cells<short>(2, k);
    if (!arrived) return FAR_NO_MEMORY;
    for (long i = 0; i < 2 * k; ++i) {
        // The states as they arrived are kept because kFaint is overwritten here, so that steps 1
        // to 3 treat the side as lost, while step 6 must still recognise it.
        arrived[i] = states[i];
        if (states[i] == kFaint) states[i] = kWeakOrLost;
    }
    // Every gap this step reads must have a chosen candidate.
    for (long j = 0; j < k - 1; ++j) {
        MYRECT c{};
        if (!ChosenRect(gaps[j], c)) r = FAR_BAD_PARAMETER;
    }
    if (r != FAR_SUCCESS) {
        std::free(arrived);
        return r;
    }
    auto chosen = [&](long j) {
        MYRECT c{};
        ChosenRect(gaps[j], c);
        return c;
    };
    // 1. Interior frames.
    for (long f = 1; f <= k - 2; ++f) {
        short &ls = states[2 * f], &rs = states[2 * f + 1];
        if (ls == kWeakOrLost && rs == kFound) {
            ls = kFound;
            // The + 1 keeps the length inclusive: with F = 1000 and a right edge at 2500 the left
            // one is 1501.
            left[f] = right[f] + 1 - F;
        } else if (rs == kWeakOrLost && ls == kFound) {
            rs = kFound;
            right[f] = left[f] + F - 1;
        }
    }
    for (long f = 1; f <= k - 2; ++f) {
        if (states[2 * f] != kWeakOrLost || states[2 * f + 1] != kWeakOrLost) continue;
        states[2 * f] = states[2 * f + 1] = kFound;
        // With neither edge known, the frame spans the room between its two gaps: a candidate
        // ending at 540 with step 8 puts the left edge at 547, and the next one starting at 1600
        // puts the right edge at 1593.
        const long l = chosen(f - 1).lRight + gaps[f - 1].lStep - 1;
        const long rr = chosen(f).lLeft + 1 - gaps[f].lStep;
        left[f] = l > 0 ? l : 0;
        right[f] = rr < w - 1 ? rr : w - 1;
    }
    // 2. The first frame.
    if (states[0] != kBase && states[1] != kBase) {
        if (right[0] == -1) {
            states[1] = kFound;
            right[0] = chosen(0).lLeft + 1 - gaps[0].lStep;
            if (nL == 0) {
                states[0] = kFound;
                left[0] = right[0] - F + 1;
            } else {
                // The result code can be ignored: posL was checked for null and nL is above zero
                // here, which is what the call requires.
                GetPointA_NearestC_DistanceBetweenAandB(posL, right[0], F, nL, left[0]);
                if (!inRange(0)) {
                    states[0] = kFound;
                    // No candidate gives a plausible length. If the second frame's left side is
                    // base, the first candidate is kept all the same; otherwise the nominal length
                    // decides.
                    left[0] = states[2] == kBase ? posL[0] : right[0] - F + 1;
                }
            }
        } else if (nL > 0) {
            GetPointA_NearestC_DistanceBetweenAandB(posL, right[0], F, nL, left[0]);
            if (!inRange(0)) {
                states[0] = kFound;
                left[0] = right[0] - F + 1;
            }
        } else {
            states[0] = kFound;
            left[0] = right[0] - F + 1;
        }
    }
    // 3. The last frame, mirrored.
    const long L = k - 1;
    if (states[2 * L] != kBase && states[2 * L + 1] != kBase) {
        if (left[L] == -1) {
            states[2 * L] = kFound;
            left[L] = chosen(k - 2).lRight + gaps[k - 2].lStep - 1;
            if (nR > 0) {
                GetPointA_NearestC_DistanceBetweenAandB(posR, left[L], F, nR, right[L]);
                if (!inRange(L)) {
                    states[2 * L + 1] = kFound;
                    // The test is the reverse of the one for the first frame, with the same
                    // outcome: the first candidate is used when the neighbouring side is base.
                    right[L] = states[2 * L - 1] != kBase ? left[L] + F - 1 : posR[0];
                }
            } else {
                states[2 * L + 1] = kFound;
                right[L] = left[L] + F - 1;
            }
        } else if (nR > 0) {
            GetPointA_NearestC_DistanceBetweenAandB(posR, left[L], F, nR, right[L]);
            if (!inRange(L)) {
                states[2 * L + 1] = kFound;
                right[L] = left[L] + F - 1;
            }
        } else {
            states[2 * L + 1] = kFound;
            right[L] = left[L] + F - 1;
        }
    }
    // True for a length outside the allowed range but less than a away from F. With F = 1000, a =
    // 40 and limits 980 and 1020, the lengths 970 and 1030 qualify, while 950 and 1050 do not.
    auto nearNominal = [&](long len) { return (len < fmin && len > F - a) || (len > fmax && len < F + a); };
    // 4. A first frame that reaches before the strip.
    if (states[0] != kBase && states[1] != kBase && left[0] < 0) {
        left[0] = 0;
        if (nearNominal(labs(right[0]) + 1)) {
            right[0] = F - 1;
            // Setting the nominal length may run into the second frame, so the edge is pulled back
            // by a gap: with left[1] = 990 and S = 50, 999 becomes 941.
            if (states[2] != kBase && left[1] != -1 && right[0] > left[1]) right[0] = left[1] - S + 1;
        }
    }
    // 5. A last frame that reaches beyond it.
    if (states[2 * L] != kBase && states[2 * L + 1] != kBase && right[L] >= w) {
        right[L] = w - 1;
        if (nearNominal(labs(left[L] - (w - 1)) + 1)) {
            left[L] = w - F;
            if (states[2 * L - 1] != kBase && right[L - 1] != -1 && left[L] < right[L - 1])
                left[L] = right[L - 1] + S - 1;
        }
    }
    // 6. Sides that faced a gap too faint to be one.
    for (long i = 1; i <= 2 * k - 2; ++i) {
        if (arrived[i] != kFaint) continue;
        const long f = i / 2;
        // Frames clearly shorter than nominal are left alone; the rest are reset to F from the
        // opposite edge. If both sides arrived faint, the left one is handled first and the right
        // one then comes out unchanged.
        if (Length(left[f], right[f]) <= F - a) continue;
        if (i % 2) {
            right[f] = left[f] + F - 1;
        } else {
            left[f] = right[f] + 1 - F;
        }
    }
    std::free(arrived);
    return FAR_SUCCESS;
}

// Corrects lengths, resolves overlaps and drops what remains implausible, in that order, so a
// frame gets its chance of repair before it is judged. Dropped frames get -1 in both arrays and
// lower *found; the states are read but not changed.
FAR_RESULT CFAR::CheckFrameSize(long w, long h, long k, short *states, long *found, long *left, long *right) {
    (void)h;
    if (!left || !right || !states || !found) return FAR_NO_MEMORY;
    if (k < 2) return FAR_BAD_PARAMETER;
    long *L0 = strip::Cells<long>(k);
    long *R0 = strip::Cells<long>(k);
    if (!L0 || !R0) {
        // One of the two may have been allocated; free accepts the null pointer of the other.
        std::free(L0);
        std::free(R0);
        return FAR_NO_MEMORY;
    }
    for (long f = 0; f < k; ++f) {
        L0[f] = left[f];
        R0[f] = right[f];
    }
    const long F = Whole(m_dFrameSepSizes[1]);
    const long fmin = Whole(m_dFrameSepSizes[0]), fmax = Whole(m_dFrameSepSizes[2]);
    auto hasEdge = [&](long f) { return left[f] != -1 || right[f] != -1; };
    // 1. A frame of implausible length keeps the edge that was found and
    // takes the other from the nominal length.
    for (long f = 0; f < k; ++f) {
        if (!hasEdge(f)) continue;
        const long len = Length(left[f], right[f]);
        if (len >= fmin && len <= fmax) continue;
        if (f == 0) {
            // The first frame is corrected from its inner edge alone and stopped at the strip's
            // start: right[0] = 700 and F = 1000 would give -299, so 0 is used. The last frame is
            // treated likewise at the far end.
            if (states[1] == kFound) left[0] = right[0] + 1 - F > 0 ? right[0] + 1 - F : 0;
        } else if (f == k - 1) {
            if (states[2 * f] == kFound) right[f] = left[f] + F - 1 < w - 1 ? left[f] + F - 1 : w - 1;
        } else if (states[2 * f] == kFound) {
            right[f] = left[f] + F - 1;
        } else if (states[2 * f + 1] == kFound) {
            left[f] = right[f] + 1 - F;
        }
    }
    // 2. Overlapping neighbours are rebuilt at nominal length from their
    // outer edges as they stood before step 1.
    if (k >= 4) {
        // The pairs run over interior frames, since f + 1 reaches at most k - 2; that takes at
        // least four frames. Sharing a single column already counts as overlap.
        for (long f = 1; f <= k - 3; ++f) {
            const bool both = left[f] != -1 && right[f] != -1 && left[f + 1] != -1 && right[f + 1] != -1;
            if (!both || right[f] < left[f + 1]) continue;
            // With F = 1000, frames 1100 to 2090 and 2080 to 3100 become 1100 to 2099 and 2101 to
            // 3100.
            left[f] = L0[f];
            right[f] = L0[f] + F - 1;
            right[f + 1] = R0[f + 1];
            left[f + 1] = R0[f + 1] + 1 - F;
        }
    }
    // 3. Frames still too short or too long are dropped.
    for (long f = 0; f < k; ++f) {
        if (!hasEdge(f)) continue;
        const double len = static_cast<double>(Length(left[f], right[f]));
        // The lower limit is loosened to 0.8 of the minimum, which lets a frame cut short by the
        // strip's end stay: a minimum of 980 accepts lengths from 784. The upper limit has no such
        // slack.
        if (len < 0.8 * static_cast<double>(fmin) || len > static_cast<double>(fmax)) {
            left[f] = right[f] = -1;
            if (*found > 0) --*found;
        }
    }
    std::free(L0);
    std::free(R0);
    return FAR_SUCCESS;
}

// Packs the remaining frames to the front of the records, so edges {-1, 1100, 2101} fill records 0
// and 1. Just the fields along the strip are written. The records need room for up to k frames, as
// the comparison with found comes after the writing; a mismatch means a drop was not counted.
FAR_RESULT CFAR::SetSlitHorizontalPosition(LOCATION_DATA *frames, long *left, long *right, long k, long found) {
    if (!frames || !left || !right) return FAR_NO_MEMORY;
    if (found < 0 || k < 2) return FAR_BAD_PARAMETER;
    long c = 0;
    for (long f = 0; f < k; ++f) {
        if (left[f] == -1) continue;
        frames[c].lLeft = left[f];
        frames[c].lWidth = frames[c].lRectWidth = Length(left[f], right[f]);
        ++c;
    }
    return c == found ? FAR_SUCCESS : FAR_BAD_PARAMETER;
}
