// PageKit.cpp - drawing the synthetic pages of PageKit.h. Each page pixel is
// mapped back into the upright document's frame, so the drawn geometry is
// exact and independent of the code under test.

#include "PageKit.h"

#include "Pnm.h"

#include <algorithm>
#include <cmath>
#include <random>

// Draws a synthetic page by walking its pixels, turning each centre back into document millimetres
// and asking for the grey level there, so no pixel is left unfilled by the rotation. The opposite
// mapping, from document to page, gives tests the expected positions. Both use the same angle,
// centre and scale, and a change to one must be mirrored in the other. Noise is added to the grey
// level before it is encoded, and the uniform bottom rows are laid over the result last.
uint32_t mm_to_px(double mm, uint32_t dpi) { return uint32_t(mm * dpi / 25.4 + 0.5); }

uint8_t Page::grey(uint32_t x, uint32_t y) const {
    const uint8_t *r = row(y);
    switch (bits_per_pixel) {
    // The leftmost pixel is the top bit: x = 10 reads byte 1, shifted right by 5.
    case 1: return (r[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    case 8: return r[x];
    case 24: return uint8_t((r[3 * x] + r[3 * x + 1] + r[3 * x + 2]) / 3);
    // Four-byte pixels carry their channels in bytes 1 to 3, so byte 0 stays out of the mean.
    default: return uint8_t((r[4 * x + 1] + r[4 * x + 2] + r[4 * x + 3]) / 3);
    }
}

namespace {

// Grey level of the upright document at (u, v) mm, or -1 outside it.
int document_level(const PageSpec &s, double u, double v) {
    // The tests run in order of precedence: outside, shadow, corner marks, text, paper. The shadow
    // therefore hides any mark it covers. The far edges are excluded, so a 210 mm wide document
    // ends just before u = 210.
    if (u < 0 || v < 0 || u >= s.doc_width_mm || v >= s.doc_height_mm) return -1;
    if (v < s.top_shadow_mm) return s.shadow_level;
    if (s.corner_marks) {
        const double inset = 8, size = 6;
        // On a 210 mm width the marks span 8 to 14 and 196 to 202 mm. Requiring both directions
        // leaves four squares instead of full stripes.
        bool in_u = (u >= inset && u < inset + size) || (u >= s.doc_width_mm - inset - size && u < s.doc_width_mm - inset);
        bool in_v = (v >= inset && v < inset + size) || (v >= s.doc_height_mm - inset - size && v < s.doc_height_mm - inset);
        if (in_u && in_v) return s.ink;
    }
    if (s.text) {
        const double margin = 25, pitch = 8, bar = 3;
        if (u >= margin && u < s.doc_width_mm - margin && v >= margin && v < s.doc_height_mm - margin) {
            // Each 8 mm line begins with 3 mm of ink: from the margin at 25, ink runs to 28 and
            // paper to 33.
            double line = std::fmod(v - margin, pitch);
            // Words: bars broken every 14 mm by a 3 mm gap.
            double word = std::fmod(u - margin, 14.0);
            if (line < bar && word < 11.0) return s.ink;
        }
    }
    return s.paper;
}

}  // namespace

// Turns the point about the document's centre, then scales to pixels. At 90 degrees a point 10 mm
// right of the centre lands 10 mm above it. The result is a continuous position in which pixel n
// covers n to n + 1, so its centre is n + 0.5.
void document_to_page(const PageSpec &s, double u, double v, double &x, double &y) {
    const double a = s.angle_deg * M_PI / 180.0;
    const double du = u - s.doc_width_mm / 2, dv = v - s.doc_height_mm / 2;
    // Counter-clockwise on the page, whose y axis points down.
    const double px = s.centre_x_mm + du * std::cos(a) + dv * std::sin(a);
    const double py = s.centre_y_mm - du * std::sin(a) + dv * std::cos(a);
    x = px * s.dpi / 25.4;
    y = py * s.dpi / 25.4;
}

Page draw_page(const PageSpec &s) {
    Page page;
    page.width = mm_to_px(s.page_width_mm, s.dpi);
    page.height = mm_to_px(s.page_height_mm, s.dpi);
    uint32_t bpp = 8;
    switch (s.format) {
    case PixelFormat::Bits1: bpp = 1; break;
    case PixelFormat::Grey8: bpp = 8; break;
    case PixelFormat::RGB24:
    case PixelFormat::BGR24: bpp = 24; break;
    case PixelFormat::XRGB32: bpp = 32; break;
    }
    page.bits_per_pixel = bpp;
    page.format = s.format;
    // Rows round up to whole bytes before padding: 1811 one-bit pixels take 227 bytes. The product
    // is formed in 64 bits so that it can't wrap.
    page.stride = uint32_t((uint64_t(page.width) * bpp + 7) / 8) + s.stride_padding;
    // The zero fill is needed for 1-bit pages, where drawing only sets bits; it also gives the row
    // padding a known value.
    page.data.assign(uint64_t(page.stride) * page.height, 0);

    std::mt19937 random(s.seed);
    // Division truncates towards zero on both sides, so noise 9 gives -4 to 4 and noise 1 gives no
    // change.
    std::uniform_int_distribution<int> jitter(-int(s.noise) / 2, int(s.noise) / 2);
    const double a = s.angle_deg * M_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
    const double mm_per_px = 25.4 / s.dpi;

    for (uint32_t y = 0; y < page.height; ++y) {
        uint8_t *r = page.row(y);
        for (uint32_t x = 0; x < page.width; ++x) {
            // Pixel centre in page mm, then back into the document frame.
            const double px = (x + 0.5) * mm_per_px - s.centre_x_mm;
            const double py = (y + 0.5) * mm_per_px - s.centre_y_mm;
            // The inverse of the rotation in document_to_page: the sine terms change sign, and the
            // document's half size moves the origin back to its top-left corner.
            const double u = px * ca - py * sa + s.doc_width_mm / 2;
            const double v = px * sa + py * ca + s.doc_height_mm / 2;
            int level = document_level(s, u, v);
            if (level < 0) level = s.backing;
            // One draw per pixel, whatever the format, gives the same noise pattern for the same
            // seed and page size. Clamping keeps the sum from wrapping in a byte.
            if (s.noise) level = std::clamp(level + jitter(random), 0, 255);
            const uint8_t g = uint8_t(level);
            switch (s.format) {
            case PixelFormat::Bits1:
                if (g < 128) r[x / 8] |= uint8_t(0x80 >> (x % 8));
                break;
            case PixelFormat::Grey8: r[x] = g; break;
            case PixelFormat::RGB24:
            case PixelFormat::BGR24:
                // A slight tint, so that channel order shows.
                r[3 * x + (s.format == PixelFormat::RGB24 ? 0 : 2)] = g;
                // Paper at 235 becomes 235, 220, 205, so grey() returns their mean of 220 and not
                // the drawn level.
                r[3 * x + 1] = uint8_t(g * 15 / 16);
                r[3 * x + (s.format == PixelFormat::RGB24 ? 2 : 0)] = uint8_t(g * 7 / 8);
                break;
            case PixelFormat::XRGB32:
                r[4 * x] = 0;
                r[4 * x + 1] = g;
                r[4 * x + 2] = uint8_t(g * 15 / 16);
                r[4 * x + 3] = uint8_t(g * 7 / 8);
                break;
            }
        }
    }
    // The limit keeps the start row from wrapping below zero when the band is taller than the
    // page.
    const uint32_t band = std::min(s.uniform_bottom_rows, page.height);
    for (uint32_t y = page.height - band; y < page.height; ++y)
        std::fill(page.row(y), page.row(y) + page.stride, s.uniform_level);
    return page;
}

// These are the document's outer limits, running clockwise from the top-left. Noise and the
// uniform bottom rows don't affect them, even where the band covers a corner.
void document_corners(const PageSpec &s, double xs[4], double ys[4]) {
    const double u[4] = {0, s.doc_width_mm, s.doc_width_mm, 0};
    const double v[4] = {0, 0, s.doc_height_mm, s.doc_height_mm};
    for (int i = 0; i < 4; ++i) document_to_page(s, u[i], v[i], xs[i], ys[i]);
}

bool write_page_pnm(const Page &page, const std::string &path) {
    std::string error;
    switch (page.format) {
    // P4 also treats a set bit as black, so the raster goes out without conversion.
    case PixelFormat::Bits1: return write_pnm(path, 4, page.width, page.height, page.stride, page.data.data(), error);
    case PixelFormat::Grey8: return write_pnm(path, 5, page.width, page.height, page.stride, page.data.data(), error);
    default: break;
    }
    // Colour pages are written as R, G, B whatever their own order.
    std::vector<uint8_t> rgb(uint64_t(page.width) * 3 * page.height);
    for (uint32_t y = 0; y < page.height; ++y) {
        const uint8_t *r = page.row(y);
        uint8_t *o = rgb.data() + uint64_t(y) * page.width * 3;
        for (uint32_t x = 0; x < page.width; ++x) {
            // Skipping the unused first byte lets the three channels be read from p[0] to p[2] in
            // each colour format; only BGR then needs its ends swapped.
            const uint8_t *p = page.format == PixelFormat::XRGB32 ? r + 4 * x + 1 : r + 3 * x;
            const bool bgr = page.format == PixelFormat::BGR24;
            o[3 * x] = bgr ? p[2] : p[0];
            o[3 * x + 1] = p[1];
            o[3 * x + 2] = bgr ? p[0] : p[2];
        }
    }
    return write_pnm(path, 6, page.width, page.height, page.width * 3, rgb.data(), error);
}
