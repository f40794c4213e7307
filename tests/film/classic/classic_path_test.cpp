// The entry of the classic frame path: level threshold from the dark peak
// of the block means, the reduction step of the strip search, and the
// orientation of the film (from the parameter store, or from the
// projections of the reduced image with the band test of the upside-left
// layout).

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ClassicFixture.h"

namespace {

constexpr unsigned long kOlder = 0;
constexpr unsigned long kNewer = 149;

struct OrientationCase {
    std::string name;
    long w, h;
    std::function<long(long, long)> cell;
    uint16_t tpuClass;
    uint32_t startOrientation;
    uint32_t orientation;
    uint32_t upsideLeft;
};
void PrintTo(const OrientationCase &c, std::ostream *os) { *os << c.name; }

class DecideUpSideLeftTable : public testing::TestWithParam<OrientationCase> {};

TEST_P(DecideUpSideLeftTable, ProjectionsAndBands) {
    const OrientationCase &c = GetParam();
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    far.m_FilmData.wTpuAreaClass = c.tpuClass;
    far.m_dwOrientationFlag = c.startOrientation;
    SetReducedImage(far, c.w, c.h, c.cell);
    ASSERT_EQ(far.DecideUpSideLeft(), FAR_SUCCESS);
    EXPECT_EQ(far.m_dwOrientationFlag, c.orientation);
    EXPECT_EQ(far.m_dwUpSideLeftFlag, c.upsideLeft);
    // The projections leave the whole reduced image as the analysis range.
    EXPECT_EQ(far.m_AnalysisRange.lTop, 0);
    EXPECT_EQ(far.m_AnalysisRange.lBottom, c.h - 1);
    EXPECT_EQ(far.m_AnalysisRange.lLeft, 0);
    EXPECT_EQ(far.m_AnalysisRange.lRight, c.w - 1);
}

bool In(long v, long from, long to) { return from <= v && v <= to; }

// 40 x 30 cells. Horizontal bands of rows 5-9 and 15-19: rows vary by 160
// over 10 counted rows (16), columns not at all (0): frames run along x.
// Vertical bands of columns 5-9, 15-19, 25-29: columns vary by 180 over 15
// (12), rows by 0: frames run along y.
auto kRowBands = [](long, long y) -> long { return In(y, 5, 9) || In(y, 15, 19); };
auto kColumnBands = [](long x, long) -> long { return In(x, 5, 9) || In(x, 15, 19) || In(x, 25, 29); };

// 200 x 228 cells (class 3): the column band is x 89..113 (round(0.4497487 x
// 199) = 89 up to round(0.5753768 x 199) = 114), the row band y 66..73; a
// band holds film when one of its lines has 3 cells (228 / 100 + 1 and
// 200 / 100 + 1).
auto kUpsideLeft = [](long x, long y) -> long { return In(x, 89, 113) && y <= 65; };

INSTANTIATE_TEST_SUITE_P(
    Grids, DecideUpSideLeftTable,
    testing::Values(
        OrientationCase{"row_bands", 40, 30, kRowBands, 1, 1, 0, 0},
        OrientationCase{"column_bands", 40, 30, kColumnBands, 1, 0, 1, 0},
        OrientationCase{"column_bands_class0", 40, 30, kColumnBands, 0, 1, 0, 0},
        OrientationCase{"column_bands_class2", 40, 30, kColumnBands, 2, 0, 1, 0},
        // Both quotients undefined (0 / 0): no orientation.
        OrientationCase{"empty", 40, 30, [](long, long) -> long { return 0; }, 1, 1, 0, 0},
        // Cells in rows 0 and 1 of the even columns: no column above 3 cells
        // (quotient 78 / 0, infinite) against rows 20 / 2: frames along y.
        OrientationCase{"column_quotient_infinite", 40, 30,
                        [](long x, long y) -> long { return y <= 1 && x % 2 == 0; }, 1, 0, 1, 0},
        // The same turned: the row quotient is the infinite one.
        OrientationCase{"row_quotient_infinite", 40, 30,
                        [](long x, long y) -> long { return x <= 1 && y % 2 == 0; }, 1, 1, 0, 0},
        OrientationCase{"upside_left", 200, 228, kUpsideLeft, 3, 1, 0, 1},
        OrientationCase{"upside_left_two_cells_in_row_band", 200, 228,
                        [](long x, long y) -> long { return kUpsideLeft(x, y) || (y == 70 && x <= 1); }, 3, 1, 0, 1},
        // Column stripes 10-20 and 150-160 on all rows outside the row band
        // vary the columns most (orientation 1); neither band holds film,
        // so the flags stay.
        OrientationCase{"both_bands_empty", 200, 228,
                        [](long x, long y) -> long { return (In(x, 10, 20) || In(x, 150, 160)) && !In(y, 66, 73); },
                        3, 0, 1, 0},
        // Three cells in row 66 fill the row band: orientation from the
        // projections (1), no upside-left layout.
        OrientationCase{"row_band_three_cells", 200, 228,
                        [](long x, long y) -> long { return kUpsideLeft(x, y) || (y == 66 && x <= 2); }, 3, 0, 1, 0},
        // Full rows 65 and 74 lie just outside the row band.
        OrientationCase{"rows_beside_the_band", 200, 228,
                        [](long x, long y) -> long { return kUpsideLeft(x, y) || y == 65 || y == 74; }, 3, 1, 0, 1},
        // Columns 88 and 114 lie just outside the column band, whose own
        // columns hold two cells at most: the column band is empty.
        OrientationCase{"columns_beside_the_band", 200, 228,
                        [](long x, long y) -> long {
                            return ((x == 88 || x == 114) && y <= 65) || (x == 100 && y <= 1);
                        },
                        3, 1, 0, 0},
        // Column 89 with exactly three cells holds film.
        OrientationCase{"band_column_three_cells", 200, 228,
                        [](long x, long y) -> long { return x == 89 && y <= 2; }, 3, 1, 0, 1},
        // No cells at all on a class-3 preview: nothing to judge.
        OrientationCase{"class3_empty", 200, 228, [](long, long) -> long { return 0; }, 3, 1, 0, 0}),
    [](const testing::TestParamInfo<OrientationCase> &info) { return info.param.name; });

TEST(MakeProjectionListSml, CountsCellsOfExactlyOne) {
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    // Grey means (2, 200) are no binary cells and count nothing.
    SetReducedImage(far, 4, 3, [](long x, long y) -> long { return x == 1 ? 1 : (y == 2 ? 2 : 200 * (x == 3)); });
    long columns[4] = {9, 9, 9, 9}, rows[3] = {9, 9, 9};
    far.MakeProjectionListSml(columns, rows);
    EXPECT_EQ(columns[0], 0);
    EXPECT_EQ(columns[1], 3);
    EXPECT_EQ(columns[3], 0);
    for (long r : rows) EXPECT_EQ(r, 1);
}

TEST(MakeProjectionListSml, NoRowsStillSetsTheRangeAndClearsTheColumns) {
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    SetReducedImage(far, 3, 0, [](long, long) -> long { return 1; });
    long columns[3] = {9, 9, 9}, rows[1] = {9};
    far.MakeProjectionListSml(columns, rows);
    EXPECT_EQ(columns[0], 0);
    EXPECT_EQ(columns[2], 0);
    EXPECT_EQ(rows[0], 9);
    EXPECT_EQ(far.m_AnalysisRange.lBottom, -1);
    EXPECT_EQ(far.m_AnalysisRange.lRight, 2);
}

// A 300 dpi preview of 200 x 100 pixels: the dark holder (grey 6) with a
// film patch; blocks of 10 pixels as the driver leaves them for a preview
// of fewer than 50 tenth-inch rows.
struct ClassicPath : testing::Test {
    TestPreview preview{200, 100, 300, 0, 4, GreyPixel(6)};
    void Draw(int film) { preview.FillGrey(50, 20, 150, 80, film); }
    FAR_RESULT Run(CFAR &far, FilmKind kind, uint16_t tpuClass) {
        AttachPreview(far, preview, tpuClass);
        far.m_wFilmKind = kind;
        far.m_sReductionStep = 10;
        return far.AnalysFilmArea();
    }
};

TEST_F(ClassicPath, LevelThresholdFromTheDarkPeak) {
    Draw(150);
    struct Case {
        unsigned long model;
        FilmKind kind;
        int16_t level;
    };
    // Peak 6: 6 + 35, 6 + 20 for positives; monochrome negatives of the
    // newer models are capped at 25, the older keep 41.
    for (const Case &c : {Case{kNewer, FILM_KIND_COLOUR_NEGATIVE, 41}, Case{kNewer, FILM_KIND_POSITIVE, 26},
                          Case{kNewer, FILM_KIND_MONO_NEGATIVE, 25}, Case{kOlder, FILM_KIND_MONO_NEGATIVE, 41}}) {
        CFAR far(c.model, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        Run(far, c.kind, 0);
        EXPECT_EQ(far.m_sLevelThreshold, c.level) << c.model << " kind " << c.kind;
    }
}

TEST_F(ClassicPath, EmptyDarkLevelsGivePeakZero) {
    preview.FillGrey(0, 0, 200, 100, 100);
    CFAR negative(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    Run(negative, FILM_KIND_COLOUR_NEGATIVE, 0);
    EXPECT_EQ(negative.m_sLevelThreshold, 35);
    CFAR positive(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    Run(positive, FILM_KIND_POSITIVE, 0);
    EXPECT_EQ(positive.m_sLevelThreshold, 20);
}

TEST_F(ClassicPath, ReductionStepAndBinaryReducedImage) {
    Draw(150);
    // Three fiftieths of an inch on the large areas (18 pixels at 300 dpi:
    // 11 x 5 blocks), one fiftieth on the small ones (6 pixels: 33 x 16).
    struct Case {
        uint16_t tpuClass;
        int16_t step, columns, rows;
    };
    for (const Case &c : {Case{0, 18, 11, 5}, Case{1, 18, 11, 5}, Case{2, 6, 33, 16}, Case{4, 6, 33, 16}}) {
        // The 120-film holder keeps the reduced image; the strip search of
        // the other holders releases it.
        CFAR far(kNewer, IPC_HOLDER_120_FILM, IPC_FILMSIZE_NONE, 0);
        Run(far, FILM_KIND_COLOUR_NEGATIVE, c.tpuClass);
        EXPECT_EQ(far.m_sReductionStep, c.step) << c.tpuClass;
        ASSERT_EQ(far.m_sReducedWidth, c.columns);
        ASSERT_EQ(far.m_sReducedHeight, c.rows);
        // Block (5, 2) at 18 pixels, (12, 6) at 6 pixels: inside the film.
        const long x = c.step == 18 ? 5 : 12, y = c.step == 18 ? 2 : 6;
        EXPECT_EQ(far.m_plReducedImage[y * c.columns + x], 1);
        EXPECT_EQ(far.m_plReducedImage[0], 0);  // the holder
    }
}

TEST_F(ClassicPath, PreviewBelow100DpiIsRefused) {
    preview.dpi = 99;
    Draw(150);
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    EXPECT_EQ(Run(far, FILM_KIND_COLOUR_NEGATIVE, 0), FAR_BAD_PARAMETER);
    EXPECT_EQ(far.m_sReductionStep, 0);
}

TEST_F(ClassicPath, OrientationFromTheParameterStore) {
    Draw(150);
    {
        // The item is in the store (0 before any hardware data is loaded):
        // no orientation is decided from the image, not even on class 3.
        CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        far.m_dwOrientationFlag = 1;
        Run(far, FILM_KIND_COLOUR_NEGATIVE, 3);
        EXPECT_EQ(far.m_dwOrientationFlag, 0u);
        EXPECT_EQ(far.m_dwUpSideLeftFlag, 0u);
    }
    uint8_t along = 1;
    CScannerInfo store(static_cast<long>(kNewer));
    ASSERT_TRUE(store.SetScannerInfo(&along, 3, 4, 0, 3101));
    for (IPC_HolderId holder : {IPC_HOLDER_35MM_STRIP, IPC_HOLDER_120_FILM}) {
        CFAR far(kNewer, holder, IPC_FILMSIZE_120_1, 0);
        Run(far, FILM_KIND_POSITIVE, 1);
        EXPECT_EQ(far.m_dwOrientationFlag, 1u) << holder;
    }
}

}  // namespace
