// From a model's hardware-data file to the holder and its windows: the
// typical standard's items as the file stores them (0.01 mm, unsigned),
// loaded into the library's parameter store.

#include <gtest/gtest.h>

#include "CFAR.h"
#include "HrdFileBuilder.h"
#include "AnalysisRecords.h"
#include "TypicalFixture.h"

using namespace typical_test;
using namespace HrdLayout;

namespace {

// The drawings' typical standard (pitches 5, 4 and 2.5 mm, search area
// 10..40 x 10..30 mm, the four validated masks), and a strip holder of two
// holes 22.5 and 47.5 mm right of the reference point, in areas of 8 x 6 mm,
// with three columns on holes 0, 0, 1 at x offsets 0, 10, 0 mm, two rows on
// holes 0, 1 at y offsets 5 and 15 mm, windows of 9 x 12 mm and margins
// top 0.25, bottom 1, left 0.5, right 0.75 mm.
std::string WriteTypicalFile(const HrdTempDir &dir) {
    HrdFileBuilder f;
    f.Flag(kDetectHolderFlag, 1);
    const uint32_t pattern[7] = {500, 400, 250, 1000, 1000, 4000, 3000};
    for (size_t k = 0; k < 7; ++k) f.Number(kDetectHolder + 8 * k, pattern[k]);
    const uint32_t codes[4] = {19, 67, 11, 83};
    for (size_t k = 0; k < 4; ++k) f.Number(kHolderCode + 8 * k, codes[k]);
    const size_t h = kStripHolder;
    f.Number(h + kHWindowCount, 6).Number(h + kHPresetCount, 2);
    f.Number(h + kHPresets + 0, 2250).Number(h + kHPresets + 8, 0);
    f.Number(h + kHPresets + 16, 4750).Number(h + kHPresets + 24, 0);
    f.Number(h + kHDetectWidth, 800).Number(h + kHDetectHeight, 600);
    f.Number(h + kHColCount, 3).Number(h + kHRowCount, 2);
    const uint32_t columnHole[3] = {0, 0, 1}, columnOffset[3] = {0, 1000, 0};
    for (size_t c = 0; c < 3; ++c)
        f.Number(h + kHColWin + 16 * c, columnHole[c]).Number(h + kHColWin + 16 * c + 8, columnOffset[c]);
    const uint32_t rowHole[2] = {0, 1}, rowOffset[2] = {500, 1500};
    for (size_t r = 0; r < 2; ++r)
        f.Number(h + kHRowWin + 16 * r, rowHole[r]).Number(h + kHRowWin + 16 * r + 8, rowOffset[r]);
    f.Number(h + kHWindowWidth, 900).Number(h + kHWindowHeight, 1200);
    f.Number(h + kHMargin + kMarginTop, 25).Number(h + kHMargin + kMarginBottom, 100);
    f.Number(h + kHMargin + kMarginLeft, 50).Number(h + kHMargin + kMarginRight, 75);
    return f.WriteTo(dir.File("typical.hrd"));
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

TEST(FromTheFile, HolderQuery) {
    HrdTempDir dir;
    ASSERT_TRUE(CScannerInfo(149).GetHrdInfo(WriteTypicalFile(dir).c_str()));
    const struct {
        std::vector<long> slots;
        IPC_HolderId holder;
    } cases[] = {{{0, 1, 4}, IPC_HOLDER_35MM_STRIP},
                 {{0, 1, 6}, IPC_HOLDER_SLIDE_MOUNT},
                 {{0, 1, 3}, IPC_HOLDER_120_FILM},
                 {{0, 1, 4, 6}, IPC_HOLDER_4X5_INCH}};
    for (const auto &c : cases) {
        Preview p(200, 140);
        DrawMarks(p, c.slots);
        PREVIEW_DATA q = Query(p);
        IPC_HolderId holder = IPC_HOLDER_RECOGNISE;
        CFAR far(149, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, -1);
        ASSERT_EQ(far.GetBrownieHolderID2(&q, &holder), 0);
        EXPECT_EQ(holder, c.holder);
    }
}

// Holes centred at (154, 74) and (254, 74); windows 35 - 5 = 30 wide and
// 47 - 5 = 42 high, left at hole x + offset + 2, top at 74 + offset + 1.
TEST(FromTheFile, GridWindows) {
    HrdTempDir dir;
    ASSERT_TRUE(CScannerInfo(148).GetHrdInfo(WriteTypicalFile(dir).c_str()));
    Preview p(400, 300);
    DrawMarks(p, {0, 1, 4});
    p.Square(150, 70, 8, 8);
    p.Square(250, 70, 8, 8);
    CFAR far(148, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    far.m_FilmData.lWidth = p.width;
    far.m_FilmData.lHeight = p.height;
    far.m_FilmData.lBytesPerRow = p.stride;
    far.m_FilmData.lResolution = p.dpi;
    far.m_pImage = p.data.data();
    far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
    ASSERT_EQ(far.DoTypicalFAR(false), 0);
    ASSERT_EQ(far.m_lStripCount, 6);
    const long lefts[6] = {156, 156, 195, 195, 256, 256}, tops[6] = {95, 134, 95, 134, 95, 134};
    for (long i = 0; i < 6; ++i) {
        EXPECT_EQ(far.m_pStripList[i].lLeft, lefts[i]) << i;
        EXPECT_EQ(far.m_pStripList[i].lTop, tops[i]) << i;
        EXPECT_EQ(far.m_pStripList[i].lWidth, 30) << i;
        EXPECT_EQ(far.m_pStripList[i].lHeight, 42) << i;
    }
}

}  // namespace
