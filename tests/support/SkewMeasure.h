// SkewMeasure.h - an angle measure of printed lines for checking what the
// service returns, kept apart from the service's own estimator: it projects
// the ink of an 8-bit grey page onto the normal of each trial angle and
// takes the angle whose profile is sharpest (largest sum of squared bin
// counts), coarse over the whole range, then fine around the best step.
//
// Entry points: measure_skew, grey_of_pnm, SkewOptions, SkewReading.
#ifndef KV_TESTS_SKEW_MEASURE_H
#define KV_TESTS_SKEW_MEASURE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Pnm.h"

struct SkewOptions {
    uint8_t ink_below = 80;        // darker pixels count as ink; the backing (about 103) does not
    double range_deg = 20;         // trial angles from -range to +range
    double border_fraction = 0.03; // of each side left out, where cut edges and fill lie
};

struct SkewReading {
    bool found = false;  // false on a page with too little ink or no clear peak
    double degrees = 0;  // of the lines, counter-clockwise as seen on the page
    uint64_t ink = 0;    // ink pixels that were projected
};

SkewReading measure_skew(const uint8_t *grey, uint32_t width, uint32_t height, size_t stride,
                         const SkewOptions &options = SkewOptions());

// An 8-bit grey copy of a PNM page (rows without padding): 1-bit set is
// black, colour is weighted 0.299, 0.587, 0.114.
std::vector<uint8_t> grey_of_pnm(const PnmImage &image);

#endif
