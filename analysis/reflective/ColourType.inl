// ColourType.inl - whether a located area is in colour: a histogram of the
// saturation image over the area, and for contact-image-sensor models the
// same on stretched channels with a row filter that removes the colour
// fringes such a sensor paints on grey edges.
//
// Entry points: AnalysColorType, AnalysisFilmColor, AnalysisFilmColorForCIS,
// LowSatColour, GetSatList, CheckLowSatImage, ColorFilterForCIS, GetMinMaxValue.
//
// Included by each detector's source file, which instantiates it.

#include <algorithm>
#include <cmath>

#include "CLocationUtility.h"
#include "CScanner.h"
#include "Reflective.h"
#include "ReflectiveDetail.h"

namespace kvrefl {

// The highest bin holding more than 10 pixels, 0 when none does.
inline long HighestFullBin(const long *histogram) {
    for (long b = 255; b >= 0; --b)
        if (histogram[b] > 10) return b;
    return 0;
}

inline long SatBin(double saturation) { return ClampLong(TruncInt(saturation * 255.0), 0, 255); }

// The page and a photo are measured on their labelled pixels; the
// multi-photo frame on every pixel of its box, so it needs no label image
// (the photo typing of that mode frees it).
inline bool NeedsLabels(short kind) { return kind == 0 || kind == 1; }

}  // namespace kvrefl

template <class D>
IPCError CImgDetectBase<D>::AnalysColorType(LOCATION_DATA location, short *colour, short kind) {
    if (CScanner::IsCISScanner(m_lModel)) return self().AnalysisFilmColorForCIS(location, colour, kind);
    return AnalysisFilmColor(location, colour, kind);
}

template <class D>
void CImgDetectBase<D>::GetMinMaxValue(double &min, double &max, double a, double b, double c) {
    min = std::min({a, b, c});
    max = std::max({a, b, c});
}

template <class D>
bool CImgDetectBase<D>::CheckLowSatImage(const long *histogram, long count, long &low) {
    low = histogram[0] + histogram[1];
    long inLow = 0;
    for (long b = 0; b <= 10; ++b) inLow += histogram[b];
    return inLow == count;
}

template <class D>
void CImgDetectBase<D>::GetSatList(long *histogram, long &count, LOCATION_DATA location, short kind,
                                   const double *saturation) const {
    std::fill(histogram, histogram + 256, 0L);
    count = 0;
    if (!saturation || (kvrefl::NeedsLabels(kind) && !m_plabData)) return;
    const long w = ImageWidth(), h = ImageHeight();
    const long y0 = std::max(location.lTop, 0L), y1 = std::min(location.lTop + location.lHeight - 1, h - 1);
    const long x0 = std::max(location.lLeft, 0L), x1 = std::min(location.lLeft + location.lWidth - 1, w - 1);
    for (long y = y0; y <= y1; ++y)
        for (long x = x0; x <= x1; ++x) {
            const long i = y * w + x;
            if (kind == 0 && m_plabData[i] == 0) continue;
            if (kind == 1 && m_plabData[i] != location.lLabel) continue;
            ++histogram[kvrefl::SatBin(saturation[i])];
            ++count;
        }
}

template <class D>
void CImgDetectBase<D>::ColorFilterForCIS(double *out) const {
    const long w = ImageWidth(), h = ImageHeight();
    const double *s = m_pdSaturation;
    const double limit = static_cast<double>(CScanner::GetSatFilterThreshold(m_lModel));
    for (long x = 0; x < w; ++x) {
        out[x] = s[x];
        out[(h - 1) * w + x] = s[(h - 1) * w + x];
    }
    for (long y = 1; y + 1 < h; ++y)
        for (long x = 0; x < w; ++x) {
            double mn, mx;
            GetMinMaxValue(mn, mx, s[(y - 1) * w + x], s[y * w + x], s[(y + 1) * w + x]);
            out[y * w + x] = mx - mn > limit ? 0.0 : s[y * w + x];
        }
}

template <class D>
IPCError CImgDetectBase<D>::AnalysisFilmColor(LOCATION_DATA location, short *colour, short kind) {
    if (!colour) return IPC_BAD_PARAMETER;
    if (!m_pdSaturation || (kvrefl::NeedsLabels(kind) && !m_plabData)) return IPC_FAILED;
    const long w = ImageWidth(), h = ImageHeight();
    long histogram[256] = {};
    if (kind != 1) {
        const long y0 = std::max(location.lTop, 0L), y1 = std::min(location.lTop + location.lHeight - 1, h - 1);
        const long x0 = std::max(location.lLeft, 0L), x1 = std::min(location.lLeft + location.lWidth - 1, w - 1);
        for (long y = y0; y <= y1; ++y)
            for (long x = x0; x <= x1; ++x) {
                const long i = y * w + x;
                if (kind == 0 && m_plabData[i] == 0) continue;
                ++histogram[kvrefl::SatBin(m_pdSaturation[i])];
            }
    } else {
        // The photo is measured 2 mm inside its rectangle, so that a frame
        // around it does not count. A rectangle the shrink refuses (one cut
        // at two image borders has both corner offsets negative) is measured
        // whole instead of leaving the colour type unjudged behind a code
        // the callers take for success.
        LOCATION_DATA inner = location;
        const MYMARGINRECT margins{-2.0, -2.0, -2.0, -2.0};
        MYMARGINRECT effective{};
        CLocationUtility utility;
        if (utility.SetMarginSize(&inner, &margins, &effective, m_DetectData.lResolution, w, h, true) != IPC_SUCCESS)
            inner = location;
        const double a = inner.dAngle;
        const long cornerX = inner.lLeft + inner.lOffsetX, cornerY = inner.lTop + inner.lOffsetY;
        // Points farther from the corner than the image reaches are never
        // inside it.
        const long reach = kvrefl::TruncLong(std::hypot(static_cast<double>(w), static_cast<double>(h)) +
                                             std::hypot(static_cast<double>(cornerX), static_cast<double>(cornerY))) + 2;
        const long rw = std::min(inner.lRectWidth, reach), rh = std::min(inner.lRectHeight, reach);
        for (long q = 0; q < rh; ++q)
            for (long p = 0; p < rw; ++p) {
                const double dp = static_cast<double>(p), dq = static_cast<double>(q);
                const long y = cornerY + kvrefl::TruncLong(GetRotationY(dp, dq, a) + 0.5);
                const long x = cornerX + kvrefl::TruncLong(GetRotationX(dp, dq, a) + 0.5);
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                const long i = y * w + x;
                if (m_plabData[i] != location.lLabel) continue;
                ++histogram[kvrefl::SatBin(m_pdSaturation[i])];
            }
    }
    const long b = kvrefl::HighestFullBin(histogram);
    *colour = kvrefl::TruncInt(255.0 * m_dsatThreshold) <= b ? 1 : 0;
    return IPC_SUCCESS;
}

template <class D>
short CImgDetectBase<D>::LowSatColour(const long *histogram, long, long) const {
    return kvrefl::TruncInt(255.0 * m_dsatThreshold) <= kvrefl::HighestFullBin(histogram) ? 1 : 0;
}

template <class D>
IPCError CImgDetectBase<D>::AnalysisFilmColorForCIS(LOCATION_DATA location, short *colour, short kind) {
    if (!colour) return IPC_BAD_PARAMETER;
    if (!m_pdSaturation || (kvrefl::NeedsLabels(kind) && !m_plabData)) return IPC_FAILED;
    long histogram[256];
    long count = 0, low = 0;
    GetSatList(histogram, count, location, kind, m_pdSaturation);
    if (CheckLowSatImage(histogram, count, low)) {
        *colour = self().LowSatColour(histogram, count, low);
        return IPC_SUCCESS;
    }
    if (!(static_cast<float>(low) / static_cast<float>(count) > 0.4f)) {
        *colour = 1;
        return IPC_SUCCESS;
    }
    double *filtered = kvrefl::AllocWork<double>(PixelCount());
    if (!filtered) return IPC_NO_MEMORY;
    ColorFilterForCIS(filtered);
    GetSatList(histogram, count, location, kind, filtered);
    kvrefl::FreeWork(filtered);
    if (!CheckLowSatImage(histogram, count, low))
        *colour = 1;
    else
        *colour = static_cast<float>(low) / static_cast<float>(count) < 0.997f ? 1 : 0;
    return IPC_SUCCESS;
}
