// StripFramesSeveral.cpp - the frames of a 35 mm strip piece that is
// expected to hold two frames or more: the choice of a gap layout, the
// frame-side states of that layout (film base, clear, weak or too faint
// gaps) and the comparison of two layouts by their states; the frames'
// edges then come from StripFrameEdges.cpp.
//
// Entry points (members of CFAR): DetectStrip_Num2Up, SetSlitAnalysArea,
// JudgeFilmBaseOrFrame, JudgeFrameState, GetJudgeSlitShade,
// DividedWeakAndImpossible, CompareCandidate1WithCandidate2.
//
// Side states: index 2f is the left side of frame f, 2f + 1 its right side;
// the sides next to gap j are 2j + 1 and 2j + 2.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CFAR.h"
#include "StripGapSupport.h"
#include "StripWork.h"

using strip_gap::ChosenShade;
using strip::Whole;

namespace {

// A layout of n gaps with cleared pointers, so that it can be freed
// whatever step fails.
SLIT_AREA_INFO *NewLayout(long n) {
    // A null result is passed on as it is; callers test it together with their other allocations
    // before they use any of them.
    SLIT_AREA_INFO *gaps = strip::Cells<SLIT_AREA_INFO>(n);
    // With zero candidates in each gap, ChosenShade refuses a gap that was never filled instead of
    // reading through its null pointer.
    if (gaps) std::memset(static_cast<void *>(gaps), 0, static_cast<size_t>(n) * sizeof(SLIT_AREA_INFO));
    return gaps;
}

// Two side states per frame position, all-ones.
short *NewStates(long frames) {
    short *s = strip::Cells<short>(2, frames);
    if (s) strip::FillOnes(s, 2 * frames);
    return s;
}

}  // namespace

// Runs the whole chain for a strip piece: SetSlitAnalysArea settles the layout, states and counts,
// then the horizontal and vertical searches fill the frames. The layout, states and edge lists
// belong to this call and are freed on every path after allocation. If the analysis clears
// proceed, the call still returns success, but the edge searches are skipped.
FAR_RESULT CFAR::DetectStrip_Num2Up(long *shade, long w, long h, long n, long maxFrames, LOCATION_DATA *frames,
                                    long *found) {
    if (!frames || !shade || !found) return FAR_NO_MEMORY;
    if (h < 1 || w < 1 || maxFrames < 2 || n < 2 || n > maxFrames) return FAR_BAD_PARAMETER;
    *found = -1;
    // Frames in a row have one gap fewer than there are frames: for maxFrames 6 there is room for
    // 5 gaps and 12 side states.
    const long capacity = maxFrames - 1;
    short *states = NewStates(maxFrames);
    SLIT_AREA_INFO *gaps = NewLayout(capacity);
    long *left = nullptr, *right = nullptr;
    FAR_RESULT r = states && gaps ? FAR_SUCCESS : FAR_NO_MEMORY;
    if (r == FAR_SUCCESS) r = InitSlitAreaInfo(gaps, capacity);
    bool proceed = true;
    long k = 0;
    double level = 0.0;
    // Two counts come back. k is the number of frame positions in the layout and sizes the edge
    // lists, while *found leaves out the positions judged to be film base. A layout of 6 positions
    // with one of film base gives k = 6 and *found = 5.
    if (r == FAR_SUCCESS) r = SetSlitAnalysArea(shade, w, h, gaps, frames, n, maxFrames, found, k, level, states,
                                                proceed);
    if (r == FAR_SUCCESS && proceed) {
        // k is tested only when proceed is still set, because it keeps its initial 0 when the
        // analysis stops early.
        if (k < 2 || k > maxFrames) r = FAR_BAD_PARAMETER;
        if (r == FAR_SUCCESS) {
            left = strip::Cells<long>(k);
            right = strip::Cells<long>(k);
            if (!left || !right) r = FAR_NO_MEMORY;
        }
        if (r == FAR_SUCCESS) {
            strip::FillOnes(left, k);
            strip::FillOnes(right, k);
            r = DetectStrip_Horizontal(shade, w, h, gaps, left, right, k, maxFrames, found, states);
        }
        // The horizontal search receives found by pointer, so the count is checked again before
        // frames is filled from it.
        if (r == FAR_SUCCESS && *found > maxFrames) r = FAR_BAD_PARAMETER;
        if (r == FAR_SUCCESS) r = SetSlitHorizontalPosition(frames, left, right, k, *found);
        if (r == FAR_SUCCESS) r = DetectStrip_Vertical(shade, w, h, *found, frames);
    }
    std::free(left);
    std::free(right);
    // The contents of the gaps are released through the array, so this has to come before the
    // array itself is freed.
    if (gaps) MemoryFreeSlitAreaInfo(gaps, capacity);
    std::free(gaps);
    std::free(states);
    return r;
}

// Builds one or two candidate layouts and hands the chosen one to the caller with its states and
// counts. The work arrays are local and freed at the single exit, so a failing step only sets r
// and lets the later steps fall through.
FAR_RESULT CFAR::SetSlitAnalysArea(long *shade, long w, long h, SLIT_AREA_INFO *gaps, LOCATION_DATA *frames,
                                   long n, long maxFrames, long *found, long &k, double &level, short *states,
                                   bool &proceed) {
    if (!gaps || !shade || !states || !frames || !found) return FAR_NO_MEMORY;
    if (h < 1 || w < 1 || maxFrames < n || n < 2) return FAR_BAD_PARAMETER;
    const long capacity = maxFrames - 1;
    short *A = NewStates(maxFrames);
    short *B = NewStates(maxFrames);
    SLIT_AREA_INFO *C1 = NewLayout(capacity);
    SLIT_AREA_INFO *C2 = NewLayout(capacity);
    FAR_RESULT r = A && B && C1 && C2 ? FAR_SUCCESS : FAR_NO_MEMORY;
    if (r == FAR_SUCCESS) r = InitSlitAreaInfo(C1, capacity);
    if (r == FAR_SUCCESS) r = InitSlitAreaInfo(C2, capacity);
    MYRECT area{};
    if (r == FAR_SUCCESS) r = RemovalInvalidityFilmArea(shade, w, h, &area, frames, found, level, proceed);
    long c1 = 0, c2 = 0, p = -1;
    if (r == FAR_SUCCESS && proceed) {
        r = SetCandidate1_SlitAreaInfo(shade, w, h, &area, C1, maxFrames, c1);
        if (r == FAR_SUCCESS && (c1 <= 1 || c1 > maxFrames)) r = FAR_BAD_PARAMETER;
        if (r == FAR_SUCCESS) r = GetDeltaMaxPointInList(shade, w, h, area, level, p);
        // Starts true and is changed only by the check below, which is skipped when p is -1,
        // meaning that no strong edge was found.
        bool inside = true;
        if (r == FAR_SUCCESS && p != -1) r = CheckPointInCandidate1(shade, w, h, C1, c1 - 1, p, inside);
        if (r == FAR_SUCCESS && (inside || p == -1)) {
            // Set 1 alone: its gaps are judged where they will stay.
            r = CopySlitAreaInfo(gaps, capacity, C1, c1 - 1);
            if (r == FAR_SUCCESS) {
                *found = k = c1;
                // *found is passed by reference and loses one for each film-base position. k keeps
                // the full c1, which the state indices below still need.
                r = JudgeFilmBaseOrFrame(shade, w, h, gaps, *found, level, states);
            }
            if (r == FAR_SUCCESS) r = JudgeFrameState(gaps, c1 - 1, level, states);
            if (r == FAR_SUCCESS) r = DividedWeakAndImpossible(gaps, 2 * k, states);
        } else if (r == FAR_SUCCESS) {
            // The strong edge falls between the gaps of set 1: a layout
            // through the edge competes with it.
            r = SetSlitArea(w, h, maxFrames, p, C2, c2);
            // c2 counts gaps whereas c1 counts frames, hence the different limits here and the c2
            // + 1 further down.
            if (r == FAR_SUCCESS && (c2 < 1 || c2 > capacity)) r = FAR_BAD_PARAMETER;
            if (r == FAR_SUCCESS) r = GetDataSlitAreaInfo(shade, w, h, C2, c2, p);
            // The film-base test lowers c1 and k2 in place, so the full number of positions is
            // kept apart. With 6 positions and one of film base, c1 drops to 5 but A still holds
            // 12 states.
            const long k1 = c1;
            long k2 = c2 + 1;
            if (r == FAR_SUCCESS) r = JudgeFilmBaseOrFrame(shade, w, h, C1, c1, level, A);
            if (r == FAR_SUCCESS) r = JudgeFilmBaseOrFrame(shade, w, h, C2, k2, level, B);
            // The three judgements build on each other: the film-base test writes 0 or 1, this
            // step turns the 1s beside gaps into 2, 3, 5 or 6, and the next one turns some 3s into
            // 4. Another order would read states that are not there yet.
            if (r == FAR_SUCCESS) r = JudgeFrameState(C1, k1 - 1, level, A);
            if (r == FAR_SUCCESS) r = JudgeFrameState(C2, c2, level, B);
            if (r == FAR_SUCCESS) r = DividedWeakAndImpossible(C1, 2 * k1, A);
            if (r == FAR_SUCCESS) r = DividedWeakAndImpossible(C2, 2 * (c2 + 1), B);
            bool preferA = true;
            if (r == FAR_SUCCESS) r = CompareCandidate1WithCandidate2(A, 2 * k1, B, 2 * (c2 + 1), preferA);
            if (r == FAR_SUCCESS) {
                const long frameCount = preferA ? k1 : c2 + 1;
                // Both candidates are released below, so the winner is copied into the caller's
                // layout first.
                r = CopySlitAreaInfo(gaps, capacity, preferA ? C1 : C2, frameCount - 1);
                if (r == FAR_SUCCESS) {
                    *found = preferA ? c1 : k2;
                    k = frameCount;
                    const short *chosen = preferA ? A : B;
                    // Only the entries of the chosen layout are written; those beyond 2 * k keep
                    // what the caller put there.
                    for (long i = 0; i < 2 * k; ++i) states[i] = chosen[i];
                }
            }
        }
    }
    if (C1) MemoryFreeSlitAreaInfo(C1, capacity);
    if (C2) MemoryFreeSlitAreaInfo(C2, capacity);
    std::free(C1);
    std::free(C2);
    std::free(A);
    std::free(B);
    return r;
}

// Tests each frame position for plain film base and sets both of its sides to 0 for base or 1 for
// a frame. k comes in as the number of positions and goes out as the number that are not base. On
// failure, k and states may be partly updated.
FAR_RESULT CFAR::JudgeFilmBaseOrFrame(long *shade, long w, long h, SLIT_AREA_INFO *gaps, long &k, double level,
                                      short *states) {
    if (!gaps || !shade || !states) return FAR_NO_MEMORY;
    // The negated comparison also refuses a level that is NaN.
    if (h < 1 || w < 1 || k < 2 || !(level >= 0.0)) return FAR_BAD_PARAMETER;
    long a = 0, b = 0;
    FAR_RESULT r = GetSlitDetectInfo(&a, &b);
    double judge = 0.0;
    long widthThreshold = 0;
    if (r == FAR_SUCCESS) r = GetJudgeFilmBaseThreshold(level, judge);
    if (r == FAR_SUCCESS) r = GetJedgeFilmBaseWidthThreshold(widthThreshold);
    if (r != FAR_SUCCESS) return r;
    // k shrinks inside the loop, so the loop bound and the test for the last position need the
    // original count.
    const long positions = k;
    MYRECT frame{gaps[0].rcArea.lTop, gaps[0].rcArea.lBottom, 0, gaps[0].rcArea.lLeft - 1};
    // Only the first gap anchors the positions; the rest follow by fixed steps. With the gap
    // starting at column 100, b = 90 and a = 12, frame 0 covers 10..99, frame 1 covers 110..199
    // and frame 2 covers 210..299.
    frame.lLeft = frame.lRight - b + 1;
    for (long f = 0; f < positions; ++f) {
        if (f > 0) {
            frame.lLeft = frame.lRight + a - 1;
            frame.lRight = frame.lLeft + b - 1;
        }
        // Clipping works on a copy, because the next position is computed from the unclipped right
        // edge.
        MYRECT judged = frame;
        if (f == 0 && judged.lLeft < 0) {
            // A first frame cut off by the image edge is judged on its visible part. If it lies
            // wholly outside, a narrow band stands in for it: columns 1..3 for a = 12.
            judged.lLeft = 1;
            if (judged.lRight < 1) judged.lRight = a / 4;
        }
        if (f == positions - 1 && judged.lRight >= w) {
            judged.lRight = w - 1;
            // The mirror case at the right end: with w = 1000 and a = 12, columns 997..999 are
            // judged. Positions between the two ends are not clipped.
            if (judged.lLeft > w - 1) judged.lLeft = w - a / 4;
        }
        bool isBase = false;
        // An area outside the piece is refused by the film-base test.
        r = JudgeFilmBaseInAnalysArea(shade, w, h, judged, judge, widthThreshold, isBase);
        if (r != FAR_SUCCESS) return r;
        if (isBase) --k;
        states[2 * f] = states[2 * f + 1] = isBase ? 0 : 1;
    }
    return FAR_SUCCESS;
}

// Gives the shade limit for a gap, two deltas from level towards the picture side. With a delta of
// 10, a negative at level 200 gives 180 and a positive at level 40 gives 60. Other film kinds are
// refused and out is left untouched.
FAR_RESULT CFAR::GetJudgeSlitShade(double level, double &out) {
    if (!(level >= 0.0)) return FAR_BAD_PARAMETER;
    double delta = 0.0;
    const FAR_RESULT r = GetDeltaFilmBaseThreshold(delta);
    if (r != FAR_SUCCESS) return r;
    if (m_wFilmKind == FILM_KIND_COLOUR_NEGATIVE || m_wFilmKind == FILM_KIND_MONO_NEGATIVE) {
        out = level - 2.0 * delta;
    } else if (m_wFilmKind == FILM_KIND_POSITIVE) {
        out = level + 2.0 * delta;
    } else {
        return FAR_BAD_PARAMETER;
    }
    return FAR_SUCCESS;
}

// Grades the sides next to the g gaps, indices 1 to 2g; the two outer sides of the strip keep
// their 0 or 1. It expects states as JudgeFilmBaseOrFrame left them.
FAR_RESULT CFAR::JudgeFrameState(SLIT_AREA_INFO *gaps, long g, double level, short *states) {
    if (!gaps || !states) return FAR_NO_MEMORY;
    if (g < 1 || !(level >= 0.0)) return FAR_BAD_PARAMETER;
    double t = 0.0;
    long dt = 0;
    FAR_RESULT r = GetJudgeSlitShade(level, t);
    if (r == FAR_SUCCESS) r = GetDeltaFrameStateThreshold(dt);
    if (r != FAR_SUCCESS) return r;
    const bool positive = m_wFilmKind == FILM_KIND_POSITIVE;
    for (long j = 0; j < g; ++j) {
        double v = 0.0;
        // One gap without a chosen candidate fails the whole call, which is why the second loop
        // can ignore the result of ChosenShade.
        if (!ChosenShade(gaps[j], v)) return FAR_BAD_PARAMETER;
        if (positive ? v > t : v < t) {
            // Too faint for a gap. A side of a frame position that holds
            // film base stays 0: the position has no frame to give edges.
            for (long side : {2 * j + 1, 2 * j + 2}) {
                if (states[side] != 0) states[side] = 6;
            }
        }
    }
    for (long j = 0; j < g; ++j) {
        // Contrast is graded only when both neighbours are frames and the gap was not too faint.
        if (states[2 * j + 1] != 1 || states[2 * j + 2] != 1) continue;
        double v = 0.0;
        ChosenShade(gaps[j], v);
        // The step from gap to neighbour must exceed dt to count as clear. With v = 200 and dt =
        // 30, a left shade of 150 gives 2 and a right shade of 180 gives 3; a difference of
        // exactly 30 also gives 3.
        states[2 * j + 1] = std::fabs(gaps[j].dLeftShade - v) > static_cast<double>(dt) ? 2 : 3;
        states[2 * j + 2] = std::fabs(gaps[j].dRightShade - v) > static_cast<double>(dt) ? 2 : 3;
    }
    for (long i = 1; i <= 2 * g; ++i) {
        // A 1 that is left here faces film base across its gap, so it had no pair to be graded
        // with and becomes 5.
        if (states[i] == 1) states[i] = 5;
    }
    return FAR_SUCCESS;
}

// Splits the weak sides: a 3 becomes 4 when the shade half-way between gap and neighbour already
// reaches lEdgeLevel. It must follow JudgeFrameState, which writes the 3s.
FAR_RESULT CFAR::DividedWeakAndImpossible(SLIT_AREA_INFO *gaps, long sides, short *states) {
    if (!gaps || !states) return FAR_NO_MEMORY;
    if (sides < 2) return FAR_BAD_PARAMETER;
    const bool positive = m_wFilmKind == FILM_KIND_POSITIVE;
    for (long i = 1; i <= sides - 2; ++i) {
        if (states[i] != 3) continue;
        // Both sides of a gap map to the same index: sides 3 and 4 give gap 1. Odd sides lie to
        // the left of their gap, even ones to the right.
        const long j = i % 2 ? (i - 1) / 2 : (i - 2) / 2;
        const SLIT_AREA_INFO &g = gaps[j];
        double v = 0.0;
        if (!ChosenShade(g, v)) return FAR_BAD_PARAMETER;
        const double diff = std::fabs(v - (i % 2 ? g.dLeftShade : g.dRightShade));
        // On a negative with v = 200 and a neighbour at 180, the half-way shade is 190: an
        // lEdgeLevel of 185 gives 4, one of 195 leaves 3. Positives mirror the comparison.
        if (positive ? Whole(v + diff / 2.0) <= g.lEdgeLevel : Whole(v - diff / 2.0) >= g.lEdgeLevel) states[i] = 4;
    }
    return FAR_SUCCESS;
}

// Ranks the layouts by their number of 2s, then 3s, then 4s; states 0, 1, 5 and 6 do not count.
// These are plain totals, so a layout with more frames has more sides to score with.
FAR_RESULT CFAR::CompareCandidate1WithCandidate2(short *A, long nA, short *B, long nB, bool &preferA) {
    if (!A || !B) return FAR_NO_MEMORY;
    if (nA < 2 || nB < 2) return FAR_BAD_PARAMETER;
    auto count = [](const short *s, long n, short state) {
        long c = 0;
        for (long i = 0; i < n; ++i) c += s[i] == state;
        return c;
    };
    const long a2 = count(A, nA, 2), a3 = count(A, nA, 3), a4 = count(A, nA, 4);
    const long b2 = count(B, nB, 2), b3 = count(B, nB, 3), b4 = count(B, nB, 4);
    const bool anyClear = a2 > 0 || b2 > 0;
    // B has to be strictly better, so a full tie keeps A, and so does a pair of layouts without a
    // single 2, however many 3s B has. With four 2s each, two 3s in A and three in B, B wins.
    preferA = !(anyClear && (b2 > a2 || (a2 == b2 && a3 < b3) || (a2 == b2 && a3 == b3 && b4 > a4)));
    return FAR_SUCCESS;
}
