// DibFixture.h - small bitmaps in movable blocks for the imaging tests: a
// grey, colour or 1-bit bitmap whose pixels come from a function of (x, y),
// with y counted from the top of the picture.
#ifndef KV_TESTS_IMAGING_DIB_FIXTURE_H
#define KV_TESTS_IMAGING_DIB_FIXTURE_H

#include <cstring>
#include <functional>
#include <vector>

#include "DibHeader.h"

namespace fixture {

struct Rgb {
    BYTE r, g, b;
};

inline std::vector<RGBQUAD> grey_palette() {
    std::vector<RGBQUAD> palette(256);
    for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    return palette;
}

// A bottom-up bitmap with an info header; `extra` bytes after the lines.
inline HGLOBAL make_dib(LONG width, LONG height, WORD bits, const std::vector<RGBQUAD> &palette,
                        const std::function<void(BYTE *line, LONG y)> &fill_top_down, uint64_t extra = 0) {
    const uint64_t stride = DibStride(uint64_t(width), bits);
    const uint64_t head = sizeof(BITMAPINFOHEADER) + palette.size() * sizeof(RGBQUAD);
    HGLOBAL dib = GlobalAlloc(GHND, head + stride * uint64_t(height) + extra);
    auto *block = static_cast<BYTE *>(dib);
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biXPelsPerMeter = 7874;  // 200 dpi
    header.biYPelsPerMeter = 7874;
    header.biClrUsed = DWORD(palette.size());
    std::memcpy(block, &header, sizeof header);
    if (!palette.empty()) std::memcpy(block + sizeof header, palette.data(), palette.size() * sizeof(RGBQUAD));
    for (LONG y = 0; y < height; ++y) fill_top_down(block + head + uint64_t(height - 1 - y) * stride, y);
    return dib;
}

inline HGLOBAL make_grey(LONG width, LONG height, const std::function<BYTE(LONG x, LONG y)> &value) {
    return make_dib(width, height, 8, grey_palette(), [&](BYTE *line, LONG y) {
        for (LONG x = 0; x < width; ++x) line[x] = value(x, y);
    });
}

inline HGLOBAL make_colour(LONG width, LONG height, const std::function<Rgb(LONG x, LONG y)> &value) {
    return make_dib(width, height, 24, {}, [&](BYTE *line, LONG y) {
        for (LONG x = 0; x < width; ++x) {
            const Rgb c = value(x, y);
            line[3 * x] = c.b;
            line[3 * x + 1] = c.g;
            line[3 * x + 2] = c.r;
        }
    });
}

// Whether pixel (x, y from the top) of a 1-bit bitmap is black (palette
// entry 0 black, as the binarisation makes them).
inline bool is_black(HGLOBAL dib, LONG x, LONG y) {
    const auto *header = static_cast<const BITMAPINFOHEADER *>(dib);
    const uint64_t stride = DibStride(uint64_t(header->biWidth), 1);
    const BYTE *bits = static_cast<const BYTE *>(dib) + header->biSize + 8;
    const BYTE byte = bits[uint64_t(header->biHeight - 1 - y) * stride + (x >> 3)];
    return (byte & (0x80 >> (x & 7))) == 0;
}

inline uint64_t black_count(HGLOBAL dib) {
    const auto *header = static_cast<const BITMAPINFOHEADER *>(dib);
    uint64_t n = 0;
    for (LONG y = 0; y < header->biHeight; ++y)
        for (LONG x = 0; x < header->biWidth; ++x) n += is_black(dib, x, y);
    return n;
}

}  // namespace fixture

#endif
