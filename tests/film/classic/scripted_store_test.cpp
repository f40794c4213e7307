// The parameter items that steer the classic frame path: the orientation
// item (absent: decided from the image, or along y on the 120-film holder),
// and the two lamp items of colour negatives (wider threshold offsets, the
// last projection list like the third).

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ClassicFixture.h"
#include "ScriptedStore.h"

namespace {

constexpr unsigned long kOlder = 0;   // no negative lamp
constexpr unsigned long kNewer = 149; // negative lamp

// 360 x 360 pixels at 300 dpi, dark holder with two vertical film strips.
struct VerticalStrips : testing::Test {
    TestPreview preview{360, 360, 300, 1, 2, GreyPixel(6)};
    void SetUp() override {
        preview.FillGrey(54, 0, 108, 360, 150);
        preview.FillGrey(198, 0, 252, 360, 150);
    }
    FAR_RESULT Run(CFAR &far, uint16_t tpuClass) {
        AttachPreview(far, preview, tpuClass);
        far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
        far.m_sReductionStep = 10;
        return far.AnalysFilmArea();
    }
};

TEST_F(VerticalStrips, AbsentOrientationItemIsDecidedFromTheImage) {
    // 20 x 20 blocks of 18 pixels: strip columns 3-5 and 11-13 vary the
    // columns, the rows not at all: frames run along y.
    CFAR far(kOlder, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    EXPECT_EQ(Run(far, 1), FAR_NOT_FOUND);  // strips of film base without pictures
    EXPECT_EQ(far.m_dwOrientationFlag, 1u);
    CFAR large(kOlder, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    Run(large, 0);
    EXPECT_EQ(large.m_dwOrientationFlag, 0u);  // class 0: always along x
}

TEST_F(VerticalStrips, AbsentOrientationItemOnThe120FilmHolderIsAlongY) {
    CFAR far(kOlder, IPC_HOLDER_120_FILM, IPC_FILMSIZE_120_2, 0);
    Run(far, 0);
    EXPECT_EQ(far.m_dwOrientationFlag, 1u);
}

TEST_F(VerticalStrips, PresentOrientationItemWins) {
    ScriptParameter(3, 4, 3101, 0, 0);
    CFAR far(kOlder, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    Run(far, 1);
    EXPECT_EQ(far.m_dwOrientationFlag, 0u);
    ClearParameters();
    ScriptParameter(3, 4, 3101, 0, 2);
    CFAR other(kOlder, IPC_HOLDER_120_FILM, IPC_FILMSIZE_120_2, 0);
    Run(other, 0);
    EXPECT_EQ(other.m_dwOrientationFlag, 1u);
}

// Colour negative on a 20 x 10 strip: film base 150 on half of it (so the
// rule gives offset + 110), picture at grey 122, middle rows 1 to 8.
struct LampItems : testing::Test {
    TestPreview preview{20, 10, 300, 0, 0, GreyPixel(60)};
    std::array<std::vector<long>, 3> data;
    std::array<long *, 3> lists;
    void SetUp() override {
        preview.FillGrey(0, 0, 10, 10, 150);
        preview.FillGrey(10, 0, 14, 10, 122);
        for (int j = 0; j < 3; ++j) {
            data[j].assign(20, 0);
            lists[j] = data[j].data();
        }
    }
    void Project() {
        CFAR far(kOlder, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        AttachPreview(far, preview);
        far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
        far.m_lRefLength3 = 100;
        SetStrips(far, {Window(0, 0, 20, 10)});
        far.MakeProjectionListFilm(0, 20, 10, lists.data(), nullptr);
    }
};

TEST_F(LampItems, DefaultOffsets) {
    Project();  // thresholds 115, 120, 125 for the lists
    EXPECT_EQ(data[0][11], 8);
    EXPECT_EQ(data[1][11], 8);
    EXPECT_EQ(data[2][11], 0);
}

TEST_F(LampItems, WiderOffsets) {
    ScriptParameter(1, 4, 4002, 0, 1, true);
    Project();  // thresholds 117, 124, 131
    EXPECT_EQ(data[0][11], 8);
    EXPECT_EQ(data[1][11], 0);
    EXPECT_EQ(data[2][11], 0);
}

TEST_F(LampItems, WiderOffsetsOnlyForTheValueOne) {
    ScriptParameter(1, 4, 4002, 0, 2, true);
    Project();
    EXPECT_EQ(data[1][11], 8);  // still 120
}

TEST_F(LampItems, LastListLikeTheThird) {
    ScriptParameter(1, 4, 4003, 0, 1);
    Project();  // thresholds 115, 120, 120
    EXPECT_EQ(data[1][11], 8);
    EXPECT_EQ(data[2][11], 8);
    EXPECT_EQ(data[1], data[2]);
}

// The lamp rule of colour negatives: offset -15, or -21 with item 4002 = 1.
// 254 dpi, holder 2: the walk needs more than 240 x 10 pixels; 50 per level
// from 199 down stop it at 151.
TEST(NegaLampItem, WiderOffsetOfTheLampRule) {
    std::vector<long> h(256, 0);
    for (long level = 150; level <= 199; ++level) h[static_cast<size_t>(level)] = 50;
    for (long wide : {0L, 1L}) {
        ClearParameters();
        if (wide) ScriptParameter(1, 4, 4002, 0, 1);
        CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        far.m_FilmData.lResolution = 254;
        far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
        const double sizes[6] = {34.0, 36.0, 38.0, 1.0, 2.0, 3.0};
        for (int i = 0; i < 6; ++i) far.m_dFrameSepSizes[i] = sizes[i];
        // The built-in no-film level is 200.
        EXPECT_EQ(far.SetBestThresholdNegaLamp(h.data(), 10000, 0), wide ? 130 : 136);
    }
}

}  // namespace

namespace {

// Parameter items at their limits, as bytes and as longs: every stage that
// reads them answers a defined code and keeps inside its buffers.
TEST(ScriptedLimits, ItemsAtTheirLimitsKeepEveryStageDefined) {
    for (long value : {0L, 1L, 255L, 256L, -1L, INT64_MIN, INT64_MAX})
        for (bool asLong : {false, true}) {
            ClearParameters();
            ScriptParameter(3, 4, 3101, 0, value, asLong);
            ScriptParameter(1, 4, 4002, 0, value, asLong);
            ScriptParameter(1, 4, 4003, 0, value, asLong);
            TestPreview preview(120, 90, 300, 2, 3, GreyPixel(6));
            preview.FillGrey(20, 10, 100, 40, 150);
            for (FilmKind kind : {1, 2, 3}) {
                CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
                AttachPreview(far, preview, 3);
                far.m_wFilmKind = kind;
                far.m_sReductionStep = 10;
                const FAR_RESULT r = far.AnalysFilmArea();
                EXPECT_TRUE(r == FAR_SUCCESS || r == FAR_NOT_FOUND) << r;
                EXPECT_LE(far.m_dwOrientationFlag, 1u);
                SetStrips(far, {Window(0, 0, 120, 90)});
                far.SetFrameSepSize();
                std::vector<long> l0(120), l1(120), l2(120);
                long *lists[3] = {l0.data(), l1.data(), l2.data()};
                std::vector<unsigned char> marks(120 * 90, 0);
                far.MakeProjectionListFilm(0, 120, 90, lists, marks.data());
                std::vector<long> h(256, 40);
                far.SetBestThresholdNegaLamp(h.data(), 10240, 0);
                for (unsigned char m : marks) ASSERT_LE(m, 2);
            }
        }
}

}  // namespace
