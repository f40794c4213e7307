// Frame-side states of a gap layout: frame positions that hold only film
// base, clear, weak and too faint gaps, weak edges whose gap reaches the
// middle level, and the choice between two layouts by their states.

#include <gtest/gtest.h>

#include "Strip2Support.h"

namespace {

using namespace strip2;

TEST(JudgeSlitShade, TwiceTheFilmBaseDeltaTowardsThePicture) {
    struct Case {
        FilmKind kind;
        double level;
        FAR_RESULT result;
        double out;
    } const cases[] = {
        {FILM_KIND_COLOUR_NEGATIVE, 200.0, FAR_SUCCESS, 180.0},
        {FILM_KIND_MONO_NEGATIVE, 200.0, FAR_SUCCESS, 180.0},
        {FILM_KIND_POSITIVE, 30.0, FAR_SUCCESS, 40.0},
        {FILM_KIND_NONE, 30.0, FAR_BAD_PARAMETER, -1.0},
        {FILM_KIND_COLOUR_NEGATIVE, -1.0, FAR_BAD_PARAMETER, -1.0},
    };
    for (const Case &c : cases) {
        StripFar s(c.kind);
        double out = -1.0;
        EXPECT_EQ(s.far.GetJudgeSlitShade(c.level, out), c.result) << c.kind;
        EXPECT_DOUBLE_EQ(out, c.out) << c.kind;
    }
}

TEST(FrameState, NegativeFilmGapsAreGradedAndFilmBasePositionsStay) {
    // Five frame positions, the fourth (sides 6 and 7) plain film base.
    // Film-base level 200: a gap is too faint below 180; an edge is clear
    // when its side differs from the gap by more than 25.
    StripFar s;
    std::vector<HandGap> hand = {
        HandGap(440, 200.0, 150.0, 175.0),  // sides 1, 2: 50 is clear, 25 is weak
        HandGap(890, 170.0),                // sides 3, 4: too faint
        HandGap(1340, 200.0),               // sides 5, 6: beside the film-base position
        HandGap(1790, 150.0),               // sides 7, 8: too faint, beside it too
    };
    auto gaps = Layout(hand);
    short states[10] = {1, 1, 1, 1, 1, 1, 0, 0, 1, 1};
    ASSERT_EQ(s.far.JudgeFrameState(gaps.data(), 4, 200.0, states), FAR_SUCCESS);
    const short expected[10] = {1, 2, 3, 6, 6, 5, 0, 0, 6, 1};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(states[i], expected[i]) << "side " << i;
}

TEST(FrameState, PositiveFilmGapsAreDark) {
    // Positive film at level 30: too faint above 40; clear beyond 12.
    StripFar s(FILM_KIND_POSITIVE);
    std::vector<HandGap> hand = {HandGap(440, 45.0), HandGap(890, 30.0, 50.0, 42.0)};
    auto gaps = Layout(hand);
    short states[6] = {1, 1, 1, 1, 1, 1};
    ASSERT_EQ(s.far.JudgeFrameState(gaps.data(), 2, 30.0, states), FAR_SUCCESS);
    const short expected[6] = {1, 6, 6, 2, 3, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(states[i], expected[i]) << "side " << i;
}

TEST(FrameState, Refusals) {
    StripFar s;
    std::vector<HandGap> hand = {HandGap(440, 200.0)};
    auto gaps = Layout(hand);
    short states[4] = {1, 1, 1, 1};
    EXPECT_EQ(s.far.JudgeFrameState(gaps.data(), 0, 200.0, states), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.JudgeFrameState(gaps.data(), 1, -0.5, states), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.JudgeFrameState(nullptr, 1, 200.0, states), FAR_NO_MEMORY);
    gaps[0].lChosen = -1;  // a gap without a chosen candidate
    EXPECT_EQ(s.far.JudgeFrameState(gaps.data(), 1, 200.0, states), FAR_BAD_PARAMETER);
    StripFar none(FILM_KIND_NONE);
    EXPECT_EQ(none.far.JudgeFrameState(Layout(hand).data(), 1, 200.0, states), FAR_BAD_PARAMETER);
}

TEST(DividedWeak, AWeakEdgeWhoseGapReachesTheMiddleLevel) {
    struct Case {
        const char *what;
        FilmKind kind;
        double v, leftShade, rightShade;
        long edgeLevel;
        short side1, side2;
    } const cases[] = {
        // Negative: middle levels 200 - 50/2 = 175 and 200 - 10/2 = 195.
        {"negative, edge level 176", FILM_KIND_COLOUR_NEGATIVE, 200.0, 150.0, 190.0, 176, 3, 4},
        {"negative, edge level 175", FILM_KIND_COLOUR_NEGATIVE, 200.0, 150.0, 190.0, 175, 4, 4},
        {"negative, edge level 196", FILM_KIND_COLOUR_NEGATIVE, 200.0, 150.0, 190.0, 196, 3, 3},
        // Positive: middle levels 30 + 40/2 = 50 and 30 + 10/2 = 35.
        {"positive, edge level 50", FILM_KIND_POSITIVE, 30.0, 70.0, 40.0, 50, 4, 4},
        {"positive, edge level 49", FILM_KIND_POSITIVE, 30.0, 70.0, 40.0, 49, 3, 4},
        {"positive, edge level 34", FILM_KIND_POSITIVE, 30.0, 70.0, 40.0, 34, 3, 3},
    };
    for (const Case &c : cases) {
        StripFar s(c.kind);
        std::vector<HandGap> hand = {HandGap(440, c.v, c.leftShade, c.rightShade, c.edgeLevel)};
        auto gaps = Layout(hand);
        short states[4] = {3, 3, 3, 3};  // the outer ends are never weak edges of a gap
        ASSERT_EQ(s.far.DividedWeakAndImpossible(gaps.data(), 4, states), FAR_SUCCESS) << c.what;
        EXPECT_EQ(states[0], 3) << c.what;
        EXPECT_EQ(states[1], c.side1) << c.what;
        EXPECT_EQ(states[2], c.side2) << c.what;
        EXPECT_EQ(states[3], 3) << c.what;
    }
    StripFar s;
    std::vector<HandGap> hand = {HandGap(440, 200.0)};
    short states[2] = {3, 3};
    EXPECT_EQ(s.far.DividedWeakAndImpossible(Layout(hand).data(), 1, states), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.DividedWeakAndImpossible(Layout(hand).data(), 2, states), FAR_SUCCESS);
}

TEST(CompareLayouts, ClearEdgesFirstThenWeakThenLost) {
    struct Case {
        const char *what;
        std::vector<short> a, b;
        bool preferA;
    } const cases[] = {
        {"no clear edge anywhere: set 1", {1, 3, 3, 4, 4, 1}, {1, 4, 3, 3, 3, 1}, true},
        {"set 2 has more clear edges", {1, 2, 3, 3, 3, 1}, {1, 2, 2, 3, 3, 1}, false},
        {"set 1 has more clear edges", {1, 2, 2, 4, 4, 1}, {1, 2, 3, 3, 3, 1}, true},
        {"equal clear, set 1 fewer weak", {1, 2, 4, 4, 7, 1}, {1, 2, 3, 4, 7, 1}, false},
        {"equal clear, set 1 more weak", {1, 2, 3, 3, 7, 1}, {1, 2, 3, 4, 7, 1}, true},
        {"equal clear and weak, set 2 more lost", {1, 2, 3, 5, 1}, {1, 2, 3, 4, 1}, false},
        {"everything equal: set 1", {1, 2, 3, 4, 1}, {1, 4, 3, 2, 1}, true},
        {"set 2 clear alone, different lengths", {1, 3, 3, 1}, {1, 2, 3, 3, 3, 1}, false},
    };
    StripFar s;
    for (const Case &c : cases) {
        std::vector<short> a = c.a, b = c.b;
        bool preferA = !c.preferA;
        ASSERT_EQ(s.far.CompareCandidate1WithCandidate2(a.data(), static_cast<long>(a.size()), b.data(),
                                                        static_cast<long>(b.size()), preferA),
                  FAR_SUCCESS)
            << c.what;
        EXPECT_EQ(preferA, c.preferA) << c.what;
    }
    short x[2] = {2, 2};
    bool preferA = false;
    EXPECT_EQ(s.far.CompareCandidate1WithCandidate2(x, 1, x, 2, preferA), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.CompareCandidate1WithCandidate2(x, 2, nullptr, 2, preferA), FAR_NO_MEMORY);
}

// Three frame positions behind a first gap whose area starts at column 300
// on a negative piece of 1000 x 100 at film-base level 200: frame 0 would
// start at 299 - 330 = -31 and is judged from column 1 to 299, frame 1
// covers 416 to 746 and frame 2 863 to 1193, cut at column 999.
struct BasePiece {
    StripFar s;
    Shade shade{1000, 100, 200};
    std::vector<HandGap> hand = {HandGap(356, 200.0), HandGap(803, 200.0)};
    std::vector<SLIT_AREA_INFO> gaps = Layout(hand);
};

TEST(FilmBaseOrFrame, PositionsOfPlainFilmBaseLowerTheCount) {
    BasePiece p;
    p.shade.columns(0, 0, 0);              // before frame 0's judged columns
    p.shade.paint(500, 700, 10, 90, 80);   // a picture in frame 1
    long k = 3;
    short states[6] = {-1, -1, -1, -1, -1, -1};
    ASSERT_EQ(p.s.far.JudgeFilmBaseOrFrame(p.shade.data(), 1000, 100, p.gaps.data(), k, 200.0, states),
              FAR_SUCCESS);
    EXPECT_EQ(k, 1);
    const short expected[6] = {0, 0, 1, 1, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(states[i], expected[i]) << "side " << i;
}

TEST(FilmBaseOrFrame, ColumnZeroIsNotJudged) {
    // The dark column 0 would make frame 0 more than plain film base.
    BasePiece p;
    p.shade.columns(0, 0, 0);
    long k = 3;
    short states[6];
    ASSERT_EQ(p.s.far.JudgeFilmBaseOrFrame(p.shade.data(), 1000, 100, p.gaps.data(), k, 200.0, states),
              FAR_SUCCESS);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(states[0], 0);
    // Column 1 is.
    BasePiece q;
    q.shade.columns(1, 1, 0);
    k = 3;
    ASSERT_EQ(q.s.far.JudgeFilmBaseOrFrame(q.shade.data(), 1000, 100, q.gaps.data(), k, 200.0, states),
              FAR_SUCCESS);
    EXPECT_EQ(k, 1);
    EXPECT_EQ(states[0], 1);
    EXPECT_EQ(states[1], 1);
}

TEST(FilmBaseOrFrame, Refusals) {
    BasePiece p;
    long k = 1;
    short states[6];
    EXPECT_EQ(p.s.far.JudgeFilmBaseOrFrame(p.shade.data(), 1000, 100, p.gaps.data(), k, 200.0, states),
              FAR_BAD_PARAMETER);
    k = 3;
    EXPECT_EQ(p.s.far.JudgeFilmBaseOrFrame(p.shade.data(), 1000, 100, p.gaps.data(), k, -1.0, states),
              FAR_BAD_PARAMETER);
    EXPECT_EQ(p.s.far.JudgeFilmBaseOrFrame(nullptr, 1000, 100, p.gaps.data(), k, 200.0, states), FAR_NO_MEMORY);
    // A layout that places frames off the piece is refused by the film-base
    // test, not read past the image.
    k = 6;
    short more[12];
    EXPECT_EQ(p.s.far.JudgeFilmBaseOrFrame(p.shade.data(), 1000, 100, p.gaps.data(), k, 200.0, more),
              FAR_BAD_PARAMETER);
}

}  // namespace
