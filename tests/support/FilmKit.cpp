// FilmKit.cpp - drawing the transparency-unit previews of FilmKit.h. Every
// shape is drawn by pixel ranges, so the geometry a test expects is the one
// it asked for.

#include "FilmKit.h"

#include <algorithm>
#include <cstdio>
#include <random>

// Builds synthetic previews in a byte buffer and can write them out as a picture. Shapes are
// composed of half-open rectangles that are clipped to the preview and stored through set, which
// alone knows how a colour is laid out in bytes. Later drawing overwrites earlier, so a base goes
// down before its picture. Millimetres are rounded to the nearest pixel: 2 mm at 300 dpi is 23.62,
// giving 24.
long film_px(double mm, long dpi) { return static_cast<long>(static_cast<double>(dpi) * mm / 25.4 + 0.5); }

FilmPreview::FilmPreview(long w, long h, long d, uint16_t o, long padding, Rgb fill)
    : width(w), height(h), dpi(d), order(o) {
    stride = width * bytes_per_pixel() + padding;
    // The fill below covers pixels only, so row padding keeps 0xA5 and shows up if it is read as
    // picture.
    data.assign(static_cast<size_t>(stride * height), 0xA5);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) set(x, y, fill);
}

// The position must lie inside the preview; the drawing functions ensure that through for_clipped.
void FilmPreview::set(long x, long y, Rgb c) {
    uint8_t *p = data.data() + y * stride + x * bytes_per_pixel();
    switch (order) {
    case kOrderBGR: p[0] = c.b, p[1] = c.g, p[2] = c.r; break;
    case kOrderXRGB: p[0] = 0x5A, p[1] = c.r, p[2] = c.g, p[3] = c.b; break;
    default: p[0] = c.r, p[1] = c.g, p[2] = c.b; break;
    }
}

Rgb FilmPreview::get(long x, long y) const {
    const uint8_t *p = data.data() + y * stride + x * bytes_per_pixel();
    switch (order) {
    case kOrderBGR: return {p[2], p[1], p[0]};
    case kOrderXRGB: return {p[1], p[2], p[3]};
    default: return {p[0], p[1], p[2]};
    }
}

namespace {

// A range wholly outside the preview ends up with its end at or before its start, so fn is not
// called.
template <class Fn>
void for_clipped(const FilmPreview &p, long x0, long y0, long x1, long y1, Fn fn) {
    x0 = std::max(x0, 0L), y0 = std::max(y0, 0L);
    x1 = std::min(x1, p.width), y1 = std::min(y1, p.height);
    for (long y = y0; y < y1; ++y)
        for (long x = x0; x < x1; ++x) fn(x, y);
}

uint8_t clamp_level(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

void draw_patch(FilmPreview &p, long x0, long y0, long x1, long y1, Rgb c) {
    for_clipped(p, x0, y0, x1, y1, [&](long x, long y) { p.set(x, y, c); });
}

void draw_textured_patch(FilmPreview &p, long x0, long y0, long x1, long y1, Rgb c, int amplitude, uint32_t seed) {
    std::mt19937 random(seed);
    // One offset serves all three channels, shifting brightness rather than hue until a level is
    // clamped. The amplitude must not be negative.
    std::uniform_int_distribution<int> offset(-amplitude, amplitude);
    for_clipped(p, x0, y0, x1, y1, [&](long x, long y) {
        const int d = offset(random);
        p.set(x, y, {clamp_level(c.r + d), clamp_level(c.g + d), clamp_level(c.b + d)});
    });
}

// Row widths are 2h + 1: half 3 and plateau 2 give 1, 3, 5, 7, 7, 5, 3, 1.
void draw_diamond_hole(FilmPreview &p, long cx, long top, long half, long plateau, Rgb c) {
    long row = top;
    auto run = [&](long h) {
        draw_patch(p, cx - h, row, cx + h + 1, row + 1, c);
        ++row;
    };
    for (long h = 0; h < half; ++h) run(h);
    for (long i = 0; i < plateau; ++i) run(half);
    for (long h = half - 1; h >= 0; --h) run(h);
}

void draw_strip(FilmPreview &p, long x0, long y0, long x1, long y1, Rgb base, Rgb picture, long frame_px,
                long gap_px) {
    draw_patch(p, x0, y0, x1, y1, base);
    const long inset = (y1 - y0) / 10;
    // Only whole frames are drawn: from 0 to 100 with frame 30 and gap 5 they start at 5 and 40.
    // The frame_px test prevents an endless loop.
    for (long x = x0 + gap_px; frame_px > 0 && x + frame_px <= x1; x += frame_px + gap_px)
        draw_patch(p, x, y0 + inset, x + frame_px, y1 - inset, picture);
}

StripHolderSheet draw_strip_holder_sheet(long dpi, uint16_t order, Rgb base, Rgb picture) {
    StripHolderSheet sheet{FilmPreview(film_px(212, dpi), film_px(150, dpi), dpi, order, 2), {}};
    const long frame = film_px(36, dpi), gap = film_px(2, dpi), height = film_px(35, dpi);
    // The inset must match draw_strip's tenth of the height, or the expected frames would differ
    // from the drawn ones.
    const long x0 = film_px(10, dpi), x1 = x0 + gap + 5 * (frame + gap), inset = height / 10;
    for (double topMm : {10.0, 57.0, 104.0}) {
        const long y0 = film_px(topMm, dpi);
        draw_strip(sheet.preview, x0, y0, x1, y0 + height, base, picture, frame, gap);
        for (long k = 0; k < 5; ++k) {
            const long left = x0 + gap + k * (frame + gap);
            // Expected edges are inclusive, hence the - 1 against the half-open drawing ranges.
            sheet.frames.push_back({left, y0 + inset, left + frame - 1, y0 + height - inset - 1});
        }
    }
    return sheet;
}

void draw_slide_mounts(FilmPreview &p, long x0, long y0, long columns, long rows, long mount_w, long mount_h,
                       long open_w, long open_h, Rgb frame, Rgb slide) {
    for (long j = 0; j < rows; ++j) {
        for (long i = 0; i < columns; ++i) {
            const long mx = x0 + i * mount_w, my = y0 + j * mount_h;
            draw_patch(p, mx, my, mx + mount_w, my + mount_h, frame);
            // With an odd difference the spare pixel falls right or below: 31 splits into 15 and
            // 16.
            const long ox = mx + (mount_w - open_w) / 2, oy = my + (mount_h - open_h) / 2;
            draw_patch(p, ox, oy, ox + open_w, oy + open_h, slide);
        }
    }
}

bool write_film_pnm(const FilmPreview &p, const std::string &path) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fprintf(f, "P6\n%ld %ld\n255\n", p.width, p.height) > 0;
    std::vector<uint8_t> row(static_cast<size_t>(p.width) * 3);
    for (long y = 0; ok && y < p.height; ++y) {
        for (long x = 0; x < p.width; ++x) {
            const Rgb c = p.get(x, y);
            row[3 * x] = c.r, row[3 * x + 1] = c.g, row[3 * x + 2] = c.b;
        }
        ok = row.empty() || std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    // fclose comes first so that the file is closed even after a failed write, and its own failure
    // counts too.
    return std::fclose(f) == 0 && ok;
}
