// The holder from the drawn marks: the four validated holder masks, a
// pattern matching none, chains too short or too long, marks touching the
// search border, pieces too small or too large to be marks.

#include <gtest/gtest.h>

#include "CScannerInfo.h"
#include "TypicalFixture.h"

using namespace typical_test;

namespace {

constexpr long kGridModel = 148;  // windows by hole grid

struct HolderCase {
    std::vector<long> slots;
    long holder;
    bool mount;
    long windows;  // the window count put for that holder's items
};

void PrintTo(const HolderCase &c, std::ostream *os) { *os << "holder " << c.holder; }

class HolderFromMarks : public ::testing::TestWithParam<HolderCase> {};

// Every pixel order, with and without padded rows, gives the same holder.
TEST_P(HolderFromMarks, MatchesTheMask) {
    const HolderCase &c = GetParam();
    PutMarkItems();
    // Window counts by holder sub id: strip 4, mount 5, 120 film 6, 4x5 inch 7.
    PutLong(3, 4, 3100, 0, 6);
    PutLong(3, 5, 3100, 0, 2);
    PutLong(3, 6, 3100, 0, 3);
    PutLong(3, 7, 3100, 0, 1);
    for (uint16_t order : {0, 1, 2})
        for (long padding : {0, 5}) {
            SCOPED_TRACE(::testing::Message() << "order " << order << " padding " << padding);
            Preview p(200, 140, order, padding);
            DrawMarks(p, c.slots);
            CImageData image = p.Image();
            CTypicalStandard ts(kGridModel);
            CScannerInfo info(kGridModel);
            ASSERT_EQ(ts.AnalysTypicalArea(&info, &image), 0);
            ASSERT_EQ(ts.AnalysHolderInfo(&info), 0);
            EXPECT_EQ(ts.GetHolderType(), c.holder);
            EXPECT_EQ(ts.GetMountFlag(), c.mount);
            EXPECT_EQ(ts.GetWindowNumber(), c.windows);
            // Slot 0's mark spans 60..67 x 70..77.
            EXPECT_EQ(ts.m_lRefX, 64);
            EXPECT_EQ(ts.m_lRefY, 74);
            for (long slot = 0; slot < 7; ++slot) {
                bool drawn = std::find(c.slots.begin(), c.slots.end(), slot) != c.slots.end();
                EXPECT_EQ(ts.m_lMarkSlot[slot] >= 0, drawn) << "slot " << slot;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Masks, HolderFromMarks,
                         ::testing::Values(HolderCase{{0, 1, 4}, 2, false, 6},     // 19
                                           HolderCase{{0, 1, 6}, 4, true, 2},      // 67
                                           HolderCase{{0, 1, 3}, 3, false, 3},     // 11
                                           HolderCase{{0, 1, 4, 6}, 5, false, 1},  // 83
                                           HolderCase{{0, 1, 2}, 2, false, 6}));   // 7: no mask

TEST(HolderFromMarks, AbsentOrZeroMasksMatchNothing) {
    PutMarkItems();
    // No mark slot filled gives pattern 0, which a zero mask must not match.
    PutLong(3, 8, 3200, 0, 0);
    PutLong(3, 8, 3201, 0, 0);
    CTypicalStandard ts(kGridModel);
    CScannerInfo info(kGridModel);
    ts.m_LabelImage.CreateImageDataMem(5, 10, 10, 100, 0);
    ASSERT_EQ(ts.AnalysHolderType(&info), 0);
    EXPECT_EQ(ts.GetHolderType(), 2);
    // Slots 0, 1, 6 against mask 67 now in the 4x5-inch place.
    PutLong(3, 8, 3203, 0, 67);
    ts.m_lMarkSlot[0] = 0;
    ts.m_lMarkSlot[1] = 1;
    ts.m_lMarkSlot[6] = 2;
    ASSERT_EQ(ts.AnalysHolderType(&info), 0);
    EXPECT_EQ(ts.GetHolderType(), 5);
}

struct ChainCase {
    const char *name;
    std::vector<std::pair<long, long>> squares;  // top-left pixels of 8 x 8 marks
    uint16_t result;
    long refX, refY;
};

void PrintTo(const ChainCase &c, std::ostream *os) { *os << c.name; }

const ChainCase kChains[] = {
    // A pair and a lone mark: no start gives three marks.
    {"chain of 2", {{60, 70}, {80, 70}, {130, 100}}, 6, 0, 0},
    {"chain of 5", {{50, 70}, {70, 70}, {90, 70}, {110, 70}, {130, 70}}, 6, 0, 0},
    // The pair above fails as a start and is taken out; the three below
    // form the strip holder's pattern.
    {"pair then chain of 3", {{50, 45}, {70, 45}, {60, 70}, {80, 70}, {100, 70}}, 0, 64, 74},
    // A chain of 4 along a row stops in a state that writes no slot.
    {"chain of 4 along a row", {{50, 70}, {70, 70}, {90, 70}, {110, 70}}, 0, 54, 74},
    {"fewer than 3 regions", {{60, 70}, {80, 70}}, 6, 0, 0},
};

class Chains : public ::testing::TestWithParam<ChainCase> {};

TEST_P(Chains, NeedThreeOrFourMarks) {
    const ChainCase &c = GetParam();
    PutMarkItems();
    Preview p(200, 140);
    for (auto [x, y] : c.squares) p.Square(x, y, 8, 8);
    CImageData image = p.Image();
    CTypicalStandard ts(kGridModel);
    CScannerInfo info(kGridModel);
    EXPECT_EQ(ts.AnalysTypicalArea(&info, &image), c.result);
    EXPECT_EQ(ts.m_lRefX, c.refX);
    EXPECT_EQ(ts.m_lRefY, c.refY);
    if (c.result != 0) {
        for (long slot = 0; slot < 7; ++slot) EXPECT_EQ(ts.m_lMarkSlot[slot], -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Walks, Chains, ::testing::ValuesIn(kChains),
                         [](const ::testing::TestParamInfo<ChainCase> &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

struct BorderCase {
    const char *name;
    long x0, y0;
    std::vector<long> slots;
    long holder;
};

void PrintTo(const BorderCase &c, std::ostream *os) { *os << c.name; }

// The search area is columns 39..157, rows 39..118.
const BorderCase kBorders[] = {
    {"4x5 pattern clear of the border", 100, 70, {0, 1, 4, 6}, 5},
    // Slot 4's mark spans 150..157 and touches the right border.
    {"mark on the right border", 110, 70, {0, 1, 4, 6}, 4},
    // Slot 2's mark spans rows 39..46 and touches the top border; without
    // it the walk reaches slot 3 and reads the 120-film holder (kept, it
    // would end the walk after slots 2 and 1: no mask).
    {"mark on the top border", 60, 55, {0, 1, 2, 3}, 3},
};

class SearchBorder : public ::testing::TestWithParam<BorderCase> {};

TEST_P(SearchBorder, DropsTouchingMarks) {
    const BorderCase &c = GetParam();
    PutMarkItems();
    Preview p(200, 140);
    DrawMarks(p, c.slots, c.x0, c.y0);
    CImageData image = p.Image();
    CTypicalStandard ts(kGridModel);
    CScannerInfo info(kGridModel);
    ASSERT_EQ(ts.AnalysTypicalArea(&info, &image), 0);
    ASSERT_EQ(ts.AnalysHolderInfo(&info), 0);
    EXPECT_EQ(ts.GetHolderType(), c.holder);
    EXPECT_EQ(ts.m_lRefX, c.x0 + 4);
    EXPECT_EQ(ts.m_lRefY, c.y0 + 4);
}

INSTANTIATE_TEST_SUITE_P(Borders, SearchBorder, ::testing::ValuesIn(kBorders),
                         [](const ::testing::TestParamInfo<BorderCase> &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// A search area reaching past the preview on every side is kept on it:
// the marks are found and nothing outside the preview is read.
TEST(SearchBorder, AreaBeyondThePreview) {
    PutMarkItems();
    PutDouble(3, 3, 3008, 0, -10.0);
    PutDouble(3, 3, 3009, 0, -10.0);
    PutDouble(3, 3, 3010, 0, 1000.0);
    PutDouble(3, 3, 3011, 0, 1000.0);
    Preview p(200, 140);
    DrawMarks(p, {0, 1, 4, 6});
    CImageData image = p.Image();
    CTypicalStandard ts(kGridModel);
    CScannerInfo info(kGridModel);
    ASSERT_EQ(ts.AnalysTypicalArea(&info, &image), 0);
    ASSERT_EQ(ts.AnalysHolderInfo(&info), 0);
    EXPECT_EQ(ts.GetHolderType(), 5);
}

// In slot 4's place: a 3 x 3 speck or a 16 x 16 blot is no mark, so only a
// chain of two remains.
TEST(MarkSize, SpecksAndBlotsAreNoMarks) {
    PutMarkItems();
    struct {
        long left, top, side;
    } pieces[] = {{103, 73, 3}, {96, 66, 16}};
    for (auto piece : pieces) {
        Preview p(200, 140);
        DrawMarks(p, {0, 1});
        p.Square(piece.left, piece.top, piece.side, piece.side);
        CImageData image = p.Image();
        CTypicalStandard ts(kGridModel);
        CScannerInfo info(kGridModel);
        EXPECT_EQ(ts.AnalysTypicalArea(&info, &image), 6) << piece.side;
    }
    // The same place with a real mark: the strip holder.
    Preview p(200, 140);
    DrawMarks(p, {0, 1});
    p.Square(100, 70, 8, 8);
    CImageData image = p.Image();
    CTypicalStandard ts(kGridModel);
    CScannerInfo info(kGridModel);
    EXPECT_EQ(ts.AnalysTypicalArea(&info, &image), 0);
}

// Marks are read from the green byte against 200; model 82 against 240.
TEST(MarkLevel, GreenAgainstTheModelsLevel) {
    PutMarkItems();
    Preview p(200, 140);
    DrawMarks(p, {0, 1, 4});
    CTypicalStandard ts(kGridModel);
    CImageData image = p.Image();
    ASSERT_EQ(ts.TransTwoValueDataG(200, &image), 2);  // no label image yet
    ts.m_LabelImage.CreateImageDataMem(5, 200, 140, 100, 0);
    p.Green(0, 0, 200);
    p.Green(1, 0, 199);
    p.Pixel(2, 0, 0);
    p.Green(2, 0, 255);
    ASSERT_EQ(ts.TransTwoValueDataG(200, &image), 0);
    const long *cells = static_cast<const long *>(ts.m_LabelImage.GetDataAddress());
    EXPECT_EQ(cells[0], 1);
    EXPECT_EQ(cells[1], 0);
    EXPECT_EQ(cells[2], 1);
    EXPECT_EQ(cells[70 * 200 + 60], 1);
    ASSERT_EQ(ts.TransTwoValueDataG(240, &image), 0);
    EXPECT_EQ(cells[0], 0);
    EXPECT_EQ(cells[70 * 200 + 60], 1);
}

TEST(StripDiff, FromTheMiddleRowOfMarks) {
    CTypicalStandard ts(99);
    ts.m_LabelImage.CreateImageDataMem(5, 10, 10, 100, 0);
    ts.m_lRefY = 74;
    EXPECT_EQ(ts.GetStripDiff(), 0);  // no slots
    ts.m_lMarkSlot[0] = 0;
    ts.m_lMarkSlot[1] = 1;
    EXPECT_EQ(ts.GetStripDiff(), 0);  // slot 4 empty
    ts.m_lMarkSlot[4] = 2;
    // 1.5 mm at 100 dpi: 5.9 + 0.5, truncated, is 6.
    EXPECT_EQ(ts.GetStripDiff(), 80);
    ts.m_lRefY = 0;
    EXPECT_EQ(ts.GetStripDiff(), 0);
}

}  // namespace
