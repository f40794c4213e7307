// Holder holes: the bright runs of a level-image row, which runs count as
// holes, the row where a pair of diamond-shaped holes is widest, and the
// 120-film holder of model 67 told by its two holes. All previews are
// 300 dpi on the dark holder: 3 mm are 35 pixels, 10 mm 118, 30 mm 354,
// 50 mm 591 and 60 mm 709.

#include <gtest/gtest.h>

#include "FilmTestSupport.h"

namespace {

// A recogniser of the strip holder on a negative, with the preview's level
// image made as the hole search makes it.
void LevelImageOf(CFAR &far, FilmPreview &p) {
    Attach(far, p);
    far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
    far.m_sLevelThreshold = static_cast<int16_t>(far.m_lBrightLimit1);
    ASSERT_EQ(far.TransTwoValueData(0), FAR_SUCCESS);
}

TEST(HoleRuns, RunsAtTheLeftEdgeAndRunsLongerThan3mmAreNoHoles) {
    struct Case {
        const char *what;
        long edgeRun;     // bright columns from x = 0
        long firstRun;    // bright pixels of the run starting at column 100
        short count;
        short firstStart, firstEnd;
    } const cases[] = {
        {"two holes", 0, 20, 2, 99, 120},
        {"left edge bright", 12, 20, 2, 99, 120},
        {"35 pixels is a hole", 0, 35, 2, 99, 135},
        {"36 pixels is too long", 0, 36, 1, 299, 310},
        {"3.5 mm is too long", 0, 41, 1, 299, 310},
    };
    for (const Case &c : cases) {
        FilmPreview p(600, 5, 300, kOrderRGB, 0);
        draw_patch(p, 0, 2, c.edgeRun, 3, kLight);
        draw_patch(p, 100, 2, 100 + c.firstRun, 3, kLight);
        draw_patch(p, 300, 2, 310, 3, kLight);
        CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        LevelImageOf(far, p);
        short starts[FAR_HOLE_SLOTS] = {}, ends[FAR_HOLE_SLOTS] = {};
        ASSERT_EQ(far.AnalysHolePositionX(2, starts, ends), c.count) << c.what;
        EXPECT_EQ(starts[0], c.firstStart) << c.what;
        EXPECT_EQ(ends[0], c.firstEnd) << c.what;
    }
}

TEST(HoleRuns, RowsWithoutRoomForAHole) {
    FilmPreview p(600, 4, 300, kOrderRGB, 0);
    draw_patch(p, 0, 0, 599, 1, kLight);     // bright up to the last column but one
    draw_patch(p, 595, 1, 600, 2, kLight);   // a run that the scan cannot close
    draw_patch(p, 0, 3, 600, 4, kLight);
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    LevelImageOf(far, p);
    short starts[FAR_HOLE_SLOTS] = {}, ends[FAR_HOLE_SLOTS] = {};
    for (short row : {0, 1, 3, 4, -1}) EXPECT_EQ(far.AnalysHolePositionX(row, starts, ends), 0) << "row " << row;
}

TEST(HoleRuns, AtMostTenRuns) {
    FilmPreview p(600, 1, 300, kOrderRGB, 0);
    for (long i = 0; i < 12; ++i) draw_patch(p, 20 + 40 * i, 0, 30 + 40 * i, 1, kLight);
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    LevelImageOf(far, p);
    short starts[FAR_HOLE_SLOTS] = {}, ends[FAR_HOLE_SLOTS] = {};
    ASSERT_EQ(far.AnalysHolePositionX(0, starts, ends), 10);
    EXPECT_EQ(starts[9], 379);
    EXPECT_EQ(ends[9], 390);
}

TEST(HolePosition, MiddleRowOfTheWidestPartAndExactEnds) {
    // Two diamonds of half-width 8 whose widest part starts on row 48: the
    // runs are 17 pixels, the dark pixels around them at cx - 9 and cx + 9.
    struct Case {
        long plateau;
        long row;
    } const cases[] = {{1, 48}, {2, 49}, {3, 49}, {4, 50}, {5, 50}};
    for (const Case &c : cases) {
        for (uint16_t order : kAllOrders) {
            FilmPreview p(600, 400, 300, order, 1);
            draw_diamond_hole(p, 100, 40, 8, c.plateau);
            draw_diamond_hole(p, 300, 40, 8, c.plateau);
            CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
            Attach(far, p);
            far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
            ASSERT_EQ(far.AnalysHolePosition(), FAR_SUCCESS);
            EXPECT_EQ(far.m_HoleList[0].lRow, c.row) << "plateau " << c.plateau;
            EXPECT_EQ(far.m_HoleList[0].lFirstX, 91);
            EXPECT_EQ(far.m_HoleList[0].lLastX, 109);
            EXPECT_EQ(far.m_HoleList[1].lRow, c.row);
            EXPECT_EQ(far.m_HoleList[1].lFirstX, 291);
            EXPECT_EQ(far.m_HoleList[1].lLastX, 309);
            EXPECT_EQ(far.m_HoleList[2].lRow, -1);
            EXPECT_NE(far.m_pLevelImage, nullptr);  // kept for the holder windows
        }
    }
}

TEST(HolePosition, HolesThatMoveRestartTheSearch) {
    // Rows 10 to 12 show a pair of 5-pixel runs; from row 13 a pair of
    // diamonds 50 pixels (4.2 mm) further right. The short runs are not
    // taken for the widest part of the diamonds.
    FilmPreview p(600, 400, 300, kOrderRGB, 0);
    draw_patch(p, 98, 10, 103, 13, kLight);
    draw_patch(p, 298, 10, 303, 13, kLight);
    draw_diamond_hole(p, 150, 13, 8, 3);
    draw_diamond_hole(p, 350, 13, 8, 3);
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
    ASSERT_EQ(far.AnalysHolePosition(), FAR_SUCCESS);
    EXPECT_EQ(far.m_HoleList[0].lRow, 22);  // widest part rows 21 to 23
    EXPECT_EQ(far.m_HoleList[0].lFirstX, 141);
    EXPECT_EQ(far.m_HoleList[1].lLastX, 359);
}

TEST(HolePosition, NoHolesOrNoSearch) {
    struct Case {
        const char *what;
        IPC_HolderId holder;
        long height;
        long holeTop;
        long holes;
    } const cases[] = {
        {"one hole is never taken", IPC_HOLDER_35MM_STRIP, 400, 40, 1},
        {"holes below 30 mm", IPC_HOLDER_35MM_STRIP, 500, 360, 2},
        {"preview ends while the holes still grow", IPC_HOLDER_120_FILM, 20, 10, 2},
        {"holder recognition has no holes", IPC_HOLDER_RECOGNISE, 400, 40, 2},
        {"no film holder", IPC_HOLDER_REFLECTIVE, 400, 40, 2},
    };
    for (const Case &c : cases) {
        FilmPreview p(600, c.height, 300, kOrderRGB, 0);
        for (long i = 0; i < c.holes; ++i) draw_diamond_hole(p, 100 + 200 * i, c.holeTop, 8, 3);
        CFAR far(149, c.holder, IPC_FILMSIZE_NONE, 0);
        Attach(far, p);
        far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
        ASSERT_EQ(far.AnalysHolePosition(), FAR_SUCCESS) << c.what;
        EXPECT_EQ(far.m_HoleList[0].lRow, -1) << c.what;
    }
}

TEST(BrownieHolder, TwoHolesFiftyToSixtyMillimetresApart) {
    struct Case {
        const char *what;
        long firstLeft;   // first bright column of the first hole
        long secondLeft;  // first bright column of the second hole
        bool recognised;
    } const cases[] = {
        // Runs of 20 pixels: first (49, 70); second start - first end 649
        // (55 mm), ends 670 apart.
        {"55 mm", 50, 720, true},
        // 721 (61 mm) from the first end to the second start.
        {"61 mm", 50, 792, false},
        // 591 and 612: both within 50 to 60 mm.
        {"50 mm", 50, 662, true},
        // 590: short of 50 mm.
        {"49.9 mm", 50, 661, false},
        // the first hole ends at 119, beyond 10 mm.
        {"first hole too far in", 99, 770, false},
    };
    for (const Case &c : cases) {
        for (uint16_t order : kAllOrders) {
            FilmPreview p(1000, 300, 300, order, 2);
            draw_patch(p, c.firstLeft, 20, c.firstLeft + 20, 40, kLight);
            draw_patch(p, c.secondLeft, 20, c.secondLeft + 20, 40, kLight);
            CFAR far(67, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, -1);
            PREVIEW_DATA preview = PreviewOf(p);
            IPC_HolderId holder = IPC_HOLDER_RECOGNISE;
            ASSERT_EQ(far.GetBrownieHolderID(&preview, &holder), FAR_SUCCESS) << c.what;
            EXPECT_EQ(holder, c.recognised ? IPC_HOLDER_120_FILM : IPC_HOLDER_RECOGNISE) << c.what;
        }
    }
}

TEST(BrownieHolder, OnlyTheTopStripIsSearched) {
    struct Case {
        const char *what;
        long height;
        long holeTop;
        bool recognised;
    } const cases[] = {
        {"holes in the top 10 mm", 300, 100, true},
        {"holes below the top 10 mm", 300, 130, false},
        {"preview shorter than the strip", 8, 2, true},
        {"preview without rows", 0, 0, false},
    };
    for (const Case &c : cases) {
        FilmPreview p(1000, c.height, 300, kOrderRGB, 0);
        draw_patch(p, 50, c.holeTop, 70, c.holeTop + 5, kLight);
        draw_patch(p, 720, c.holeTop, 740, c.holeTop + 5, kLight);
        CFAR far(67, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, -1);
        PREVIEW_DATA preview = PreviewOf(p);
        IPC_HolderId holder = IPC_HOLDER_RECOGNISE;
        ASSERT_EQ(far.GetBrownieHolderID(&preview, &holder), FAR_SUCCESS) << c.what;
        EXPECT_EQ(holder, c.recognised ? IPC_HOLDER_120_FILM : IPC_HOLDER_RECOGNISE) << c.what;
    }
    CFAR far(67, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, -1);
    IPC_HolderId holder = IPC_HOLDER_SLIDE_MOUNT;
    EXPECT_EQ(far.GetBrownieHolderID(nullptr, &holder), FAR_BAD_PARAMETER);
    EXPECT_EQ(holder, IPC_HOLDER_SLIDE_MOUNT);
}

}  // namespace
