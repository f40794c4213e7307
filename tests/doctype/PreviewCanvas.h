// PreviewCanvas.h - small previews drawn for the document-type checks:
// rectangles of one colour on a background, in pixel order 0 (RGB), 1 (BGR)
// or 2 (four bytes, R G B in bytes 1 to 3), with padded rows. The buffer
// ends right after the last pixel of the last row, so that a read past the
// preview shows under the address sanitizer.
//
// Entry points: Rgb, PreviewCanvas (Fill, Put, Data), Rect.
#ifndef KV_TESTS_DOCTYPE_PREVIEW_CANVAS_H
#define KV_TESTS_DOCTYPE_PREVIEW_CANVAS_H

#include <cstdint>
#include <vector>

#include "DocTypeChecks.h"

struct Rgb {
    uint8_t r, g, b;
};

inline Rgb Grey(uint8_t v) { return {v, v, v}; }

// End-exclusive: rows top to bottom - 1, columns left to right - 1.
inline MYRECT Rect(long top, long bottom, long left, long right) { return {top, bottom, left, right}; }

class PreviewCanvas {
public:
    PreviewCanvas(long width, long height, Rgb background, uint16_t order = 0, long padding = 0)
        : width_(width), height_(height), order_(order), bpp_(order == 2 ? 4 : 3),
          stride_(width * bpp_ + padding) {
        const long bytes = height > 0 && width > 0 ? (height - 1) * stride_ + width * bpp_ : 0;
        // Padding and the ignored byte of order 2 hold a value no check
        // should ever see.
        data_.assign(static_cast<size_t>(bytes > 0 ? bytes : 1), 0xA5);
        Fill(Rect(0, height, 0, width), background);
    }

    void Put(long x, long y, Rgb c) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        uint8_t *p = data_.data() + y * stride_ + x * bpp_;
        if (order_ == 1) {
            p[0] = c.b, p[1] = c.g, p[2] = c.r;
        } else if (order_ == 2) {
            p[1] = c.r, p[2] = c.g, p[3] = c.b;
        } else {
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    }

    // Clipped to the preview.
    void Fill(const MYRECT &r, Rgb c) {
        for (long y = r.lTop; y < r.lBottom; ++y)
            for (long x = r.lLeft; x < r.lRight; ++x) Put(x, y, c);
    }

    DETECT_DATA Data() {
        DETECT_DATA d{};
        d.dDensity = 0.15;
        d.pImage = data_.data();
        d.lWidth = width_;
        d.lHeight = height_;
        d.lBytesPerLine = stride_;
        d.lResolution = 50;
        d.wPixelOrder = order_;
        return d;
    }

    long width() const { return width_; }
    long height() const { return height_; }
    long stride() const { return stride_; }
    uint8_t *bytes() { return data_.data(); }

private:
    long width_, height_;
    uint16_t order_;
    long bpp_, stride_;
    std::vector<uint8_t> data_;
};

// The layouts the tests run every fixture in.
struct Layout {
    uint16_t order;
    long padding;
};
inline const Layout kLayouts[] = {{0, 0}, {1, 0}, {2, 0}, {0, 5}, {1, 3}, {2, 4}};

#endif
