// The grey-threshold rules of film strips on crafted histograms, each at
// the count boundaries of its rule; the variance refinement; and the two
// binarisations that build a strip's mark image from the preview.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ClassicFixture.h"
#include "HardwareData.h"
#include "StripImage.h"

namespace {

constexpr unsigned long kOlder = 0;   // no film-area extras
constexpr unsigned long kNewer = 149; // QL-210
constexpr long kN = 10000;            // pixels the rules are told about

using Counts = std::vector<std::pair<long, long>>;

std::vector<long> Hist(const Counts &counts) {
    std::vector<long> h(256, 0);
    for (auto [level, count] : counts) h[static_cast<size_t>(level)] += count;
    return h;
}

struct RuleCase {
    std::string name;
    int positiveFlag;
    short offset;
    Counts counts;
    short expected;
};
void PrintTo(const RuleCase &c, std::ostream *os) { *os << c.name; }

class ColorNegaRule : public testing::TestWithParam<RuleCase> {};

TEST_P(ColorNegaRule, PeakShareDecides) {
    const RuleCase &c = GetParam();
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    far.m_FilmData.wPositiveFlag = static_cast<uint16_t>(c.positiveFlag);
    std::vector<long> h = Hist(c.counts);
    EXPECT_EQ(far.SetBestThresholdColorNega(h.data(), kN, c.offset), c.expected);
}

// n = 10000: 7 % is 700, 2 % 200, 10 % 1000, 5 % 500.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, ColorNegaRule,
    testing::Values(
        RuleCase{"pos_above_7pct", 1, 0, {{140, 701}}, 105}, RuleCase{"pos_at_7pct", 1, 0, {{140, 700}}, 135},
        RuleCase{"pos_at_2pct", 1, 0, {{140, 200}}, 135}, RuleCase{"pos_below_2pct", 1, 0, {{140, 199}}, 105},
        RuleCase{"pos_offset", 1, 7, {{140, 300}}, 142}, RuleCase{"pos_tie_keeps_higher", 1, 0, {{150, 300}, {130, 300}}, 145},
        RuleCase{"pos_range_ends", 1, 0, {{161, 5000}, {109, 5000}, {112, 300}}, 107},
        RuleCase{"neg_at_10pct", 0, 0, {{180, 1000}}, 110}, RuleCase{"neg_below_10pct", 0, 0, {{180, 999}}, 175},
        RuleCase{"neg_at_5pct", 0, 0, {{180, 500}}, 175}, RuleCase{"neg_below_5pct", 0, 0, {{180, 499}}, 170},
        RuleCase{"neg_at_2pct", 0, 0, {{180, 200}}, 170}, RuleCase{"neg_below_2pct", 0, 0, {{180, 199}}, 110},
        RuleCase{"neg_dominant_any_level", 0, 3, {{115, 4000}}, 113},
        RuleCase{"neg_tie_keeps_higher", 0, 0, {{190, 600}, {120, 600}}, 185},
        RuleCase{"neg_start_at_bright_limit", 0, 0, {{200, 600}, {201, 900}}, 195}),
    [](const testing::TestParamInfo<RuleCase> &info) { return info.param.name; });

struct MonoCase {
    std::string name;
    uint32_t upsideLeft;
    int mode;
    Counts counts;
    short expected;
    int levelDrop;  // how far LevelThreshold goes down
};
void PrintTo(const MonoCase &c, std::ostream *os) { *os << c.name; }

class MonoNegaRule : public testing::TestWithParam<MonoCase> {};

TEST_P(MonoNegaRule, ShareBelowTheStartLevel) {
    const MonoCase &c = GetParam();
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    far.m_dwUpSideLeftFlag = c.upsideLeft;
    far.m_sLevelThreshold = 41;
    std::vector<long> h = Hist(c.counts);
    EXPECT_EQ(far.SetBestThresholdMonoNega(h.data(), kN, c.mode), c.expected);
    EXPECT_EQ(far.m_sLevelThreshold, 41 - c.levelDrop);
}

// Bright limit 200; 60 % of 10000 is 6000, 50 % is 5000.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, MonoNegaRule,
    testing::Values(
        MonoCase{"start_level_not_summed", 0, 0, {{200, 10000}}, 175, 0},
        MonoCase{"at_60pct", 0, 0, {{150, 6000}, {200, 4000}}, 125, 0},
        MonoCase{"above_60pct", 0, 0, {{150, 6001}, {200, 3999}}, 145, 0},
        MonoCase{"lower_end_included", 0, 0, {{110, 9000}, {109, 1000}}, 105, 0},
        MonoCase{"mode1_needs_upside_left", 0, 1, {{225, 9000}, {150, 1000}}, 125, 0},
        MonoCase{"usl_at_50pct", 1, 0, {{170, 5000}, {200, 4000}, {100, 1000}}, 145, 0},
        MonoCase{"usl_tie_keeps_start", 1, 0, {{170, 5000}, {200, 5000}}, 150, 5},
        MonoCase{"usl_above_50pct", 1, 0, {{170, 5001}, {200, 4999}}, 165, 0},
        MonoCase{"usl_peak_180", 1, 0, {{180, 5001}, {200, 4999}}, 175, 0},
        MonoCase{"usl_peak_above_180", 1, 0, {{190, 5001}, {200, 4999}}, 165, 5},
        MonoCase{"usl_peak_above_180_at_50pct", 1, 0, {{190, 5000}, {200, 4000}, {100, 1000}}, 140, 5},
        MonoCase{"usl_mode1_range", 1, 1, {{225, 9000}, {129, 1000}}, 200, 5},
        MonoCase{"usl_mode1_low_end", 1, 1, {{130, 6000}, {225, 4000}}, 125, 0}),
    [](const testing::TestParamInfo<MonoCase> &info) { return info.param.name; });

struct PosiCase {
    std::string name;
    unsigned long model;
    int positiveFlag;
    short offset;
    Counts counts;
    short expected;
};
void PrintTo(const PosiCase &c, std::ostream *os) { *os << c.name; }

class PosiRule : public testing::TestWithParam<PosiCase> {};

TEST_P(PosiRule, DarkPeakPlusMargin) {
    const PosiCase &c = GetParam();
    CFAR far(c.model, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    far.m_FilmData.wPositiveFlag = static_cast<uint16_t>(c.positiveFlag);
    std::vector<long> h = Hist(c.counts);
    EXPECT_EQ(far.SetBestThresholdPosi(h.data(), kN, c.offset), c.expected);
}

// Model 60 has a floor of 5; the others none.
INSTANTIATE_TEST_SUITE_P(
    Cases, PosiRule,
    testing::Values(PosiCase{"flag_clear", kNewer, 0, 0, {{12, 50}}, 27},
                    PosiCase{"flag_set", kNewer, 1, 0, {{12, 50}}, 22},
                    PosiCase{"tie_keeps_lower", kNewer, 0, 0, {{5, 50}, {15, 50}}, 20},
                    PosiCase{"level_21_outside", kNewer, 0, 0, {{21, 900}, {3, 1}}, 18},
                    PosiCase{"floor", 60, 0, -30, {{3, 50}}, 5},
                    PosiCase{"above_floor", 60, 1, -2, {{3, 50}}, 11},
                    PosiCase{"offset", kOlder, 0, -9, {{20, 50}}, 26}),
    [](const testing::TestParamInfo<PosiCase> &info) { return info.param.name; });

// A flat run of `count` pixels per level.
Counts Flat(long from, long to, long count) {
    Counts c;
    for (long level = from; level <= to; ++level) c.push_back({level, count});
    return c;
}
Counts Plus(Counts a, const Counts &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct LampCase {
    std::string name;
    FilmKind kind;
    IPC_HolderId holder;
    long noFilm;
    long n;
    long offset;
    Counts counts;
    short expected;
};
void PrintTo(const LampCase &c, std::ostream *os) { *os << c.name; }

class NegaLampRule : public testing::TestWithParam<LampCase> {};

// 254 dpi: px(56) = 560 (px(24) = 240 on holder 2), frame nominal 36 mm =
// 360 pixels, gap minimum 1 mm = 10 pixels. The walk down from the no-film
// level needs more than 560 x 10 x k (2400 on holder 2) pixels.
TEST_P(NegaLampRule, WalkFromTheNoFilmLevel) {
    const LampCase &c = GetParam();
    g_LastHrdFileError = 0;
    g_DTRInfo.lNoFilmThreshold = c.noFilm;
    CFAR far(kNewer, c.holder, IPC_FILMSIZE_NONE, 0);
    far.m_FilmData.lResolution = 254;
    far.m_wFilmKind = c.kind;
    const double sizes[6] = {34.0, 36.0, 38.0, 1.0, 2.0, 3.0};
    for (int i = 0; i < 6; ++i) far.m_dFrameSepSizes[i] = sizes[i];
    std::vector<long> h = Hist(c.counts);
    EXPECT_EQ(far.SetBestThresholdNegaLamp(h.data(), c.n, c.offset), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NegaLampRule,
    testing::Values(
        // 50 per level from 199 down: 48 levels hold exactly 2400 (not more),
        // the 49th (151) stops the walk: 151 - 15 + 3.
        LampCase{"colour_walk_stops_past_need", FILM_KIND_COLOUR_NEGATIVE, IPC_HOLDER_35MM_STRIP, 200, kN, 3,
                 Flat(150, 199, 50), 139},
        // Only those 48 levels: the walk runs down to 119: 119 - 15.
        LampCase{"colour_walk_equal_keeps_going", FILM_KIND_COLOUR_NEGATIVE, IPC_HOLDER_35MM_STRIP, 200, kN, 0,
                 Flat(152, 199, 50), 104},
        // A local peak at 190 (350 against 50s): 190 - 15.
        LampCase{"colour_local_peak", FILM_KIND_COLOUR_NEGATIVE, IPC_HOLDER_35MM_STRIP, 200, kN, 0,
                 Plus(Flat(150, 199, 50), {{190, 300}}), 175},
        // The peak must exceed the mean of five neighbours on each side by
        // more than 100: 150 against 50s is not enough (walk to 153), 151 is.
        LampCase{"peak_at_margin", FILM_KIND_COLOUR_NEGATIVE, IPC_HOLDER_35MM_STRIP, 200, kN, 0,
                 Plus(Flat(150, 199, 50), {{190, 100}}), 138},
        LampCase{"peak_past_margin", FILM_KIND_COLOUR_NEGATIVE, IPC_HOLDER_35MM_STRIP, 200, kN, 0,
                 Plus(Flat(150, 199, 50), {{190, 101}}), 175},
        // No-film level 0: the peak test reads levels -1 to -5 as empty.
        LampCase{"no_film_level_zero", FILM_KIND_COLOUR_NEGATIVE, IPC_HOLDER_RECOGNISE, 0, kN, 0, {{0, 500}}, -15},
        // Beyond 255: the walk starts at 255; 56 levels of 100 make 5600.
        LampCase{"no_film_level_300", FILM_KIND_COLOUR_NEGATIVE, IPC_HOLDER_RECOGNISE, 300, kN, 0, Flat(0, 255, 100),
                 184},
        LampCase{"no_film_level_65535", FILM_KIND_COLOUR_NEGATIVE, IPC_HOLDER_RECOGNISE, 65535, kN, 0, {}, 104},
        // Other kinds: k = m / (360 x 560 = 201600); m = n minus the pixels
        // from the no-film level up. m = 201600 gives k = 1 (walk to 143:
        // 143 - 20), one pixel less k = 0 (stops at once at 199: 179).
        LampCase{"mono_one_frame_area", FILM_KIND_MONO_NEGATIVE, IPC_HOLDER_RECOGNISE, 200, 202600, 0,
                 Plus(Flat(100, 199, 100), {{250, 1000}}), 123},
        LampCase{"mono_short_of_a_frame_area", FILM_KIND_MONO_NEGATIVE, IPC_HOLDER_RECOGNISE, 200, 202599, 0,
                 Plus(Flat(100, 199, 100), {{250, 1000}}), 179},
        // k is taken to 16 bits: 40000 frame areas wrap to -25536, a
        // negative need, and the walk stops at once.
        LampCase{"mono_frame_areas_in_16_bits", FILM_KIND_MONO_NEGATIVE, IPC_HOLDER_RECOGNISE, 200, 201600L * 40000, 0,
                 Flat(100, 199, 100), 179}),
    [](const testing::TestParamInfo<LampCase> &info) { return info.param.name; });

struct RefineCase {
    std::string name;
    short t;
    Counts counts;
    short expected;
};
void PrintTo(const RefineCase &c, std::ostream *os) { *os << c.name; }

class VarianceRefinement : public testing::TestWithParam<RefineCase> {};

TEST_P(VarianceRefinement, MovesUpByAtMostFour) {
    const RefineCase &c = GetParam();
    std::vector<long> h = Hist(c.counts);
    const short t = RefineThresholdByVariance(h.data(), c.t);
    EXPECT_EQ(t, c.expected);
    EXPECT_GE(t, c.t);
    EXPECT_LE(t, c.t + 4);
}

// Levels t - 5 to t + 10 are positions k = 0 to 15.
INSTANTIATE_TEST_SUITE_P(
    Cases, VarianceRefinement,
    testing::Values(
        RefineCase{"empty_window", 150, {{100, 500}, {200, 500}}, 150},
        RefineCase{"one_level_no_variance", 150, {{152, 500}}, 150},
        RefineCase{"all_below_t", 150, {{145, 500}, {148, 500}}, 150},
        // Spikes at k 0 and 13: every split from t to t + 4 separates them
        // alike, so none is strictly better.
        RefineCase{"clear_gap_stays", 150, {{145, 100}, {158, 100}}, 150},
        // Spikes at k 0, 5, 13: moving k 5 down (split t + 1) raises the
        // between-class variance from 18 to 24.5 of 28.67 (0.85).
        RefineCase{"one_level_up", 150, {{145, 100}, {150, 100}, {158, 100}}, 151},
        // Mass at k 8 and 15: the best split would be beyond t + 4; the
        // search stops at t + 4.
        RefineCase{"capped_at_four", 150, {{145, 10}, {153, 1000}, {160, 1000}}, 154},
        // k 4: 1, k 8: 50, k 13: 1: the split at t + 4 is better (0.486
        // against 0.317) but explains only 0.617 of the variance 0.788.
        RefineCase{"share_below_065_blocks", 150, {{149, 1}, {153, 50}, {158, 1}}, 150},
        // The better split lies below t: never taken.
        RefineCase{"never_down", 150, {{145, 1000}, {148, 1000}, {155, 10}}, 150},
        // Uniform: splits at t + 1, + 2, + 3 each better; + 4 is not.
        RefineCase{"uniform", 150, Flat(145, 160, 100), 153},
        // Windows reaching past level 0 or 255 read empty levels there.
        RefineCase{"window_below_zero", 3, {{0, 100}, {2, 100}, {9, 300}}, 3},
        RefineCase{"window_above_255", 250, {{245, 100}, {250, 100}, {255, 300}}, 251}),
    [](const testing::TestParamInfo<RefineCase> &info) { return info.param.name; });

// --- Mark images --------------------------------------------------------

constexpr unsigned char kUntouched = 7;

long MarkAt(const std::vector<unsigned char> &marks, long W, long x, long y) { return marks[static_cast<size_t>(y * W + x)]; }

class FilmMarks : public testing::TestWithParam<uint16_t> {};

// A 10 x 10 preview under a 20 x 10 strip: columns 10 to 19 lie outside it.
// Colour negative, one block: n counts all 200 strip pixels, so the 15
// pixels at level 150 are 7.5 % (threshold 150 - 5), not the 15 % of the
// 100 inside (which would give 110).
TEST_P(FilmMarks, ColourNegativeCountsPixelsOutsideThePreview) {
    for (unsigned long model : {kNewer, 48UL}) {
        TestPreview p(10, 10, 300, GetParam(), 5, GreyPixel(60));
        p.FillGrey(0, 0, 1, 10, 150);
        p.FillGrey(1, 0, 2, 5, 150);
        p.FillGrey(1, 5, 2, 10, 120);
        p.Fill(2, 0, 3, 5, Rgb{10, 10, 10});
        p.FillGrey(2, 5, 3, 10, 230);
        p.Fill(3, 0, 4, 5, Rgb{50, 50, 50});
        CFAR far(model, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        AttachPreview(far, p);
        far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
        far.m_lRefLength3 = 400;
        SetStrips(far, {Window(0, 0, 20, 10)});
        std::vector<unsigned char> marks(200, kUntouched);
        unsigned char *buffer = marks.data();
        ASSERT_EQ(far.TransTwoValueDataFilm(0, 20, 10, &buffer, 1), FAR_SUCCESS);
        EXPECT_EQ(MarkAt(marks, 20, 0, 3), 1) << model;           // 150: film
        EXPECT_EQ(MarkAt(marks, 20, 1, 7), kUntouched) << model;  // 120: below the threshold
        EXPECT_EQ(MarkAt(marks, 20, 2, 2), 2) << model;           // dark in all channels
        EXPECT_EQ(MarkAt(marks, 20, 2, 7), 2) << model;           // brighter than 200
        // Channels of 50 are dark only below the brighter lamps' limit 60.
        EXPECT_EQ(MarkAt(marks, 20, 3, 1), model == 48 ? 2 : kUntouched) << model;
        EXPECT_EQ(MarkAt(marks, 20, 5, 5), kUntouched) << model;
        for (long y = 0; y < 10; ++y)
            for (long x = 10; x < 20; ++x) ASSERT_EQ(MarkAt(marks, 20, x, y), kUntouched) << x << "," << y;
    }
}

// Positive film on a 60 x 4 strip. With a frame maximum of 46 pixels the
// strip has two blocks (60 / 29.9), 0-30 and 31-59: the right block's dark
// peak 15 gives it threshold 30, which marks its level-22 columns. As one
// block (single, or a frame maximum of 100) the peak is the tie 5 = 15,
// kept at 5: threshold 20 leaves them.
TEST_P(FilmMarks, PositiveBlocksAlongTheStrip) {
    struct Case {
        long frameMax;
        int single;
        long mark22;
    };
    for (const Case &c : {Case{46, 0, 1}, Case{46, 1, kUntouched}, Case{100, 0, kUntouched}}) {
        TestPreview p(60, 4, 300, GetParam(), 2, GreyPixel(100));
        p.FillGrey(0, 0, 4, 4, 5);
        p.FillGrey(40, 0, 44, 4, 15);
        p.FillGrey(45, 0, 48, 4, 22);
        p.FillGrey(50, 0, 52, 4, 240);
        CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        AttachPreview(far, p);
        far.m_wFilmKind = FILM_KIND_POSITIVE;
        far.m_lRefLength3 = c.frameMax;
        SetStrips(far, {Window(0, 0, 60, 4)});
        std::vector<unsigned char> marks(240, kUntouched);
        unsigned char *buffer = marks.data();
        ASSERT_EQ(far.TransTwoValueDataFilm(0, 60, 4, &buffer, c.single), FAR_SUCCESS);
        EXPECT_EQ(MarkAt(marks, 60, 1, 1), 1);
        EXPECT_EQ(MarkAt(marks, 60, 41, 2), 1);
        EXPECT_EQ(MarkAt(marks, 60, 46, 3), c.mark22) << c.frameMax << " " << c.single;
        EXPECT_EQ(MarkAt(marks, 60, 50, 0), 2);
        EXPECT_EQ(MarkAt(marks, 60, 20, 0), kUntouched);
    }
}

// Colour negative, 60 x 10 strip, frame maximum 46. Without the upside-left
// layout the blocks are 0.65 frame maxima (two blocks, 0-30 and 31-59):
// in the right one the 20 pixels at 180 are 6.9 %, threshold 175, and the
// level-170 column stays. With it they are 0.8 frame maxima (one block):
// 20 of 600 is 3.3 %, threshold 170, which marks that column.
TEST_P(FilmMarks, ColourNegativeUpsideLeftBlocksAreLonger) {
    for (uint32_t upsideLeft : {0u, 1u}) {
        TestPreview p(60, 10, 300, GetParam(), 1, GreyPixel(60));
        p.FillGrey(50, 0, 52, 10, 180);
        p.FillGrey(53, 0, 54, 10, 170);
        CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        AttachPreview(far, p);
        far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
        far.m_dwUpSideLeftFlag = upsideLeft;
        far.m_lRefLength3 = 46;
        SetStrips(far, {Window(0, 0, 60, 10)});
        std::vector<unsigned char> marks(600, kUntouched);
        unsigned char *buffer = marks.data();
        ASSERT_EQ(far.TransTwoValueDataFilm(0, 60, 10, &buffer, 0), FAR_SUCCESS);
        EXPECT_EQ(MarkAt(marks, 60, 50, 4), 1) << upsideLeft;
        EXPECT_EQ(MarkAt(marks, 60, 53, 4), upsideLeft ? 1 : kUntouched) << upsideLeft;
        EXPECT_EQ(MarkAt(marks, 60, 10, 4), kUntouched) << upsideLeft;
    }
}

// Monochrome negatives, level threshold 41 at the start, bright limit 200.
TEST_P(FilmMarks, MonoWithoutFilmLevels) {
    TestPreview p(8, 4, 300, GetParam(), 3, GreyPixel(20));
    p.FillGrey(4, 0, 8, 4, 205);
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    AttachPreview(far, p);
    far.m_wFilmKind = FILM_KIND_MONO_NEGATIVE;
    far.m_sLevelThreshold = 41;
    SetStrips(far, {Window(0, 0, 8, 4)});
    std::vector<unsigned char> marks(32, kUntouched);
    unsigned char *buffer = marks.data();
    ASSERT_EQ(far.TransTwoValueDataMono(0, 8, 4, &buffer), FAR_SUCCESS);
    // Nothing between 41 and 199: the rule gives 200 - 25 = 175.
    EXPECT_EQ(MarkAt(marks, 8, 1, 1), 1);  // dark in all channels
    EXPECT_EQ(MarkAt(marks, 8, 5, 1), 2);  // 205 >= 175, then brighter than 200
    EXPECT_EQ(far.m_sLevelThreshold, 41);
}

TEST_P(FilmMarks, MonoFilmLevelsSetTheLevelThresholdTo25) {
    TestPreview p(8, 4, 300, GetParam(), 3, GreyPixel(150));
    p.FillGrey(0, 0, 2, 4, 140);
    p.FillGrey(2, 0, 3, 4, 120);
    p.Fill(3, 0, 4, 4, Rgb{30, 30, 30});
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    AttachPreview(far, p);
    far.m_wFilmKind = FILM_KIND_MONO_NEGATIVE;
    far.m_sLevelThreshold = 41;
    SetStrips(far, {Window(0, 0, 8, 4)});
    std::vector<unsigned char> marks(32, kUntouched);
    unsigned char *buffer = marks.data();
    ASSERT_EQ(far.TransTwoValueDataMono(0, 8, 4, &buffer), FAR_SUCCESS);
    // Peak 150 in 80..209: threshold 130; then the level threshold is 25, so
    // channels of 30 are no longer dark.
    EXPECT_EQ(far.m_sLevelThreshold, 25);
    EXPECT_EQ(MarkAt(marks, 8, 0, 0), 1);           // 140
    EXPECT_EQ(MarkAt(marks, 8, 5, 0), 1);           // 150
    EXPECT_EQ(MarkAt(marks, 8, 2, 0), kUntouched);  // 120
    EXPECT_EQ(MarkAt(marks, 8, 3, 0), kUntouched);  // 30, 30, 30
}

// Upside-left layout: a neutral film (red over blue 1.0085) takes the rule's
// wide range 230 down to 130, whose peak 215 lies above 180: threshold
// 215 - 25 and the level threshold 5 lower.
TEST_P(FilmMarks, MonoUpsideLeftNeutralFilm) {
    TestPreview p(10, 10, 300, GetParam(), 1, GreyPixel(215));
    p.Fill(0, 0, 4, 10, Rgb{152, 150, 148});  // grey 150
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    AttachPreview(far, p);
    far.m_wFilmKind = FILM_KIND_MONO_NEGATIVE;
    far.m_dwUpSideLeftFlag = 1;
    far.m_sLevelThreshold = 41;
    SetStrips(far, {Window(0, 0, 10, 10)});
    std::vector<unsigned char> marks(100, kUntouched);
    unsigned char *buffer = marks.data();
    ASSERT_EQ(far.TransTwoValueDataMono(0, 10, 10, &buffer), FAR_SUCCESS);
    EXPECT_EQ(far.m_sLevelThreshold, 36);
    EXPECT_EQ(MarkAt(marks, 10, 0, 0), kUntouched);  // 150 < 190
    EXPECT_EQ(MarkAt(marks, 10, 6, 0), 2);           // 215
}

// Without any blue the red-over-blue quotient is no ratio: the plain rule.
TEST_P(FilmMarks, MonoUpsideLeftWithoutBlue) {
    TestPreview p(6, 6, 300, GetParam(), 0, Rgb{200, 150, 0});  // grey 148
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    AttachPreview(far, p);
    far.m_wFilmKind = FILM_KIND_MONO_NEGATIVE;
    far.m_dwUpSideLeftFlag = 1;
    far.m_sLevelThreshold = 41;
    SetStrips(far, {Window(0, 0, 6, 6)});
    std::vector<unsigned char> marks(36, kUntouched);
    unsigned char *buffer = marks.data();
    ASSERT_EQ(far.TransTwoValueDataMono(0, 6, 6, &buffer), FAR_SUCCESS);
    // Peak 148 (at most 180), all pixels below the start 200: 148 - 5.
    EXPECT_EQ(MarkAt(marks, 6, 2, 2), 1);
    EXPECT_EQ(far.m_sLevelThreshold, 41);
}

INSTANTIATE_TEST_SUITE_P(PixelOrders, FilmMarks, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<uint16_t> &info) {
                             return std::string(info.param == 0 ? "RGB" : info.param == 1 ? "BGR" : "XRGB");
                         });

}  // namespace
