// Degenerate and hostile inputs through the several-frame search of 35 mm
// strip pieces and its parts: tiny and very long shade images, every film
// kind, frame and gap sizes that are zero, negative, huge or not a number,
// frame counts and points at and beyond their limits, layouts without
// chosen candidates; and whole strip-holder previews in every pixel order
// with padded strides, short and long windows and windows off the preview.
// Each call must answer a defined code and touch nothing outside its
// buffers (the sanitizer build checks the latter).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "Strip2Support.h"
#include "strip/StripFixtures.h"

namespace {

using namespace strip2;

// A frame count whose two side states per frame overflow a size.
constexpr long kHugeCount = std::numeric_limits<long>::max() / 2 + 1;

// Membership in this set is the verdict most checks below rest on: a refusal passes as well as a
// success, and only a code outside these five fails.
const std::set<FAR_RESULT> kDefined = {FAR_SUCCESS, FAR_NO_MEMORY, FAR_NOT_FOUND, FAR_BAD_PARAMETER,
                                       FAR_WINDOW_MISMATCH};

// One set of frame and gap sizes; the tests copy v[0] to v[5] in order into m_dFrameSepSizes.
struct Sizes {
    const char *what;
    double v[6];
};

// The first row is the ordinary one, where 449 is 425 plus the gap of 24. Not-a-number entries
// need a row of their own because every ordered comparison with them is false, so a range check
// can let them through where a zero or negative size is caught.
const Sizes kSizeSets[] = {
    {"300 dpi", {402, 425, 449, 12, 24, 35}},
    {"zero", {0, 0, 0, 0, 0, 0}},
    {"negative", {-402, -425, -449, -12, -24, -35}},
    {"not a number",
     {std::nan(""), std::nan(""), std::nan(""), std::nan(""), std::nan(""), std::nan("")}},
    {"huge", {1e300, 1e300, 1e300, 1e300, 1e300, 1e300}},
    {"tiny gaps", {402, 425, 449, 2, 2, 2}},
    {"one-pixel frames", {1, 1, 1, 1, 1, 1}},
};

// A shade image of frames and gaps with seeded noise, as a piece of film
// would give; levels stay within 0 to 255 as every shade image does.
std::vector<long> NoisyShade(long w, long h, uint32_t seed) {
    // The generator repeats its sequence for a given seed, but the distribution's mapping is left
    // to the standard library, so pixel values may differ between libraries.
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> noise(-20, 20);
    std::vector<long> v(static_cast<size_t>(w * h));
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            // Columns 0 to 23 of each 449 are gap, the rest picture, so an image narrower than 24
            // columns is all gap. Noise of 20 either way gives 105 to 145 against 24 to 64, so the
            // two never overlap.
            const long base = (x % 449) < 24 ? 125 : 44;
            long s = base + noise(gen);
            if (seed % 5 == 0 && x % 97 == 0) s = 255;
            v[static_cast<size_t>(y * w + x)] = std::clamp(s, 0L, 255L);
        }
    }
    return v;
}

TEST(Strip2Sweep, SeveralFrameSearchOnHostileShadeImages) {
    const long dims[][2] = {{1, 1}, {2, 3}, {30, 19}, {30, 100}, {500, 10}, {1000, 100}, {2820, 298}, {4000, 4}};
    uint32_t seed = 7;
    for (const auto &d : dims) {
        const long w = d[0], h = d[1];
        // The image is built once per size and copied for each call, because the search gets a
        // writable pointer and must not see what an earlier call left behind.
        const std::vector<long> noisy = NoisyShade(w, h, ++seed);
        for (const Sizes &sizes : kSizeSets) {
            for (FilmKind kind : {FILM_KIND_NONE, FILM_KIND_COLOUR_NEGATIVE, FILM_KIND_POSITIVE,
                                  FILM_KIND_POSITIVE_MOUNTED}) {
                // Twice kHugeCount is one more than the largest long, while maxFrames + 1 in the
                // next loop still fits.
                for (long maxFrames : {-1L, 1L, 2L, 6L, 40L, kHugeCount}) {
                    for (long n : {0L, 2L, maxFrames + 1}) {
                        StripFar s(kind);
                        for (int i = 0; i < 6; ++i) s.far.m_dFrameSepSizes[i] = sizes.v[i];
                        // The seed rises by one per call, and one image gets 7 * 4 * 6 * 3 = 504
                        // calls, so every level from 0 to 255 is tried on each image.
                        s.far.m_sLevelThreshold = static_cast<int16_t>(++seed % 256);
                        std::vector<long> shade = noisy;
                        // A count whose state array would not fit in memory is
                        // refused before any frame is written.
                        const long capacity = maxFrames > 0 && maxFrames <= 40 ? maxFrames : 1;
                        // For limits of 1, 2, 6 and 40 the buffer has exactly that many entries,
                        // so a frame too many is written past its end, where the sanitizer build
                        // notices it.
                        std::vector<LOCATION_DATA> frames(static_cast<size_t>(capacity));
                        long found = -7;
                        const FAR_RESULT r =
                            s.far.DetectStrip_Num2Up(shade.data(), w, h, n, maxFrames, frames.data(), &found);
                        ASSERT_TRUE(kDefined.count(r)) << r << " " << sizes.what << " " << w << "x" << h;
                        if (r != FAR_SUCCESS) continue;
                        // This has to stop the test rather than just record a failure, since the
                        // loop below would otherwise read beyond the frames buffer.
                        ASSERT_LE(found, maxFrames) << sizes.what;
                        for (long f = 0; f < found; ++f) {
                            EXPECT_GE(frames[f].lLeft, 0) << sizes.what << " " << w << "x" << h;
                            // Left plus width is the column after the frame, so it may equal w.
                            EXPECT_LE(frames[f].lLeft + frames[f].lWidth, w) << sizes.what << " " << w << "x" << h;
                        }
                    }
                }
            }
        }
    }
}

TEST(Strip2Sweep, LayoutPartsAtTheirLimits) {
    // A quarter of the largest long keeps w + 1 in range here, while w times the height of 100
    // would no longer fit.
    const long big = std::numeric_limits<long>::max() / 4;
    for (const Sizes &sizes : kSizeSets) {
        StripFar s;
        for (int i = 0; i < 6; ++i) s.far.m_dFrameSepSizes[i] = sizes.v[i];
        for (long w : {1L, 118L, 1000L, 100000L, big}) {
            // Valid columns are 0 to w - 1; the points sit on both ends, just outside them, and in
            // the middle. For w = 1 several of them coincide.
            for (long p : {-5L, -1L, 0L, 1L, w / 2, w - 1, w, w + 1}) {
                for (long maxFrames : {0L, 2L, 6L}) {
                    MYRECT areas[6];
                    long count = -1;
                    const FAR_RESULT r = s.far.SetSlitAreaBasedPoint(w, 100, maxFrames, p, areas, count);
                    ASSERT_TRUE(kDefined.count(r)) << sizes.what;
                    if (r == FAR_SUCCESS) {
                        EXPECT_GE(count, 1);
                        // Gaps lie between frames, so there is at least one and always fewer than
                        // frames. With maxFrames 0 no count can meet both checks, which means
                        // success itself is a failure there.
                        EXPECT_LT(count, maxFrames);
                    }
                    SLIT_AREA_INFO gaps[6]{};
                    const FAR_RESULT q = s.far.SetSlitArea(w, 100, maxFrames, p, gaps, count);
                    ASSERT_TRUE(kDefined.count(q)) << sizes.what;
                }
            }
        }
        // Layouts without chosen candidates, fed to every step that reads
        // one.
        SLIT_AREA_INFO gaps[3]{};
        const FAR_RESULT init = s.far.InitSlitAreaInfo(gaps, 3);
        ASSERT_TRUE(kDefined.count(init)) << sizes.what;
        Shade shade(1000, 100, 125);
        // Three gaps bound four frames, hence four left and right edges and two side states per
        // frame. An edge of -1 stands for one not set.
        short states[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        long left[4] = {-1, -1, -1, -1}, right[4] = {-1, -1, -1, -1}, pos[10] = {};
        long found = 4, thr[8];
        bool flag = false;
        // Rows come first, then columns, with both ends included: 0 to 99 and 0 to 999 cover the
        // 1000 x 100 image.
        MYRECT area{0, 99, 0, 999};
        // A braced list is evaluated from left to right, so the calls run in this order and each
        // works on the states, edges and found count left by those before it. Reordering them
        // changes what is tested.
        std::vector<FAR_RESULT> codes = {
            s.far.GetDataSlitAreaInfo(shade.data(), 1000, 100, gaps, 3, -1),
            s.far.JudgeFrameState(gaps, 3, 125.0, states),
            s.far.DividedWeakAndImpossible(gaps, 8, states),
            s.far.SetThresholdDetectFrame(gaps, 8, thr, states),
            s.far.DetectStripNextFilmBase(shade.data(), 1000, 100, gaps, 3, states, left, right),
            s.far.DetectStripUsedFixedLength(1000, gaps, left, right, 4, states, pos, 10, pos, 10),
            s.far.DetectStrip_Horizontal(shade.data(), 1000, 100, gaps, left, right, 4, 4, &found, states),
            s.far.CheckPointInCandidate1(shade.data(), 1000, 100, gaps, 3, 400, flag),
            s.far.JudgeInsertSideFrameInRange(gaps, 3, gaps, 3, 0, 999, flag),
            s.far.CheckSlitCount(1000, 100, gaps, 3, gaps, 3, &area),
            s.far.JudgeFilmBaseOrFrame(shade.data(), 1000, 100, gaps, found, 125.0, states),
            s.far.GetShadeBothSides(shade.data(), 1000, 100, gaps[0]),
        };
        // Failures are only recorded here, so every code gets reported and the release below is
        // still reached.
        for (FAR_RESULT c : codes) EXPECT_TRUE(kDefined.count(c)) << c << " " << sizes.what;
        // Only gaps that were set up successfully are handed back.
        if (init == FAR_SUCCESS) s.far.MemoryFreeSlitAreaInfo(gaps, 3);
    }
}

TEST(Strip2Sweep, EdgeStepsWithEdgesAndCountsAtTheirLimits) {
    StripFar s;
    std::vector<HandGap> hand = {HandGap(0, 125.0), HandGap(500, 125.0), HandGap(999, 125.0)};
    auto gaps = Layout(hand);
    // The values straddle both ends of the valid range 0 to 999 and go far beyond them; -1 is also
    // the mark of an unset edge.
    const long edges[] = {-1000, -1, 0, 1, 499, 998, 999, 1000, 5000};
    for (long e0 : edges) {
        for (long e1 : edges) {
            // State 0 is film base, 3 a weak edge, 4 a weak edge whose gap reaches the middle
            // level and 6 a gap too faint; -1 is no state at all.
            for (short st : {short{0}, short{1}, short{3}, short{4}, short{5}, short{6}, short{7}, short{-1}}) {
                short states[8] = {st, st, 7, st, 4, 6, st, 1};
                // Frames 0 and 3 have both edges, reversed whenever e0 exceeds e1; frame 1 lacks
                // its right edge and frame 2 its left one.
                long left[4] = {e0, e1, -1, e0}, right[4] = {e1, -1, e0, e1};
                long pos[10] = {e0, e1, -5, 5000, 0, 0, 0, 0, 0, 0};
                long found = 4;
                // The same array serves as both position lists, with a count of 4, so only e0, e1,
                // -5 and 5000 are offered. The calls that follow take the edges as this one leaves
                // them.
                FAR_RESULT r = s.far.DetectStripUsedFixedLength(1000, gaps.data(), left, right, 4, states, pos, 4,
                                                                pos, 4);
                ASSERT_TRUE(kDefined.count(r));
                r = s.far.CheckFrameSize(1000, 100, 4, states, &found, left, right);
                ASSERT_TRUE(kDefined.count(r));
                // CheckFrameSize may change the count, and the next call is given the result.
                EXPECT_GE(found, 0);
                LOCATION_DATA frames[4];
                r = s.far.SetSlitHorizontalPosition(frames, left, right, 4, found);
                ASSERT_TRUE(kDefined.count(r));
                Shade shade(1000, 100, 125);
                long thr[8] = {-1, 100, 100, 100, 100, 100, 100, -1};
                r = s.far.DetectStripExcludedFirstAndLast(shade.data(), 1000, 100, left, right, gaps.data(), 3, 4,
                                                          thr, states);
                ASSERT_TRUE(kDefined.count(r));
                // A fresh count is used because found may have been lowered above.
                long f2 = 4;
                r = s.far.DetectStrip_Horizontal(shade.data(), 1000, 100, gaps.data(), left, right, 4, 4, &f2,
                                                 states);
                ASSERT_TRUE(kDefined.count(r));
                if (r == FAR_SUCCESS) {
                    for (int f = 0; f < 4; ++f) {
                        if (left[f] == -1) continue;
                        EXPECT_GE(left[f], 0);
                        // The right edge is the frame's last column, so its limit is 999, not the
                        // width of 1000.
                        EXPECT_LE(right[f], 999);
                    }
                }
            }
        }
    }
}

TEST(Strip2Sweep, WholeStripHolderPreviews) {
    // Windows of every length from none to longer than the preview, at the
    // preview's edges and beyond them, in every pixel order with padding.
    struct Window {
        // Sizes are given along and across the strip, so a vertical window has its long side down
        // the preview.
        long left, top, along, across;
        bool vertical;
    } const windows[] = {
        {60, 50, 2900, 300, false}, {60, 50, 2900, 300, true}, {0, 0, 1000, 300, false},
        {60, 50, 449, 300, false},  {60, 50, 900, 2, false},   {60, 50, 5, 300, false},
        {60, 50, 0, 0, false},
    };
    uint32_t seed = 3;
    for (uint16_t order : kAllOrders) {
        for (const Window &w : windows) {
            for (FilmKind kind : {FILM_KIND_COLOUR_NEGATIVE, FILM_KIND_MONO_NEGATIVE, FILM_KIND_POSITIVE}) {
                StripWindow sw{w.left, w.top, w.along, w.across, w.vertical};
                // The padding goes through 0, 2 and 4: seed 3 gives 0, seed 4 gives 2, seed 5
                // gives 4. The seed only advances when a window is drawn.
                FilmPreview p = HolderPreview({sw}, order, static_cast<long>(seed % 3) * 2);
                if (w.along > 0 && w.across > 0) {
                    sw.Film(p, w.along / 50, w.along - w.along / 50, kNegaBase);
                    draw_textured_patch(p, w.left, w.top, w.left + sw.width(), w.top + sw.height(), kNegaPicture,
                                        60, ++seed);
                    // Bars of film base go over the texture, so they must be drawn after it. A
                    // length of 449 gets one bar at 40, 2900 gets seven, and 5 gets none.
                    for (long c = 40; c + 24 < w.along; c += 449) sw.Draw(p, c, 0, c + 24, w.across, kNegaBase);
                }
                StripCfar r;
                UseBuiltInThresholds();
                r.Start(p, kind, {sw});
                // A window that reaches past the preview on both sides.
                if (w.left == 0) r.far.m_pStripList[0].lWidth = p.width + 500;
                const FAR_RESULT code = r.far.AnalysisStripFilm();
                EXPECT_TRUE(kDefined.count(code)) << code;
                // Positive film reports in list 1, both negative kinds in list 0.
                const FAR_LIST &list = r.far.m_ResultList[kind == FILM_KIND_POSITIVE ? 1 : 0];
                for (long i = 0; i < list.lCount; ++i) {
                    EXPECT_GE(list.pData[i].lLeft, 0);
                    EXPECT_GE(list.pData[i].lTop, 0);
                    // Frames are held to the preview, not to the window, since one window is
                    // widened beyond it.
                    EXPECT_LE(list.pData[i].lLeft + list.pData[i].lWidth, p.width);
                    EXPECT_LE(list.pData[i].lTop + list.pData[i].lHeight, p.height);
                }
            }
        }
    }
}

}  // namespace
