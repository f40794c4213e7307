// The effective film area of a strip piece and its film-base level, the
// single frame found beside an effective area that is only film base, and
// the several-frame search of a piece on a shade image drawn by hand.

#include <gtest/gtest.h>

#include "Strip2Support.h"

namespace {

using namespace strip2;

// Negatives lower the film-base level by 15 and unmounted positives raise it by 5, because their
// pictures lie on opposite sides of film base. A mounted positive or a negative level is refused,
// and out must then still read -1.
TEST(EffectFilmThreshold, JudgeLevelAndAMarginForNegatives) {
    struct Case {
        FilmKind kind;
        double level;
        FAR_RESULT result;
        double out;
    } const cases[] = {
        {FILM_KIND_COLOUR_NEGATIVE, 200.0, FAR_SUCCESS, 185.0},  // 200 - 10 - 5
        {FILM_KIND_MONO_NEGATIVE, 200.0, FAR_SUCCESS, 185.0},
        {FILM_KIND_POSITIVE, 30.0, FAR_SUCCESS, 35.0},           // 30 + 5
        {FILM_KIND_POSITIVE_MOUNTED, 30.0, FAR_BAD_PARAMETER, -1.0},
        {FILM_KIND_COLOUR_NEGATIVE, -1.0, FAR_BAD_PARAMETER, -1.0},
    };
    for (const Case &c : cases) {
        StripFar s(c.kind);
        double out = -1.0;
        EXPECT_EQ(s.far.GetEffectFilmThreshold(c.level, out), c.result) << c.kind;
        EXPECT_DOUBLE_EQ(out, c.out) << c.kind;
    }
}

// Each case paints picture columns at both ends of a film-base piece. With 100 columns left over
// on each side, both exceed the nominal gap, so their levels are compared: 80 against 120 on a
// negative cuts the left one and gives 100 to 999. With only 23 columns on the right, no
// comparison decides: both remainders go and 100 to 976 is left, although the left one is 100
// columns long.
TEST(EffectFilmArea, TheRemainderThatLooksMoreLikePictureIsCutOff) {
    struct Case {
        const char *what;
        FilmKind kind;
        long base, leftPicture, rightPicture;  // levels
        long leftEnd, rightStart;              // picture columns 0..leftEnd, rightStart..999
        double level;
        long left, right;
    } const cases[] = {
        // Film base in 100 to 899. Negative: the darker left remainder goes.
        {"negative, darker left", FILM_KIND_COLOUR_NEGATIVE, 200, 80, 120, 99, 900, 200.0, 100, 999},
        {"negative, darker right", FILM_KIND_COLOUR_NEGATIVE, 200, 120, 80, 99, 900, 200.0, 0, 899},
        // Positive: the brighter remainder goes.
        {"positive, brighter right", FILM_KIND_POSITIVE, 30, 150, 200, 99, 900, 30.0, 0, 899},
        {"positive, brighter left", FILM_KIND_POSITIVE, 30, 200, 150, 99, 900, 30.0, 100, 999},
        // A remainder no longer than the nominal gap (24) keeps both ends.
        {"short left remainder", FILM_KIND_COLOUR_NEGATIVE, 200, 80, 120, 23, 900, 200.0, 24, 899},
        {"short right remainder", FILM_KIND_COLOUR_NEGATIVE, 200, 80, 120, 99, 977, 200.0, 100, 976},
        // No film-base column at all: the whole piece.
        {"no film base", FILM_KIND_COLOUR_NEGATIVE, 80, 80, 80, 99, 900, 200.0, 0, 999},
    };
    for (const Case &c : cases) {
        StripFar s(c.kind);
        Shade shade(1000, 100, c.base);
        shade.columns(0, c.leftEnd, c.leftPicture);
        shade.columns(c.rightStart, 999, c.rightPicture);
        // The -1 start values cannot pass for a result, so each side checked below must have been
        // written by the call.
        MYRECT area{-1, -1, -1, -1};
        ASSERT_EQ(s.far.SetEffectFilmArea(shade.data(), 1000, 100, c.level, &area), FAR_SUCCESS) << c.what;
        EXPECT_EQ(area.lLeft, c.left) << c.what;
        EXPECT_EQ(area.lRight, c.right) << c.what;
        // Only columns are cut; the area keeps the full height of the image, rows 0 to 99.
        EXPECT_EQ(area.lTop, 0) << c.what;
        EXPECT_EQ(area.lBottom, 99) << c.what;
    }
}

TEST(EffectFilmArea, AFewRowsAreReadOnlyInsideTheImage) {
    // Nineteen rows leave no 5 % margin; the band must still end on row 18.
    StripFar s;
    // The picture fills columns 0 to 49 and film base runs to the last column, so there is no
    // right remainder and the area is the film-base run itself, 50 to 199.
    Shade shade(200, 19, 200);
    shade.columns(0, 49, 80);
    MYRECT area{};
    ASSERT_EQ(s.far.SetEffectFilmArea(shade.data(), 200, 19, 200.0, &area), FAR_SUCCESS);
    EXPECT_EQ(area.lLeft, 50);
    EXPECT_EQ(area.lRight, 199);
    bool isBase = false;
    // The area just found is handed on, so the check reads columns 50 to 199 only. Over the whole
    // image the picture columns at 80 would be included.
    ASSERT_EQ(s.far.CheckFilmBaseInEffectFilmArea(shade.data(), 200, 19, 200.0, &area, isBase), FAR_SUCCESS);
    EXPECT_TRUE(isBase);
    EXPECT_EQ(s.far.SetEffectFilmArea(nullptr, 200, 19, 200.0, &area), FAR_NO_MEMORY);
    EXPECT_EQ(s.far.SetEffectFilmArea(shade.data(), 0, 19, 200.0, &area), FAR_BAD_PARAMETER);
}

// The film-base check takes a level on the 0 to 255 shade scale and an area that lies wholly on
// the image.
TEST(EffectFilmArea, FilmBaseCheckRefusals) {
    StripFar s;
    Shade shade(100, 100, 200);
    bool isBase = false;
    // MYRECT is filled in the order top, bottom, left, right, so wide ends at column 100, one past
    // the last column of a 100-column image.
    MYRECT inside{0, 99, 0, 99}, wide{0, 99, 0, 100};
    EXPECT_EQ(s.far.CheckFilmBaseInEffectFilmArea(shade.data(), 100, 100, 256.0, &inside, isBase), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.CheckFilmBaseInEffectFilmArea(shade.data(), 100, 100, -1.0, &inside, isBase), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.CheckFilmBaseInEffectFilmArea(shade.data(), 100, 100, 200.0, &wide, isBase), FAR_BAD_PARAMETER);
    ASSERT_EQ(s.far.CheckFilmBaseInEffectFilmArea(shade.data(), 100, 100, 200.0, &inside, isBase), FAR_SUCCESS);
    EXPECT_TRUE(isBase);
}

// The left remainder is areaLeft columns long and starts at 0; the right one is 999 - areaRight
// columns long and starts at areaRight + 1. An area ending at 579 thus leaves 420 columns from
// 580. A length of 402 is already too short and 449 too long, and both limits give success with no
// frame, not an error.
TEST(FrameInRemovalArea, TheLongerRemainderWhenItHasAFrameLength) {
    struct Case {
        const char *what;
        long areaLeft, areaRight;
        long found, left, width;
    } const cases[] = {
        {"left remainder", 420, 999, 1, 0, 420},
        {"right remainder", 0, 579, 1, 580, 420},
        {"equal: the right one", 420, 579, 1, 580, 420},
        {"no remainder", 0, 999, 0, -1, -1},
        {"longer than the maximum", 449, 999, 0, -1, -1},   // 449 columns
        {"no longer than the minimum", 402, 999, 0, -1, -1},  // 402 columns
        {"just longer than the minimum", 403, 999, 1, 0, 403},
    };
    for (const Case &c : cases) {
        StripFar s;
        // The shade is the same everywhere, so the outcome depends on the area's columns alone.
        Shade shade(1000, 100, 200);
        MYRECT area{0, 99, c.areaLeft, c.areaRight};
        LOCATION_DATA frames[1];
        // When no frame is found the entry must stay as it was, which the cases with -1 check.
        frames[0].lLeft = frames[0].lWidth = -1;
        long found = -1;
        ASSERT_EQ(s.far.DetectFrameInRemovalArea(shade.data(), 1000, 100, &area, frames, &found), FAR_SUCCESS)
            << c.what;
        EXPECT_EQ(found, c.found) << c.what;
        EXPECT_EQ(frames[0].lLeft, c.left) << c.what;
        EXPECT_EQ(frames[0].lWidth, c.width) << c.what;
    }
    StripFar s;
    Shade shade(1000, 100, 200);
    // Row 100 is one past the last row, so this area is refused although its columns fit.
    MYRECT outside{0, 100, 0, 999};
    LOCATION_DATA frames[1];
    long found = 0;
    EXPECT_EQ(s.far.DetectFrameInRemovalArea(shade.data(), 1000, 100, &outside, frames, &found), FAR_BAD_PARAMETER);
}

TEST(RemovalInvalidity, ANarrowPieceIsRefused) {
    // Blocks are 6 columns (half the 12-column gap minimum); five blocks
    // are the least the level search needs.
    StripFar s;
    Shade shade(30, 100, 200);
    MYRECT area{};
    LOCATION_DATA frames[1];
    long found = -1;
    double level = -1.0;
    bool proceed = true;
    // 29 columns hold only four whole blocks of 6; the next call, with 30, holds the five needed.
    EXPECT_EQ(s.far.RemovalInvalidityFilmArea(shade.data(), 29, 100, &area, frames, &found, level, proceed),
              FAR_BAD_PARAMETER);
    ASSERT_EQ(s.far.RemovalInvalidityFilmArea(shade.data(), 30, 100, &area, frames, &found, level, proceed),
              FAR_SUCCESS);
    EXPECT_DOUBLE_EQ(level, 200.0);
    // A shade image of fewer than 20 rows has no block rows inside it.
    EXPECT_EQ(s.far.RemovalInvalidityFilmArea(shade.data(), 30, 19, &area, frames, &found, level, proceed),
              FAR_BAD_PARAMETER);
    // Entry 3 is the gap minimum, and half of it is the block width: 2.0 gives 1 column, which is
    // refused although 30 such blocks would fit.
    s.far.m_dFrameSepSizes[3] = 2.0;  // blocks of 1 column
    EXPECT_EQ(s.far.RemovalInvalidityFilmArea(shade.data(), 30, 100, &area, frames, &found, level, proceed),
              FAR_BAD_PARAMETER);
}

// The level is found from the image, the picture end is cut off as a remainder, and the area left
// is plain film base. There are then no gaps to analyse, so proceed turns false whether or not the
// remainder can be a frame: 420 columns give one, 500 give none.
TEST(RemovalInvalidity, AnEffectiveAreaOfFilmBaseLeavesOneFrameBesideIt) {
    struct Case {
        const char *what;
        long pictureEnd;  // picture in columns 0..pictureEnd, film base after
        long found, width;
    } const cases[] = {
        {"a frame-long remainder", 419, 1, 420},
        {"a remainder too long for a frame", 499, 0, -1},
    };
    for (const Case &c : cases) {
        StripFar s;
        Shade shade(1000, 100, 200);
        shade.columns(0, c.pictureEnd, 80);
        MYRECT area{};
        LOCATION_DATA frames[2];
        for (LOCATION_DATA &f : frames) f.lLeft = f.lWidth = -1;
        long found = -1;
        double level = 0.0;
        // Starting from true shows that the call itself clears the flag.
        bool proceed = true;
        ASSERT_EQ(s.far.RemovalInvalidityFilmArea(shade.data(), 1000, 100, &area, frames, &found, level, proceed),
                  FAR_SUCCESS)
            << c.what;
        EXPECT_DOUBLE_EQ(level, 200.0) << c.what;
        EXPECT_EQ(area.lLeft, c.pictureEnd + 1) << c.what;
        EXPECT_EQ(area.lRight, 999) << c.what;
        EXPECT_FALSE(proceed) << c.what;
        EXPECT_EQ(found, c.found) << c.what;
        EXPECT_EQ(frames[0].lWidth, c.width) << c.what;
        // Without a frame the entry is not filled in, so its left column means something only when
        // one was found.
        if (c.found == 1) {
            EXPECT_EQ(frames[0].lLeft, 0) << c.what;
        }
    }
}

TEST(RemovalInvalidity, PicturesInTheAreaLetTheGapAnalysisRun) {
    // Film base 200 with pictures (80) in 100..524 and 549..973: the level
    // is the brightest block, and the area is not plain film base.
    StripFar s;
    Shade shade(1000, 100, 200);
    shade.columns(100, 524, 80);
    shade.columns(549, 973, 80);
    MYRECT area{};
    LOCATION_DATA frames[2];
    long found = -1;
    double level = 0.0;
    bool proceed = true;
    ASSERT_EQ(s.far.RemovalInvalidityFilmArea(shade.data(), 1000, 100, &area, frames, &found, level, proceed),
              FAR_SUCCESS);
    EXPECT_TRUE(proceed);
    // The start value survives: the count is left alone when the gap analysis is to run, so a
    // caller must look at proceed before using it.
    EXPECT_EQ(found, -1);
    EXPECT_DOUBLE_EQ(level, 200.0);
    // The area runs from the first film-base column to the last. Film base at 0 to 99 and 974 to
    // 999 reaches both ends, so the pictures between do not shorten it.
    EXPECT_EQ(area.lLeft, 0);
    EXPECT_EQ(area.lRight, 999);
}

// A negative piece of 2820 x 298 as the strip analysis makes one from a
// drawn strip: film base at shade 125 and full-frame pictures at 44 in
// columns 24 + 449 i to 448 + 449 i, rows 7 to 290; the film-base level
// the piece analysis sets is 125 - 25.
struct Piece {
    StripFar s;
    Shade shade{2820, 298, 125};
    explicit Piece(std::initializer_list<long> pictures, FilmKind kind = FILM_KIND_COLOUR_NEGATIVE)
        : s(kind) {
        // Both ends are inclusive, so a picture is 425 columns by 284 rows, and the step of 449 is
        // a picture plus a 24-column gap. The sixth one ends at column 2693, inside the 2820
        // columns.
        for (long i : pictures) shade.paint(24 + 449 * i, 448 + 449 * i, 7, 290, 44);
        // The tests call the several-frame search directly, without the piece analysis before it,
        // so the level has to be set by hand.
        s.far.m_sLevelThreshold = 100;
    }
};

// The expected number n does not cap the result: with n at 3 all six pictures are still found.
// Blank places are left out, and the frames that follow move up in the array.
TEST(SeveralFramesOfAPiece, EveryPictureIsAFrame) {
    struct Case {
        const char *what;
        std::vector<long> pictures;
        long maxFrames, n;
    } const cases[] = {
        {"six frames", {0, 1, 2, 3, 4, 5}, 6, 6},
        {"a blank fourth frame", {0, 1, 2, 4, 5}, 6, 6},
        {"blank ends", {1, 2, 3, 4}, 6, 6},
        {"fewer expected than there are", {0, 1, 2, 3, 4, 5}, 6, 3},
    };
    for (const Case &c : cases) {
        // The constructor takes an initializer list, which cannot be made from the case's vector,
        // so the piece starts blank and is painted here.
        Piece p({});
        for (long i : c.pictures) p.shade.paint(24 + 449 * i, 448 + 449 * i, 7, 290, 44);
        LOCATION_DATA frames[6];
        long found = -5;
        ASSERT_EQ(p.s.far.DetectStrip_Num2Up(p.shade.data(), 2820, 298, c.n, c.maxFrames, frames, &found),
                  FAR_SUCCESS)
            << c.what;
        // This must stop the test on a mismatch, because the loop below uses found to index both
        // the frames and the list of pictures.
        ASSERT_EQ(found, static_cast<long>(c.pictures.size())) << c.what;
        for (long f = 0; f < found; ++f) {
            // Maps the f-th frame to its place on the strip. With the fourth place blank, frame 3
            // is picture 4 and should start near 24 + 449 * 4 = 1820.
            const long i = c.pictures[static_cast<size_t>(f)];
            EXPECT_NEAR(frames[f].lLeft, 24 + 449 * i, 3) << c.what << " frame " << f;
            // The width depends on two edges, each allowed to be 3 columns off, hence twice the
            // tolerance of the left column. Top and height are paired the same way with 2 and 4.
            EXPECT_NEAR(frames[f].lWidth, 425, 6) << c.what << " frame " << f;
            EXPECT_NEAR(frames[f].lTop, 7, 2) << c.what << " frame " << f;
            EXPECT_NEAR(frames[f].lHeight, 284, 4) << c.what << " frame " << f;
        }
    }
}

// A blank piece is a valid outcome: the call succeeds and sets the count to 0. The shade of 125
// lies above the level of 100, and a negative's pictures are darker than film base.
TEST(SeveralFramesOfAPiece, AllFilmBaseGivesNoFrame) {
    Piece p({});
    LOCATION_DATA frames[6];
    long found = -5;
    ASSERT_EQ(p.s.far.DetectStrip_Num2Up(p.shade.data(), 2820, 298, 6, 6, frames, &found), FAR_SUCCESS);
    EXPECT_EQ(found, 0);
}

TEST(SeveralFramesOfAPiece, Refusals) {
    Piece p({0, 1});
    LOCATION_DATA frames[6];
    long found = 0;
    // The expected number must be at least 2 and at most maxFrames: 7 of 6, 1 of 6 and 2 of 1 are
    // all refused.
    EXPECT_EQ(p.s.far.DetectStrip_Num2Up(p.shade.data(), 2820, 298, 7, 6, frames, &found), FAR_BAD_PARAMETER);
    EXPECT_EQ(p.s.far.DetectStrip_Num2Up(p.shade.data(), 2820, 298, 1, 6, frames, &found), FAR_BAD_PARAMETER);
    EXPECT_EQ(p.s.far.DetectStrip_Num2Up(p.shade.data(), 2820, 298, 2, 1, frames, &found), FAR_BAD_PARAMETER);
    EXPECT_EQ(p.s.far.DetectStrip_Num2Up(p.shade.data(), 0, 298, 2, 6, frames, &found), FAR_BAD_PARAMETER);
    // A null image or frame array has its own result code, apart from the one for bad numbers.
    EXPECT_EQ(p.s.far.DetectStrip_Num2Up(nullptr, 2820, 298, 2, 6, frames, &found), FAR_NO_MEMORY);
    EXPECT_EQ(p.s.far.DetectStrip_Num2Up(p.shade.data(), 2820, 298, 2, 6, nullptr, &found), FAR_NO_MEMORY);
}

}  // namespace
