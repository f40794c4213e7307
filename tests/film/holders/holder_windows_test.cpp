// Holder windows from the models' presets: the grid placed on the preview,
// moved to the holder holes where they fit, column by column (right to left
// for model 60's mount holder), cut at the preview's edges. Every expected
// coordinate is the preset's tenths of a millimetre converted term by term
// at 100 dpi (tenths / 2.54 + 0.5, truncated).

#include <gtest/gtest.h>

#include "FilmTestSupport.h"

namespace {

struct Box {
    long top, left, width, height, rectWidth, rectHeight;
};

void ExpectWindow(const CFAR &far, long i, const Box &b) {
    ASSERT_LT(i, far.m_lStripCount);
    const LOCATION_DATA &w = far.m_pStripList[i];
    EXPECT_EQ(w.lTop, b.top) << "window " << i;
    EXPECT_EQ(w.lLeft, b.left) << "window " << i;
    EXPECT_EQ(w.lWidth, b.width) << "window " << i;
    EXPECT_EQ(w.lHeight, b.height) << "window " << i;
    EXPECT_EQ(w.lRectWidth, b.rectWidth) << "window " << i;
    EXPECT_EQ(w.lRectHeight, b.rectHeight) << "window " << i;
    EXPECT_EQ(w.dAngle, 0.0);
    EXPECT_EQ(w.lOffsetX, 0);
    EXPECT_EQ(w.lOffsetY, 0);
}

TEST(HolderWindows, Model52MountGridColumnByColumn) {
    // No holes: the first window's top is the hole offset (0), its left the
    // preset's 16.2 mm. The grid ends at 126 mm (496 px) and 225 mm (886 px),
    // inside 600 x 900. Columns at 16.2 and 75.4 mm (64, 297 px), rows at 0,
    // 58, 116, 174 mm (0, 228, 457, 685 px); 4 mm margins are 16 px; a
    // window of 51.2 x 51.0 mm is 202 x 201 px before the margins.
    FilmPreview p(600, 900, 100, kOrderRGB, 0);
    CFAR far(52, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    ASSERT_EQ(far.GetHolderWindowArea(52), FAR_SUCCESS);
    ASSERT_EQ(far.m_lStripCount, 8);
    const long tops[4] = {16, 244, 473, 701};
    for (long r = 0; r < 4; ++r) {
        ExpectWindow(far, r, {tops[r], 80, 171, 170, 171, 170});
        ExpectWindow(far, 4 + r, {tops[r], 313, 171, 170, 171, 170});
    }
}

TEST(HolderWindows, Model60MountColumnsRunRightToLeft) {
    // First window at (26.6, 4.0 mm); columns at 68.0 and 4.0 mm (268, 16
    // px), rows at 26.6, 90.7, 154.8, 218.9 mm (105, 357, 609, 862 px).
    // The negative margins widen each window: -3.5 mm is -13 px, -3.0 mm
    // -11, -2.5 mm -9.
    FilmPreview p(500, 1000, 100, kOrderBGR, 3);
    CFAR far(60, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    ASSERT_EQ(far.GetHolderWindowArea(60), FAR_SUCCESS);
    ASSERT_EQ(far.m_lStripCount, 8);
    const long tops[4] = {92, 344, 596, 849};
    for (long r = 0; r < 4; ++r) {
        ExpectWindow(far, r, {tops[r], 257, 165, 120, 165, 120});  // the rightmost column first
        ExpectWindow(far, 4 + r, {tops[r], 5, 165, 120, 165, 120});
    }
}

TEST(HolderWindows, WindowOutAtTheBottomIsCutButKeepsItsRotatedHeight) {
    // 800 rows cannot hold the grid moved to the hole offset (886 px), so
    // the preset's own top of 2.4 mm stays: rows at 2.4, 60.4, 118.4, 176.4
    // mm (9, 238, 466, 694 px). The last window (710 + 170) sticks out by
    // 80 rows.
    FilmPreview p(600, 800, 100, kOrderRGB, 0);
    CFAR far(52, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    ASSERT_EQ(far.GetHolderWindowArea(52), FAR_SUCCESS);
    ExpectWindow(far, 0, {25, 80, 171, 170, 171, 170});
    ExpectWindow(far, 2, {482, 80, 171, 170, 171, 170});
    ExpectWindow(far, 3, {710, 80, 171, 90, 171, 170});
    ExpectWindow(far, 7, {710, 313, 171, 90, 171, 170});
}

TEST(HolderWindows, HolesMoveTheGridWhereItFits) {
    // Holes at columns 100..110 (hole row 30): 25.4 and 28.0 mm, centre
    // 26.7 mm; the row is 7.6 mm. The grid then ends at 137 mm (539 px) and
    // 232 mm (913 px): it fits 600 x 950 both ways. A hole at 250..260
    // (centre 64.8 mm) would end the grid at 175 mm (689 px), past 600: the
    // preset's left stays while the new top is taken.
    struct Case {
        long firstX, lastX;
        long top0, left0;  // window 0
    } const cases[] = {
        {100, 110, 46, 121},  // left 26.7 mm: 105 px + 16
        {250, 260, 46, 80},   // left 16.2 mm: 64 px + 16
    };
    for (const Case &c : cases) {
        FilmPreview p(600, 950, 100, kOrderRGB, 0);
        CFAR far(52, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
        Attach(far, p);
        far.m_HoleList[0] = {c.firstX, c.lastX, 30};
        far.m_HoleList[1] = {c.firstX + 200, c.lastX + 200, 30};
        ASSERT_EQ(far.GetHolderWindowArea(52), FAR_SUCCESS);
        ExpectWindow(far, 0, {c.top0, c.left0, 171, 170, 171, 170});
    }
}

TEST(HolderWindows, FourByFiveWindowCentredBetweenTheHoles) {
    // Holes at 40..50 and 400..410, row 20: centres 11.4 and 102.9 mm, row
    // 5.1 mm. Top 5.1 + 49.5 = 54.6 mm; left 11.4 - 47.7 + 45.8 = 9.5 mm.
    FilmPreview p(500, 700, 100, kOrderXRGB, 0);
    CFAR far(149, IPC_HOLDER_4X5_INCH, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    far.m_HoleList[0] = {40, 50, 20};
    far.m_HoleList[1] = {400, 410, 20};
    ASSERT_EQ(far.GetHolderWindowArea(149), FAR_SUCCESS);
    ASSERT_EQ(far.m_lStripCount, 1);
    ExpectWindow(far, 0, {215, 37, 377, 470, 377, 470});
}

TEST(HolderWindows, MountHolderFoundByAnalysisKeepsItsPreset) {
    // Model 67's holder found on holder 0: holes or not, the preset's own
    // first window (2.7, 0.0 mm) stands; margins 4.3, 3.4, 0.5, 3.8 mm.
    FilmPreview p(300, 950, 100, kOrderRGB, 0);
    CFAR far(67, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    far.m_HoleList[0] = {100, 110, 30};
    EXPECT_EQ(far.GetHolderWindowArea(67), FAR_BAD_PARAMETER);  // no mount holder found
    far.m_dwMountFlag = 1;
    ASSERT_EQ(far.GetHolderWindowArea(67), FAR_SUCCESS);
    ASSERT_EQ(far.m_lStripCount, 4);
    ExpectWindow(far, 0, {28, 2, 169, 171, 169, 171});
    // The same holder named: the hole row moves it to 7.6 mm (the grid then
    // ends at 232 mm, 913 px).
    CFAR named(67, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
    Attach(named, p);
    named.m_HoleList[0] = {100, 110, 30};
    ASSERT_EQ(named.GetHolderWindowArea(67), FAR_SUCCESS);
    EXPECT_EQ(named.m_pStripList[0].lTop, 47);  // 7.6 mm (30 px) + 4.3 mm (17 px)
}

TEST(HolderWindows, HoldersWithoutAGrid) {
    FilmPreview p(300, 300, 100, kOrderRGB, 0);
    // Model 149 has no mount preset: nothing found, the list untouched.
    CFAR far(149, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    EXPECT_EQ(far.GetHolderWindowArea(149), FAR_NOT_FOUND);
    EXPECT_EQ(far.m_lStripCount, 0);
    // The holders that never hang on holes.
    for (IPC_HolderId holder : {IPC_HOLDER_RECOGNISE, IPC_HOLDER_REFLECTIVE, IPC_HOLDER_35MM_STRIP}) {
        CFAR other(52, holder, IPC_FILMSIZE_NONE, 0);
        Attach(other, p);
        HOLDER_PRESET_INFO preset = CScanner::GetMountPreset(52);
        EXPECT_EQ(other.HolderPresetRevise(52, &preset), FAR_WINDOW_MISMATCH) << holder;
        EXPECT_EQ(other.GetHolderWindowArea(52), FAR_BAD_PARAMETER) << holder;
    }
    // A preset without windows builds none.
    HOLDER_PRESET_INFO none{};
    EXPECT_EQ(far.CreateHolderWindow(none), FAR_BAD_PARAMETER);
    none.lColumns = -2, none.lRows = 3;
    EXPECT_EQ(far.CreateHolderWindow(none), FAR_BAD_PARAMETER);
}

}  // namespace
