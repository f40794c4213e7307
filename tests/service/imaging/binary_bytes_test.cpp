// binary_bytes_test.cpp - the 1-bit bitmaps the binarisation makes of the
// page kit's pages must not change when its loops are spread over threads or
// rewritten: grey and colour pages (4-, 8- and 24-bit bitmaps), block
// adaptive with the neighbour test and the single-level modes, compared by a
// 64-bit FNV-1a digest of the whole result block with the digests the
// single-threaded loops gave. A changed digest means a changed bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "NativeImage.h"
#include "PageKit.h"
#include "ToBinaryDIB.h"

namespace {

struct BinaryCase {
    const char *name;
    PixelFormat format;  // Grey8 or RGB24 page
    int bitmap_bits;     // 4 (grey shifted to 16 levels), 8 or 24
    double angle_deg;
    uint32_t dpi;
    int mode;  // -1 for the grey-only conversion, else DIBToBinary's mode
    int level;
    uint32_t noise;  // peak to peak; a heavy one makes neighbours differ by
                     // every amount, so that each comparison is met exactly
    uint64_t digest;
};

uint64_t fnv1a(const void *bytes, uint64_t n) {
    uint64_t h = 0xcbf29ce484222325ull;
    const auto *p = static_cast<const uint8_t *>(bytes);
    for (uint64_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// The page as a bottom-up bitmap of the given depth; grey palettes for 4
// and 8 bits.
HGLOBAL bitmap_of(const BinaryCase &c) {
    PageSpec s;
    s.dpi = c.dpi;
    s.angle_deg = c.angle_deg;
    s.noise = c.noise;
    s.seed = 3;
    s.backing = 103;
    s.format = c.format;
    const Page page = draw_page(s);
    const uint32_t w = page.width, h = page.height;
    const uint32_t stride = ((w * uint32_t(c.bitmap_bits) + 31) / 32) * 4;
    const uint32_t colours = c.bitmap_bits == 24 ? 0 : 1u << c.bitmap_bits;
    const uint64_t head = sizeof(BITMAPINFOHEADER) + uint64_t(colours) * sizeof(RGBQUAD);
    HGLOBAL dib = GlobalAlloc(GHND, head + uint64_t(stride) * h);
    auto *bytes = static_cast<BYTE *>(dib);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = int32_t(w);
    header.biHeight = int32_t(h);
    header.biPlanes = 1;
    header.biBitCount = uint16_t(c.bitmap_bits);
    header.biSizeImage = stride * h;
    header.biXPelsPerMeter = header.biYPelsPerMeter = int32_t(c.dpi * 10000 / 254);
    header.biClrUsed = colours;
    std::memcpy(bytes, &header, sizeof header);
    auto *palette = reinterpret_cast<RGBQUAD *>(bytes + sizeof header);
    for (uint32_t i = 0; i < colours; ++i) {
        const BYTE g = BYTE(c.bitmap_bits == 4 ? i * 17 : i);
        palette[i] = RGBQUAD{g, g, g, 0};
    }
    BYTE *bits = bytes + head;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t *src = page.row(h - 1 - y);
        BYTE *dst = bits + uint64_t(y) * stride;
        for (uint32_t x = 0; x < w; ++x) {
            if (c.bitmap_bits == 24) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            } else if (c.bitmap_bits == 8) {
                dst[x] = src[x];
            } else {
                const BYTE level = BYTE(src[x] >> 4);
                dst[x >> 1] |= BYTE((x & 1) ? level : level << 4);
            }
        }
    }
    return dib;
}

// 150 and 300 dpi pages (the wider one past 4096 pixels, where blocks grow
// beyond 64 columns), grey and colour, both angles, light and heavy noise;
// heavy noise on the single-level modes too, so that pixels lie on their
// level and at it plus one.
const BinaryCase kBinaryCases[] = {
    {"grey8_m3_block", PixelFormat::Grey8, 8, -3.0, 150, -1, 0, 10, 0x3f797c37e57b29f8ull},
    {"grey8_p2_block_300", PixelFormat::Grey8, 8, 2.0, 300, -1, 0, 10, 0x84f4e568b99f99b3ull},
    {"grey4_p5_block", PixelFormat::Grey8, 4, 5.0, 150, -1, 0, 10, 0x939465be93dc7ba6ull},
    {"rgb24_m1_colour_block", PixelFormat::RGB24, 24, -1.0, 150, 2, 0, 10, 0xdecc25ace4fa2127ull},
    {"rgb24_p4_block_wide", PixelFormat::RGB24, 24, 4.0, 480, 2, 0, 10, 0xa6470e299fc6b499ull},
    {"grey8_p1_single_auto", PixelFormat::Grey8, 8, 1.0, 150, 0, 0, 10, 0x12fdf7a6bb4077a0ull},
    {"grey8_m2_single_fixed", PixelFormat::Grey8, 8, -2.0, 150, 1, 7, 10, 0xb5e4ae9a6f718df5ull},
    {"grey8_m2_block_noisy", PixelFormat::Grey8, 8, -2.0, 150, -1, 0, 96, 0xf6fe92549cbaf8e9ull},
    {"rgb24_p1_block_noisy", PixelFormat::RGB24, 24, 1.0, 150, 2, 0, 96, 0xfdc176f7e4292ab0ull},
    {"grey4_m1_block_noisy", PixelFormat::Grey8, 4, -1.0, 150, -1, 0, 160, 0xe3c2be41d65fdc97ull},
    {"rgb24_p3_single_offset", PixelFormat::RGB24, 24, 3.0, 150, 0, 2, 10, 0xce4f4ef8cb592c7dull},
    {"grey8_p2_single_auto_noisy", PixelFormat::Grey8, 8, 2.0, 150, 0, 0, 160, 0xec2b76cf76e22665ull},
    {"rgb24_m3_single_fixed_noisy", PixelFormat::RGB24, 24, -3.0, 150, 1, 9, 160, 0x98e7594fa8067a60ull},
    {"grey4_p1_single_offset_noisy", PixelFormat::Grey8, 4, 1.0, 150, 0, -3, 96, 0x6c940901c1ae3d5eull},
};

class BinaryBytes : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryBytes, KeepsEveryBit) {
    const BinaryCase &c = GetParam();
    HGLOBAL dib = bitmap_of(c);
    ASSERT_NE(dib, nullptr);
    int error = -1;
    HGLOBAL binary = c.mode < 0 ? DIBToBinaryGrey(dib, nullptr, nullptr, &error)
                                : DIBToBinary(dib, c.mode, c.level, nullptr, nullptr, &error);
    ASSERT_NE(binary, nullptr) << c.name;
    EXPECT_EQ(error, 0);
    const uint64_t d = fnv1a(binary, GlobalSize(binary));
    EXPECT_EQ(d, c.digest) << c.name << " digest 0x" << std::hex << d;
    GlobalFree(binary);
    GlobalFree(dib);
}

INSTANTIATE_TEST_SUITE_P(PageKit, BinaryBytes, ::testing::ValuesIn(kBinaryCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
