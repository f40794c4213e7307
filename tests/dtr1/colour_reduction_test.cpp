// colour_reduction_test.cpp - the colour-reduction object made by
// IPC_CRInit on small images of known colours: the palette it builds (plain
// colours, reserved black and white, dropped rare entries), the reduction
// of pixels through it, the counted area, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "CColReduction.h"
#include "ImagingInterfaces.h"

namespace {

struct Rgb {
    long r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream &operator<<(std::ostream &os, const Rgb &c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// A colour image in one channel order, rows padded by two bytes.
struct ColourImage {
    short order;
    long w, h, bpp, bpr;
    std::vector<uint8_t> data;
    ColourImage(short channelOrder, long width, long height)
        : order(channelOrder), w(width), h(height), bpp(channelOrder == CR_ORDER_XRGB ? 4 : 3),
          bpr(width * bpp + 2), data(static_cast<size_t>(bpr * height), 0xEE) {}
    uint8_t *At(long x, long y) { return data.data() + y * bpr + x * bpp; }
    void Set(long x, long y, Rgb c) {
        uint8_t *p = At(x, y);
        const int r = order == CR_ORDER_BGR ? 2 : order == CR_ORDER_XRGB ? 1 : 0;
        const int b = order == CR_ORDER_BGR ? 0 : order == CR_ORDER_XRGB ? 3 : 2;
        p[r] = static_cast<uint8_t>(c.r);
        p[order == CR_ORDER_XRGB ? 2 : 1] = static_cast<uint8_t>(c.g);
        p[b] = static_cast<uint8_t>(c.b);
    }
    Rgb Get(long x, long y) {
        uint8_t *p = At(x, y);
        if (order == CR_ORDER_BGR) return {p[2], p[1], p[0]};
        if (order == CR_ORDER_XRGB) return {p[1], p[2], p[3]};
        return {p[0], p[1], p[2]};
    }
    // Pixels in reading order take the colours of the list, each `count` times.
    void Paint(const std::vector<std::pair<Rgb, long>> &runs) {
        long n = 0;
        for (const auto &[c, count] : runs)
            for (long k = 0; k < count; ++k, ++n) Set(n % w, n / w, c);
    }
    tagCS_IMAGE_INFO Info(long bits = 24) { return {data.data(), w, h, bpr, bits}; }
};

tagDEC_AREA WholeOf(long w, long h) { return {{0, 0}, {0, 0}, {w - 1, h - 1}, {w - 1, h - 1}}; }

long CellOf(Rgb c) { return ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3); }

struct Reducer {
    IColReduction *obj = nullptr;
    Reducer(long colours, long dark, long light, double share, double radius) {
        EXPECT_EQ(IPC_CRInit(colours, dark, light, share, radius, &obj), IPC_SUCCESS);
    }
    ~Reducer() { EXPECT_EQ(IPC_CRClose(obj), IPC_SUCCESS); }
    CColReduction &impl() { return *static_cast<CColReduction *>(obj); }
    Rgb Entry(long k) {
        const long *e = impl().PaletteEntry(k);
        return e ? Rgb{e[0], e[1], e[2]} : Rgb{-1, -1, -1};
    }
};

const Rgb kRed = {200, 40, 40};
const Rgb kBlue = {30, 90, 220};

// ---------------------------------------------------------------------------

class TwoColoursTest : public ::testing::TestWithParam<short> {};

TEST_P(TwoColoursTest, PaletteIsTheTwoColoursAndTheImageStays) {
    ColourImage im(GetParam(), 5, 4);
    im.Paint({{kRed, 12}, {kBlue, 8}});
    // Byte 0 of a four-byte pixel is not a colour and must survive.
    if (im.order == CR_ORDER_XRGB)
        for (long n = 0; n < 20; ++n) im.At(n % 5, n / 5)[0] = 0x42;
    const std::vector<uint8_t> before = im.data;
    Reducer cr(8, -1, -1, 0, 0);
    tagCS_IMAGE_INFO info = im.Info();
    ASSERT_EQ(cr.obj->CreateColorPalette(&info, im.order, WholeOf(5, 4)), CR_DONE);
    EXPECT_EQ(cr.impl().Colours(), 2);
    // The more frequent colour is entry 1.
    EXPECT_EQ(cr.Entry(1), kRed);
    EXPECT_EQ(cr.Entry(2), kBlue);
    EXPECT_EQ(cr.impl().PixelCount(), 20);
    // Two non-empty cells: pow(2 * 2048 / 8, 1/3) / sqrt(2) * 0.0625.
    EXPECT_NEAR(cr.impl().Radius(), 8.0 / std::sqrt(2.0) * 0.0625, 1e-9);
    ASSERT_EQ(cr.obj->DoColorReduction(&info, im.order), CR_DONE);
    EXPECT_EQ(im.data, before);
}

INSTANTIATE_TEST_SUITE_P(EveryChannelOrder, TwoColoursTest,
                         ::testing::Values(CR_ORDER_RGB, CR_ORDER_BGR, CR_ORDER_XRGB),
                         [](const auto &info) { return "order" + std::to_string(info.param); });

TEST(ColourReduction, UnseenColoursTakeTheNearestEntryLowerOnATie) {
    ColourImage im(CR_ORDER_RGB, 5, 4);
    im.Paint({{kRed, 12}, {kBlue, 8}});
    Reducer cr(8, -1, -1, 0, 0);
    tagCS_IMAGE_INFO info = im.Info();
    ASSERT_EQ(cr.obj->CreateColorPalette(&info, CR_ORDER_RGB, WholeOf(5, 4)), CR_DONE);
    // Compared as cells with the palette shifted right by 3: red (25,5,5),
    // blue (3,11,27).
    ColourImage other(CR_ORDER_RGB, 3, 1);
    other.Set(0, 0, {120, 60, 120});  // cell (15,7,15): 100+4+100 = 204 to red, 144+16+144 = 304 to blue
    other.Set(1, 0, {112, 64, 128});  // cell (14,8,16): 121+9+121 = 251 to both: the lower entry, red
    other.Set(2, 0, {24, 100, 200});  // cell (3,12,25): 484+49+400 to red, 0+1+4 to blue
    tagCS_IMAGE_INFO oi = other.Info();
    ASSERT_EQ(cr.obj->DoColorReduction(&oi, CR_ORDER_RGB), CR_DONE);
    EXPECT_EQ(other.Get(0, 0), kRed);
    EXPECT_EQ(other.Get(1, 0), kRed);
    EXPECT_EQ(other.Get(2, 0), kBlue);
    // The map keeps what the search found.
    EXPECT_EQ(cr.impl().MapEntry(CellOf({120, 60, 120})), 1);
    EXPECT_EQ(cr.impl().MapEntry(CellOf({24, 100, 200})), 2);
}

TEST(ColourReduction, DarkLimitReservesBlack) {
    ColourImage im(CR_ORDER_RGB, 4, 4);
    // 40 >> 3 = 5: cells with every channel at most 5 are dark.
    im.Paint({{{40, 40, 40}, 4}, {{47, 20, 0}, 2}, {{48, 0, 0}, 2}, {kBlue, 8}});
    Reducer cr(8, 40, -1, 0, 0.5);
    tagCS_IMAGE_INFO info = im.Info();
    ASSERT_EQ(cr.obj->CreateColorPalette(&info, CR_ORDER_RGB, WholeOf(4, 4)), CR_DONE);
    EXPECT_EQ(cr.Entry(1), (Rgb{0, 0, 0}));
    EXPECT_EQ(cr.impl().MapEntry(CellOf({40, 40, 40})), 1);
    EXPECT_EQ(cr.impl().MapEntry(CellOf({0, 0, 0})), 1);  // empty cells too
    EXPECT_NE(cr.impl().MapEntry(CellOf({48, 0, 0})), 1);
    // Blue (8 pixels) then (48,0,0) follow the reserved entry.
    EXPECT_EQ(cr.impl().Colours(), 3);
    EXPECT_EQ(cr.Entry(2), kBlue);
    EXPECT_EQ(cr.Entry(3), (Rgb{48, 0, 0}));
    ASSERT_EQ(cr.obj->DoColorReduction(&info, CR_ORDER_RGB), CR_DONE);
    EXPECT_EQ(im.Get(0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(im.Get(1, 1), (Rgb{0, 0, 0}));  // (47,20,0)
    EXPECT_EQ(im.Get(2, 1), (Rgb{48, 0, 0}));
}

TEST(ColourReduction, LightLimitReservesWhite) {
    ColourImage im(CR_ORDER_BGR, 4, 2);
    // 250 >> 3 = 31: only cells with every channel 31 are light.
    im.Paint({{{250, 250, 250}, 3}, {{247, 255, 255}, 2}, {kRed, 3}});
    Reducer cr(8, -1, 250, 0, 0.5);
    tagCS_IMAGE_INFO info = im.Info();
    ASSERT_EQ(cr.obj->CreateColorPalette(&info, CR_ORDER_BGR, WholeOf(4, 2)), CR_DONE);
    EXPECT_EQ(cr.impl().MapEntry(CellOf({250, 250, 250})), 1);
    EXPECT_EQ(cr.Entry(1), (Rgb{255, 255, 255}));
    EXPECT_NE(cr.impl().MapEntry(CellOf({247, 255, 255})), 1);
    ASSERT_EQ(cr.obj->DoColorReduction(&info, CR_ORDER_BGR), CR_DONE);
    EXPECT_EQ(im.Get(0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(im.Get(3, 0), (Rgb{247, 255, 255}));
    EXPECT_EQ(im.Get(3, 1), kRed);
}

TEST(ColourReduction, ClusterTakesTheMeanOfItsCells) {
    // Radius 1.5 counts neighbours one cell away: (100,100,100) is cell
    // (12,12,12), (108,100,100) cell (13,12,12), so both make entry 1, whose
    // colour is their mean (3 * 100 + 108) / 4 = 102.
    ColourImage im(CR_ORDER_RGB, 4, 2);
    im.Paint({{{100, 100, 100}, 3}, {{108, 100, 100}, 1}, {kBlue, 4}});
    Reducer cr(8, -1, -1, 0, 1.5);
    tagCS_IMAGE_INFO info = im.Info();
    ASSERT_EQ(cr.obj->CreateColorPalette(&info, CR_ORDER_RGB, WholeOf(4, 2)), CR_DONE);
    // The blue cell (4 pixels) outnumbers the grey seed cell (3): blue is
    // entry 1.
    EXPECT_EQ(cr.impl().Colours(), 2);
    EXPECT_EQ(cr.Entry(1), kBlue);
    EXPECT_EQ(cr.Entry(2), (Rgb{102, 100, 100}));
}

TEST(ColourReduction, MinimumShareKeepsOneOfThreeAndItsPixelsJoinIt) {
    // 60 %, 30 % and 10 %, minimum share 50: only the first entry stays;
    // the dropped colours join it, so its colour is the mean of all ten
    // pixels: R (600 + 600 + 0) / 10, G (600 + 0 + 250) / 10, B (600 + 150) / 10.
    ColourImage im(CR_ORDER_RGB, 5, 2);
    im.Paint({{{100, 100, 100}, 6}, {{200, 0, 50}, 3}, {{0, 250, 0}, 1}});
    Reducer cr(8, -1, -1, 50, 0.5);
    tagCS_IMAGE_INFO info = im.Info();
    ASSERT_EQ(cr.obj->CreateColorPalette(&info, CR_ORDER_RGB, WholeOf(5, 2)), CR_DONE);
    EXPECT_EQ(cr.impl().Colours(), 1);
    EXPECT_EQ(cr.Entry(1), (Rgb{120, 85, 75}));
    ASSERT_EQ(cr.obj->DoColorReduction(&info, CR_ORDER_RGB), CR_DONE);
    for (long n = 0; n < 10; ++n) EXPECT_EQ(im.Get(n % 5, n / 5), (Rgb{120, 85, 75})) << n;
}

TEST(ColourReduction, KeptEntryAfterADroppedOneKeepsItsColour) {
    // Radius 1.5. Cells: A (2,2,2) x 60; B (15,2,28) x 20 alone; C
    // (28,28,2) x 15 with three neighbours one cell away, 5 each. Entries by
    // seed count: 1 = A (60), 2 = B (20), 3 = C and its neighbours (30).
    // Minimum share 20 of 110 pixels keeps A (54.5 %) and C (27.3 %) and
    // drops B (18.2 %): C becomes entry 2, and B joins its nearest cell
    // entry A: 13^2 + 0 + 26^2 = 845 against 13^2 + 26^2 + 26^2 = 1521.
    const Rgb a = {20, 20, 20}, b = {124, 20, 228}, c = {228, 228, 20};
    ColourImage im(CR_ORDER_RGB, 10, 11);
    im.Paint({{a, 60}, {b, 20}, {c, 15}, {{220, 228, 20}, 5}, {{228, 220, 20}, 5}, {{236, 228, 20}, 5}});
    Reducer cr(8, -1, -1, 20, 1.5);
    tagCS_IMAGE_INFO info = im.Info();
    ASSERT_EQ(cr.obj->CreateColorPalette(&info, CR_ORDER_RGB, WholeOf(10, 11)), CR_DONE);
    EXPECT_EQ(cr.impl().Colours(), 2);
    // Entry 1: (60 a + 20 b) / 80 = (3680, 1600, 5760) / 80.
    EXPECT_EQ(cr.Entry(1), (Rgb{46, 20, 72}));
    // Entry 2: R (15*228 + 5*220 + 5*228 + 5*236) / 30 = 228,
    //          G (15*228 + 5*228 + 5*220 + 5*228) / 30 = 226.67 -> 226, B 20.
    EXPECT_EQ(cr.Entry(2), (Rgb{228, 226, 20}));
    ASSERT_EQ(cr.obj->DoColorReduction(&info, CR_ORDER_RGB), CR_DONE);
    EXPECT_EQ(im.Get(4, 9), (Rgb{228, 226, 20}));  // pixel 94, a c
    EXPECT_EQ(im.Get(5, 9), (Rgb{228, 226, 20}));  // pixel 95, a neighbour of c
    EXPECT_EQ(im.Get(0, 7), (Rgb{46, 20, 72}));    // pixel 70, a b
}

// ---------------------------------------------------------------------------
// The counted area.

TEST(ColourArea, VerticalSidesCountTheirRectangleExactly) {
    // P1 above P2 on one column: a vertical side has no slope. The area
    // holds columns 2..6 of rows 1..5 (25 pixels), all red; blue around it.
    ColourImage im(CR_ORDER_RGB, 10, 8);
    for (long y = 0; y < 8; ++y)
        for (long x = 0; x < 10; ++x) im.Set(x, y, (x >= 2 && x <= 6 && y >= 1 && y <= 5) ? kRed : kBlue);
    Reducer cr(8, -1, -1, 0, 0);
    tagCS_IMAGE_INFO info = im.Info();
    ASSERT_EQ(cr.obj->CreateColorPalette(&info, CR_ORDER_RGB, {{2, 1}, {6, 1}, {6, 5}, {2, 5}}), CR_DONE);
    EXPECT_EQ(cr.impl().PixelCount(), 25);
    EXPECT_EQ(cr.impl().Colours(), 1);
    EXPECT_EQ(cr.Entry(1), kRed);
}

TEST(ColourArea, SlantedTopSideCutsTheFirstRows) {
    // P0 (0,2), P1 (8,0), P2 (8,8), P3 (0,8) on a 10 x 10 image; the top
    // side is y = 2 - x/4. Rows 0..8, columns 0..8: row 0 holds x = 8, row 1
    // x = 4..8, rows 2..8 all nine: 1 + 5 + 63 = 69 pixels.
    ColourImage im(CR_ORDER_RGB, 10, 10);
    im.Paint({{kRed, 100}});
    Reducer cr(8, -1, -1, 0, 0);
    tagCS_IMAGE_INFO info = im.Info();
    ASSERT_EQ(cr.obj->CreateColorPalette(&info, CR_ORDER_RGB, {{0, 2}, {8, 0}, {8, 8}, {0, 8}}), CR_DONE);
    EXPECT_EQ(cr.impl().PixelCount(), 69);
    // The same corners the other way round put P1 below P3: refused.
    Reducer back(8, -1, -1, 0, 0);
    ASSERT_EQ(back.obj->CreateColorPalette(&info, CR_ORDER_RGB, {{0, 2}, {0, 8}, {8, 8}, {8, 0}}), CR_BAD_ARGUMENT)
        << "P1.y 8 below P3.y 0";
}

TEST(ColourArea, CornersOutsideTheImageCountOnlyItsPixels) {
    ColourImage im(CR_ORDER_XRGB, 10, 8);
    im.Paint({{kRed, 80}});
    Reducer cr(8, -1, -1, 0, 0);
    tagCS_IMAGE_INFO info = im.Info();
    ASSERT_EQ(cr.obj->CreateColorPalette(&info, CR_ORDER_XRGB, {{-3, -3}, {-3, -3}, {20, 20}, {20, 20}}), CR_DONE);
    EXPECT_EQ(cr.impl().PixelCount(), 80);
    // A tilted area around the whole image.
    Reducer tilted(8, -1, -1, 0, 0);
    ASSERT_EQ(tilted.obj->CreateColorPalette(&info, CR_ORDER_XRGB, {{-9, -40}, {40, -9}, {60, 50}, {-1, 30}}),
              CR_DONE);
    EXPECT_EQ(tilted.impl().PixelCount(), 80);
}

// ---------------------------------------------------------------------------
// Refusals.

TEST(ColourRefusals, ResultCodes) {
    ColourImage im(CR_ORDER_RGB, 4, 4);
    im.Paint({{kRed, 16}});
    tagCS_IMAGE_INFO info = im.Info();
    const tagDEC_AREA whole = WholeOf(4, 4);
    struct Case {
        const char *name;
        long colours;
        tagCS_IMAGE_INFO image;
        tagDEC_AREA area;
        long want;
    };
    const tagCS_IMAGE_INFO shortRows = {im.data.data(), 4, 4, 11, 24};
    const tagCS_IMAGE_INFO noData = {nullptr, 4, 4, 14, 24};
    const Case cases[] = {
        {"one colour", 1, info, whole, CR_BAD_ARGUMENT},
        {"16 bits", 8, im.Info(16), whole, CR_NOT_24_BITS},
        {"P1 below P3", 8, info, {{0, 3}, {3, 3}, {3, 0}, {0, 0}}, CR_BAD_ARGUMENT},
        {"area off the image", 8, info, {{10, 10}, {10, 10}, {12, 12}, {12, 12}}, CR_BAD_ARGUMENT},
        {"rows shorter than their pixels", 8, shortRows, whole, CR_BAD_ARGUMENT},
        {"no pixel data", 8, noData, whole, CR_BAD_ARGUMENT},
        {"corner beyond any image", 8, info, {{0, 0}, {1L << 50, 0}, {3, 3}, {0, 3}}, CR_BAD_ARGUMENT},
    };
    for (const Case &c : cases) {
        Reducer cr(c.colours, -1, -1, 0, 0);
        tagCS_IMAGE_INFO image = c.image;
        EXPECT_EQ(cr.obj->CreateColorPalette(&image, CR_ORDER_RGB, c.area), c.want) << c.name;
    }
    Reducer cr(8, -1, -1, 0, 0);
    EXPECT_EQ(cr.obj->CreateColorPalette(nullptr, CR_ORDER_RGB, whole), CR_BAD_ARGUMENT);
    EXPECT_EQ(cr.obj->DoColorReduction(&info, CR_ORDER_RGB), CR_BAD_ARGUMENT) << "no palette yet";
}

TEST(ColourRefusals, NotTwentyFourBitsDropsThePalette) {
    ColourImage im(CR_ORDER_RGB, 4, 4);
    im.Paint({{kRed, 10}, {kBlue, 6}});
    Reducer cr(8, -1, -1, 0, 0);
    tagCS_IMAGE_INFO info = im.Info();
    ASSERT_EQ(cr.obj->CreateColorPalette(&info, CR_ORDER_RGB, WholeOf(4, 4)), CR_DONE);
    tagCS_IMAGE_INFO sixteen = im.Info(16);
    EXPECT_EQ(cr.obj->DoColorReduction(&sixteen, CR_ORDER_RGB), CR_NOT_24_BITS);
    EXPECT_EQ(cr.obj->DoColorReduction(&info, CR_ORDER_RGB), CR_BAD_ARGUMENT);
    // A new palette makes it work again.
    ASSERT_EQ(cr.obj->CreateColorPalette(&info, CR_ORDER_RGB, WholeOf(4, 4)), CR_DONE);
    EXPECT_EQ(cr.obj->DoColorReduction(&info, CR_ORDER_RGB), CR_DONE);
}

TEST(ColourRefusals, HugeColourCountNeedsNoHugePalette) {
    ColourImage im(CR_ORDER_RGB, 4, 4);
    im.Paint({{kRed, 10}, {kBlue, 6}});
    Reducer cr(1L << 40, -1, -1, 0, 0.5);
    tagCS_IMAGE_INFO info = im.Info();
    ASSERT_EQ(cr.obj->CreateColorPalette(&info, CR_ORDER_RGB, WholeOf(4, 4)), CR_DONE);
    EXPECT_EQ(cr.impl().Colours(), 2);
}

TEST(ColourExports, InitAndCloseResults) {
    EXPECT_EQ(IPC_CRInit(8, -1, -1, 0, 0, nullptr), IPC_BAD_PARAMETER);
    EXPECT_EQ(IPC_CRClose(nullptr), IPC_SUCCESS);
}

}  // namespace

namespace {

// Slot 0 is CreateColorPalette, slot 1 DoColorReduction: a 16-bit image
// gives 4 from the first and 5 (no palette yet) from the second.
TEST(ColourExports, VtableSlotsKeepTheirOrder) {
    IColReduction *cr = nullptr;
    ASSERT_EQ(IPC_CRInit(8, -1, -1, 0, 0, &cr), IPC_SUCCESS);
    void **slots = *reinterpret_cast<void ***>(cr);
    auto create = reinterpret_cast<long (*)(IColReduction *, tagCS_IMAGE_INFO *, short, tagDEC_AREA)>(slots[0]);
    auto reduce = reinterpret_cast<long (*)(IColReduction *, tagCS_IMAGE_INFO *, short)>(slots[1]);
    ColourImage im(CR_ORDER_RGB, 4, 4);
    tagCS_IMAGE_INFO sixteen = im.Info(16);
    EXPECT_EQ(create(cr, &sixteen, CR_ORDER_RGB, WholeOf(4, 4)), CR_NOT_24_BITS);
    EXPECT_EQ(reduce(cr, &sixteen, CR_ORDER_RGB), CR_BAD_ARGUMENT);
    EXPECT_EQ(IPC_CRClose(cr), IPC_SUCCESS);
}

}  // namespace
