// hough2_test.cpp - the outline tools of the second-generation photo search
// on small hand-drawn windows and images: the Hough sides and corners of an
// upright outline (exact, with a gap closed), a side placed on the
// preview's edge, the rectangle and angle from given sides, the extreme
// corners, the corner check, the sides moved to the edge, the outline
// window cut from the label and outline images, the median and dispersion
// images near the image's borders, the edge limit, and the sort order.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "CImgDetect2.h"
#include "HardwareData.h"
#include "PreviewKit.h"
#include "windows.h"

namespace {

using kvtest::Preview;

constexpr double kPi = 3.14159265359;

std::unique_ptr<CImgDetect2> Detector(Preview &p) {
    DETECT_DATA d = p.Detect();
    return std::make_unique<CImgDetect2>(&d, TIP_THRE{});
}

// A window of W x H cells, all 255, with the outline of the cells given.
std::vector<unsigned char> Window(long W, long H) { return std::vector<unsigned char>(W * H, 255); }

void Row(std::vector<unsigned char> &w, long W, long r, long c0, long c1) {
    for (long c = c0; c <= c1; ++c) w[r * W + c] = 0;
}
void Column(std::vector<unsigned char> &w, long W, long c, long r0, long r1) {
    for (long r = r0; r <= r1; ++r) w[r * W + c] = 0;
}

std::set<std::pair<long, long>> CornerSet(const POINT32 *c) {
    std::set<std::pair<long, long>> s;
    for (int i = 0; i < 4; ++i) s.insert({c[i].lX, c[i].lY});
    return s;
}

// The outline of a 100 x 60 photo in its window (162 x 122 cells): columns
// 31 and 130, rows 31 and 90, with ten cells missing from the top side. The
// four sides are exactly those lines; the rectangle between them is 98 x 58
// cells from (31, 31); the missing cells are drawn in, and each side runs
// across the whole window.
TEST(Hough2, UprightOutlineGivesExactCornersAndIsClosed) {
    Preview p(400, 400, 75);
    auto d = Detector(p);
    const long W = 162, H = 122;
    auto w = Window(W, H);
    Row(w, W, 31, 31, 59);
    Row(w, W, 31, 70, 130);
    Row(w, W, 90, 31, 130);
    Column(w, W, 31, 31, 90);
    Column(w, W, 130, 31, 90);
    LOCATION_DATA loc{};
    loc.lLeft = 100, loc.lTop = 100, loc.lWidth = loc.lRectWidth = 100, loc.lHeight = loc.lRectHeight = 60;
    loc.lLabel = 9;
    long corrections[4] = {0, 0, 0, 0};
    POINT32 corners[4];
    for (POINT32 &c : corners) c = {-1, -1};
    ASSERT_EQ(d->WriteHoughLine(w.data(), W, H, &loc, corrections, corners, 4, 30), IPC_SUCCESS);
    EXPECT_EQ(CornerSet(corners), (std::set<std::pair<long, long>>{{31, 31}, {130, 31}, {130, 90}, {31, 90}}));
    EXPECT_EQ(loc.dAngle, 0.0);
    EXPECT_EQ(loc.lLeft, 31);
    EXPECT_EQ(loc.lTop, 31);
    EXPECT_EQ(loc.lWidth, 98);
    EXPECT_EQ(loc.lHeight, 58);
    EXPECT_EQ(loc.lRectWidth, 98);
    EXPECT_EQ(loc.lRectHeight, 58);
    EXPECT_EQ(loc.lOffsetX, 0);
    EXPECT_EQ(loc.lOffsetY, 0);
    EXPECT_EQ(loc.lLabel, 9);
    for (long c = 60; c <= 69; ++c) EXPECT_EQ(w[31 * W + c], 0) << "gap cell " << c;
    EXPECT_EQ(w[31 * W + 5], 0) << "the top side runs to the window's border";
    EXPECT_EQ(w[100 * W + 31], 0) << "the left side runs to the window's border";
    EXPECT_EQ(w[60 * W + 80], 255) << "inside";
    EXPECT_EQ(w[0], 255) << "the window's own border is not drawn";
}

// A photo whose left side is the preview's edge (the location was moved to
// column 0 by 5 pixels): no outline cells on the left, the top and bottom
// sides start at column 34. Without a strong left side the side is placed
// at 31 - margin = 27, which is preview column 27 + 5 - 32 = 0.
TEST(Hough2, MissingLeftSideIsPlacedOnThePreviewEdge) {
    Preview p(400, 400, 75);
    auto d = Detector(p);
    const long W = 162, H = 122;
    auto w = Window(W, H);
    Row(w, W, 31, 34, 130);
    Row(w, W, 90, 34, 130);
    Column(w, W, 130, 31, 90);
    LOCATION_DATA loc{};
    loc.lLeft = 0, loc.lTop = 100, loc.lWidth = loc.lRectWidth = 105, loc.lHeight = loc.lRectHeight = 60;
    long corrections[4] = {5, 0, 0, 0};
    POINT32 corners[4];
    ASSERT_EQ(d->WriteHoughLine(w.data(), W, H, &loc, corrections, corners, 4, 30), IPC_SUCCESS);
    EXPECT_EQ(CornerSet(corners), (std::set<std::pair<long, long>>{{27, 31}, {130, 31}, {130, 90}, {27, 90}}));
    EXPECT_EQ(loc.lLeft, 27);
    EXPECT_EQ(loc.lWidth, 102);
    // Without the correction the side stays on the first outline column.
    auto w2 = Window(W, H);
    Row(w2, W, 31, 34, 130);
    Row(w2, W, 90, 34, 130);
    Column(w2, W, 130, 31, 90);
    long none[4] = {0, 0, 0, 0};
    ASSERT_EQ(d->WriteHoughLine(w2.data(), W, H, &loc, none, corners, 4, 30), IPC_SUCCESS);
    EXPECT_EQ(loc.lLeft, 34);
}

TEST(Hough2, EmptyWindowChangesNothing) {
    Preview p(100, 100, 75);
    auto d = Detector(p);
    auto w = Window(80, 70);
    LOCATION_DATA loc{};
    loc.lLeft = 3, loc.lTop = 4, loc.lWidth = 18, loc.lHeight = 8;
    const LOCATION_DATA before = loc;
    long corrections[4] = {};
    POINT32 corners[4];
    for (POINT32 &c : corners) c = {-1, -1};
    EXPECT_EQ(d->WriteHoughLine(w.data(), 80, 70, &loc, corrections, corners, 4, 30), IPC_SUCCESS);
    EXPECT_EQ(std::memcmp(&loc, &before, sizeof loc), 0);
    EXPECT_FALSE(CImgDetect2::CheckPoint(80, 70, corners));
    EXPECT_EQ(d->WriteHoughLine(nullptr, 80, 70, &loc, corrections, corners, 4, 30), IPC_NO_MEMORY);
}

// Sides given by hand with the corners of a turned rectangle: (60, 20) on
// top, (158, 37) on the right, (148, 96) at the bottom, (50, 79) on the
// left; distances 50, 20, 150, 100.
TEST(Hough2, RectangleAndAngleFromTheSides) {
    struct Case {
        long angles[4];
        bool upright;
        double angle;
        long offX, offY, rectW, rectH;
    };
    const double step = kPi / 512.0;
    const Case cases[] = {
        {{28, 284, 28, 284}, false, 28 * step, 11, 0, 100, 80},   // sides 0 and 2 are the left and right
        {{284, 28, 284, 28}, false, 28 * step, 11, 0, 80, 100},   // sides 0 and 2 are the top and bottom
        {{228, 484, 228, 484}, false, -28 * step, 0, 60, 80, 100},
        {{484, 228, 484, 228}, false, -28 * step, 0, 60, 100, 80},
        {{28, 284, 300, 284}, false, 0.0, 0, 0, 107, 75},  // sides 0 and 2 on both sides of 256
        {{28, 200, 28, 284}, false, 0.0, 0, 0, 107, 75},   // sides 1 and 3 likewise
        {{28, 284, 28, 284}, true, 0.0, 0, 0, 107, 75},
    };
    for (const Case &c : cases) {
        POINT32 corners[4] = {{60, 20}, {158, 37}, {148, 96}, {50, 79}};
        long angles[4], distances[4] = {50, 20, 150, 100};
        std::copy(c.angles, c.angles + 4, angles);
        LOCATION_DATA l{};
        l.lLabel = 42;
        l.lReserved = 7;
        CImgDetect2::MakeHoughDataToLocData(corners, angles, distances, &l, c.upright, 512, 200, 150);
        const std::string name = std::to_string(c.angles[0]) + "/" + std::to_string(c.angles[1]);
        EXPECT_NEAR(l.dAngle, c.angle, 1e-12) << name;
        EXPECT_EQ(l.lTop, 20) << name;
        EXPECT_EQ(l.lLeft, 50) << name;
        EXPECT_EQ(l.lWidth, 107) << name;
        EXPECT_EQ(l.lHeight, 75) << name;
        EXPECT_EQ(l.lOffsetX, c.offX) << name;
        EXPECT_EQ(l.lOffsetY, c.offY) << name;
        EXPECT_EQ(l.lRectWidth, c.rectW) << name;
        EXPECT_EQ(l.lRectHeight, c.rectH) << name;
        EXPECT_EQ(l.lLabel, 42) << name;
        EXPECT_EQ(l.lReserved, 7) << name;
    }
}

// Every index names a corner, also when no corner lies inside the window.
TEST(Hough2, ExtremeCornersStartFromCornerZero) {
    struct Case {
        long xy[8];
        long left, top, right, bottom;
    };
    const Case cases[] = {
        {{5, 9, 3, 4, 8, 2, 7, 7}, 1, 2, 2, 0},
        {{-1, -1, -1, -1, -1, -1, -1, -1}, 0, 0, 0, 0},
        {{500, 500, 500, 500, 600, 600, 500, 500}, 0, 0, 2, 2},  // beyond a 100 x 100 window
    };
    for (const Case &c : cases) {
        long l = -9, t = -9, r = -9, b = -9;
        CImgDetect2::DecideCrossPosition(c.xy, &l, &t, &r, &b, 100, 100);
        EXPECT_EQ(l, c.left);
        EXPECT_EQ(t, c.top);
        EXPECT_EQ(r, c.right);
        EXPECT_EQ(b, c.bottom);
    }
    // Unset corners make an upright rectangle from corner 0 without reading
    // outside the four.
    POINT32 unset[4] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
    long angles[4] = {28, 284, 28, 284}, distances[4] = {1, 2, 3, 4};
    LOCATION_DATA loc{};
    CImgDetect2::MakeHoughDataToLocData(unset, angles, distances, &loc, false, 512, 100, 100);
    EXPECT_EQ(loc.dAngle, 0.0);
    EXPECT_EQ(loc.lWidth, -1);
}

TEST(Hough2, CornerCheck) {
    struct Case {
        POINT32 c[4];
        bool ok;
    };
    const Case cases[] = {
        {{{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}, false},
        {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}, true},
        {{{1, 1}, {2, 1}, {1, 1}, {1, 2}}, false},
        {{{-1, -1}, {2, 1}, {2, 2}, {1, 2}}, true},
    };
    for (const Case &c : cases) EXPECT_EQ(CImgDetect2::CheckPoint(10, 10, c.c), c.ok);
}

// A 300 x 400 preview, margin 4: sides closer than 8 pixels to an edge move
// onto it (the right and bottom ones onto the last column or row).
TEST(Hough2, SidesNearTheEdgeMoveOntoIt) {
    Preview p(300, 400, 75);
    auto d = Detector(p);
    struct Case {
        long left, top, width, height;
        long corr[4];
        long wantLeft, wantTop, wantWidth, wantHeight;
    };
    const Case cases[] = {
        {5, 100, 50, 60, {5, 0, 0, 0}, 0, 100, 55, 60},
        {100, 3, 50, 60, {0, 3, 0, 0}, 100, 0, 50, 63},
        {250, 100, 45, 60, {0, 0, 4, 0}, 250, 100, 49, 60},    // 299 - 45 - 250
        {100, 350, 50, 45, {0, 0, 0, 4}, 100, 350, 50, 49},
        {8, 8, 200, 300, {0, 0, 0, 0}, 8, 8, 200, 300},
    };
    for (const Case &c : cases) {
        LOCATION_DATA l{};
        l.lLeft = c.left, l.lTop = c.top, l.lWidth = l.lRectWidth = c.width, l.lHeight = l.lRectHeight = c.height;
        long corr[4] = {-1, -1, -1, -1};
        d->CorrectTipArea(&l, corr, 4);
        EXPECT_EQ(std::vector<long>(corr, corr + 4), std::vector<long>(c.corr, c.corr + 4)) << c.left << "," << c.top;
        EXPECT_EQ(l.lLeft, c.wantLeft);
        EXPECT_EQ(l.lTop, c.wantTop);
        EXPECT_EQ(l.lWidth, c.wantWidth);
        EXPECT_EQ(l.lHeight, c.wantHeight);
        EXPECT_EQ(l.lRectWidth, c.wantWidth);
        EXPECT_EQ(l.lRectHeight, c.wantHeight);
    }
}

// The window of a 10 x 8 photo at (20, 15) is 72 x 70 cells; cell (c, r)
// shows pixel (c - 12, r - 17). Outline cells are the photo's label (as a
// 32-bit value) with an outline pixel; the middle of the window and the
// window's border are never outline.
TEST(Hough2, OutlineWindowFromLabelsAndEdges) {
    Preview p(50, 40, 75);
    auto d = Detector(p);
    std::vector<long> labels(50 * 40, 0), edges(50 * 40, 0);
    auto set = [&](long x, long y, long label, long edge) { labels[y * 50 + x] = label, edges[y * 50 + x] = edge; };
    set(25, 18, 7, 1);  // cell (37, 35): outline
    set(26, 18, 7, 0);  // not an outline pixel
    set(27, 18, 8, 1);  // another area
    set(15, 10, 7, 1);  // cell (27, 27): inside the middle, 21 < r, c < 36
    set(0, 0, 7, 1);    // cell (12, 17)
    LOCATION_DATA loc{};
    loc.lLeft = 20, loc.lTop = 15, loc.lWidth = 10, loc.lHeight = 8;
    loc.lLabel = 7 + (1L << 32);
    const long W = 72, H = 70;
    std::vector<unsigned char> w(W * H, 0);
    ASSERT_EQ(d->MakeClipData(w.data(), labels.data(), edges.data(), &loc, W, H, 30), IPC_SUCCESS);
    long outline = 0;
    for (unsigned char v : w) outline += v == 0;
    EXPECT_EQ(outline, 2);
    EXPECT_EQ(w[35 * W + 37], 0);
    EXPECT_EQ(w[17 * W + 12], 0);
    EXPECT_EQ(w[27 * W + 27], 255);
    EXPECT_EQ(d->MakeClipData(nullptr, labels.data(), edges.data(), &loc, W, H, 30), IPC_NO_MEMORY);
}

// The filled outline is measured as if the window were the preview. A
// window larger than the preview must not be read through the preview-sized
// dark-or-edge image, which the light-border trimming of a photo search
// would index with the window's geometry; afterwards the detector has its
// own geometry and images back. The filled window of 100 x 80 cells is one
// area from (0, 0).
TEST(Hough2, FilledOutlineIsMeasuredOnTheWindowAlone) {
    Preview p(20, 20, 75);
    auto d = Detector(p);
    d->m_nNoSkew = 1;
    d->m_plDarkOrEdge = static_cast<long *>(GlobalAlloc(GHND, 20 * 20 * sizeof(long)));
    ASSERT_NE(d->m_plDarkOrEdge, nullptr);
    long *const darkOrEdge = d->m_plDarkOrEdge;
    std::vector<unsigned char> w(100 * 80, 255);
    LOCATION_DATA l{};
    ASSERT_EQ(d->MakeFillDataToLocData(&l, w.data(), 100, 80), IPC_SUCCESS);
    EXPECT_EQ(l.lLabel, 255);
    EXPECT_EQ(l.dAngle, 0.0);
    EXPECT_GT(l.lWidth, 90);
    EXPECT_GT(l.lHeight, 70);
    EXPECT_EQ(d->ImageWidth(), 20);
    EXPECT_EQ(d->ImageHeight(), 20);
    EXPECT_EQ(d->m_plDarkOrEdge, darkOrEdge);
    EXPECT_EQ(d->m_plabData, nullptr);
}

// Mirrored neighbourhoods on images one pixel wide or high: column values
// 10, 200, 30, 40, 250 give the medians of rows {1, 0, 1}, {0, 1, 2}, ...,
// {3, 4, 3}.
TEST(PhotoImages2, MedianOfAOnePixelWideOrHighImage) {
    unsigned char values[5] = {10, 200, 30, 40, 250};
    const unsigned char want[5] = {200, 30, 40, 40, 40};
    for (bool wide : {false, true}) {
        Preview p(wide ? 5 : 1, wide ? 1 : 5, 75);
        auto d = Detector(p);
        unsigned char out[5] = {};
        ASSERT_EQ(d->TransMedianSmoothData(values, out, 3), IPC_SUCCESS);
        EXPECT_EQ(std::vector<unsigned char>(out, out + 5), std::vector<unsigned char>(want, want + 5)) << wide;
    }
    Preview one(1, 1, 75);
    auto d = Detector(one);
    unsigned char v = 77, o = 0;
    ASSERT_EQ(d->TransMedianSmoothData(&v, &o, 3), IPC_SUCCESS);
    EXPECT_EQ(o, 77);
    EXPECT_FALSE(d->CheckEdge(&v, 3, 0, 0)) << "a single pixel has no edge";
}

// A 40 x 40 image of grey 100 with one pixel of 104 at (20, 20): only the
// grid cell centred on it (centres 2, 5, ..., 35) sees it, with dispersion
// 4 * 4 = 16. Fewer than 1002 cells: every cell above 0 is marked, a 3 x 3
// block around its centre.
TEST(PhotoImages2, FaintTextureIsMarkedOnAPreviewWithoutTexture) {
    Preview p(40, 40, 75);
    auto d = Detector(p);
    std::vector<unsigned char> grey(40 * 40, 100);
    grey[20 * 40 + 20] = 104;
    std::vector<long> out(40 * 40, 5);
    ASSERT_EQ(d->TransDespersionData(grey.data(), out.data(), 5, 3, 0), IPC_SUCCESS);
    for (long y = 0; y < 40; ++y)
        for (long x = 0; x < 40; ++x)
            EXPECT_EQ(out[y * 40 + x], (y >= 19 && y <= 21 && x >= 19 && x <= 21) ? 1 : 0) << x << "," << y;
    // A margin that leaves no sample clears the image and marks nothing.
    std::fill(out.begin(), out.end(), 5);
    ASSERT_EQ(d->TransDespersionData(grey.data(), out.data(), 5, 3, 1000), IPC_SUCCESS);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0L), 40 * 40);
    EXPECT_EQ(d->TransDespersionData(grey.data(), out.data(), 0, 3, 0), IPC_BAD_PARAMETER);
    EXPECT_EQ(d->TransDespersionData(grey.data(), out.data(), 5, 0, 0), IPC_BAD_PARAMETER);
    EXPECT_EQ(d->TransDespersionData(nullptr, out.data(), 5, 3, 0), IPC_NO_MEMORY);
}

// The edge sum of a bright pixel among dark ones is 8 * 255 = 2040, of a
// dark one among bright ones -2040; the limit from the hardware data is a
// 32-bit number compared as it is.
TEST(PhotoImages2, EdgeLimitFromTheHardwareData) {
    Preview p(3, 3, 75);
    auto d = Detector(p);
    unsigned char bright[9] = {0, 0, 0, 0, 255, 0, 0, 0, 0};
    unsigned char dark[9] = {255, 255, 255, 255, 0, 255, 255, 255, 255};
    struct Case {
        long limit;
        bool edge;
    };
    const Case cases[] = {{5, true}, {2039, true}, {2040, false}, {4294967295L, false}};
    const int32_t savedState = g_LastHrdFileError;
    const long savedLimit = g_DTRInfo.lEdgeLimit;
    g_LastHrdFileError = 0;
    for (const Case &c : cases) {
        g_DTRInfo.lEdgeLimit = c.limit;
        EXPECT_EQ(d->CheckEdge(bright, 3, 1, 1), c.edge) << c.limit;
        EXPECT_EQ(d->CheckEdge(dark, 3, 1, 1), c.edge) << c.limit;
    }
    g_DTRInfo.lEdgeLimit = savedLimit;
    g_LastHrdFileError = savedState;
}

TEST(PhotoImages2, CompareSortsAscendingWithoutOverflow) {
    long v[] = {5, -3, 9, LONG_MIN, 0, -3, LONG_MAX};
    std::qsort(v, 7, sizeof(long), Compare);
    EXPECT_EQ(std::vector<long>(v, v + 7), (std::vector<long>{LONG_MIN, -3, -3, 0, 5, 9, LONG_MAX}));
    const long a = LONG_MIN, b = LONG_MAX;
    EXPECT_EQ(Compare(&a, &b), -1);
    EXPECT_EQ(Compare(&b, &a), 1);
    EXPECT_EQ(Compare(&a, &a), 0);
}

}  // namespace
