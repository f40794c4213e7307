// Slide-mount windows from the holder's bright openings on the large
// transparency-unit areas: the labelling (true connected regions, numbered
// by their first cell, never past its table), the opening count that
// decides whether this is a mount holder at all, the common skew of the
// openings, and the windows between the opening columns.
//
// Openings are drawn at 300 dpi, where the blocks are 3 px: an opening of
// 141 px is 47 blocks, between the limits 8 mm (31 blocks) and 19 mm (74).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "FilmTestSupport.h"
#include "MountFixtures.h"
#include "windows.h"

namespace {

// A block image of the test's own on a recogniser (cells row by row).
void SetCells(CFAR &far, long width, long height, const std::vector<long> &cells) {
    if (far.m_plReducedImage) GlobalFree(far.m_plReducedImage);
    far.m_plReducedImage = static_cast<long *>(GlobalAlloc(GHND, cells.size() * sizeof(long)));
    for (size_t i = 0; i < cells.size(); ++i) far.m_plReducedImage[i] = cells[i];
    far.m_sReducedWidth = static_cast<int16_t>(width);
    far.m_sReducedHeight = static_cast<int16_t>(height);
}

// Columns x rows openings of 47 blocks at a pitch of 70 from block (20, 20).
FilmPreview OpeningGrid(long columns, long rows, double angle = 0, uint16_t order = kOrderRGB) {
    const long width = (20 + 70 * (columns - 1) + 47 + 20) * 3, height = (20 + 70 * (rows - 1) + 47 + 20) * 3;
    FilmPreview p(width, height, 300, order, 2);
    draw_opening_grid(p, columns, rows, 60 + 70.5, 60 + 70.5, 210, 141, angle, width / 2.0, height / 2.0);
    return p;
}

CFAR *Labelled(FilmPreview &p, unsigned long model = 149) {
    CFAR *far = new CFAR(model, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    Attach(*far, p, 0);
    far->m_dwMountFlag = 1;
    far->m_wFilmKind = FILM_KIND_POSITIVE;
    far->m_sReductionStep = 3;
    far->m_sLevelThreshold = 225;
    EXPECT_EQ(far->TransTwoValueDataSml(1), FAR_SUCCESS);
    return far;
}

TEST(MountRegions, LabellingJoinsEveryConnectedPart) {
    // A comb of 18 teeth on a bar (one region: the teeth meet only through
    // the bar, after their own labels were given) and 17 single cells below
    // it, numbered by their first cell.
    const long width = 40, height = 8;
    std::vector<long> cells(width * height, 0);
    for (long x = 0; x < 36; x += 2) cells[0 * width + x] = cells[1 * width + x] = 1;
    for (long x = 0; x < 36; ++x) cells[2 * width + x] = 1;
    for (long k = 0; k < 17; ++k) cells[(4 + 2 * (k / 9)) * width + 2 * (k % 9)] = 1;
    FilmPreview p(120, 24, 300, kOrderRGB, 0);
    CFAR far(149, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    Attach(far, p, 0);
    SetCells(far, width, height, cells);
    ASSERT_EQ(far.DoMountDataLabeling(), FAR_SUCCESS);
    ASSERT_EQ(far.m_lMountRecordCount, 18);
    const LABEL_AREA &comb = far.m_pMountRecords[0];
    EXPECT_EQ(comb.lTop, 0);
    EXPECT_EQ(comb.lBottom, 2);
    EXPECT_EQ(comb.lLeft, 0);
    EXPECT_EQ(comb.lRight, 35);
    EXPECT_EQ(comb.lCount, 36 + 36);
    for (long k = 0; k < 17; ++k) {
        const LABEL_AREA &dot = far.m_pMountRecords[1 + k];
        EXPECT_EQ(dot.lTop, 4 + 2 * (k / 9)) << k;
        EXPECT_EQ(dot.lLeft, 2 * (k % 9)) << k;
        EXPECT_EQ(dot.lCount, 1) << k;
        EXPECT_EQ(far.m_plReducedImage[dot.lTop * width + dot.lLeft], k + 3);
    }
    EXPECT_EQ(far.m_plReducedImage[2 * width + 35], 2);
}

TEST(MountRegions, IsolatedCellsOnOddSidesStayInsideTheTable) {
    // Every other cell of a 9 x 9 grid: 25 regions, more than 9 x 9 / 4
    // table entries after the two reserved ones. 7 x 7 gives 16: too few.
    struct Case {
        long side, regions;
        FAR_RESULT result;
    } const cases[] = {{9, 25, FAR_SUCCESS}, {7, 16, FAR_WINDOW_MISMATCH}, {1, 1, FAR_WINDOW_MISMATCH}};
    for (const Case &c : cases) {
        std::vector<long> cells(c.side * c.side, 0);
        for (long y = 0; y < c.side; y += 2)
            for (long x = 0; x < c.side; x += 2) cells[y * c.side + x] = 1;
        FilmPreview p(30, 30, 300, kOrderRGB, 0);
        CFAR far(149, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
        Attach(far, p, 0);
        SetCells(far, c.side, c.side, cells);
        ASSERT_EQ(far.DoMountDataLabeling(), c.result) << c.side;
        if (c.result == FAR_SUCCESS) {
            EXPECT_EQ(far.m_lMountRecordCount, c.regions);
            EXPECT_EQ(far.m_pMountRecords[c.regions - 1].lTop, c.side - 1);
            EXPECT_EQ(far.m_pMountRecords[c.regions - 1].lLeft, c.side - 1);
        } else {
            EXPECT_EQ(far.m_plReducedImage, nullptr);
        }
    }
    CFAR none(149, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    EXPECT_EQ(none.DoMountDataLabeling(), FAR_BAD_PARAMETER);
}

TEST(MountRegions, EighteenOpeningsMakeAHolderSeventeenDoNot) {
    struct Case {
        long columns, rows;
        bool large;  // one more region, too large for an opening
        FAR_RESULT result;
    } const cases[] = {
        {6, 3, false, FAR_SUCCESS},
        {17, 1, false, FAR_WINDOW_MISMATCH},  // 17 regions
        {17, 1, true, FAR_WINDOW_MISMATCH},   // 18 regions, 17 openings
    };
    for (const Case &c : cases) {
        FilmPreview p = OpeningGrid(c.columns, c.rows);
        if (c.large) {
            FilmPreview wider(p.width, p.height + 300, 300, kOrderRGB, 2);
            draw_opening_grid(wider, c.columns, c.rows, 130.5, 130.5, 210, 141, 0, 0, 0);
            draw_patch(wider, 60, p.height, 60 + 240, p.height + 120, kLight);  // 20 mm by 10 mm
            p = wider;
        }
        std::unique_ptr<CFAR> far(Labelled(p));
        FAR_RESULT result = far->DoMountDataLabeling();
        if (result == FAR_SUCCESS) result = far->AnalysTypicalWindows();
        EXPECT_EQ(result, c.result) << c.columns << " x " << c.rows << (c.large ? " and a large region" : "");
        if (result != FAR_SUCCESS) {
            EXPECT_EQ(far->m_plReducedImage, nullptr);
            EXPECT_EQ(far->m_pMountRecords, nullptr);
        }
    }
}

TEST(MountRegions, WindowsBetweenTheOpeningColumns) {
    // 6 x 3 upright openings (every angle 0): 437 x 227 blocks; a narrow
    // preview (under 250 mm), so the bands run across x. Opening columns at
    // blocks 20 + 70c (47 wide) leave bands 68 + 70c .. 88 + 70c between
    // them (five; the fourth is left out); opening rows start at 20 + 70r.
    // Windows: x from 3 x 68 + 2 mm (24 px) to 3 x 88 - 24, y from 3 x 20
    // - 24 to 3 x 20 + 43 mm (508 px), anchored at the rows' starts.
    FilmPreview p = OpeningGrid(6, 3);
    std::unique_ptr<CFAR> far(Labelled(p));
    ASSERT_EQ(far->DoMountDataLabeling(), FAR_SUCCESS);
    ASSERT_EQ(far->AnalysTypicalWindows(), FAR_SUCCESS);
    EXPECT_EQ(far->m_dwOrientationFlag, 1u);
    EXPECT_EQ(far->m_AnalysisRange.lLeft, 0);
    EXPECT_EQ(far->m_AnalysisRange.lRight, 436);
    EXPECT_EQ(far->m_AnalysisRange.lTop, 0);
    EXPECT_EQ(far->m_AnalysisRange.lBottom, 226);
    ASSERT_EQ(far->m_lStripCount, 12);
    long k = 0;
    for (long band : {0, 1, 2, 4}) {
        for (long row = 0; row < 3; ++row, ++k) {
            const LOCATION_DATA &w = far->m_pStripList[k];
            EXPECT_EQ(w.dAngle, 0.0);
            EXPECT_EQ(w.lLeft, 228 + 210 * band) << k;
            EXPECT_EQ(w.lWidth, 13) << k;
            EXPECT_EQ(w.lTop, 36 + 210 * row) << k;
            EXPECT_EQ(w.lHeight, 533) << k;
        }
    }
    EXPECT_EQ(far->m_plReducedImage, nullptr);
    EXPECT_EQ(far->m_pMountRecords, nullptr);
}

TEST(MountRegions, TurnedGridMeasuredWithinOneFineStep) {
    // The whole grid turned by 2 degrees, less than one coarse step (3
    // degrees): the windows' angle, the mean of the openings' skews, lies
    // within one fine step (atan of one block over the grid's width) of the
    // drawn angle. Each opening alone is 47 blocks: its box can stop
    // shrinking a step late, so it gets two.
    const double drawn = 2.0 * M_PI / 180.0;
    for (double angle : {drawn, -drawn}) {
        FilmPreview p = OpeningGrid(6, 3, angle);
        std::unique_ptr<CFAR> far(Labelled(p));
        ASSERT_EQ(far->DoMountDataLabeling(), FAR_SUCCESS);
        const double fine = std::atan(1.0 / far->m_sReducedWidth);
        for (long k = 0; k < far->m_lMountRecordCount; ++k)
            EXPECT_NEAR(far->FindSkewAngleTypicalWindows(k + 2), angle, 2 * fine) << "opening " << k;
        ASSERT_EQ(far->AnalysTypicalWindows(), FAR_SUCCESS);
        ASSERT_GT(far->m_lStripCount, 0);
        EXPECT_NEAR(far->m_pStripList[0].dAngle, angle, fine);
    }
}

TEST(MountRegions, OneUprightOpeningSquaresTheHolder) {
    // Seventeen openings turned by 2 degrees about their centres and one
    // upright: the mean angle is 0 and the windows stand upright.
    FilmPreview p(1311, 681, 300, kOrderBGR, 0);
    const double turned = 2.0 * M_PI / 180.0;
    for (long r = 0; r < 3; ++r)
        for (long c = 0; c < 6; ++c)
            draw_turned_rect(p, 130.5 + 210 * c, 130.5 + 210 * r, 141, 141, r == 0 && c == 5 ? 0.0 : turned, kLight);
    std::unique_ptr<CFAR> far(Labelled(p));
    ASSERT_EQ(far->DoMountDataLabeling(), FAR_SUCCESS);
    EXPECT_EQ(far->FindSkewAngleTypicalWindows(2 + 5), 0.0);
    ASSERT_EQ(far->AnalysTypicalWindows(), FAR_SUCCESS);
    ASSERT_GT(far->m_lStripCount, 0);
    for (long k = 0; k < far->m_lStripCount; ++k) EXPECT_EQ(far->m_pStripList[k].dAngle, 0.0);
}

TEST(MountRegions, RegionSizesAndMarks) {
    // An empty region fits to the grid's own fixed box; marks are written
    // only into a region's own cells; bad labels change nothing.
    FilmPreview p(60, 30, 300, kOrderRGB, 0);
    CFAR far(149, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    Attach(far, p, 0);
    std::vector<long> cells(20 * 10, 0);
    for (long k = 0; k < 18; ++k) cells[(k / 9) * 2 * 20 + (k % 9) * 2] = 1;
    cells[9 * 20 + 19] = 1;
    SetCells(far, 20, 10, cells);
    ASSERT_EQ(far.DoMountDataLabeling(), FAR_SUCCESS);
    ASSERT_EQ(far.m_lMountRecordCount, 19);
    EXPECT_EQ(far.FitTypicalWindowsSize(1000, 0.3), (-1.0 - 20) * (-1.0 - 10));
    EXPECT_EQ(far.FitTypicalWindowsSize(2, 0.0), 0.0);  // one cell: a box of no size
    EXPECT_EQ(far.m_plReducedImage[9 * 20 + 19], 20);
    far.ResetAreaRectSml(20, 2);
    EXPECT_EQ(far.m_plReducedImage[9 * 20 + 19], 2);
    far.ResetAreaRectSml(1, 99);
    far.ResetAreaRectSml(-5, 99);
    far.ResetAreaRectSml(21, 99);
    long marked = 0;
    for (long i = 0; i < 200; ++i) marked += far.m_plReducedImage[i] == 99;
    EXPECT_EQ(marked, 0);
}

}  // namespace
