// Margins applied to upright and rotated locations: the pixel arithmetic,
// the clip at the image's edges, the dropping and shrinking of margins that
// would leave the image, and the older IPC_MarginPlus form.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "CLocationUtility.h"
#include "IpcExports.h"

namespace {

LOCATION_DATA Upright(long top, long left, long width, long height) {
    LOCATION_DATA l{};
    l.lTop = top;
    l.lLeft = left;
    l.lWidth = l.lRectWidth = width;
    l.lHeight = l.lRectHeight = height;
    return l;
}

MYMARGINRECT Each(double mm) { return {mm, mm, mm, mm}; }

struct UprightCase {
    const char *name;
    LOCATION_DATA loc;
    double marginMm;
    bool clip;
    long top, left, width, height;
    double effectiveLeft;
};

// 254 dpi: 1 mm is 10 pixels; the image is 1000 x 1000.
TEST(SetMargin, UprightLocations) {
    const UprightCase cases[] = {
        {"grow", Upright(10, 20, 100, 50), 1.0, false, 0, 10, 120, 70, 1.0},
        {"shrink", Upright(10, 20, 100, 50), -1.0, false, 20, 30, 80, 30, -1.0},
        // Touching the left edge: the left margin is dropped, the others stay.
        {"left_edge_clip", Upright(100, 0, 100, 50), 1.0, true, 90, 0, 110, 70, 0.0},
    };
    for (const UprightCase &c : cases) {
        SCOPED_TRACE(c.name);
        LOCATION_DATA loc = c.loc;
        MYMARGINRECT margins = Each(c.marginMm), effective{};
        ASSERT_EQ(IPC_SetMargin(&loc, &margins, &effective, 254, 1000, 1000, c.clip), IPC_SUCCESS);
        EXPECT_EQ(loc.lTop, c.top);
        EXPECT_EQ(loc.lLeft, c.left);
        EXPECT_EQ(loc.lWidth, c.width);
        EXPECT_EQ(loc.lHeight, c.height);
        EXPECT_EQ(loc.lRectWidth, c.width);
        EXPECT_EQ(loc.lRectHeight, c.height);
        EXPECT_DOUBLE_EQ(effective.dLeft, c.effectiveLeft);
        EXPECT_DOUBLE_EQ(effective.dTop, c.marginMm);
    }
}

TEST(SetMargin, TinyAngleCountsAsUpright) {
    LOCATION_DATA loc = Upright(10, 20, 130, 70);
    loc.dAngle = 5e-7;
    loc.lRectWidth = 120;
    loc.lRectHeight = 60;
    loc.lOffsetX = 3;
    MYMARGINRECT none{}, effective{};
    ASSERT_EQ(IPC_SetMargin(&loc, &none, &effective, 254, 1000, 1000, false), IPC_SUCCESS);
    EXPECT_EQ(loc.dAngle, 0.0);
    EXPECT_EQ(loc.lWidth, 120);
    EXPECT_EQ(loc.lHeight, 60);
    EXPECT_EQ(loc.lOffsetX, 0);
}

TEST(SetMargin, BothOffsetsNegativeIsAdjusted) {
    LOCATION_DATA loc = Upright(10, 20, 100, 50);
    loc.lOffsetX = loc.lOffsetY = -1;
    MYMARGINRECT margins = Each(1.0), effective = Each(7.0);
    EXPECT_EQ(IPC_SetMargin(&loc, &margins, &effective, 254, 1000, 1000, true), IPC_LOCATION_ADJUSTED);
    EXPECT_DOUBLE_EQ(effective.dTop, 0.0);
    EXPECT_DOUBLE_EQ(effective.dRight, 0.0);
}

// A rectangle of 200 x 100 pixels rotated by +0.1 rad, its left corner a
// few pixels from the image's left edge: 2 mm margins would push that
// corner out, so they are shrunk, and with the clip every corner of the
// result lies on the image.
TEST(SetMargin, RotatedNearTheEdgeStaysOnTheImage) {
    const double a = 0.1, c = std::cos(a), s = std::sin(a);
    const long rectW = 200, rectH = 100;
    LOCATION_DATA loc{};
    loc.dAngle = a;
    loc.lLeft = 5;
    loc.lTop = 300;
    loc.lRectWidth = rectW;
    loc.lRectHeight = rectH;
    loc.lWidth = std::lround(rectW * c + rectH * s);
    loc.lHeight = std::lround(rectW * s + rectH * c);
    loc.lOffsetX = std::lround(rectH * s);
    MYMARGINRECT margins = Each(2.0), effective{};
    const long width = 1000, height = 1000;
    ASSERT_EQ(IPC_SetMargin(&loc, &margins, &effective, 254, width, height, true), IPC_SUCCESS);
    EXPECT_LT(effective.dLeft, 2.0);
    EXPECT_DOUBLE_EQ(effective.dTop, 2.0);
    EXPECT_DOUBLE_EQ(effective.dRight, 2.0);
    T_D4Rect corners;
    CLocationUtility::LocationToRectangle(&corners, &loc);
    for (const T_DPoint &p : corners.P) {
        EXPECT_GE(p.x, 0.0);
        EXPECT_LE(p.x, static_cast<double>(width));
        EXPECT_GE(p.y, 0.0);
        EXPECT_LE(p.y, static_cast<double>(height));
    }
    // The rectangle grew by the kept margins on the right and at the top.
    EXPECT_GE(loc.lRectWidth, rectW + 20);
    EXPECT_GE(loc.lRectHeight, rectH + 20);
}

// A 200 x 100 rectangle turned the other way: angle -atan(3/4), so sin =
// -0.6 and cos = 0.8. With its bounding box at (left 100, top 100) its top
// side runs from TL (100, 220) to TR (260, 100), so lOffsetY = 120 and the
// box is 220 x 200; BL = TL + 100 (0.6, 0.8) = (160, 300), BR = (320, 180).
// At 254 dpi the margins top 1.1, bottom 2.1, left 0.7, right 1.4 mm are
// 11, 21, 7 and 14 pixels, and each corner moves out along the sides,
// u = (0.8, -0.6) along the top and v = (0.6, 0.8) down:
//   TL' = TL - 7u - 11v = (87.8, 215.4)    TR' = TR + 14u - 11v = (264.6, 82.8)
//   BL' = BL - 7u + 21v = (167.0, 321.0)   BR' = BR + 14u + 21v = (343.8, 188.4)
// The rectangle becomes 221 wide; its offset TL'.y - TR'.y = 132.6 is
// rounded up to 133 (the clip asks for it) and the height loses that
// fraction: 100 + trunc(32 - 0.6) = 131.
LOCATION_DATA TurnedBack(long top, long left) {
    LOCATION_DATA l{};
    l.dAngle = -std::atan(0.75);
    l.lTop = top;
    l.lLeft = left;
    l.lWidth = 220;
    l.lHeight = 200;
    l.lRectWidth = 200;
    l.lRectHeight = 100;
    l.lOffsetY = 120;
    return l;
}

TEST(SetMargin, NegativeAngleMovesEveryCornerOutAlongItsSides) {
    LOCATION_DATA loc = TurnedBack(100, 100);
    MYMARGINRECT margins{1.1, 2.1, 0.7, 1.4}, effective{};
    ASSERT_EQ(IPC_SetMargin(&loc, &margins, &effective, 254, 1000, 1000, true), IPC_SUCCESS);
    EXPECT_DOUBLE_EQ(effective.dTop, 1.1);
    EXPECT_DOUBLE_EQ(effective.dBottom, 2.1);
    EXPECT_DOUBLE_EQ(effective.dLeft, 0.7);
    EXPECT_DOUBLE_EQ(effective.dRight, 1.4);
    EXPECT_LT(loc.dAngle, 0.0);
    EXPECT_EQ(loc.lRectWidth, 221);
    EXPECT_EQ(loc.lRectHeight, 131);
    EXPECT_EQ(loc.lOffsetY, 133);
    EXPECT_EQ(loc.lOffsetX, 0);
    T_D4Rect corners;
    CLocationUtility::LocationToRectangle(&corners, &loc);
    // P0 to P3 of a turned-back location: TL on the left side of the box,
    // TR on its top, BL on its bottom, BR on its right. The box's sides are
    // whole pixels, so each corner lies within a pixel and a half.
    const double want[4][2] = {{87.8, 215.4}, {264.6, 82.8}, {167.0, 321.0}, {343.8, 188.4}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners.P[i].x, want[i][0], 1.5) << "corner " << i;
        EXPECT_NEAR(corners.P[i].y, want[i][1], 1.5) << "corner " << i;
    }
}

// A corner already past the image drops the two margins that meet there:
// for a turned-back location the top corner is TR (top and right margins),
// the left corner TL (left and top).
TEST(SetMargin, NegativeAngleDropsTheMarginsAtACornerAlreadyOut) {
    struct Case {
        const char *name;
        long top, left;
        double wantTop, wantBottom, wantLeft, wantRight;
    } cases[] = {{"top_corner_out", -3, 100, 0, 2.1, 0.7, 0},
                 {"left_corner_out", 100, -4, 0, 2.1, 0, 1.4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LOCATION_DATA loc = TurnedBack(c.top, c.left);
        MYMARGINRECT margins{1.1, 2.1, 0.7, 1.4}, effective{};
        ASSERT_EQ(IPC_SetMargin(&loc, &margins, &effective, 254, 1000, 1000, true), IPC_SUCCESS);
        EXPECT_DOUBLE_EQ(effective.dTop, c.wantTop);
        EXPECT_DOUBLE_EQ(effective.dBottom, c.wantBottom);
        EXPECT_DOUBLE_EQ(effective.dLeft, c.wantLeft);
        EXPECT_DOUBLE_EQ(effective.dRight, c.wantRight);
        // The bottom corner BL moved by the kept margins only: down by
        // 21 * 0.8 = 16.8, and by the left margin 7 * 0.6 = 4.2 when kept.
        const double blY = c.top + 200 + 16.8 + (c.wantLeft > 0 ? 4.2 : 0);
        EXPECT_NEAR(loc.lTop + loc.lHeight, std::min(blY, 1000.0), 2.0);
    }
}

TEST(SetMargin, CrossingOfLines) {
    T_DPoint p;
    // y = x and the vertical x = 3.
    ASSERT_TRUE(CLocationUtility::GetCrossPoint(&p, {1, 0, 1}, {1, -3, 0}));
    EXPECT_DOUBLE_EQ(p.x, 3.0);
    EXPECT_DOUBLE_EQ(p.y, 3.0);
    // Parallels, also when written with different c, have no crossing.
    EXPECT_FALSE(CLocationUtility::GetCrossPoint(&p, {2, 1, 1}, {2, 5, 1}));
    EXPECT_FALSE(CLocationUtility::GetCrossPoint(&p, {2, 1, 1}, {4, 5, 2}));
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);
}

TEST(MarginPlus, ZeroMarginsLeaveTheRecordAndOneMillimetreAddsAPixel) {
    LOCATION_DATA loc = Upright(10, 20, 100, 50);
    loc.lReserved = 77;
    const LOCATION_DATA before = loc;
    ASSERT_EQ(IPC_MarginPlus(&loc, 254, 1000, 1000, false, MYMARGINRECT{}), IPC_SUCCESS);
    EXPECT_EQ(std::memcmp(&loc, &before, sizeof loc), 0);

    LOCATION_DATA viaSetMargin = Upright(10, 20, 100, 50);
    MYMARGINRECT margins = Each(1.0), effective{};
    ASSERT_EQ(IPC_SetMargin(&viaSetMargin, &margins, &effective, 254, 1000, 1000, true), IPC_SUCCESS);
    ASSERT_EQ(IPC_MarginPlus(&loc, 254, 1000, 1000, false, Each(1.0)), IPC_SUCCESS);
    EXPECT_EQ(loc.lTop, viaSetMargin.lTop);
    EXPECT_EQ(loc.lLeft, viaSetMargin.lLeft);
    EXPECT_EQ(loc.lWidth, viaSetMargin.lWidth + 1);
    EXPECT_EQ(loc.lHeight, viaSetMargin.lHeight + 1);
}

}  // namespace

namespace {

// A 200 x 100 rectangle at +0.1 rad whose top corner sits 5 rows below the
// image's top; 1 mm (10 pixels) on every side at 254 dpi. The top margin
// would lift that corner to row trunc(5 - 10 sin - 10 cos) = -5, so it is
// dropped; the left margin alone lifts it to trunc(5 - 10 sin) = 4.
TEST(MarginPlus, RotatedTopCornerDropsTheTopMargin) {
    const double a = 0.1, c = std::cos(a), s = std::sin(a);
    LOCATION_DATA loc{};
    loc.dAngle = a;
    loc.lTop = 5;
    loc.lLeft = 300;
    loc.lRectWidth = 200;
    loc.lRectHeight = 100;
    loc.lWidth = std::lround(200 * c + 100 * s);
    loc.lHeight = std::lround(200 * s + 100 * c);
    loc.lOffsetX = std::lround(100 * s);
    ASSERT_EQ(IPC_MarginPlus(&loc, 254, 1000, 1000, false, Each(1.0)), IPC_SUCCESS);
    EXPECT_EQ(loc.lTop, 4);
    EXPECT_EQ(loc.lRectHeight, 110);  // only the bottom margin was added
    EXPECT_GE(loc.lRectWidth, 219);
    EXPECT_LE(loc.lRectWidth, 220);
    EXPECT_EQ(loc.lOffsetY, 0);
}

// Near the right and bottom edges the clip keeps the box on the image.
TEST(MarginPlus, RotatedBoxIsClippedAtTheFarEdges) {
    for (double a : {0.1, -0.1}) {
        const double c = std::cos(a), s = std::sin(std::fabs(a));
        LOCATION_DATA loc{};
        loc.dAngle = a;
        loc.lRectWidth = 200;
        loc.lRectHeight = 100;
        loc.lWidth = std::lround(200 * c + 100 * s);
        loc.lHeight = std::lround(200 * s + 100 * c);
        loc.lLeft = 1000 - loc.lWidth - 3;
        loc.lTop = 1000 - loc.lHeight - 3;
        (a > 0 ? loc.lOffsetX : loc.lOffsetY) = std::lround((a > 0 ? 100 : 200) * s);
        ASSERT_EQ(IPC_MarginPlus(&loc, 254, 1000, 1000, true, Each(2.0)), IPC_SUCCESS);
        EXPECT_LE(loc.lLeft + loc.lWidth, 1000) << a;
        EXPECT_LE(loc.lTop + loc.lHeight, 1000) << a;
        EXPECT_GT(loc.lWidth, 200) << a;
        // Both side margins (20 pixels each) widen the rectangle; at +0.1
        // the corner offset's fraction (ox = 14.097) is taken off.
        EXPECT_EQ(loc.lRectWidth, a > 0 ? 239 : 240) << a;
    }
}

}  // namespace

namespace {

TEST(SetMargin, SizesBeyondAnyImageAreRefusedNotOverflowed) {
    // A rotated location whose rectangle is as wide as a long can be, and
    // margins that no page has: refused, never a wrapped sum.
    struct Case {
        const char *what;
        long rect_width, left;
        double margin;
        long dpi;
    } cases[] = {{"widest rectangle", LONG_MAX, 10, 1, 254},
                 {"left beyond reach", 100, LONG_MAX - 10, 1, 254},
                 {"margin of 1e300 mm", 100, 10, 1e300, 254},
                 {"resolution of 2^62", 100, 10, 1, 1L << 62}};
    for (const Case &c : cases) {
        LOCATION_DATA loc{};
        loc.dAngle = 0.1;
        loc.lLeft = c.left;
        loc.lTop = 10;
        loc.lWidth = loc.lHeight = 100;
        loc.lRectWidth = c.rect_width;
        loc.lRectHeight = 50;
        loc.lOffsetX = 5;
        MYMARGINRECT margins{c.margin, c.margin, c.margin, c.margin}, effective{};
        EXPECT_EQ(IPC_SetMargin(&loc, &margins, &effective, c.dpi, 1000, 1000, true), IPC_BAD_PARAMETER) << c.what;
        EXPECT_EQ(IPC_MarginPlus(&loc, c.dpi, 1000, 1000, true, margins), IPC_BAD_PARAMETER) << c.what;
    }
}

}  // namespace
