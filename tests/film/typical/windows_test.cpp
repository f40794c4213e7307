// With a store that holds the per-window items: the per-window path in
// full (first and second holes, centring across or along), the partial
// reading of its detection areas, and every missing item the stages need.

#include <gtest/gtest.h>

#include "CFAR.h"
#include "GridFixture.h"
#include "AnalysisRecords.h"

namespace typical_test {
void EraseItem(long category, long sub, long item, long index);
void ClearItems();
}

using namespace typical_test;

namespace {

// Every test starts from an empty store, also when the tests share a process.
class FreshStore : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { ClearItems(); }
};
const bool kFreshStore = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStore);
    return true;
}();

constexpr long kWindowModel = 99;  // windows one at a time
constexpr long kMountSub = 5;

// The mount holder (slots 0, 1, 6; reference (64, 74)) with two windows on
// a 400 x 300 preview. First holes centred at (154, 64) and (254, 64);
// second holes at (154, 164), below the first, and (334, 64), beside it.
// Areas (mm from the reference, at 100 dpi): first 22.5 / 47.5 mm right
// (89 / 187 px) and 2.5 mm up (-9); second of window 0 22.5 mm right and
// 22.5 mm down (89, 89), of window 1 67.5 mm right (266) and 2.5 mm up;
// all 8 x 6 mm (31 x 24 px).
Preview WindowPreview() {
    Preview p(400, 300);
    DrawMarks(p, {0, 1, 6});
    p.Square(150, 60, 8, 8);
    p.Square(250, 60, 8, 8);
    p.Square(150, 160, 8, 8);
    p.Square(330, 60, 8, 8);
    return p;
}

void PutWindowItems(bool second) {
    PutMarkItems();
    PutLong(3, kMountSub, 3100, 0, 2);
    const double firstX[2] = {22.5, 47.5}, secondX[2] = {22.5, 67.5}, secondY[2] = {22.5, -2.5};
    for (long i = 0; i < 2; ++i) {
        PutDouble(3, kMountSub, 3102, i, firstX[i]);
        PutDouble(3, kMountSub, 3103, i, -2.5);
        if (second) {
            PutDouble(3, kMountSub, 3104, i, secondX[i]);
            PutDouble(3, kMountSub, 3105, i, secondY[i]);
        }
        PutDouble(3, kMountSub, 3106, i, 8.0);
        PutDouble(3, kMountSub, 3107, i, 6.0);
    }
    // Window 0: -5 / 5 mm from its hole (-19, 20), 9 x 20 mm (35 x 79), no
    // margins. Window 1: 0 / 5 mm, 9 x 20 mm, left margin 0.5 (2) and right
    // margin 0.75 mm (3).
    const double presets[2][8] = {{-5, 5, 9, 20, 0, 0, 0, 0}, {0, 5, 9, 20, 0.5, 0, 0.75, 0}};
    for (long i = 0; i < 2; ++i)
        for (long k = 0; k < 8; ++k) PutDouble(3, kMountSub, 3108 + k, i, presets[i][k]);
}

void Attach(CFAR &far, Preview &p) {
    far.m_FilmData.lWidth = p.width;
    far.m_FilmData.lHeight = p.height;
    far.m_FilmData.lBytesPerRow = p.stride;
    far.m_FilmData.lResolution = p.dpi;
    far.m_FilmData.wPixelLayout = p.layout;
    far.m_pImage = p.data.data();
    far.m_wFilmKind = FILM_KIND_POSITIVE;
}

struct PerWindowCase {
    bool second;
    Window w0, w1;
};

void PrintTo(const PerWindowCase &c, std::ostream *os) { *os << (c.second ? "with" : "without") << " second holes"; }

class PerWindowPath : public ::testing::TestWithParam<PerWindowCase> {};

// Window 0 hangs at (154 - 19, 64 + 20) = (135, 84), window 1 at
// (254 + 2, 84) and 35 - 5 = 30 wide. With second holes window 0 (second
// hole 100 below) gets top 64 + 101 / 2 - 79 / 2 - 1 = 74, and window 1
// (second hole 80 beside) left 254 + 81 / 2 - 30 / 2 - 1 = 278.
TEST_P(PerWindowPath, WindowsFromTheirHoles) {
    const PerWindowCase &c = GetParam();
    PutWindowItems(c.second);
    Preview p = WindowPreview();
    CFAR far(kWindowModel, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    ASSERT_EQ(far.DoTypicalFAR(false), 0);
    EXPECT_EQ(far.m_HolderId, IPC_HOLDER_SLIDE_MOUNT);
    EXPECT_EQ(far.m_dwMountFlag, 1u);
    ASSERT_EQ(far.m_lStripCount, 2);
    const Window want[2] = {c.w0, c.w1};
    for (long i = 0; i < 2; ++i) {
        SCOPED_TRACE(::testing::Message() << "window " << i);
        EXPECT_EQ(far.m_pStripList[i].lLeft, want[i].left);
        EXPECT_EQ(far.m_pStripList[i].lTop, want[i].top);
        EXPECT_EQ(far.m_pStripList[i].lWidth, want[i].width);
        EXPECT_EQ(far.m_pStripList[i].lHeight, want[i].height);
        EXPECT_EQ(far.m_pStripList[i].lRectHeight, want[i].height);
    }
}

INSTANTIATE_TEST_SUITE_P(Holes, PerWindowPath,
                         ::testing::Values(PerWindowCase{false, {135, 84, 35, 79}, {256, 84, 30, 79}},
                                           PerWindowCase{true, {135, 74, 35, 79}, {278, 84, 30, 79}}));

// A missing item stops the reading: what was read stays in millimetres,
// the rest keeps the single pixel at (0, 0).
TEST(PerWindowPath, DetectionAreasReadUpToTheFirstMissingItem) {
    PutWindowItems(false);
    EraseItem(3, kMountSub, 3107, 1);
    CTypicalStandard ts(kWindowModel);
    ts.m_LabelImage.CreateImageDataMem(5, 400, 300, 100, 0);
    ts.m_lHolderType = IPC_HOLDER_SLIDE_MOUNT;
    ts.m_lWindowCount = 2;
    ts.m_lRefX = 64;
    ts.m_lRefY = 74;
    CScannerInfo info(kWindowModel);
    DPOSITION areas[2];
    ASSERT_EQ(ts.LordDetectArea(&info, areas, true), 0);
    EXPECT_EQ(areas[0].dLeft, 22.5);
    EXPECT_EQ(areas[0].dTop, -2.5);
    EXPECT_EQ(areas[0].dRight, 8.0);
    EXPECT_EQ(areas[0].dBottom, 6.0);
    EXPECT_EQ(areas[1].dLeft, 47.5);
    EXPECT_EQ(areas[1].dBottom, 1.0);
    // All present: converted and moved to the reference point.
    PutDouble(3, kMountSub, 3107, 1, 6.0);
    ASSERT_EQ(ts.LordDetectArea(&info, areas, true), 0);
    EXPECT_EQ(areas[1].dLeft, 251.0);
    EXPECT_EQ(areas[1].dTop, 65.0);
    EXPECT_EQ(areas[1].dRight, 31.0);
    EXPECT_EQ(areas[1].dBottom, 24.0);
}

TEST(PerWindowPath, MissingPresetIsRefused) {
    PutWindowItems(true);
    EraseItem(3, kMountSub, 3113, 1);
    Preview p = WindowPreview();
    CFAR far(kWindowModel, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    EXPECT_EQ(far.DoTypicalFAR(false), 5);
    EXPECT_EQ(far.m_lStripCount, 0);
}

// Column 0 alone has a centring hole: only its windows move (to 188).
TEST(GridPath, AbsentCentringHolesCentreNothing) {
    PutGridItems();
    PutByte(3, 4, 3127, 0, 1);
    PutLong(3, 4, 3122, 0, 1);
    Preview p = GridPreview();
    CFAR far(148, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    ASSERT_EQ(far.DoTypicalFAR(false), 0);
    ASSERT_EQ(far.m_lStripCount, 6);
    std::vector<Window> want = GridWindows();
    want[0].left = want[1].left = 188;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(far.m_pStripList[i].lLeft, want[i].left) << i;
        EXPECT_EQ(far.m_pStripList[i].lTop, want[i].top) << i;
    }
}

struct MissingCase {
    long category, sub, item, index;
    uint16_t result;
};

void PrintTo(const MissingCase &c, std::ostream *os) {
    *os << c.category << "/" << c.sub << "/" << c.item << "[" << c.index << "]";
}

class MissingItem : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingItem, GivesItsResult) {
    const MissingCase &c = GetParam();
    PutGridItems();
    EraseItem(c.category, c.sub, c.item, c.index);
    Preview p = GridPreview();
    CFAR far(148, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    EXPECT_EQ(far.DoTypicalFAR(false), c.result);
}

INSTANTIATE_TEST_SUITE_P(Items, MissingItem,
                         ::testing::Values(MissingCase{3, 3, 3000, 0, 5}, MissingCase{3, 3, 3001, 0, 5},
                                           MissingCase{3, 3, 3003, 0, 5}, MissingCase{3, 3, 3010, 0, 5},
                                           MissingCase{3, 4, 3100, 0, 5}, MissingCase{3, 4, 3116, 0, 5},
                                           MissingCase{3, 4, 3118, 1, 5}, MissingCase{3, 4, 3107, 0, 5},
                                           MissingCase{3, 4, 3123, 0, 5}, MissingCase{3, 4, 3120, 2, 5},
                                           MissingCase{3, 4, 3125, 1, 5}, MissingCase{3, 4, 3115, 0, 5},
                                           // No centring byte: no centring, all is well.
                                           MissingCase{3, 4, 3127, 0, 0}));

TEST(HolderQuery, MissingTypicalItemIsRefused) {
    PutMarkItems();
    EraseItem(3, 3, 3000, 0);
    Preview p(200, 140);
    DrawMarks(p, {0, 1, 6});
    PREVIEW_DATA q{};
    q.pImage = p.data.data();
    q.lWidth = p.width;
    q.lHeight = p.height;
    q.lBytesPerLine = p.stride;
    q.lResolution = p.dpi;
    IPC_HolderId holder = IPC_HOLDER_120_FILM;
    CFAR far(149, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, -1);
    EXPECT_EQ(far.GetBrownieHolderID2(&q, &holder), 5);
    EXPECT_EQ(holder, IPC_HOLDER_120_FILM);
}

// A store that holds a long where a byte is expected: only its low byte is
// taken, and nothing is written past the byte.
TEST(HolderQuery, ItemOfAnotherType) {
    PutLong(3, 3, 3000, 0, 0x0101);
    CTypicalStandard ts(148);
    CScannerInfo info(148);
    bool enabled = false;
    ASSERT_EQ(ts.EnableTypicalStandard(&info, &enabled), 0);
    EXPECT_TRUE(enabled);
    PutLong(3, 3, 3000, 0, 0x0100);
    ASSERT_EQ(ts.EnableTypicalStandard(&info, &enabled), 0);
    EXPECT_FALSE(enabled);
}

}  // namespace
