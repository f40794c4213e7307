// Gap layouts of a 35 mm strip piece: the search areas through a point and
// their mirror from the other end, a layout's candidates, chosen candidate
// and side shades, the widening of the effective area, the choice between
// the two end-anchored layouts and the strong edge inside a gap.

#include <gtest/gtest.h>

#include "Strip2Support.h"

namespace {

using namespace strip2;

struct Area {
    long left, right;
};

TEST(SlitAreasThroughAPoint, LayoutsFromEitherEndMirrorEachOther) {
    // A piece of 1000 columns: anchored at column 0 the first area starts at
    // 425 + 24 - 59 - 12 - 1 = 377, the next one b - 1 = 330 columns after
    // its right column 494. Anchored at the last column the layout is that
    // one's mirror (column x becomes 999 - x).
    struct Case {
        const char *what;
        long w, point, maxFrames;
        std::vector<Area> areas;
    } const cases[] = {
        {"from the start", 1000, 0, 3, {{377, 494}, {824, 941}}},
        {"from the end", 1000, 999, 3, {{58, 175}, {505, 622}}},
        {"through the middle", 1000, 600, 3, {{95, 212}, {542, 659}}},
        // maxFrames areas: the one nearest a piece end goes.
        {"start, full: the end one goes", 1000, 0, 2, {{377, 494}}},
        {"end, full: the start one goes", 1000, 999, 2, {{505, 622}}},
        {"middle, full: the start one goes", 1000, 600, 2, {{542, 659}}},
    };
    for (const Case &c : cases) {
        StripFar s;
        MYRECT areas[6];
        long count = -1;
        ASSERT_EQ(s.far.SetSlitAreaBasedPoint(c.w, 100, c.maxFrames, c.point, areas, count), FAR_SUCCESS) << c.what;
        ASSERT_EQ(count, static_cast<long>(c.areas.size())) << c.what;
        for (long i = 0; i < count; ++i) {
            EXPECT_EQ(areas[i].lLeft, c.areas[i].left) << c.what << " area " << i;
            EXPECT_EQ(areas[i].lRight, c.areas[i].right) << c.what << " area " << i;
            EXPECT_EQ(areas[i].lTop, 10) << c.what;
            EXPECT_EQ(areas[i].lBottom, 90) << c.what;
        }
    }
}

TEST(SlitAreasThroughAPoint, RefusesWhatTheLayoutCannotHold) {
    StripFar s;
    MYRECT areas[4];
    long count = 0;
    // 3000 columns from the start hold areas at 377, 824 and 1271: a third
    // area is more than two frames allow.
    EXPECT_EQ(s.far.SetSlitAreaBasedPoint(3000, 100, 2, 0, areas, count), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.SetSlitAreaBasedPoint(1000, 100, 3, 1000, areas, count), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.SetSlitAreaBasedPoint(1000, 100, 1, 0, areas, count), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.SetSlitAreaBasedPoint(0, 100, 3, -1, areas, count), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.SetSlitAreaBasedPoint(1000, 100, 3, 0, nullptr, count), FAR_NO_MEMORY);
    s.far.m_HolderId = IPC_HOLDER_120_FILM;  // no gap search width for this holder
    EXPECT_NE(s.far.SetSlitAreaBasedPoint(1000, 100, 3, 0, areas, count), FAR_SUCCESS);
}

TEST(SlitAreasThroughAPoint, AStripImageOfFewRowsKeepsItsAreasOnIt) {
    StripFar s;
    MYRECT areas[3];
    long count = 0;
    ASSERT_EQ(s.far.SetSlitAreaBasedPoint(1000, 5, 3, 0, areas, count), FAR_SUCCESS);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(areas[0].lTop, 0);
    EXPECT_EQ(areas[0].lBottom, 4);
}

TEST(SlitArea, FillsTheGapsAndRefusesAPointOffThePiece) {
    StripFar s;
    SLIT_AREA_INFO gaps[3]{};
    long count = 0;
    ASSERT_EQ(s.far.SetSlitArea(1000, 100, 4, 0, gaps, count), FAR_SUCCESS);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(gaps[1].rcArea.lLeft, 824);
    EXPECT_EQ(gaps[1].rcArea.lRight, 941);
    EXPECT_EQ(s.far.SetSlitArea(1000, 100, 4, -1, gaps, count), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.SetSlitArea(1000, 100, 4, 0, nullptr, count), FAR_NO_MEMORY);
}

TEST(SlitAreaInfo, SetUpCopyAndRelease) {
    StripFar s;
    SLIT_AREA_INFO gaps[2]{};
    ASSERT_EQ(s.far.InitSlitAreaInfo(gaps, 2), FAR_SUCCESS);
    for (const SLIT_AREA_INFO &g : gaps) {
        EXPECT_EQ(g.lCandidates, kCandidates);
        EXPECT_EQ(g.lStep, kStep);
        EXPECT_EQ(g.lChosen, -1);
        EXPECT_EQ(g.rcArea.lLeft, -1);
        EXPECT_EQ(g.dLeftShade, 0.0);
        ASSERT_NE(g.pCandidateRect, nullptr);
        ASSERT_NE(g.pCandidateShade, nullptr);
        EXPECT_EQ(g.pCandidateRect[kCandidates - 1].lRight, -1);
        EXPECT_EQ(g.pCandidateShade[kCandidates - 1], -1.0);
    }
    gaps[1].lChosen = 7;
    gaps[1].pCandidateShade[19] = 42.0;
    gaps[1].rcArea = MYRECT{1, 2, 3, 4};

    // A destination whose arrays have another size gets arrays of the
    // source's size.
    SLIT_AREA_INFO dst[3]{};
    dst[0].lCandidates = 1;
    dst[0].pCandidateRect = static_cast<MYRECT *>(std::malloc(sizeof(MYRECT)));
    dst[0].pCandidateShade = static_cast<double *>(std::malloc(sizeof(double)));
    ASSERT_EQ(s.far.CopySlitAreaInfo(dst, 3, gaps, 2), FAR_SUCCESS);
    EXPECT_EQ(dst[0].lCandidates, kCandidates);
    EXPECT_EQ(dst[1].lChosen, 7);
    EXPECT_EQ(dst[1].pCandidateShade[19], 42.0);
    EXPECT_EQ(dst[1].rcArea.lRight, 4);
    EXPECT_NE(dst[1].pCandidateShade, gaps[1].pCandidateShade);
    EXPECT_EQ(s.far.CopySlitAreaInfo(dst, 1, gaps, 2), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.CopySlitAreaInfo(nullptr, 3, gaps, 2), FAR_NO_MEMORY);

    ASSERT_EQ(s.far.MemoryFreeSlitAreaInfo(gaps, 2), FAR_SUCCESS);
    ASSERT_EQ(s.far.MemoryFreeSlitAreaInfo(dst, 3), FAR_SUCCESS);
    EXPECT_EQ(gaps[0].pCandidateRect, nullptr);
    EXPECT_EQ(dst[2].pCandidateShade, nullptr);
    EXPECT_EQ(s.far.InitSlitAreaInfo(gaps, 0), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.InitSlitAreaInfo(nullptr, 1), FAR_NO_MEMORY);
}

TEST(SlitAreaInfo, ACandidateWidthBelowOnePixelIsRefused) {
    StripFar s;
    s.far.m_dFrameSepSizes[3] = 0.4;  // half of it, rounded, is 0
    SLIT_AREA_INFO gaps[1]{};
    EXPECT_EQ(s.far.InitSlitAreaInfo(gaps, 1), FAR_BAD_PARAMETER);
    EXPECT_EQ(gaps[0].pCandidateRect, nullptr);
}

// A negative piece of 1000 x 100 at picture level 100 with a bright gap of
// film base (220) in columns 431 to 442: the candidates of the area that
// starts at 377 are 377 + 6j to 382 + 6j, so candidates 9 and 10 are the
// gap and 9 is taken (the first of equal shades).
struct GapPiece {
    StripFar s;
    Shade shade{1000, 100, 100};
    SLIT_AREA_INFO gaps[2]{};
    GapPiece() {
        shade.columns(431, 442, 220);
        EXPECT_EQ(s.far.InitSlitAreaInfo(gaps, 2), FAR_SUCCESS);
        long count = 0;
        EXPECT_EQ(s.far.SetSlitArea(1000, 100, 3, 0, gaps, count), FAR_SUCCESS);
        EXPECT_EQ(count, 2);
    }
    ~GapPiece() { s.far.MemoryFreeSlitAreaInfo(gaps, 2); }
};

TEST(SlitAreaData, TheBrightestCandidateIsTheGap) {
    GapPiece g;
    ASSERT_EQ(g.s.far.GetDataSlitAreaInfo(g.shade.data(), 1000, 100, g.gaps, 2, -1), FAR_SUCCESS);
    const SLIT_AREA_INFO &gap = g.gaps[0];
    EXPECT_EQ(gap.pCandidateRect[0].lLeft, 377);
    EXPECT_EQ(gap.pCandidateRect[19].lLeft, 491);
    EXPECT_EQ(gap.pCandidateRect[19].lRight, 494);  // the last one ends with the area
    EXPECT_EQ(gap.pCandidateRect[9].lTop, 10);
    EXPECT_EQ(gap.lChosen, 9);
    EXPECT_DOUBLE_EQ(gap.pCandidateShade[9], 220.0);
    EXPECT_DOUBLE_EQ(gap.dLeftShade, 100.0);   // columns 407 to 424
    EXPECT_DOUBLE_EQ(gap.dRightShade, 100.0);  // columns 443 to 460
    EXPECT_EQ(gap.lEdgeLevel, 220);
    // The second gap has no bright column: all candidates tie at 100.
    EXPECT_EQ(g.gaps[1].lChosen, 0);
}

TEST(SlitAreaData, APointMovesTheChoiceToItsNeighbourhood) {
    GapPiece g;
    // Column 445 lies in candidate 11 (443 to 448); of 10, 11 and 12 the
    // brightest is 10.
    ASSERT_EQ(g.s.far.GetDataSlitAreaInfo(g.shade.data(), 1000, 100, g.gaps, 1, 445), FAR_SUCCESS);
    EXPECT_EQ(g.gaps[0].lChosen, 10);
    // Side zones of candidate 10 (437 to 442): 413 to 430 and 449 to 466.
    EXPECT_DOUBLE_EQ(g.gaps[0].dLeftShade, 100.0);
}

TEST(SlitAreaData, PositiveFilmTakesTheDarkestCandidate) {
    GapPiece g;
    g.s.far.m_wFilmKind = FILM_KIND_POSITIVE;
    g.shade.columns(0, 999, 150);
    g.shade.columns(461, 466, 20);  // candidate 14 of the first area
    ASSERT_EQ(g.s.far.GetDataSlitAreaInfo(g.shade.data(), 1000, 100, g.gaps, 1, -1), FAR_SUCCESS);
    EXPECT_EQ(g.gaps[0].lChosen, 14);
    EXPECT_EQ(g.gaps[0].lEdgeLevel, 20);
}

TEST(SlitAreaData, AGapOffTheShadeImageIsRefused) {
    GapPiece g;
    // Only 450 columns: the first area (377 to 494) reaches past them.
    EXPECT_EQ(g.s.far.GetDataSlitAreaInfo(g.shade.data(), 450, 100, g.gaps, 1, -1), FAR_BAD_PARAMETER);
    EXPECT_EQ(g.s.far.GetDataSlitAreaInfo(g.shade.data(), 1000, 100, g.gaps, 0, -1), FAR_BAD_PARAMETER);
    EXPECT_EQ(g.s.far.GetDataSlitAreaInfo(nullptr, 1000, 100, g.gaps, 1, -1), FAR_NO_MEMORY);
}

TEST(StrongEdge, InsideAGapOfTheEndLayoutOnly) {
    GapPiece g;
    ASSERT_EQ(g.s.far.GetDataSlitAreaInfo(g.shade.data(), 1000, 100, g.gaps, 2, -1), FAR_SUCCESS);
    struct Case {
        long point;
        bool inside;
        long chosen;  // of the first gap
    } const cases[] = {
        // Column 389 (377 + 12) is the first far enough inside: it lies in
        // candidate 2, and of the equal candidates 1 to 3 the first is taken.
        {389, true, 1},
        {388, false, 9},   // too near the area's start
        {482, true, 16},   // 494 - 12, in candidate 17: 16 to 18 are equal
        {483, false, 9},
        {700, false, 9},   // between the gaps
    };
    for (const Case &c : cases) {
        GapPiece fresh;
        ASSERT_EQ(fresh.s.far.GetDataSlitAreaInfo(fresh.shade.data(), 1000, 100, fresh.gaps, 2, -1), FAR_SUCCESS);
        bool inside = !c.inside;
        ASSERT_EQ(fresh.s.far.CheckPointInCandidate1(fresh.shade.data(), 1000, 100, fresh.gaps, 2, c.point, inside),
                  FAR_SUCCESS)
            << c.point;
        EXPECT_EQ(inside, c.inside) << c.point;
        EXPECT_EQ(fresh.gaps[0].lChosen, c.chosen) << c.point;
    }
    bool inside = false;
    EXPECT_EQ(g.s.far.CheckPointInCandidate1(g.shade.data(), 1000, 100, g.gaps, 2, -1, inside), FAR_BAD_PARAMETER);
}

TEST(StrongEdge, TheLargestJumpOfTheFilmBaseProfile) {
    // Negative film at level 200: the profile counts rows above 200 - 25.
    // The band is rows 10 to 90 (81 rows); a quarter of it is 20.25.
    struct Case {
        const char *what;
        long brightFrom;  // first bright column
        long brightRows;  // rows 10 .. 10 + brightRows - 1 of it are bright
        long point;
    } const cases[] = {
        {"a full step", 500, 81, 500},
        {"21 rows are enough", 500, 21, 500},
        {"20 rows are not", 500, 20, -1},
        {"no step", 1000, 81, -1},
    };
    for (const Case &c : cases) {
        StripFar s;
        Shade shade(1000, 100, 100);
        if (c.brightFrom < 1000) shade.paint(c.brightFrom, 999, 10, 10 + c.brightRows - 1, 200);
        long point = -5;
        ASSERT_EQ(s.far.GetDeltaMaxPointInList(shade.data(), 1000, 100, MYRECT{0, 99, 0, 999}, 200.0, point),
                  FAR_SUCCESS)
            << c.what;
        EXPECT_EQ(point, c.point) << c.what;
    }
    StripFar s;
    Shade shade(10, 10, 0);
    long point = 0;
    EXPECT_EQ(s.far.GetDeltaMaxPointInList(shade.data(), 10, 10, MYRECT{0, 9, 0, 10}, 200.0, point),
              FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.GetDeltaMaxPointInList(shade.data(), 10, 10, MYRECT{0, 9, 0, 9}, -1.0, point),
              FAR_BAD_PARAMETER);
    // Three columns leave no room for a jump.
    ASSERT_EQ(s.far.GetDeltaMaxPointInList(shade.data(), 10, 10, MYRECT{0, 9, 0, 2}, 0.0, point), FAR_SUCCESS);
    EXPECT_EQ(point, -1);
}

TEST(EndLayouts, WideningAndChoice) {
    StripFar s;
    std::vector<HandGap> a = {HandGap(430, 210.0), HandGap(880, 200.0)};
    std::vector<HandGap> b = {HandGap(100, 190.0), HandGap(550, 230.0)};
    auto A = Layout(a), B = Layout(b);
    // rcArea of HandGap(x) is x - 56 to x + 61.
    struct Case {
        const char *what;
        long left, right;
        long widenedLeft, widenedRight;
        bool useA;
    } const cases[] = {
        // Only B's second gap (494 to 611) and A's first (374 to 491) lie
        // in 300 .. 700: B's 230 is the brighter mean.
        {"both have a gap inside", 300, 700, 300, 700, false},
        // 0 .. 500 holds A's first gap (210) and B's first (190).
        {"A brighter", 0, 500, 0, 500, true},
        // 600 .. 999 holds only A's second gap: widened to the whole piece,
        // where A's mean 205 loses to B's 210 (a tie would go to B too).
        {"one layout without a gap", 600, 999, 0, 999, false},
    };
    for (const Case &c : cases) {
        MYRECT area{0, 99, c.left, c.right};
        ASSERT_EQ(s.far.CheckSlitCount(1000, 100, A.data(), 2, B.data(), 2, &area), FAR_SUCCESS) << c.what;
        EXPECT_EQ(area.lLeft, c.widenedLeft) << c.what;
        EXPECT_EQ(area.lRight, c.widenedRight) << c.what;
        bool useA = !c.useA;
        ASSERT_EQ(s.far.JudgeInsertSideFrameInRange(A.data(), 2, B.data(), 2, area.lLeft, area.lRight, useA),
                  FAR_SUCCESS)
            << c.what;
        EXPECT_EQ(useA, c.useA) << c.what;
    }
    // Positive film prefers the darker mean.
    s.far.m_wFilmKind = FILM_KIND_POSITIVE;
    bool useA = false;
    ASSERT_EQ(s.far.JudgeInsertSideFrameInRange(A.data(), 2, B.data(), 2, 0, 500, useA), FAR_SUCCESS);
    EXPECT_FALSE(useA);
    // No gap in range for either: the start-anchored layout stays.
    useA = false;
    ASSERT_EQ(s.far.JudgeInsertSideFrameInRange(A.data(), 2, B.data(), 2, 960, 999, useA), FAR_SUCCESS);
    EXPECT_TRUE(useA);
    MYRECT outside{0, 99, 0, 1000};
    EXPECT_EQ(s.far.CheckSlitCount(1000, 100, A.data(), 2, B.data(), 2, &outside), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.JudgeInsertSideFrameInRange(A.data(), 2, B.data(), 2, 10, 5, useA), FAR_BAD_PARAMETER);
}

}  // namespace
