// The page workers' base: reductions to the analysis image, effective
// height, grey and two-value images, the background band, labelling and
// small-area removal, and tiny pages that must stay inside their buffers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDocBase.h"
#include "PageFixture.h"

namespace {

// A page buffer of exactly rows x stride bytes, so that any read past it
// is caught by the sanitizer build.
struct RawPage {
    std::vector<unsigned char> bytes;
    PREVIEW_DATA preview;
    RawPage(long w, long h, long bpp, long stride, long dpi, uint16_t type) : bytes(size_t(stride * h), 0) {
        std::memset(&preview, 0, sizeof preview);
        preview.pImage = bytes.data();
        preview.lWidth = w;
        preview.lHeight = h;
        preview.lBytesPerLine = stride;
        preview.lResolution = dpi;
        preview.wPixelOrder = type;
        (void)bpp;
    }
    unsigned char *at(long x, long y, long bpp) { return bytes.data() + y * preview.lBytesPerLine + x * bpp; }
};

struct Reduction {
    long dpi;
    long w, h;           // trunc(W / scale), trunc(H / scale)
    long first;          // trunc(scale / 2): colour sampling offset
    long step;           // scale
    long colourBpl, greyBpl;
};

// Pages of W = 2 dpi + 5 by H = 1.5 dpi + 7 pixels: W / scale = 100 + 250 /
// dpi and H / scale = 75 + 350 / dpi.
const Reduction kReductions[] = {
    {150, 101, 77, 1, 3, 304, 104},
    {200, 101, 76, 2, 4, 304, 104},
    {300, 100, 76, 3, 6, 300, 100},
    {600, 100, 75, 6, 12, 300, 100},
};

TEST(Reduction, SizesAndSamplingPoints) {
    for (const Reduction &r : kReductions) {
        const long W = 2 * r.dpi + 5, H = 3 * r.dpi / 2 + 7;
        // Colour: R carries the column, G the row, B the column's high bits.
        RawPage colour(W, H, 3, 3 * W + 2, r.dpi, 0);
        RawPage grey(W, H, 1, W + 3, r.dpi, 3);
        for (long y = 0; y < H; ++y)
            for (long x = 0; x < W; ++x) {
                unsigned char *p = colour.at(x, y, 3);
                p[0] = uint8_t(x);
                p[1] = uint8_t(y);
                p[2] = uint8_t(x >> 8);
                *grey.at(x, y, 1) = uint8_t((x + y) % 256);
            }
        CPDocBase c;
        ASSERT_EQ(c.SetAnalysisData(&colour.preview, true, false), 0);
        EXPECT_EQ(c.m_lWidth, r.w) << r.dpi;
        EXPECT_EQ(c.m_lHeight, r.h) << r.dpi;
        EXPECT_EQ(c.m_lResolution, 50);
        EXPECT_EQ(c.m_lBytePerLine, r.colourBpl) << r.dpi;
        EXPECT_DOUBLE_EQ(c.m_dScale, r.dpi / 50.0);
        for (long i = 0; i < c.m_lHeight; i += 7)
            for (long j = 0; j < c.m_lWidth; j += 5) {
                const unsigned char *p = c.m_pImage + i * c.m_lBytePerLine + 3 * j;
                const long x = r.first + j * r.step, y = r.first + i * r.step;
                ASSERT_EQ(p[0] + 256 * p[2], x) << r.dpi << " column " << j;
                ASSERT_EQ(p[1], y % 256) << r.dpi << " row " << i;
            }
        CPDocBase g;
        ASSERT_EQ(g.SetAnalysisData(&grey.preview, false, false), 0);
        EXPECT_EQ(g.m_lWidth, r.w);
        EXPECT_EQ(g.m_lHeight, r.h);
        EXPECT_EQ(g.m_lBytePerLine, r.greyBpl);
        for (long i = 0; i < g.m_lHeight; i += 3)
            for (long j = 0; j < g.m_lWidth; j += 4)
                ASSERT_EQ(g.m_pImage[i * g.m_lBytePerLine + j], (j * r.step + i * r.step) % 256) << r.dpi;
    }
}

TEST(Reduction, LowResolutionPageKeepsItsOwnSize) {
    RawPage page(33, 20, 1, 36, 40, 3);
    for (long y = 0; y < 20; ++y)
        for (long x = 0; x < 33; ++x) *page.at(x, y, 1) = uint8_t(x * 7 + y);
    CPDocBase b;
    ASSERT_EQ(b.SetAnalysisData(&page.preview, false, false), 0);
    EXPECT_EQ(b.m_lWidth, 33);
    EXPECT_EQ(b.m_lHeight, 20);
    EXPECT_EQ(b.m_lBytePerLine, 36);
    EXPECT_EQ(b.m_lResolution, 40);
    EXPECT_EQ(b.m_pImage[19 * 36 + 32], uint8_t(32 * 7 + 19));
}

TEST(Reduction, FilteredAndBlockMeanSamples) {
    // Page value x + 10 y at 100 dpi (scale 2). Filter kind 0 copies the
    // centre, which is (2j, 2i) moved off the first row and column.
    RawPage page(40, 30, 1, 40, 100, 3);
    for (long y = 0; y < 30; ++y)
        for (long x = 0; x < 40; ++x) *page.at(x, y, 1) = uint8_t(x + 10 * y);
    CPDocBase b;
    ASSERT_EQ(b.SetAnalysisData2(&page.preview, false, 0), 0);
    EXPECT_EQ(b.m_lWidth, 20);
    EXPECT_EQ(b.m_lHeight, 15);
    EXPECT_EQ(b.m_pImage[0], 11);                                  // centre (1, 1)
    EXPECT_EQ(b.m_pImage[1 * b.m_lBytePerLine + 3 * 3 + 2], 26);  // centre (6, 2)

    // Kind 1 on a flat page gives the flat value inside (weights sum to 9).
    RawPage flat(40, 30, 1, 40, 100, 3);
    std::fill(flat.bytes.begin(), flat.bytes.end(), 90);
    CPDocBase f;
    ASSERT_EQ(f.SetAnalysisData2(&flat.preview, false, 1), 0);
    EXPECT_EQ(f.m_pImage[5 * f.m_lBytePerLine + 3 * 5], 90);

    // Block means at 150 dpi use radius 1: column value x gives 3j inside
    // and (0 + 1) / 2 rounded, 1, at the first column.
    RawPage ramp(60, 30, 1, 60, 150, 3);
    for (long y = 0; y < 30; ++y)
        for (long x = 0; x < 60; ++x) *ramp.at(x, y, 1) = uint8_t(x);
    CPDocBase m;
    ASSERT_EQ(m.SetAnalysisData3(&ramp.preview, false), 0);
    EXPECT_EQ(m.m_pImage[3 * m.m_lBytePerLine + 3 * 4], 12);
    EXPECT_EQ(m.m_pImage[3 * m.m_lBytePerLine], 1);
    // Below 150 dpi the block has no radius.
    RawPage low(60, 30, 1, 60, 100, 3);
    CPDocBase n;
    EXPECT_EQ(n.SetAnalysisData3(&low.preview, false), IPC_BAD_PARAMETER);
}

TEST(EffectiveHeight, DropsUniformBottomRowsOnly) {
    PageSpec sheet;
    sheet.dpi = 100;
    sheet.noise = 8;
    sheet.uniform_bottom_rows = 30;
    sheet.uniform_level = 0;
    Page page = draw_page(sheet);
    PREVIEW_DATA pv = PreviewOf(page, 100);
    CPDocBase b;
    long h = 0;
    ASSERT_EQ(b.GetEffectiveAreaH(&pv, false, h), 0);
    EXPECT_EQ(h, long(page.height) - 30);

    // Every row of one value: the full height stays.
    std::fill(page.data.begin(), page.data.end(), 77);
    ASSERT_EQ(b.GetEffectiveAreaH(&pv, false, h), 0);
    EXPECT_EQ(h, long(page.height));

    // In colour all three bytes of each pixel count: a last-but-one row that
    // differs only in a blue byte ends the uniform band.
    RawPage c(5, 4, 3, 16, 300, 0);
    std::fill(c.bytes.begin(), c.bytes.end(), 9);
    c.at(4, 2, 3)[2] = 10;
    ASSERT_EQ(b.GetEffectiveAreaH(&c.preview, true, h), 0);
    EXPECT_EQ(h, 3);
    // Read as grey, that byte lies beyond the first five bytes of the row.
    ASSERT_EQ(b.GetEffectiveAreaH(&c.preview, false, h), 0);
    EXPECT_EQ(h, 4);
}

TEST(Images, GreyBandAndTwoValue) {
    CPDocBase b;
    unsigned char rgb[8] = {100, 200, 50, 10, 20, 30, 0, 0};  // two pixels, row of 8
    unsigned char grey[2];
    ASSERT_EQ(b.MakeGrayData(2, 1, 8, rgb, grey, true), 0);
    EXPECT_EQ(grey[0], 150);  // (51 * 150 + 154 * 200) / 256 = 150.2
    EXPECT_EQ(grey[1], 20);   // (51 * 40 + 154 * 20) / 256 = 20.0
    EXPECT_EQ(b.MakeGrayData(2, 1, 8, nullptr, grey, true), IPC_NO_MEMORY);
    // Channel offsets: red and blue weigh alike, so swapping them changes
    // nothing; any other order weighs other bytes.
    struct Order { uint16_t r, g, b; unsigned char first, second; } orders[] = {
        {2, 1, 0, 150, 20},
        {1, 0, 2, 109, 15},  // (51 * 250 + 154 * 100) / 256 = 109.96, (51 * 50 + 154 * 10) / 256 = 15.98
        {1, 1, 1, 200, 20},  // 256 * G / 256
    };
    for (const Order &o : orders) {
        CPDocBase c;
        c.m_nSkipR = o.r;
        c.m_nSkipG = o.g;
        c.m_nSkipB = o.b;
        ASSERT_EQ(c.MakeGrayData(2, 1, 8, rgb, grey, true), 0);
        EXPECT_EQ(grey[0], o.first) << o.r << o.g << o.b;
        EXPECT_EQ(grey[1], o.second) << o.r << o.g << o.b;
    }

    struct Band { unsigned long base, low, high; } bands[] = {{100, 68, 132}, {223, 191, 255}, {224, 192, 255}, {32, 0, 64}};
    for (const Band &bd : bands) {
        b.SetGrayValueThreshold(bd.base);
        EXPECT_EQ(b.m_ulGrayLow, bd.low);
        EXPECT_EQ(b.m_ulGrayHigh, bd.high);
    }
    // A base below 32 leaves no grey level in the band.
    b.SetGrayValueThreshold(20);
    b.m_lResolution = 50;
    unsigned char levels[6] = {0, 20, 52, 100, 200, 255};
    long out[6];
    ASSERT_EQ(b.MakeTwoValueData(6, 1, levels, out), 0);
    for (long v : out) EXPECT_EQ(v, 1);

    // Base 100: band 68..132; columns 0 and 1 (0.5 mm at 50 dpi) take the
    // band up to 157.
    b.SetGrayValueThreshold(100);
    unsigned char row[6] = {150, 150, 150, 100, 60, 133};
    ASSERT_EQ(b.MakeTwoValueData(6, 1, row, out), 0);
    const long want[6] = {0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], want[i]) << i;

    b.SetGrayValueThresholdBH(0, 230);
    EXPECT_EQ(b.m_ulGrayLow, 0u);
    EXPECT_EQ(b.m_ulGrayHigh, 255u);
    b.SetGrayValueThresholdBH(1, 100);
    EXPECT_EQ(b.m_ulGrayLow, 65u);
    EXPECT_EQ(b.m_ulGrayHigh, 135u);
    b.SetGrayValueThresholdBH(2, 0);
    EXPECT_EQ(b.m_ulGrayLow, 0u);
    EXPECT_EQ(b.m_ulGrayHigh, 64u);
}

TEST(Images, CustomCorrectionMarksBackingOfAnotherColour) {
    CPDocBase b;
    b.m_lResolution = 50;  // 0.5 mm is one column at 50 dpi
    b.m_lWidth = 4;
    b.m_lHeight = 1;
    b.m_lBytePerLine = 12;
    b.m_pImage = static_cast<unsigned char *>(CPDocBase::AllocWork(1, 12));
    const unsigned char px[12] = {30, 103, 112, 98, 103, 112, 158, 103, 112, 98, 103, 171};
    std::memcpy(b.m_pImage, px, 12);
    GRAY_BG_INFO info{103, 98, 103, 112};
    long image[4] = {0, 0, 0, 0};
    ASSERT_EQ(b.CorrectTwoValueDataForCustom(4, 1, image, true, &info), 0);
    // Column 0 lies in the skipped 0.5 mm; column 2 differs by 60 in red,
    // column 3 by 59 in blue.
    EXPECT_EQ(image[0], 0);
    EXPECT_EQ(image[1], 0);
    EXPECT_EQ(image[2], 1);
    EXPECT_EQ(image[3], 0);
    EXPECT_EQ(b.CorrectTwoValueDataForCustom(8, 1, image, true, &info), IPC_BAD_PARAMETER);  // wider than the image
}

// Draws '#' cells as object pixels.
std::vector<long> Art(const std::vector<std::string> &rows, long &w, long &h) {
    h = long(rows.size());
    w = long(rows[0].size());
    std::vector<long> img(size_t(w * h), 0);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) img[size_t(y * w + x)] = rows[size_t(y)][size_t(x)] == '#' ? 1 : 0;
    return img;
}

TEST(Labelling, JoinedShapesAreOneAreaEach) {
    // U, comb, a staircase joined only at corners, a W that merges three
    // provisional labels, and an isolated dot - in raster order of their
    // first pixels: comb (row 0, col 0), U (0, 8), W (0, 14), stair (1, 28),
    // dot (5, 24).
    long w, h;
    std::vector<long> img = Art({
        "#.#.#.#.#...#.#...#...#.......",
        "#.#.#.#.#...#..#.#.#.#......#.",
        "#######.#...#...#...#......#..",
        "........#...#..............#..",
        "........#####.............#...",
        "........................#.#...",
    }, w, h);
    CPDocBase b;
    ASSERT_EQ(b.DoAreaLabeling(w, h, img.data()), 0);
    ASSERT_EQ(b.m_lAreaNum, 5);
    auto label = [&](long x, long y) { return img[size_t(y * w + x)]; };
    EXPECT_EQ(label(0, 0), 2);
    EXPECT_EQ(label(6, 0), 2);
    EXPECT_EQ(label(8, 0), 3);
    EXPECT_EQ(label(12, 0), 3);
    EXPECT_EQ(label(14, 0), 4);
    EXPECT_EQ(label(22, 0), 4);
    EXPECT_EQ(label(28, 1), 5);
    EXPECT_EQ(label(26, 5), 5);
    EXPECT_EQ(label(24, 5), 6);
    const AREA_RECT &comb = b.m_pAreaRect[0];
    EXPECT_EQ(comb.lTop, 0);
    EXPECT_EQ(comb.lBottom, 2);
    EXPECT_EQ(comb.lLeft, 0);
    EXPECT_EQ(comb.lRight, 6);
    EXPECT_EQ(comb.lCount, 15);
    const AREA_RECT &u = b.m_pAreaRect[1];
    EXPECT_EQ(u.lLeft, 8);
    EXPECT_EQ(u.lRight, 12);
    EXPECT_EQ(u.lBottom, 4);
    EXPECT_EQ(u.lCount, 13);
    EXPECT_EQ(b.m_pAreaRect[2].lCount, 9);
    EXPECT_EQ(b.m_pAreaRect[3].lTop, 1);
    EXPECT_EQ(b.m_pAreaRect[3].lBottom, 5);
    EXPECT_EQ(b.m_pAreaRect[3].lCount, 5);
    EXPECT_EQ(b.m_pAreaRect[4].lCount, 1);
}

TEST(Labelling, ThousandsOfDotsThenAJoinedComb) {
    // 5000 isolated dots (rows 0, 2, ..., 98 at even columns) take the first
    // numbers in raster order; then 100 teeth (rows 100-198 at even columns)
    // start 100 provisional labels that the full bottom row 199 joins into
    // one area, number 5002.
    const long w = 200, h = 200;
    std::vector<long> img(size_t(w * h), 0);
    for (long y = 0; y < 100; y += 2)
        for (long x = 0; x < w; x += 2) img[size_t(y * w + x)] = 1;
    for (long y = 100; y < 199; ++y)
        for (long x = 0; x < w; x += 2) img[size_t(y * w + x)] = 1;
    for (long x = 0; x < w; ++x) img[size_t(199 * w + x)] = 1;
    CPDocBase b;
    ASSERT_EQ(b.DoAreaLabeling(w, h, img.data()), 0);
    ASSERT_EQ(b.m_lAreaNum, 5001);
    EXPECT_EQ(img[0], 2);
    EXPECT_EQ(img[size_t(2 * w + 6)], 2 + 100 + 3);
    EXPECT_EQ(img[size_t(98 * w + 198)], 2 + 4999);
    EXPECT_EQ(b.m_pAreaRect[4999].lCount, 1);
    EXPECT_EQ(b.m_pAreaRect[4999].lLeft, 198);
    EXPECT_EQ(img[size_t(100 * w)], 5002);
    EXPECT_EQ(img[size_t(100 * w + 198)], 5002);
    EXPECT_EQ(img[size_t(199 * w + 1)], 5002);
    const AREA_RECT &comb = b.m_pAreaRect[5000];
    EXPECT_EQ(comb.lTop, 100);
    EXPECT_EQ(comb.lBottom, 199);
    EXPECT_EQ(comb.lLeft, 0);
    EXPECT_EQ(comb.lRight, 199);
    EXPECT_EQ(comb.lCount, 100 * 99 + 200);
}

TEST(Labelling, SmallAreasGoAtTheTwoMillimetreLimit) {
    // At 50 dpi 2 mm is trunc(3.94 + 0.5) = 4 pixels and 3 mm is 6: a 4 x 4
    // dot goes, 4 high by 6 wide stays, 5 x 4 stays, 1 x 4 goes.
    const long w = 30, h = 12;
    CPDocBase b;
    b.m_lResolution = 50;
    b.m_lWidth = w;
    b.m_lHeight = h;
    b.m_pTwoValue = static_cast<long *>(CPDocBase::AllocWork(w * h, sizeof(long)));
    auto box = [&](long x0, long y0, long bw, long bh) {
        for (long y = y0; y < y0 + bh; ++y)
            for (long x = x0; x < x0 + bw; ++x) b.m_pTwoValue[y * w + x] = 1;
    };
    box(0, 0, 4, 4);
    box(6, 0, 6, 4);
    box(14, 0, 5, 4);
    box(22, 0, 1, 4);
    box(0, 6, 4, 5);  // 5 high
    ASSERT_EQ(b.DoAreaLabeling(w, h, b.m_pTwoValue), 0);
    ASSERT_EQ(b.m_lAreaNum, 5);
    ASSERT_EQ(b.RemoveSmallLabelArea(false), 0);
    auto at = [&](long x, long y) { return b.m_pTwoValue[y * w + x]; };
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(3, 3), 0);
    EXPECT_EQ(at(6, 0), 3);
    EXPECT_EQ(at(14, 0), 4);
    EXPECT_EQ(at(22, 2), 0);
    EXPECT_EQ(at(0, 10), 6);
    EXPECT_EQ(b.m_pAreaRect[0].lCount, 0);
    EXPECT_EQ(b.m_pAreaRect[0].lBottom, -1);
    EXPECT_EQ(b.m_pAreaRect[1].lWidth, 6);
    EXPECT_EQ(b.m_pAreaRect[1].lHeight, 4);
    EXPECT_EQ(b.m_pAreaRect[1].lCount, 24);
}

TEST(Labelling, ResetMovesAnAreaIntoAnother) {
    long w, h;
    std::vector<long> img = Art({"##..#", "##..#"}, w, h);
    CPDocBase b;
    ASSERT_EQ(b.DoAreaLabeling(w, h, img.data()), 0);
    ASSERT_EQ(b.m_lAreaNum, 2);
    ASSERT_EQ(b.ResetAreaRect(w, h, img.data(), 3, 2), 0);
    EXPECT_EQ(img[4], 2);
    EXPECT_EQ(b.m_pAreaRect[0].lCount, 6);
    EXPECT_EQ(b.m_pAreaRect[0].lRight, 4);
    EXPECT_EQ(b.m_pAreaRect[1].lCount, 0);
    // Labels that name no area are refused.
    EXPECT_EQ(b.ResetAreaRect(w, h, img.data(), 4, 0), IPC_BAD_PARAMETER);
    EXPECT_EQ(b.ResetAreaRect(w, h, img.data(), 2, 9), IPC_BAD_PARAMETER);
}

// 1 x 1, 7 x 3 and one pixel wide pages, with rows exactly as long as their
// pixels, through every reduction and derived image.
TEST(TinyImages, StayInsideTheirBuffers) {
    struct Shape { long w, h, dpi; } shapes[] = {{1, 1, 50}, {7, 3, 50}, {1, 9, 40}, {7, 3, 300}, {1, 1, 600},
                                                {1, 40, 150}, {7, 40, 300}, {13, 7, 100}};
    for (const Shape &s : shapes) {
        for (bool colour : {false, true}) {
            const long bpp = colour ? 3 : 1;
            RawPage page(s.w, s.h, bpp, s.w * bpp, s.dpi, colour ? 0 : 3);
            for (size_t i = 0; i < page.bytes.size(); ++i) page.bytes[i] = uint8_t(i * 37);
            CPDocBase b;
            const IPCError e = b.SetAnalysisData(&page.preview, colour, true);
            const bool fits = s.dpi <= 50 || (s.w * 50 / s.dpi >= 1 && s.h * 50 / s.dpi >= 1);
            EXPECT_EQ(e, fits ? 0 : IPC_BAD_PARAMETER) << s.w << "x" << s.h << "@" << s.dpi;
            // The filtered reductions reach the same 50 dpi image; the mean
            // also needs a radius of at least one pixel, trunc(dpi / 50 * 0.5
            // + 0.5) - 1, which only 150 dpi and more give.
            CPDocBase f, m;
            EXPECT_EQ(f.SetAnalysisData2(&page.preview, colour, 1), fits ? 0 : IPC_BAD_PARAMETER);
            EXPECT_EQ(m.SetAnalysisData3(&page.preview, colour), fits && s.dpi >= 150 ? 0 : IPC_BAD_PARAMETER);
            if (e) continue;
            const long w = b.m_lWidth, hh = b.m_lHeight;
            b.m_pGray = static_cast<unsigned char *>(CPDocBase::AllocWork(w * hh, 1));
            b.m_pShade = static_cast<unsigned char *>(CPDocBase::AllocWork(w * hh, 1));
            b.m_pTwoValue = static_cast<long *>(CPDocBase::AllocWork(w * hh, sizeof(long)));
            b.m_pChroma = static_cast<unsigned short *>(CPDocBase::AllocWork(w * hh, sizeof(unsigned short)));
            ASSERT_EQ(b.MakeGrayData(w, hh, b.m_lBytePerLine, b.m_pImage, b.m_pGray, colour), 0);
            ASSERT_EQ(b.MakeShadeData(w, hh, 0, 0, 0, 0, b.m_lBytePerLine, b.m_pImage, b.m_pShade, colour), 0);
            if (colour) {
                ASSERT_EQ(b.MakeHSVDataS(w, hh, b.m_lBytePerLine, b.m_pImage, b.m_pChroma), 0);
            }
            b.SetGrayValueThreshold(100);
            ASSERT_EQ(b.MakeTwoValueData(w, hh, b.m_pGray, b.m_pTwoValue), 0);
            GRAY_BG_INFO info{100, 98, 103, 112};
            ASSERT_EQ(b.CorrectTwoValueDataForCustom(w, hh, b.m_pTwoValue, colour, &info), 0);
            ASSERT_EQ(b.DoAreaLabeling(w, hh, b.m_pTwoValue), 0);
            ASSERT_EQ(b.RemoveSmallLabelArea(true), 0);
            MYRECT rect{-5, 50, -5, 50};
            ASSERT_EQ(b.MakeTwoValueRectDataForBH(&rect, w, hh, b.m_pGray, b.m_pTwoValue), 0);
            ASSERT_EQ(b.MakeTwoValueDataForBPS(w, hh, -1, -1, 99, 99, b.m_pGray, b.m_pTwoValue), 0);
            ASSERT_EQ(b.MakeTwoValueDataForBH(w, hh, b.m_pGray, b.m_pTwoValue), 0);
        }
    }
}

}  // namespace
