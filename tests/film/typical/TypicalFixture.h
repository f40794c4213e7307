// TypicalFixture.h - small drawn film previews and model parameters for the
// typical-standard tests: a dark preview with bright squares at known
// pixels (marks and holder holes), in any pixel order and stride, and the
// parameter items written into whichever store the test program links.
//
// Entry points: Preview, PutByte, PutLong, PutDouble, PutMarkItems,
// MarkTopLeft, DrawMarks, LabelPicture.
//
// The geometry at 100 dpi, worked out by hand (px = mm x 100 / 25.4 + 0.5,
// truncated): mark pitch d1 5 mm = 20 px, row offset d2 4 mm = 16 px,
// diagonal step d3 2.5 mm = 10 px, tolerance 1 mm = 4 px; a mark is a 2 mm
// square of 8 x 8 px; the mark search area 10..40 mm x 10..30 mm is columns
// 39..157 and rows 39..118.
#ifndef KV_TESTS_FILM_TYPICAL_FIXTURE_H
#define KV_TESTS_FILM_TYPICAL_FIXTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "AnalysisRecords.h"
#include "CTypicalStandard.h"

namespace typical_test {

struct Preview {
    long width, height, stride, dpi;
    uint16_t layout;  // 0 RGB, 1 BGR, 2 four bytes with RGB in bytes 1..3
    std::vector<uint8_t> data;

    Preview(long w, long h, uint16_t order = 0, long padding = 0, long resolution = 100, uint8_t level = 30)
        : width(w), height(h), stride(w * (order == 2 ? 4 : 3) + padding), dpi(resolution), layout(order),
          data(static_cast<size_t>(stride * h), level) {}

    long BytesPerPixel() const { return layout == 2 ? 4 : 3; }
    // Sets red, green and blue of one pixel (the fourth byte stays 0x5A).
    void Pixel(long x, long y, uint8_t level) {
        uint8_t *p = data.data() + y * stride + x * BytesPerPixel();
        if (layout == 2) {
            p[0] = 0x5A;
            p += 1;
        }
        p[0] = p[1] = p[2] = level;
    }
    // Only the green byte, which the marks are read from.
    void Green(long x, long y, uint8_t level) {
        data[static_cast<size_t>(y * stride + x * BytesPerPixel() + (layout == 2 ? 2 : 1))] = level;
    }
    void Square(long left, long top, long w, long h, uint8_t level = 250) {
        for (long y = top; y < top + h; ++y)
            for (long x = left; x < left + w; ++x) Pixel(x, y, level);
    }
    CImageData Image() { return CImageData(static_cast<short>(layout), data.data(), width, height, dpi, stride, 0); }
};

// Written into the store the test program links (the library's parameter
// store, or a table of the test's own).
void PutByte(long category, long sub, long item, long index, uint8_t value);
void PutLong(long category, long sub, long item, long index, long value);
void PutDouble(long category, long sub, long item, long index, double value);

// The typical standard of the drawings: present, pitches 5, 4 and 2.5 mm,
// search area 10..40 x 10..30 mm, holder masks 19 (strip), 67 (mount),
// 11 (120 film), 83 (4x5 inch).
inline void PutMarkItems() {
    PutByte(3, 3, 3000, 0, 1);
    PutDouble(3, 3, 3001, 0, 5.0);
    PutDouble(3, 3, 3002, 0, 4.0);
    PutDouble(3, 3, 3003, 0, 2.5);
    PutDouble(3, 3, 3008, 0, 10.0);
    PutDouble(3, 3, 3009, 0, 10.0);
    PutDouble(3, 3, 3010, 0, 40.0);
    PutDouble(3, 3, 3011, 0, 30.0);
    PutLong(3, 8, 3200, 0, 19);
    PutLong(3, 8, 3201, 0, 67);
    PutLong(3, 8, 3202, 0, 11);
    PutLong(3, 8, 3203, 0, 83);
}

// Top-left pixel of the mark at a slot when slot 0's mark starts at (x0, y0):
// slots 0, 1, 4 along the middle row at 20 px, slots 2 and 5 one row up and
// slots 3 and 6 one row down, 10 px to the right of slots 0 and 1.
inline void MarkTopLeft(long slot, long x0, long y0, long *x, long *y) {
    static const long kDx[7] = {0, 20, 10, 10, 40, 30, 30};
    static const long kDy[7] = {0, 0, -16, 16, 0, -16, 16};
    *x = x0 + kDx[slot];
    *y = y0 + kDy[slot];
}

inline void DrawMarks(Preview &p, const std::vector<long> &slots, long x0 = 60, long y0 = 70) {
    for (long slot : slots) {
        long x, y;
        MarkTopLeft(slot, x0, y0, &x, &y);
        p.Square(x, y, 8, 8);
    }
}

// A label image drawn as text, '#' foreground, anything else background.
inline void LabelPicture(CTypicalStandard &ts, const std::vector<std::string> &rows) {
    const long h = static_cast<long>(rows.size()), w = static_cast<long>(rows[0].size());
    ts.m_LabelImage.CreateImageDataMem(5, w, h, 100, 0);
    long *cells = static_cast<long *>(ts.m_LabelImage.GetDataAddress());
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) cells[y * w + x] = rows[y][x] == '#' ? 1 : 0;
}

inline MYMARGINRECT Area(long top, long bottom, long left, long right) {
    return MYMARGINRECT{double(top), double(bottom), double(left), double(right)};
}

}  // namespace typical_test

#endif
