// Run-length decoding: RLE8 and RLE4 streams decoded to known pixels with
// runs, absolute runs, end-of-line, delta and end-of-bitmap codes; streams
// that overrun the bitmap or end early stop at its edge and fail.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "DecodeRLE.h"
#include "DibFixture.h"
#include "ToBinaryDIB.h"

namespace {

TEST(DecodeRLE8, RunsAbsoluteEndOfLineDeltaAndEnd) {
    // 6 × 3, lines bottom-up: line 0 = run of three 5s, absolute 1 2 3
    // (padded); end of line; delta 2 right 1 up to line 2; two 9s; end.
    const std::vector<BYTE> stream = {3, 5, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 1, 2, 9, 0, 1};
    std::vector<BYTE> bits(3 * 8, 0xEE);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) bits[y * 8 + x] = 0;
    ASSERT_TRUE(CDecodeRLE::DecodeRLE8(stream.data(), stream.size(), bits.data(), 6, 3, 8));
    const std::vector<BYTE> expected = {5, 5, 5, 1, 2, 3, 0xEE, 0xEE,  //
                                        0, 0, 0, 0, 0, 0, 0xEE, 0xEE,  //
                                        0, 0, 9, 9, 0, 0, 0xEE, 0xEE};
    EXPECT_EQ(bits, expected);
}

TEST(DecodeRLE4, RunsOfAlternatingNibblesAndAbsoluteNibbles) {
    // 5 × 2: line 0 = five pixels alternating 1 and 2; end of line; line 1
    // = absolute 3 4 5 (two bytes, already even); end.
    const std::vector<BYTE> stream = {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1};
    std::vector<BYTE> bits(2 * 4, 0);
    ASSERT_TRUE(CDecodeRLE::DecodeRLE4(stream.data(), stream.size(), bits.data(), 5, 2, 4));
    const std::vector<BYTE> expected = {0x12, 0x12, 0x10, 0, 0x34, 0x50, 0, 0};
    EXPECT_EQ(bits, expected);
}

TEST(DecodeRLE4, AbsoluteRunPaddedToAWord) {
    // Five nibbles take three bytes, padded to four; a run of 7s follows.
    const std::vector<BYTE> stream = {0, 5, 0x12, 0x34, 0x50, 0x00, 2, 0x77, 0, 1};
    std::vector<BYTE> bits(4, 0);
    ASSERT_TRUE(CDecodeRLE::DecodeRLE4(stream.data(), stream.size(), bits.data(), 8, 1, 4));
    const std::vector<BYTE> expected = {0x12, 0x34, 0x57, 0x70};
    EXPECT_EQ(bits, expected);
}

struct BadStream {
    const char *name;
    std::vector<BYTE> stream;
    std::vector<BYTE> expected;  // 4 × 2 pixels, stride 8, 0xEE outside
};

void PrintTo(const BadStream &c, std::ostream *os) { *os << c.name; }

class DecodeRLE8Failure : public testing::TestWithParam<BadStream> {};

TEST_P(DecodeRLE8Failure, StopsAtTheEdgeAndFails) {
    const BadStream &c = GetParam();
    std::vector<BYTE> bits(16, 0xEE);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) bits[y * 8 + x] = 0;
    EXPECT_FALSE(CDecodeRLE::DecodeRLE8(c.stream.data(), c.stream.size(), bits.data(), 4, 2, 8)) << c.name;
    EXPECT_EQ(bits, c.expected) << c.name;
}

const std::vector<BYTE> kEE = {0xEE, 0xEE, 0xEE, 0xEE};

std::vector<BYTE> lines(std::vector<BYTE> line0, std::vector<BYTE> line1) {
    std::vector<BYTE> out = line0;
    out.insert(out.end(), kEE.begin(), kEE.end());
    out.insert(out.end(), line1.begin(), line1.end());
    out.insert(out.end(), kEE.begin(), kEE.end());
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, DecodeRLE8Failure,
    testing::Values(BadStream{"run past the line end", {6, 7, 0, 1}, lines({7, 7, 7, 7}, {0, 0, 0, 0})},
                    BadStream{"absolute run past the line end", {0, 5, 1, 2, 3, 4, 5, 0, 0, 1},
                              lines({1, 2, 3, 4}, {0, 0, 0, 0})},
                    BadStream{"run past the last line", {0, 0, 0, 0, 2, 3, 0, 1}, lines({0, 0, 0, 0}, {0, 0, 0, 0})},
                    BadStream{"delta past the bitmap", {1, 4, 0, 2, 0, 5, 1, 4, 0, 1},
                              lines({4, 0, 0, 0}, {0, 0, 0, 0})},
                    BadStream{"ends without end of bitmap", {2, 8, 0, 0, 1, 9}, lines({8, 8, 0, 0}, {9, 0, 0, 0})},
                    BadStream{"absolute run longer than the stream", {0, 4, 1, 2}, lines({0, 0, 0, 0}, {0, 0, 0, 0})},
                    BadStream{"delta cut off", {1, 3, 0, 2, 1}, lines({3, 0, 0, 0}, {0, 0, 0, 0})}),
    [](const testing::TestParamInfo<BadStream> &info) { return "case" + std::to_string(info.index); });

TEST(DecodeRLE4, RunPastTheLineEndFails) {
    std::vector<BYTE> bits = {0, 0, 0xEE};
    const std::vector<BYTE> stream = {5, 0xAB, 0, 1};
    EXPECT_FALSE(CDecodeRLE::DecodeRLE4(stream.data(), stream.size(), bits.data(), 3, 1, 2));
    EXPECT_EQ(bits, (std::vector<BYTE>{0xAB, 0xA0, 0xEE}));
}

TEST(DecodeRLE, SeededGarbageNeverWritesOutsideTheBitmap) {
    // 13 × 9 pixels (stride 16) inside guard bytes; streams of random
    // bytes with many escapes must stay inside the 13 pixels of each line.
    std::mt19937 random(12345);
    for (int round = 0; round < 2000; ++round) {
        std::vector<BYTE> stream(1 + random() % 64);
        for (BYTE &b : stream) b = (random() % 3 == 0) ? BYTE(random() % 3) : BYTE(random() % 20);
        for (bool nibbles : {false, true}) {
            std::vector<BYTE> block(32 + 9 * 16 + 32, 0xEE);
            BYTE *bits = block.data() + 32;
            const uint32_t used = nibbles ? 7 : 13;  // bytes of a line that pixels may touch
            for (int y = 0; y < 9; ++y)
                for (uint32_t x = 0; x < used; ++x) bits[y * 16 + x] = 0;
            if (nibbles)
                CDecodeRLE::DecodeRLE4(stream.data(), stream.size(), bits, 13, 9, 16);
            else
                CDecodeRLE::DecodeRLE8(stream.data(), stream.size(), bits, 13, 9, 16);
            for (size_t i = 0; i < block.size(); ++i) {
                const int64_t offset = int64_t(i) - 32;
                const bool inside = offset >= 0 && offset < 9 * 16 && uint32_t(offset % 16) < used;
                if (!inside) {
                    ASSERT_EQ(block[i], 0xEE) << "round " << round << " byte " << offset;
                }
            }
            // The last nibble of a 13-pixel line is padding of pixel 13.
            if (nibbles) {
                for (int y = 0; y < 9; ++y) ASSERT_EQ(bits[y * 16 + 6] & 0x0F, 0) << "round " << round;
            }
        }
    }
}

// An RLE8 bitmap: header, grey palette, stream.
HGLOBAL rle8_bitmap(LONG width, LONG height, const std::vector<BYTE> &stream) {
    HGLOBAL dib = GlobalAlloc(GHND, 40 + 1024 + stream.size());
    auto *header = static_cast<BITMAPINFOHEADER *>(dib);
    header->biSize = 40;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 8;
    header->biCompression = BI_RLE8;
    header->biSizeImage = DWORD(stream.size());
    auto *palette = reinterpret_cast<RGBQUAD *>(static_cast<BYTE *>(dib) + 40);
    for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    std::memcpy(static_cast<BYTE *>(dib) + 40 + 1024, stream.data(), stream.size());
    return dib;
}

TEST(DecodeRLE8, CompressedBitmapIsBinarisedAsItsPixels) {
    // 8 × 2: bottom line 4 black then 4 white; top line 2 white, 6 black.
    HGLOBAL dib = rle8_bitmap(8, 2, {4, 0, 4, 255, 0, 0, 2, 255, 6, 0, 0, 1});
    int error = -1;
    HGLOBAL binary = DIBToBinary(dib, 1, 8, nullptr, nullptr, &error);  // fixed level 8, no neighbour test
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(error, 0);
    const bool top[8] = {false, false, true, true, true, true, true, true};
    const bool bottom[8] = {true, true, true, true, false, false, false, false};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(fixture::is_black(binary, x, 0), top[x]) << x;
        EXPECT_EQ(fixture::is_black(binary, x, 1), bottom[x]) << x;
    }
    GlobalFree(binary);
    GlobalFree(dib);
}

TEST(DecodeRLE8, BrokenCompressedBitmapIsRefused) {
    HGLOBAL dib = rle8_bitmap(8, 2, {9, 0, 0, 1});  // runs past the first line
    int error = 0;
    EXPECT_EQ(DIBToBinaryGrey(dib, nullptr, nullptr, &error), nullptr);
    EXPECT_EQ(error, 101);
    // A stream longer than the block holds is refused before decoding.
    static_cast<BITMAPINFOHEADER *>(dib)->biSizeImage = 1000;
    EXPECT_EQ(DIBToBinaryGrey(dib, nullptr, nullptr, &error), nullptr);
    EXPECT_EQ(error, 101);
    GlobalFree(dib);
}

}  // namespace
