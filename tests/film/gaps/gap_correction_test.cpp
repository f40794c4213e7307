// Gap correction on plain column counts: the picture-space test, nominal
// frames where the decided ones leave room (35 mm strips) and measured
// picture runs (120 film). Lengths at 254 dpi, 10 pixels a mm: 35 mm frames
// 340 / 360 / 380 with gaps 10 / 20 / 30 (frame pitch 380); 120 film of
// size 1 with frames 385 / 405 / 435 and gaps 10 / 18 / 100 (pitch 415).

#include <ostream>
#include <string>

#include "GapFixture.h"

namespace {

// Column counts that are dark everywhere except the given picture ranges.
std::vector<long> Pictures(long W, long H, const Ranges &picture) {
    std::vector<long> c(static_cast<size_t>(W), H);
    for (const Range &r : picture)
        for (long x = r.first; x <= r.second && x < W; ++x) c[static_cast<size_t>(x)] = 0;
    return c;
}

// ---- Picture space -----------------------------------------------------------

struct SpaceCase {
    std::string name;
    Ranges picture;
    long from, to;
    double mm;
    bool enough;
};
void PrintTo(const SpaceCase &c, std::ostream *os) { *os << c.name; }


class AnalysSlitSpaceTest : public GapFixture, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(AnalysSlitSpaceTest, CountsPairsOfPictureColumns) {
    const SpaceCase &c = GetParam();
    std::vector<long> C = Pictures(2000, kH, c.picture);
    EXPECT_EQ(far.AnalysSlitSpace(C.data(), c.from, c.to, kH, c.mm), c.enough);
}

// 5 mm is 50 pixels: a run adds its length less one.
INSTANTIATE_TEST_SUITE_P(
    Space, AnalysSlitSpaceTest,
    ::testing::Values(SpaceCase{"RunOf51", {{100, 150}}, 0, 2000, 5.0, true},
                      SpaceCase{"RunOf50", {{100, 149}}, 0, 2000, 5.0, false},
                      SpaceCase{"TwoRunsOf26", {{100, 125}, {200, 225}}, 0, 2000, 5.0, true},
                      SpaceCase{"TwoRunsOf25", {{100, 124}, {200, 224}}, 0, 2000, 5.0, false},
                      // Only the columns from `from` up to before `to` count.
                      SpaceCase{"CutByTheWindow", {{100, 300}}, 150, 201, 5.0, true},
                      SpaceCase{"CutByTheWindowOneShort", {{100, 300}}, 151, 201, 5.0, false},
                      // Counts of exactly three quarters of the height are
                      // no picture.
                      SpaceCase{"EmptyWindow", {{0, 1999}}, 500, 500, 5.0, false},
                      SpaceCase{"EmptyWindowNeedingNothing", {}, 500, 400, 0.04, true}),
    [](const auto &info) { return info.param.name; });

TEST_F(AnalysSlitSpaceTest, ThreeQuartersOfTheHeightIsNoPicture) {
    std::vector<long> C(2000, 75);
    EXPECT_FALSE(far.AnalysSlitSpace(C.data(), 0, 2000, kH, 5.0));
    C.assign(2000, 74);
    EXPECT_TRUE(far.AnalysSlitSpace(C.data(), 0, 2000, kH, 5.0));
}

// ---- Frames where the decided ones leave room ---------------------------------

struct CorrectCase {
    std::string name;
    bool film120;
    long right;
    Ranges picture;
    Ranges decided;
    Ranges corrected;
};
void PrintTo(const CorrectCase &c, std::ostream *os) { *os << c.name; }


class CorrectSlitPositionTest : public GapFixture, public ::testing::WithParamInterface<CorrectCase> {};

TEST_P(CorrectSlitPositionTest, CompletesTheFrames) {
    const CorrectCase &c = GetParam();
    SetRange(0, c.right);
    std::vector<long> C = Pictures(c.right + 1, kH, c.picture);
    SLIT_DATA R = MakeSlits(c.decided);
    FAR_RESULT r;
    if (c.film120) {
        far.m_HolderId = IPC_HOLDER_120_FILM;
        SetStripSizes(far, {38.5, 40.5, 43.5, 1.0, 1.8, 10.0});
        r = far.CorrectSlitPositionBrownie(&R, C.data(), kH);
    } else {
        r = far.CorrectSlitPosition(&R, C.data(), kH);
    }
    ASSERT_EQ(r, FAR_SUCCESS);
    EXPECT_EQ(ReadSlits(R), c.corrected);
    for (long i = 0; i < R.lCount; ++i) EXPECT_EQ(R.plWidth[i], R.plEnd[i] - R.plStart[i]);
    FreeSlits(R);
}

const Ranges kDrawn35 = {{0, 359}, {380, 739}, {760, 1119}, {1140, 1499}, {1520, 1879}};
const Ranges kAll = {{0, 1999}};

INSTANTIATE_TEST_SUITE_P(
    Completion, CorrectSlitPositionTest,
    ::testing::Values(
        // Nothing decided: the walk finds every picture run and its end.
        CorrectCase{"EmptyWalksThePictureRuns", false, 1999, kDrawn35, {}, kDrawn35},
        // No end in sight: each frame is 36.5 mm, the next starts 1.5 mm on.
        CorrectCase{"EmptyWithoutEnds", false, 1999, kAll, {},
                    {{0, 365}, {380, 745}, {760, 1125}, {1140, 1505}, {1520, 1885}}},
        // Two nominal frames fill a gap of 781; one more after the last.
        CorrectCase{"NominalFramesFillAGap", false, 1999, kAll, {{0, 359}, {1140, 1499}},
                    {{0, 359}, {379, 739}, {759, 1119}, {1140, 1499}, {1519, 1879}}},
        // The second room of the gap shows no picture: no frame there.
        CorrectCase{"NoFrameWithoutPicture", false, 1999, {{0, 739}, {1140, 1999}}, {{0, 359}, {1140, 1499}},
                    {{0, 359}, {379, 739}, {1140, 1499}, {1519, 1879}}},
        // Room of 800 before the first frame: two nominal frames.
        CorrectCase{"RoomBeforeTheFirstFrame", false, 1999, kAll, {{800, 1159}},
                    {{40, 400}, {420, 780}, {800, 1159}, {1179, 1539}, {1559, 1919}}},
        // Remainders above the shortest frame (240 before, 260 after)
        // become cut frames at both ends.
        CorrectCase{"CutFramesAtBothEnds", false, 1999, kAll, {{1000, 1359}},
                    {{0, 220}, {240, 600}, {620, 980}, {1000, 1359}, {1379, 1739}, {1759, 1999}}},
        // 120 film: the frames before, between and after are measured
        // picture runs, not nominal ones.
        CorrectCase{"Film120BeforeAndAfter", true, 1300, {{5, 405}, {420, 820}, {835, 1234}}, {{420, 820}},
                    {{5, 405}, {420, 820}, {835, 1234}}},
        CorrectCase{"Film120InAGap", true, 1300, {{5, 405}, {420, 820}, {835, 1234}}, {{5, 405}, {835, 1234}},
                    {{5, 405}, {420, 820}, {835, 1234}}},
        CorrectCase{"Film120Empty", true, 1300, {{5, 405}, {420, 820}, {835, 1234}}, {},
                    {{5, 405}, {420, 820}, {835, 1234}}}),
    [](const auto &info) { return info.param.name; });

}  // namespace
