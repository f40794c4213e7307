// StripCandidates.cpp - 35 mm strip pieces that hold two frames or more:
// the film-base level and the effective film area of a piece, a single
// frame beside an effective area that is only film base, the regular gap
// layouts (anchored at the piece's ends, or at a strong edge inside it) and
// each gap's candidate positions, chosen candidate and side shades.
//
// Entry points (members of CFAR): RemovalInvalidityFilmArea,
// SetEffectFilmArea, GetEffectFilmThreshold, CheckFilmBaseInEffectFilmArea,
// DetectFrameInRemovalArea, SetCandidate1_SlitAreaInfo, SetSlitArea,
// SetSlitAreaBasedPoint, InitSlitAreaInfo, MemoryFreeSlitAreaInfo,
// CopySlitAreaInfo, GetDataSlitAreaInfo, GetShadeBothSides, ChangelNoSlit,
// CheckSlitCount, JudgeInsertSideFrameInRange, GetDeltaMaxPointInList,
// CheckPointInCandidate1.
//
// Everything works on the piece's shade image: w columns along the strip,
// h rows across it. Sizes come from FrameSepSizes, already in pixels.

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

// Last row of a band that should end m rows above the bottom: on a strip
// image of fewer than 20 (or 10) rows the margin is 0 and the band would
// end on the row below the image.
long BandBottom(long h, long m) { return h - m < h ? h - m : h - 1; }

}  // namespace

// Estimates the film-base level from the brightest block of the strip (the darkest on positive
// film), sets the effective area with it, and looks for a single frame in the cut-off part only
// when that area is judged to be film base. The caller's proceed flag is cleared only when that
// last search succeeds, which includes success with no frame found; on the other returns it keeps
// its value.
FAR_RESULT CFAR::RemovalInvalidityFilmArea(long *shade, long w, long h, MYRECT *area, LOCATION_DATA *frames,
                                           long *found, double &level, bool &proceed) {
    // A null pointer is answered with FAR_NO_MEMORY, here and in the other methods, so that code
    // does not always mean a failed allocation.
    if (!frames || !shade || !area || !found) return FAR_NO_MEMORY;
    if (h < 1 || w < 1) return FAR_BAD_PARAMETER;
    const long s = Whole(0.5 * m_dFrameSepSizes[3] + 0.5);
    if (s < 2) return FAR_BAD_PARAMETER;
    const long blocks = w / s;
    // At least five blocks are needed: two are left out at each end, so with five only block 2
    // sets the level.
    if (blocks <= 4) return FAR_BAD_PARAMETER;
    const long m = static_cast<long>(0.05 * static_cast<double>(h));
    const bool positive = m_wFilmKind == FILM_KIND_POSITIVE;
    // The two blocks at each end may still hold the holder's edge.
    bool have = false;
    for (long b = 0; b < blocks; ++b) {
        MYRECT block{m - 1, h - m, b * s, b * s + s - 1};
        double mean = 0.0;
        // The mean is taken before the end blocks are skipped, so an error in one of those ends
        // the method as well.
        const FAR_RESULT r = AreaMean(*this, shade, w, h, block, mean);
        if (r != FAR_SUCCESS) return r;
        if (b < 2 || b > blocks - 3) continue;
        // The first counted block replaces whatever level the caller passed in; later ones only
        // move it towards film base, up on negatives and down on positives.
        if (!have || (positive ? mean < level : mean > level)) level = mean;
        have = true;
    }
    FAR_RESULT r = SetEffectFilmArea(shade, w, h, level, area);
    if (r != FAR_SUCCESS) return r;
    bool isBase = false;
    r = CheckFilmBaseInEffectFilmArea(shade, w, h, level, area, isBase);
    if (r != FAR_SUCCESS || !isBase) return r;
    r = DetectFrameInRemovalArea(shade, w, h, area, frames, found);
    if (r == FAR_SUCCESS) proceed = false;
    return r;
}

// Turns the film-base level into the threshold for single pixels. On negatives it lies 5 below the
// judge threshold, so slightly darker pixels still count as base; positives use the judge
// threshold itself. The negated comparison also refuses a NaN level, and out is written only on
// success.
FAR_RESULT CFAR::GetEffectFilmThreshold(double level, double &out) {
    if (!(level >= 0.0)) return FAR_BAD_PARAMETER;
    double judge = 0.0;
    const FAR_RESULT r = GetJudgeFilmBaseThreshold(level, judge);
    if (r != FAR_SUCCESS) return r;
    if (m_wFilmKind == FILM_KIND_COLOUR_NEGATIVE || m_wFilmKind == FILM_KIND_MONO_NEGATIVE) {
        out = judge - 5.0;
    } else if (m_wFilmKind == FILM_KIND_POSITIVE) {
        out = judge;
    } else {
        return FAR_BAD_PARAMETER;
    }
    return FAR_SUCCESS;
}

// Sets area to the full height and to the columns from the first to the last film-base column,
// then may open one side again. When no column passes as base, start and end keep their defaults
// and the whole piece is the effective area.
FAR_RESULT CFAR::SetEffectFilmArea(long *shade, long w, long h, double level, MYRECT *area) {
    if (!shade || !area) return FAR_NO_MEMORY;
    if (h < 1 || w < 1) return FAR_BAD_PARAMETER;
    const long m = static_cast<long>(0.05 * static_cast<double>(h));
    const long top = m, bottom = BandBottom(h, m);
    const long rows = bottom - top + 1;
    if (rows < 1) return FAR_BAD_PARAMETER;
    double t = 0.0;
    FAR_RESULT r = GetEffectFilmThreshold(level, t);
    if (r != FAR_SUCCESS) return r;
    const bool positive = m_wFilmKind == FILM_KIND_POSITIVE;
    auto isBaseColumn = [&](long x) {
        long n = 0;
        for (long y = top; y <= bottom; ++y) {
            const double v = static_cast<double>(shade[y * w + x]);
            if (positive ? v < t : v > t) ++n;
        }
        // Integer division makes this a demand for 98 percent or more. With h = 210 the band is
        // rows 10 to 200, 191 rows: 187 base pixels give 97 and fail, 188 give 98 and pass.
        return 100 * n / rows > 97;
    };
    long start = 0, end = w - 1;
    for (long x = 0; x < w; ++x) {
        if (isBaseColumn(x)) {
            start = x;
            break;
        }
    }
    // The scan from the right stops at the outermost base column, so picture columns between start
    // and end stay in the area.
    for (long x = w - 1; x >= 0; --x) {
        if (isBaseColumn(x)) {
            end = x;
            break;
        }
    }
    const long S = Whole(m_dFrameSepSizes[4]);
    area->lTop = 0;
    area->lBottom = h - 1;
    area->lLeft = start;
    area->lRight = end;
    // Both remainders beyond the film base: the one that looks more like
    // picture is cut off. An empty remainder has nothing to compare.
    if (start <= S || w - end <= S || end + 1 > w - 1) return FAR_SUCCESS;
    double leftMean = 0.0, rightMean = 0.0;
    r = AreaMean(*this, shade, w, h, MYRECT{top, bottom, 0, start - 1}, leftMean);
    if (r != FAR_SUCCESS) return r;
    r = AreaMean(*this, shade, w, h, MYRECT{top, bottom, end + 1, w - 1}, rightMean);
    if (r != FAR_SUCCESS) return r;
    // Film base is bright on negatives and dark on positives, so the remainder nearer to base is
    // taken back into the area. Equal means keep the right side on negatives and the left side on
    // positives.
    const bool keepRight = positive ? leftMean > rightMean : leftMean <= rightMean;
    if (keepRight) {
        area->lRight = w - 1;
    } else {
        area->lLeft = 0;
    }
    return FAR_SUCCESS;
}

// Judges the effective area without 5 percent of the rows at the top and bottom, using the same
// base level that set the area. The area's bounds are inclusive and must lie in the image; a level
// outside 0 to 255, or NaN, is refused.
FAR_RESULT CFAR::CheckFilmBaseInEffectFilmArea(long *shade, long w, long h, double level, MYRECT *area,
                                               bool &isBase) {
    if (!shade || !area) return FAR_NO_MEMORY;
    if (h < 1 || w < 1 || !InsideImage(*area, w, h)) return FAR_BAD_PARAMETER;
    if (!(level >= 0.0 && level <= 255.0)) return FAR_BAD_PARAMETER;
    double judge = 0.0;
    FAR_RESULT r = GetJudgeFilmBaseThreshold(level, judge);
    if (r != FAR_SUCCESS) return r;
    long widthThreshold = 0;
    r = GetJedgeFilmBaseWidthThreshold(widthThreshold);
    if (r != FAR_SUCCESS) return r;
    const long m = static_cast<long>(0.05 * static_cast<double>(h));
    const MYRECT band{m, BandBottom(h, m), area->lLeft, area->lRight};
    if (!InsideImage(band, w, h)) return FAR_BAD_PARAMETER;
    return JudgeFilmBaseInAnalysArea(shade, w, h, band, judge, widthThreshold, isBase);
}

// Takes the longer part outside the effective area as one possible frame. With w = 1000 and an
// area of 520 to 990, the left part has 520 columns and the right part 9, so columns 0 to 519 are
// tried.
FAR_RESULT CFAR::DetectFrameInRemovalArea(long *shade, long w, long h, MYRECT *area, LOCATION_DATA *frames,
                                          long *found) {
    if (!shade || !area || !frames || !found) return FAR_NO_MEMORY;
    if (h < 1 || w < 1 || !InsideImage(*area, w, h)) return FAR_BAD_PARAMETER;
    const long leftLength = area->lLeft == 0 ? 2 : area->lLeft;
    const long rightLength = area->lRight == w - 1 ? 2 : w - 1 - area->lRight;
    // Equal lengths go to the right side. If the area covers the whole piece, both lengths are 2
    // and first is w, so the range test below ends with no frame.
    const bool right = rightLength >= leftLength;
    const long first = right ? area->lRight + 1 : 0;
    const long length = right ? rightLength : leftLength;
    const long fmin = Whole(m_dFrameSepSizes[0]), fmax = Whole(m_dFrameSepSizes[2]);
    // A remainder counted as 2 for an empty side never reaches past the
    // piece: the frame must fit into the strip image.
    if (length >= fmax || length <= fmin || first + length > w) {
        *found = 0;
        return FAR_SUCCESS;
    }
    // The entry starts as the whole remainder with no angle or offset, and DetectStrip_Vertical
    // works on it from there. The found count is set before that call, so check the return code
    // before using the count.
    LOCATION_DATA &f = frames[0];
    f.dAngle = 0.0;
    f.lLabel = 0;
    f.lLeft = first;
    f.lWidth = f.lRectWidth = length;
    f.lOffsetX = f.lOffsetY = 0;
    *found = 1;
    return DetectStrip_Vertical(shade, w, h, 1, frames);
}

// Lays out gap areas of width a at a regular spacing, starting from one area fixed by p, and
// answers them sorted by left column. At most maxFrames - 1 areas remain, since that many gaps
// separate maxFrames frames.
FAR_RESULT CFAR::SetSlitAreaBasedPoint(long w, long h, long maxFrames, long p, MYRECT *areas, long &count) {
    if (!areas) return FAR_NO_MEMORY;
    if (h < 1 || w < 1 || w <= p || maxFrames < 2) return FAR_BAD_PARAMETER;
    count = 0;
    long a = 0, b = 0;
    const FAR_RESULT r = GetSlitDetectInfo(&a, &b);
    if (r != FAR_SUCCESS) return r;
    if (a < 1) return FAR_BAD_PARAMETER;
    const long gap = Whole(m_dFrameSepSizes[4]);
    const long ha = Whole(0.5 * static_cast<double>(a) + 0.5);
    // Distance from a piece end to the near edge of the first area: one nominal frame plus half a
    // gap reaches the gap's middle, and half the area width is taken off again.
    const long off = Whole(m_dFrameSepSizes[1]) + gap - ha - Whole(0.5 * static_cast<double>(gap) + 0.5);
    // Sets the columns only; the rows are filled in for all areas at the end. A refused area makes
    // the whole layout fail instead of being dropped quietly.
    auto add = [&](long left, long right) {
        if (count + 1 > maxFrames) return false;
        areas[count].lLeft = left;
        areas[count].lRight = right;
        ++count;
        return true;
    };
    // Every area added raises count, and more than maxFrames areas are
    // refused, so neither walk runs longer than the layout can hold.
    auto forward = [&](long from) {
        long right = areas[from].lRight;
        // Each step moves the area by a + b - 2 columns, and the loop test keeps the new area
        // inside the piece. With a = 40, b = 340 and w = 1000, area 339 to 378 is followed by 717
        // to 756, and then the walk stops.
        while (right + b + a < w) {
            const long left = right + b - 1;
            if (!add(left, left + a - 1)) return false;
            right = left + a - 1;
        }
        return true;
    };
    auto backward = [&](long from) {
        long left = areas[from].lLeft;
        // Mirror of the forward walk with the same spacing, so walking both ways from one area
        // gives a single regular grid.
        while (left - (a + b) >= 0) {
            const long right = left + 1 - b;
            if (!add(right + 1 - a, right)) return false;
            left = right + 1 - a;
        }
        return true;
    };
    bool ok = true;
    // p near the left end stands for a frame edge, so the first gap lies one frame further in; p
    // near the right end is treated in mirror image, and any other p is the middle of a gap. With
    // a = 40, ha = 20, off = 340 and w = 1000, p = 0 gives an area starting at 339, p = 999 one
    // ending at 660, and p = 500 the area 481 to 520.
    if (p - ha < -1) {
        const long left = off + p - 1;
        ok = add(left, left + a - 1) && forward(0);
    } else if (w >= p + ha + 1) {
        const long left = p - ha + 1;
        ok = add(left, left + a - 1) && backward(0) && forward(0);
    } else {
        const long right = p + 1 - off;
        ok = add(right + 1 - a, right) && backward(0);
    }
    if (!ok || count < 1) return FAR_BAD_PARAMETER;
    // Ascending by left column (a handful of areas).
    for (long i = 1; i < count; ++i) {
        const MYRECT key = areas[i];
        long j = i - 1;
        while (j >= 0 && areas[j].lLeft > key.lLeft) {
            areas[j + 1] = areas[j];
            --j;
        }
        areas[j + 1] = key;
    }
    // One area too many: the one closer to its end of the piece goes, an overhang counting by its
    // size. With w = 1000, a first area starting at 10 gives 11 and a last one ending at 960 gives
    // 40, so the first is dropped; a tie drops the last.
    if (count == maxFrames) {
        const MYRECT &first = areas[0];
        const MYRECT &last = areas[count - 1];
        const long toStart = first.lLeft < 1 ? 1 - first.lLeft : first.lLeft + 1;
        const long toEnd = last.lRight >= w ? last.lRight + 2 - w : w - last.lRight;
        if (toStart < toEnd) {
            for (long i = 1; i < count; ++i) areas[i - 1] = areas[i];
        }
        --count;
    }
    const long m = static_cast<long>(0.1 * static_cast<double>(h));
    for (long i = 0; i < count; ++i) {
        areas[i].lTop = m;
        areas[i].lBottom = BandBottom(h, m);
    }
    return FAR_SUCCESS;
}

// Writes only rcArea of the first count gaps, so candidate arrays set up earlier survive. The
// layout may briefly hold maxFrames areas, hence the temporary array of that size, while gaps
// needs room for maxFrames - 1.
FAR_RESULT CFAR::SetSlitArea(long w, long h, long maxFrames, long p, SLIT_AREA_INFO *gaps, long &count) {
    if (!gaps) return FAR_NO_MEMORY;
    if (h < 1 || w < 1 || w <= p || p < 0 || maxFrames < 2) return FAR_BAD_PARAMETER;
    MYRECT *areas = strip::Cells<MYRECT>(maxFrames);
    if (!areas) return FAR_NO_MEMORY;
    FAR_RESULT r = SetSlitAreaBasedPoint(w, h, maxFrames, p, areas, count);
    if (r == FAR_SUCCESS && (count < 1 || count >= maxFrames)) r = FAR_BAD_PARAMETER;
    if (r == FAR_SUCCESS) {
        for (long i = 0; i < count; ++i) gaps[i].rcArea = areas[i];
    }
    std::free(areas);
    return r;
}

// Prepares every gap for a layout: allocates its candidate arrays and marks all values as unset.
// The entries must be zeroed or set up before, because their old pointers are freed. Call it
// before SetSlitArea, as it resets rcArea.
FAR_RESULT CFAR::InitSlitAreaInfo(SLIT_AREA_INFO *gaps, long count) {
    if (!gaps) return FAR_NO_MEMORY;
    if (count < 1) return FAR_BAD_PARAMETER;
    long a = 0, b = 0;
    FAR_RESULT r = GetSlitDetectInfo(&a, &b);
    const long step = Whole(0.5 * m_dFrameSepSizes[3] + 0.5);
    if (r == FAR_SUCCESS && (step < 1 || a < 1)) r = FAR_BAD_PARAMETER;
    if (r != FAR_SUCCESS) {
        MemoryFreeSlitAreaInfo(gaps, count);
        return r;
    }
    // Rounded up so the candidates cover the full width a: with a = 40 and step = 6 there are 7,
    // six of 6 columns and a last one of 4.
    const long n = (a + step - 1) / step;
    for (long i = 0; i < count; ++i) {
        SLIT_AREA_INFO &g = gaps[i];
        // A layout set up twice keeps no arrays of the first time.
        std::free(g.pCandidateRect);
        std::free(g.pCandidateShade);
        g.lCandidates = n;
        g.lStep = step;
        g.lChosen = -1;
        g.rcArea = MYRECT{-1, -1, -1, -1};
        g.dLeftShade = g.dRightShade = 0.0;
        g.pCandidateRect = strip::Cells<MYRECT>(n);
        g.pCandidateShade = strip::Cells<double>(n);
        // Entries not reached yet still hold null or their earlier arrays, so freeing all count
        // gaps is correct at any point of the loop.
        if (!g.pCandidateRect || !g.pCandidateShade) {
            MemoryFreeSlitAreaInfo(gaps, count);
            return FAR_NO_MEMORY;
        }
        for (long j = 0; j < n; ++j) {
            g.pCandidateRect[j] = MYRECT{-1, -1, -1, -1};
            g.pCandidateShade[j] = -1.0;
        }
    }
    return FAR_SUCCESS;
}

// Frees the candidate arrays but not the gap array itself, which stays with the caller. The
// pointers are set to null, so a second call, or a new InitSlitAreaInfo, does not free them twice.
FAR_RESULT CFAR::MemoryFreeSlitAreaInfo(SLIT_AREA_INFO *gaps, long count) {
    if (!gaps) return FAR_NO_MEMORY;
    for (long i = 0; i < count; ++i) {
        std::free(gaps[i].pCandidateRect);
        std::free(gaps[i].pCandidateShade);
        gaps[i].pCandidateRect = nullptr;
        gaps[i].pCandidateShade = nullptr;
    }
    return FAR_SUCCESS;
}

// Deep copy: each gap in dst keeps its own arrays, resized only when the candidate count differs
// or an array is absent. The pointers in dst must be null or come from malloc. Entries beyond
// srcCount are untouched, and a failure part way leaves the earlier gaps already copied.
FAR_RESULT CFAR::CopySlitAreaInfo(SLIT_AREA_INFO *dst, long dstCount, SLIT_AREA_INFO *src, long srcCount) {
    if (!dst || !src) return FAR_NO_MEMORY;
    if (dstCount < srcCount || dstCount < 1) return FAR_BAD_PARAMETER;
    for (long i = 0; i < srcCount; ++i) {
        const SLIT_AREA_INFO &s = src[i];
        SLIT_AREA_INFO &d = dst[i];
        if (s.lCandidates < 1 || !s.pCandidateRect || !s.pCandidateShade) return FAR_BAD_PARAMETER;
        if (d.lCandidates != s.lCandidates || !d.pCandidateRect || !d.pCandidateShade) {
            // The source's arrays hold lCandidates entries, so this many
            // fit in memory already.
            const size_t n = static_cast<size_t>(s.lCandidates);
            auto *rects = static_cast<MYRECT *>(std::realloc(d.pCandidateRect, n * sizeof(MYRECT)));
            // Stored at once, because a successful realloc has already given up the old block;
            // waiting for the second call could leave a dangling pointer in dst.
            if (rects) d.pCandidateRect = rects;
            auto *shades = static_cast<double *>(std::realloc(d.pCandidateShade, n * sizeof(double)));
            if (shades) d.pCandidateShade = shades;
            if (!rects || !shades) return FAR_NO_MEMORY;
        }
        d.lChosen = s.lChosen;
        d.lEdgeLevel = s.lEdgeLevel;
        d.rcArea = s.rcArea;
        d.dLeftShade = s.dLeftShade;
        d.dRightShade = s.dRightShade;
        d.lCandidates = s.lCandidates;
        d.lStep = s.lStep;
        for (long j = 0; j < s.lCandidates; ++j) {
            d.pCandidateRect[j] = s.pCandidateRect[j];
            d.pCandidateShade[j] = s.pCandidateShade[j];
        }
    }
    return FAR_SUCCESS;
}

// Measures each gap in turn: splits its area into candidates, chooses the one most like film base,
// then takes the side shades and edge level from that choice. Needs InitSlitAreaInfo and
// SetSlitArea first. A point of -1 means no strong edge is known.
FAR_RESULT CFAR::GetDataSlitAreaInfo(long *shade, long w, long h, SLIT_AREA_INFO *gaps, long count, long point) {
    if (!shade || !gaps) return FAR_NO_MEMORY;
    if (h < 1 || w < 1 || count < 1) return FAR_BAD_PARAMETER;
    const bool positive = m_wFilmKind == FILM_KIND_POSITIVE;
    for (long i = 0; i < count; ++i) {
        SLIT_AREA_INFO &g = gaps[i];
        if (!g.pCandidateRect || !g.pCandidateShade) return FAR_NO_MEMORY;
        if (g.lCandidates < 1 || g.lStep < 1) return FAR_BAD_PARAMETER;
        long left = g.rcArea.lLeft;
        for (long j = 0; j < g.lCandidates; ++j) {
            // The last candidate takes whatever is left of the area. For 481 to 520 with step 6,
            // the first is 481 to 486 and the seventh 517 to 520.
            const long right = j == g.lCandidates - 1 ? g.rcArea.lRight : left + g.lStep - 1;
            if (left > right) return FAR_BAD_PARAMETER;
            MYRECT &c = g.pCandidateRect[j];
            c = MYRECT{g.rcArea.lTop, g.rcArea.lBottom, left, right};
            const FAR_RESULT r = AreaMean(*this, shade, w, h, c, g.pCandidateShade[j]);
            if (r != FAR_SUCCESS) return r;
            left = right + 1;
        }
        g.lChosen = 0;
        for (long j = 1; j < g.lCandidates; ++j) {
            const double v = g.pCandidateShade[j], best = g.pCandidateShade[g.lChosen];
            // Brightest on negatives, darkest on positives; the strict comparison keeps the
            // leftmost of equal candidates.
            if (positive ? v < best : v > best) g.lChosen = j;
        }
        FAR_RESULT r = FAR_SUCCESS;
        // This may move the choice, so it has to come before the side shades and the edge level,
        // which are both read around or in the chosen candidate.
        if (point != -1) r = ChangelNoSlit(g, point);
        if (r == FAR_SUCCESS) r = GetShadeBothSides(shade, w, h, g);
        if (r == FAR_SUCCESS) r = GetHistogramMaxOrMin(shade, w, h, g.pCandidateRect[g.lChosen], g.lEdgeLevel,
                                                       positive, 10);
        if (r != FAR_SUCCESS) return r;
    }
    return FAR_SUCCESS;
}

// Measures a band three steps wide on each side of the chosen candidate, leaving one step free
// between. With step 6 and candidate 499 to 504, the bands are 475 to 492 and 511 to 528.
FAR_RESULT CFAR::GetShadeBothSides(long *shade, long w, long h, SLIT_AREA_INFO &gap) {
    if (!shade) return FAR_NO_MEMORY;
    if (h < 1 || w < 1) return FAR_BAD_PARAMETER;
    MYRECT c{};
    if (!ChosenRect(gap, c)) return FAR_BAD_PARAMETER;
    const long s = gap.lStep;
    MYRECT left{gap.rcArea.lTop, gap.rcArea.lBottom, c.lLeft - 4 * s, c.lLeft - s - 1};
    // Near the end of the piece the band runs from the border to two columns into the candidate,
    // so it is not empty even for a candidate starting at column 0. The right side does the same
    // in mirror image.
    if (left.lLeft < 0) {
        left.lLeft = 0;
        left.lRight = c.lLeft + 1;
    }
    MYRECT right{gap.rcArea.lTop, gap.rcArea.lBottom, c.lRight + s + 1, c.lRight + 4 * s};
    if (right.lRight >= w) {
        right.lLeft = c.lRight - 1;
        right.lRight = w - 1;
    }
    FAR_RESULT r = AreaMean(*this, shade, w, h, left, gap.dLeftShade);
    if (r == FAR_SUCCESS) r = AreaMean(*this, shade, w, h, right, gap.dRightShade);
    return r;
}

// Replaces the choice by the best of the candidate that holds point and its direct neighbours,
// even if a candidate further away looks more like base. If no candidate holds the point, the
// earlier choice stands and the answer is still success.
FAR_RESULT CFAR::ChangelNoSlit(SLIT_AREA_INFO &gap, long point) {
    if (point < 0) return FAR_BAD_PARAMETER;
    if (!gap.pCandidateRect || !gap.pCandidateShade) return FAR_NO_MEMORY;
    long j = -1;
    for (long i = 0; i < gap.lCandidates; ++i) {
        if (gap.pCandidateRect[i].lLeft <= point && point <= gap.pCandidateRect[i].lRight) {
            j = i;
            break;
        }
    }
    if (j < 0) return FAR_SUCCESS;
    const bool positive = m_wFilmKind == FILM_KIND_POSITIVE;
    const long from = j > 0 ? j - 1 : 0;
    const long to = j + 1 < gap.lCandidates ? j + 1 : j;
    long best = from;
    for (long i = from + 1; i <= to; ++i) {
        const double v = gap.pCandidateShade[i], b = gap.pCandidateShade[best];
        if (positive ? v < b : v > b) best = i;
    }
    gap.lChosen = best;
    return FAR_SUCCESS;
}

// Builds two layouts, A anchored at the left end and B at the right end, measures both and copies
// the better one to out. The entries of out must be zeroed or set up, with room for maxFrames - 1
// gaps. The caller's area may be widened on the way; frames is one more than the number of gaps.
FAR_RESULT CFAR::SetCandidate1_SlitAreaInfo(long *shade, long w, long h, MYRECT *area, SLIT_AREA_INFO *out,
                                            long maxFrames, long &frames) {
    if (!shade || !area || !out) return FAR_NO_MEMORY;
    if (h < 1 || w < 1 || maxFrames < 2 || !InsideImage(*area, w, h)) return FAR_BAD_PARAMETER;
    const long capacity = maxFrames - 1;
    // Zeroed memory gives null candidate pointers, which the setup and the cleanup at the end both
    // rely on when a step fails early.
    auto *A = static_cast<SLIT_AREA_INFO *>(std::calloc(static_cast<size_t>(capacity), sizeof(SLIT_AREA_INFO)));
    auto *B = static_cast<SLIT_AREA_INFO *>(std::calloc(static_cast<size_t>(capacity), sizeof(SLIT_AREA_INFO)));
    // calloc checks the product of its two counts itself.
    FAR_RESULT r = A && B ? FAR_SUCCESS : FAR_NO_MEMORY;
    long cA = 0, cB = 0;
    bool useA = true;
    if (r == FAR_SUCCESS) r = InitSlitAreaInfo(A, capacity);
    if (r == FAR_SUCCESS) r = InitSlitAreaInfo(B, capacity);
    if (r == FAR_SUCCESS) r = SetSlitArea(w, h, maxFrames, 0, A, cA);
    if (r == FAR_SUCCESS) r = SetSlitArea(w, h, maxFrames, w - 1, B, cB);
    if (r == FAR_SUCCESS && (cA < 1 || cA > capacity || cB < 1 || cB > capacity)) r = FAR_BAD_PARAMETER;
    if (r == FAR_SUCCESS) r = GetDataSlitAreaInfo(shade, w, h, A, cA, -1);
    if (r == FAR_SUCCESS) r = GetDataSlitAreaInfo(shade, w, h, B, cB, -1);
    // Must run before the layouts are compared, since it may change the range whose gaps are
    // counted.
    if (r == FAR_SUCCESS) r = CheckSlitCount(w, h, A, cA, B, cB, area);
    if (r == FAR_SUCCESS) r = JudgeInsertSideFrameInRange(A, cA, B, cB, area->lLeft, area->lRight, useA);
    if (r == FAR_SUCCESS) {
        r = useA ? CopySlitAreaInfo(out, capacity, A, cA) : CopySlitAreaInfo(out, capacity, B, cB);
        if (r == FAR_SUCCESS) frames = (useA ? cA : cB) + 1;
    }
    if (A) MemoryFreeSlitAreaInfo(A, capacity);
    if (B) MemoryFreeSlitAreaInfo(B, capacity);
    std::free(A);
    std::free(B);
    return r;
}

// Widens area to the full piece when either layout has no gap wholly inside it, so that the
// comparison that follows is not limited to a range in which one side has nothing to offer.
FAR_RESULT CFAR::CheckSlitCount(long w, long h, SLIT_AREA_INFO *a, long ca, SLIT_AREA_INFO *b, long cb,
                                MYRECT *area) {
    if (!a || !b || !area) return FAR_NO_MEMORY;
    if (h < 1 || w < 1 || ca < 0 || cb < 0 || !InsideImage(*area, w, h)) return FAR_BAD_PARAMETER;
    auto anyInside = [&](const SLIT_AREA_INFO *gaps, long n) {
        for (long i = 0; i < n; ++i) {
            if (gaps[i].rcArea.lLeft >= area->lLeft && gaps[i].rcArea.lRight <= area->lRight) return true;
        }
        return false;
    };
    if (!anyInside(a, ca) || !anyInside(b, cb)) {
        area->lLeft = 0;
        area->lRight = w - 1;
    }
    return FAR_SUCCESS;
}

// Compares the mean chosen shade of the gaps wholly inside the range; the layout that looks more
// like film base wins. On a negative, means of 180 for A and 172 for B choose A. Equal means
// choose B, and A is taken when either layout has no gap in the range.
FAR_RESULT CFAR::JudgeInsertSideFrameInRange(SLIT_AREA_INFO *a, long ca, SLIT_AREA_INFO *b, long cb, long left,
                                             long right, bool &useA) {
    if (!a || !b) return FAR_NO_MEMORY;
    if (ca < 0 || cb < 0 || left > right) return FAR_BAD_PARAMETER;
    auto meanInside = [&](const SLIT_AREA_INFO *gaps, long n, double &mean, long &used) {
        double sum = 0.0;
        used = 0;
        for (long i = 0; i < n; ++i) {
            if (gaps[i].rcArea.lLeft < left || gaps[i].rcArea.lRight > right) continue;
            double v = 0.0;
            if (!ChosenShade(gaps[i], v)) return false;
            sum += v;
            ++used;
        }
        mean = used > 0 ? sum / static_cast<double>(used) : 0.0;
        return true;
    };
    double meanA = 0.0, meanB = 0.0;
    long usedA = 0, usedB = 0;
    if (!meanInside(a, ca, meanA, usedA) || !meanInside(b, cb, meanB, usedB)) return FAR_BAD_PARAMETER;
    if (usedA > 0 && usedB > 0) {
        useA = m_wFilmKind == FILM_KIND_POSITIVE ? meanA < meanB : meanA > meanB;
    } else {
        useA = true;
    }
    return FAR_SUCCESS;
}

// Finds the column with the strongest change in the column profile, as the anchor for a gap.
// Answers -1 in point when no change is strong enough, the value GetDataSlitAreaInfo reads as no
// point; CheckPointInCandidate1 refuses it, so test before calling that.
FAR_RESULT CFAR::GetDeltaMaxPointInList(long *shade, long w, long h, MYRECT area, double level, long &point) {
    if (!shade) return FAR_NO_MEMORY;
    if (h < 1 || w < 1 || !(level >= 0.0) || !InsideImage(area, w, h)) return FAR_BAD_PARAMETER;
    const long m = static_cast<long>(0.1 * static_cast<double>(h));
    const MYRECT band{m, BandBottom(h, m), area.lLeft, area.lRight};
    const long rows = band.lBottom - band.lTop + 1;
    const long columns = area.lRight - area.lLeft + 1;
    if (rows < 1 || columns < 1) return FAR_BAD_PARAMETER;
    long delta = 0;
    FAR_RESULT r = GetDeltaFrameStateThreshold(delta);
    if (r != FAR_SUCCESS) return r;
    // The threshold is moved by delta from the base level towards picture shades, down on
    // negatives and up on positives, and then held within 0 to 255.
    long t = Whole(level) + (m_wFilmKind == FILM_KIND_POSITIVE ? delta : -delta);
    if (t < 0) t = 0;
    if (t > 255) t = 255;
    long *profile = strip::Cells<long>(columns);
    if (!profile) return FAR_NO_MEMORY;
    r = MakeProjectionList(shade, w, h, band, true, t, profile);
    long jump = 0, at = 0;
    if (r == FAR_SUCCESS && columns > 3) {
        for (long i = 3; i < columns; ++i) {
            // Comparing with the three columns before catches an edge spread over several columns:
            // for 10, 60, 120, 170 the jump is 160, not 60. The right-hand column of the pair is
            // kept, and the first one on a tie.
            for (long j = i - 3; j < i; ++j) {
                const long d = labs(profile[i] - profile[j]);
                if (d > jump) {
                    jump = d;
                    at = i;
                }
            }
        }
    }
    std::free(profile);
    if (r != FAR_SUCCESS) return r;
    // The jump must reach a quarter of the rows: with 160 rows, 40 is enough and 39 gives -1. An
    // area of three columns or fewer has a jump of 0 and so also gives -1.
    point = static_cast<double>(jump) < 0.25 * static_cast<double>(rows) ? -1 : area.lLeft + at;
    return FAR_SUCCESS;
}

// Tells whether point lies well inside one of the gaps and, if so, moves that gap's choice to the
// point. Only the first such gap is changed; without one, the gaps stay as they are and inside is
// false.
FAR_RESULT CFAR::CheckPointInCandidate1(long *shade, long w, long h, SLIT_AREA_INFO *gaps, long count, long point,
                                        bool &inside) {
    if (!shade || !gaps) return FAR_NO_MEMORY;
    if (point < 0 || count < 1 || h < 1 || w < 1) return FAR_BAD_PARAMETER;
    inside = false;
    for (long i = 0; i < count; ++i) {
        SLIT_AREA_INFO &g = gaps[i];
        // Two steps at each end do not count: for an area of 481 to 520 with step 6, only points
        // from 493 to 508 are accepted.
        if (g.rcArea.lLeft + 2 * g.lStep > point || point > g.rcArea.lRight - 2 * g.lStep) continue;
        inside = true;
        FAR_RESULT r = ChangelNoSlit(g, point);
        // Side shades and edge level belong to the chosen candidate, so they are measured again
        // after the choice may have moved.
        if (r == FAR_SUCCESS) r = GetShadeBothSides(shade, w, h, g);
        MYRECT c{};
        if (r == FAR_SUCCESS && !ChosenRect(g, c)) r = FAR_BAD_PARAMETER;
        if (r == FAR_SUCCESS)
            r = GetHistogramMaxOrMin(shade, w, h, c, g.lEdgeLevel, m_wFilmKind == FILM_KIND_POSITIVE, 10);
        return r;
    }
    return FAR_SUCCESS;
}
