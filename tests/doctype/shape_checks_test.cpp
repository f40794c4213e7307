// The checks nothing calls: the mat check with its growing peak list, the
// edge image and the two holder-shape checks, on small drawn previews.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "PreviewCanvas.h"

namespace {

TEST(PeakList, GrowsByTenAndKeepsItsEntries) {
    NoMatInfo peaks;
    PEEK_RANGE out{};
    EXPECT_EQ(peaks.GetPeekAt(0, out), 2);
    ASSERT_EQ(peaks.AddPeek({1, 2, 3, 4}), 0);
    EXPECT_EQ(peaks.m_lCapacity, 10);
    EXPECT_EQ(peaks.m_lCount, 1);
    for (uint8_t i = 1; i < 11; ++i) ASSERT_EQ(peaks.AddPeek({i, uint8_t(i + 1), 10L * i, 0}), 0);
    EXPECT_EQ(peaks.m_lCapacity, 20);
    EXPECT_EQ(peaks.m_lCount, 11);
    ASSERT_EQ(peaks.GetPeekAt(0, out), 0);
    EXPECT_EQ(out.byFrom, 1);
    EXPECT_EQ(out.lLimit, 3);
    ASSERT_EQ(peaks.GetPeekAt(9, out), 0);
    EXPECT_EQ(out.byFrom, 9);
    EXPECT_EQ(out.lLimit, 90);
    ASSERT_EQ(peaks.GetPeekAt(10, out), 0);
    EXPECT_EQ(out.byFrom, 10);
    EXPECT_EQ(peaks.GetPeekAt(11, out), 2);
    EXPECT_EQ(peaks.GetPeekAt(-1, out), 2);
    peaks.DeletePeekData();
    EXPECT_EQ(peaks.GetPeekAt(0, out), 2);
}

// A 10 x 10 preview: 20 pixels at 240, 30 at 200, 50 at 12.
TEST(MatCheck, LightPixelsAgainstThePeaks) {
    PreviewCanvas c(10, 10, Grey(12), 1, 2);
    c.Fill(Rect(0, 2, 0, 10), Grey(240));
    c.Fill(Rect(2, 5, 0, 10), Grey(200));
    struct Case {
        const char *what;
        std::vector<PEEK_RANGE> peaks;
        int found;
    } const cases[] = {
        {"no peaks", {}, 1},
        {"a peak of 30 pixels at 200", {{195, 205, 1000, 0}}, 0},   // 20 light, not above 30
        {"the same peak limited to 19", {{195, 205, 19, 0}}, 1},
        {"limited to 20", {{195, 205, 20, 0}}, 0},
        {"two peaks of the dark pixels", {{0, 20, 10, 0}, {10, 13, 10, 0}}, 0},  // 10 + 10
        {"an empty range", {{205, 195, 1000, 0}}, 1},
        {"negative limits", {{195, 205, -1000, 0}, {0, 20, LONG_MIN, 0}}, 1},
    };
    for (const Case &k : cases) {
        NoMatInfo peaks;
        for (const PEEK_RANGE &p : k.peaks) ASSERT_EQ(peaks.AddPeek(p), 0);
        ReflectiveCheck check;
        DETECT_DATA data = c.Data();
        int found = -1;
        EXPECT_EQ(check.ContainsMat(data, peaks, found), 0) << k.what;
        EXPECT_EQ(found, k.found) << k.what;
    }
    // No pixel at 230 or above: never a mat.
    PreviewCanvas dark(4, 4, Grey(229));
    NoMatInfo none;
    ReflectiveCheck check;
    DETECT_DATA data = dark.Data();
    int found = -1;
    EXPECT_EQ(check.ContainsMat(data, none, found), 0);
    EXPECT_EQ(found, 0);
}

// A flat level-12 preview inside a frame of 0: 255 inside; on the top row
// the vertical response is 4 x 12 = 48 (edge 207); in a corner both are 3 x
// 12 = 36 and the magnitude truncate(36 sqrt 2) = 50 (edge 205). At level 100
// the top row's 400 keeps its low byte, 144 (edge 111).
TEST(EdgeImage, SobelMagnitudeOfTheLuminance) {
    for (const Layout &layout : kLayouts) {
        PreviewCanvas c(5, 4, Grey(12), layout.order, layout.padding);
        DETECT_DATA data = c.Data();
        ReflectiveCheck::Wrapper w(data);
        ASSERT_EQ(w.MakeEdgeData(), 0);
        const uint8_t *e = w.m_pEdge;
        EXPECT_EQ(e[0], 205);
        EXPECT_EQ(e[2], 207);
        EXPECT_EQ(e[4], 205);
        EXPECT_EQ(e[1 * 5 + 2], 255);
        EXPECT_EQ(e[1 * 5 + 0], 207);
        EXPECT_EQ(e[3 * 5 + 4], 205);
    }
    PreviewCanvas c(3, 3, Grey(100));
    DETECT_DATA data = c.Data();
    ReflectiveCheck::Wrapper w(data);
    ASSERT_EQ(w.MakeEdgeData(), 0);
    EXPECT_EQ(w.m_pEdge[1], 111);
    // A step from 0 to 12 between columns 1 and 2: gx = 4 x 12 at both.
    PreviewCanvas step(4, 3, Grey(0));
    step.Fill(Rect(0, 3, 2, 4), Grey(12));
    data = step.Data();
    ReflectiveCheck::Wrapper s(data);
    ReflectiveCheck check;
    TPU_INFO unused{};
    int found = 0;
    EXPECT_EQ(check.CheckTPUWWindow(s, unused, found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(s.m_pEdge[1 * 4 + 1], 255 - 48);
    EXPECT_EQ(s.m_pEdge[1 * 4 + 2], 255 - 48);
    EXPECT_EQ(s.m_pEdge[1 * 4 + 0], 255);
}

HOLDER_INFO Region(uint8_t mode, double left = 0, double right = 1, double top = 0, double bottom = 1) {
    HOLDER_INFO h{};
    h.dLeft = left, h.dRight = right, h.dTop = top, h.dBottom = bottom;
    h.mode = mode;
    return h;
}

// A 30 x 30 black preview with a bright block. Modes 1 and 2 divide the
// first differences by 10 (30 / 3); mode 3 steps over second differences.
TEST(HolderEdge, EdgesOfABrightBlock) {
    struct Case {
        const char *what;
        MYRECT block;
        uint8_t mode;
        int found;
        long position;
    } const cases[] = {
        // Columns 3 to 26 (edges at 2 and 26: 24 > 20), rows 5 to 24 (4
        // and 24: 20 > 10).
        {"mode 1", Rect(5, 25, 3, 27), 1, 1, 24},
        {"mode 2", Rect(5, 25, 3, 27), 2, 1, 24},
        {"mode 1, columns 8 to 21: 14 wide", Rect(5, 25, 8, 22), 1, 0, 24},
        {"mode 1, rows 10 to 19: 10 high", Rect(10, 20, 3, 27), 1, 0, 19},
        {"mode 2, rows 10 to 19: more than 30 / 4", Rect(10, 20, 3, 27), 2, 1, 19},
        // Columns 2 to 27: edges at 0 and 26 (26 > 24); rows by a divisor
        // of 26 / 3 + 1 = 9: edges at 3 and 23 (20 > 10).
        {"mode 3", Rect(5, 25, 2, 28), 3, 1, 23},
        {"mode 3, columns 3 to 26: 24 is not above 24", Rect(5, 25, 3, 27), 3, 0, 23},
        {"mode 0", Rect(5, 25, 3, 27), 0, 0, -1},
        {"mode 4", Rect(5, 25, 3, 27), 4, 0, -1},
    };
    for (const Case &k : cases) {
        PreviewCanvas c(30, 30, Grey(0));
        c.Fill(k.block, Grey(200));
        DETECT_DATA data = c.Data();
        ReflectiveCheck::Wrapper w(data);
        ReflectiveCheck check;
        HOLDER_INFO h = Region(k.mode);
        int found = -1;
        long position = -9;
        EXPECT_EQ(check.CheckHolderEdge(w, h, found, position), 0) << k.what;
        EXPECT_EQ(found, k.found) << k.what;
        EXPECT_EQ(position, k.position) << k.what;
    }
}

TEST(HolderEdge, TwoBlocksOrNoRegion) {
    PreviewCanvas c(30, 30, Grey(0));
    c.Fill(Rect(5, 25, 3, 12), Grey(200));
    c.Fill(Rect(5, 25, 16, 27), Grey(200));  // a second rise
    DETECT_DATA data = c.Data();
    ReflectiveCheck::Wrapper w(data);
    ReflectiveCheck check;
    struct Case {
        const char *what;
        HOLDER_INFO h;
        long position;
    } const cases[] = {
        // The second block starts a second run of negative column
        // differences: no holder, though the rows still show their edges.
        {"two blocks", Region(1), 24},
        {"two pixels wide", Region(1, 0.5, 0.5 + 2.5 / 30), -1},
        {"beyond the preview", Region(1, 0, 1.5), -1},
        {"a negative fraction", Region(2, -0.5, 1), -1},
        {"NaN", Region(3, NAN, 1), -1},
    };
    for (Case k : cases) {
        int found = -1;
        long position = 5;
        EXPECT_EQ(check.CheckHolderEdge(w, k.h, found, position), 0) << k.what;
        EXPECT_EQ(found, 0) << k.what;
        EXPECT_EQ(position, k.position) << k.what;
    }
}

HOLDER_INFO Band(uint8_t mode, uint8_t level) {
    HOLDER_INFO h{};
    h.dBandLeft = 0.25;  // columns 10 to 29 of 40
    h.dBandRight = 0.75;
    h.level = level;
    h.mode = mode;
    return h;
}

// A 40 x 20 black preview with n pixels at 200 in row 5 of the band;
// level 100 makes everything above 120 count.
TEST(HolderL, BrightPixelsInTheBand) {
    struct Case {
        const char *what;
        uint8_t mode;
        long rows;
        long bright;
        int found;
    } const cases[] = {
        // Modes 0 and 2: limit 20 x 10 / 100 = 2.
        {"mode 0, 2 bright", 0, 10, 2, 1},
        {"mode 0, 3 bright", 0, 10, 3, 0},
        {"mode 2, 3 bright", 2, 10, 3, 0},
        // 30 rows of a 20-row preview: the outside rows read 0; limit 6.
        {"mode 0 beyond the preview, 6 bright", 0, 30, 6, 1},
        {"mode 0 beyond the preview, 7 bright", 0, 30, 7, 0},
        // Mode 1: columns 0 to 19 and 20 to 39, 400 pixels, limit 4.
        {"mode 1, 4 bright", 1, 10, 4, 1},
        {"mode 1, 5 bright", 1, 10, 5, 0},
        // Mode 3: rows 2 to 9, limit 3 x truncate(8 x 20 / 75) = 6, over
        // three neighbouring levels.
        {"mode 3, 6 bright", 3, 10, 6, 1},
        {"mode 3, 7 bright", 3, 10, 7, 0},
        {"two rows", 0, 2, 0, 0},
        {"mode 4", 4, 10, 0, 0},
    };
    for (const Case &k : cases) {
        PreviewCanvas c(40, 20, Grey(0), 2, 1);
        for (long i = 0; i < k.bright; ++i) c.Put(11 + i, 5, Grey(200));
        DETECT_DATA data = c.Data();
        ReflectiveCheck::Wrapper w(data);
        ReflectiveCheck check;
        HOLDER_INFO h = Band(k.mode, 100);
        int found = -1;
        EXPECT_EQ(check.CheckHolderL(w, h, found, k.rows), 0) << k.what;
        EXPECT_EQ(found, k.found) << k.what;
    }
}

TEST(HolderL, RowsMode3LeavesOutAndHighLevels) {
    // Mode 3 skips the first fifth of the rows: 9 bright pixels in row 0
    // are not seen.
    PreviewCanvas c(40, 20, Grey(0));
    for (long i = 0; i < 9; ++i) c.Put(11 + i, 0, Grey(200));
    DETECT_DATA data = c.Data();
    ReflectiveCheck::Wrapper w(data);
    ReflectiveCheck check;
    HOLDER_INFO h = Band(3, 100);
    int found = -1;
    EXPECT_EQ(check.CheckHolderL(w, h, found, 10), 0);
    EXPECT_EQ(found, 1);
    // In mode 0 they are, unless the level puts 200 out of reach.
    h = Band(0, 100);
    EXPECT_EQ(check.CheckHolderL(w, h, found, 10), 0);
    EXPECT_EQ(found, 0);
    h = Band(0, 180);
    EXPECT_EQ(check.CheckHolderL(w, h, found, 10), 0);
    EXPECT_EQ(found, 1);
}

}  // namespace
