// Projection lists of a strip (per column, the middle-row pixels that are
// non-picture at three further grey limits), the list of one gap window,
// the hue lists, and the skew of the frames inside a strip.

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "ClassicFixture.h"
#include "HardwareData.h"

namespace {

constexpr unsigned long kOlder = 0;    // no negative lamp, no film-area skew rules
constexpr unsigned long kNewer = 149;  // film-area skew measured
constexpr unsigned char kUntouched = 7;

// Three zeroed lists of W longs.
struct Lists {
    std::array<std::vector<long>, 3> data;
    std::array<long *, 3> rows;
    explicit Lists(long W) {
        for (int j = 0; j < 3; ++j) {
            data[j].assign(static_cast<size_t>(W), 0);
            rows[j] = data[j].data();
        }
    }
    long **get() { return rows.data(); }
    long at(int j, long x) const { return data[j][static_cast<size_t>(x)]; }
};

class ProjectionLists : public testing::TestWithParam<uint16_t> {};

// Positive film on a 30 x 10 preview under a 40 x 10 strip (columns 30 to 39
// outside). Dark peak 10, so the thresholds are 25, 20, 16, 15; middle rows
// 1 to 8.
TEST_P(ProjectionLists, PositiveThresholdsPerList) {
    TestPreview p(30, 10, 300, GetParam(), 4, GreyPixel(100));
    p.FillGrey(0, 0, 5, 10, 10);
    p.FillGrey(5, 0, 8, 10, 18);
    p.FillGrey(8, 0, 10, 10, 16);
    p.FillGrey(10, 0, 11, 10, 230);
    CFAR far(kOlder, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    AttachPreview(far, p);
    far.m_wFilmKind = FILM_KIND_POSITIVE;
    far.m_lRefLength3 = 100;
    SetStrips(far, {Window(0, 0, 40, 10)});
    Lists lists(40);
    std::vector<unsigned char> marks(400, kUntouched);
    far.MakeProjectionListFilm(0, 40, 10, lists.get(), marks.data());
    struct Column {
        long x, list0, list1, list2, mark;
    };
    for (const Column &c : {Column{2, 8, 8, 8, 1}, Column{6, 8, 0, 0, 1}, Column{9, 8, 8, 0, 1},
                            Column{10, 8, 8, 8, 2}, Column{20, 0, 0, 0, kUntouched}}) {
        EXPECT_EQ(lists.at(0, c.x), c.list0) << c.x;
        EXPECT_EQ(lists.at(1, c.x), c.list1) << c.x;
        EXPECT_EQ(lists.at(2, c.x), c.list2) << c.x;
        EXPECT_EQ(marks[static_cast<size_t>(5 * 40 + c.x)], c.mark) << c.x;
    }
    for (long x = 30; x < 40; ++x) {
        for (int j = 0; j < 3; ++j) ASSERT_EQ(lists.at(j, x), 0) << x;
        for (long y = 0; y < 10; ++y) ASSERT_EQ(marks[static_cast<size_t>(y * 40 + x)], kUntouched) << x;
    }
}

// Colour negative, film base 150 on half the strip: thresholds 110, 115,
// 120, 125 (the refinement windows hold only the picture level 122 and so
// keep them). Lists 0 and 1 count the picture, list 2 does not.
TEST_P(ProjectionLists, ColourNegativeOffsets) {
    TestPreview p(20, 10, 300, GetParam(), 0, GreyPixel(60));
    p.FillGrey(0, 0, 10, 10, 150);
    p.FillGrey(10, 0, 14, 10, 122);
    p.Fill(14, 0, 16, 10, Rgb{10, 10, 10});
    CFAR far(kOlder, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    AttachPreview(far, p);
    far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
    far.m_lRefLength3 = 100;
    SetStrips(far, {Window(0, 0, 20, 10)});
    Lists lists(20);
    std::vector<unsigned char> marks(200, kUntouched);
    far.MakeProjectionListFilm(0, 20, 10, lists.get(), marks.data());
    struct Column {
        long x, list0, list1, list2, mark;
    };
    for (const Column &c : {Column{3, 8, 8, 8, 1}, Column{11, 8, 8, 0, 1}, Column{15, 8, 8, 8, 2},
                            Column{18, 0, 0, 0, kUntouched}}) {
        EXPECT_EQ(lists.at(0, c.x), c.list0) << c.x;
        EXPECT_EQ(lists.at(1, c.x), c.list1) << c.x;
        EXPECT_EQ(lists.at(2, c.x), c.list2) << c.x;
        EXPECT_EQ(marks[static_cast<size_t>(0 * 20 + c.x)], c.mark) << c.x;
    }
}

// Monochrome negative, no-film level 200 (from the hardware data), a few
// pixels only: the walk stops at the highest level below 200 that holds
// pixels, 180, so the thresholds are 160, 165, 170 and 150.
TEST_P(ProjectionLists, MonoNegativeLampThresholds) {
    g_LastHrdFileError = 0;
    g_DTRInfo.lNoFilmThreshold = 200;
    TestPreview p(16, 10, 300, GetParam(), 2, GreyPixel(180));
    p.FillGrey(4, 0, 8, 10, 168);
    p.Fill(8, 0, 10, 10, Rgb{10, 10, 10});
    p.FillGrey(10, 0, 12, 10, 230);
    p.FillGrey(12, 0, 14, 10, 140);
    CFAR far(kOlder, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    AttachPreview(far, p);
    far.m_wFilmKind = FILM_KIND_MONO_NEGATIVE;
    far.m_sLevelThreshold = 41;
    far.SetFrameSepSize();
    SetStrips(far, {Window(0, 0, 16, 10)});
    Lists lists(16);
    std::vector<unsigned char> marks(160, kUntouched);
    far.MakeProjectionListMonoNega(0, 16, 10, lists.get(), marks.data());
    struct Column {
        long x, list0, list1, list2, mark;
    };
    for (const Column &c : {Column{1, 8, 8, 8, 1}, Column{5, 8, 0, 8, 1}, Column{9, 8, 8, 8, 1},
                            Column{11, 8, 8, 8, 2}, Column{13, 0, 0, 0, kUntouched}}) {
        EXPECT_EQ(lists.at(0, c.x), c.list0) << c.x;
        EXPECT_EQ(lists.at(1, c.x), c.list1) << c.x;
        EXPECT_EQ(lists.at(2, c.x), c.list2) << c.x;
        EXPECT_EQ(marks[static_cast<size_t>(3 * 16 + c.x)], c.mark) << c.x;
    }
}

// One gap window: columns 1 to 8 of a strip whose columns have the grey
// levels below, rows 0 to 2 of 4.
TEST_P(ProjectionLists, LocateListByFilmKind) {
    const int levels[10] = {5, 8, 9, 12, 100, 150, 148, 147, 205, 75};
    struct Case {
        FilmKind kind;
        std::vector<long> expected;  // list entries for columns 1..8
    };
    // Positive: peak 12 (ties keep the higher level), levels up to 16 count.
    // Colour negative: peak 150 in 70..200, levels from 148 count (205 too).
    // Monochrome: peak 205 in 80..210, only 205 counts. No film: nothing.
    for (const Case &c : {Case{FILM_KIND_POSITIVE, {3, 3, 3, 0, 0, 0, 0, 0}},
                          Case{FILM_KIND_COLOUR_NEGATIVE, {0, 0, 0, 0, 3, 3, 0, 3}},
                          Case{FILM_KIND_MONO_NEGATIVE, {0, 0, 0, 0, 0, 0, 0, 3}},
                          Case{FILM_KIND_NONE, {0, 0, 0, 0, 0, 0, 0, 0}}}) {
        TestPreview p(10, 4, 300, GetParam(), 1, GreyPixel(100));
        for (long x = 0; x < 10; ++x) p.FillGrey(x, 0, x + 1, 4, levels[x]);
        CFAR far(kOlder, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        AttachPreview(far, p);
        far.m_wFilmKind = c.kind;
        SetStrips(far, {Window(0, 0, 10, 4)});
        std::vector<long> list(8, 0);
        far.MakeProjectionListLocate(0, list.data(), 1, 9, 10, 3);
        EXPECT_EQ(list, c.expected) << "kind " << c.kind;
    }
}

// Hue marks: red-orange hues (within 45 degrees of pure red on the far side
// of the turn by pi) are 255. Pure red: atan2(0, 510) + pi = pi, not red
// in this turned measure; pure cyan-blue (0, 128, 255): atan2(-127, -383)
// + pi = 0.32, red.
TEST_P(ProjectionLists, HueMarksAndHueList) {
    TestPreview p(6, 10, 300, GetParam(), 3, Rgb{255, 0, 0});
    p.Fill(0, 0, 3, 10, Rgb{0, 128, 255});
    CFAR far(kOlder, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    AttachPreview(far, p);
    SetStrips(far, {Window(0, 0, 8, 10)});  // columns 6, 7 outside
    std::vector<unsigned char> hue(80, kUntouched);
    far.TransHSVData(0, 8, 10, hue.data());
    EXPECT_EQ(hue[1], 255);
    EXPECT_EQ(hue[4], 0);
    EXPECT_EQ(hue[6], kUntouched);
    // The list: middle rows 1 to 8 count the zeros after lone specks are
    // cleared. Columns 0, 1 keep their marks (right and lower neighbours
    // marked); column 2 loses them (its right neighbour is 0); columns 6
    // and 7 lie outside the preview and read as 0.
    std::vector<long> list(8, 0);
    far.MakeHueList(0, 8, 10, list.data());
    EXPECT_EQ(list, (std::vector<long>{0, 0, 8, 8, 8, 8, 8, 8}));
}

// Hue-range lists: pure red (hue pi) lies inside both ranges of the table
// of two; cyan-blue (0.32) inside neither, but a blue pixel whose right
// neighbour is red (truncated hue 3) counts. The last column has no
// neighbours to look at; any other table size counts nothing.
TEST_P(ProjectionLists, HueRangeLists) {
    TestPreview p(4, 10, 300, GetParam(), 2, Rgb{255, 0, 0});
    p.Fill(0, 0, 2, 10, Rgb{0, 128, 255});
    CFAR far(kOlder, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    AttachPreview(far, p);
    SetStrips(far, {Window(0, 0, 4, 10)});
    Lists lists(4);
    far.MakeProjectionListHSV(0, 4, 10, lists.get(), 2);
    EXPECT_EQ(lists.data[0], (std::vector<long>{0, 8, 8, 8}));
    EXPECT_EQ(lists.data[1], (std::vector<long>{0, 8, 8, 8}));
    Lists other(4);
    far.MakeProjectionListHSV(0, 4, 10, other.get(), 1);
    EXPECT_EQ(other.data[0], (std::vector<long>{0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(PixelOrders, ProjectionLists, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<uint16_t> &info) {
                             return std::string(info.param == 0 ? "RGB" : info.param == 1 ? "BGR" : "XRGB");
                         });

struct SkewCase {
    std::string name;
    unsigned long model;
    long height;
    long upperColumn, lowerColumn;  // columns marked in the two bands, -1 none
    double angle;
};
void PrintTo(const SkewCase &c, std::ostream *os) { *os << c.name; }

class FindSkewAngleFilmTable : public testing::TestWithParam<SkewCase> {};

// A 100-column strip: shifts up to trunc(100 x 0.0699) = 6; the bands are
// h = trunc(0.8 H) / 2 rows from trunc(0.1 H), and the angle is
// atan(-shift / 2h), kept only within 5 degrees (0.0873).
TEST_P(FindSkewAngleFilmTable, ShiftBetweenTheBands) {
    const SkewCase &c = GetParam();
    CFAR far(c.model, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    SetStrips(far, {Window(0, 0, 100, c.height)});
    std::vector<unsigned char> marks(static_cast<size_t>(100 * c.height), 0);
    const long band = static_cast<long>(0.8 * c.height) / 2, top = static_cast<long>(0.1 * c.height);
    for (long y = top; y < top + 2 * band; ++y) {
        const long column = y < top + band ? c.upperColumn : c.lowerColumn;
        if (column >= 0) marks[static_cast<size_t>(y * 100 + column)] = 1;
    }
    double angle = 99.0;
    ASSERT_EQ(far.FindSkewAngleFilm(0, marks.data(), &angle), FAR_SUCCESS);
    EXPECT_NEAR(angle, c.angle, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindSkewAngleFilmTable,
    testing::Values(
        SkewCase{"shift_3", kNewer, 100, 50, 47, -0.037482436691661486},
        // 2 - 5 wraps to 97: the shift is taken modulo the width.
        SkewCase{"shift_5_wraps", kNewer, 100, 2, 97, -0.06241880999595735},
        // Nothing marked: every score is 0 and the first shift, -6, stays.
        SkewCase{"no_marks_first_shift", kNewer, 100, -1, -1, 0.07485984771076686},
        // On a 40-row strip that shift is atan(6 / 32) = 0.185: beyond 5 degrees.
        SkewCase{"no_marks_beyond_limit", kNewer, 40, -1, -1, 0.0},
        SkewCase{"shift_6_beyond_limit", kNewer, 40, 50, 44, 0.0},
        // Columns 0, 1, 98, 99 are not looked at.
        SkewCase{"edge_columns_ignored", kNewer, 100, 1, 98, 0.07485984771076686},
        // Two rows have no band height at all.
        SkewCase{"no_band_height", kNewer, 2, -1, -1, 0.0},
        SkewCase{"model_without_skew", 52, 100, 50, 47, 0.0}),
    [](const testing::TestParamInfo<SkewCase> &info) { return info.param.name; });

}  // namespace
