// WorkerPages.cpp - drawing the plain pages of WorkerPages.h.

#include "WorkerPages.h"

#include <random>

namespace {

// Builds small test pages pixel by pixel. Shapes are handed to paint as a test on a point in
// millimetres; it tries every pixel centre of the page and sends the hits to put, which writes
// three channels or, on other formats, the green value as one byte. Later painting overwrites
// earlier painting, so the order of calls matters.
void put(Page &page, uint32_t x, uint32_t y, Rgb c) {
    uint8_t *r = page.row(y);
    if (page.format == PixelFormat::RGB24) {
        r[3 * x] = c.r;
        r[3 * x + 1] = c.g;
        r[3 * x + 2] = c.b;
    } else {
        r[x] = c.g;
    }
}

template <class Inside>
void paint(Page &page, uint32_t dpi, Inside inside, Rgb c) {
    const double mm = 25.4 / dpi;
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            if (inside((x + 0.5) * mm, (y + 0.5) * mm)) put(page, x, y, c);
}

}  // namespace

Page plain_page(uint32_t w, uint32_t h, PixelFormat format, Rgb paper, uint32_t stride_padding) {
    Page page;
    page.width = w;
    page.height = h;
    // Any format but RGB24 becomes Grey8, so put has whole bytes to write.
    page.format = format == PixelFormat::RGB24 ? PixelFormat::RGB24 : PixelFormat::Grey8;
    page.bits_per_pixel = page.format == PixelFormat::RGB24 ? 24 : 8;
    page.stride = w * (page.bits_per_pixel / 8) + stride_padding;
    page.data.assign(uint64_t(page.stride) * h, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) put(page, x, y, paper);
    return page;
}

void paint_rect_mm(Page &page, uint32_t dpi, double l, double t, double r, double b, Rgb c) {
    // Right and bottom edges are left out, so rectangles sharing an edge neither overlap nor leave
    // a gap.
    paint(page, dpi, [&](double x, double y) { return x >= l && x < r && y >= t && y < b; }, c);
}

void paint_disc_mm(Page &page, uint32_t dpi, double cx, double cy, double radius, Rgb c) {
    paint(page, dpi, [&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < radius * radius; }, c);
}

void paint_ring_mm(Page &page, uint32_t dpi, double cx, double cy, double outer, double inner, Rgb c) {
    paint(page, dpi,
          [&](double x, double y) {
              const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
              // The inner edge is included where a disc leaves its edge out, so a disc of the
              // inner radius fills the hole exactly.
              return d2 < outer * outer && d2 >= inner * inner;
          },
          c);
}

void paper_noise(Page &page, uint8_t paper, const uint8_t *levels, const uint32_t *weights, int n, uint32_t seed) {
    std::mt19937 random(seed);
    std::discrete_distribution<int> pick(weights, weights + n);
    const uint32_t bpp = page.bits_per_pixel / 8;
    for (uint32_t y = 0; y < page.height; ++y) {
        uint8_t *r = page.row(y);
        // Works on bytes and leaves out stride padding. A level is drawn only for a matching byte,
        // so shapes painted beforehand shift the noise that follows them.
        for (uint32_t x = 0; x < page.width * bpp; ++x)
            if (r[x] == paper) r[x] = levels[pick(random)];
    }
}

Page as_colour_scan(const Page &page) {
    Page out = plain_page(page.width, page.height, PixelFormat::RGB24, grey_rgb(0));
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x) put(out, x, y, grey_rgb(page.grey(x, y)));
    return out;
}

Rgb pixel_of(const Page &page, uint32_t x, uint32_t y) {
    const uint8_t *r = page.row(y);
    if (page.format == PixelFormat::RGB24) return Rgb{r[3 * x], r[3 * x + 1], r[3 * x + 2]};
    // One byte a pixel is assumed outside RGB24.
    return grey_rgb(r[x]);
}
