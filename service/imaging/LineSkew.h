// LineSkew.h - the stroke method of the skew estimator: short straight
// strokes that join sampled columns (and rows) of a 1-bit image vote for
// their offset; the peak of the offsets gives the angle. The paths walked
// from one sampled line are bounded, so no content of a page can make the
// measurement run away.
//
// Entry points: detect_line_skew.
#ifndef KV_SERVICE_IMAGING_LINE_SKEW_H
#define KV_SERVICE_IMAGING_LINE_SKEW_H

#include <cstdint>

#include "windows.h"

constexpr int kLineSkewDone = 0;
constexpr int kLineSkewBadArguments = 2;
constexpr int kLineSkewOutOfMemory = 3;

// Image lines top-down, most significant bit first; `foreground` is the
// bit value of ink (0 or 1). The angle comes out in hundredths of a
// degree, positive for lines that rise to the right.
int detect_line_skew(const BYTE *image, uint32_t width, uint32_t height, uint32_t stride, uint32_t sampling,
                     int foreground, uint32_t max_stroke, uint32_t check_period, int32_t *hundredths);

#endif
