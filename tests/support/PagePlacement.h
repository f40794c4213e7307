// PagePlacement.h - lays a given page (a rendered manual page, any PNM) on
// the scanner's grey backing as the scanner would see it: turned by a
// known angle about its centre, with backing around it, optionally moved so
// that a corner lies off the scanned area. The page's edges are blended
// into the backing (bilinear sampling), as a scan blurs them.
//
// Entry points: place_on_backing, placed_corners, Placement,
// kBackingRed, kBackingGreen, kBackingBlue.
#ifndef KV_TESTS_PAGE_PLACEMENT_H
#define KV_TESTS_PAGE_PLACEMENT_H

#include <cstdint>
#include <string>

#include "Pnm.h"

// The backing's raw levels in colour; a grey scan sees it as
// kScannerBacking (PageKit.h).
constexpr uint8_t kBackingRed = 98, kBackingGreen = 103, kBackingBlue = 112;

struct Placement {
    double angle_deg = 0;  // counter-clockwise as seen on the scan
    uint32_t dpi = 300;    // of the page, and so of the scan
    double margin_mm = 12; // backing around the turned page's bounding box
    double shift_x_mm = 0; // the page's centre moved right of the scan's centre
    double shift_y_mm = 0; // and down
};

// The scan: colour (P6) for a colour page, grey (P5) for a grey or 1-bit
// one. False with a message for a page that is empty or a scan too large.
bool place_on_backing(const PnmImage &page, const Placement &placement, PnmImage &scan, std::string &error);

// Where the page's corners (pixel edges: top-left, top-right,
// bottom-right, bottom-left of the upright page) land on the scan, and the
// scan's size.
void placed_corners(uint32_t page_width, uint32_t page_height, const Placement &placement, double xs[4], double ys[4],
                    uint32_t &scan_width, uint32_t &scan_height);

#endif
