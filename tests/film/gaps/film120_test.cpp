// 120 film and the parameter items that steer the frame analyses, with a
// scripted parameter store (items present or absent as each test says):
// frames of 6 x 6 film in a holder window on the typical-standard path; the
// upside-left layout of a small area (an empty band at a third of its
// height) ending in the frame analysis of that layout; and the film-code
// test that drops frames reaching above a line of the holder.

#include <gtest/gtest.h>

#include <cstdlib>

#include "DrawnStrips.h"
#include "FilmTestSupport.h"
#include "ScriptedStore.h"

namespace {

constexpr long kDpi = 100;

struct ScriptedTest : ::testing::Test {
    void SetUp() override { ClearParameters(); }
    void TearDown() override { ClearParameters(); }

    // The preview taken in as DoFAR does before an analysis.
    static void TakeIn(CFAR &far, FilmPreview &p, FilmKind kind, uint16_t areaClass) {
        Attach(far, p, areaClass);
        far.m_wFilmKind = kind;
        far.m_lRefLength1 = film_px(22, kDpi);
        far.m_lRefLength2 = film_px(18, kDpi);
        far.m_lRefLength3 = film_px(34, kDpi);
        far.SetClassicReductionStep();
        far.m_sLevelThreshold = static_cast<int16_t>(far.m_lBrightLimit4);
    }
    static void SetWindow(CFAR &far, long left, long top, long width, long height) {
        far.m_pStripList = static_cast<LOCATION_DATA *>(std::malloc(sizeof(LOCATION_DATA)));
        far.m_pStripList[0] = LOCATION_DATA{};
        far.m_pStripList[0].lLeft = left, far.m_pStripList[0].lTop = top;
        far.m_pStripList[0].lWidth = far.m_pStripList[0].lRectWidth = width;
        far.m_pStripList[0].lHeight = far.m_pStripList[0].lRectHeight = height;
        far.m_lStripCount = 1;
    }
};

// Three 56 mm frames of 6 x 6 film with 4 mm gaps, 61 mm across, lying
// along x in a holder window 2 mm larger than the film all round.
struct Film66 {
    FilmPreview p{film_px(200, kDpi), film_px(90, kDpi), kDpi, kOrderBGR, 1};
    StripLayout strip = StripLayout::Regular(film_px(10, kDpi), film_px(15, kDpi), film_px(61, kDpi), 3,
                                             film_px(56, kDpi), film_px(4, kDpi));
    Film66(Rgb base, Rgb picture) { DrawStrip(p, strip, base, picture); }
};

TEST_F(ScriptedTest, Film120FramesSpanTheHolderWindow) {
    ScriptParameter(3, 6, 3101, 0, 0);  // frames along x
    Film66 film(kColourNegative, Rgb{90, 55, 30});
    CFAR far(149, IPC_HOLDER_120_FILM, IPC_FILMSIZE_120_2, 0);
    TakeIn(far, film.p, FILM_KIND_COLOUR_NEGATIVE, 0);
    const long left = film_px(8, kDpi), top = film_px(13, kDpi);
    const long width = static_cast<long>(film.strip.length) + film_px(4, kDpi), height = film_px(65, kDpi);
    SetWindow(far, left, top, width, height);
    ASSERT_EQ(far.AnalysBrownieFilmArea(), FAR_SUCCESS);
    EXPECT_EQ(far.m_dwOrientationFlag, 0u);
    // Along the film: the drawn pictures. Across: the whole window.
    std::vector<DrawnFrame> drawn = DrawnFrames(film.strip);
    for (DrawnFrame &d : drawn) d.top = top, d.bottom = top + height - 1;
    ExpectFramesNear(far.GetLocationDataPointer(0), far.GetImageNumber(0), drawn, 2.0);
    EXPECT_EQ(far.GetImageNumber(1), 0);
}

TEST_F(ScriptedTest, Film120WithoutTheOrientationItemIsRefused) {
    Film66 film(kColourNegative, Rgb{90, 55, 30});
    CFAR far(149, IPC_HOLDER_120_FILM, IPC_FILMSIZE_120_2, 0);
    TakeIn(far, film.p, FILM_KIND_COLOUR_NEGATIVE, 0);
    SetWindow(far, 0, 0, film.p.width, film.p.height);
    EXPECT_EQ(far.AnalysBrownieFilmArea(), FAR_BAD_PARAMETER);
    EXPECT_EQ(far.GetImageNumber(0), 0);
}

// A small area (class 3) of 125 x 220 mm: two strips of 6 x 6 film 61 mm
// across, the first ending at 63 mm, the second starting at 75 mm, so the
// rows from 29 % to 33 % of the height hold no film while the middle
// columns do. Without an orientation item the classic path decides the
// upside-left layout and ends in its own frame analysis.
TEST_F(ScriptedTest, UpsideLeftLayoutOfASmallArea) {
    for (const FilmKind kind : {FILM_KIND_COLOUR_NEGATIVE, FILM_KIND_POSITIVE}) {
        SCOPED_TRACE(kind);
        const bool positive = kind == FILM_KIND_POSITIVE;
        const Rgb base = positive ? Rgb{18, 18, 18} : kColourNegative;
        const Rgb picture = positive ? kPositive : Rgb{90, 55, 30};
        FilmPreview p(film_px(125, kDpi), film_px(220, kDpi), kDpi, kOrderXRGB, 0);
        std::vector<StripLayout> strips;
        for (double top : {2.0, 75.0}) {
            strips.push_back(StripLayout::Regular(film_px(2, kDpi), film_px(top, kDpi), film_px(61, kDpi), 2,
                                                  film_px(56, kDpi), film_px(2, kDpi)));
            strips.back().inset = film_px(2.5, kDpi);  // 56 mm pictures on 61 mm film
            DrawStrip(p, strips.back(), base, picture);
        }
        CFAR far(0, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        TakeIn(far, p, kind, 3);
        far.m_FilmData.wPositiveFlag = positive ? 1 : 0;
        ASSERT_EQ(far.AnalysFilmArea(), FAR_SUCCESS);
        EXPECT_EQ(far.m_dwUpSideLeftFlag, 1u);
        EXPECT_EQ(far.m_dwOrientationFlag, 0u);
        EXPECT_EQ(far.m_lStripCount, 2);
        const long list = positive ? 1 : 0;
        ASSERT_EQ(far.GetImageNumber(list), 4);
        EXPECT_EQ(far.GetImageNumber(1 - list), 0);
        // The film's ends on the first strip are pulled in a column or two,
        // which a frame open at the end follows.
        for (int s = 0; s < 2; ++s)
            ExpectFramesNear(far.GetLocationDataPointer(list) + 2 * s, 2, DrawnFrames(strips[static_cast<size_t>(s)]),
                             3.0);
    }
}

// The film-code test: with item 1000 set and the holder position 11 (no
// bright red in the bottom row), frames whose preview rectangle does not
// lie below the line of item 1001 (mm from the top) are dropped.
TEST_F(ScriptedTest, FilmCodeDropsFramesAboveTheLine) {
    struct Case {
        long lineMm;
        long kept;
    } const cases[] = {{5, 5}, {40, 0}};
    for (const Case &c : cases) {
        ClearParameters();
        ScriptParameter(1, 1, 1000, 0, 1);
        ScriptParameter(1, 1, 1001, 0, c.lineMm, true);
        ScriptParameter(3, 4, 3101, 0, 0);
        ScriptParameter(3, 3, 3000, 0, 0);  // no typical standard: the classic path
        const long dpi = 150;
        FilmPreview p(1300, 600, dpi, kOrderRGB, 0);
        const double frame = film_px(36, dpi), gap = film_px(2, dpi);
        const StripLayout strip = StripLayout::Regular(60, 200, film_px(35, dpi), 5, frame, gap);
        DrawStrip(p, strip, kColourNegative, Rgb{90, 55, 30});
        CFAR far(48, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        FILM_DATA data = FilmDataOf(p, 0, false);
        short kind = FILM_KIND_COLOUR_NEGATIVE;
        const FAR_RESULT r = far.DoFAR(data, p.pixels(), &kind);
        EXPECT_EQ(far.m_lFilmCode, 11) << c.lineMm;
        // The frames' tops lie at row 220, 37 mm down: a line at 5 mm keeps
        // them, one at 40 mm drops them all.
        EXPECT_EQ(far.GetImageNumber(0), c.kept) << c.lineMm;
        EXPECT_EQ(r, c.kept ? FAR_SUCCESS : FAR_NOT_FOUND) << c.lineMm;
    }
}

// Two strips, the line between them: every frame of the upper strip is
// dropped, and the frames of the lower one come out where they were drawn,
// sized on their own strip alone.
TEST_F(ScriptedTest, StripWhoseFramesAreAllDroppedLeavesNothingBehind) {
    ScriptParameter(1, 1, 1000, 0, 1);
    ScriptParameter(1, 1, 1001, 0, 30, true);
    ScriptParameter(3, 4, 3101, 0, 0);
    ScriptParameter(3, 3, 3000, 0, 0);  // no typical standard: the classic path
    const long dpi = 150;
    FilmPreview p(1300, 600, dpi, kOrderBGR, 2);
    const double frame = film_px(36, dpi), gap = film_px(2, dpi);
    const StripLayout upper = StripLayout::Regular(60, 30, film_px(35, dpi), 5, frame, gap);
    const StripLayout lower = StripLayout::Regular(60, 330, film_px(35, dpi), 5, frame, gap);
    DrawStrip(p, upper, kColourNegative, Rgb{90, 55, 30});
    DrawStrip(p, lower, kColourNegative, Rgb{90, 55, 30});
    for (uint16_t area : {0, 2}) {
        SCOPED_TRACE(area);
        CFAR far(48, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        FILM_DATA data = FilmDataOf(p, area, false);
        short kind = FILM_KIND_COLOUR_NEGATIVE;
        ASSERT_EQ(far.DoFAR(data, p.pixels(), &kind), FAR_SUCCESS);
        EXPECT_EQ(far.m_lStripCount, 2);
        ExpectFramesNear(far.GetLocationDataPointer(0), far.GetImageNumber(0), DrawnFrames(lower), 2.0);
    }
}

TEST_F(ScriptedTest, FilmCodeKeepsEveryFrameWithoutALine) {
    CFAR far(48, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    far.m_FilmData.lResolution = kDpi;
    LOCATION_DATA strip{};
    EXPECT_TRUE(far.Check4KomaFilm(strip, 0, 0, 0, 0, 10, 10, 0.0));
}

}  // namespace
