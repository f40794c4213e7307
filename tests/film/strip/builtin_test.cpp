// The strip analysis in libkvdtr: its thresholds are built in, and its
// parameter store answers the strips' orientation and the strip-holder
// pattern item only for the models whose tables hold them.

#include <gtest/gtest.h>

#include "StripFixtures.h"

namespace {

TEST(StripBuiltIn, Thresholds) {
    struct Case {
        FilmKind kind;
        long base;
        double judgeOf100;
    } const cases[] = {{FILM_KIND_COLOUR_NEGATIVE, 120, 90.0}, {FILM_KIND_MONO_NEGATIVE, 120, 90.0},
                       {FILM_KIND_POSITIVE, 25, 105.0}};
    for (const Case &c : cases) {
        CFAR far(82, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        far.m_wFilmKind = c.kind;
        EXPECT_EQ(far.GetHolderThreshold(), 25);
        EXPECT_EQ(far.GetNoFilmThreshold(), 225);
        EXPECT_EQ(far.GetFilmBaseThreshold(), c.base);
        double judge = 0;
        ASSERT_EQ(far.GetJudgeFilmBaseThreshold(100.0, judge), FAR_SUCCESS);
        EXPECT_DOUBLE_EQ(judge, c.judgeOf100);
    }
    CFAR none(82, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    double judge = 0;
    EXPECT_EQ(none.GetJudgeFilmBaseThreshold(100.0, judge), FAR_BAD_PARAMETER);
}

TEST(StripBuiltIn, OrientationAndMarginFromTheModelsTable) {
    // Model 82's table holds both items (strips along y, the holder
    // pattern: a margin of px(3 mm)); model 149 has no table of its own.
    struct Case {
        unsigned long model;
        FAR_RESULT rotate;
        bool vertical;
        long margin;
    } const cases[] = {{82, FAR_SUCCESS, true, 35}, {149, FAR_BAD_PARAMETER, false, 59}};
    FilmPreview p(500, 300, 300, kOrderRGB, 0);
    for (const Case &c : cases) {
        CFAR far(c.model, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        Attach(far, p);
        bool vertical = !c.vertical;
        ASSERT_EQ(far.JudgeRotate(&vertical), c.rotate) << c.model;
        if (c.rotate == FAR_SUCCESS) {
            EXPECT_EQ(vertical, c.vertical);
        }
        LOCATION_DATA window{}, over{};
        window.lLeft = 100, window.lTop = 80, window.lWidth = window.lRectWidth = 200;
        window.lHeight = window.lRectHeight = 100;
        MYRECT m{};
        ASSERT_EQ(far.SetOverRctWindow(&window, &over, &m), FAR_SUCCESS);
        EXPECT_EQ(m.lLeft, c.margin) << c.model;
        EXPECT_EQ(over.lLeft, 100 - c.margin) << c.model;
        EXPECT_EQ(over.lWidth, 200 + 2 * c.margin) << c.model;
    }
    // Without the orientation item the whole analysis is refused.
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
    far.m_pStripList = static_cast<LOCATION_DATA *>(std::calloc(1, sizeof(LOCATION_DATA)));
    far.m_pStripList[0].lWidth = 480, far.m_pStripList[0].lHeight = 200;
    far.m_lStripCount = 1;
    EXPECT_EQ(far.AnalysisStripFilm(), FAR_BAD_PARAMETER);
}

}  // namespace
