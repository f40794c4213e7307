// The estimator's rules on small drawn fixtures: the 20-segment switch to
// the stroke method, specks that never vote, the segment filters on each
// side of their limits, the tie and narrow-search rules of the vote, the
// work area's blocks, the 16-bit limits and the import of 1-bit bitmaps.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "LineSkew.h"
#include "SegmentAnalysis.h"
#include "SkewFixture.h"
#include "ToBinaryDIB.h"

namespace {

// The tangent the vote uses for an angle in tenths.
double vote_tan(int tenths) { return std::tan(tenths * 0.017453292222222222 / 10); }

using Ink = std::vector<std::vector<bool>>;

void add_squares(Ink &ink, int side, const std::vector<std::pair<int, int>> &corners) {
    for (auto [left, top] : corners)
        for (int y = top; y < top + side; ++y)
            for (int x = left; x < left + side; ++x)
                if (x >= 0 && y >= 0 && y < int(ink.size()) && x < int(ink[y].size())) ink[y][x] = true;
}

// A 1-bit bitmap (entry 0 black) at 200 dpi of the ink given, rows top-down.
HGLOBAL bitmap_of(const Ink &ink) {
    const LONG height = LONG(ink.size()), width = LONG(ink[0].size());
    HGLOBAL dib = fixture::make_dib(width, height, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, [&](BYTE *line, LONG y) {
        for (LONG x = 0; x < width; ++x)
            if (!ink[y][x]) line[x >> 3] |= BYTE(0x80 >> (x & 7));
    });
    fixture::set_dpi(dib, 200);
    return dib;
}

// Solid squares of side `side` whose top-left corners are given.
HGLOBAL squares(LONG width, LONG height, int side, const std::vector<std::pair<int, int>> &corners) {
    Ink ink(height, std::vector<bool>(width, false));
    add_squares(ink, side, corners);
    return bitmap_of(ink);
}

int16_t analyse(HGLOBAL dib) {
    HGLOBAL area = nullptr;
    int error = 0;
    EXPECT_TRUE(create_work_area(&area, &error));
    EXPECT_TRUE(binarise_into_work_area(dib, area));
    const SkewImageRecord r = work_area_image(area);
    SkewBitmap image{static_cast<const BYTE *>(r.hBits), r.wStride, r.wWidth, r.wHeight, r.wxResolution,
                     r.wyResolution, 0, r.wWidth - 1u, 0, r.wHeight - 1u};
    auto *blocks = static_cast<SkewWorkArea *>(area);
    SegmentTable table(static_cast<WORD *>(blocks->hSegments), kSkewSegmentCapacity);
    const int16_t v = analyse_segments(image, table, static_cast<BYTE *>(blocks->hScratch2), kSkewScratch2Bytes);
    free_work_area(area);
    return v;
}

// Squares of side 8 along a row whose centres (left + 3, top + 3) lie so
// that the vote's row projection at `tenths` puts them all on one line.
std::vector<std::pair<int, int>> row_of_squares(int count, int tenths) {
    std::vector<std::pair<int, int>> corners;
    for (int i = 0; i < count; ++i) {
        const int left = 100 + 60 * i;
        const double q = (left + 3) * vote_tan(tenths);
        corners.emplace_back(left, 300 + int(std::ceil(q)) - 3);
    }
    return corners;
}

TEST(SegmentSwitch, NineteenSegmentsLeaveItToTheStrokesTwentyVote) {
    struct Case {
        int count;
        int16_t tenths;
    };
    // Twenty squares in a row falling 2 degrees to the right vote for 20;
    // nineteen fall to the stroke method, which finds no stroke: 0.
    for (Case c : {Case{19, 0}, Case{20, 20}}) {
        HGLOBAL dib = squares(1400, 800, 8, row_of_squares(c.count, 20));
        int16_t tenths = 9999;
        ASSERT_TRUE(fixture::estimate_page(dib, tenths));
        EXPECT_EQ(tenths, c.tenths) << c.count << " squares";
        GlobalFree(dib);
    }
}

// The same rows of squares: 4 × 4 specks are freed while labelling and
// never vote; 5 × 5 marks at 200 dpi do.
TEST(SegmentFilters, SpecksOfFourByFourNeverVote) {
    struct Case {
        int side;
        int16_t analysed;
    };
    for (Case c : {Case{4, kNoSkewEstimate}, Case{5, 30}}) {
        std::vector<std::pair<int, int>> corners;
        for (int i = 0; i < 30; ++i) {
            const int left = 100 + 40 * i;
            const int centre_offset = (c.side - 1) / 2;
            const double q = (left + centre_offset) * vote_tan(30);
            corners.emplace_back(left, 300 + int(std::ceil(q)) - centre_offset);
        }
        HGLOBAL dib = squares(1400, 800, c.side, corners);
        EXPECT_EQ(analyse(dib), c.analysed) << c.side;
        GlobalFree(dib);
    }
}

// A frame (too large to vote) holding 25 squares in a row at 1 degree and
// thin diagonal strokes; 20 squares outside it in a row at -2 degrees.
// More than 5 strokes per square inside (130 > 125) and everything inside
// is dropped: the outside row decides. With 120 strokes the inside stays
// and its 25 squares outvote the 20.
TEST(SegmentFilters, FramesFullOfThinStrokesAreDropped) {
    struct Case {
        int strokes;
        int16_t analysed;
    };
    for (Case c : {Case{130, -20}, Case{120, 10}}) {
        Ink ink(1000, std::vector<bool>(1400, false));
        for (int x = 50; x <= 1250; ++x)
            for (int t = 0; t < 3; ++t) ink[50 + t][x] = ink[598 + t][x] = true;
        for (int y = 50; y <= 600; ++y)
            for (int t = 0; t < 3; ++t) ink[y][50 + t] = ink[y][1248 + t] = true;
        std::vector<std::pair<int, int>> inside, outside;
        for (int i = 0; i < 25; ++i) {
            const int left = 100 + 40 * i;
            inside.emplace_back(left, 150 + int(std::ceil((left + 3) * vote_tan(10))) - 3);
        }
        for (int i = 0; i < 20; ++i) {
            const int left = 100 + 60 * i;
            outside.emplace_back(left, 800 + int(std::ceil((left + 3) * vote_tan(-20))) - 3);
        }
        add_squares(ink, 8, inside);
        add_squares(ink, 8, outside);
        for (int k = 0; k < c.strokes; ++k) {
            const int x0 = 100 + 70 * (k % 13), y0 = 300 + 25 * (k / 13);
            for (int i = 0; i < 8; ++i) ink[y0 + i][x0 + i] = true;
        }
        HGLOBAL dib = bitmap_of(ink);
        EXPECT_EQ(analyse(dib), c.analysed) << c.strokes << " strokes";
        GlobalFree(dib);
    }
}

// Each filter limit, seen through the 20-segment switch: 19 squares of
// side 12 in a row (at 2 degrees) vote only when one more segment
// survives, so a drawn candidate is kept when the analysis gives an angle
// and dropped when it gives none. The page is 1400 x 800: the edge bands
// are a tenth of the height (80 rows) and a twentieth of the width (70
// columns). At 200 dpi the size limit L is 200 / 40 = 5, the shape limit M
// 200 * 6 / 10 = 120 and the thin limit T 200 / 100 = 2; at 400 dpi L is 10.
struct FilterCase {
    const char *name;
    uint32_t dpi;
    int left, top, width, height;  // a solid candidate
    bool kept;
};

void PrintTo(const FilterCase &c, std::ostream *os) { *os << c.name; }

class FilterLimit : public testing::TestWithParam<FilterCase> {};

Ink nineteen_voters() {
    Ink ink(800, std::vector<bool>(1400, false));
    std::vector<std::pair<int, int>> corners;
    for (int i = 0; i < 19; ++i) {
        const int left = 100 + 60 * i;
        corners.emplace_back(left, 300 + int(std::ceil((left + 5) * vote_tan(20))) - 5);
    }
    add_squares(ink, 12, corners);
    return ink;
}

TEST_P(FilterLimit, KeepsOneSideOfTheLimitAndDropsTheOther) {
    const FilterCase &c = GetParam();
    Ink ink = nineteen_voters();
    for (int y = c.top; y < c.top + c.height; ++y)
        for (int x = c.left; x < c.left + c.width; ++x) ink[y][x] = true;
    HGLOBAL dib = bitmap_of(ink);
    fixture::set_dpi(dib, c.dpi);
    const int16_t v = analyse(dib);
    if (c.kept)
        EXPECT_NE(v, kNoSkewEstimate);
    else
        EXPECT_EQ(v, kNoSkewEstimate);
    GlobalFree(dib);
}

INSTANTIATE_TEST_SUITE_P(
    Segments, FilterLimit,
    testing::Values(
        // Smaller than L both ways is dropped; L wide is kept.
        FilterCase{"below_size_limit", 400, 700, 600, 9, 9, false},
        FilterCase{"at_size_limit", 400, 700, 600, 10, 9, true},
        // On the top or bottom edge, up to a tenth of the height is dropped.
        FilterCase{"top_band", 200, 1250, 0, 12, 80, false},
        FilterCase{"past_top_band", 200, 1250, 0, 12, 81, true},
        FilterCase{"bottom_band", 200, 1250, 720, 12, 80, false},
        FilterCase{"past_bottom_band", 200, 1250, 719, 12, 81, true},
        // On the left or right edge, up to a twentieth of the width.
        FilterCase{"left_band", 200, 0, 600, 70, 12, false},
        FilterCase{"past_left_band", 200, 0, 600, 71, 12, true},
        FilterCase{"right_band", 200, 1330, 600, 70, 12, false},
        FilterCase{"past_right_band", 200, 1329, 600, 71, 12, true},
        // Both sides beyond M are rejected; one side at M is not.
        FilterCase{"both_sides_past_shape_limit", 200, 1230, 480, 121, 121, false},
        FilterCase{"one_side_at_shape_limit", 200, 1230, 480, 121, 120, true},
        // Side ratio (integer division) 20 is kept, 21 rejected.
        FilterCase{"ratio_20", 200, 700, 600, 62, 3, true},
        FilterCase{"ratio_21", 200, 700, 600, 63, 3, false},
        // A side of at most T is kept whatever the ratio.
        FilterCase{"thin_limit", 200, 700, 600, 100, 2, true},
        FilterCase{"past_thin_limit", 200, 700, 600, 100, 3, false}),
    [](const testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

// The sparse-stroke score across long segments, seen through the same
// switch: a solid bar two rows high and `bar` wide with a one-pixel line of
// `line` more pixels going on along its upper row (to the right, or, with
// the bar on the right, to the left). Its black pixels are 2 bar + line;
// its score counts the right neighbours (bar + line - 1 above, bar - 1
// below) and the pixels below each upper one (2 at either end of the bar,
// 3 between, 1 under the line's first pixel: 3 bar - 1), twice:
// 10 bar + 2 line - 6 against 4 per black pixel, 8 bar + 4 line. It is not
// sparse exactly when line <= bar - 3. Segments 77 and 197 wide, at columns
// of every byte phase, hold such pairs and trios of pixels on every side of
// each 64-pixel step.
struct SparseCase {
    const char *name;
    int bar, line;
    bool bar_on_right;
    int left;
    bool kept;
};

void PrintTo(const SparseCase &c, std::ostream *os) { *os << c.name; }

class SparseScore : public testing::TestWithParam<SparseCase> {};

TEST_P(SparseScore, HoldsAtFourPerBlackPixel) {
    const SparseCase &c = GetParam();
    Ink ink = nineteen_voters();
    const int top = 600, bar_left = c.bar_on_right ? c.left + c.line : c.left;
    for (int x = c.left; x < c.left + c.bar + c.line; ++x) ink[top][x] = true;
    for (int x = bar_left; x < bar_left + c.bar; ++x) ink[top + 1][x] = true;
    HGLOBAL dib = bitmap_of(ink);
    const int16_t v = analyse(dib);
    if (c.kept)
        EXPECT_NE(v, kNoSkewEstimate);
    else
        EXPECT_EQ(v, kNoSkewEstimate);
    GlobalFree(dib);
}

INSTANTIATE_TEST_SUITE_P(
    Segments, SparseScore,
    testing::Values(SparseCase{"line_right_at_limit", 40, 37, false, 703, true},
                    SparseCase{"line_right_past_limit", 40, 38, false, 703, false},
                    SparseCase{"line_left_at_limit", 40, 37, true, 698, true},
                    SparseCase{"line_left_past_limit", 40, 38, true, 698, false},
                    SparseCase{"wide_line_right_at_limit", 100, 97, false, 1001, true},
                    SparseCase{"wide_line_right_past_limit", 100, 98, false, 1001, false},
                    SparseCase{"wide_line_left_at_limit", 100, 97, true, 1012, true},
                    SparseCase{"wide_line_left_past_limit", 100, 98, true, 1012, false},
                    SparseCase{"bar_over_second_word", 70, 67, true, 640, true},
                    SparseCase{"bar_over_second_word_past", 70, 68, true, 640, false}),
    [](const testing::TestParamInfo<SparseCase> &info) { return std::string(info.param.name); });

// The long-side flag (one side beyond M) makes a segment a frame whose
// enclosed marks are judged: a 1-pixel outline 121 x 60 (itself sparse, so
// it does not vote) around one square and six thin strokes (more than five
// strokes per square) loses the square, and the 19 voters give no angle;
// at 120 x 60 it has no flag and the square votes as the 20th.
TEST(SegmentFilters, LongSideFlagMakesASegmentJudgeWhatItEncloses) {
    for (int width : {121, 120}) {
        Ink ink = nineteen_voters();
        const int left = 1200, top = 450, height = 60;
        for (int x = left; x < left + width; ++x) ink[top][x] = ink[top + height - 1][x] = true;
        for (int y = top; y < top + height; ++y) ink[y][left] = ink[y][left + width - 1] = true;
        add_squares(ink, 12, {{1210, 465}});
        for (int k = 0; k < 6; ++k)
            for (int i = 0; i < 8; ++i) ink[470 + i][1240 + 12 * k + i] = true;
        HGLOBAL dib = bitmap_of(ink);
        if (width == 121)
            EXPECT_EQ(analyse(dib), kNoSkewEstimate) << width;
        else
            EXPECT_NE(analyse(dib), kNoSkewEstimate) << width;
        GlobalFree(dib);
    }
}

TEST(SegmentLabelling, TouchingRunsFormOneSegmentDiagonalsIncluded) {
    // A "V" of two diagonal strokes and a "U": each one connected area,
    // only reached as one when the right arm joins on a later row.
    std::vector<std::pair<int, int>> corners;
    for (int i = 0; i <= 10; ++i) {
        corners.emplace_back(20 + i, 10 + i);  // V, left arm
        corners.emplace_back(40 - i, 10 + i);  // V, right arm
    }
    for (int i = 0; i < 12; ++i) {
        corners.emplace_back(60, 10 + i);  // U
        corners.emplace_back(70, 10 + i);
        corners.emplace_back(60 + i, 21);
    }
    corners.emplace_back(90, 10);  // a lone 6 × 6 block
    HGLOBAL dib = squares(128, 40, 1, corners);
    // Widen the lone block to 6 × 6.
    for (int y = 10; y < 16; ++y)
        for (int x = 90; x < 96; ++x) {
            auto *bits = static_cast<BYTE *>(dib) + 48 + uint64_t(39 - y) * 16;
            bits[x >> 3] &= BYTE(~(0x80 >> (x & 7)));
        }
    HGLOBAL area = nullptr;
    int error = 0;
    ASSERT_TRUE(create_work_area(&area, &error));
    ASSERT_TRUE(binarise_into_work_area(dib, area));
    const SkewImageRecord r = work_area_image(area);
    SkewBitmap image{static_cast<const BYTE *>(r.hBits), r.wStride, r.wWidth, r.wHeight, 200, 200,
                     0, r.wWidth - 1u, 0, r.wHeight - 1u};
    auto *blocks = static_cast<SkewWorkArea *>(area);
    SegmentTable table(static_cast<WORD *>(blocks->hSegments), kSkewSegmentCapacity);
    table.Clear();
    label_segments(image, table, static_cast<BYTE *>(blocks->hScratch2), kSkewScratch2Bytes);
    std::vector<std::vector<int>> boxes;
    for (WORD s = 1; s < table.End(); ++s) {
        WORD *e = table.Entry(s);
        if (e[SegmentTable::Flags] & kSegInUse)
            boxes.push_back({e[SegmentTable::Left], e[SegmentTable::Right], e[SegmentTable::Top],
                             e[SegmentTable::Bottom]});
    }
    std::sort(boxes.begin(), boxes.end());
    const std::vector<std::vector<int>> expected = {{20, 40, 10, 20}, {60, 71, 10, 21}, {90, 95, 10, 15}};
    EXPECT_EQ(boxes, expected);
    free_work_area(area);
    GlobalFree(dib);
}

TEST(Vote, TiesKeepTheFirstAngleAndTheRowProjection) {
    // One segment scores 1 + 1 in both projections at every angle: the
    // coarse search keeps -250, the narrow one -50, which replaces it
    // (2 × 2 > 2); the fine search from -60 keeps -60.
    EXPECT_EQ(vote_skew({SkewSegment{5, 500, 400}}, 1000, 800), -60);
}

// Marks along a line at `tenths` in the row projection, centres exact.
void add_row(std::vector<SkewSegment> &segments, int count, int tenths, int x0, int y0) {
    for (int i = 0; i < count; ++i) {
        const int x = x0 + 40 * i;
        segments.push_back(SkewSegment{5, x, y0 + int(std::ceil(x * vote_tan(tenths)))});
    }
}

TEST(Vote, NarrowWinnerReplacesAFarCoarseWinnerWhenMoreThanHalfAsStrong) {
    // 30 marks at 10 degrees score about 2 × 30³ = 54000; 26 marks at 2
    // degrees about 2 × 26³ = 35152, more than half: the 2 degrees win.
    // With 20 marks (16000, less than half) the 10 degrees stay.
    struct Case {
        int weaker;
        int16_t tenths;
    };
    for (Case c : {Case{26, 20}, Case{20, 100}}) {
        std::vector<SkewSegment> segments;
        add_row(segments, 30, 100, 100, 200);
        add_row(segments, c.weaker, 20, 117, 1500);
        EXPECT_EQ(vote_skew(segments, 1400, 1800), c.tenths) << c.weaker;
    }
}

TEST(Vote, ColumnsOfMarksVoteThroughTheColumnProjection) {
    // A column of marks leaning so that x + y tan(3 degrees) is constant.
    std::vector<SkewSegment> segments;
    for (int i = 0; i < 30; ++i) {
        const int y = 100 + 40 * i;
        segments.push_back(SkewSegment{5, 1000 - int(std::floor(y * vote_tan(30))), y});
    }
    EXPECT_EQ(vote_skew(segments, 1400, 1400), 30);
}

TEST(WorkArea, BlocksAndSegmentTableHeader) {
    HGLOBAL area = nullptr;
    int error = 0;
    ASSERT_TRUE(create_work_area(&area, &error));
    const auto *blocks = static_cast<const SkewWorkArea *>(area);
    EXPECT_EQ(GlobalSize(blocks->hParameters), 1256u);
    EXPECT_EQ(GlobalSize(blocks->hImageRecord), 40u);
    EXPECT_EQ(GlobalSize(blocks->hSegments), 960000u);
    EXPECT_EQ(GlobalSize(blocks->hScratch), 65536u);
    EXPECT_EQ(GlobalSize(blocks->hScratch2), 524288u);
    const WORD *header = static_cast<const WORD *>(blocks->hSegments);
    EXPECT_EQ(header[0], 1);
    EXPECT_EQ(header[5], 0);
    EXPECT_EQ(header[7], 60000);
    free_work_area(area);
    EXPECT_FALSE(create_work_area(nullptr, &error));
    EXPECT_EQ(error, 101);
}

TEST(WorkArea, SidesBeyondSixteenBitsAreRefused) {
    struct Case {
        LONG width, height;
        WORD bits;
    };
    for (Case c : {Case{70000, 8, 1}, Case{8, 70000, 8}, Case{65536, 2, 24}}) {
        HGLOBAL dib = fixture::make_dib(c.width, c.height, c.bits, c.bits == 24 ? std::vector<RGBQUAD>{}
                                                                                : fixture::grey_palette(),
                                        [](BYTE *, LONG) {});
        HGLOBAL area = nullptr;
        int error = 0;
        ASSERT_TRUE(create_work_area(&area, &error));
        EXPECT_FALSE(binarise_into_work_area(dib, area)) << c.width << " x " << c.height;
        EXPECT_EQ(work_area_image(area).hBits, nullptr);
        free_work_area(area);
        GlobalFree(dib);
    }
}

TEST(WorkArea, OneBitImportTurnsInkIntoSetBitsTopDown) {
    // 20 × 2: top line ink at x 0 to 3, bottom line ink at x 16 to 19,
    // given once with entry 0 black and once with entry 0 white.
    for (bool entry0_black : {true, false}) {
        std::vector<RGBQUAD> palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        if (!entry0_black) std::swap(palette[0], palette[1]);
        HGLOBAL dib = fixture::make_dib(20, 2, 1, palette, [&](BYTE *line, LONG y) {
            // Bits past the width stay 0: black under entry 0 black.
            const BYTE ink[3] = {BYTE(y == 0 ? 0xF0 : 0), 0, BYTE(y == 1 ? 0xF0 : 0)};
            line[0] = entry0_black ? BYTE(~ink[0]) : ink[0];
            line[1] = entry0_black ? BYTE(~ink[1]) : ink[1];
            line[2] = entry0_black ? BYTE(~ink[2] & 0xF0) : ink[2];
            line[3] = 0;
        });
        fixture::set_dpi(dib, 300);
        HGLOBAL area = nullptr;
        int error = 0;
        ASSERT_TRUE(create_work_area(&area, &error));
        ASSERT_TRUE(binarise_into_work_area(dib, area));
        const SkewImageRecord r = work_area_image(area);
        EXPECT_EQ(r.wWidth, 20);
        EXPECT_EQ(r.wHeight, 2);
        EXPECT_EQ(r.wStride, 4);  // ((20 + 15) >> 3) & ~1
        EXPECT_EQ(r.dwBufferSize, 8u);
        EXPECT_EQ(r.wxResolution, 300);
        EXPECT_EQ(r.wKind, 1);
        const BYTE *bits = static_cast<const BYTE *>(r.hBits);
        const BYTE expected[8] = {0xF0, 0, 0, 0, 0, 0, 0xF0, 0};  // no ink past the width
        EXPECT_EQ(std::memcmp(bits, expected, 8), 0) << entry0_black;
        free_work_area(area);
        GlobalFree(dib);
    }
}

TEST(LineSkew, RefusesTinyImagesAndMissingArguments) {
    const BYTE bits[16] = {};
    int32_t hundredths = 0;
    EXPECT_EQ(detect_line_skew(bits, 7, 8, 2, 800, 1, 24, 4, &hundredths), kLineSkewBadArguments);
    EXPECT_EQ(detect_line_skew(bits, 8, 7, 2, 800, 1, 24, 4, &hundredths), kLineSkewBadArguments);
    EXPECT_EQ(detect_line_skew(nullptr, 8, 8, 2, 800, 1, 24, 4, &hundredths), kLineSkewBadArguments);
    EXPECT_EQ(detect_line_skew(bits, 8, 8, 2, 800, 1, 24, 4, nullptr), kLineSkewBadArguments);
    EXPECT_EQ(detect_line_skew(bits, 9, 8, 1, 800, 1, 24, 4, &hundredths), kLineSkewBadArguments);  // stride
    EXPECT_EQ(detect_line_skew(bits, 8, 8, 2, 800, 1, 24, 4, &hundredths), kLineSkewDone);
    EXPECT_EQ(hundredths, 0);
}

TEST(Estimate, TenthOfADegreeIsReportedAsNone) {
    for (double angle : {0.1, -0.1}) {
        TextPageSpec drawing;
        drawing.angle_deg = angle;
        HGLOBAL dib = fixture::dib_of(draw_text_page(drawing));
        fixture::set_dpi(dib, drawing.dpi);
        int16_t tenths = 9999;
        ASSERT_TRUE(fixture::estimate_page(dib, tenths));
        EXPECT_EQ(tenths, 0) << angle;
        GlobalFree(dib);
    }
}

}  // namespace

namespace {

// Seeded random headers over random bytes in a 4 KB block: conversion and
// import either refuse or give a bitmap as wide and high as the header
// says; nothing is read outside the block (the sanitizer build watches).
TEST(WorkArea, RandomHeadersAreRefusedOrReadInsideTheirBlock) {
    std::mt19937 random(99);
    const DWORD sizes[] = {12, 40, 108, 124, 4, 64, 5000};
    const WORD depths[] = {1, 4, 8, 16, 24, 32, 0, 3};
    for (int round = 0; round < 400; ++round) {
        HGLOBAL dib = GlobalAlloc(GHND, 4096);
        auto *block = static_cast<BYTE *>(dib);
        for (int i = 0; i < 4096; ++i) block[i] = BYTE(random());
        auto *header = static_cast<BITMAPINFOHEADER *>(dib);
        header->biSize = sizes[random() % 7];
        const bool huge = random() % 4 == 0;
        header->biWidth = huge ? LONG(random()) : LONG(random() % 80) - 5;
        header->biHeight = huge ? LONG(random()) : LONG(random() % 80) - 5;
        header->biBitCount = depths[random() % 8];
        header->biCompression = random() % 3;
        header->biSizeImage = random() % 2 ? 0 : DWORD(random() % 8192);
        header->biClrUsed = random() % 3 ? 0 : DWORD(random() % 600);
        int error = 0;
        HGLOBAL binary = DIBToBinary(dib, 2, 0, nullptr, nullptr, &error);
        if (binary) {
            DibLayout source, result;
            ASSERT_TRUE(DibCheckLayout(dib, source)) << round;
            ASSERT_TRUE(DibCheckLayout(binary, result)) << round;
            EXPECT_EQ(result.width, source.width) << round;
            EXPECT_EQ(result.height, source.height) << round;
            GlobalFree(binary);
        }
        HGLOBAL area = nullptr;
        ASSERT_TRUE(create_work_area(&area, &error));
        if (binarise_into_work_area(dib, area)) {
            const SkewImageRecord r = work_area_image(area);
            EXPECT_EQ(LONG(r.wWidth), DibWidth(dib)) << round;
            int16_t tenths = 0;
            set_analysis_window(area, 0, 0xFFFF, 0, 0xFFFF);  // clamped to the image
            EXPECT_TRUE(estimate_skew(area, &tenths, nullptr, &error));
        }
        free_work_area(area);
        GlobalFree(dib);
    }
}

}  // namespace
