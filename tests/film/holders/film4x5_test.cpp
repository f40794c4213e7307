// The 4x5-inch holder: its one window is the frame when film lies in it,
// that is unless more than 95 % of the window is as bright as the no-film
// threshold. Frames of positive film go to list 1, the others to list 0.

#include <gtest/gtest.h>

#include <cstring>

#include "FilmTestSupport.h"
#include "HardwareData.h"

namespace {

void LoadNoFilmThreshold(long threshold) {
    g_LastHrdFileError = 0;
    g_DTRInfo.lNoFilmThreshold = threshold;
}

TEST(Film4x5, FilledWindowIsTheFrameInTheListOfItsKind) {
    // No holes: the window hangs at the preset's 49.5 mm (195 px) and 3.7 mm
    // (15 px), 95.5 x 119.0 mm: 377 x 470 px.
    LoadNoFilmThreshold(200);
    struct Case {
        short kind;
        Rgb fill;
        FAR_RESULT result;
        long list0, list1;
    } const cases[] = {
        {FILM_KIND_COLOUR_NEGATIVE, kColourNegative, FAR_SUCCESS, 1, 0},
        {FILM_KIND_MONO_NEGATIVE, kMonoNegative, FAR_SUCCESS, 1, 0},
        {FILM_KIND_POSITIVE, kPositive, FAR_SUCCESS, 0, 1},
        {FILM_KIND_POSITIVE, kLight, FAR_NOT_FOUND, 0, 0},  // the bare lamp
    };
    for (const Case &c : cases) {
        for (uint16_t order : kAllOrders) {
            FilmPreview p(500, 700, 100, order, 1);
            draw_patch(p, 15, 195, 392, 665, c.fill);
            CFAR far(149, IPC_HOLDER_4X5_INCH, IPC_FILMSIZE_NONE, 0);
            short kind = c.kind;
            ASSERT_EQ(far.DoFAR(FilmDataOf(p, 2, c.kind == FILM_KIND_POSITIVE), p.pixels(), &kind), c.result);
            EXPECT_EQ(kind, c.kind);
            ASSERT_EQ(far.GetImageNumber(0), c.list0);
            ASSERT_EQ(far.GetImageNumber(1), c.list1);
            if (c.result != FAR_SUCCESS) continue;
            LOCATION_DATA frame{};
            frame.lLabel = 77;
            long colour = -1;
            ASSERT_EQ(far.GetImageLocation(c.list0 ? 0 : 1, 0, &frame, &colour), FAR_SUCCESS);
            EXPECT_EQ(frame.lTop, 195);
            EXPECT_EQ(frame.lLeft, 15);
            EXPECT_EQ(frame.lWidth, 377);
            EXPECT_EQ(frame.lHeight, 470);
            EXPECT_EQ(frame.lLabel, 77);
            EXPECT_EQ(colour, c.kind == FILM_KIND_MONO_NEGATIVE ? 0 : 1);
        }
    }
}

TEST(Film4x5, NinetyFivePercentBrightIsStillFilm) {
    LoadNoFilmThreshold(200);
    struct Case {
        long bright;  // of 100 pixels
        bool film;
    } const cases[] = {{0, true}, {95, true}, {96, false}, {100, false}};
    for (const Case &c : cases) {
        FilmPreview p(12, 12, 100, kOrderRGB, 0);
        // A 10 x 10 window at (1, 1): its first c.bright pixels row by row
        // are the lamp, the rest dark film.
        for (long i = 0; i < 100; ++i) p.set(1 + i % 10, 1 + i / 10, i < c.bright ? kLight : kHolder);
        CFAR far(149, IPC_HOLDER_4X5_INCH, IPC_FILMSIZE_NONE, 0);
        Attach(far, p);
        far.m_pStripList = static_cast<LOCATION_DATA *>(std::calloc(1, sizeof(LOCATION_DATA)));
        far.m_lStripCount = 1;
        far.m_pStripList[0] = {0, 0, 1, 1, 10, 10, 10, 10, 0, 0, 0};
        EXPECT_EQ(far.CheckFilmSetting(0), c.film) << c.bright << " % bright";
        // Only the rotated size counts, and only on the preview.
        far.m_pStripList[0].lWidth = far.m_pStripList[0].lHeight = 1;
        EXPECT_EQ(far.CheckFilmSetting(0), c.film) << c.bright << " % bright";
    }
}

TEST(Film4x5, ThresholdsAndWindowsAtTheirLimits) {
    FilmPreview p(20, 20, 100, kOrderRGB, 0, kLight);
    CFAR far(149, IPC_HOLDER_4X5_INCH, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    far.m_pStripList = static_cast<LOCATION_DATA *>(std::calloc(3, sizeof(LOCATION_DATA)));
    far.m_lStripCount = 3;
    far.m_pStripList[0] = {0, 0, 5, 5, 10, 10, 10, 10, 0, 0, 0};
    far.m_pStripList[1] = {0, 0, 25, 25, 10, 10, 10, 10, 0, 0, 0};   // off the preview
    far.m_pStripList[2] = {0, 0, -8, -8, 10, 10, 10, 10, 0, 0, 0};   // its corner of 2 x 2 on it
    LoadNoFilmThreshold(200);
    EXPECT_FALSE(far.CheckFilmSetting(0));  // all lamp
    EXPECT_FALSE(far.CheckFilmSetting(1));  // no pixel
    EXPECT_FALSE(far.CheckFilmSetting(2));
    EXPECT_FALSE(far.CheckFilmSetting(3));
    EXPECT_FALSE(far.CheckFilmSetting(-1));
    LoadNoFilmThreshold(300);  // above every level: film wherever a pixel is
    EXPECT_TRUE(far.CheckFilmSetting(0));
    EXPECT_TRUE(far.CheckFilmSetting(2));
    EXPECT_FALSE(far.CheckFilmSetting(1));
    g_LastHrdFileError = 2;  // a failed load: 200 built in
    EXPECT_FALSE(far.CheckFilmSetting(0));
    // Without windows (the typical standard made none) nothing is found.
    CFAR empty(149, IPC_HOLDER_4X5_INCH, IPC_FILMSIZE_NONE, 0);
    Attach(empty, p);
    EXPECT_EQ(empty.Analys4x5inchFilmPosition(), FAR_NOT_FOUND);
    EXPECT_EQ(empty.GetImageNumber(0), 0);
}

}  // namespace
