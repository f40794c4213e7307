// StripFrameExtent.cpp - where the frames of a strip piece begin and end:
// frame-edge candidates near one end of the strip from a column profile of
// film-base-like pixels, and the extent of each frame across the strip from
// its row profile, centred on the strip image's middle row and checked
// against the full-frame and panorama sizes.
//
// Entry points: CFAR::DetectStripSideH, CFAR::DetectStripSideFrame,
// CFAR::DetectStrip_Vertical, CFAR::DetectStripSideV.
//
// A profile entry counts the film-base-like pixels of one column or row
// (MakeProjectionList at the film-base level): a column or row whose entry
// reaches 95 % of its samples is film base across (nearly) all of them.

#include <cstdlib>
#include <cstring>

#include "CFAR.h"
#include "StripWork.h"

namespace {

long Abs(long v) { return v < 0 ? -v : v; }

}  // namespace

FAR_RESULT CFAR::DetectStripSideH(long *p, MYRECT area, long maxN, bool fromLeft, long *pos, long *n, long *run) {
    if (!p || !pos || !n || !run) return FAR_NO_MEMORY;
    if (maxN < 1) return FAR_BAD_PARAMETER;
    const long L = Abs(area.lRight - area.lLeft) + 1;
    const long t = static_cast<long>(0.95 * static_cast<double>(Abs(area.lBottom - area.lTop) + 1));
    std::memset(pos, 0, static_cast<size_t>(maxN) * sizeof(long));
    *n = 0;
    *run = 0;
    if (L - 2 < 2) return FAR_SUCCESS;
    const double gapMax = m_dFrameSepSizes[strip::kGapMax];
    const long gapMin = strip::Whole(m_dFrameSepSizes[strip::kGapMin]);
    long rise = -1;
    if (fromLeft) {
        for (long i = 1; i <= L - 3; ++i) {
            if (static_cast<double>(i) < gapMax) {
                if (p[i] >= t) ++*run;
                if (rise < 0 && p[i - 1] < t && p[i] >= t) rise = i;
            }
            // Film base ends and the picture begins.
            if (p[i - 1] >= t && p[i] >= t && p[i + 1] < t && p[i + 2] < t) {
                pos[(*n)++] = area.lLeft + i;
                if (*n == maxN) break;
            }
        }
    } else {
        for (long i = L - 2; i >= 2; --i) {
            if (static_cast<double>(i) > static_cast<double>(L - 1) - gapMax) {
                if (p[i] >= t) ++*run;
                if (rise < 0 && p[i + 1] < t && p[i] >= t) rise = i;
            }
            if (p[i + 1] >= t && p[i] >= t && p[i - 1] < t && p[i - 2] < t) {
                pos[(*n)++] = area.lLeft + i;
                if (*n == maxN) break;
            }
        }
    }
    if (*n > 0) return FAR_SUCCESS;
    if (gapMin > *run) {
        // Less base at the end than a minimum gap: the edge is the end itself.
        *n = 1;
        pos[0] = fromLeft ? area.lLeft : area.lRight;
    } else if (rise >= 0) {
        *n = 1;
        pos[0] = fromLeft ? area.lLeft + rise + gapMin : area.lLeft + rise - gapMin;
    }
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::DetectStripSideFrame(long *shade, long w, long h, bool fromLeft, long level, long maxN, short *state,
                                      long *pos, long *n) {
    if (!shade || !state || !pos || !n) return FAR_NO_MEMORY;
    if (maxN < 1) return FAR_BAD_PARAMETER;
    if (*state == 0) return FAR_SUCCESS;
    *n = 0;
    std::memset(pos, 0, static_cast<size_t>(maxN) * sizeof(long));
    if (w < 1 || h < 1) return FAR_BAD_PARAMETER;
    long a = 0, b = 0;
    FAR_RESULT result = GetSlitDetectInfo(&a, &b);
    if (result != FAR_SUCCESS) return result;
    const long band = static_cast<long>(0.1 * static_cast<double>(h));
    // The zone ends where the image does; its profile has one entry a column.
    MYRECT zone = fromLeft ? MYRECT{band, h - 1 - band, 0, a - 1} : MYRECT{band, h - 1 - band, w - 1 - a, w - 1};
    if (!strip::Clip(zone, w, h)) return FAR_SUCCESS;
    pos[0] = fromLeft ? 0 : w - 1;
    long *profile = strip::Cells<long>(zone.lRight - zone.lLeft + 1);
    if (!profile) return FAR_NO_MEMORY;
    long run = 0;
    result = MakeProjectionList(shade, w, h, zone, true, level, profile);
    if (result == FAR_SUCCESS) result = DetectStripSideH(profile, zone, maxN, fromLeft, pos, n, &run);
    std::free(profile);
    if (result == FAR_SUCCESS && *n > 0) *state = 7;
    return result;
}

FAR_RESULT CFAR::DetectStripSideV(long *p, MYRECT *area) {
    if (!p || !area) return FAR_NO_MEMORY;
    const long n = Abs(area->lBottom - area->lTop) + 1;
    const long C = Abs(area->lRight - area->lLeft) + 1;
    const long t = static_cast<long>(0.95 * static_cast<double>(C));
    const long one = mmtoPixel(1.0, m_FilmData.lResolution);
    const long two = mmtoPixel(2.0, m_FilmData.lResolution);
    const long base = area->lTop < area->lBottom ? area->lTop : area->lBottom;

    // Where the samples start and end: past a run of empty rows at either end.
    long s = 0, e = n - 1;
    for (long i = 1; i < one && i < n; ++i)
        if (p[i - 1] == 0 && p[i] >= 1) {
            s = i;
            break;
        }
    for (long i = n - 2; i >= n - 1 - one && i >= 0; --i)
        if (p[i + 1] == 0 && p[i] >= 1) {
            e = i;
            break;
        }

    // A band of film base at the edge, then the picture.
    long runT = 0, i = s;
    while (i < s + two && i < n && p[i] >= t) ++runT, ++i;
    const long topEdge = runT > 0 && i < s + two && i < n ? i : -1;
    long runB = 0;
    i = e;
    while (i >= e - two && i >= 0 && p[i] >= t) ++runB, --i;
    const long bottomEdge = runB > 0 && i >= e - two && i >= 0 ? i : -1;

    long top = topEdge >= 0 ? topEdge : s;
    long bottom = bottomEdge >= 0 ? bottomEdge : e;
    if (m_HolderId == IPC_HOLDER_35MM_STRIP) {
        const long wide = static_cast<long>(0.8 * static_cast<double>(two));
        // A base band wider than the edge zone: the picture begins further in.
        if (topEdge < 0) {
            top = s;
            if (runT > wide && n / 2 > s + two)
                for (long k = s + two; k <= n / 2 - 1 && k + 2 < n; ++k)
                    if (p[k - 1] >= t && p[k] >= t && p[k + 1] < t && p[k + 2] < t) {
                        top = k;
                        break;
                    }
        }
        if (bottomEdge < 0) {
            bottom = e;
            if (runB > wide && n / 2 <= e - two)
                for (long k = e - two; k >= n / 2 && k >= 2; --k)
                    if (k + 1 < n && p[k + 1] >= t && p[k] >= t && p[k - 1] < t && p[k - 2] < t) {
                        bottom = k;
                        break;
                    }
        }
    }
    area->lTop = base + top;
    area->lBottom = base + bottom;
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::DetectStrip_Vertical(long *shade, long w, long h, long count, LOCATION_DATA *frames) {
    if (!shade || !frames) return FAR_NO_MEMORY;
    FRAMESEP_SIZE full{}, panorama{};
    FAR_RESULT result = GetFrameShortSize(&full, &panorama);
    if (result != FAR_SUCCESS) return result;
    if (count < 1) return FAR_SUCCESS;
    if (w < 1 || h < 1) return FAR_BAD_PARAMETER;
    long *profile = strip::Cells<long>(h);
    if (!profile) return FAR_NO_MEMORY;
    const long c = h / 2;
    const long tolerance = mmtoPixel(1.5, m_FilmData.lResolution);
    const bool stripHolder = m_HolderId == IPC_HOLDER_35MM_STRIP &&
                             (m_FilmSize == IPC_FILMSIZE_NONE || m_FilmSize == IPC_FILMSIZE_STRIP_OR_MOUNT);
    for (long f = 0; f < count && result == FAR_SUCCESS; ++f) {
        LOCATION_DATA &frame = frames[f];
        // The profile reads the frame's columns that lie on the image.
        MYRECT area{0, h - 1, frame.lLeft, frame.lLeft + frame.lWidth - 1};
        if (!strip::Clip(area, w, h)) {
            result = FAR_BAD_PARAMETER;
            break;
        }
        if ((result = MakeProjectionList(shade, w, h, area, false, m_sLevelThreshold, profile)) != FAR_SUCCESS) break;
        if ((result = DetectStripSideV(profile, &area)) != FAR_SUCCESS) break;
        long t = area.lTop, b = area.lBottom;
        // Centre the picture on the middle row.
        const long lower = b - c, upper = c - t;
        if (lower > upper + tolerance) t = c - lower < 0 ? 0 : c - lower;
        if (upper > lower + tolerance) b = c + upper >= h ? h - 1 : c + upper;
        long e = Abs(t - b) + 1;
        const double extent = static_cast<double>(e);
        const bool fits = stripHolder ? extent <= full.dMax && extent >= panorama.dMin &&
                                            (extent >= full.dMin || extent <= panorama.dMax)
                                      : extent >= full.dMin && extent <= full.dMax;
        if (!fits) {
            const long q = strip::Whole(full.dNominal) / 2;
            t = c - q;
            b = c + q;
        }
        e = Abs(t - b) + 1;
        if (e > h + 1) t = 0, b = h - 1;
        // The extent stays on the strip image.
        if (t < 0) t = 0;
        if (b > h - 1) b = h - 1;
        frame.lTop = t;
        frame.lHeight = frame.lRectHeight = Abs(b - t) + 1;
        frame.dAngle = 0.0;
        frame.lLabel = 0;
        frame.lOffsetX = frame.lOffsetY = 0;
    }
    std::free(profile);
    return result;
}
