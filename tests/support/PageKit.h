// PageKit.h - synthetic scanned pages with known geometry: a light document
// with dark text bars and corner marks, rotated about its centre, on a
// darker backing, with seeded noise; grey, colour (RGB, BGR or four bytes a
// pixel) or 1 bit, with padded strides; optionally a band of uniform rows at
// the bottom, as a scanner pads a page after the paper's end.
//
// Entry points: draw_page, document_to_page, document_corners,
// write_page_pnm, mm_to_px.
#ifndef KV_TESTS_PAGE_KIT_H
#define KV_TESTS_PAGE_KIT_H

#include <cstdint>
#include <string>
#include <vector>

enum class PixelFormat { Bits1, Grey8, RGB24, BGR24, XRGB32 };

// The grey of the scanner's backing behind the paper, as document location
// derives it from identity gamma tables: 0.2 x 98 + 0.6 x 103 + 0.2 x 112,
// truncated. A page drawn on any other backing is not located.
constexpr uint8_t kScannerBacking = 103;

struct PageSpec {
    uint32_t dpi = 200;
    double page_width_mm = 230;   // the scanned area
    double page_height_mm = 320;
    double doc_width_mm = 210;    // the document on it
    double doc_height_mm = 297;
    double centre_x_mm = 115;     // the document's centre on the page
    double centre_y_mm = 160;
    double angle_deg = 0;         // counter-clockwise as seen on the page
    uint8_t paper = 235;
    uint8_t backing = 60;
    uint8_t ink = 20;
    bool text = true;             // text bars inside the document
    bool corner_marks = true;     // square marks in the document's corners
    uint32_t noise = 0;           // peak-to-peak noise, 0 for none
    uint32_t seed = 1;
    PixelFormat format = PixelFormat::Grey8;
    uint32_t stride_padding = 0;  // extra bytes after each row
    double top_shadow_mm = 0;     // a darker band along the document's top edge
    uint8_t shadow_level = 150;
    uint32_t uniform_bottom_rows = 0;  // last rows set to one byte value
    uint8_t uniform_level = 0;
};

struct Page {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;
    uint32_t bits_per_pixel = 8;
    PixelFormat format = PixelFormat::Grey8;
    std::vector<uint8_t> data;

    uint8_t *row(uint32_t y) { return data.data() + uint64_t(y) * stride; }
    const uint8_t *row(uint32_t y) const { return data.data() + uint64_t(y) * stride; }
    // Grey value of a pixel (1-bit: set bit is black, 0, else 255).
    uint8_t grey(uint32_t x, uint32_t y) const;
};

uint32_t mm_to_px(double mm, uint32_t dpi);

Page draw_page(const PageSpec &drawing);

// Where a point of the upright document (mm from its top-left corner) lands
// on the page, in pixels.
void document_to_page(const PageSpec &drawing, double doc_x_mm, double doc_y_mm, double &page_x, double &page_y);

// The document's corners on the page in pixels (pixel edges, not centres):
// top-left, top-right, bottom-right, bottom-left of the upright document.
void document_corners(const PageSpec &sheet, double xs[4], double ys[4]);

// Writes a page as binary PNM to look at: 1-bit as P4, grey as P5, colour as
// P6 in R, G, B order whatever the page's own order. False on failure.
bool write_page_pnm(const Page &page, const std::string &path);

#endif
