// PageImage.cpp - the page description, line sizes and fixed-point angle
// conversions that both page operations share.
//
// Entry points: page_image_info, row_bytes, FloatToFix32 (exported),
// Fix32ToFloat.

#include "PageImage.h"

#include <cmath>

TW_IMAGEINFO page_image_info(uint64_t width, uint64_t height, uint32_t x_dpi, uint32_t y_dpi, uint32_t samples,
                             uint32_t bits_per_sample, int16_t pixel_type) {
    TW_IMAGEINFO info{};
    info.XResolution.Whole = int16_t(x_dpi);
    info.YResolution.Whole = int16_t(y_dpi);
    info.ImageWidth = int64_t(width);
    info.ImageLength = int64_t(height);
    info.SamplesPerPixel = int16_t(samples);
    for (uint32_t i = 0; i < samples && i < 8; ++i) info.BitsPerSample[i] = int16_t(bits_per_sample);
    info.BitsPerPixel = int16_t(bits_per_sample * samples);
    info.Planar = 0;
    info.PixelType = pixel_type;
    info.Compression = 0;
    return info;
}

uint64_t row_bytes(uint64_t width, uint64_t bitsPerPixel, bool aligned) {
    return aligned ? ((width * bitsPerPixel + 31) / 32) * 4 : (width * bitsPerPixel + 7) / 8;
}

extern "C" void FloatToFix32(float value, TW_FIX32 *out) {
    if (!out) return;
    // A value that is not a number, or outside what 16 whole bits hold after
    // scaling, is not converted through undefined float-to-integer casts.
    double scaled = double(value) * 65536.0;
    int64_t n = 0;
    if (std::isnan(scaled))
        n = 0;
    else if (scaled >= 9.0e18)
        n = INT64_MAX;
    else if (scaled <= -9.0e18)
        n = INT64_MIN;
    else
        n = int64_t(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
    out->Whole = int16_t(uint16_t(uint64_t(n) >> 16));
    out->Frac = uint16_t(uint64_t(n) & 0xFFFF);
}

float Fix32ToFloat(TW_FIX32 fix) { return float(int16_t(fix.Whole)) + float(fix.Frac) / 65536.0f; }
