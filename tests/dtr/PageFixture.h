// PageFixture.h - helpers of the page-processing tests: a page kit page
// seen as the request record the service hands over, identity and power
// gamma tables, and a test worker that exposes its analysis buffers.
#ifndef KV_TESTS_DTR_PAGE_FIXTURE_H
#define KV_TESTS_DTR_PAGE_FIXTURE_H

#include <cmath>
#include <cstring>
#include <vector>

#include "PageKit.h"
#include "TwkqRecords.h"

inline TWKQ_DETECTIONDATA DetectionOf(Page &page) {
    TWKQ_DETECTIONDATA d;
    std::memset(&d, 0, sizeof d);
    d.pImage = page.data.data();
    d.wDataType = page.format == PixelFormat::Grey8 ? 3 : page.format == PixelFormat::BGR24 ? 1
                  : page.format == PixelFormat::XRGB32 ? 2 : 0;
    d.lWidth = page.width;
    d.lHeight = page.height;
    d.lBytesPerLine = page.stride;
    return d;
}

inline PREVIEW_DATA PreviewOf(Page &page, long dpi) {
    PREVIEW_DATA p;
    std::memset(&p, 0, sizeof p);
    const TWKQ_DETECTIONDATA d = DetectionOf(page);
    p.pImage = d.pImage;
    p.lWidth = d.lWidth;
    p.lHeight = d.lHeight;
    p.lBytesPerLine = d.lBytesPerLine;
    p.lResolution = dpi;
    p.wPixelOrder = d.wDataType;
    return p;
}

// out = 255 * (in / 255) ^ (1 / exponent), rounded; exponent 1 is identity.
inline TWKQ_GAMMASTRUCT GammaTables(double exponent) {
    TWKQ_GAMMASTRUCT g;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            g.byTable[c][i] = static_cast<uint8_t>(std::lround(255.0 * std::pow(i / 255.0, 1.0 / exponent)));
    return g;
}

#endif
