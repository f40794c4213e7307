// The film preview kit itself: pixels land where and in the order asked
// for, padding stays untouched, and the PNM shows R, G, B whatever the
// preview's own order.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "FilmKit.h"

namespace {

// Draws one small patch into a fresh preview for each pixel order, then checks the raw bytes, the
// row padding and the exported PNM against the same colour. Each pass writes its own file, named
// after the order, and removes it at the end. A second test counts lit pixels row by row to pin
// the outline of a diamond hole.
TEST(FilmKit, PixelOrdersPaddingAndPnm) {
    // The order constant itself indexes this table, so its rows must follow the constants' numeric
    // values.
    const uint8_t expected[3][4] = {{10, 20, 30, 0}, {30, 20, 10, 0}, {0x5A, 10, 20, 30}};
    for (uint16_t order : {kOrderRGB, kOrderBGR, kOrderXRGB}) {
        FilmPreview p(4, 3, 100, order, 3);
        draw_patch(p, 1, 1, 2, 2, {10, 20, 30});
        const uint8_t *pixel = p.data.data() + 1 * p.stride + 1 * p.bytes_per_pixel();
        for (long i = 0; i < p.bytes_per_pixel(); ++i) EXPECT_EQ(pixel[i], expected[order][i]) << "order " << order;
        for (long y = 0; y < 3; ++y)
            for (long i = 0; i < 3; ++i) EXPECT_EQ(p.data[y * p.stride + 4 * p.bytes_per_pixel() + i], 0xA5);

        const std::string path = ::testing::TempDir() + "film_kit_" + std::to_string(order) + ".pnm";
        ASSERT_TRUE(write_film_pnm(p, path));
        std::ifstream in(path, std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string header = "P6\n4 3\n255\n";
        ASSERT_EQ(file.size(), header.size() + 4 * 3 * 3);
        EXPECT_EQ(file.substr(0, header.size()), header);
        // Row 1, column 1 of a four-pixel row is pixel 5, so its red byte lies 15 bytes past the
        // 11-byte header, at 26.
        const size_t at = header.size() + (1 * 4 + 1) * 3;
        EXPECT_EQ(uint8_t(file[at]), 10);
        EXPECT_EQ(uint8_t(file[at + 1]), 20);
        EXPECT_EQ(uint8_t(file[at + 2]), 30);
        EXPECT_EQ(uint8_t(file[header.size()]), kHolder.r);
        std::remove(path.c_str());
    }
}

TEST(FilmKit, DiamondHoleRows) {
    // Half-width 2, plateau 2: widths 1, 3, then 5 twice, then 3, 1.
    FilmPreview p(11, 8, 100, kOrderRGB, 0);
    draw_diamond_hole(p, 5, 1, 2, 2);
    const long widths[8] = {0, 1, 3, 5, 5, 3, 1, 0};
    for (long y = 0; y < 8; ++y) {
        long lit = 0;
        for (long x = 0; x < 11; ++x) lit += p.get(x, y).r == kLight.r;
        EXPECT_EQ(lit, widths[y]) << "row " << y;
    }
    // Row 3 is the first full row and covers x 3 to 7 around centre 5, so 7 is the last lit column
    // and 8 the first outside.
    EXPECT_EQ(p.get(4, 3).r, kLight.r);
    EXPECT_EQ(p.get(7, 3).r, kLight.r);
    EXPECT_EQ(p.get(8, 3).r, kHolder.r);
}

}  // namespace
