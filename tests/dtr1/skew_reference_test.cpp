// skew_reference_test.cpp - the live deskew object against the frozen copy of
// the single-threaded one (tests/dtr1/reference): every layout (1, 8 and 24
// bits, one and three 16-bit samples, xRGB), several angles of both signs,
// whole-image and band mode, rectangles inside, across and outside the page,
// padded and tight strides, and outputs from a single pixel to pages large
// enough to be split over every core. Both get the same calls; their results
// and every output byte, padding included, must be the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CSkew.h"
#include "ReferenceCSkew.h"

namespace {

struct Layout {
    const char *name;
    SKDataType type;
    uint8_t bits;
    long bytesPerPixelTimes8;  // 1 for one bit
};

const Layout kLayouts[] = {
    {"bits1", SK_DATA_BY_BITS, 1, 1},   {"bits8", SK_DATA_BY_BITS, 8, 8},   {"bits24", SK_DATA_BY_BITS, 24, 24},
    {"s16", SK_DATA_BY_BITS, 16, 16},   {"s48", SK_DATA_BY_BITS, 48, 48},   {"xrgb", SK_DATA_XRGB, 32, 32},
};

long RowBytes(const Layout &f, long w) { return (w * f.bytesPerPixelTimes8 + 7) / 8; }

struct Geometry {
    const char *name;
    long pageW, pageH, pad;
    // The location: angle in radians; top and left of 0 force band mode.
    double angle;
    long top, left, width, height;
    long outW, outH, outPad;
    long outBand;  // output rows per call, 0 for all at once; the input is
                   // split into as many bands of equal height
};

// The offsets the page operations give a location turned by `angle`.
void Offsets(const Geometry &g, long &offX, long &offY) {
    const double s = std::fabs(std::sin(g.angle));
    offX = g.angle > 0 ? long(g.outH * s) : 0;
    offY = g.angle > 0 ? 0 : long(g.outW * s);
}

const Geometry kGeometries[] = {
    // Whole-image mode (top and left non-zero), as mode 32 runs it.
    {"whole_m017", 1400, 1100, 0, -0.17, 40, 30, 1300, 1000, 1180, 930, 0, 0},
    {"whole_m003", 1400, 1100, 5, -0.03, 12, 9, 1350, 1060, 1320, 1040, 3, 0},
    {"whole_0", 900, 700, 2, 0.0, 5, 7, 800, 600, 800, 600, 0, 0},
    {"whole_p0026", 1401, 1099, 1, 0.026, 17, 23, 1370, 1070, 1340, 1050, 1, 0},
    {"whole_p021", 1400, 1100, 0, 0.21, 33, 35, 1350, 1050, 1100, 900, 2, 0},
    // A rectangle reaching past the page's right and lower edges.
    {"whole_past_edges", 800, 600, 0, 0.09, 100, 150, 900, 700, 760, 560, 0, 0},
    // Band mode, the page in one call: mode 16's canvas rotation.
    {"band_one_m006", 1300, 1000, 0, -0.06, 0, 0, 1300, 1000, 1240, 960, 0, 0},
    {"band_one_p0044", 1300, 1000, 3, 0.044, 0, 0, 1300, 1000, 1260, 970, 4, 0},
    {"band_one_p043", 1200, 1200, 0, 0.43, 0, 0, 1200, 1200, 760, 760, 0, 0},
    // Band mode fed in bands top down.
    {"bands_p005", 1000, 900, 2, 0.05, 0, 4, 980, 880, 960, 860, 1, 80},
    {"bands_m012", 1000, 900, 0, -0.12, 3, 0, 990, 890, 900, 800, 0, 64},
    // Degenerate outputs: one pixel, one row, one column.
    {"one_pixel", 300, 200, 0, 0.1, 10, 10, 100, 100, 1, 1, 0, 0},
    {"one_row", 600, 400, 0, -0.1, 10, 10, 500, 300, 480, 1, 0, 0},
    {"one_column", 600, 400, 0, 0.1, 10, 10, 500, 300, 1, 380, 0, 0},
};

struct Case {
    Layout layout;
    Geometry geometry;
};

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Layout &f : kLayouts)
        for (const Geometry &g : kGeometries) cases.push_back({f, g});
    return cases;
}

void PrintTo(const Case &c, std::ostream *os) { *os << c.layout.name << "_" << c.geometry.name; }

// Feeds the same bands to a deskew object and collects the results and the
// output image, padding bytes included.
template <class Skew>
std::vector<long> RunBands(Skew &skew, const Case &c, std::vector<uint8_t> &page, std::vector<uint8_t> &out) {
    const Geometry &g = c.geometry;
    const long inBpr = RowBytes(c.layout, g.pageW) + g.pad;
    const long outBpr = RowBytes(c.layout, g.outW) + g.outPad;
    std::vector<long> results;
    results.push_back(skew.GetSendInLine(g.outH));
    const long outBand = g.outBand ? g.outBand : g.outH;
    const long calls = (g.outH + outBand - 1) / outBand;
    const long inBand = (g.pageH + calls - 1) / calls;
    long inRow = 0, outRow = 0;
    while (outRow < g.outH) {
        const long inRows = std::min(inBand, g.pageH - inRow);
        const long outRows = std::min(outBand, g.outH - outRow);
        tagIMAGE_SKEW_INFO in{page.data() + inRow * inBpr, g.pageW, inRows, inBpr};
        tagIMAGE_SKEW_INFO o{out.data() + outRow * outBpr, g.outW, outRows, outBpr};
        results.push_back(skew.DoDeskew(&in, &o));
        results.push_back(skew.GetSendInLine(outRows));
        inRow += inRows;
        outRow += outRows;
    }
    return results;
}

class SkewAgainstReference : public ::testing::TestWithParam<Case> {};

TEST_P(SkewAgainstReference, GivesTheSameResultsAndBytes) {
    const Case &c = GetParam();
    const Geometry &g = c.geometry;
    std::vector<uint8_t> page(size_t((RowBytes(c.layout, g.pageW) + g.pad) * g.pageH));
    std::mt19937 gen(unsigned(g.pageW * 31 + g.pageH + c.layout.bits));
    for (uint8_t &b : page) b = uint8_t(gen());
    // Outputs start as a pattern that neither kernel writes on its own, so
    // that a byte one of them leaves alone shows.
    const size_t outBytes = size_t((RowBytes(c.layout, g.outW) + g.outPad) * g.outH);
    std::vector<uint8_t> live(outBytes, 0xA5), frozen(outBytes, 0xA5);

    LOCATION_DATA loc{};
    loc.dAngle = g.angle;
    loc.lTop = g.top;
    loc.lLeft = g.left;
    loc.lWidth = g.width;
    loc.lHeight = g.height;
    loc.lRectWidth = g.outW;
    loc.lRectHeight = g.outH;
    Offsets(g, loc.lOffsetX, loc.lOffsetY);

    CSkew now(c.layout.type, c.layout.bits, &loc);
    reference::CSkew before(c.layout.type, c.layout.bits, &loc);
    std::vector<uint8_t> page2 = page;
    const std::vector<long> a = RunBands(now, c, page, live);
    const std::vector<long> b = RunBands(before, c, page2, frozen);
    EXPECT_EQ(a, b);
    // Every deskew call did its work (results alternate with the rows asked
    // for next), so the bytes compared are kernel output, not refusals.
    for (size_t i = 1; i < b.size(); i += 2) ASSERT_EQ(b[i], SK_DONE) << "call " << i / 2;
    ASSERT_EQ(live.size(), frozen.size());
    size_t firstDiff = 0;
    while (firstDiff < live.size() && live[firstDiff] == frozen[firstDiff]) ++firstDiff;
    EXPECT_EQ(firstDiff, live.size()) << "first differing byte " << firstDiff;
    EXPECT_EQ(now.RowsReceived(), before.RowsReceived());
    EXPECT_EQ(now.RowsProduced(), before.RowsProduced());
    EXPECT_EQ(page, page2) << "the input was written to";
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, SkewAgainstReference, ::testing::ValuesIn(AllCases()),
                         [](const auto &info) {
                             return std::string(info.param.layout.name) + "_" + info.param.geometry.name;
                         });

}  // namespace
