// PreviewKit.h - flatbed previews with known geometry for the reflective
// detector tests: white glass at a low resolution with photos (flat, grey
// texture or colour, with or without a light border), lines of text,
// thin frames, dust specks and dark mats, each placed as a rectangle rotated
// by a known angle about a known centre; pixel orders 0 (RGB), 1 (BGR) and
// 2 (four bytes, RGB in bytes 1 to 3), padded strides, and a PNM writer.
//
// The buffer ends right after the last pixel of the last row (no padding
// after it), so a reader that steps past the preview is caught by the
// address sanitizer.
//
// Entry points: Preview (constructor, Px, Set, Get, FillRect, Photo, Frame,
// TextLines, Dust, MatBand, Detect, WritePnm), RotRect, RotRectCorners.
#ifndef KV_TESTS_PREVIEW_KIT_H
#define KV_TESTS_PREVIEW_KIT_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "AnalysisRecords.h"

namespace kvtest {

struct Rgb {
    uint8_t r, g, b;
};

// A rectangle of width x height pixels turned by degrees about its centre
// (cx, cy) in pixel coordinates. A positive angle turns it clockwise on
// screen (rows count downward): the point (p, q) of the upright rectangle,
// measured from its centre, lands at x = cx + p cos a - q sin a,
// y = cy + p sin a + q cos a, the rule the detectors' locations follow.
struct RotRect {
    double cx, cy, width, height, degrees;
    bool Contains(double x, double y) const;
};

// The corners top-left, top-right, bottom-right, bottom-left of the upright
// rectangle after turning, as pixel-edge coordinates.
std::array<std::array<double, 2>, 4> RotRectCorners(const RotRect &r);

// How a photo's inside is painted.
struct PhotoStyle {
    Rgb base{90, 90, 90};
    int texture = 0;        // peak-to-peak seeded variation around the base
    bool colour = false;    // the variation differs per channel
    uint32_t seed = 7;
    long border = 0;        // width of a light border inside the edge, pixels
    Rgb borderColour{235, 235, 235};
    int borderTexture = 0;  // peak-to-peak variation of the border
};

class Preview {
public:
    // width x height pixels at dpi; extra bytes after each row but the last.
    Preview(long width, long height, long dpi, uint16_t order = 0, long padding = 0, Rgb glass = {250, 250, 250});

    // mm to whole pixels as the detectors convert: mm * dpi / 25.4 + 0.5.
    long Px(double mm) const;

    long Width() const { return width_; }
    long Height() const { return height_; }
    long Dpi() const { return dpi_; }
    long Stride() const { return stride_; }
    uint16_t Order() const { return order_; }
    uint8_t *Data() { return data_.data(); }
    size_t Bytes() const { return data_.size(); }

    void Set(long x, long y, Rgb c);  // pixels outside are ignored
    Rgb Get(long x, long y) const;

    void FillRect(long left, long top, long width, long height, Rgb c);
    void FillRot(const RotRect &r, Rgb c);
    void Photo(const RotRect &r, const PhotoStyle &style);
    // An outline of the given thickness inside the rectangle's edge.
    void Frame(const RotRect &r, long thickness, Rgb c);
    // Lines of text: `lines` rows of dark words of varying length, each line of
    // lineLength pixels, glyph height glyph, pitch rows apart, starting at
    // the top-left (left, top) of the block and turned by degrees about it.
    void TextLines(long left, long top, long lines, long lineLength, long glyph, long pitch, double degrees,
                   Rgb ink = {30, 30, 30});
    void Dust(long x, long y, long size, Rgb c = {20, 20, 20});
    // A dark band along one side: 0 top, 1 bottom, 2 left, 3 right.
    void MatBand(int side, long depth, Rgb c = {10, 10, 10});

    // The detection record with the interface's defaults for this preview.
    DETECT_DATA Detect(long skewParam = 15);

    // Binary PNM (P6, R G B whatever the preview's order). False on failure.
    bool WritePnm(const std::string &path) const;

private:
    long Offset(long x, long y) const { return y * stride_ + x * bpp_; }
    template <class Paint>
    void Paint(const RotRect &r, Paint paint);

    long width_, height_, dpi_, bpp_, stride_;
    uint16_t order_;
    std::vector<uint8_t> data_;
};

}  // namespace kvtest

#endif
