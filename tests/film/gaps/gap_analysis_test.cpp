// Gap analysis on plain column counts and candidate lists: frame runs,
// candidate frames, the chain decision with its validity, scoring and tie
// order, the chain tree, and the union of two choices. Every expected range
// is worked out by hand from the lengths at 254 dpi (10 pixels a mm):
// frames 340 / 360 / 380, gaps 10 / 20 / 30, shortest frame 180, longest
// 340, half a millimetre 5, look-ahead 50.

#include <cstdlib>
#include <ostream>
#include <string>

#include "GapFixture.h"

namespace {

// ---- Frame runs on one list ----------------------------------------------

struct RunCase {
    std::string name;
    Ranges dark;  // inclusive column ranges of non-picture columns
    Ranges runs;
};
void PrintTo(const RunCase &c, std::ostream *os) { *os << c.name; }


class FindSlitPositionTest : public GapFixture, public ::testing::WithParamInterface<RunCase> {};

TEST_P(FindSlitPositionTest, FindsTheRunsOfPictureColumns) {
    const RunCase &c = GetParam();
    std::vector<long> list = Columns(2000, kH, c.dark);
    long *starts = nullptr, *ends = nullptr;
    const long n = far.FindSlitPosition(0, list.data(), 2000, kH, &starts, &ends);
    Ranges got;
    for (long i = 0; i < n; ++i) got.emplace_back(starts[i], ends[i]);
    EXPECT_EQ(got, c.runs);
    std::free(starts);
    std::free(ends);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FindSlitPositionTest,
    ::testing::Values(
        // Five frames of 360 with 20-column gaps; the film ends dark at
        // 1880, so the last run closes on its own.
        RunCase{"FramesAndGaps",
                {{360, 379}, {740, 759}, {1120, 1139}, {1500, 1519}, {1880, 1999}},
                {{0, 359}, {380, 739}, {760, 1119}, {1140, 1499}, {1520, 1879}}},
        // The first column dark: the run starts one column in.
        RunCase{"StartsOneIn", {{0, 0}, {500, 519}}, {{1, 499}, {520, 1998}}},
        // A dark column within the look-ahead: no run at the left end; the
        // run starts after the dark column instead.
        RunCase{"DarkInLookAhead", {{30, 30}}, {{31, 1998}}},
        // A run open at the right end of the film range ends at right - 1.
        RunCase{"OpenAtTheEnd", {{0, 99}}, {{100, 1998}}},
        RunCase{"AllDark", {{0, 1999}}, {}}),
    [](const auto &info) { return info.param.name; });

TEST_F(FindSlitPositionTest, StaysInsideTheListAndTheFilmRange) {
    // A film range beyond the list is cut to the list.
    SetRange(-50, 5000);
    std::vector<long> list = Columns(300, kH, {{100, 119}});
    long *starts = nullptr, *ends = nullptr;
    const long n = far.FindSlitPosition(0, list.data(), 300, kH, &starts, &ends);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(Range(starts[0], ends[0]), Range(0, 99));
    EXPECT_EQ(Range(starts[1], ends[1]), Range(120, 298));
    std::free(starts);
    std::free(ends);
}

// ---- Candidate frames ------------------------------------------------------

struct CombinationCase {
    std::string name;
    long right;
    Ranges runs;
    Ranges candidates;
};
void PrintTo(const CombinationCase &c, std::ostream *os) { *os << c.name; }


class FindSlitCombinationTest : public GapFixture, public ::testing::WithParamInterface<CombinationCase> {};

TEST_P(FindSlitCombinationTest, MakesCandidatesFromSingleAndMergedRuns) {
    const CombinationCase &c = GetParam();
    SetRange(0, c.right);
    std::vector<long> s, e;
    for (const Range &r : c.runs) s.push_back(r.first), e.push_back(r.second);
    SLIT_DATA got = far.FindSlitCombination(s.data(), e.data(), static_cast<long>(s.size()));
    EXPECT_EQ(ReadSlits(got), c.candidates);
    for (long i = 0; i < got.lCount; ++i) EXPECT_EQ(got.plWidth[i], got.plEnd[i] - got.plStart[i]);
    FreeSlits(got);
}

INSTANTIATE_TEST_SUITE_P(
    Candidates, FindSlitCombinationTest,
    ::testing::Values(
        CombinationCase{"TwoFullFrames", 1999, {{10, 370}, {392, 752}}, {{10, 370}, {392, 752}}},
        // Runs at the ends of the film range count down to the shortest
        // frame (above 180), an inner run of 200 does not; exactly 180 at
        // the end is not enough.
        CombinationCase{"CutFramesAtTheEnds", 1999, {{0, 200}, {500, 700}, {1800, 1998}}, {{0, 200}, {1800, 1998}}},
        CombinationCase{"EdgeRunOfExactlyTheShortestFrame", 1999, {{500, 860}, {1818, 1998}}, {{500, 860}}},
        // Three short runs merge into one frame of 350.
        CombinationCase{"ShortRunsMerge", 1999, {{10, 100}, {110, 200}, {210, 360}}, {{10, 360}}},
        // Two cut runs at both ends whose merged span stays below the
        // maximum: both single runs and the merge, single first.
        CombinationCase{"MergeBesidesSingles", 376, {{0, 185}, {190, 375}}, {{0, 185}, {0, 375}, {190, 375}}},
        // Lengths at the limits: 340 and 379 are frames, 339 and 380 not.
        CombinationCase{"FrameLimits", 1999, {{10, 349}, {400, 740}, {800, 1179}, {1200, 1580}},
                        {{400, 740}, {800, 1179}}},
        CombinationCase{"NoRuns", 1999, {}, {}}),
    [](const auto &info) { return info.param.name; });

// ---- Chain decision --------------------------------------------------------

struct DecideCase {
    std::string name;
    long right;
    Ranges candidates;
    Ranges dark;
    Ranges chosen;
};
void PrintTo(const DecideCase &c, std::ostream *os) { *os << c.name; }


class DecideSlitPositionTest : public GapFixture, public ::testing::WithParamInterface<DecideCase> {};

TEST_P(DecideSlitPositionTest, ChoosesTheBestChain) {
    const DecideCase &c = GetParam();
    SetRange(0, c.right);
    std::vector<long> C = Columns(c.right + 1, kH, c.dark);
    SLIT_DATA cand = MakeSlits(c.candidates);
    ASSERT_EQ(far.DecideSlitPosition(&cand, C.data(), kH), FAR_SUCCESS);
    EXPECT_EQ(ReadSlits(cand), c.chosen);
    for (long i = 0; i < cand.lCount; ++i) EXPECT_EQ(cand.plWidth[i], cand.plEnd[i] - cand.plStart[i]);
    EXPECT_EQ(far.m_pSlitBuffer, nullptr);
    FreeSlits(cand);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, DecideSlitPositionTest,
    ::testing::Values(
        // A gap of 4 (below half a millimetre) breaks the pair; the two
        // single frames tie and the earlier stays. A gap of 5 is a gap.
        DecideCase{"GapBelowHalfAMillimetre", 1999, {{10, 370}, {374, 734}}, {}, {{10, 370}}},
        DecideCase{"GapOfHalfAMillimetre", 1999, {{10, 370}, {375, 735}}, {}, {{10, 370}, {375, 735}}},
        // A gap of 80 columns between the gap maximum and the longest
        // frame: picture in it breaks the pair, dark film keeps it.
        DecideCase{"PictureInAMediumGap", 1999, {{10, 370}, {450, 810}}, {}, {{10, 370}}},
        DecideCase{"DarkMediumGap", 1999, {{10, 370}, {450, 810}}, {{371, 449}}, {{10, 370}, {450, 810}}},
        // A gap of 350, beyond the longest frame, is not looked into.
        DecideCase{"WideGapNotChecked", 1999, {{10, 370}, {720, 1080}}, {}, {{10, 370}, {720, 1080}}},
        // Two frames of 340 beat one perfect frame of 360: length first.
        DecideCase{"LongestChainWins", 1999, {{100, 440}, {460, 800}, {100, 460}}, {}, {{100, 440}, {460, 800}}},
        // Same length: (340, gap 40) scores 200 + 400, (360, gap 20)
        // scores 0; the later chain wins on its score.
        DecideCase{"NominalFramesAndGapsWin", 1999, {{100, 440}, {100, 460}, {480, 840}}, {{441, 479}},
                   {{100, 460}, {480, 840}}},
        // Gaps of 25 and 15 both score 25: the earlier chain stays.
        DecideCase{"TieKeepsTheEarlierChain", 1999, {{100, 460}, {110, 470}, {485, 845}}, {},
                   {{100, 460}, {485, 845}}},
        // Gaps beyond a frame pitch (20 + 340) score by their remainder:
        // 380 leaves 20 (score 0), 370 leaves 10 (score 100).
        DecideCase{"GapsScoreByTheirRemainder", 1999, {{100, 460}, {840, 1200}, {830, 1190}}, {},
                   {{100, 460}, {840, 1200}}},
        // Short frames cut by the ends of the film range do not count: with
        // no member left to score, the first chain of the best length.
        DecideCase{"CutFramesAreNotScored", 1001, {{0, 190}, {0, 200}, {800, 1000}}, {}, {{0, 190}, {800, 1000}}},
        // A cut frame longer than the longest frame (350 > 340) counts and
        // gives its chain a score, which wins over the unscored one.
        DecideCase{"LongCutFrameIsScored", 1001, {{0, 190}, {0, 350}, {800, 1000}}, {}, {{0, 350}, {800, 1000}}}),
    [](const auto &info) { return info.param.name; });

TEST_F(DecideSlitPositionTest, NoCandidatesDecidesNothing) {
    SLIT_DATA cand{nullptr, nullptr, nullptr, 0};
    std::vector<long> C(2000, 0);
    EXPECT_EQ(far.DecideSlitPosition(&cand, C.data(), kH), FAR_SUCCESS);
    EXPECT_EQ(cand.lCount, 0);
}

TEST_F(DecideSlitPositionTest, GapsOf120FilmAreNotScored) {
    // Equal frames with gaps of 30 and 20: on 35 mm strips the nominal gap
    // wins; with the 120-film holder only frames score, so the two chains
    // tie and the earlier stays.
    const std::pair<IPC_HolderId, Ranges> cases[] = {
        {IPC_HOLDER_35MM_STRIP, {{110, 470}, {490, 850}}},
        {IPC_HOLDER_120_FILM, {{100, 460}, {490, 850}}},
    };
    std::vector<long> C(2000, 0);
    for (const auto &[holder, chosen] : cases) {
        far.m_HolderId = holder;
        SLIT_DATA cand = MakeSlits({{100, 460}, {110, 470}, {490, 850}});
        ASSERT_EQ(far.DecideSlitPosition(&cand, C.data(), kH), FAR_SUCCESS);
        EXPECT_EQ(ReadSlits(cand), chosen) << "holder " << holder;
        FreeSlits(cand);
    }
}

// ---- The chain tree --------------------------------------------------------

TEST_F(GapFixture, ChainTreeSkipsCandidatesWithAnotherInBetween) {
    // A, B, C one after another. From A the search goes to B and on to C;
    // C straight after A is skipped because B already lies between them.
    SLIT_DATA cand = MakeSlits({{100, 460}, {480, 840}, {860, 1220}});
    far.m_pSlitBuffer = static_cast<int32_t *>(std::malloc(2 * sizeof(int32_t)));
    far.m_pSlitBuffer[0] = -1;
    far.m_pSlitBuffer[1] = 0;
    const long nodes = far.ReflexiveSearch(cand, 0, 0, 1);
    ASSERT_EQ(nodes, 6);
    const std::vector<int32_t> expected = {-1, 0, 0, 1, 1, 2, 2, -1, 1, -1, 0, -1};
    EXPECT_EQ(std::vector<int32_t>(far.m_pSlitBuffer, far.m_pSlitBuffer + 12), expected);
    FreeSlits(cand);
}

// ---- Union of two choices --------------------------------------------------

struct UnionCase {
    std::string name;
    Ranges first, second, united;
};
void PrintTo(const UnionCase &c, std::ostream *os) { *os << c.name; }


class UnitLRListsTest : public GapFixture, public ::testing::WithParamInterface<UnionCase> {};

TEST_P(UnitLRListsTest, UnitesSortedWithoutDuplicates) {
    const UnionCase &c = GetParam();
    SLIT_DATA a = MakeSlits(c.first), b = MakeSlits(c.second);
    const long n = far.UnitLRLists(&a.plStart, &a.plEnd, a.lCount, b.plStart, b.plEnd, b.lCount);
    a.lCount = n;
    Ranges got;
    for (long i = 0; i < n; ++i) got.emplace_back(a.plStart[i], a.plEnd[i]);
    EXPECT_EQ(got, c.united);
    FreeSlits(a);
    FreeSlits(b);
}

INSTANTIATE_TEST_SUITE_P(
    Unions, UnitLRListsTest,
    ::testing::Values(UnionCase{"BothEmpty", {}, {}, {}},
                      UnionCase{"SortedAndDeduplicated",
                                {{10, 370}, {400, 760}},
                                {{10, 370}, {380, 740}},
                                {{10, 370}, {380, 740}, {400, 760}}},
                      // Equal starts keep their order; only the exact
                      // repeat goes.
                      UnionCase{"EqualStartsKeepTheirOrder", {{10, 370}}, {{10, 350}, {10, 370}}, {{10, 370}, {10, 350}}},
                      // With one list empty nothing is sorted.
                      UnionCase{"OneListEmptyIsNotSorted", {}, {{500, 860}, {10, 370}}, {{500, 860}, {10, 370}}}),
    [](const auto &info) { return info.param.name; });

}  // namespace
