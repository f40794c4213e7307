// StripFramesOne.cpp - stage 2 of the 35 mm strip analysis for one strip
// piece: its strip and shade images, the film-base level (the shade of the
// unexposed film between frames, kept in LevelThreshold), the single frame
// of a piece expected to hold one, and one common extent across the strip
// for all full-size frames.
//
// Entry points: CFAR::DetectStrip_Num1Up, CFAR::DetectStrip_Num1,
// CFAR::UniteShortFrame.
//
// Pieces expected to hold two frames or more go to DetectStrip_Num2Up.
// Frame rectangles are written in strip-image coordinates: lLeft and lWidth
// along the strip, lTop and lHeight across it.

#include <cstdlib>

#include "CFAR.h"
#include "StripWork.h"

namespace {

long Abs(long v) { return v < 0 ? -v : v; }

// The level with the largest count in lo..hi, clipped to the histogram's
// levels: scanning upward the first of equal counts wins, downward the
// highest. 0 when no level of the range exists.
long PeakLevel(const long *hist, long lo, long hi, bool upward) {
    lo = lo < 0 ? 0 : lo;
    hi = hi > 255 ? 255 : hi;
    long peak = -1;
    if (upward) {
        for (long i = lo; i <= hi; ++i)
            if (peak < 0 || hist[i] > hist[peak]) peak = i;
    } else {
        for (long i = hi; i >= lo; --i)
            if (peak < 0 || hist[i] > hist[peak]) peak = i;
    }
    return peak < 0 ? 0 : peak;
}

}  // namespace

FAR_RESULT CFAR::DetectStrip_Num1Up(LOCATION_DATA *piece, long n, long maxFrames, LOCATION_DATA *frames, long *found) {
    if (!piece || !frames || !found) return FAR_NO_MEMORY;
    if (maxFrames < 1 || n < 1 || n > maxFrames) return FAR_BAD_PARAMETER;
    // A piece that does not lie on the preview has no pixels to size a
    // buffer by.
    if (piece->lLeft < 0 || piece->lTop < 0 || piece->lWidth < 1 || piece->lHeight < 1 ||
        piece->lWidth > m_FilmData.lWidth - piece->lLeft || piece->lHeight > m_FilmData.lHeight - piece->lTop)
        return FAR_BAD_PARAMETER;
    const bool turned = m_dwOrientationFlag != 0;
    const long w = turned ? piece->lHeight : piece->lWidth;
    const long h = turned ? piece->lWidth : piece->lHeight;
    const short bpp = static_cast<short>(GetBytePerPixel());
    const long rowBytes = GetRowByte(w, bpp);
    unsigned char *image = strip::Cells<unsigned char>(rowBytes, h);
    long *shade = strip::Cells<long>(w, h);
    if (!image || !shade) {
        std::free(image);
        std::free(shade);
        return FAR_NO_MEMORY;
    }
    strip::FillOnes(image, rowBytes * h);
    strip::FillOnes(shade, w * h);
    FAR_RESULT result = MakeStripDetectData(piece, image, bpp, rowBytes);
    if (result == FAR_SUCCESS) result = MakeShadeData(image, w, h, bpp, rowBytes, shade);
    std::free(image);
    long hist[256];
    if (result == FAR_SUCCESS) result = MakeHistogram(shade, w, h, {0, h - 1, 0, w - 1}, hist);
    if (result != FAR_SUCCESS) {
        std::free(shade);
        return result;
    }

    // Film-base level: the level at which the film base of n minimum gaps
    // is gathered, counted from the film-base side of the histogram, and
    // the strongest level near it. Levels outside the histogram hold no
    // pixel, so the sums are taken over 0..255 only.
    const double target = static_cast<double>(h) * m_dFrameSepSizes[strip::kGapMin] * static_cast<double>(n);
    // Thresholds far outside the levels act as the nearest level beyond
    // them would; bounding them keeps the window arithmetic below exact.
    auto bounded = [](long v) { return v < -1000 ? -1000 : v > 1000 ? 1000 : v; };
    const long T = bounded(GetFilmBaseThreshold());
    const long N = bounded(GetNoFilmThreshold());
    long L = T, peak = 0;
    if (m_wFilmKind == FILM_KIND_POSITIVE) {
        // The base is dark: from level 0 upward.
        if (T >= 0 && target <= 0.0) {
            L = 0;
        } else {
            long sum = 0;
            for (long i = 0; i <= T && i <= 255; ++i)
                if ((sum += hist[i]) >= target) {
                    L = i;
                    break;
                }
        }
        peak = PeakLevel(hist, L - 5, L + 10, true);
    } else {
        // The base is bright: from the no-film threshold downward.
        if (T <= N) {
            if (target <= 0.0) {
                L = N;
            } else {
                long sum = 0;
                for (long i = N < 255 ? N : 255; i >= T && i >= 0; --i)
                    if ((sum += hist[i]) >= target) {
                        L = i;
                        break;
                    }
            }
        }
        peak = PeakLevel(hist, L - 15, L + 10, false);
    }
    m_sLevelThreshold = static_cast<int16_t>(peak + GetFilmBaseIncludeValue());

    *found = 0;
    if (n == 1)
        result = DetectStrip_Num1(shade, w, h, 1, maxFrames, frames, found);
    else
        result = DetectStrip_Num2Up(shade, w, h, n, maxFrames, frames, found);
    if (result == FAR_SUCCESS) result = UniteShortFrame(w, h, frames, *found);
    std::free(shade);
    return result;
}

FAR_RESULT CFAR::DetectStrip_Num1(long *shade, long w, long h, long n, long maxFrames, LOCATION_DATA *frames,
                                  long *found) {
    if (!shade || !frames || !found) return FAR_NO_MEMORY;
    if (maxFrames < 1 || n < 1 || n > maxFrames) return FAR_BAD_PARAMETER;
    if (w < 1 || h < 1) return FAR_BAD_PARAMETER;
    long a = 0, b = 0;
    FAR_RESULT result = GetSlitDetectInfo(&a, &b);
    if (result != FAR_SUCCESS) return result;
    const long band = static_cast<long>(0.1 * static_cast<double>(h));
    // The two end zones, each as wide as the gap search and no wider than
    // the image; each profile has one entry a column of its zone.
    MYRECT leftZone{band, h - 1 - band, 0, a - 1 > 0 ? a - 1 : 0};
    MYRECT rightZone{band, h - 1 - band, w - 1 - a, w - 1};
    strip::Clip(leftZone, w, h);
    strip::Clip(rightZone, w, h);
    const long longest = w > a + 1 ? a + 1 : w;
    long *profile = strip::Cells<long>(longest > 0 ? longest : 1);
    if (!profile) return FAR_NO_MEMORY;
    long pos[10];
    long c = 0, runL = 0, runR = 0;
    long L = 0, R = w - 1;
    if ((result = MakeProjectionList(shade, w, h, leftZone, true, m_sLevelThreshold, profile)) == FAR_SUCCESS &&
        (result = DetectStripSideH(profile, leftZone, 10, true, pos, &c, &runL)) == FAR_SUCCESS) {
        L = c > 0 ? pos[0] : 0;
        if ((result = MakeProjectionList(shade, w, h, rightZone, true, m_sLevelThreshold, profile)) == FAR_SUCCESS &&
            (result = DetectStripSideH(profile, rightZone, 10, false, pos, &c, &runR)) == FAR_SUCCESS)
            R = c > 0 ? pos[0] : w - 1;
    }
    std::free(profile);
    if (result != FAR_SUCCESS) return result;

    const long fmin = strip::Whole(m_dFrameSepSizes[strip::kFrameMin]);
    if (Abs(L - R) + 1 < fmin) {
        // Too short for a frame: it runs from the end with more film base.
        if (runR < runL) {
            L = 0;
            if (R + 1 < fmin) R = fmin - 1;
        } else {
            R = w - 1;
            if (w - L < fmin) L = w - fmin;
        }
    }
    // The frame stays on the piece.
    L = L < 0 ? 0 : L > w - 1 ? w - 1 : L;
    R = R < 0 ? 0 : R > w - 1 ? w - 1 : R;
    if (L > R) {
        const long swap = L;
        L = R;
        R = swap;
    }
    *found = 1;
    LOCATION_DATA &frame = frames[0];
    frame.dAngle = 0.0;
    frame.lLabel = 0;
    frame.lLeft = L;
    frame.lWidth = frame.lRectWidth = R - L + 1;
    frame.lOffsetX = frame.lOffsetY = 0;
    if ((result = DetectStrip_Vertical(shade, w, h, 1, frames)) != FAR_SUCCESS) return result;

    // A frame whose inner part is plain film base holds no picture.
    const long dy = static_cast<long>(0.1 * static_cast<double>(frame.lHeight));
    const long dx = static_cast<long>(0.1 * static_cast<double>(frame.lWidth));
    const MYRECT inset{frame.lTop + dy, frame.lTop + frame.lHeight - 1 - dy, frame.lLeft + dx,
                       frame.lLeft + frame.lWidth - 1 - dx};
    long widthThreshold = 0;
    if ((result = GetJedgeFilmBaseWidthThreshold(widthThreshold)) != FAR_SUCCESS) return result;
    bool isBase = false;
    result = JudgeFilmBaseInAnalysArea(shade, w, h, inset, static_cast<double>(m_sLevelThreshold), widthThreshold,
                                       isBase);
    if (result != FAR_SUCCESS) return result;
    if (isBase) {
        *found = 0;
        strip::FillOnes(&frame, 1);
        frame.dAngle = 0.0;
        frame.lLabel = 0;
        frame.lOffsetX = frame.lOffsetY = 0;
    }
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::UniteShortFrame(long /*w*/, long h, LOCATION_DATA *frames, long count) {
    if (count < 1) return FAR_SUCCESS;
    if (!frames) return FAR_NO_MEMORY;
    FRAMESEP_SIZE full{}, panorama{};
    const FAR_RESULT result = GetFrameShortSize(&full, &panorama);
    if (result != FAR_SUCCESS) return result;
    auto isFull = [&](const LOCATION_DATA &f) {
        const double e = static_cast<double>(f.lHeight);
        return e >= full.dMin && e <= full.dMax;
    };
    long t0 = h - 1, b0 = 0;
    for (long i = 0; i < count; ++i) {
        if (!isFull(frames[i])) continue;
        if (frames[i].lTop < t0) t0 = frames[i].lTop;
        if (frames[i].lTop + frames[i].lHeight - 1 > b0) b0 = frames[i].lTop + frames[i].lHeight - 1;
    }
    for (long i = 0; i < count; ++i) {
        if (!isFull(frames[i])) continue;
        frames[i].lTop = t0;
        frames[i].lHeight = frames[i].lRectHeight = Abs(t0 - b0) + 1;
    }
    return FAR_SUCCESS;
}
