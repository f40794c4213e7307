// CFAR's hand-over to the typical standard: the driver's window list, the
// strip holder without the strip path, the model-82 rules, and the holder
// query.

#include <gtest/gtest.h>

#include <cstdlib>

#include "CFAR.h"
#include "GridFixture.h"
#include "AnalysisRecords.h"

using namespace typical_test;

namespace {

void Attach(CFAR &far, Preview &p, FilmKind kind = FILM_KIND_COLOUR_NEGATIVE) {
    far.m_FilmData.lWidth = p.width;
    far.m_FilmData.lHeight = p.height;
    far.m_FilmData.lBytesPerRow = p.stride;
    far.m_FilmData.lResolution = p.dpi;
    far.m_FilmData.wPixelLayout = p.layout;
    far.m_pImage = p.data.data();
    far.m_wFilmKind = kind;
}

PREVIEW_DATA Query(Preview &p) {
    PREVIEW_DATA q{};
    q.pImage = p.data.data();
    q.lWidth = p.width;
    q.lHeight = p.height;
    q.lBytesPerLine = p.stride;
    q.lResolution = p.dpi;
    q.wPixelOrder = p.layout;
    return q;
}

TEST(DoTypicalFAR, GridWindowsBecomeTheStripList) {
    PutGridItems();
    Preview p = GridPreview();
    CFAR far(148, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    // An earlier list is replaced, count and all.
    far.m_pStripList = static_cast<LOCATION_DATA *>(std::calloc(9, sizeof(LOCATION_DATA)));
    far.m_lStripCount = 9;
    ASSERT_EQ(far.DoTypicalFAR(false), 0);
    EXPECT_EQ(far.m_HolderId, IPC_HOLDER_35MM_STRIP);
    EXPECT_EQ(far.m_dwMountFlag, 0u);
    EXPECT_TRUE(far.m_bStripPathAllowed);
    ASSERT_EQ(far.m_lStripCount, 6);
    const std::vector<Window> want = GridWindows();
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(far.m_pStripList[i].lLeft, want[i].left) << i;
        EXPECT_EQ(far.m_pStripList[i].lTop, want[i].top) << i;
        EXPECT_EQ(far.m_pStripList[i].lWidth, want[i].width) << i;
        EXPECT_EQ(far.m_pStripList[i].lHeight, want[i].height) << i;
    }
}

TEST(DoTypicalFAR, NoWindowsIsRefused) {
    PutGridItems();
    PutLong(3, 4, 3100, 0, 0);
    Preview p = GridPreview();
    CFAR far(148, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    EXPECT_EQ(far.DoTypicalFAR(false), 5);
}

// Chains of 2 and of 5 marks fit no holder: the strip holder, without the
// strip analysis. The holder query answers the strip holder too.
TEST(DoTypicalFAR, MarksFittingNoHolderGiveTheStripHolderWithoutStripPath) {
    PutMarkItems();
    const std::vector<std::vector<std::pair<long, long>>> drawings = {
        {{60, 70}, {80, 70}, {130, 100}},
        {{50, 70}, {70, 70}, {90, 70}, {110, 70}, {130, 70}},
    };
    for (const auto &squares : drawings) {
        Preview p(200, 140);
        for (auto [x, y] : squares) p.Square(x, y, 8, 8);
        CFAR far(148, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
        Attach(far, p);
        ASSERT_EQ(far.DoTypicalFAR(false), 0) << squares.size();
        EXPECT_EQ(far.m_HolderId, IPC_HOLDER_35MM_STRIP);
        EXPECT_FALSE(far.m_bStripPathAllowed);
        EXPECT_EQ(far.m_lStripCount, 0);

        CFAR query(148, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, -1);
        PREVIEW_DATA q = Query(p);
        IPC_HolderId holder = IPC_HOLDER_4X5_INCH;
        ASSERT_EQ(query.GetBrownieHolderID2(&q, &holder), 0);
        EXPECT_EQ(holder, IPC_HOLDER_35MM_STRIP);
    }
}

// A model of the per-window path: its strip holder starts the film search
// 1.5 mm (6 px) below the reference point and builds no windows.
TEST(DoTypicalFAR, StripHolderOfThePerWindowPathSetsStripDiff) {
    PutMarkItems();
    Preview p(200, 140);
    DrawMarks(p, {0, 1, 4});
    CFAR far(99, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    ASSERT_EQ(far.DoTypicalFAR(false), 0);
    EXPECT_EQ(far.m_HolderId, IPC_HOLDER_35MM_STRIP);
    EXPECT_EQ(far.m_lStripDiff, 80);
    EXPECT_EQ(far.m_lStripCount, 0);
    EXPECT_TRUE(far.m_bStripPathAllowed);
}

// The library's store has no per-window detection areas: the first hole is
// looked for in the single pixel at (0, 0). Dark there: no region, so no
// fitting windows (the strip holder without strip path); bright: the
// window presets are missing (5).
TEST(DoTypicalFAR, PerWindowPathWithTheLibrarysStore) {
    PutMarkItems();
    PutLong(3, 5, 3100, 0, 2);
    for (bool bright : {false, true}) {
        Preview p(200, 140);
        DrawMarks(p, {0, 1, 6});
        if (bright) p.Pixel(0, 0, 255);
        CFAR far(99, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
        Attach(far, p);
        if (bright) {
            EXPECT_EQ(far.DoTypicalFAR(false), 5);
            EXPECT_EQ(far.m_HolderId, IPC_HOLDER_SLIDE_MOUNT);
            EXPECT_EQ(far.m_dwMountFlag, 1u);
        } else {
            EXPECT_EQ(far.DoTypicalFAR(false), 0);
            EXPECT_EQ(far.m_HolderId, IPC_HOLDER_35MM_STRIP);
            EXPECT_FALSE(far.m_bStripPathAllowed);
        }
    }
}

// Model 82: marks at green 240 or more, two marks found by their corners
// (the second 20 px right and 16 px below the first, within 3 mm), a mark on
// the search border kept. Its pattern (slots 0 and 1) is put as the mount
// holder's mask. On the driver path negative film always ends as the strip
// holder; the holder query reports what the marks say.
struct Model82Case {
    uint8_t level;
    FilmKind kind;
    IPC_HolderId queried;
    IPC_HolderId driven;
    bool stripPath;
    uint32_t mountFlag;  // from the holder the marks say, not the one driven
};

void PrintTo(const Model82Case &c, std::ostream *os) { *os << "level " << int(c.level) << " kind " << c.kind; }

class Model82 : public ::testing::TestWithParam<Model82Case> {};

TEST_P(Model82, PairOfMarks) {
    const Model82Case &c = GetParam();
    PutMarkItems();
    PutLong(3, 8, 3201, 0, 3);
    PutLong(3, 5, 3100, 0, 2);
    Preview p(200, 140);
    p.Square(39, 70, 8, 8, c.level);  // on the left border of the search area
    p.Square(59, 86, 8, 8, c.level);

    CFAR query(82, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, -1);
    PREVIEW_DATA q = Query(p);
    IPC_HolderId holder = IPC_HOLDER_RECOGNISE;
    ASSERT_EQ(query.GetBrownieHolderID2(&q, &holder), 0);
    EXPECT_EQ(holder, c.queried);

    CFAR far(82, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    Attach(far, p, c.kind);
    ASSERT_EQ(far.DoTypicalFAR(false), 0);
    EXPECT_EQ(far.m_HolderId, c.driven);
    EXPECT_EQ(far.m_bStripPathAllowed, c.stripPath);
    EXPECT_EQ(far.m_dwMountFlag, c.mountFlag);
    EXPECT_EQ(far.m_lStripDiff, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, Model82,
    ::testing::Values(
        // Negative film: the strip holder, strip path open.
        Model82Case{250, FILM_KIND_COLOUR_NEGATIVE, IPC_HOLDER_SLIDE_MOUNT, IPC_HOLDER_35MM_STRIP, true, 1},
        // Positive film keeps the mount holder; its windows come from the
        // per-window path, whose default area at (0, 0) is dark here.
        Model82Case{250, FILM_KIND_POSITIVE, IPC_HOLDER_SLIDE_MOUNT, IPC_HOLDER_35MM_STRIP, false, 1},
        // Green 230 is below model 82's level: no marks at all.
        Model82Case{230, FILM_KIND_COLOUR_NEGATIVE, IPC_HOLDER_35MM_STRIP, IPC_HOLDER_35MM_STRIP, false, 0}));

struct QueryCase {
    std::vector<long> slots;
    IPC_HolderId holder;
};

void PrintTo(const QueryCase &c, std::ostream *os) { *os << "holder " << c.holder; }

class HolderQuery : public ::testing::TestWithParam<QueryCase> {};

TEST_P(HolderQuery, AnswersTheHolderOfTheMarks) {
    PutMarkItems();
    Preview p(200, 140, 2, 8);
    DrawMarks(p, GetParam().slots);
    CFAR far(149, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, -1);
    PREVIEW_DATA q = Query(p);
    IPC_HolderId holder = IPC_HOLDER_RECOGNISE;
    ASSERT_EQ(far.GetBrownieHolderID2(&q, &holder), 0);
    EXPECT_EQ(holder, GetParam().holder);
    EXPECT_EQ(far.m_lStripCount, 0);  // the query builds no windows
}

INSTANTIATE_TEST_SUITE_P(Masks, HolderQuery,
                         ::testing::Values(QueryCase{{0, 1, 4}, IPC_HOLDER_35MM_STRIP},
                                           QueryCase{{0, 1, 6}, IPC_HOLDER_SLIDE_MOUNT},
                                           QueryCase{{0, 1, 3}, IPC_HOLDER_120_FILM},
                                           QueryCase{{0, 1, 4, 6}, IPC_HOLDER_4X5_INCH}));

TEST(HolderQuery, NoTypicalStandardLeavesTheHolder) {
    PutMarkItems();
    PutByte(3, 3, 3000, 0, 0);
    Preview p(200, 140);
    DrawMarks(p, {0, 1, 6});
    PREVIEW_DATA q = Query(p);
    IPC_HolderId holder = IPC_HOLDER_120_FILM;
    CFAR far(149, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, -1);
    EXPECT_EQ(far.GetBrownieHolderID2(&q, &holder), 0);
    EXPECT_EQ(holder, IPC_HOLDER_120_FILM);
    CFAR driver(149, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    Attach(driver, p);
    EXPECT_EQ(driver.DoTypicalFAR(false), 8);
    EXPECT_EQ(driver.m_HolderId, IPC_HOLDER_RECOGNISE);
}

TEST(HolderQuery, MatTypeFiveHasNoTypicalStandard) {
    PutMarkItems();
    Preview p(200, 140);
    DrawMarks(p, {0, 1, 6});
    CFAR far(149, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 5);
    Attach(far, p);
    EXPECT_EQ(far.DoTypicalFAR(false), 8);
    PREVIEW_DATA q = Query(p);
    IPC_HolderId holder = IPC_HOLDER_120_FILM;
    EXPECT_EQ(far.GetBrownieHolderID2(&q, &holder), 0);
    EXPECT_EQ(holder, IPC_HOLDER_120_FILM);
}

TEST(HolderQuery, RefusesMissingRecords) {
    Preview p(20, 20);
    PREVIEW_DATA q = Query(p);
    IPC_HolderId holder = IPC_HOLDER_120_FILM;
    CFAR far(149, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, -1);
    EXPECT_EQ(far.GetBrownieHolderID2(nullptr, &holder), 5);
    EXPECT_EQ(far.GetBrownieHolderID2(&q, nullptr), 5);
    EXPECT_EQ(holder, IPC_HOLDER_120_FILM);
}

}  // namespace
