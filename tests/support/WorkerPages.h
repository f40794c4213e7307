// WorkerPages.h - plain pages for the page-processing workers' tests: a
// page of one paper colour, shapes painted on it in millimetres (rectangles,
// discs, rings), seeded paper noise, and page-kit pages seen as a colour
// scan (grey or 1-bit pages with three equal channels).
//
// A pixel belongs to a shape when its centre lies inside it, so the drawn
// extent in pixels follows from the millimetres alone.
//
// Entry points: plain_page, paint_rect_mm, paint_disc_mm, paint_ring_mm,
// paper_noise, as_colour_scan, pixel_of.
#ifndef KV_TESTS_WORKER_PAGES_H
#define KV_TESTS_WORKER_PAGES_H

#include <cstdint>

#include "PageKit.h"

struct Rgb {
    uint8_t r, g, b;
};
inline Rgb grey_rgb(uint8_t v) { return Rgb{v, v, v}; }

// A page of w x h pixels, every pixel `paper` (Grey8 takes the green value).
// Only Grey8 and RGB24 are drawn.
Page plain_page(uint32_t w, uint32_t h, PixelFormat format, Rgb paper, uint32_t stride_padding = 0);

void paint_rect_mm(Page &page, uint32_t dpi, double left_mm, double top_mm, double right_mm, double bottom_mm, Rgb c);
void paint_disc_mm(Page &page, uint32_t dpi, double cx_mm, double cy_mm, double radius_mm, Rgb c);
// Pixels between the inner and the outer radius.
void paint_ring_mm(Page &page, uint32_t dpi, double cx_mm, double cy_mm, double outer_mm, double inner_mm, Rgb c);

// Every byte that equals `paper` becomes one of `levels` chosen with the
// given weights (seeded, so the same page comes back each time); meant for
// grey pages.
void paper_noise(Page &page, uint8_t paper, const uint8_t *levels, const uint32_t *weights, int n, uint32_t seed);

// A grey or 1-bit page as an RGB24 page with three equal channels.
Page as_colour_scan(const Page &page);

Rgb pixel_of(const Page &page, uint32_t x, uint32_t y);

#endif
