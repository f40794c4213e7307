// Connected regions of the label image: true 8-connected areas numbered by
// their first cell in raster order, inside the asked area only, never past
// the equivalence table; and the joining of a mark's pieces.

#include <gtest/gtest.h>

#include "TypicalFixture.h"

using namespace typical_test;

namespace {

struct Region {
    long top, bottom, left, right, count;
};

struct LabelCase {
    const char *name;
    std::vector<std::string> picture;
    long top, bottom, left, right;  // area; -1 bottom/right: the whole picture
    long minimum;
    uint16_t result;
    std::vector<Region> regions;
};

void PrintTo(const LabelCase &c, std::ostream *os) { *os << c.name; }

const LabelCase kLabelCases[] = {
    {"U", {"#...#", "#...#", "#####"}, 0, -1, 0, -1, 1, 0, {{0, 2, 0, 4, 9}}},
    {"L foot to the left", {"....#", "....#", "#####"}, 0, -1, 0, -1, 1, 0, {{0, 2, 0, 4, 7}}},
    {"L foot to the right", {"#....", "#....", "#####"}, 0, -1, 0, -1, 1, 0, {{0, 2, 0, 4, 7}}},
    // Three prongs: the two left ones join first, then the right one joins
    // the middle prong through a cell still carrying the middle prong's
    // first label. One area of 20 cells.
    {"comb joined late",
     {"..........#", "#...#.....#", "#...#.....#", "#...#.....#", "####.######"},
     0, -1, 0, -1, 1, 0, {{0, 4, 0, 10, 20}}},
    // The U's first cell is at (2, 0), the bar's at (5, 0): U is region 0.
    {"numbered by first cell", {"..#..#", "#.#..#", "###..#"}, 0, -1, 0, -1, 1, 0,
     {{0, 2, 0, 2, 6}, {0, 2, 5, 5, 3}}},
    {"diagonal cells are connected", {"#...", ".#..", "..#.", "...#"}, 0, -1, 0, -1, 1, 0, {{0, 3, 0, 3, 4}}},
    // A 5 x 5 checkerboard is one area; so is its odd-sided 5 x 3 part.
    {"checkerboard", {"#.#.#", ".#.#.", "#.#.#", ".#.#.", "#.#.#"}, 0, -1, 0, -1, 1, 0, {{0, 4, 0, 4, 13}}},
    {"checkerboard 5x3 part", {"#.#.#", ".#.#.", "#.#.#", ".#.#.", "#.#.#"}, 1, 3, 0, 4, 1, 0, {{1, 3, 0, 4, 7}}},
    // One row of a checkerboard: nine cells wide, five single cells apart,
    // more regions than a quarter of the area has entries.
    {"checkerboard row", {".#.#.#.#.", "#.#.#.#.#", ".#.#.#.#."}, 1, 1, 0, 8, 1, 0,
     {{1, 1, 0, 0, 1}, {1, 1, 2, 2, 1}, {1, 1, 4, 4, 1}, {1, 1, 6, 6, 1}, {1, 1, 8, 8, 1}}},
    // Single cells two apart both ways: 3 x 3 regions on a 5 x 5 area.
    {"dot grid", {"#.#.#", ".....", "#.#.#", ".....", "#.#.#"}, 0, -1, 0, -1, 1, 0,
     {{0, 0, 0, 0, 1}, {0, 0, 2, 2, 1}, {0, 0, 4, 4, 1}, {2, 2, 0, 0, 1}, {2, 2, 2, 2, 1}, {2, 2, 4, 4, 1},
      {4, 4, 0, 0, 1}, {4, 4, 2, 2, 1}, {4, 4, 4, 4, 1}}},
    {"one cell", {"#"}, 0, -1, 0, -1, 1, 0, {{0, 0, 0, 0, 1}}},
    // The area cuts the U's arms off from its base: two regions.
    {"area cuts a region", {"#...#", "#...#", "#####"}, 0, 1, 0, 4, 1, 0, {{0, 1, 0, 0, 2}, {0, 1, 4, 4, 2}}},
    {"fewer regions than asked", {"#...#", "#...#", "....."}, 0, -1, 0, -1, 3, 6, {}},
    {"no foreground", {"....", "...."}, 0, -1, 0, -1, 1, 6, {}},
    {"area off the image", {"##", "##"}, 5, 9, 5, 9, 1, 6, {}},
};

class Labelling : public ::testing::TestWithParam<LabelCase> {};

TEST_P(Labelling, GivesTheDrawnRegions) {
    const LabelCase &c = GetParam();
    CTypicalStandard ts(148);
    LabelPicture(ts, c.picture);
    const long h = static_cast<long>(c.picture.size()), w = static_cast<long>(c.picture[0].size());
    MYMARGINRECT area = Area(c.top, c.bottom < 0 ? h - 1 : c.bottom, c.left, c.right < 0 ? w - 1 : c.right);
    ASSERT_EQ(ts.DoTypicalDataLabeling(c.minimum, area), c.result);
    ASSERT_EQ(ts.m_lLabelCount, static_cast<long>(c.regions.size()));
    const long *cells = static_cast<const long *>(ts.m_LabelImage.GetDataAddress());
    for (size_t k = 0; k < c.regions.size(); ++k) {
        const LABEL_AREA &a = ts.m_pLabelArea[k];
        const Region &e = c.regions[k];
        EXPECT_EQ(a.lTop, e.top) << k;
        EXPECT_EQ(a.lBottom, e.bottom) << k;
        EXPECT_EQ(a.lLeft, e.left) << k;
        EXPECT_EQ(a.lRight, e.right) << k;
        EXPECT_EQ(a.lWidth, e.right + 1 - e.left) << k;
        EXPECT_EQ(a.lHeight, e.bottom + 1 - e.top) << k;
        EXPECT_EQ(a.lCount, e.count) << k;
        // Every cell of the region carries its label.
        long carried = 0;
        for (long y = e.top; y <= e.bottom; ++y)
            for (long x = e.left; x <= e.right; ++x) carried += cells[y * w + x] == static_cast<long>(k) + 2;
        EXPECT_EQ(carried, e.count) << k;
    }
    if (c.result != 0) {
        EXPECT_EQ(ts.m_pLabelArea, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, Labelling, ::testing::ValuesIn(kLabelCases),
                         [](const ::testing::TestParamInfo<LabelCase> &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(Labelling, LeavesCellsOutsideTheAreaAndRelabelsInside) {
    CTypicalStandard ts(148);
    LabelPicture(ts, {"##..##", "##..##"});
    ASSERT_EQ(ts.DoTypicalDataLabeling(1, Area(0, 1, 0, 5)), 0);
    ASSERT_EQ(ts.m_lLabelCount, 2);
    // Again over the right half only: its block becomes region 0 (label 2);
    // the left block keeps its old label 2 outside the area.
    ASSERT_EQ(ts.DoTypicalDataLabeling(1, Area(0, 1, 3, 5)), 0);
    ASSERT_EQ(ts.m_lLabelCount, 1);
    EXPECT_EQ(ts.m_pLabelArea[0].lLeft, 4);
    EXPECT_EQ(ts.m_pLabelArea[0].lCount, 4);
    const long *cells = static_cast<const long *>(ts.m_LabelImage.GetDataAddress());
    EXPECT_EQ(cells[0], 2);
    EXPECT_EQ(cells[4], 2);
    EXPECT_EQ(cells[2], 0);
}

TEST(Labelling, NeedsALabelImage) {
    CTypicalStandard ts(148);
    EXPECT_EQ(ts.DoTypicalDataLabeling(1, Area(0, 3, 0, 3)), 5);
}

// Pieces of marks: two 3 x 3 pieces stay apart; a piece more than 4 pixels
// high joins a neighbour within 5 pixels; 6 pixels apart nothing joins.
struct CombineCase {
    const char *name;
    std::vector<std::string> picture;
    std::vector<Region> live;  // regions left, in index order
};

void PrintTo(const CombineCase &c, std::ostream *os) { *os << c.name; }

const CombineCase kCombineCases[] = {
    {"two small pieces 3 apart", {"###...###", "###...###", "###...###"}, {{0, 2, 0, 2, 9}, {0, 2, 6, 8, 9}}},
    {"tall piece 3 from a small one", {"###...###", "###...###", "###...###", "###......", "###......"},
     {{0, 4, 0, 8, 24}}},
    {"tall piece 6 from a small one", {"###......###", "###......###", "###......###", "###.........", "###........."},
     {{0, 4, 0, 2, 15}, {0, 2, 9, 11, 9}}},
    // The small piece sits below the tall one, within 5 rows.
    {"small piece 5 rows below", {"#....", "#....", "#....", "#....", "#....", ".....", ".....", ".....", ".....",
                                  "..###", "..###", "..###"},
     {{0, 11, 0, 4, 14}}},
};

class Combining : public ::testing::TestWithParam<CombineCase> {};

TEST_P(Combining, JoinsOnlyWhatTheRuleJoins) {
    const CombineCase &c = GetParam();
    CTypicalStandard ts(148);
    LabelPicture(ts, c.picture);
    const long h = static_cast<long>(c.picture.size()), w = static_cast<long>(c.picture[0].size());
    const MYMARGINRECT area = Area(0, h - 1, 0, w - 1);
    ASSERT_EQ(ts.DoTypicalDataLabeling(1, area), 0);
    ASSERT_EQ(ts.CombineTypicalLabel(5, area), 0);
    std::vector<long> live;
    for (long k = 0; k < ts.m_lLabelCount; ++k)
        if (ts.m_pLabelArea[k].lCount > 0) live.push_back(k);
    ASSERT_EQ(live.size(), c.live.size());
    const long *cells = static_cast<const long *>(ts.m_LabelImage.GetDataAddress());
    for (size_t i = 0; i < live.size(); ++i) {
        const LABEL_AREA &a = ts.m_pLabelArea[live[i]];
        const Region &e = c.live[i];
        EXPECT_EQ(a.lTop, e.top);
        EXPECT_EQ(a.lBottom, e.bottom);
        EXPECT_EQ(a.lLeft, e.left);
        EXPECT_EQ(a.lRight, e.right);
        EXPECT_EQ(a.lWidth, e.right - e.left + 1);
        EXPECT_EQ(a.lCount, e.count);
        long carried = 0;
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x) carried += cells[y * w + x] == live[i] + 2;
        EXPECT_EQ(carried, e.count);
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, Combining, ::testing::ValuesIn(kCombineCases),
                         [](const ::testing::TestParamInfo<CombineCase> &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(Combining, AnAreaBeyondTheImageStaysInsideIt) {
    CTypicalStandard ts(148);
    LabelPicture(ts, {"#####", "#####", "#####", "#####", "#####", ".....", "##..."});
    ASSERT_EQ(ts.DoTypicalDataLabeling(1, Area(0, 6, 0, 4)), 0);
    ASSERT_EQ(ts.m_lLabelCount, 2);
    EXPECT_EQ(ts.CombineTypicalLabel(5, Area(-50, 80, -40, 90)), 0);
    EXPECT_EQ(ts.m_pLabelArea[0].lCount, 27);
    EXPECT_LT(ts.m_pLabelArea[1].lCount, 0);
}

}  // namespace
