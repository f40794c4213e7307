// Frame edges along a 35 mm strip piece: the levels and zones of the side
// searches, an edge in a zone's film-base profile, edges next to film
// base, edges filled in from the nominal frame length, frames of
// implausible length and the frames written out.

#include <gtest/gtest.h>

#include "Strip2Support.h"

namespace {

using namespace strip2;

TEST(SideLevels, FromTheChosenShadesAndTheSideStates) {
    StripFar s;
    std::vector<HandGap> hand = {HandGap(440, 200.7, 120.0, 150.0), HandGap(890, 210.0)};
    auto gaps = Layout(hand);
    short states[6] = {1, 3, 4, 2, 5, 1};
    long thr[6];
    ASSERT_EQ(s.far.SetThresholdDetectFrame(gaps.data(), 6, thr, states), FAR_SUCCESS);
    // Negative film: the frame-state delta 25 is taken off; a weak side sits
    // half way between gap and side: 200.7 - (200.7 - 120) / 2 = 160.35.
    const long expected[6] = {175, 160, -1, 185, -1, 185};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(thr[i], expected[i]) << "side " << i;

    StripFar p(FILM_KIND_POSITIVE);
    std::vector<HandGap> dark = {HandGap(440, 30.0, 70.0, 50.0), HandGap(890, 20.0)};
    auto darkGaps = Layout(dark);
    short pStates[6] = {0, 3, 3, 7, 6, 1};
    ASSERT_EQ(p.far.SetThresholdDetectFrame(darkGaps.data(), 6, thr, pStates), FAR_SUCCESS);
    const long pExpected[6] = {-1, 50, 40, 32, -1, 32};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(thr[i], pExpected[i]) << "positive side " << i;

    // One frame has no gap to take a level from.
    EXPECT_EQ(s.far.SetThresholdDetectFrame(gaps.data(), 2, thr, states), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.SetThresholdDetectFrame(gaps.data(), 6, nullptr, states), FAR_NO_MEMORY);
}

TEST(SideZones, BesideTheChosenCandidate) {
    // The zone is px(1 mm) + gap maximum = 12 + 35 = 47 columns wide and
    // reaches half a candidate (3 columns) into the chosen one.
    StripFar s;
    HandGap gap(440, 200.0);
    MYRECT zone{};
    ASSERT_EQ(s.far.SetAreaForDetectFrame(&zone, 1, 47, gap.g), FAR_SUCCESS);
    EXPECT_EQ(zone.lLeft, 396);
    EXPECT_EQ(zone.lRight, 442);
    EXPECT_EQ(zone.lTop, 10);
    EXPECT_EQ(zone.lBottom, 90);
    ASSERT_EQ(s.far.SetAreaForDetectFrame(&zone, 2, 47, gap.g), FAR_SUCCESS);
    EXPECT_EQ(zone.lLeft, 443);
    EXPECT_EQ(zone.lRight, 489);
    EXPECT_EQ(s.far.SetAreaForDetectFrame(&zone, 1, 0, gap.g), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.SetAreaForDetectFrame(&zone, -1, 47, gap.g), FAR_BAD_PARAMETER);
}

TEST(FramePosition, TheEdgeBetweenPictureAndFilmBase) {
    // A zone of 20 columns from column 100 over 100 rows; a profile entry
    // counts film-base pixels, so more than 95 of 100 is a base column.
    struct Case {
        const char *what;
        long side;
        long firstHalf, secondHalf;  // profile of columns 0-9 and 10-19
        short state;
        long position;
    } const cases[] = {
        {"right side: picture then base", 1, 0, 100, 7, 108},
        {"left side: base then picture", 2, 100, 0, 7, 109},
        {"96 % is base, 95 % is picture", 1, 95, 96, 7, 108},
        {"95 % is no base", 1, 0, 95, 4, -1},
        {"right side sees no picture end", 1, 100, 0, 4, -1},
    };
    StripFar s;
    for (const Case &c : cases) {
        long profile[20];
        for (int x = 0; x < 20; ++x) profile[x] = x < 10 ? c.firstHalf : c.secondHalf;
        long position = -1;
        short state = 3;
        ASSERT_EQ(s.far.DetectFramePosition(MYRECT{10, 109, 100, 119}, profile, position, c.side, state), FAR_SUCCESS)
            << c.what;
        EXPECT_EQ(state, c.state) << c.what;
        EXPECT_EQ(position, c.position) << c.what;
    }
    long profile[3] = {0, 100, 100};
    long position = -1;
    short state = 3;
    ASSERT_EQ(s.far.DetectFramePosition(MYRECT{0, 9, 0, 2}, profile, position, 1, state), FAR_SUCCESS);
    EXPECT_EQ(state, 4);
    EXPECT_EQ(s.far.DetectFramePosition(MYRECT{0, 9, 5, 2}, profile, position, 1, state), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.DetectFramePosition(MYRECT{0, 9, 0, 2}, nullptr, position, 1, state), FAR_NO_MEMORY);
}

TEST(InteriorEdges, ZonesPastThePieceAreClippedToIt) {
    // A negative piece of 200 columns: picture (80) in columns 0 to 5,
    // film base (200) after. The gap's chosen candidate starts at column
    // 10, so the right side's zone would start at 12 + 1 - 47 = -34.
    StripFar s;
    Shade shade(200, 100, 200);
    shade.columns(0, 5, 80);
    std::vector<HandGap> hand = {HandGap(10, 200.0)};
    auto gaps = Layout(hand);
    long left[2] = {-1, -1}, right[2] = {-1, -1};
    long thr[4] = {-1, 175, -1, -1};
    short states[4] = {1, 2, 2, 1};
    ASSERT_EQ(s.far.DetectStripExcludedFirstAndLast(shade.data(), 200, 100, left, right, gaps.data(), 1, 2, thr,
                                                    states),
              FAR_SUCCESS);
    EXPECT_EQ(states[1], 7);
    EXPECT_EQ(right[0], 4);  // picture ends at 5: the edge is one column before
    // A gap beyond the piece's end leaves its side without a zone.
    std::vector<HandGap> far = {HandGap(400, 200.0)};
    auto farGaps = Layout(far);
    short farStates[4] = {1, 2, 2, 1};
    long farThr[4] = {-1, 175, 175, -1};
    ASSERT_EQ(s.far.DetectStripExcludedFirstAndLast(shade.data(), 200, 100, left, right, farGaps.data(), 1, 2,
                                                    farThr, farStates),
              FAR_SUCCESS);
    EXPECT_EQ(farStates[1], 4);
    EXPECT_EQ(farStates[2], 4);
    EXPECT_EQ(s.far.DetectStripExcludedFirstAndLast(shade.data(), 200, 100, left, right, gaps.data(), 0, 2, thr,
                                                    states),
              FAR_BAD_PARAMETER);
}

TEST(NextToFilmBase, AGapWhoseLeftNeighbourhoodIsFilmBase) {
    // Negative piece: film base (200) up to column 519, picture (80) from
    // 520. Both sides of the gap are weak; the zone left of its area (266
    // to 383) is plain film base, so the frame after the gap is searched
    // again from its chosen candidate (440 on) and begins at 520.
    StripFar s;
    Shade shade(1000, 100, 200);
    shade.columns(520, 999, 80);
    std::vector<HandGap> hand = {HandGap(440, 200.0)};
    auto gaps = Layout(hand);
    short states[4] = {1, 4, 4, 1};
    long left[2] = {-1, -1}, right[2] = {-1, -1};
    ASSERT_EQ(s.far.DetectStripNextFilmBase(shade.data(), 1000, 100, gaps.data(), 1, states, left, right),
              FAR_SUCCESS);
    EXPECT_EQ(states[1], 4);
    EXPECT_EQ(states[2], 7);
    EXPECT_EQ(left[1], 519);
    EXPECT_EQ(right[0], -1);
}

TEST(NextToFilmBase, MeanShadeEdgeInAZone) {
    struct Case {
        const char *what;
        bool fromLeft;
        bool pictureFirst;  // picture in columns 100-119, base in 120-139
        short stateIn, stateOut;
        long position;
    } const cases[] = {
        {"a frame begins", true, false, 5, 7, 119},
        {"a frame ends", false, true, 5, 7, 118},
        {"no beginning found", true, true, 5, 4, -1},
        {"a state other than 5 stays", false, false, 3, 3, -1},
    };
    for (const Case &c : cases) {
        StripFar s;
        Shade shade(200, 100, 200);
        shade.columns(c.pictureFirst ? 100 : 120, c.pictureFirst ? 119 : 139, 80);
        long position = -1;
        short state = c.stateIn;
        ASSERT_EQ(s.far.DoDetectStripNextFilmBase(shade.data(), 200, 100, MYRECT{10, 90, 100, 139}, 190.0, position,
                                                  state, c.fromLeft),
                  FAR_SUCCESS)
            << c.what;
        EXPECT_EQ(state, c.stateOut) << c.what;
        EXPECT_EQ(position, c.position) << c.what;
    }
    StripFar s;
    Shade shade(200, 100, 200);
    long position = 0;
    short state = 5;
    EXPECT_EQ(s.far.DoDetectStripNextFilmBase(shade.data(), 200, 100, MYRECT{10, 90, 150, 200}, 190.0, position,
                                              state, true),
              FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.DoDetectStripNextFilmBase(shade.data(), 200, 100, MYRECT{10, 90, 150, 140}, 190.0, position,
                                              state, true),
              FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.DoDetectStripNextFilmBase(shade.data(), 200, 100, MYRECT{10, 90, 100, 139}, -1.0, position,
                                              state, true),
              FAR_BAD_PARAMETER);
}

TEST(NearestDistance, TheEntryWhoseDistanceIsNearestTheFrameLength) {
    StripFar s;
    long out = 0;
    long list[2] = {405, 10};  // 30 and 425 columns before column 435
    ASSERT_EQ(s.far.GetPointA_NearestC_DistanceBetweenAandB(list, 435, 425, 2, out), FAR_SUCCESS);
    EXPECT_EQ(out, 10);
    long tie[2] = {75, 925};  // both 425 from column 500: the first
    ASSERT_EQ(s.far.GetPointA_NearestC_DistanceBetweenAandB(tie, 500, 425, 2, out), FAR_SUCCESS);
    EXPECT_EQ(out, 75);
    ASSERT_EQ(s.far.GetPointA_NearestC_DistanceBetweenAandB(list, 435, 425, 1, out), FAR_SUCCESS);
    EXPECT_EQ(out, 405);
    EXPECT_EQ(s.far.GetPointA_NearestC_DistanceBetweenAandB(list, 435, 425, 0, out), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.GetPointA_NearestC_DistanceBetweenAandB(nullptr, 435, 425, 1, out), FAR_NO_MEMORY);
}

// Three frames on a piece of 1400 columns with chosen gap candidates at
// 440 to 445 and 890 to 895 (candidate width 6).
struct FixedCase {
    const char *what;
    std::vector<short> states;
    std::vector<long> left, right;
    std::vector<long> posL;
    std::vector<long> wantLeft, wantRight;
    std::vector<short> wantStates;
};

TEST(FixedLength, MissingEdgesFromTheNominalFrameLength) {
    const FixedCase cases[] = {
        // Both sides of the middle frame weak: from the gaps, 445 + 6 - 1
        // and 890 + 1 - 6; the outer ends from the frame length 425.
        {"middle frame between two gaps", {7, 7, 4, 4, 7, 7}, {10, -1, 900}, {434, -1, -1}, {},
         {10, 450, 900}, {434, 885, 1324}, {7, 7, 7, 7, 7, 7}},
        {"middle frame with its right edge found", {7, 7, 4, 7, 7, 7}, {10, -1, 900}, {434, 880, 1324}, {},
         {10, 456, 900}, {434, 880, 1324}, {7, 7, 7, 7, 7, 7}},
        {"middle frame with its left edge found", {7, 7, 7, 4, 7, 7}, {10, 450, 900}, {434, -1, 1324}, {},
         {10, 450, 900}, {434, 874, 1324}, {7, 7, 7, 7, 7, 7}},
        // First frame without its right edge: 440 + 1 - 6 = 435; of the end
        // candidates 3 (433 long) and 50 (386) the first is nearer 425.
        {"first frame from an end candidate", {1, 4, 7, 7, 7, 7}, {-1, 450, 900}, {-1, 874, 1324}, {3, 50},
         {3, 450, 900}, {435, 874, 1324}, {1, 7, 7, 7, 7, 7}},
        // Neither candidate gives a frame of 402 to 449, and the frame after
        // is film base: the first candidate is taken.
        {"first frame before film base", {1, 4, 0, 0, 7, 7}, {-1, -1, 900}, {-1, -1, 1324}, {100, 200},
         {100, -1, 900}, {435, -1, 1324}, {7, 7, 0, 0, 7, 7}},
        // The left end lies off the strip and the frame is 2 mm short of the
        // minimum (378 columns from column 0): exactly F columns from 0.
        {"first frame off the strip", {7, 7, 7, 7, 7, 7}, {-1, 450, 900}, {377, 874, 1324}, {-20},
         {0, 450, 900}, {424, 874, 1324}, {7, 7, 7, 7, 7, 7}},
        // ... unless that runs into the next frame: it then ends a nominal
        // gap before it.
        {"first frame off the strip, next frame close", {7, 7, 7, 7, 7, 7}, {-1, 420, 900}, {377, 874, 1324},
         {-20}, {0, 420, 900}, {397, 874, 1324}, {7, 7, 7, 7, 7, 7}},
        // The last frame runs past column 1399 and is 377 long up to it.
        {"last frame off the strip", {7, 7, 7, 7, 7, 7}, {10, 450, 1023}, {434, 885, -1}, {},
         {10, 450, 975}, {434, 885, 1399}, {7, 7, 7, 7, 7, 7}},
        {"a film-base position keeps no edges", {7, 7, 0, 0, 7, 7}, {10, -1, 900}, {434, -1, -1}, {},
         {10, -1, 900}, {434, -1, 1324}, {7, 7, 0, 0, 7, 7}},
        // A side that faced a too faint gap is searched no more: it becomes
        // weak, and the frame's length stays the nominal one.
        {"a faint side", {7, 7, 6, 7, 7, 7}, {10, -1, 900}, {434, 880, 1324}, {},
         {10, 456, 900}, {434, 880, 1324}, {7, 7, 7, 7, 7, 7}},
    };
    for (const FixedCase &c : cases) {
        StripFar s;
        std::vector<HandGap> hand = {HandGap(440, 200.0), HandGap(890, 200.0)};
        auto gaps = Layout(hand);
        std::vector<short> states = c.states;
        std::vector<long> left = c.left, right = c.right, posL = c.posL;
        posL.resize(10, -1);
        long posR[10] = {};
        ASSERT_EQ(s.far.DetectStripUsedFixedLength(1400, gaps.data(), left.data(), right.data(), 3, states.data(),
                                                   posL.data(), static_cast<long>(c.posL.size()), posR, 0),
                  FAR_SUCCESS)
            << c.what;
        for (int f = 0; f < 3; ++f) {
            EXPECT_EQ(left[f], c.wantLeft[f]) << c.what << " frame " << f;
            EXPECT_EQ(right[f], c.wantRight[f]) << c.what << " frame " << f;
        }
        for (int i = 0; i < 6; ++i) EXPECT_EQ(states[i], c.wantStates[i]) << c.what << " side " << i;
    }
}

TEST(FixedLength, Refusals) {
    StripFar s;
    std::vector<HandGap> hand = {HandGap(440, 200.0)};
    auto gaps = Layout(hand);
    short states[4] = {7, 7, 7, 7};
    long left[2] = {}, right[2] = {}, pos[10] = {};
    EXPECT_EQ(s.far.DetectStripUsedFixedLength(1400, gaps.data(), left, right, 1, states, pos, 0, pos, 0),
              FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.DetectStripUsedFixedLength(1400, gaps.data(), left, right, 2, states, pos, -1, pos, 0),
              FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.DetectStripUsedFixedLength(0, gaps.data(), left, right, 2, states, pos, 0, pos, 0),
              FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.DetectStripUsedFixedLength(1400, nullptr, left, right, 2, states, pos, 0, pos, 0),
              FAR_NO_MEMORY);
    gaps[0].lChosen = 3;  // no such candidate
    EXPECT_EQ(s.far.DetectStripUsedFixedLength(1400, gaps.data(), left, right, 2, states, pos, 0, pos, 0),
              FAR_BAD_PARAMETER);
}

struct SizeCase {
    const char *what;
    long k, w;
    std::vector<short> states;
    std::vector<long> left, right;
    std::vector<long> wantLeft, wantRight;
    long wantFound;
};

TEST(FrameSize, ImplausibleLengthsAreCorrectedFromTheEdgeThatWasFound) {
    const SizeCase cases[] = {
        // The middle frame runs 450 to 1000 (551 columns): its left edge was
        // found, its right one not; it keeps the left edge.
        {"middle frame, left edge found", 3, 1400, {7, 4, 7, 4, 7, 7}, {10, 450, 900}, {434, 1000, 1324},
         {10, 450, 900}, {434, 874, 1324}, 3},
        {"middle frame, right edge found", 3, 1400, {7, 7, 4, 7, 7, 7}, {10, 300, 900}, {434, 880, 1324},
         {10, 456, 900}, {434, 880, 1324}, 3},
        // The first frame (0 to 470) keeps its found right edge, although
        // the next frame's left edge was not found.
        {"first frame", 3, 1400, {4, 7, 4, 7, 7, 7}, {0, 450, 900}, {470, 874, 1324}, {46, 450, 900},
         {470, 874, 1324}, 3},
        // The last frame (900 to 1399) keeps its found left edge.
        {"last frame", 3, 1400, {7, 7, 7, 4, 7, 4}, {10, 450, 900}, {434, 874, 1399}, {10, 450, 900},
         {434, 874, 1324}, 3},
        // 300 columns with no edge found: below 0.8 x 402 = 321.6, dropped.
        {"too short", 3, 1400, {7, 7, 4, 4, 7, 7}, {10, 500, 900}, {434, 799, 1324}, {10, -1, 900},
         {434, -1, 1324}, 2},
        // 322 columns is just long enough to stay.
        {"short but kept", 3, 1400, {7, 7, 4, 4, 7, 7}, {10, 500, 900}, {434, 821, 1324}, {10, 500, 900},
         {434, 821, 1324}, 3},
        // Frames 1 and 2 overlap (880 >= 870): both rebuilt at 425 columns
        // from their outer edges.
        {"overlapping neighbours", 4, 1800, {7, 7, 7, 7, 7, 7, 7, 7}, {0, 450, 870, 1320}, {424, 880, 1300, 1744},
         {0, 450, 876, 1320}, {424, 874, 1300, 1744}, 4},
        {"a frame without edges stays so", 3, 1400, {7, 7, 0, 0, 7, 7}, {10, -1, 900}, {434, -1, 1324},
         {10, -1, 900}, {434, -1, 1324}, 2},
    };
    for (const SizeCase &c : cases) {
        StripFar s;
        std::vector<short> states = c.states;
        std::vector<long> left = c.left, right = c.right;
        long found = c.wantFound == 2 && c.left[1] == -1 ? 2 : c.k;
        ASSERT_EQ(s.far.CheckFrameSize(c.w, 100, c.k, states.data(), &found, left.data(), right.data()), FAR_SUCCESS)
            << c.what;
        EXPECT_EQ(found, c.wantFound) << c.what;
        for (long f = 0; f < c.k; ++f) {
            EXPECT_EQ(left[f], c.wantLeft[f]) << c.what << " frame " << f;
            EXPECT_EQ(right[f], c.wantRight[f]) << c.what << " frame " << f;
        }
    }
    StripFar s;
    short states[2] = {7, 7};
    long found = 1, left[1] = {0}, right[1] = {424};
    EXPECT_EQ(s.far.CheckFrameSize(1400, 100, 1, states, &found, left, right), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.CheckFrameSize(1400, 100, 2, states, &found, nullptr, right), FAR_NO_MEMORY);
}

TEST(HorizontalPosition, FramesWithEdgesAreWrittenAndTheirCountMustAgree) {
    StripFar s;
    long left[3] = {10, -1, 900}, right[3] = {434, -1, 1324};
    LOCATION_DATA frames[3];
    for (LOCATION_DATA &f : frames) f.lLeft = f.lWidth = f.lRectWidth = -1;
    ASSERT_EQ(s.far.SetSlitHorizontalPosition(frames, left, right, 3, 2), FAR_SUCCESS);
    EXPECT_EQ(frames[0].lLeft, 10);
    EXPECT_EQ(frames[0].lWidth, 425);
    EXPECT_EQ(frames[0].lRectWidth, 425);
    EXPECT_EQ(frames[1].lLeft, 900);
    EXPECT_EQ(frames[1].lWidth, 425);
    EXPECT_EQ(frames[2].lLeft, -1);
    // Three frames counted, two with edges: the count does not agree.
    EXPECT_EQ(s.far.SetSlitHorizontalPosition(frames, left, right, 3, 3), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.SetSlitHorizontalPosition(frames, left, right, 3, 1), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.SetSlitHorizontalPosition(frames, left, right, 3, -1), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.SetSlitHorizontalPosition(frames, left, right, 1, 1), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.SetSlitHorizontalPosition(nullptr, left, right, 3, 2), FAR_NO_MEMORY);
}

}  // namespace

namespace {

using namespace strip2;

TEST(BlankFrameBetweenFaintGaps, StaysBlankThroughTheEdgeSteps) {
    // Three positions, the middle one plain film base (found 2), between two
    // gaps too faint to be gaps (170 < 200 - 20). Its sides stay 0, it gets
    // no edges, and the two frames written agree with the count.
    StripFar s;
    std::vector<HandGap> hand = {HandGap(440, 170.0), HandGap(890, 170.0)};
    auto gaps = Layout(hand);
    short states[6] = {1, 1, 0, 0, 1, 1};
    ASSERT_EQ(s.far.JudgeFrameState(gaps.data(), 2, 200.0, states), FAR_SUCCESS);
    const short judged[6] = {1, 6, 0, 0, 6, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(states[i], judged[i]) << "side " << i;
    long left[3] = {10, -1, 900}, right[3] = {434, -1, 1324}, pos[10] = {};
    long found = 2;
    ASSERT_EQ(s.far.DetectStripUsedFixedLength(1400, gaps.data(), left, right, 3, states, pos, 0, pos, 0),
              FAR_SUCCESS);
    EXPECT_EQ(left[1], -1);
    EXPECT_EQ(right[1], -1);
    ASSERT_EQ(s.far.CheckFrameSize(1400, 100, 3, states, &found, left, right), FAR_SUCCESS);
    EXPECT_EQ(found, 2);
    LOCATION_DATA frames[3];
    ASSERT_EQ(s.far.SetSlitHorizontalPosition(frames, left, right, 3, found), FAR_SUCCESS);
    EXPECT_EQ(frames[0].lLeft, 10);
    EXPECT_EQ(frames[1].lLeft, 900);
}

TEST(EmptyZones, AMeanOverNoRowsIsRefusedNotTakenAsZero) {
    // A gap whose search area has its bottom row above its top row: its
    // candidates and side zones hold no sample. Positive film would take a
    // mean of 0 for the darkest gap; the search refuses instead.
    StripFar s(FILM_KIND_POSITIVE);
    Shade shade(1000, 100, 150);
    HandGap gap(440, 30.0, 1.5, 2.5);
    gap.g.rcArea.lTop = 60;
    gap.g.rcArea.lBottom = 40;
    EXPECT_EQ(s.far.GetShadeBothSides(shade.data(), 1000, 100, gap.g), FAR_BAD_PARAMETER);
    EXPECT_EQ(gap.g.dLeftShade, 1.5);
    EXPECT_EQ(gap.g.dRightShade, 2.5);
    SLIT_AREA_INFO gaps[1]{};
    ASSERT_EQ(s.far.InitSlitAreaInfo(gaps, 1), FAR_SUCCESS);
    gaps[0].rcArea = MYRECT{60, 40, 377, 494};
    EXPECT_EQ(s.far.GetDataSlitAreaInfo(shade.data(), 1000, 100, gaps, 1, -1), FAR_BAD_PARAMETER);
    EXPECT_EQ(gaps[0].lChosen, -1);
    s.far.MemoryFreeSlitAreaInfo(gaps, 1);
}

}  // namespace
