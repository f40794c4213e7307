// A4Page.h - the page both benchmarks run: an A4 document at 300 dpi,
// turned by 2 degrees on the scanner's backing, with light noise, so that
// mode 32 locates and straightens it instead of taking the fallback road.
//
// Entry point: a4_page.
#ifndef KV_BENCH_A4_PAGE_H
#define KV_BENCH_A4_PAGE_H

#include "PageKit.h"

inline Page a4_page(bool colour) {
    PageSpec drawing;
    drawing.dpi = 300;
    drawing.page_width_mm = 230;
    drawing.page_height_mm = 320;
    drawing.angle_deg = 2;
    drawing.noise = 6;
    drawing.backing = kScannerBacking;
    drawing.format = colour ? PixelFormat::RGB24 : PixelFormat::Grey8;
    return draw_page(drawing);
}

#endif
