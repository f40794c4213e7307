// The grid path: holes by index, windows by column and row, centring
// between two holes, and the counts and indexes the model's data gives.

#include <gtest/gtest.h>

#include "CScannerInfo.h"
#include "GridFixture.h"

using namespace typical_test;

namespace {

constexpr long kGridModel = 148;

uint16_t RunGrid(CTypicalStandard &ts, Preview &p) {
    CImageData image = p.Image();
    CScannerInfo info(kGridModel);
    if (uint16_t r = ts.AnalysTypicalArea(&info, &image)) return r;
    if (uint16_t r = ts.AnalysHolderInfo(&info)) return r;
    return ts.AnalysWindowData2(&info);
}

void ExpectWindows(const LOCATION_DATA *got, const std::vector<Window> &want) {
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "window " << i);
        EXPECT_EQ(got[i].lLeft, want[i].left);
        EXPECT_EQ(got[i].lTop, want[i].top);
        EXPECT_EQ(got[i].lWidth, want[i].width);
        EXPECT_EQ(got[i].lHeight, want[i].height);
        EXPECT_EQ(got[i].lRectWidth, want[i].width);
        EXPECT_EQ(got[i].lRectHeight, want[i].height);
    }
}

TEST(GridPath, WindowsHangOnTheirHoles) {
    PutGridItems();
    Preview p = GridPreview();
    CTypicalStandard ts(kGridModel);
    ASSERT_EQ(RunGrid(ts, p), 0);
    ASSERT_EQ(ts.GetWindowNumber(), 6);
    ExpectWindows(ts.m_pWindowArea, GridWindows());
}

// Column 0 is centred between its reference x (hole 0, 154) and hole 1
// (254): 154 + 101 / 2 - 30 / 2 - 1 = 188. Row 1 between its reference y
// (hole 1, 74) and hole 0 (64): 74 + 11 / 2 - 42 / 2 - 1 = 57. Column 1 has
// no hole (-1), column 2 one the holes do not have (9): they stay.
TEST(GridPath, CentresBetweenTwoHoles) {
    PutGridItems();
    PutByte(3, 4, 3127, 0, 1);
    const long columnHole[3] = {1, -1, 9}, rowHole[2] = {-1, 0};
    for (long c = 0; c < 3; ++c) PutLong(3, 4, 3122, c, columnHole[c]);
    for (long r = 0; r < 2; ++r) PutLong(3, 4, 3126, r, rowHole[r]);
    Preview p = GridPreview();
    CTypicalStandard ts(kGridModel);
    ASSERT_EQ(RunGrid(ts, p), 0);
    ExpectWindows(ts.m_pWindowArea, {{188, 85, 30, 42}, {188, 57, 30, 42}, {195, 85, 30, 42},
                                     {195, 57, 30, 42}, {256, 85, 30, 42}, {256, 57, 30, 42}});
}

// Without holes the strip holder's windows hang on (0, 0): offsets of
// 10 mm put the one window at 39, 39.
TEST(GridPath, NoHolesOnlyForTheStripHolder) {
    PutGridItems();
    PutLong(3, 4, 3116, 0, 0);
    PutLong(3, 4, 3100, 0, 1);
    PutLong(3, 4, 3119, 0, 1);
    PutLong(3, 4, 3123, 0, 1);
    PutDouble(3, 4, 3121, 0, 10);
    PutDouble(3, 4, 3125, 0, 10);
    for (long item : {3112, 3113, 3114, 3115}) PutDouble(3, 4, item, 0, 0);
    {
        Preview p = GridPreview();
        CTypicalStandard ts(kGridModel);
        ASSERT_EQ(RunGrid(ts, p), 0);
        ExpectWindows(ts.m_pWindowArea, {{39, 39, 35, 47}});
    }
    // The mount holder (slots 0, 1, 6) with no holes is refused.
    PutLong(3, 5, 3116, 0, 0);
    PutLong(3, 5, 3100, 0, 1);
    Preview p(400, 300);
    DrawMarks(p, {0, 1, 6});
    CTypicalStandard ts(kGridModel);
    EXPECT_EQ(RunGrid(ts, p), 5);
    EXPECT_EQ(ts.GetHolderType(), 4);
}

struct GuardCase {
    const char *name;
    long item, index, value;
    uint16_t result;
};

void PrintTo(const GuardCase &c, std::ostream *os) { *os << c.name; }

const GuardCase kGuards[] = {
    {"more windows than the grid", 3100, 0, 7, 5},
    {"column hole past the holes", 3120, 2, 2, 5},
    {"negative row hole", 3124, 1, -3, 5},
    {"no rows", 3123, 0, 0, 5},
    {"negative columns", 3119, 0, -2, 5},
    {"negative hole count", 3116, 0, -1, 5},
    // Hole 8 has no items in the store.
    {"more holes than items", 3116, 0, 9, 5},
    {"grid larger than any holder", 3119, 0, 1L << 40, 5},
    {"hole count larger than any holder", 3116, 0, 1L << 40, 5},
};

class GridGuards : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GridGuards, RefuseWhatTheArraysDoNotHold) {
    const GuardCase &c = GetParam();
    PutGridItems();
    PutLong(3, 4, c.item, c.index, c.value);
    Preview p = GridPreview();
    CTypicalStandard ts(kGridModel);
    EXPECT_EQ(RunGrid(ts, p), c.result);
}

INSTANTIATE_TEST_SUITE_P(Items, GridGuards, ::testing::ValuesIn(kGuards),
                         [](const ::testing::TestParamInfo<GuardCase> &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// Hole 1's area moved 30 mm down, where the preview is dark: no region.
TEST(GridPath, HoleAreaWithoutAnyRegionFails) {
    PutGridItems();
    PutDouble(3, 4, 3118, 1, 30.0);
    Preview p = GridPreview();
    CTypicalStandard ts(kGridModel);
    EXPECT_EQ(RunGrid(ts, p), 6);
}

}  // namespace
