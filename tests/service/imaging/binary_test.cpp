// Binarisation: grey levels of colours, the page level, the Otsu level of a
// block and the spreading of block levels (worked out by hand), and whole
// conversions of small drawn grey and colour bitmaps by both methods.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DibFixture.h"
#include "ToBinaryDIB.h"

namespace {

using fixture::Rgb;

TEST(GreyLevels, ColourAverageToSixteenLevels) {
    struct Case {
        Rgb c;
        int level;
    };
    const Case cases[] = {{{0, 0, 0}, 0},       {{7, 7, 7}, 0},       {{8, 8, 8}, 1},
                          {{245, 245, 245}, 14}, {{246, 246, 246}, 15}, {{255, 255, 255}, 15},
                          {{255, 0, 0}, 5},     {{250, 150, 50}, 9},   {{0, 0, 255}, 5}};
    for (const Case &c : cases)
        EXPECT_EQ(CTempImage::GreyLevelOfColour(c.c.r, c.c.g, c.c.b), c.level)
            << int(c.c.r) << "," << int(c.c.g) << "," << int(c.c.b);
}

TEST(SingleLevel, HistogramRules) {
    struct Case {
        const char *name;
        std::vector<std::pair<int, uint64_t>> bins;
        int fixed;
        int offset;
        int level;
    };
    const Case cases[] = {
        // mean 13.5 → 12; bin 0 holds pixels so the minimum is 3
        {"text on white", {{0, 10}, {15, 90}}, 0, 0, 12},
        // mean 8.5 → 7; bin 0 empty, first bin 2 → minimum 5
        {"no pure black", {{2, 50}, {15, 50}}, 0, 0, 7},
        // mean 9 → 8, below the minimum 9 + 3
        {"uniform grey", {{9, 100}}, 0, 0, 12},
        // mean 15 → 14, capped at 13, but the minimum 18 wins
        {"uniform white", {{15, 100}}, 0, 0, 18},
        // mean 1 → 0 → minimum 3
        {"mostly black", {{0, 90}, {10, 10}}, 0, 0, 3},
        {"offset within range", {{0, 10}, {15, 90}}, 0, 2, 14},
        {"offset out of range", {{0, 10}, {15, 90}}, 0, 3, 12},
        {"negative offset down to 1", {{0, 10}, {15, 90}}, 0, -11, 1},
        {"negative offset down to 0", {{0, 10}, {15, 90}}, 0, -12, 12},
        {"fixed level", {{0, 10}}, 5, 0, 5},
        {"fixed level 16 or more", {{0, 10}}, 16, 0, 8},
    };
    for (const Case &c : cases) {
        uint64_t h[16] = {};
        for (auto [bin, count] : c.bins) h[bin] = count;
        EXPECT_EQ(CToBinaryDIB::SingleLevel(h, c.fixed, c.offset), c.level) << c.name;
    }
}

TEST(BlockLevel, FlatBimodalAndGradedBlocks) {
    struct Case {
        const char *name;
        std::vector<std::pair<int, uint64_t>> bins;
        int level;
    };
    const Case cases[] = {
        {"uniform white", {{15, 4096}}, 255},
        // 3/16 at 8, 10/16 at 10, 3/16 at 12: variance exactly 1.5
        {"variance exactly 1.5", {{8, 768}, {10, 2560}, {12, 768}}, 255},
        {"variance just above 1.5", {{8, 769}, {10, 2558}, {12, 769}}, 11},
        // between-class measure flat from 2 to 13: level 10 is a maximum
        {"bimodal 2 and 14", {{2, 2048}, {14, 2048}}, 11},
        {"text", {{0, 400}, {15, 3696}}, 11},
        // every level 256 times: measure (k + 1)(15 - k) / 4, peak at 7
        {"even spread", {{0, 256}, {1, 256}, {2, 256}, {3, 256}, {4, 256}, {5, 256}, {6, 256}, {7, 256},
                         {8, 256}, {9, 256}, {10, 256}, {11, 256}, {12, 256}, {13, 256}, {14, 256}, {15, 256}},
         8},
        // nothing below level 9: the measure is 0 there, a plateau, and
        // level 7 is the first maximum met going down from 10
        {"light greys", {{9, 1000}, {10, 1000}, {11, 1000}, {12, 1000}, {13, 1000}, {14, 1000}}, 8},
    };
    for (const Case &c : cases) {
        uint64_t h[16] = {};
        for (auto [bin, count] : c.bins) h[bin] = count;
        EXPECT_EQ(CToBinaryDIB::BlockLevel(h), c.level) << c.name;
    }
}

TEST(SpreadLevels, NeighbourhoodRules) {
    constexpr BYTE F = CToBinaryDIB::kFlatBlock;
    struct Case {
        const char *name;
        uint32_t columns, rows;
        std::vector<BYTE> levels, spread;
    };
    const Case cases[] = {
        {"flat blocks take their only neighbour's level", 3, 1, {F, 6, F}, {6, 6, 6}},
        // the 8 sees the 4 as its nearest level on the left: 4 + 1
        {"unequal levels", 3, 1, {4, F, 8}, {4, 5, 5}},
        {"all flat", 2, 2, {F, F, F, F}, {8, 8, 8, 8}},
        {"level below spreads up and left", 2, 2, {F, F, F, 7}, {8, 7, 7, 7}},
        {"levels are capped at 10", 1, 1, {12}, {10}},
        // the middle row has no levels: its flat blocks take the smaller of
        // the block on the left and the one above, or what lies below them
        {"middle row without levels", 4, 3, {F, 3, F, F, F, F, F, F, F, F, F, 9},
         {3, 3, 3, 3, 3, 3, 3, 9, 9, 9, 9, 9}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CToBinaryDIB::SpreadLevels(c.levels, c.columns, c.rows), c.spread) << c.name;
}

// Drawn pages, each in grey and in colour: grey value v and colour
// (v + 100, v, v - 100) have the same level for the values used here.
enum class Depth { Grey8, Colour24 };
void PrintTo(Depth d, std::ostream *os) { *os << (d == Depth::Grey8 ? "grey8" : "colour24"); }

HGLOBAL draw(Depth depth, LONG width, LONG height, const std::function<BYTE(LONG, LONG)> &value) {
    if (depth == Depth::Grey8) return fixture::make_grey(width, height, value);
    return fixture::make_colour(width, height, [&](LONG x, LONG y) {
        const int v = value(x, y);
        if (v < 100 || v > 155) return Rgb{BYTE(v), BYTE(v), BYTE(v)};
        return Rgb{BYTE(v + 100), BYTE(v), BYTE(v - 100)};
    });
}

HGLOBAL convert(Depth depth, HGLOBAL dib) {
    int error = -1;
    HGLOBAL out = depth == Depth::Grey8 ? DIBToBinaryGrey(dib, nullptr, nullptr, &error)
                                        : DIBToBinaryColor(dib, nullptr, nullptr, &error);
    EXPECT_EQ(error, 0);
    return out;
}

class Binarise : public testing::TestWithParam<Depth> {};

// Level 9 everywhere (grey 150). Narrower than 128: the page level 12
// applies and everything turns black. From 128 on, every block is flat and
// gets 8: nothing turns black.
TEST_P(Binarise, NarrowPageUsesTheSingleLevel) {
    for (LONG width : {127, 128}) {
        HGLOBAL dib = draw(GetParam(), width, 500, [](LONG, LONG) { return BYTE(150); });
        HGLOBAL binary = convert(GetParam(), dib);
        ASSERT_NE(binary, nullptr);
        const auto *header = static_cast<const BITMAPINFOHEADER *>(binary);
        EXPECT_EQ(header->biBitCount, 1);
        EXPECT_EQ(header->biWidth, width);
        EXPECT_EQ(header->biHeight, 500);
        EXPECT_EQ(header->biClrUsed, 2u);
        EXPECT_EQ(header->biXPelsPerMeter, 7874);
        EXPECT_EQ(fixture::black_count(binary), width == 127 ? uint64_t(127 * 500) : 0u) << width;
        GlobalFree(binary);
        GlobalFree(dib);
    }
}

// 128 × 128, four blocks. Alone, the level-9 page stays white. With one
// bimodal block (left half level 3, right half level 13 in the top-left
// block) the bimodal block's level 11 (capped at 10) spreads to the flat
// ones, and their level-9 pixels turn black; level 13 stays white.
TEST_P(Binarise, BimodalBlockMovesTheFlatBlocksLevel) {
    // Bitmap lines are bottom-up: the top-left block of the picture is the
    // first block of the last grid row.
    auto page = [](LONG x, LONG y) -> BYTE {
        if (x < 64 && y < 64) return x < 32 ? 50 : 220;
        return 150;
    };
    HGLOBAL dib = draw(GetParam(), 128, 128, page);
    HGLOBAL binary = convert(GetParam(), dib);
    ASSERT_NE(binary, nullptr);
    uint64_t wrong = 0;
    for (LONG y = 0; y < 128; ++y)
        for (LONG x = 0; x < 128; ++x) {
            const bool white = page(x, y) == 220;
            wrong += fixture::is_black(binary, x, y) == white;
        }
    EXPECT_EQ(wrong, 0u);
    GlobalFree(binary);
    GlobalFree(dib);
}

INSTANTIATE_TEST_SUITE_P(Depths, Binarise, testing::Values(Depth::Grey8, Depth::Colour24),
                         [](const testing::TestParamInfo<Depth> &info) {
                             return info.param == Depth::Grey8 ? "grey8" : "colour24";
                         });

// A level-5 threshold with the neighbour test (mode 3): a pixel 4 levels
// below one two steps away turns black, one 3 levels below stays white.
TEST(Binarise, NeighbourTestDarkensAPixelBelowItsNeighbours) {
    auto page = [](LONG x, LONG y) -> BYTE {
        if (x == 4 && y == 4) return 136;    // level 8
        if (x == 11 && y == 11) return 152;  // level 9
        return 200;                          // level 12
    };
    HGLOBAL dib = fixture::make_grey(16, 16, page);
    int error = -1;
    HGLOBAL binary = DIBToBinary(dib, 3, 5, nullptr, nullptr, &error);
    ASSERT_NE(binary, nullptr);
    EXPECT_TRUE(fixture::is_black(binary, 4, 4));
    EXPECT_FALSE(fixture::is_black(binary, 11, 11));
    EXPECT_EQ(fixture::black_count(binary), 1u);
    GlobalFree(binary);
    // Mode 1 drops the test: only levels below the fixed level are black.
    binary = DIBToBinary(dib, 1, 9, nullptr, nullptr, &error);
    ASSERT_NE(binary, nullptr);
    EXPECT_TRUE(fixture::is_black(binary, 4, 4));
    EXPECT_FALSE(fixture::is_black(binary, 11, 11));
    EXPECT_EQ(fixture::black_count(binary), 1u);
    GlobalFree(binary);
    GlobalFree(dib);
}

TEST(Binarise, DepthsThatCannotBeConverted) {
    HGLOBAL colour = fixture::make_colour(8, 8, [](LONG, LONG) { return Rgb{1, 2, 3}; });
    CToBinaryDIB binary(nullptr);
    int error = -1;
    EXPECT_EQ(binary.Convert(colour, true, &error), nullptr);
    EXPECT_EQ(error, 0);
    GlobalFree(colour);
    HGLOBAL sixteen = fixture::make_dib(8, 8, 16, {}, [](BYTE *, LONG) {});
    EXPECT_EQ(binary.Convert(sixteen, false, &error), nullptr);
    GlobalFree(sixteen);
}

TEST(Binarise, OneBitBitmapIsCopied) {
    HGLOBAL dib = fixture::make_dib(8, 2, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}},
                                    [](BYTE *line, LONG y) { line[0] = y ? 0x0F : 0xF0; });
    int error = -1;
    HGLOBAL copy = DIBToBinary(dib, 2, 0, nullptr, nullptr, &error);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, dib);
    ASSERT_EQ(GlobalSize(copy), GlobalSize(dib));
    EXPECT_EQ(std::memcmp(copy, dib, GlobalSize(dib)), 0);
    GlobalFree(copy);
    GlobalFree(dib);
}

TEST(Binarise, HeaderLargerThanItsBlockIsRefused) {
    HGLOBAL dib = fixture::make_grey(200, 200, [](LONG, LONG) { return BYTE(0); });
    static_cast<BITMAPINFOHEADER *>(dib)->biHeight = 201;
    int error = 0;
    EXPECT_EQ(DIBToBinaryGrey(dib, nullptr, nullptr, &error), nullptr);
    EXPECT_EQ(error, 101);
    static_cast<BITMAPINFOHEADER *>(dib)->biHeight = 200;
    static_cast<BITMAPINFOHEADER *>(dib)->biWidth = 201;
    EXPECT_EQ(DIBToBinaryGrey(dib, nullptr, nullptr, &error), nullptr);
    EXPECT_EQ(error, 101);
    GlobalFree(dib);
}

std::vector<int> g_reported;

TEST(Binarise, BlockMethodReportsEveryPercentageOnce) {
    g_reported.clear();
    HGLOBAL dib = fixture::make_grey(128, 128, [](LONG, LONG) { return BYTE(240); });
    int error = -1;
    HGLOBAL binary = DIBToBinaryGrey(dib, [](int percent) { g_reported.push_back(percent); }, nullptr, &error);
    ASSERT_NE(binary, nullptr);
    std::vector<int> expected;
    for (int p = 1; p <= 100; ++p) expected.push_back(p);
    EXPECT_EQ(g_reported, expected);
    GlobalFree(binary);
    GlobalFree(dib);
}

}  // namespace

namespace {

// The same 130 × 130 picture (left half black, right half white) behind a
// 12-byte core header with 3-byte palette entries, and behind a 124-byte
// header: both convert to the same black half.
TEST(Binarise, CoreAndLongHeadersAreReadByTheirKind) {
    for (DWORD header_size : {12u, 124u}) {
        const uint64_t entry = header_size == 12 ? 3 : 4;
        const uint64_t stride = 132, bits_offset = header_size + 256 * entry;
        HGLOBAL dib = GlobalAlloc(GHND, bits_offset + stride * 130);
        auto *block = static_cast<BYTE *>(dib);
        std::memcpy(block, &header_size, 4);
        const WORD planes = 1, bit_count = 8;
        if (header_size == 12) {
            const WORD side = 130;
            std::memcpy(block + 4, &side, 2);
            std::memcpy(block + 6, &side, 2);
            std::memcpy(block + 8, &planes, 2);
            std::memcpy(block + 10, &bit_count, 2);
        } else {
            const LONG side = 130;
            std::memcpy(block + 4, &side, 4);
            std::memcpy(block + 8, &side, 4);
            std::memcpy(block + 12, &planes, 2);
            std::memcpy(block + 14, &bit_count, 2);
        }
        for (int i = 0; i < 256; ++i) std::memset(block + header_size + i * entry, i, 3);
        for (int y = 0; y < 130; ++y)
            for (int x = 0; x < 130; ++x) block[bits_offset + y * stride + x] = x < 65 ? 0 : 255;
        int error = -1;
        HGLOBAL binary = DIBToBinaryGrey(dib, nullptr, nullptr, &error);
        ASSERT_NE(binary, nullptr) << header_size;
        EXPECT_EQ(static_cast<const BITMAPINFOHEADER *>(binary)->biWidth, 130);
        uint64_t wrong = 0;
        for (LONG y = 0; y < 130; ++y)
            for (LONG x = 0; x < 130; ++x) wrong += fixture::is_black(binary, x, y) != (x < 65);
        EXPECT_EQ(wrong, 0u) << header_size;
        GlobalFree(binary);
        GlobalFree(dib);
    }
}

}  // namespace
