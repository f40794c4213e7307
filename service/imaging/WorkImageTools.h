// WorkImageTools.h - helpers over the skew estimator's black-and-white work
// image that the estimate itself does not need: the rotation of its
// analysis window, its export as a 1-bit bitmap, and row and column edits.
//
// Entry points: rotate_work_window, export_work_image, work_row_runs,
//   work_set_column, work_clear_span.
#ifndef KV_SERVICE_IMAGING_WORK_IMAGE_TOOLS_H
#define KV_SERVICE_IMAGING_WORK_IMAGE_TOOLS_H

#include <cstdint>

#include "SkewEstimator.h"

// Turns the analysis window's content about the window's centre by
// `tenths` of a degree (positive: clockwise as seen), nearest pixel;
// what comes from outside the window is white. False when memory runs out
// or there is no work image.
bool rotate_work_window(HGLOBAL work_area, int tenths);

// A new 1-bit bitmap of the work image (entry 0 white, entry 1 black, the
// work image's resolutions), or NULL.
HGLOBAL export_work_image(HGLOBAL work_area);

struct WorkRun {
    WORD x0;
    WORD x1;  // inclusive
};

// Runs of black pixels of row y between columns x0 and x1 (clamped to the
// image); at most `max_runs` are stored, the number stored is returned.
uint32_t work_row_runs(const SkewImageRecord &image, uint32_t y, uint32_t x0, uint32_t x1, WorkRun *runs,
                       uint32_t max_runs);
// Makes column x black from row y0 to y1 (inclusive, clamped).
void work_set_column(const SkewImageRecord &image, uint32_t x, uint32_t y0, uint32_t y1);
// Makes row y white from column x0 to x1 (inclusive, clamped).
void work_clear_span(const SkewImageRecord &image, uint32_t y, uint32_t x0, uint32_t x1);

#endif
