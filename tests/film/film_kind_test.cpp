// The film-kind decision on uniform film patches over a dark holder: which
// kind each film gives with and without the positive flag, in every pixel
// order, the smallest film area that counts, what is written back, and the
// decisions where the colour histograms hold nothing to divide by.
//
// The previews are 100 dpi, so the smallest film area (22 mm = 87 pixels,
// 0.6 of it squared) is 27.25 blocks of 10 x 10 pixels or 681.2 blocks of
// 2 x 2. Patch edges lie on multiples of 10 pixels, so every block is all
// holder or all film. The holder (grey 6) is the peak of the grey
// histogram, which puts the level threshold at about 26: holder blocks
// carry no colour, film blocks below grey 200 do.

#include <gtest/gtest.h>

#include "FilmTestSupport.h"

namespace {

struct KindCase {
    const char *film;
    Rgb colour;
    bool positiveExpected;
    FilmKind kind;
};

// By hand, for the 240 film blocks of a 200 x 120 pixel patch:
// - colour negative 180/110/60: red and blue fill different levels
//   (correlation 0), mean red / mean blue = 3 > 1.55: colour negative.
// - monochrome negative 150/110/110: quotient 150/110 = 1.36 between the
//   ratio limit and 1.55, span midpoints 150/110 > 1.15, green and blue on
//   one level (correlation 1 >= 0.7): monochrome negative.
// - neutral positive 150/150/150: red and blue on one level, correlation
//   1 > 0.75: positive. Without the flag only a full blue top says positive,
//   so the same film reads as colour negative.
// - blue-clipped positive 120/180/252: blue mean above red gives positive
//   with the flag; all blue at 252 (levels 250 to 255 hold 100 % >= 1.5 %)
//   gives positive without it.
// - warm positive 110/100/100: quotient 1.1 below 1.3, or span quotient
//   1.1 <= 1.15 when the limit is lower: positive.
const KindCase kKinds[] = {
    {"colour negative", kColourNegative, true, FILM_KIND_COLOUR_NEGATIVE},
    {"colour negative", kColourNegative, false, FILM_KIND_COLOUR_NEGATIVE},
    {"mono negative", kMonoNegative, true, FILM_KIND_MONO_NEGATIVE},
    {"mono negative", kMonoNegative, false, FILM_KIND_COLOUR_NEGATIVE},
    {"positive", kPositive, true, FILM_KIND_POSITIVE},
    {"positive", kPositive, false, FILM_KIND_COLOUR_NEGATIVE},
    {"blue-clipped positive", {120, 180, 252}, true, FILM_KIND_POSITIVE},
    {"blue-clipped positive", {120, 180, 252}, false, FILM_KIND_POSITIVE},
    {"warm positive", {110, 100, 100}, true, FILM_KIND_POSITIVE},
};

FilmPreview PatchPreview(uint16_t order, Rgb film, long x0 = 40, long y0 = 40, long x1 = 240, long y1 = 160) {
    FilmPreview p(300, 200, 100, order, order == kOrderXRGB ? 0 : 5);
    draw_patch(p, x0, y0, x1, y1, film);
    return p;
}

TEST(FilmKind, UniformPatchesInEveryPixelOrderAndBlockSize) {
    for (const KindCase &c : kKinds) {
        for (uint16_t order : kAllOrders) {
            for (uint16_t areaClass : {uint16_t{0}, uint16_t{2}}) {
                FilmPreview p = PatchPreview(order, c.colour);
                FILM_DATA film = FilmDataOf(p, areaClass, c.positiveExpected);
                CFAR far(0, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
                short kind = -7;
                ASSERT_EQ(far.DecideFilmType(&film, p.pixels(), &kind), FAR_SUCCESS)
                    << c.film << " order " << order << " class " << areaClass;
                EXPECT_EQ(kind, c.kind) << c.film << " flag " << c.positiveExpected << " order " << order
                                        << " class " << areaClass;
                EXPECT_EQ(film.wPositiveFlag, c.kind == FILM_KIND_POSITIVE ? 1 : 0) << c.film;
            }
        }
    }
}

TEST(FilmKind, TexturedFilmIsJudgedLikeItsUniformColour) {
    // Texture of +-8 levels keeps every channel far from the rules' limits.
    for (uint16_t order : kAllOrders) {
        FilmPreview p(300, 200, 100, order, 3);
        draw_textured_patch(p, 40, 40, 240, 160, kColourNegative, 8, 7);
        FILM_DATA film = FilmDataOf(p, 2, true);
        CFAR far(0, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
        short kind = -1;
        ASSERT_EQ(far.DecideFilmType(&film, p.pixels(), &kind), FAR_SUCCESS);
        EXPECT_EQ(kind, FILM_KIND_COLOUR_NEGATIVE) << "order " << order;
    }
}

TEST(FilmKind, StripsWithFramesAreJudgedByTheirFilm) {
    // Frames and gaps mix base and picture in the blocks across their
    // edges; the mixtures keep the film's character: orange (red far above
    // blue, on other levels) or neutral (red and blue histograms alike).
    struct Case {
        Rgb base, picture;
        FilmKind kind;
    } const cases[] = {
        {kColourNegative, {120, 70, 40}, FILM_KIND_COLOUR_NEGATIVE},
        {{40, 40, 40}, {160, 160, 160}, FILM_KIND_POSITIVE},
    };
    for (const Case &c : cases) {
        for (uint16_t order : kAllOrders) {
            FilmPreview p(600, 300, 100, order, 1);
            draw_strip(p, 20, 40, 580, 180, c.base, c.picture, 141, 7);
            FILM_DATA film = FilmDataOf(p, 2, true);
            CFAR far(0, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
            short kind = -1;
            ASSERT_EQ(far.DecideFilmType(&film, p.pixels(), &kind), FAR_SUCCESS);
            EXPECT_EQ(kind, c.kind) << "order " << order;
        }
    }
}

TEST(FilmKind, SmallestFilmAreaIs28Blocks) {
    struct Case {
        long width, height;  // pixels, multiples of the 10-pixel block
        FAR_RESULT result;
    } const cases[] = {
        {30, 90, FAR_NOT_FOUND},  // 27 blocks: 27.25 > 27
        {40, 70, FAR_SUCCESS},    // 28 blocks
    };
    for (const Case &c : cases) {
        for (uint16_t order : kAllOrders) {
            FilmPreview p = PatchPreview(order, kColourNegative, 100, 50, 100 + c.width, 50 + c.height);
            FILM_DATA film = FilmDataOf(p, 0, true);
            CFAR far(0, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
            short kind = -7;
            EXPECT_EQ(far.DecideFilmType(&film, p.pixels(), &kind), c.result) << c.width << "x" << c.height;
            if (c.result == FAR_NOT_FOUND) {
                EXPECT_EQ(far.m_wFilmKind, FILM_KIND_NONE);
                EXPECT_EQ(kind, -7);                // nothing written back
                EXPECT_EQ(film.wPositiveFlag, 1);
            } else {
                EXPECT_EQ(kind, FILM_KIND_COLOUR_NEGATIVE);
            }
        }
    }
}

TEST(FilmKind, HolderAloneAndFilmBrighterThanTheNoFilmLimitAreNoFilm) {
    for (Rgb film : {kHolder, Rgb{240, 240, 240}}) {
        FilmPreview p = PatchPreview(kOrderRGB, film);
        FILM_DATA data = FilmDataOf(p, 2, true);
        CFAR far(0, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
        short kind = -7;
        EXPECT_EQ(far.DecideFilmType(&data, p.pixels(), &kind), FAR_NOT_FOUND);
        EXPECT_EQ(kind, -7);
    }
}

TEST(FilmKind, DecisionsWithoutColourDataToDivideBy) {
    // Film at grey 212 counts as film (below the no-film limit 225) but no
    // block passes the colour test (grey below 200): the histograms of red,
    // green and blue stay empty. The expected kind stands: positive with the
    // flag, colour negative without it.
    // Film 200/100/0 has a blue mean of 0: its red-to-blue quotient is
    // unbounded, the strongest orange mask there is.
    struct Case {
        Rgb film;
        bool positiveExpected;
        FilmKind kind;
    } const cases[] = {
        {{212, 212, 212}, true, FILM_KIND_POSITIVE},
        {{212, 212, 212}, false, FILM_KIND_COLOUR_NEGATIVE},
        {{200, 100, 0}, true, FILM_KIND_COLOUR_NEGATIVE},
        {{200, 100, 0}, false, FILM_KIND_COLOUR_NEGATIVE},
    };
    for (const Case &c : cases) {
        FilmPreview p = PatchPreview(kOrderBGR, c.film);
        FILM_DATA film = FilmDataOf(p, 2, c.positiveExpected);
        CFAR far(0, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
        short kind = -7;
        ASSERT_EQ(far.DecideFilmType(&film, p.pixels(), &kind), FAR_SUCCESS);
        EXPECT_EQ(kind, c.kind) << int(c.film.r) << " flag " << c.positiveExpected;
    }
}

TEST(FilmKind, LevelThresholdFollowsTheDarkPeak) {
    // Holder grey 6: peak 5 or 6 (the weighted sum may fall just short),
    // threshold peak + 20. Holder grey 20: peak 19 or 20, above 14, so
    // peak + 35.
    struct Case {
        Rgb holder;
        int16_t low, high;
    } const cases[] = {{{6, 6, 6}, 25, 26}, {{20, 20, 20}, 54, 55}};
    for (const Case &c : cases) {
        FilmPreview p(300, 200, 100, kOrderRGB, 0, c.holder);
        draw_patch(p, 40, 40, 240, 160, kColourNegative);
        FILM_DATA film = FilmDataOf(p, 0, true);
        CFAR far(0, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
        short kind = 0;
        ASSERT_EQ(far.DecideFilmType(&film, p.pixels(), &kind), FAR_SUCCESS);
        EXPECT_GE(far.m_sLevelThreshold, c.low);
        EXPECT_LE(far.m_sLevelThreshold, c.high);
        EXPECT_EQ(far.m_sReductionStep, 10);
        EXPECT_EQ(far.m_sReducedWidth, 30);
        EXPECT_EQ(far.m_sReducedHeight, 20);
    }
}

TEST(FilmKind, RefusedGeometryWritesNothingBack) {
    FilmPreview p = PatchPreview(kOrderRGB, kColourNegative);
    struct Case {
        const char *what;
        void (*spoil)(FILM_DATA &);
        bool noImage;
    } const cases[] = {
        {"negative width", [](FILM_DATA &f) { f.lWidth = -1; }, false},
        {"negative height", [](FILM_DATA &f) { f.lHeight = -300; }, false},
        {"rows shorter than their pixels", [](FILM_DATA &f) { f.lBytesPerRow = f.lWidth * 3 - 1; }, false},
        {"unknown pixel layout", [](FILM_DATA &f) { f.wPixelLayout = 3; }, false},
        {"no resolution", [](FILM_DATA &f) { f.lResolution = 0; }, false},
        {"resolution beyond 16 bits", [](FILM_DATA &f) { f.lResolution = 40000; }, false},
        {"row arithmetic overflows", [](FILM_DATA &f) { f.lHeight = 1L << 40, f.lBytesPerRow = 1L << 40; }, false},
        {"no pixels", [](FILM_DATA &) {}, true},
    };
    for (const Case &c : cases) {
        FILM_DATA film = FilmDataOf(p, 2, true);
        c.spoil(film);
        CFAR far(0, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
        short kind = -7;
        EXPECT_EQ(far.DecideFilmType(&film, c.noImage ? nullptr : p.pixels(), &kind), FAR_BAD_PARAMETER) << c.what;
        EXPECT_EQ(kind, -7) << c.what;
        EXPECT_EQ(film.wPositiveFlag, 1) << c.what;
    }
    CFAR far(0, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    short kind = -7;
    EXPECT_EQ(far.DecideFilmType(nullptr, p.pixels(), &kind), FAR_BAD_PARAMETER);
    // The kind pointer is optional; the flag still comes back.
    FILM_DATA film = FilmDataOf(p, 2, true);
    EXPECT_EQ(far.DecideFilmType(&film, p.pixels(), nullptr), FAR_SUCCESS);
    EXPECT_EQ(film.wPositiveFlag, 0);
}

TEST(FilmKind, GridTooWideForSixteenBitsIsRefused) {
    // 70000 pixels in 2-pixel blocks are 35000 columns, beyond a 16-bit
    // grid; in 10-pixel blocks 7000 fit.
    FilmPreview p(70000, 2, 100, kOrderRGB, 0);
    CFAR far(0, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    FILM_DATA wide = FilmDataOf(p, 2, true);
    EXPECT_EQ(far.DecideFilmType(&wide, p.pixels(), nullptr), FAR_BAD_PARAMETER);
    FILM_DATA coarse = FilmDataOf(p, 0, true);
    EXPECT_EQ(far.DecideFilmType(&coarse, p.pixels(), nullptr), FAR_NOT_FOUND);  // too short for blocks
}

}  // namespace
