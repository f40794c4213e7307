// skew_test.cpp - the deskew object made by IPC_SKInit: kernel results at
// every depth against pixels worked out by hand, band mode against the
// whole image, the fill of points outside the image, the input rows a band
// needs, and the refusal of sizes and locations that do not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CSkew.h"
#include "ImagingInterfaces.h"

namespace {

// The pixel layouts the deskew object handles, as (data type, bits).
enum class Fmt { Bits1, Bits8, Bits24, S16, S48, XRGB };

SKDataType TypeOf(Fmt f) { return f == Fmt::XRGB ? SK_DATA_XRGB : SK_DATA_BY_BITS; }
uint8_t BitsOf(Fmt f) {
    switch (f) {
    case Fmt::Bits1: return 1;
    case Fmt::Bits8: return 8;
    case Fmt::Bits24: return 24;
    case Fmt::S16: return 16;
    case Fmt::S48: return 48;
    case Fmt::XRGB: return 32;
    }
    return 0;
}
int SamplesOf(Fmt f) { return f == Fmt::Bits24 || f == Fmt::S48 ? 3 : f == Fmt::XRGB ? 4 : 1; }
long RowBytesOf(Fmt f, long w) {
    switch (f) {
    case Fmt::Bits1: return (w + 7) / 8;
    case Fmt::Bits8: return w;
    case Fmt::Bits24: return 3 * w;
    case Fmt::S16: return 2 * w;
    case Fmt::S48: return 6 * w;
    case Fmt::XRGB: return 4 * w;
    }
    return 0;
}

// An image of one layout with a padded stride, exactly as large as its rows.
struct Image {
    Fmt fmt;
    long w, h, bpr;
    std::vector<uint8_t> data;

    Image(Fmt f, long width, long height, long pad = 2, uint8_t fill = 0)
        : fmt(f), w(width), h(height), bpr(RowBytesOf(f, width) + pad),
          data(static_cast<size_t>(bpr * height), fill) {}

    uint32_t Get(long x, long y, int s) const {
        const uint8_t *row = data.data() + y * bpr;
        switch (fmt) {
        case Fmt::Bits1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case Fmt::Bits8: return row[x];
        case Fmt::Bits24: return row[3 * x + s];
        case Fmt::XRGB: return row[4 * x + s];
        case Fmt::S16:
        case Fmt::S48: {
            uint16_t v;
            std::memcpy(&v, row + 2 * (x * SamplesOf(fmt) + s), 2);
            return v;
        }
        }
        return 0;
    }
    void Set(long x, long y, int s, uint32_t v) {
        uint8_t *row = data.data() + y * bpr;
        switch (fmt) {
        case Fmt::Bits1:
            if (v)
                row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            else
                row[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
            break;
        case Fmt::Bits8: row[x] = static_cast<uint8_t>(v); break;
        case Fmt::Bits24: row[3 * x + s] = static_cast<uint8_t>(v); break;
        case Fmt::XRGB: row[4 * x + s] = static_cast<uint8_t>(v); break;
        case Fmt::S16:
        case Fmt::S48: {
            const uint16_t u = static_cast<uint16_t>(v);
            std::memcpy(row + 2 * (x * SamplesOf(fmt) + s), &u, 2);
            break;
        }
        }
    }
    tagIMAGE_SKEW_INFO Info() { return {data.data(), w, h, bpr}; }
    // Rows [first, first + n) as a band of their own.
    tagIMAGE_SKEW_INFO Band(long first, long n) { return {data.data() + first * bpr, w, n, bpr}; }
};

LOCATION_DATA Location(double angle, long top, long left, long width, long height, long rectW, long rectH,
                       long offX = 0, long offY = 0) {
    LOCATION_DATA l{};
    l.dAngle = angle;
    l.lTop = top;
    l.lLeft = left;
    l.lWidth = width;
    l.lHeight = height;
    l.lRectWidth = rectW;
    l.lRectHeight = rectH;
    l.lOffsetX = offX;
    l.lOffsetY = offY;
    return l;
}

// A deskew object that is released however the test ends.
struct Deskewer {
    ISkew *obj = nullptr;
    Deskewer(Fmt f, LOCATION_DATA *loc) { EXPECT_EQ(IPC_SKInit(TypeOf(f), BitsOf(f), loc, &obj), IPC_SUCCESS); }
    ~Deskewer() { EXPECT_EQ(IPC_SKClose(obj), IPC_SUCCESS); }
};

// Each sample of a page as a linear function a*x + b*y + c of its position:
// interpolating such a page gives values that are easy to work out by hand.
struct Linear {
    double a, b, c;
};
void PaintLinear(Image &im, const std::vector<Linear> &f) {
    for (long y = 0; y < im.h; ++y)
        for (long x = 0; x < im.w; ++x)
            for (size_t s = 0; s < f.size(); ++s)
                im.Set(x, y, static_cast<int>(s), static_cast<uint32_t>(f[s].a * x + f[s].b * y + f[s].c));
}
// Bits set where (x + 2y) is a multiple of 3.
void PaintBits(Image &im) {
    for (long y = 0; y < im.h; ++y)
        for (long x = 0; x < im.w; ++x) im.Set(x, y, 0, (x + 2 * y) % 3 == 0);
}
void PaintNoise(Image &im, uint32_t maxValue, unsigned seed) {
    std::mt19937 gen(seed);
    for (long y = 0; y < im.h; ++y)
        for (long x = 0; x < im.w; ++x)
            for (int s = 0; s < SamplesOf(im.fmt); ++s) im.Set(x, y, s, gen() % (maxValue + 1));
}

std::vector<uint32_t> PixelOf(const Image &im, long x, long y) {
    std::vector<uint32_t> v;
    for (int s = 0; s < SamplesOf(im.fmt); ++s) v.push_back(im.Get(x, y, s));
    return v;
}

std::vector<uint32_t> FillOf(Fmt f) {
    switch (f) {
    case Fmt::Bits1: return {1};
    case Fmt::Bits8: return {255};
    case Fmt::Bits24: return {255, 255, 255};
    case Fmt::S16: return {65532};
    case Fmt::S48: return {65532, 65532, 65532};
    case Fmt::XRGB: return {0, 255, 255, 255};
    }
    return {};
}

// ---------------------------------------------------------------------------
// Angle 0: the output is the crop of the page, with the fill where the
// inside test of the layout excludes a pixel.

struct IdentityCase {
    const char *name;
    Fmt fmt;
    long pageW, pageH;
    long top, left, width, height;  // the location
    long outW, outH;
    // Output pixels [iLo, iHi) x [jLo, jHi) are copies of the page at
    // (left + i, top + j); the rest is the fill.
    long iLo, iHi, jLo, jHi;
};

class IdentityTest : public ::testing::TestWithParam<IdentityCase> {};
// Named in test listings by the case's name, not its bytes.
void PrintTo(const IdentityCase &c, std::ostream *os) { *os << c.name; }

TEST_P(IdentityTest, CropsThePageAndFillsWhatTheInsideTestExcludes) {
    const IdentityCase &c = GetParam();
    Image page(c.fmt, c.pageW, c.pageH);
    // Noise below the fill values, so that a fill is never a copy.
    PaintNoise(page, c.fmt == Fmt::Bits1 ? 1 : (c.fmt == Fmt::S16 || c.fmt == Fmt::S48) ? 60000 : 254, 7);
    if (c.fmt == Fmt::XRGB)
        for (long y = 0; y < page.h; ++y)
            for (long x = 0; x < page.w; ++x) page.Set(x, y, 0, 0x77);
    LOCATION_DATA loc = Location(0.0, c.top, c.left, c.width, c.height, c.outW, c.outH);
    Image out(c.fmt, c.outW, c.outH, 3, 0xA5);
    Deskewer d(c.fmt, &loc);
    tagIMAGE_SKEW_INFO in = page.Info(), o = out.Info();
    ASSERT_EQ(d.obj->DoDeskew(&in, &o), SK_DONE);
    for (long j = 0; j < c.outH; ++j)
        for (long i = 0; i < c.outW; ++i) {
            const bool copied = i >= c.iLo && i < c.iHi && j >= c.jLo && j < c.jHi;
            std::vector<uint32_t> want = copied ? PixelOf(page, c.left + i, c.top + j) : FillOf(c.fmt);
            if (copied && c.fmt == Fmt::XRGB) want[0] = 0;
            ASSERT_EQ(PixelOf(out, i, j), want) << "pixel " << i << "," << j;
        }
}

INSTANTIATE_TEST_SUITE_P(
    EveryDepth, IdentityTest,
    ::testing::Values(
        // A straight crop copies every pixel of the rectangle, its last
        // column and row included.
        IdentityCase{"grey_whole_page", Fmt::Bits8, 120, 110, 5, 7, 100, 100, 100, 100, 0, 100, 0, 100},
        IdentityCase{"colour_whole_page", Fmt::Bits24, 120, 110, 5, 7, 100, 100, 100, 100, 0, 100, 0, 100},
        // 1 bit runs band by band even at a non-zero corner.
        IdentityCase{"bits_band", Fmt::Bits1, 120, 110, 5, 7, 100, 100, 100, 100, 0, 100, 0, 100},
        // A rectangle reaching past the page stops at the page's last
        // column: columns 30 to 39 of a page 40 wide.
        IdentityCase{"grey_past_right_edge", Fmt::Bits8, 40, 30, 2, 30, 20, 10, 20, 10, 0, 10, 0, 10},
        IdentityCase{"colour_past_bottom_edge", Fmt::Bits24, 40, 30, 24, 3, 10, 20, 10, 20, 0, 10, 0, 6},
        // The double kernels take the location's box as the image: every
        // pixel is inside and copied.
        IdentityCase{"sample16", Fmt::S16, 23, 17, 0, 0, 23, 17, 23, 17, 0, 23, 0, 17},
        IdentityCase{"samples48", Fmt::S48, 23, 17, 0, 0, 23, 17, 23, 17, 0, 23, 0, 17},
        // xRGB counts the first row and column as inside too.
        IdentityCase{"xrgb", Fmt::XRGB, 23, 17, 0, 0, 23, 17, 23, 17, 0, 23, 0, 17}),
    [](const auto &info) { return std::string(info.param.name); });

// A narrow document tilted far enough that the first inside column of its
// lower output rows lies past the row's end (a slip cut off by the page's
// left edge). Location: angle 0.2, top 5, left 60, 100 x 300, rectangle
// 40 x 250; sine1024 = trunc(0.198669 * 1024) = 203, cosine1024 =
// trunc(0.980067 * 1024) = 1003. Output pixel (i, j) samples x = 60 * 1024 +
// 1003 i - 203 j, inside when x >= 60 * 1024, that is 1003 i >= 203 j:
// row 0 is inside throughout (y stays below 13), row 192 only at i = 39
// (39117 >= 38976), and from row 193 on no pixel of the 40 is inside.
TEST(SkewBounds, RowsWhoseInsidePartLiesPastTheirEndStayInTheirRow) {
    for (Fmt f : {Fmt::Bits8, Fmt::Bits24, Fmt::Bits1}) {
        SCOPED_TRACE(static_cast<int>(f));
        Image page(f, 200, 400, 2, 0);
        for (long y = 0; y < page.h; ++y)
            for (long x = 0; x < page.w; ++x)
                for (int s = 0; s < SamplesOf(f); ++s) page.Set(x, y, s, f == Fmt::Bits1 ? 0 : 100);
        LOCATION_DATA loc = Location(0.2, 5, 60, 100, 300, 40, 250);
        const long pad = 6;
        Image out(f, 40, 250, pad, 0xA5);
        Deskewer d(f, &loc);
        tagIMAGE_SKEW_INFO in = page.Info(), o = out.Info();
        ASSERT_EQ(d.obj->DoDeskew(&in, &o), SK_DONE);
        const std::vector<uint32_t> inside(SamplesOf(f), f == Fmt::Bits1 ? 0 : 100);
        for (long j = 0; j < 250; ++j) {
            for (long i = 0; i < 40; ++i) {
                const bool expectInside = j == 0 || (j == 192 && i == 39);
                const bool expectFill = j >= 193 || (j == 192 && i < 39);
                if (expectInside) {
                    ASSERT_EQ(PixelOf(out, i, j), inside) << i << "," << j;
                } else if (expectFill) {
                    ASSERT_EQ(PixelOf(out, i, j), FillOf(f)) << i << "," << j;
                }
            }
            // The bytes after each row's pixels are not the kernel's.
            for (long b = RowBytesOf(f, 40); b < out.bpr; ++b)
                ASSERT_EQ(out.data[j * out.bpr + b], 0xA5) << "row " << j << " byte " << b;
        }
    }
}

// ---------------------------------------------------------------------------
// A rotation of 0.1 radians. sin 0.1 = 0.0998334166, cos 0.1 = 0.9950041653;
// the fixed-point steps are sine1024 = trunc(102.23) = 102 and
// cosine1024 = trunc(1018.88) = 1018.

struct Spot {
    long i, j;
    std::vector<uint32_t> want;
};

struct RotationCase {
    const char *name;
    Fmt fmt;
    long pageW, pageH;
    LOCATION_DATA loc;
    long outW, outH;
    std::vector<Linear> paint;  // empty: the 1-bit pattern
    std::vector<Spot> spots;
};

class RotationTest : public ::testing::TestWithParam<RotationCase> {};
// Named in test listings by the case's name, not its bytes.
void PrintTo(const RotationCase &c, std::ostream *os) { *os << c.name; }

TEST_P(RotationTest, GivesTheHandWorkedPixels) {
    const RotationCase &c = GetParam();
    Image page(c.fmt, c.pageW, c.pageH);
    if (c.paint.empty())
        PaintBits(page);
    else
        PaintLinear(page, c.paint);
    if (c.fmt == Fmt::XRGB)
        for (long y = 0; y < page.h; ++y)
            for (long x = 0; x < page.w; ++x) page.Set(x, y, 0, 0x77);
    LOCATION_DATA loc = c.loc;
    Image out(c.fmt, c.outW, c.outH, 1, 0x5A);
    Deskewer d(c.fmt, &loc);
    tagIMAGE_SKEW_INFO in = page.Info(), o = out.Info();
    ASSERT_EQ(d.obj->DoDeskew(&in, &o), SK_DONE);
    for (const Spot &s : c.spots) EXPECT_EQ(PixelOf(out, s.i, s.j), s.want) << "pixel " << s.i << "," << s.j;
}

// Fixed-point cases: location at (top 1, left 1), 12 x 12, page 16 x 16, so
// output pixel (i, j) samples x = 1024 + 1018 i - 102 j, y = 1024 + 102 i +
// 1018 j (in 1/1024), inside for 1 <= xi < 12 and 1 <= yi < 12.
//  (3,2): x = 3874 -> xi 3, fx = 802 >> 2 = 200; y = 3366 -> yi 3, fy = 294 >> 2 = 73
//  (7,0): x = 8150 -> xi 7, fx = 982 >> 2 = 245; y = 1738 -> yi 1, fy = 714 >> 2 = 178
//  (7,7): x = 7436 -> xi 7, fx = 268 >> 2 = 67;  y = 8864 -> yi 8, fy = 672 >> 2 = 168
//  (0,7): x = 310 -> xi 0 < left: outside
// Grey page v = 10x + 3y:
//  (3,2): top (49*200 + 39*56) >> 8 = 46, bottom (52*200 + 42*56) >> 8 = 49,
//         value (49*73 + 46*183) >> 8 = 11995 >> 8 = 46
//  (7,0): top (83*245 + 73*11) >> 8 = 82, bottom (86*245 + 76*11) >> 8 = 85,
//         value (85*178 + 82*78) >> 8 = 21526 >> 8 = 84
//  (7,7): top (104*67 + 94*189) >> 8 = 96, bottom (107*67 + 97*189) >> 8 = 99,
//         value (99*168 + 96*88) >> 8 = 25080 >> 8 = 97
// Colour page G = 3x + 10y at (3,2): top (42*200 + 39*56) >> 8 = 41, bottom
// (52*200 + 49*56) >> 8 = 51, value (51*73 + 41*183) >> 8 = 43;
// B = 200 - 5x - 5y at (3,2): top (165*200 + 170*56) >> 8 = 166, bottom
// (160*200 + 165*56) >> 8 = 161, value (161*73 + 166*183) >> 8 = 164.
// Bits (set where (x + 2y) % 3 == 0), nearest pixel:
//  (1,0) -> (1,1) set; (2,0): x 3060, y 1228 -> (2,1) clear;
//  (4,3): x 4790, y 4486 -> (4,4) set; (5,3): x 5808, y 4588 -> (5,4) clear.
//
// Double cases: the page is the location's 12 x 12 box, offset x 1, y 0, so
// x = 1 + i cos - j sin, y = i sin + j cos; a linear page interpolates to
// its own function of (x, y).
//  (2,1): x = 2.8901749139, y = 1.1946709986
//  (0,3): x = 0.7004997501, y = 2.9850124958
//  (11,0): x = 11.9450458181 >= 11: the right neighbour is the pixel itself,
//          y = 1.0981675831
//  (12,0): xi 12 = width: outside; (5,12): y = 12.44 >= height: outside
// 16 bit, v = 1000x + 100y: (2,1) 2890.17 + 119.47 = 3009.64 -> 3009;
//  (0,3) 700.50 + 298.50 = 999.00 -> 999; (11,0) along y only:
//  v(11,1) + 100 * 0.0981676 = 11109.8 -> 11109.
// 48 bit adds s1 = 100x + 1000y + 5: (2,1) 289.02 + 1194.67 + 5 = 1488.69;
//  s2 = 60000 - 2000x - 1000y: (2,1) 60000 - 5780.35 - 1194.67 = 53024.98.
// xRGB, bytes 1..3 = 10x + 5y, 5x + 10y, 250 - 10x - 10y, inside for
// 0 <= x <= 11 and 0 <= y <= 11:
//  (2,1): 28.90 + 5.97 = 34.88; 14.45 + 11.95 = 26.40; 250 - 28.90 - 11.95 = 209.15
//  (0,3): 7.00 + 14.93 = 21.93; 3.50 + 29.85 = 33.35; 250 - 7.00 - 29.85 = 213.15
//  (0,0): x = 1, y = 0 is inside and is page pixel (1, 0): 10, 5, 240;
//  (11,1): x = 11.845 > 11 is not inside.
const double kA = 0.1;
INSTANTIATE_TEST_SUITE_P(
    EveryDepth, RotationTest,
    ::testing::Values(
        RotationCase{"grey", Fmt::Bits8, 16, 16, Location(kA, 1, 1, 12, 12, 8, 8), 8, 8, {{10, 3, 0}},
                     {{0, 0, {13}}, {3, 2, {46}}, {7, 0, {84}}, {7, 7, {97}}, {0, 7, {255}}}},
        RotationCase{"colour", Fmt::Bits24, 16, 16, Location(kA, 1, 1, 12, 12, 8, 8), 8, 8,
                     {{10, 3, 0}, {3, 10, 0}, {-5, -5, 200}},
                     {{0, 0, {13, 13, 190}}, {3, 2, {46, 43, 164}}, {0, 7, {255, 255, 255}}}},
        RotationCase{"bits", Fmt::Bits1, 16, 16, Location(kA, 1, 1, 12, 12, 8, 8), 6, 8, {},
                     {{1, 0, {1}}, {2, 0, {0}}, {4, 3, {1}}, {5, 3, {0}}, {3, 2, {1}}, {0, 7, {1}}}},
        RotationCase{"sample16", Fmt::S16, 12, 12, Location(kA, 0, 0, 12, 12, 13, 13, 1, 0), 13, 13,
                     {{1000, 100, 0}},
                     {{0, 0, {1000}}, {2, 1, {3009}}, {0, 3, {999}}, {11, 0, {11109}}, {12, 0, {65532}},
                      {5, 12, {65532}}}},
        RotationCase{"samples48", Fmt::S48, 12, 12, Location(kA, 0, 0, 12, 12, 13, 13, 1, 0), 13, 13,
                     {{1000, 100, 0}, {100, 1000, 5}, {-2000, -1000, 60000}},
                     {{2, 1, {3009, 1488, 53024}}, {12, 0, {65532, 65532, 65532}}}},
        RotationCase{"xrgb", Fmt::XRGB, 12, 12, Location(kA, 0, 0, 12, 12, 13, 13, 1, 0), 13, 13,
                     {{0, 0, 0}, {10, 5, 0}, {5, 10, 0}, {-10, -10, 250}},
                     {{2, 1, {0, 34, 26, 209}}, {0, 3, {0, 21, 33, 213}}, {0, 0, {0, 10, 5, 240}},
                      {11, 1, {0, 255, 255, 255}}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SkewBits, WritesOnlyTheBitsOfItsColumns) {
    // Output 6 pixels wide: bits 6 and 7 of every byte are the caller's.
    Image page(Fmt::Bits1, 16, 16);
    PaintBits(page);
    LOCATION_DATA loc = Location(kA, 1, 1, 12, 12, 6, 8);
    Image out(Fmt::Bits1, 6, 8, 0, 0x02);
    Deskewer d(Fmt::Bits1, &loc);
    tagIMAGE_SKEW_INFO in = page.Info(), o = out.Info();
    ASSERT_EQ(d.obj->DoDeskew(&in, &o), SK_DONE);
    for (long j = 0; j < 8; ++j) EXPECT_EQ(out.data[j] & 0x03, 0x02) << "row " << j;
}

// ---------------------------------------------------------------------------
// Band mode.

// Feeds the page to a deskew object band by band: each output band of
// `outStep` rows gets the input rows GetSendInLine asks for. Where those
// rows are already in (a row of input serves more than one output row), the
// output band grows until it needs new input, as a caller must do.
Image RunInBands(Fmt f, LOCATION_DATA *loc, Image &page, long outW, long outH, long outStep) {
    Image out(f, outW, outH, 1, 0x33);
    Deskewer d(f, loc);
    long fed = 0;
    for (long produced = 0; produced < outH;) {
        long n = std::min(outStep, outH - produced);
        long k = d.obj->GetSendInLine(n);
        while (k <= 0 && produced + n < outH) k = d.obj->GetSendInLine(++n);
        EXPECT_GT(k, 0) << "at output row " << produced;
        EXPECT_LE(fed + k, page.h);
        if (k <= 0 || fed + k > page.h) break;
        tagIMAGE_SKEW_INFO in = page.Band(fed, k);
        tagIMAGE_SKEW_INFO o = {out.data.data() + produced * out.bpr, outW, n, out.bpr};
        EXPECT_EQ(d.obj->DoDeskew(&in, &o), SK_DONE);
        fed += k;
        produced += n;
    }
    return out;
}

Image RunOnce(Fmt f, LOCATION_DATA *loc, Image &page, long outW, long outH) {
    Image out(f, outW, outH, 1, 0x33);
    Deskewer d(f, loc);
    tagIMAGE_SKEW_INFO in = page.Info(), o = out.Info();
    EXPECT_EQ(d.obj->DoDeskew(&in, &o), SK_DONE);
    return out;
}

struct BandCase {
    const char *name;
    Fmt fmt;
    double angle;
};

class BandTest : public ::testing::TestWithParam<BandCase> {};
// Named in test listings by the case's name, not its bytes.
void PrintTo(const BandCase &c, std::ostream *os) { *os << c.name; }

// A 30 x 30 rectangle tilted by the angle inside a 36 x 36 page, offsets
// as the service sets them (x by the height for a positive angle, y by the
// width for a negative one).
TEST_P(BandTest, BandsGiveTheImageOfOneBand) {
    const BandCase &c = GetParam();
    const long rect = 30;
    const long off = static_cast<long>(rect * std::sin(std::fabs(c.angle)));
    LOCATION_DATA loc = Location(c.angle, 0, 0, 36, 36, rect, rect, c.angle > 0 ? off : 0, c.angle > 0 ? 0 : off);
    Image page(c.fmt, 36, 36);
    PaintNoise(page, c.fmt == Fmt::Bits1 ? 1 : (c.fmt == Fmt::S16 || c.fmt == Fmt::S48) ? 65000 : 255, 11);
    const Image once = RunOnce(c.fmt, &loc, page, rect, rect);
    for (long step : {1L, 4L, 7L}) {
        const Image banded = RunInBands(c.fmt, &loc, page, rect, rect, step);
        EXPECT_EQ(banded.data, once.data) << "output bands of " << step << " rows";
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKernel, BandTest,
    ::testing::Values(BandCase{"grey_plus", Fmt::Bits8, 0.1}, BandCase{"grey_minus", Fmt::Bits8, -0.1},
                      BandCase{"colour_plus", Fmt::Bits24, 0.1}, BandCase{"colour_minus", Fmt::Bits24, -0.1},
                      BandCase{"bits_plus", Fmt::Bits1, 0.1}, BandCase{"bits_minus", Fmt::Bits1, -0.1},
                      BandCase{"sample16_plus", Fmt::S16, 0.1}, BandCase{"samples48_minus", Fmt::S48, -0.1},
                      BandCase{"xrgb_plus", Fmt::XRGB, 0.1}, BandCase{"xrgb_minus", Fmt::XRGB, -0.1}),
    [](const auto &info) { return std::string(info.param.name); });

// Whole-image mode (a non-zero corner) on a page and band mode (corner 0) on
// the page cut at that corner sample the same pixels.
TEST(SkewBands, BandModeOnTheCutPageMatchesWholeImageMode) {
    for (Fmt f : {Fmt::Bits8, Fmt::Bits24}) {
        Image page(f, 50, 48);
        PaintNoise(page, 255, 3);
        const long top = 4, left = 6;
        Image cut(f, 50 - left, 48 - top);
        for (long y = 0; y < cut.h; ++y)
            for (long x = 0; x < cut.w; ++x)
                for (int s = 0; s < SamplesOf(f); ++s) cut.Set(x, y, s, page.Get(x + left, y + top, s));
        LOCATION_DATA whole = Location(0.1, top, left, 36, 36, 30, 30, 2, 0);
        LOCATION_DATA band = Location(0.1, 0, 0, 36, 36, 30, 30, 2, 0);
        const Image a = RunOnce(f, &whole, page, 30, 30);
        EXPECT_EQ(RunOnce(f, &band, cut, 30, 30).data, a.data);
        EXPECT_EQ(RunInBands(f, &band, cut, 30, 30, 6).data, a.data);
    }
}

// An output written over its own input (a caller deskewing in place) still
// reads the rows as they came, band by band as in one band.
TEST(SkewBands, InPlaceOutputReadsTheOriginalRows) {
    Image page(Fmt::Bits8, 36, 36);
    PaintNoise(page, 254, 9);
    LOCATION_DATA loc = Location(0.1, 0, 0, 36, 36, 30, 30, 2, 0);
    const Image apart = RunOnce(Fmt::Bits8, &loc, page, 30, 30);
    Deskewer d(Fmt::Bits8, &loc);
    tagIMAGE_SKEW_INFO in = page.Info(), o = {page.data.data(), 30, 30, page.bpr};
    ASSERT_EQ(d.obj->DoDeskew(&in, &o), SK_DONE);
    for (long j = 0; j < 30; ++j)
        for (long i = 0; i < 30; ++i)
            ASSERT_EQ(page.data[j * page.bpr + i], apart.data[j * apart.bpr + i]) << i << "," << j;
}

// A first band shorter than the carried rows goes to the end of the carry
// buffer, below zero rows; the next band still lines up.
TEST(SkewBands, FirstBandShorterThanTheCarry) {
    Image page(Fmt::Bits8, 20, 12);
    PaintNoise(page, 254, 5);
    LOCATION_DATA loc = Location(0.0, 0, 0, 20, 12, 20, 10);  // carry: trunc(19 * 0 + 3) = 3 rows
    const Image once = RunOnce(Fmt::Bits8, &loc, page, 20, 10);
    Image out(Fmt::Bits8, 20, 10, 1, 0x33);
    Deskewer d(Fmt::Bits8, &loc);
    tagIMAGE_SKEW_INFO in1 = page.Band(0, 2), o1 = {out.data.data(), 20, 1, out.bpr};
    ASSERT_EQ(d.obj->DoDeskew(&in1, &o1), SK_DONE);
    tagIMAGE_SKEW_INFO in2 = page.Band(2, 10), o2 = {out.data.data() + out.bpr, 20, 9, out.bpr};
    ASSERT_EQ(d.obj->DoDeskew(&in2, &o2), SK_DONE);
    EXPECT_EQ(out.data, once.data);
    // Upright, every pixel is a copy of the page, the last column too.
    EXPECT_EQ(out.data[5 * out.bpr + 3], page.data[5 * page.bpr + 3]);
    EXPECT_EQ(out.data[9 * out.bpr + 19], page.data[9 * page.bpr + 19]);
}

// Tilted the other way, a short first band puts zero rows in the carry
// above the page's top. Angle -0.1: sine1024 = -102, cosine1024 = 1018;
// carry trunc(19 * 0.0998 + 3) = 4 rows. Output row 1 samples y = 1018 -
// 102 i (1/1024), above the page from i = 10 on: those pixels are 255 in
// one band and must be in bands, not the zeros of the carry.
TEST(SkewBands, ShortFirstBandKeepsTheRowsAboveThePageOutside) {
    for (Fmt f : {Fmt::Bits8, Fmt::Bits24}) {
        SCOPED_TRACE(static_cast<int>(f));
        Image page(f, 20, 12);
        PaintNoise(page, 200, 5);
        LOCATION_DATA loc = Location(-0.1, 0, 0, 20, 12, 20, 10);
        const Image once = RunOnce(f, &loc, page, 20, 10);
        for (long i = 10; i < 20; ++i) ASSERT_EQ(PixelOf(once, i, 1), FillOf(f)) << i;
        Image out(f, 20, 10, 1, 0x33);
        Deskewer d(f, &loc);
        tagIMAGE_SKEW_INFO in1 = page.Band(0, 2), o1 = {out.data.data(), 20, 1, out.bpr};
        ASSERT_EQ(d.obj->DoDeskew(&in1, &o1), SK_DONE);
        tagIMAGE_SKEW_INFO in2 = page.Band(2, 10), o2 = {out.data.data() + out.bpr, 20, 9, out.bpr};
        ASSERT_EQ(d.obj->DoDeskew(&in2, &o2), SK_DONE);
        for (long i = 10; i < 20; ++i) EXPECT_EQ(PixelOf(out, i, 1), FillOf(f)) << i;
        EXPECT_EQ(out.data, once.data);
    }
}

// ---------------------------------------------------------------------------
// Construction and GetSendInLine.

TEST(SkewSetUp, CarryRowsAndFixedPointStepsTruncate) {
    LOCATION_DATA a = Location(0.01, 0, 0, 100, 100, 1001, 100);
    CSkew plus(SK_DATA_BY_BITS, 8, &a);
    EXPECT_EQ(plus.CarryRows(), 12u);  // trunc(1000 * 0.0099998 + 3)
    EXPECT_EQ(plus.Sine1024(), 10);    // trunc(10.24)
    EXPECT_EQ(plus.Cosine1024(), 1023);
    LOCATION_DATA b = Location(-0.01, 0, 0, 100, 100, 1001, 100);
    CSkew minus(SK_DATA_BY_BITS, 8, &b);
    EXPECT_EQ(minus.CarryRows(), 12u);
    EXPECT_EQ(minus.Sine1024(), -10);  // toward zero, not -11
}

TEST(SkewSetUp, SendInLineOnAFreshObject) {
    struct Case {
        LOCATION_DATA loc;
        long n, want;
    };
    const Case cases[] = {
        // Upright: n + 1 rows, until n reaches lRectHeight (40) ...
        {Location(0, 0, 0, 50, 50, 30, 40), 0, 1},
        {Location(0, 0, 0, 50, 50, 30, 40), 10, 11},
        {Location(0, 0, 0, 50, 50, 30, 40), 39, 40},
        {Location(0, 0, 0, 50, 50, 30, 40), 40, 50},
        // ... or n + 1 passes lHeight (20).
        {Location(0, 0, 0, 50, 20, 30, 40), 19, 20},
        {Location(0, 0, 0, 50, 20, 30, 40), 20, 20},
        // A negative n is a huge unsigned row: the rest of the page.
        {Location(0, 0, 0, 50, 50, 30, 40), -3, 50},
        // Tilted by 0.1, 30 wide: trunc(4 * 0.9950042 + 29 * 0.0998334) + 2
        // = trunc(6.875) + 2 = 8; with lOffsetY 3 it is 11.
        {Location(0.1, 0, 0, 50, 50, 30, 40), 5, 8},
        {Location(0.1, 0, 0, 50, 50, 30, 40, 0, 3), 5, 11},
        // A negative angle adds no width term: trunc(4 * 0.9950042) + 2 = 5.
        {Location(-0.1, 0, 0, 50, 50, 30, 40), 5, 5},
    };
    for (const Case &c : cases) {
        LOCATION_DATA loc = c.loc;
        CSkew s(SK_DATA_BY_BITS, 8, &loc);
        EXPECT_EQ(s.GetSendInLine(c.n), c.want) << "n " << c.n << " angle " << c.loc.dAngle;
    }
}

TEST(SkewSetUp, SendInLineCountsFromTheRowsAlreadyDone) {
    Image page(Fmt::Bits8, 20, 50);
    LOCATION_DATA loc = Location(0, 0, 0, 20, 50, 20, 40);
    Deskewer d(Fmt::Bits8, &loc);
    Image out(Fmt::Bits8, 20, 5);
    tagIMAGE_SKEW_INFO in = page.Band(0, 10), o = out.Info();
    ASSERT_EQ(d.obj->DoDeskew(&in, &o), SK_DONE);
    // 10 rows in, 5 out: output rows 5..14 need input rows up to 15, so 6
    // more (trunc(14) + 2 - 10).
    EXPECT_EQ(d.obj->GetSendInLine(10), 6);
    // Rows 5..34 end at lRectHeight: the rest of the page, 40 rows.
    EXPECT_EQ(d.obj->GetSendInLine(35), 40);
}

TEST(SkewSetUp, WholeImageCallsLeaveTheCounters) {
    Image page(Fmt::Bits8, 30, 30);
    LOCATION_DATA loc = Location(0, 2, 2, 20, 20, 20, 20);
    Deskewer d(Fmt::Bits8, &loc);
    Image out(Fmt::Bits8, 20, 20);
    tagIMAGE_SKEW_INFO in = page.Info(), o = out.Info();
    ASSERT_EQ(d.obj->DoDeskew(&in, &o), SK_DONE);
    EXPECT_EQ(d.obj->GetSendInLine(3), 4);  // as on a fresh object
}

// ---------------------------------------------------------------------------
// Arguments that do not fit: refused, the output untouched.

struct RefusalCase {
    const char *name;
    Fmt fmt;
    SKDataType type;
    uint8_t bits;
    LOCATION_DATA loc;
    // Changes to the 8 x 8 input and output records.
    long inW, inLines, inBpr, outW, outLines, outBpr;
    bool nullIn;
    long want;
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};
// Named in test listings by the case's name, not its bytes.
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

TEST_P(RefusalTest, IsRefusedWithoutWriting) {
    const RefusalCase &c = GetParam();
    Image page(c.fmt, 8, 8, 0);
    Image out(c.fmt, 8, 8, 0, 0xC3);
    const std::vector<uint8_t> before = out.data;
    LOCATION_DATA loc = c.loc;
    ISkew *s = nullptr;
    ASSERT_EQ(IPC_SKInit(c.type, c.bits, &loc, &s), IPC_SUCCESS);
    tagIMAGE_SKEW_INFO in = {c.nullIn ? nullptr : page.data.data(), c.inW, c.inLines, c.inBpr};
    tagIMAGE_SKEW_INFO o = {out.data.data(), c.outW, c.outLines, c.outBpr};
    EXPECT_EQ(s->DoDeskew(&in, &o), c.want);
    EXPECT_EQ(out.data, before);
    EXPECT_EQ(IPC_SKClose(s), IPC_SUCCESS);
}

const LOCATION_DATA kBand = Location(0, 0, 0, 8, 8, 8, 8);
const LOCATION_DATA kWhole = Location(0, 1, 1, 6, 6, 6, 6);
INSTANTIATE_TEST_SUITE_P(
    Refused, RefusalTest,
    ::testing::Values(
        RefusalCase{"depth_32_by_bits", Fmt::XRGB, SK_DATA_BY_BITS, 32, kBand, 8, 8, 32, 8, 8, 32, false, 2},
        RefusalCase{"depth_above_48", Fmt::S48, SK_DATA_BY_BITS, 64, kBand, 8, 8, 48, 8, 8, 48, false, 2},
        RefusalCase{"data_type_2", Fmt::Bits8, static_cast<SKDataType>(2), 8, kBand, 8, 8, 8, 8, 8, 8, false, 2},
        RefusalCase{"band_of_no_rows", Fmt::Bits8, SK_DATA_BY_BITS, 8, kBand, 8, 0, 8, 8, 8, 8, false, 1},
        RefusalCase{"band_of_no_row_bytes", Fmt::Bits8, SK_DATA_BY_BITS, 8, kBand, 8, 8, 0, 8, 8, 8, false, 1},
        RefusalCase{"whole_page_without_data", Fmt::Bits8, SK_DATA_BY_BITS, 8, kWhole, 8, 8, 8, 8, 8, 8, true, 2},
        RefusalCase{"band_without_data", Fmt::Bits8, SK_DATA_BY_BITS, 8, kBand, 8, 8, 8, 8, 8, 8, true, 2},
        // Rows shorter than the pixels they claim.
        RefusalCase{"input_rows_too_short", Fmt::Bits24, SK_DATA_BY_BITS, 24, kWhole, 8, 2, 20, 6, 6, 24, false, 2},
        RefusalCase{"output_rows_too_short", Fmt::Bits24, SK_DATA_BY_BITS, 24, kWhole, 8, 8, 24, 8, 8, 20, false,
                    2},
        RefusalCase{"sample_rows_too_short", Fmt::S16, SK_DATA_BY_BITS, 16, kBand, 8, 8, 15, 8, 8, 16, false, 2},
        RefusalCase{"negative_output_rows", Fmt::Bits8, SK_DATA_BY_BITS, 8, kWhole, 8, 8, 8, 8, -1, 8, false, 2},
        RefusalCase{"negative_input_width", Fmt::Bits8, SK_DATA_BY_BITS, 8, kBand, -8, 8, 8, 8, 8, 8, false, 2},
        // A rectangle starting left of the page would read before it.
        RefusalCase{"left_of_the_page", Fmt::Bits8, SK_DATA_BY_BITS, 8, Location(0, 0, -3, 8, 8, 8, 8), 8, 8, 8,
                    8, 8, 8, false, 2},
        RefusalCase{"above_the_page", Fmt::Bits1, SK_DATA_BY_BITS, 1, Location(0, -2, 0, 8, 8, 8, 8), 8, 8, 1, 8,
                    8, 1, false, 2},
        // Offsets whose fixed-point position no long holds.
        RefusalCase{"offset_out_of_range", Fmt::Bits8, SK_DATA_BY_BITS, 8,
                    Location(0, 1, 1, 6, 6, 6, 6, 1L << 55, 0), 8, 8, 8, 8, 8, 8, false, 2},
        RefusalCase{"angle_not_a_number", Fmt::Bits8, SK_DATA_BY_BITS, 8, Location(NAN, 1, 1, 6, 6, 6, 6), 8, 8,
                    8, 8, 8, 8, false, 2},
        // An angle past half a turn gives a negative carry height.
        RefusalCase{"carry_below_one_row", Fmt::Bits8, SK_DATA_BY_BITS, 8, Location(4.0, 0, 0, 8, 8, 100, 8), 8,
                    8, 8, 8, 8, 8, false, 2},
        RefusalCase{"carry_beyond_any_page", Fmt::Bits8, SK_DATA_BY_BITS, 8,
                    Location(0.5, 0, 0, 8, 8, 1L << 40, 8), 8, 8, 8, 8, 8, 8, false, 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SkewRefusals, NullArgumentsAndNullLocation) {
    LOCATION_DATA loc = kBand;
    Deskewer d(Fmt::Bits8, &loc);
    Image page(Fmt::Bits8, 8, 8);
    tagIMAGE_SKEW_INFO in = page.Info();
    EXPECT_EQ(d.obj->DoDeskew(nullptr, &in), SK_BAD_ARGUMENT);
    EXPECT_EQ(d.obj->DoDeskew(&in, nullptr), SK_BAD_ARGUMENT);
    Deskewer none(Fmt::Bits8, nullptr);
    tagIMAGE_SKEW_INFO o = page.Info();
    EXPECT_EQ(none.obj->DoDeskew(&in, &o), SK_BAD_ARGUMENT);
    EXPECT_EQ(none.obj->GetSendInLine(5), 0);
}

TEST(SkewRefusals, XrgbRunsWithAnyBitsValue) {
    Image page(Fmt::XRGB, 8, 8);
    Image out(Fmt::XRGB, 8, 8);
    LOCATION_DATA loc = kBand;
    for (uint8_t bits : {0, 7, 32, 200}) {
        ISkew *s = nullptr;
        ASSERT_EQ(IPC_SKInit(SK_DATA_XRGB, bits, &loc, &s), IPC_SUCCESS);
        tagIMAGE_SKEW_INFO in = page.Info(), o = out.Info();
        EXPECT_EQ(s->DoDeskew(&in, &o), SK_DONE) << int(bits);
        EXPECT_EQ(IPC_SKClose(s), IPC_SUCCESS);
    }
}

TEST(SkewRefusals, ABandOfAnotherRowLengthCannotFollowTheCarry) {
    Image page(Fmt::Bits8, 8, 16, 0);
    LOCATION_DATA loc = Location(0, 0, 0, 8, 16, 8, 16);
    Deskewer d(Fmt::Bits8, &loc);
    Image out(Fmt::Bits8, 8, 16, 0);
    tagIMAGE_SKEW_INFO in1 = page.Band(0, 8), o1 = {out.data.data(), 8, 7, 8};
    ASSERT_EQ(d.obj->DoDeskew(&in1, &o1), SK_DONE);
    // The same bytes read as 4 rows of 16 bytes.
    tagIMAGE_SKEW_INFO in2 = {page.data.data() + 64, 8, 4, 16}, o2 = {out.data.data() + 56, 8, 7, 8};
    EXPECT_EQ(d.obj->DoDeskew(&in2, &o2), SK_BAD_ARGUMENT);
}

TEST(SkewRefusals, AllocationFailureKeepsTheCounters) {
    // 3 carry rows of 2^31 bytes are beyond any movable-memory block, so the
    // carry buffer cannot be made; no input byte is read.
    uint8_t tiny[16] = {};
    Image out(Fmt::Bits8, 8, 4);
    LOCATION_DATA loc = Location(0, 0, 0, 8, 8, 8, 8);
    Deskewer d(Fmt::Bits8, &loc);
    tagIMAGE_SKEW_INFO in = {tiny, 8, 1, 1L << 31}, o = out.Info();
    EXPECT_EQ(d.obj->DoDeskew(&in, &o), SK_NO_MEMORY);
    EXPECT_EQ(d.obj->GetSendInLine(3), 4);  // nothing counted
    Image page(Fmt::Bits8, 8, 8);
    tagIMAGE_SKEW_INFO good = page.Info();
    EXPECT_EQ(d.obj->DoDeskew(&good, &o), SK_DONE);
}

TEST(SkewExports, InitAndCloseResults) {
    LOCATION_DATA loc = kBand;
    EXPECT_EQ(IPC_SKInit(SK_DATA_BY_BITS, 8, &loc, nullptr), IPC_BAD_PARAMETER);
    EXPECT_EQ(IPC_SKClose(nullptr), IPC_SUCCESS);
    // Any type and depth is accepted at creation; DoDeskew refuses later.
    ISkew *s = nullptr;
    EXPECT_EQ(IPC_SKInit(static_cast<SKDataType>(9), 99, &loc, &s), IPC_SUCCESS);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(IPC_SKClose(s), IPC_SUCCESS);
}

}  // namespace

namespace {

// Callers in other libraries reach the operations by vtable slot: slot 0
// must be GetSendInLine and slot 1 DoDeskew.
TEST(SkewExports, VtableSlotsKeepTheirOrder) {
    LOCATION_DATA loc = Location(0, 0, 0, 50, 50, 30, 40);
    ISkew *s = nullptr;
    ASSERT_EQ(IPC_SKInit(SK_DATA_BY_BITS, 8, &loc, &s), IPC_SUCCESS);
    void **slots = *reinterpret_cast<void ***>(s);
    auto sendInLine = reinterpret_cast<long (*)(ISkew *, long)>(slots[0]);
    auto doDeskew = reinterpret_cast<long (*)(ISkew *, tagIMAGE_SKEW_INFO *, tagIMAGE_SKEW_INFO *)>(slots[1]);
    EXPECT_EQ(sendInLine(s, 10), 11);
    EXPECT_EQ(doDeskew(s, nullptr, nullptr), SK_BAD_ARGUMENT);
    EXPECT_EQ(IPC_SKClose(s), IPC_SUCCESS);
}

}  // namespace
