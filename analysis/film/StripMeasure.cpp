// StripMeasure.cpp - the measuring operations of the 35 mm strip analysis:
// the strip image of a window or piece (a crop of the preview, turned when
// the strips run along y), its shade image, histograms, film-base profiles,
// mean shades, the populated level range and the plain-film-base test.
//
// Entry points: CFAR::MakeStripDetectData, CFAR::GetRowByte,
// CFAR::GetRGBOrder, CFAR::MakeShadeData, CFAR::MakeHistogram,
// CFAR::MakeProjectionList, CFAR::GetShadeAverageInAnalysArea,
// CFAR::GetWideShadeHistogram, CFAR::GetHistogramMaxOrMin,
// CFAR::JudgeFilmBaseInAnalysArea.
//
// A shade image is one long per pixel, w x h, row by row. Every area here
// is inclusive. Areas and images come from a caller's preview and windows,
// so each loop is clipped to the image it reads, whatever the area says.

#include <cstring>

#include "CFAR.h"
#include "StripWork.h"

namespace {

// The lowest and the highest level whose count reaches minCount; 256 and -1
// when none does, so the span of an empty range is wider than any level
// range and never passes for plain film base.
void PopulatedSpan(const long *hist, long minCount, long &lo, long &hi) {
    lo = 256;
    hi = -1;
    for (long i = 0; i < 256; ++i)
        if (hist[i] >= minCount) {
            lo = i;
            break;
        }
    for (long i = 255; i >= 0; --i)
        if (hist[i] >= minCount) {
            hi = i;
            break;
        }
}

bool Outside(const MYRECT &a, long w, long h) { return a.lTop < 0 || a.lLeft < 0 || a.lBottom >= h || a.lRight >= w; }

// Bytes a pixel needs so that its three channel offsets lie inside it.
short ChannelBytes(uint16_t layout) { return layout == 2 ? 4 : 3; }

}  // namespace

long CFAR::GetRowByte(long width, short bytesPerPixel) {
    const long bytes = width * static_cast<long>(bytesPerPixel);
    return (bytes + 3) / 4 * 4;
}

void CFAR::GetRGBOrder(short layout, short *r, short *g, short *b) {
    short rr = 0, gg = 1, bb = 2;
    if (layout == 1) {
        rr = 2, gg = 1, bb = 0;
    } else if (layout == 2) {
        rr = 1, gg = 2, bb = 3;
    }
    if (r) *r = rr;
    if (g) *g = gg;
    if (b) *b = bb;
}

FAR_RESULT CFAR::MakeStripDetectData(LOCATION_DATA *area, unsigned char *out, short bytesPerPixel, long outRowBytes) {
    if (!area || !out || !m_pImage) return FAR_NO_MEMORY;
    const uint16_t layout = m_FilmData.wPixelLayout;
    if (bytesPerPixel < ChannelBytes(layout)) return FAR_BAD_PARAMETER;
    // The area must lie on the preview: its pixels are the only ones read.
    const long top = area->lTop, left = area->lLeft, width = area->lWidth, height = area->lHeight;
    if (top < 0 || left < 0 || width < 1 || height < 1 || width > m_FilmData.lWidth - left ||
        height > m_FilmData.lHeight - top)
        return FAR_BAD_PARAMETER;
    const bool turned = m_dwOrientationFlag != 0;
    const long outWidth = turned ? height : width;
    if (outRowBytes < 1 || outWidth > outRowBytes / bytesPerPixel) return FAR_BAD_PARAMETER;

    short r = 0, g = 1, b = 2;
    GetRGBOrder(static_cast<short>(layout), &r, &g, &b);
    const long inPixel = GetBytePerPixel();
    const long stride = m_FilmData.lBytesPerRow;
    for (long y = top; y < top + height; ++y) {
        const unsigned char *src = m_pImage + y * stride + left * inPixel;
        for (long x = 0; x < width; ++x, src += inPixel) {
            const long row = turned ? width - 1 - x : y - top;
            const long column = turned ? y - top : x;
            unsigned char *dst = out + row * outRowBytes + column * bytesPerPixel;
            dst[r] = src[r];
            dst[g] = src[g];
            dst[b] = src[b];
        }
    }
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::MakeShadeData(unsigned char *image, long w, long h, short bytesPerPixel, long rowBytes, long *shade) {
    if (!image || !shade) return FAR_NO_MEMORY;
    if (h < 1) return FAR_SUCCESS;
    if (w < 1 || bytesPerPixel < ChannelBytes(m_FilmData.wPixelLayout) || w > rowBytes / bytesPerPixel)
        return FAR_BAD_PARAMETER;
    short r = 0, g = 1, b = 2;
    GetRGBOrder(static_cast<short>(m_FilmData.wPixelLayout), &r, &g, &b);
    for (long y = 0; y < h; ++y) {
        const unsigned char *p = image + y * rowBytes;
        long *s = shade + y * w;
        for (long x = 0; x < w; ++x, p += bytesPerPixel)
            s[x] = static_cast<long>(static_cast<int16_t>(0.3 * p[r] + 0.59 * p[g] + 0.11 * p[b]));
    }
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::MakeHistogram(long *shade, long w, long h, MYRECT area, long *hist) {
    if (!shade || !hist) return FAR_NO_MEMORY;
    if (w < 1 || h < 1) return FAR_BAD_PARAMETER;
    std::memset(hist, 0, 256 * sizeof(long));
    if (!strip::Clip(area, w, h)) return FAR_SUCCESS;
    for (long y = area.lTop; y <= area.lBottom; ++y) {
        const long *s = shade + y * w;
        for (long x = area.lLeft; x <= area.lRight; ++x)
            if (s[x] >= 0 && s[x] <= 255) ++hist[s[x]];
    }
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::MakeProjectionList(long *shade, long w, long h, MYRECT area, bool columns, long level, long *out) {
    if (!shade || !out) return FAR_NO_MEMORY;
    if (w < 1 || h < 1) return FAR_BAD_PARAMETER;
    const long first = columns ? area.lLeft : area.lTop;
    const long last = columns ? area.lRight : area.lBottom;
    if (last < first) return FAR_SUCCESS;
    std::memset(out, 0, static_cast<size_t>(last - first + 1) * sizeof(long));
    MYRECT in = area;
    if (!strip::Clip(in, w, h)) return FAR_SUCCESS;
    for (long y = in.lTop; y <= in.lBottom; ++y) {
        const long *s = shade + y * w;
        for (long x = in.lLeft; x <= in.lRight; ++x)
            if (s[x] > level) ++out[columns ? x - first : y - first];
    }
    if (m_wFilmKind == FILM_KIND_POSITIVE) {
        // Positives: the film base is dark, so the entry counts the samples
        // at or below the level. Entries off the image hold no sample.
        const long samples = columns ? in.lBottom - in.lTop + 1 : in.lRight - in.lLeft + 1;
        const long lo = columns ? in.lLeft : in.lTop, hi = columns ? in.lRight : in.lBottom;
        for (long i = lo; i <= hi; ++i) out[i - first] = samples - out[i - first];
    }
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::GetShadeAverageInAnalysArea(long *shade, long w, long h, MYRECT *area, double &mean) {
    if (!shade || !area) return FAR_NO_MEMORY;
    if (w < 1 || h < 1 || Outside(*area, w, h)) return FAR_BAD_PARAMETER;
    if (area->lBottom < area->lTop || area->lRight < area->lLeft) {
        mean = 0.0;  // no sample to average
        return FAR_SUCCESS;
    }
    long sum = 0;
    for (long y = area->lTop; y <= area->lBottom; ++y) {
        const long *s = shade + y * w;
        for (long x = area->lLeft; x <= area->lRight; ++x) sum += s[x];
    }
    const long samples = (area->lBottom - area->lTop + 1) * (area->lRight - area->lLeft + 1);
    mean = static_cast<double>(sum) / static_cast<double>(samples);
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::GetWideShadeHistogram(long *shade, long w, long h, MYRECT area, long &spread, long minCount) {
    if (!shade) return FAR_NO_MEMORY;
    if (w < 1 || h < 1 || Outside(area, w, h)) return FAR_BAD_PARAMETER;
    long hist[256];
    const FAR_RESULT result = MakeHistogram(shade, w, h, area, hist);
    if (result != FAR_SUCCESS) return result;
    long lo = 0, hi = 0;
    PopulatedSpan(hist, minCount, lo, hi);
    spread = (hi > lo ? hi - lo : lo - hi) + 1;
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::GetHistogramMaxOrMin(long *shade, long w, long h, MYRECT area, long &level, bool highest,
                                      long minCount) {
    if (!shade) return FAR_NO_MEMORY;
    if (w < 1 || h < 1 || Outside(area, w, h)) return FAR_BAD_PARAMETER;
    long hist[256];
    const FAR_RESULT result = MakeHistogram(shade, w, h, area, hist);
    if (result != FAR_SUCCESS) return result;
    long lo = 0, hi = 0;
    PopulatedSpan(hist, minCount, lo, hi);
    level = highest ? hi : lo;
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::JudgeFilmBaseInAnalysArea(long *shade, long w, long h, MYRECT area, double level, long widthThreshold,
                                           bool &isBase) {
    if (!shade) return FAR_NO_MEMORY;
    if (w < 1 || h < 1 || Outside(area, w, h)) return FAR_BAD_PARAMETER;
    long spread = 0;
    FAR_RESULT result = GetWideShadeHistogram(shade, w, h, area, spread, 10);
    if (result != FAR_SUCCESS) return result;
    if (area.lBottom < area.lTop || area.lRight < area.lLeft) return FAR_BAD_PARAMETER;
    const bool darkBase = m_wFilmKind == FILM_KIND_POSITIVE;
    long c = 0;
    for (long y = area.lTop; y <= area.lBottom; ++y) {
        const long *s = shade + y * w;
        for (long x = area.lLeft; x <= area.lRight; ++x) {
            const double v = static_cast<double>(s[x]);
            if (darkBase ? v < level : v > level) ++c;
        }
    }
    const long samples = (area.lBottom - area.lTop + 1) * (area.lRight - area.lLeft + 1);
    const double p = 100.0 * static_cast<double>(c) / static_cast<double>(samples);
    isBase = p > 90.0 && spread < widthThreshold;
    return FAR_SUCCESS;
}
