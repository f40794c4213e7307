// FilmKind.cpp - which film lies on the transparency unit: none, colour
// negative, monochrome negative or positive, from block-averaged grey and
// colour histograms of the preview.
//
// Entry points: CFAR::DecideFilmType, CFAR::AnalysTPUFilm,
// CFAR::MakeRGBListSml.
//
// Where the colour histograms say nothing (no block passed the colour test,
// a mean or a span midpoint of blue is 0) the quotients of the decision are
// not taken: the kind the caller expected stands, or the limit that the
// quotient tends to decides (see DecidePositiveExpected).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "CFAR.h"
#include "windows.h"

namespace {

constexpr int kLevels = 256;

// Normalised dot product of two histograms taken as vectors over the levels;
// false when one of them is empty and the quotient has no value.
bool HistogramCorrelation(const int64_t *a, const int64_t *b, double *out) {
    double ab = 0, aa = 0, bb = 0;
    for (int i = 0; i < kLevels; ++i) {
        const double x = static_cast<double>(a[i]), y = static_cast<double>(b[i]);
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    if (aa <= 0 || bb <= 0) return false;
    *out = ab / (std::sqrt(aa) * std::sqrt(bb));
    return true;
}

// The populated span of a histogram: the first level from each end whose
// count exceeds the limit. A histogram with no such level spans its
// populated levels instead, so both edges stay inside 0..255.
void HistogramSpan(const int64_t *h, int64_t limit, long *low, long *high) {
    for (int64_t need : {limit, int64_t{0}}) {
        long lo = -1, hi = -1;
        for (int i = 0; i < kLevels && lo < 0; ++i)
            if (h[i] > need) lo = i;
        for (int i = kLevels - 1; i >= 0 && hi < 0; --i)
            if (h[i] > need) hi = i;
        if (lo >= 0) {
            *low = lo;
            *high = hi;
            return;
        }
    }
    *low = *high = 0;
}

// The caller expects positive film: tell positive from colour and from
// monochrome negative.
FilmKind DecidePositiveExpected(const int64_t *red, const int64_t *green, const int64_t *blue, double ratioLimit) {
    int64_t n = 0;
    double weightedRed = 0, weightedBlue = 0;
    for (int i = 0; i < kLevels; ++i) {
        n += blue[i];
        if (i < kLevels - 1) {
            weightedRed += static_cast<double>(i) * static_cast<double>(red[i]);
            weightedBlue += static_cast<double>(i) * static_cast<double>(blue[i]);
        }
    }
    // No block carried colour: nothing speaks against the positive film the
    // caller expected.
    if (n == 0) return FILM_KIND_POSITIVE;

    double correlation = 0;
    if (HistogramCorrelation(red, blue, &correlation) && correlation > 0.75) return FILM_KIND_POSITIVE;

    const double meanRed = weightedRed / static_cast<double>(n);
    const double meanBlue = weightedBlue / static_cast<double>(n);
    if (meanBlue > meanRed) return FILM_KIND_POSITIVE;
    // meanBlue <= meanRed. A blue mean of 0 makes the quotient infinite when
    // red has any weight (strongest orange mask), and leaves it without a
    // value when red has none either; then nothing tells a negative.
    if (meanBlue <= 0 && meanRed <= 0) return FILM_KIND_POSITIVE;
    const double quotient = meanBlue > 0 ? meanRed / meanBlue : HUGE_VAL;
    if (quotient < ratioLimit) return FILM_KIND_POSITIVE;
    if (quotient > 1.55) return FILM_KIND_COLOUR_NEGATIVE;

    const int64_t truncated = static_cast<int64_t>(0.002 * static_cast<double>(n));
    const int64_t countLimit = truncated > 20 ? truncated : 20;
    long redLow, redHigh, blueLow, blueHigh;
    HistogramSpan(red, countLimit, &redLow, &redHigh);
    HistogramSpan(blue, countLimit, &blueLow, &blueHigh);
    const long redMiddle = (redHigh + redLow) / 2;
    const long blueMiddle = (blueHigh + blueLow) / 2;
    // The same rule for a blue midpoint of 0 as for the means above.
    if (blueMiddle == 0 && redMiddle == 0) return FILM_KIND_POSITIVE;
    const double spanQuotient =
        blueMiddle != 0 ? static_cast<double>(redMiddle) / static_cast<double>(blueMiddle) : HUGE_VAL;
    if (spanQuotient <= 1.15) return FILM_KIND_POSITIVE;
    double greenBlue = 0;
    if (!HistogramCorrelation(green, blue, &greenBlue) || greenBlue >= 0.7) return FILM_KIND_MONO_NEGATIVE;
    return FILM_KIND_COLOUR_NEGATIVE;
}

// The caller expects negative film: only a strongly populated top of the
// blue histogram tells a positive.
FilmKind DecideNegativeExpected(const int64_t *blue) {
    int64_t n = 0, top = 0;
    for (int i = 0; i < kLevels; ++i) {
        n += blue[i];
        if (i >= 250) top += blue[i];
    }
    if (n == 0) return FILM_KIND_COLOUR_NEGATIVE;
    return static_cast<double>(top) / static_cast<double>(n) >= 0.015 ? FILM_KIND_POSITIVE
                                                                       : FILM_KIND_COLOUR_NEGATIVE;
}

}  // namespace

FAR_RESULT CFAR::DecideFilmType(FILM_DATA *film, unsigned char *image, short *kind) {
    if (!film || !IsUsablePreview(*film, image)) return FAR_BAD_PARAMETER;
    m_FilmData = *film;
    m_pImage = image;
    m_lRefLength1 = mmtoPixel(static_cast<double>(m_FilmData.lRefLength1), m_FilmData.lResolution);
    const FAR_RESULT result = AnalysTPUFilm();
    if (result != FAR_SUCCESS) return result;
    film->wPositiveFlag = m_wFilmKind == FILM_KIND_POSITIVE ? 1 : 0;
    if (kind) *kind = static_cast<short>(m_wFilmKind);
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::AnalysTPUFilm() {
    int64_t *histogram[4] = {};  // grey, red, green, blue
    auto release = [&histogram]() {
        for (int64_t *&h : histogram)
            if (h) h = static_cast<int64_t *>(GlobalFree(h));
    };
    for (int64_t *&h : histogram) {
        h = static_cast<int64_t *>(GlobalAlloc(GHND, kLevels * sizeof(int64_t)));
        if (!h) {
            release();
            return FAR_NO_MEMORY;
        }
    }
    int64_t *grey = histogram[0], *red = histogram[1], *green = histogram[2], *blue = histogram[3];

    m_sReductionStep = m_FilmData.wTpuAreaClass < 2 ? 10 : 2;
    if (!SetReducedGrid()) {
        release();
        return FAR_BAD_PARAMETER;
    }
    m_sLevelThreshold = 0;
    MakeRGBListSml(grey, nullptr, nullptr, nullptr);
    int peak = 0;
    for (int i = 1; i < 30; ++i)
        if (grey[i] > grey[peak]) peak = i;
    m_sLevelThreshold = static_cast<int16_t>(peak <= 14 ? peak + 20 : peak + 35);

    for (int64_t *h : histogram) std::memset(h, 0, kLevels * sizeof(int64_t));
    MakeRGBListSml(grey, red, green, blue);
    int64_t filmBlocks = 0;
    for (long i = m_sLevelThreshold; i < m_lBrightLimit4 && i < kLevels; ++i) filmBlocks += grey[i];

    const double side = 0.6 * static_cast<double>(m_lRefLength1);
    const double step = static_cast<double>(m_sReductionStep);
    if (side * side / (step * step) > static_cast<double>(filmBlocks)) {
        m_wFilmKind = FILM_KIND_NONE;
        release();
        return FAR_NOT_FOUND;
    }
    m_wFilmKind = m_FilmData.wPositiveFlag ? DecidePositiveExpected(red, green, blue, GetFilmRatioLimit())
                                           : DecideNegativeExpected(blue);
    release();
    return FAR_SUCCESS;
}

void CFAR::MakeRGBListSml(int64_t *grey, int64_t *red, int64_t *green, int64_t *blue) {
    if (!SetReducedGrid()) return;
    const long step = m_sReductionStep;
    const long bytesPerPixel = GetBytePerPixel();
    const long bytesPerRow = m_FilmData.lBytesPerRow;
    const long pixels = step * step;
    const bool colours = red && green && blue;
    // Every block lies inside the preview: the grid is the whole blocks only.
    for (long by = 0; by < m_sReducedHeight; ++by) {
        for (long bx = 0; bx < m_sReducedWidth; ++bx) {
            long sumGrey = 0, sumRed = 0, sumGreen = 0, sumBlue = 0;
            for (long y = by * step; y < (by + 1) * step; ++y) {
                long offset = y * bytesPerRow + bx * step * bytesPerPixel;
                for (long x = 0; x < step; ++x, offset += bytesPerPixel) {
                    sumGrey += GetShadeValue(offset);
                    sumRed += GetRedValue(offset);
                    sumGreen += GetGreenValue(offset);
                    sumBlue += GetBlueValue(offset);
                }
            }
            const long meanGrey = sumGrey / pixels;
            if (grey) ++grey[meanGrey];
            if (!colours) continue;
            const long meanRed = sumRed / pixels, meanGreen = sumGreen / pixels, meanBlue = sumBlue / pixels;
            if ((meanRed >= m_sLevelThreshold || meanGreen >= m_sLevelThreshold || meanBlue >= m_sLevelThreshold) &&
                meanGrey < m_lBrightLimit1) {
                ++red[meanRed];
                ++green[meanGreen];
                ++blue[meanBlue];
            }
        }
    }
}
