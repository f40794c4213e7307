// Hole centres inside a detection area, and windows placed on the preview
// from their presets (clipping at the preview's edges).

#include <gtest/gtest.h>

#include "TypicalFixture.h"

using namespace typical_test;

namespace {

struct Block {
    long left, top, side;
};

struct HoleCase {
    const char *name;
    DPOSITION area;  // centre x, centre y, width, height
    std::vector<Block> blocks;
    long holeX, holeY;
};

void PrintTo(const HoleCase &c, std::ostream *os) { *os << c.name; }

// The reference point is (20, 20) throughout; blocks are bright squares of
// the label image, 6 x 6 unless said otherwise (centre left + 3, top + 3).
const HoleCase kHoleCases[] = {
    {"centre on the reference point", {20.4, 20.7, 20, 16}, {{24, 10, 6}}, 20, 20},
    {"one region", {25, 12, 20, 16}, {{24, 10, 6}}, 27, 13},
    // (15, 9) is 346 from the centre (30, 20), (35, 21) only 26.
    {"nearest of two", {30, 20, 40, 30}, {{12, 6, 6}, {32, 18, 6}}, 35, 21},
    // (23, 17) and (37, 23) are both 58 from (30, 20): the first one stays.
    {"equal distance keeps the lower index", {30, 20, 40, 30}, {{20, 14, 6}, {34, 20, 6}}, 23, 17},
    // A 3 x 3 speck is no hole: the area's own centre.
    {"all filtered", {30.8, 21.2, 20, 16}, {{29, 19, 3}}, 30, 21},
    // The area sticks out of the 60 x 40 image; the speck and the block are
    // joined into one region of 7 x 7 at 53..59 x 33..39.
    {"area beyond the preview", {58, 38, 10, 10}, {{53, 33, 2}, {55, 35, 5}}, 56, 36},
};

class HoleCentre : public ::testing::TestWithParam<HoleCase> {};

TEST_P(HoleCentre, FromTheRegionsInTheArea) {
    const HoleCase &c = GetParam();
    CTypicalStandard ts(148);
    std::vector<std::string> picture(40, std::string(60, '.'));
    for (const Block &b : c.blocks)
        for (long y = b.top; y < b.top + b.side; ++y)
            for (long x = b.left; x < b.left + b.side; ++x) picture[y][x] = '#';
    LabelPicture(ts, picture);
    ts.m_lRefX = 20;
    ts.m_lRefY = 20;
    DPOSITION areas[2] = {{0, 0, 1, 1}, c.area};
    POINT32 holes[2] = {{-7, -7}, {-7, -7}};
    ASSERT_EQ(ts.DoTypicalDataLabeling(1, ts.DetectRect(areas[1], true)), 0);
    ASSERT_EQ(ts.AnalysHoleCenter(areas, 1, holes), 0);
    EXPECT_EQ(holes[1].lX, c.holeX);
    EXPECT_EQ(holes[1].lY, c.holeY);
    EXPECT_EQ(holes[0].lX, -7);  // only hole i is written
}

INSTANTIATE_TEST_SUITE_P(Areas, HoleCentre, ::testing::ValuesIn(kHoleCases),
                         [](const ::testing::TestParamInfo<HoleCase> &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

struct WindowCase {
    const char *name;
    WINDOW_PRESET_INFO preset;  // ref x, y, offset x, y, width, height, margins top, bottom, left, right
    long left, top, width, height;
};

void PrintTo(const WindowCase &c, std::ostream *os) { *os << c.name; }

// On a preview of 100 x 80 pixels.
const WindowCase kWindowCases[] = {
    {"inside", {10, 10, 5, 5, 30, 20, 2, 3, 4, 1}, 19, 17, 25, 15},
    {"left overhang", {0, 10, -8, 0, 30, 20, 0, 0, 2, 0}, 0, 10, 22, 20},
    {"top overhang", {10, 0, 0, -5, 30, 20, 0, 0, 0, 0}, 10, 0, 30, 15},
    {"right overhang", {90, 0, 0, 0, 30, 20, 0, 0, 0, 0}, 90, 0, 10, 20},
    {"bottom overhang", {0, 70, 0, 0, 30, 20, 0, 0, 0, 0}, 0, 70, 30, 10},
    {"beyond the right edge", {100, 0, 5, 0, 30, 20, 0, 0, 0, 0}, 99, 0, 0, 20},
    {"beyond the bottom edge", {0, 60, 0, 30, 30, 20, 0, 0, 0, 0}, 0, 79, 30, 0},
    {"margins wider than the window", {10, 10, 0, 0, 10, 20, 0, 0, 6, 6}, 16, 10, 0, 20},
    // The two margins are added before truncating: 20 - trunc(3.2) = 17.
    {"fractional margins", {10, 10, 0.6, 0, 20, 20, 0, 0, 1.6, 1.6}, 11, 10, 17, 20},
};

class PresetToWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(PresetToWindow, ClipsToThePreview) {
    const WindowCase &c = GetParam();
    CTypicalStandard ts(148);
    ts.m_LabelImage.CreateImageDataMem(5, 100, 80, 100, 0);
    ts.m_lWindowCount = 1;
    ASSERT_EQ(ts.ReplaceWindowList(1), 0);
    WINDOW_PRESET_INFO preset = c.preset;
    ts.ConvertPresetToRectWindow(&preset);
    const LOCATION_DATA &w = ts.m_pWindowArea[0];
    EXPECT_EQ(w.lLeft, c.left);
    EXPECT_EQ(w.lTop, c.top);
    EXPECT_EQ(w.lWidth, c.width);
    EXPECT_EQ(w.lHeight, c.height);
    EXPECT_EQ(w.lRectWidth, c.width);
    EXPECT_EQ(w.lRectHeight, c.height);
    EXPECT_EQ(w.dAngle, 0.0);
    EXPECT_EQ(w.lOffsetX, 0);
    EXPECT_EQ(w.lOffsetY, 0);
}

INSTANTIATE_TEST_SUITE_P(Presets, PresetToWindow, ::testing::ValuesIn(kWindowCases),
                         [](const ::testing::TestParamInfo<WindowCase> &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(WindowArea, CopiesTheCountAndRefusesNoTarget) {
    CTypicalStandard ts(148);
    ts.m_LabelImage.CreateImageDataMem(5, 100, 80, 100, 0);
    ASSERT_EQ(ts.ReplaceWindowList(3), 0);
    ts.m_lWindowCount = 2;
    ts.m_pWindowArea[0].lLeft = 11;
    ts.m_pWindowArea[1].lLeft = 22;
    ts.m_pWindowArea[2].lLeft = 33;
    LOCATION_DATA out[3] = {};
    out[2].lLeft = -1;
    ASSERT_EQ(ts.GetWindowArea(out), 0);
    EXPECT_EQ(out[0].lLeft, 11);
    EXPECT_EQ(out[1].lLeft, 22);
    EXPECT_EQ(out[2].lLeft, -1);
    EXPECT_EQ(ts.GetWindowArea(nullptr), 2);
}

}  // namespace
