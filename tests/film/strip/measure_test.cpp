// The measuring operations on drawn images: the strip image of an area
// (straight and turned, every pixel order, padded strides), row sizes and
// channel offsets, shades, histograms, film-base profiles, mean shades, the
// populated level range and the plain-film-base test.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "StripFixtures.h"

namespace {

// A pixel whose channels say where it lies.
Rgb Marked(long x, long y) {
    // With y below 10, red alone tells all the marked pixels apart: preview (4, 2) gives 42, 104,
    // 202. On the 7 x 5 preview the three channels also stay in separate ranges (0..64, 100..106,
    // 200..204), so swapped channels cannot pass as another position.
    return {static_cast<uint8_t>(10 * x + y), static_cast<uint8_t>(100 + x), static_cast<uint8_t>(200 + y)};
}

TEST(StripMeasure, StripImageIsTheAreaStraightOrTurned) {
    for (uint16_t order : kAllOrders) {
        for (bool turned : {false, true}) {
            // Five padding bytes make a row longer than its pixels, 26 or 33 bytes instead of 21
            // or 28, so a copy that steps by width times pixel size slips out of place from the
            // second row on.
            FilmPreview p(7, 5, 300, order, 5);
            for (long y = 0; y < 5; ++y)
                for (long x = 0; x < 7; ++x) p.set(x, y, Marked(x, y));
            CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
            Attach(far, p);
            far.m_dwOrientationFlag = turned;
            LOCATION_DATA area{};
            area.lLeft = 2, area.lTop = 1, area.lWidth = 3, area.lHeight = 2;
            // A turn swaps the sides: the 3 x 2 area becomes a strip image 2 wide and 3 high.
            const long w = turned ? 2 : 3, h = turned ? 3 : 2;
            const short bpp = static_cast<short>(p.bytes_per_pixel());
            // Strip rows are rounded up to four bytes. Three-byte pixels leave 3 spare bytes
            // straight (9 to 12) and 2 turned (6 to 8); four-byte pixels leave none, so the
            // padding check below then has nothing to visit.
            const long row = far.GetRowByte(w, bpp);
            // The row length passed on to MakeStripDetectData has to equal this image's stride, or
            // get() would read the result from the wrong bytes.
            FilmPreview out(w, h, 300, order, row - w * bpp, {0, 0, 0});
            ASSERT_EQ(far.MakeStripDetectData(&area, out.pixels(), bpp, row), FAR_SUCCESS);
            // These loops run over preview coordinates, columns 2..4 and rows 1..2 of the area.
            // Turned, preview (4, 1) lands in the first column of row 0 and preview (2, 1) in the
            // first column of row 2.
            for (long y = 1; y <= 2; ++y)
                for (long x = 2; x <= 4; ++x) {
                    // Turned: row lLeft + lWidth - 1 - x, column y - lTop.
                    const long ox = turned ? y - 1 : x - 2, oy = turned ? 4 - x : y - 1;
                    const Rgb got = out.get(ox, oy), want = Marked(x, y);
                    EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
                        << "order " << order << (turned ? " turned" : "") << " preview " << x << "," << y;
                }
            // Padding bytes of the rows are not written.
            for (long y = 0; y < h; ++y)
                for (long k = w * bpp; k < row; ++k) EXPECT_EQ(out.data[y * row + k], 0xA5);
        }
    }
}

TEST(StripMeasure, StripImageRefusesWhatIsNotOnThePreview) {
    FilmPreview p(7, 5, 300, kOrderXRGB, 0);
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    std::vector<uint8_t> out(4096);
    // Four-byte pixels make 28 the exact row length for the full width of seven. In the last case
    // left + width and width * 4 both exceed a long, so a bounds test that adds or multiplies
    // before comparing would overflow.
    struct Case {
        long left, top, width, height;
        short bpp;
        long row;
        FAR_RESULT result;
    } const cases[] = {
        {0, 0, 7, 5, 4, 28, FAR_SUCCESS},
        {-1, 0, 3, 3, 4, 28, FAR_BAD_PARAMETER},
        {5, 0, 3, 3, 4, 28, FAR_BAD_PARAMETER},   // one column past the right edge
        {0, 3, 3, 3, 4, 28, FAR_BAD_PARAMETER},   // one row past the bottom
        {0, 0, 0, 3, 4, 28, FAR_BAD_PARAMETER},
        {0, 0, 3, 3, 3, 28, FAR_BAD_PARAMETER},   // channel 3 of a four-byte pixel needs four bytes
        {0, 0, 7, 5, 4, 27, FAR_BAD_PARAMETER},   // a row too short for seven pixels
        {LONG_MAX, 0, LONG_MAX, 1, 4, 28, FAR_BAD_PARAMETER},
    };
    for (const Case &c : cases) {
        LOCATION_DATA area{};
        area.lLeft = c.left, area.lTop = c.top, area.lWidth = c.width, area.lHeight = c.height;
        EXPECT_EQ(far.MakeStripDetectData(&area, out.data(), c.bpp, c.row), c.result)
            << c.left << "," << c.top << " " << c.width << "x" << c.height << " bpp " << c.bpp << " row " << c.row;
    }
    LOCATION_DATA area{};
    EXPECT_EQ(far.MakeStripDetectData(nullptr, out.data(), 4, 28), FAR_NO_MEMORY);
    // The area is still all zero here, and a zero width was refused above with FAR_BAD_PARAMETER.
    // FAR_NO_MEMORY therefore also shows that the pointers are tested before the area's values.
    EXPECT_EQ(far.MakeStripDetectData(&area, nullptr, 4, 28), FAR_NO_MEMORY);
}

TEST(StripMeasure, RowBytesAndChannelOffsets) {
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    struct Row {
        long width;
        short bpp;
        long bytes;
    } const rows[] = {{5, 3, 16}, {4, 3, 12}, {1, 3, 4}, {3, 4, 12}, {0, 3, 0}, {7, 3, 24}};
    // The pixel bytes are rounded up to a multiple of four: 5 x 3 = 15 gives 16, while 4 x 3 = 12
    // is kept, and a width of 0 gives 0.
    for (const Row &r : rows) EXPECT_EQ(far.GetRowByte(r.width, r.bpp), r.bytes) << r.width << " x " << r.bpp;
    struct Order {
        // Offsets are byte positions within a pixel. Layout 2 starts at byte 1, leaving byte 0
        // unused, and the unknown layouts 7 and -1 get the same offsets as layout 0.
        short layout, r, g, b;
    } const orders[] = {{0, 0, 1, 2}, {1, 2, 1, 0}, {2, 1, 2, 3}, {7, 0, 1, 2}, {-1, 0, 1, 2}};
    for (const Order &o : orders) {
        short r = -1, g = -1, b = -1;
        far.GetRGBOrder(o.layout, &r, &g, &b);
        EXPECT_EQ(r, o.r) << o.layout;
        EXPECT_EQ(g, o.g) << o.layout;
        EXPECT_EQ(b, o.b) << o.layout;
    }
}

TEST(StripMeasure, ShadeOfEveryPixelOrder) {
    struct Colour {
        Rgb c;
        // Shades are cut to whole levels, not rounded: 175.7 becomes 175. White and {0, 200, 0}
        // come out at exactly 255 and 118, so a weighted sum that fell a trace short would show as
        // one level less.
        long shade;
    } const colours[] = {{kNegaBase, 125}, {kNegaPicture, 44}, {kPosiBase, 30}, {kPosiPicture, 175},
                         {{255, 255, 255}, 255}, {{0, 0, 0}, 0}, {{0, 200, 0}, 118}};
    for (uint16_t order : kAllOrders) {
        // The colours go into the second row and the first stays black, so reading them correctly
        // depends on the padded stride.
        FilmPreview img = StripImage(7, 2, order, {0, 0, 0});
        for (long i = 0; i < 7; ++i) img.set(i, 1, colours[i].c);
        CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        // No preview is attached in this test, so the pixel order has to be set by hand before the
        // shades are made.
        far.m_FilmData.wPixelLayout = order;
        std::vector<long> shade(14, -1);
        ASSERT_EQ(far.MakeShadeData(img.pixels(), 7, 2, static_cast<short>(img.bytes_per_pixel()), img.stride,
                                    shade.data()),
                  FAR_SUCCESS);
        for (long i = 0; i < 7; ++i) {
            EXPECT_EQ(shade[i], 0) << order;
            // The shade image is packed, seven values to a row without padding, so the second row
            // starts at index 7 whatever the stride of the pixels.
            EXPECT_EQ(shade[7 + i], colours[i].shade) << "order " << order << " colour " << i;
        }
        // A height of 0 succeeds and writes nothing, but a width of 0 is an error.
        std::vector<long> untouched(14, -1);
        EXPECT_EQ(far.MakeShadeData(img.pixels(), 7, 0, 3, img.stride, untouched.data()), FAR_SUCCESS);
        EXPECT_EQ(untouched, std::vector<long>(14, -1));
        EXPECT_EQ(far.MakeShadeData(img.pixels(), 0, 2, 3, img.stride, untouched.data()), FAR_BAD_PARAMETER);
        // Nine pixels need 27 or 36 bytes, more than the stride of 24 or 28. Eight three-byte
        // pixels would still have fitted.
        EXPECT_EQ(far.MakeShadeData(img.pixels(), 9, 2, static_cast<short>(img.bytes_per_pixel()), img.stride,
                                    untouched.data()),
                  FAR_BAD_PARAMETER);
        EXPECT_EQ(far.MakeShadeData(nullptr, 7, 2, 3, img.stride, untouched.data()), FAR_NO_MEMORY);
    }
}

// A 6 x 4 shade image:
//   row 0: 125 125 125  44  44 125
//   row 1: 125 125  44  44  44 125
//   row 2: 125 125 125 125 125 125
//   row 3:  44  44  44  44  44  44
std::vector<long> SmallShade() {
    // In total 13 samples of 125 and 11 of 44, the counts that the histogram, mean and level tests
    // build on.
    return {125, 125, 125, 44, 44, 125, 125, 125, 44, 44, 44, 125, 125, 125, 125, 125, 125, 125, 44, 44, 44, 44, 44, 44};
}

TEST(StripMeasure, FilmBaseProfilesOfNegativesAndPositives) {
    std::vector<long> shade = SmallShade();
    struct Case {
        FilmKind kind;
        bool columns;
        // The order is top, bottom, left, right, with both ends included: {1, 2, 2, 4} is rows
        // 1..2 of columns 2..4.
        MYRECT area;
        std::vector<long> out;
    } const cases[] = {
        // Negatives count the bright base above the level.
        {FILM_KIND_COLOUR_NEGATIVE, true, {0, 3, 0, 5}, {3, 3, 2, 1, 1, 3}},
        {FILM_KIND_COLOUR_NEGATIVE, false, {0, 3, 0, 5}, {4, 3, 6, 0}},
        {FILM_KIND_COLOUR_NEGATIVE, true, {1, 2, 2, 4}, {1, 1, 1}},
        // Positives count the samples at or below it.
        {FILM_KIND_POSITIVE, true, {0, 3, 0, 5}, {1, 1, 2, 3, 3, 1}},
        {FILM_KIND_POSITIVE, false, {0, 1, 1, 3}, {1, 2}},
        // Off the image: only the image's samples count.
        {FILM_KIND_COLOUR_NEGATIVE, true, {2, 5, 4, 7}, {1, 1, 0, 0}},
        {FILM_KIND_POSITIVE, true, {2, 5, 4, 7}, {1, 1, 0, 0}},
    };
    for (const Case &c : cases) {
        CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        far.m_wFilmKind = c.kind;
        // One entry is expected for each column or row of the area, even those off the image. The
        // -9 start value shows that such entries are set to 0 rather than skipped.
        std::vector<long> out(c.out.size(), -9);
        // Level 100 separates the two shades, 44 and 125. Negatives and positives thus count
        // complementary samples: column 0 has 3 above the level and 1 at or below it.
        ASSERT_EQ(far.MakeProjectionList(shade.data(), 6, 4, c.area, c.columns, 100, out.data()), FAR_SUCCESS);
        EXPECT_EQ(out, c.out) << "kind " << c.kind << (c.columns ? " columns " : " rows ") << c.area.lTop << ".."
                              << c.area.lBottom << " x " << c.area.lLeft << ".." << c.area.lRight;
    }
}

TEST(StripMeasure, HistogramMeanAndPopulatedLevels) {
    std::vector<long> shade = SmallShade();
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    long hist[256];
    ASSERT_EQ(far.MakeHistogram(shade.data(), 6, 4, {0, 3, 0, 5}, hist), FAR_SUCCESS);
    EXPECT_EQ(hist[125], 13);
    EXPECT_EQ(hist[44], 11);
    // The same array is used again, so the fall from 13 to 2 also shows that counts from the
    // earlier call are cleared.
    ASSERT_EQ(far.MakeHistogram(shade.data(), 6, 4, {2, 9, 4, 9}, hist), FAR_SUCCESS);  // clipped to the image
    EXPECT_EQ(hist[125], 2);
    EXPECT_EQ(hist[44], 2);

    MYRECT all{0, 3, 0, 5};
    double mean = -1;
    ASSERT_EQ(far.GetShadeAverageInAnalysArea(shade.data(), 6, 4, &all, mean), FAR_SUCCESS);
    EXPECT_DOUBLE_EQ(mean, (13 * 125 + 11 * 44) / 24.0);
    // Top 2 lies below bottom 1, so the area holds no samples. That counts as success with a mean
    // of 0, which replaces the earlier 87.875.
    MYRECT reversed{2, 1, 0, 5};
    EXPECT_EQ(far.GetShadeAverageInAnalysArea(shade.data(), 6, 4, &reversed, mean), FAR_SUCCESS);
    EXPECT_EQ(mean, 0.0);
    // Each area leaves the 6 x 4 image by one row or column on a different side. These operations
    // refuse it, where MakeHistogram clips.
    for (MYRECT outside : {MYRECT{-1, 2, 0, 5}, MYRECT{0, 4, 0, 5}, MYRECT{0, 3, 0, 6}, MYRECT{0, 3, -1, 5}}) {
        EXPECT_EQ(far.GetShadeAverageInAnalysArea(shade.data(), 6, 4, &outside, mean), FAR_BAD_PARAMETER);
        long v = 0;
        EXPECT_EQ(far.GetWideShadeHistogram(shade.data(), 6, 4, outside, v, 1), FAR_BAD_PARAMETER);
        EXPECT_EQ(far.GetHistogramMaxOrMin(shade.data(), 6, 4, outside, v, true, 1), FAR_BAD_PARAMETER);
    }

    struct Case {
        // A level counts as populated from this many samples on. With 12, the 13 samples of 125
        // qualify and the 11 of 44 do not.
        long minCount;
        // The spread includes both end levels, so 44 to 125 is 82 wide. With no populated level,
        // highest and lowest stay one step outside 0..255, at -1 and 256.
        long spread, highest, lowest;
    } const cases[] = {
        {1, 125 - 44 + 1, 125, 44},
        {12, 1, 125, 125},         // only 125 has twelve samples
        {14, 258, -1, 256},        // no level has fourteen: a span wider than every level range
    };
    for (const Case &c : cases) {
        long spread = 0, hi = 0, lo = 0;
        ASSERT_EQ(far.GetWideShadeHistogram(shade.data(), 6, 4, all, spread, c.minCount), FAR_SUCCESS);
        ASSERT_EQ(far.GetHistogramMaxOrMin(shade.data(), 6, 4, all, hi, true, c.minCount), FAR_SUCCESS);
        ASSERT_EQ(far.GetHistogramMaxOrMin(shade.data(), 6, 4, all, lo, false, c.minCount), FAR_SUCCESS);
        EXPECT_EQ(spread, c.spread) << c.minCount;
        EXPECT_EQ(hi, c.highest) << c.minCount;
        EXPECT_EQ(lo, c.lowest) << c.minCount;
    }
}

// Two conditions must both hold: more than 90 % of the samples lie on the film-base side of the
// level, and the levels with at least ten samples span no more than the width limit. One stripe
// column is ten samples, 5 % of the image, and so just enough to widen the span.
TEST(StripMeasure, PlainFilmBase) {
    // 20 x 10: base 125 everywhere, with a stripe of another level in the
    // columns named.
    struct Case {
        FilmKind kind;
        // Columns from..to are inclusive; a stripeTo of -1 draws no stripe.
        long stripeFrom, stripeTo, stripeLevel;
        MYRECT area;
        double level;
        bool isBase;
    } const cases[] = {
        {FILM_KIND_COLOUR_NEGATIVE, 0, -1, 0, {0, 9, 0, 19}, 100, true},
        {FILM_KIND_COLOUR_NEGATIVE, 0, 2, 44, {0, 9, 0, 19}, 100, false},      // 15 % picture
        {FILM_KIND_COLOUR_NEGATIVE, 0, 0, 44, {0, 9, 0, 19}, 100, false},      // ten samples at 44: 82 levels wide
        {FILM_KIND_COLOUR_NEGATIVE, 0, 1, 97, {0, 9, 0, 19}, 100, false},      // 29 levels wide, but only 90 % above
        {FILM_KIND_COLOUR_NEGATIVE, 0, 0, 97, {0, 9, 0, 19}, 100, true},       // 95 % above
        {FILM_KIND_COLOUR_NEGATIVE, 0, 0, 160, {0, 9, 0, 19}, 100, false},     // base, but 36 levels wide
        {FILM_KIND_COLOUR_NEGATIVE, 0, 0, 150, {0, 9, 0, 19}, 100, true},      // 26 levels wide
        {FILM_KIND_COLOUR_NEGATIVE, 0, -1, 0, {0, 2, 0, 2}, 100, false},       // nine samples: no level of ten
        {FILM_KIND_COLOUR_NEGATIVE, 0, -1, 0, {0, 9, 0, 0}, 100, true},        // ten samples
        {FILM_KIND_POSITIVE, 0, -1, 0, {0, 9, 0, 19}, 130, true},              // dark base below the level
        {FILM_KIND_POSITIVE, 0, -1, 0, {0, 9, 0, 19}, 100, false},
        {FILM_KIND_POSITIVE, 0, 0, 137, {0, 9, 0, 19}, 130, true},             // 13 levels wide
        {FILM_KIND_POSITIVE, 0, 0, 141, {0, 9, 0, 19}, 130, false},            // 17: wider than 15
    };
    for (const Case &c : cases) {
        std::vector<long> shade(200, 125);
        for (long y = 0; y < 10; ++y)
            for (long x = c.stripeFrom; x <= c.stripeTo; ++x) shade[y * 20 + x] = c.stripeLevel;
        CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        // The kind has to be set before the width limit is fetched, because the limit depends on
        // it: 29 levels pass for a negative, while 17 are too wide for a positive.
        far.m_wFilmKind = c.kind;
        long width = 0;
        ASSERT_EQ(far.GetJedgeFilmBaseWidthThreshold(width), FAR_SUCCESS);
        // Starting from the opposite answer makes a call that leaves isBase unset fail the check.
        bool isBase = !c.isBase;
        ASSERT_EQ(far.JudgeFilmBaseInAnalysArea(shade.data(), 20, 10, c.area, c.level, width, isBase), FAR_SUCCESS);
        EXPECT_EQ(isBase, c.isBase) << "kind " << c.kind << ", stripe " << c.stripeFrom << ".." << c.stripeTo
                                    << " at " << c.stripeLevel << ", level " << c.level;
    }
    std::vector<long> shade(200, 125);
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
    bool isBase = false;
    EXPECT_EQ(far.JudgeFilmBaseInAnalysArea(shade.data(), 20, 10, {0, 10, 0, 19}, 100, 30, isBase), FAR_BAD_PARAMETER);
    // A reversed area is refused here, unlike in the mean shade, where it yields 0.
    EXPECT_EQ(far.JudgeFilmBaseInAnalysArea(shade.data(), 20, 10, {5, 4, 0, 19}, 100, 30, isBase), FAR_BAD_PARAMETER);
    EXPECT_EQ(far.JudgeFilmBaseInAnalysArea(nullptr, 20, 10, {0, 9, 0, 19}, 100, 30, isBase), FAR_NO_MEMORY);
}

}  // namespace
