// ClassicFixture.h - small transparency-unit previews and CFAR set-ups for
// the tests of the classic frame path: a preview of known grey levels in any
// of the three pixel orders with a padded stride, a strip window list, and
// a reduced image drawn cell by cell.
//
// Entry points: Shade, GreyPixel, TestPreview, AttachPreview, Window,
// SetStrips, SetReducedImage, Histogram.
#ifndef KV_TESTS_FILM_CLASSIC_FIXTURE_H
#define KV_TESTS_FILM_CLASSIC_FIXTURE_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "CFAR.h"
#include "windows.h"

struct Rgb {
    int r, g, b;
};

// The grey level of a pixel as film-area recognition defines it:
// truncate(0.3 R + 0.59 G + 0.11 B).
inline long Shade(Rgb c) { return static_cast<long>(0.3 * c.r + 0.59 * c.g + 0.11 * c.b); }

// A neutral colour whose grey level is exactly `level` (equal channels do not
// always give it: 0.3 + 0.59 + 0.11 falls just short of 1 in binary).
inline Rgb GreyPixel(int level) {
    for (int up = 0; up < 3; ++up)
        for (int channel = 0; channel < 3; ++channel) {
            Rgb c{level, level, level};
            int *bump = channel == 0 ? &c.r : channel == 1 ? &c.g : &c.b;
            *bump += up;
            if (*bump <= 255 && Shade(c) == level) return c;
        }
    return Rgb{level, level, level};
}

// A preview filled with one colour; padding bytes are 0xA5 so that a reader
// that strays into them sees no film.
struct TestPreview {
    long width, height, dpi;
    uint16_t order;
    long stride;
    std::vector<uint8_t> data;

    TestPreview(long w, long h, long resolution, uint16_t pixelOrder, long padding, Rgb fill)
        : width(w), height(h), dpi(resolution), order(pixelOrder),
          stride(w * (pixelOrder == 2 ? 4 : 3) + padding),
          data(static_cast<size_t>(stride * (h > 0 ? h : 0)) + 1, 0xA5) {
        Fill(0, 0, w, h, fill);
    }
    long BytesPerPixel() const { return order == 2 ? 4 : 3; }
    void Set(long x, long y, Rgb c) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t *p = data.data() + y * stride + x * BytesPerPixel();
        switch (order) {
        case 0: p[0] = c.r; p[1] = c.g; p[2] = c.b; break;
        case 1: p[0] = c.b; p[1] = c.g; p[2] = c.r; break;
        default: p[0] = 0x5A; p[1] = c.r; p[2] = c.g; p[3] = c.b; break;
        }
    }
    // Half-open rectangle [x0, x1) x [y0, y1).
    void Fill(long x0, long y0, long x1, long y1, Rgb c) {
        for (long y = y0; y < y1; ++y)
            for (long x = x0; x < x1; ++x) Set(x, y, c);
    }
    void FillGrey(long x0, long y0, long x1, long y1, int level) { Fill(x0, y0, x1, y1, GreyPixel(level)); }
};

inline void AttachPreview(CFAR &far, TestPreview &p, uint16_t tpuClass = 0, uint16_t positiveFlag = 0) {
    far.m_FilmData = FILM_DATA{};
    far.m_FilmData.lWidth = p.width;
    far.m_FilmData.lHeight = p.height;
    far.m_FilmData.lBytesPerRow = p.stride;
    far.m_FilmData.lResolution = p.dpi;
    far.m_FilmData.lRefLength1 = 22;
    far.m_FilmData.lRefLength2 = 18;
    far.m_FilmData.lRefLength3 = 34;
    far.m_FilmData.wPixelLayout = p.order;
    far.m_FilmData.wPositiveFlag = positiveFlag;
    far.m_FilmData.wTpuAreaClass = tpuClass;
    far.m_pImage = p.data.data();
}

// An upright window at (left, top) of w columns and h rows.
inline LOCATION_DATA Window(long left, long top, long w, long h, double angle = 0.0, long offsetX = 0,
                            long offsetY = 0) {
    LOCATION_DATA l{};
    l.dAngle = angle;
    l.lTop = top;
    l.lLeft = left;
    l.lWidth = l.lRectWidth = w;
    l.lHeight = l.lRectHeight = h;
    l.lOffsetX = offsetX;
    l.lOffsetY = offsetY;
    return l;
}

// StripList as the strip search leaves it: a malloc'ed array the object owns.
inline void SetStrips(CFAR &far, std::initializer_list<LOCATION_DATA> windows) {
    std::free(far.m_pStripList);
    far.m_pStripList = static_cast<LOCATION_DATA *>(std::malloc(sizeof(LOCATION_DATA) * (windows.size() + 1)));
    long k = 0;
    for (const LOCATION_DATA &w : windows) far.m_pStripList[k++] = w;
    far.m_lStripCount = k;
}

// A reduced image of w x h cells drawn by a function of (x, y).
inline void SetReducedImage(CFAR &far, long w, long h, const std::function<long(long, long)> &cell) {
    if (far.m_plReducedImage) GlobalFree(far.m_plReducedImage);
    far.m_plReducedImage = static_cast<long *>(GlobalAlloc(GHND, static_cast<SIZE_T>((w * h > 0 ? w * h : 1) * 8)));
    far.m_sReducedWidth = static_cast<int16_t>(w);
    far.m_sReducedHeight = static_cast<int16_t>(h);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) far.m_plReducedImage[y * w + x] = cell(x, y);
}

// A 256-level histogram from (level, count) pairs.
inline std::vector<long> Histogram(std::initializer_list<std::pair<long, long>> counts) {
    std::vector<long> h(256, 0);
    for (auto [level, count] : counts) h[static_cast<size_t>(level)] += count;
    return h;
}

#endif
