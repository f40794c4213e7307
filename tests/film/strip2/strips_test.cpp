// Drawn 300 dpi strip-holder previews through the whole 35 mm strip
// analysis, for strips long enough for several frames: all frames found,
// a blank frame of film base in the middle, a panorama frame among full
// frames, positive film, a strip running down the preview, and a first
// window too short for any frame.
//
// A full frame's picture is 425 columns (36 mm) by 284 rows (24 mm), rows
// 8 to 291 of a 300-row window; frames follow each other every 449 columns
// (36 mm + a 2 mm gap). Edges along the strip are looked for in profiles
// with a one-column convention on either side, so positions along the
// strip are checked to within kAlongSlack columns; the extent across the
// strip comes from the film-base profile across and is checked to within
// kAcrossSlack rows.

#include <gtest/gtest.h>

#include <vector>

#include "Strip2Support.h"
#include "strip/StripFixtures.h"

namespace {

constexpr long kAlongSlack = 3;
constexpr long kAcrossSlack = 2;
constexpr long kPitch = kPictureAlong + 24;

struct Drawn {
    long c0;       // first picture column along the strip
    long r0, rows; // picture rows across
};

// A horizontal window of 2900 columns at (60, 50) with film from column 40
// to 2859 and the given pictures on it.
struct SixFrameStrip {
    StripWindow window;
    FilmPreview preview;
    StripCfar recogniser;
    std::vector<Drawn> drawn;

    explicit SixFrameStrip(const std::vector<Drawn> &pictures, bool vertical = false, Rgb base = kNegaBase,
                           Rgb picture = kNegaPicture, uint16_t order = kOrderRGB)
        : window{60, 50, 2900, kAcross, vertical}, preview(HolderPreview({window}, order, 2)), drawn(pictures) {
        window.Film(preview, 40, 2860, base);
        for (const Drawn &d : drawn) window.Draw(preview, d.c0, d.r0, d.c0 + kPictureAlong, d.r0 + d.rows, picture);
    }

    FAR_RESULT Run(FilmKind kind) {
        strip2::UseBuiltInThresholds();
        recogniser.Start(preview, kind, {window});
        return recogniser.far.AnalysisStripFilm();
    }

    // Each found frame against the drawn picture it should cover.
    void Check(long list, const char *what) {
        const FAR_LIST &result = recogniser.far.m_ResultList[list];
        ASSERT_EQ(result.lCount, static_cast<long>(drawn.size())) << what;
        for (size_t i = 0; i < drawn.size(); ++i) {
            const Drawn &d = drawn[i];
            const LOCATION_DATA want = window.Rect(d.c0, d.r0, d.c0 + kPictureAlong, d.r0 + d.rows);
            const LOCATION_DATA &got = result.pData[i];
            const bool along = !window.vertical;
            const long gotStart = along ? got.lLeft : got.lTop, wantStart = along ? want.lLeft : want.lTop;
            const long gotLength = along ? got.lWidth : got.lHeight, wantLength = along ? want.lWidth : want.lHeight;
            const long gotAcross = along ? got.lTop : got.lLeft, wantAcross = along ? want.lTop : want.lLeft;
            const long gotExtent = along ? got.lHeight : got.lWidth, wantExtent = along ? want.lHeight : want.lWidth;
            EXPECT_NEAR(gotStart, wantStart, kAlongSlack) << what << " frame " << i << ": " << Describe(got);
            EXPECT_NEAR(gotLength, wantLength, 2 * kAlongSlack) << what << " frame " << i << ": " << Describe(got);
            EXPECT_NEAR(gotAcross, wantAcross, kAcrossSlack) << what << " frame " << i << ": " << Describe(got);
            EXPECT_NEAR(gotExtent, wantExtent, 2 * kAcrossSlack) << what << " frame " << i << ": " << Describe(got);
        }
    }
};

std::vector<Drawn> FullFrames(std::initializer_list<long> which) {
    std::vector<Drawn> out;
    for (long i : which) out.push_back({64 + kPitch * i, kPictureTop, kPictureRows});
    return out;
}

TEST(SeveralFrames, SixFramesOnANegativeStrip) {
    SixFrameStrip s(FullFrames({0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(s.Run(FILM_KIND_COLOUR_NEGATIVE), FAR_SUCCESS);
    s.Check(0, "six frames");
    EXPECT_EQ(s.recogniser.far.m_ResultList[1].lCount, 0);
}

TEST(SeveralFrames, ABlankFrameOfFilmBaseInTheMiddleGivesFive) {
    SixFrameStrip s(FullFrames({0, 1, 2, 4, 5}));
    ASSERT_EQ(s.Run(FILM_KIND_COLOUR_NEGATIVE), FAR_SUCCESS);
    s.Check(0, "blank fourth frame");
}

TEST(SeveralFrames, APanoramaFrameKeepsItsExtent) {
    // The third picture is 12 mm (142 rows) across, centred: rows 79 to 220.
    std::vector<Drawn> drawn = FullFrames({0, 1, 2, 3, 4, 5});
    drawn[2].r0 = 79;
    drawn[2].rows = 142;
    SixFrameStrip s(drawn);
    ASSERT_EQ(s.Run(FILM_KIND_COLOUR_NEGATIVE), FAR_SUCCESS);
    s.Check(0, "panorama third frame");
}

TEST(SeveralFrames, PositiveFilmInEveryPixelOrder) {
    for (uint16_t order : kAllOrders) {
        SixFrameStrip s(FullFrames({0, 1, 2, 3, 4, 5}), false, kPosiBase, kPosiPicture, order);
        ASSERT_EQ(s.Run(FILM_KIND_POSITIVE), FAR_SUCCESS) << "order " << order;
        s.Check(1, "positive");
        EXPECT_EQ(s.recogniser.far.m_ResultList[0].lCount, 0);
    }
}

TEST(SeveralFrames, AStripDownThePreview) {
    SixFrameStrip s(FullFrames({0, 1, 3, 4, 5}), true);
    ASSERT_EQ(s.Run(FILM_KIND_COLOUR_NEGATIVE), FAR_SUCCESS);
    s.Check(0, "vertical strip");
}

TEST(SeveralFrames, AFirstWindowNoLongerThanAFrameEndsTheRun) {
    // The first window is 425 columns, one nominal frame: no frame fits,
    // whatever the second window holds.
    StripWindow first{60, 50, strip2::kF, kAcross, false};
    StripWindow second{60, 450, 2900, kAcross, false};
    FilmPreview p = HolderPreview({first, second});
    second.Film(p, 40, 2860, kNegaBase);
    for (long i = 0; i < 6; ++i) second.Picture(p, 64 + kPitch * i, kNegaPicture);
    StripCfar r;
    strip2::UseBuiltInThresholds();
    r.Start(p, FILM_KIND_COLOUR_NEGATIVE, {first, second});
    EXPECT_EQ(r.far.AnalysisStripFilm(), FAR_BAD_PARAMETER);
    EXPECT_EQ(r.far.m_ResultList[0].lCount, 0);
}

}  // namespace
