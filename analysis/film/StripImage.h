// StripImage.h - what the strip stages of the classic frame path share: the
// strip image of a StripList window (x along the strip, y across it) mapped
// onto the preview pixels it samples, histogram reads that treat levels
// outside 0..255 as empty, keyed parameter reads that never overrun the
// caller's variable, and the variance refinement of a colour-negative
// threshold.
//
// Entry points: StripSampler, HistogramCount, ReadParameter,
// RefineThresholdByVariance (StripThresholds.cpp), SaturateThreshold.
//
// Internal to the film stages; nothing outside analysis/film includes it.
#ifndef KV_ANALYSIS_FILM_STRIP_IMAGE_H
#define KV_ANALYSIS_FILM_STRIP_IMAGE_H

#include <cmath>
#include <cstdint>

#include "CFAR.h"

// The strip image of window `strip`: pixel (x, y) samples the preview at
// column round(x' cos a - y' sin a) + left + offset x and row
// round(x' sin a + y' cos a) + top + offset y, with (x', y') = (x, y), or
// (y, x) when the frames run along the preview's y axis. Rounding adds 0.5
// and truncates towards zero.
class StripSampler {
public:
    // Valid() is false for a strip index outside StripList or a preview
    // without pixels or with a stride, size or pixel layout that does not
    // describe its buffer; Offset then answers -1 for every pixel.
    StripSampler(const CFAR &far, long strip) {
        if (!far.m_pStripList || strip < 0 || strip >= far.m_lStripCount) return;
        // Only a preview whose rows hold their pixels is sampled.
        if (!far.m_pImage || !CFAR::IsUsablePreview(far.m_FilmData, far.m_pImage)) return;
        const LOCATION_DATA &window = far.m_pStripList[strip];
        m_cos = std::cos(window.dAngle);
        m_sin = std::sin(window.dAngle);
        if (!std::isfinite(m_cos) || !std::isfinite(m_sin)) return;
        if (__builtin_add_overflow(window.lLeft, window.lOffsetX, &m_left) ||
            __builtin_add_overflow(window.lTop, window.lOffsetY, &m_top))
            return;
        m_swap = far.m_dwOrientationFlag != 0;
        m_width = far.m_FilmData.lWidth;
        m_height = far.m_FilmData.lHeight;
        m_stride = far.m_FilmData.lBytesPerRow;
        m_bytesPerPixel = far.GetBytePerPixel();
        m_valid = m_width > 0 && m_height > 0;
    }

    bool Valid() const { return m_valid; }

    // Byte offset of the preview pixel that strip pixel (x, y) samples, or
    // -1 when it lies outside the preview.
    long Offset(long x, long y) const {
        if (!m_valid) return -1;
        const double a = static_cast<double>(m_swap ? y : x);
        const double b = static_cast<double>(m_swap ? x : y);
        long column = 0, row = 0;
        if (!Round(a * m_cos - b * m_sin, &column) || !Round(a * m_sin + b * m_cos, &row)) return -1;
        if (__builtin_add_overflow(column, m_left, &column) || __builtin_add_overflow(row, m_top, &row)) return -1;
        if (column < 0 || column >= m_width || row < 0 || row >= m_height) return -1;
        return row * m_stride + column * m_bytesPerPixel;
    }

    // Preview column and row of an offset that Offset answered.
    long Column(long offset) const { return (offset % m_stride) / m_bytesPerPixel; }
    long Row(long offset) const { return offset / m_stride; }

private:
    // Truncation of v + 0.5 towards zero; false when the value has no pixel
    // (not finite or beyond any preview), so no out-of-range conversion.
    static bool Round(double v, long *out) {
        const double shifted = v + 0.5;
        if (!(shifted > -4.0e18 && shifted < 4.0e18)) return false;
        *out = static_cast<long>(shifted);
        return true;
    }

    bool m_valid = false;
    bool m_swap = false;
    double m_cos = 1.0, m_sin = 0.0;
    long m_left = 0, m_top = 0;
    long m_width = 0, m_height = 0, m_stride = 1, m_bytesPerPixel = 3;
};

// The count of a level; levels outside the 256 of a histogram hold nothing.
// Thresholds that come from the hardware data or from offsets can point
// anywhere, so every rule reads through this.
inline long HistogramCount(const long *hist, long level) { return level >= 0 && level <= 255 ? hist[level] : 0; }

// A threshold as the 16-bit result of a rule: a level beyond the 16-bit
// range saturates instead of wrapping round to its opposite.
inline short SaturateThreshold(long level) {
    if (level > INT16_MAX) return INT16_MAX;
    if (level < INT16_MIN) return INT16_MIN;
    return static_cast<short>(level);
}

// A keyed parameter read into an 8-byte variable: the store copies one byte
// or eight by the item's type, so a byte item lands in the low byte and a
// long in the whole word. False when the key is absent.
inline bool ReadParameter(CFAR &far, long category, long sub, long item, long index, long *value) {
    long word = 0;
    if (!far.m_ScannerInfo.GetScannerInfo(&word, category, sub, item, index)) return false;
    *value = word;
    return true;
}

// Refines a colour-negative threshold t by the between-class variance of the
// levels t - 5 to t + 10: t moves up by at most 4 levels, never down.
short RefineThresholdByVariance(const long *hist, short t);

#endif
