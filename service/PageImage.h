// PageImage.h - what both page operations need to describe a page image:
// the image description built from a parameter block, the bytes of a line,
// the TWAIN fixed-point conversions of an angle, and degrees to radians.
//
// Entry points: page_image_info, row_bytes, FloatToFix32 (exported by kvdip),
// Fix32ToFloat, kRadiansPerDegree, kRadiansPerDegreeRough.
#ifndef KV_SERVICE_PAGE_IMAGE_H
#define KV_SERVICE_PAGE_IMAGE_H

#include <cstdint>

#include "TwainImageInfo.h"
#include "TwkqRecords.h"

// Degrees to radians, for the angles handed to the first-generation library.
inline constexpr double kRadiansPerDegree = 0.017453292519943295;
// The same with pi taken as 3.14 (3.14 / 180), as the service's own bilinear
// rotation of 24-bit pages has always turned them.
inline constexpr double kRadiansPerDegreeRough = 0.017444444444444446;

// The description both page operations build from a parameter block.
TW_IMAGEINFO page_image_info(uint64_t width, uint64_t height, uint32_t x_dpi, uint32_t y_dpi, uint32_t samples,
                             uint32_t bits_per_sample, int16_t pixel_type);

// Bytes of one line of `width` pixels; `aligned` rounds up to 32 bits.
uint64_t row_bytes(uint64_t width, uint64_t bitsPerPixel, bool aligned);

extern "C" void FloatToFix32(float value, TW_FIX32 *out);
float Fix32ToFloat(TW_FIX32 fix);

#endif
