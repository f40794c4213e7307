// PreviewKit.cpp - drawing of the flatbed previews of PreviewKit.h.
//
// Entry points: see PreviewKit.h.

#include "PreviewKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvtest {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Callers add a signed variation to a channel, so 250 + 8 must stop at 255 instead of wrapping to
// 2 in the byte.
uint8_t Clamp8(long v) { return static_cast<uint8_t>(std::clamp(v, 0L, 255L)); }

// A small seeded generator, so that textures repeat from run to run.
uint32_t Next(uint32_t &state) {
    state = state * 1664525u + 1013904223u;
    // The lowest bit of the state merely alternates, since multiplier and increment are odd;
    // dropping the low eight bits keeps that pattern out of the remainders callers take.
    return state >> 8;
}

}  // namespace

// Undoes the turn of RotRectCorners, then compares with the half sizes, edges included. For a 20 x
// 10 rectangle at 90 degrees about (0, 0), the point (0, 8) gives p = 8, q = 0 and is inside; (8,
// 0) gives q = -8 and is outside.
bool RotRect::Contains(double x, double y) const {
    const double a = degrees * kPi / 180.0, dx = x - cx, dy = y - cy;
    const double p = dx * std::cos(a) + dy * std::sin(a), q = -dx * std::sin(a) + dy * std::cos(a);
    return std::fabs(p) <= width / 2 && std::fabs(q) <= height / 2;
}

// The order of pw and qh fixes the order of the corners, which follow the upright rectangle and
// not the screen: for 20 x 10 at 90 degrees the first corner (-10, -5) lands at (cx + 5, cy - 10),
// at the upper right.
std::array<std::array<double, 2>, 4> RotRectCorners(const RotRect &r) {
    const double a = r.degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    const double pw[4] = {-r.width / 2, r.width / 2, r.width / 2, -r.width / 2};
    const double qh[4] = {-r.height / 2, -r.height / 2, r.height / 2, r.height / 2};
    std::array<std::array<double, 2>, 4> out{};
    for (int i = 0; i < 4; ++i) out[i] = {r.cx + pw[i] * c - qh[i] * s, r.cy + pw[i] * s + qh[i] * c};
    return out;
}

Preview::Preview(long width, long height, long dpi, uint16_t order, long padding, Rgb glass)
    : width_(width), height_(height), dpi_(dpi), bpp_(order == 2 ? 4 : 3), order_(order) {
    stride_ = width_ * bpp_ + padding;
    // The last row counts without padding: 10 x 3 pixels of three bytes with padding 2 take 2 * 32
    // + 30 = 94 bytes. An empty preview keeps one byte.
    const long bytes = width_ > 0 && height_ > 0 ? (height_ - 1) * stride_ + width_ * bpp_ : 1;
    // Padding bytes get a value no pixel has, so reading them shows.
    data_.assign(static_cast<size_t>(bytes), 0xA5);
    for (long y = 0; y < height_; ++y)
        for (long x = 0; x < width_; ++x) Set(x, y, glass);
}

// The cast truncates, so adding 0.5 rounds positive lengths to the nearest pixel: 10 mm at 75 dpi
// is 29.53, plus 0.5 is 30.03, giving 30.
long Preview::Px(double mm) const { return static_cast<long>(mm * static_cast<double>(dpi_) / 25.4 + 0.5); }

void Preview::Set(long x, long y, Rgb c) {
    // Shapes rely on this clipping when they reach over an edge; Get has no such test and needs a
    // point inside the preview.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t *p = data_.data() + Offset(x, y);
    switch (order_) {
    case 1: p[0] = c.b, p[1] = c.g, p[2] = c.r; break;
    case 2: p[0] = 0, p[1] = c.r, p[2] = c.g, p[3] = c.b; break;
    default: p[0] = c.r, p[1] = c.g, p[2] = c.b; break;
    }
}

Rgb Preview::Get(long x, long y) const {
    const uint8_t *p = data_.data() + Offset(x, y);
    switch (order_) {
    case 1: return {p[2], p[1], p[0]};
    case 2: return {p[1], p[2], p[3]};
    default: return {p[0], p[1], p[2]};
    }
}

void Preview::FillRect(long left, long top, long width, long height, Rgb c) {
    for (long y = top; y < top + height; ++y)
        for (long x = left; x < left + width; ++x) Set(x, y, c);
}

template <class PaintFn>
void Preview::Paint(const RotRect &r, PaintFn paint) {
    // Half the diagonal covers the rectangle at any angle; 30 x 40 gives 25 + 1. The loops are
    // then clipped to the preview.
    const double reach = std::hypot(r.width, r.height) / 2 + 1;
    const long x0 = std::max(0L, static_cast<long>(std::floor(r.cx - reach)));
    const long x1 = std::min(width_ - 1, static_cast<long>(std::ceil(r.cx + reach)));
    const long y0 = std::max(0L, static_cast<long>(std::floor(r.cy - reach)));
    const long y1 = std::min(height_ - 1, static_cast<long>(std::ceil(r.cy + reach)));
    const double a = r.degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    for (long y = y0; y <= y1; ++y)
        for (long x = x0; x <= x1; ++x) {
            // Tests the pixel's centre, so a width of 10 about cx = 5 takes columns 0 to 9 and
            // leaves out 10, whose distance is 5.5.
            const double dx = x + 0.5 - r.cx, dy = y + 0.5 - r.cy;
            const double p = dx * c + dy * s, q = -dx * s + dy * c;
            if (std::fabs(p) > r.width / 2 || std::fabs(q) > r.height / 2) continue;
            // Distance from the nearest edge, inward.
            const double inset = std::min(r.width / 2 - std::fabs(p), r.height / 2 - std::fabs(q));
            paint(x, y, inset);
        }
}

void Preview::FillRot(const RotRect &r, Rgb c) {
    Paint(r, [&](long x, long y, double) { Set(x, y, c); });
}

void Preview::Photo(const RotRect &r, const PhotoStyle &style) {
    // One state runs through the whole photo in Paint's row order, so the texture depends on the
    // seed and on which pixels are visited before.
    uint32_t state = style.seed;
    Paint(r, [&](long x, long y, double inset) {
        if (style.border > 0 && inset < static_cast<double>(style.border)) {
            const long t = style.borderTexture;
            // With t = 8 the remainder 0 to 8 becomes -4 to 4; an odd t = 5 gives -2 to 3. No
            // number is drawn for a plain border.
            const long d = t > 0 ? static_cast<long>(Next(state) % static_cast<uint32_t>(t + 1)) - t / 2 : 0;
            const Rgb c = style.borderColour;
            Set(x, y, {Clamp8(c.r + d), Clamp8(c.g + d), Clamp8(c.b + d)});
            return;
        }
        if (style.texture <= 0) {
            Set(x, y, style.base);
            return;
        }
        const long t = style.texture, half = t / 2;
        const long d = static_cast<long>(Next(state) % static_cast<uint32_t>(t + 1)) - half;
        // Grey takes one draw and shifts all three channels alike; colour takes two more.
        if (!style.colour) {
            Set(x, y, {Clamp8(style.base.r + d), Clamp8(style.base.g + d), Clamp8(style.base.b + d)});
            return;
        }
        const long dg = static_cast<long>(Next(state) % static_cast<uint32_t>(t + 1)) - half;
        const long db = static_cast<long>(Next(state) % static_cast<uint32_t>(t + 1)) - half;
        Set(x, y, {Clamp8(style.base.r + d), Clamp8(style.base.g + dg), Clamp8(style.base.b + db)});
    });
}

void Preview::Frame(const RotRect &r, long thickness, Rgb c) {
    Paint(r, [&](long x, long y, double inset) {
        if (inset < static_cast<double>(thickness)) Set(x, y, c);
    });
}

void Preview::TextLines(long left, long top, long lines, long lineLength, long glyph, long pitch, double degrees,
                        Rgb ink) {
    const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    // Words of 2 to 7 glyphs with gaps of 1 to 3 glyph widths, drawn from a
    // seeded generator so that the lines do not repeat with one period;
    // each glyph is glyph - 1 pixels wide with a one-pixel gap.
    uint32_t state = 12345;
    for (long line = 0; line < lines; ++line) {
        long p = 0;
        // The position moves by multiples of glyph, so glyph must be positive for this loop to
        // end.
        while (p < lineLength) {
            const long glyphs = 2 + static_cast<long>(Next(state) % 6u);
            for (long g = 0; g < glyphs && p < lineLength; ++g, p += glyph)
                for (long dp = 0; dp < std::max(glyph - 1, 1L) && p + dp < lineLength; ++dp)
                    for (long q = 0; q < glyph; ++q) {
                        const double u = static_cast<double>(p + dp), v = static_cast<double>(line * pitch + q);
                        Set(static_cast<long>(std::lround(left + u * c - v * s)),
                            static_cast<long>(std::lround(top + u * s + v * c)), ink);
                    }
            p += glyph * (1 + static_cast<long>(Next(state) % 3u));
        }
    }
}

void Preview::Dust(long x, long y, long size, Rgb c) { FillRect(x, y, size, size, c); }

void Preview::MatBand(int side, long depth, Rgb c) {
    switch (side) {
    case 0: FillRect(0, 0, width_, depth, c); break;
    case 1: FillRect(0, height_ - depth, width_, depth, c); break;
    case 2: FillRect(0, 0, depth, height_, c); break;
    default: FillRect(width_ - depth, 0, depth, height_, c); break;
    }
}

// The record points into this preview's own buffer, so it must not outlive the preview, and
// whatever is written through pImage changes the pixels.
DETECT_DATA Preview::Detect(long skewParam) {
    DETECT_DATA d{};
    d.dDensity = 0.15;
    d.dFraction1 = 0.3;
    d.dFraction2 = 0.2;
    d.dDustSize = 1.5;
    d.pImage = data_.data();
    d.lWidth = width_;
    d.lHeight = height_;
    d.lBytesPerLine = stride_;
    d.lResolution = dpi_;
    d.lMinAreaWidth = 15;
    d.lMinAreaHeight = 15;
    d.lPhotoPercent = 90;
    d.lEdgeThreshold = 28;
    d.lSkewParam = skewParam;
    d.wPixelOrder = order_;
    return d;
}

bool Preview::WritePnm(const std::string &path) const {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%ld %ld\n255\n", width_, height_);
    std::vector<uint8_t> row(static_cast<size_t>(width_) * 3);
    for (long y = 0; y < height_; ++y) {
        for (long x = 0; x < width_; ++x) {
            const Rgb c = Get(x, y);
            row[static_cast<size_t>(x) * 3] = c.r;
            row[static_cast<size_t>(x) * 3 + 1] = c.g;
            row[static_cast<size_t>(x) * 3 + 2] = c.b;
        }
        if (std::fwrite(row.data(), 1, row.size(), f) != row.size()) {
            std::fclose(f);
            return false;
        }
    }
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here.
    return std::fclose(f) == 0;
}

}  // namespace kvtest
