// The transparency-unit pattern: cell grids built from drawn blocks, the
// pyramid and the correlation by hand, and the search with a textured
// pattern drawn at known shifts.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "PreviewCanvas.h"

namespace {

// ---- grids ----------------------------------------------------------------

std::vector<double> Grid(const PatternMatching &p) {
    return std::vector<double>(p.m_pGrid, p.m_pGrid + p.m_lSide * p.m_lSide);
}

double *NewGrid(long n, const std::function<double(long, long)> &value) {
    double *g = new double[n * n];
    for (long r = 0; r < n; ++r)
        for (long c = 0; c < n; ++c) g[r * n + c] = value(r, c);
    return g;
}

TEST(PatternGrid, CellsAreMeansOfTheirBlocks) {
    // Four 3 x 3 blocks of levels 12, 50, 90, 130; a seventh row and column
    // of 250 that a side of 7 / 2 = 3.5 leaves out of every cell.
    for (const Layout &layout : kLayouts) {
        PreviewCanvas c(7, 7, Grey(250), layout.order, layout.padding);
        c.Fill(Rect(0, 3, 0, 3), Grey(12));
        c.Fill(Rect(0, 3, 3, 6), Grey(50));
        c.Fill(Rect(3, 6, 0, 3), Grey(90));
        c.Fill(Rect(3, 6, 3, 6), Grey(130));
        DETECT_DATA data = c.Data();
        for (MYRECT r : {Rect(0, 6, 0, 6), Rect(0, 7, 0, 7)}) {
            PatternMatching p;
            ASSERT_EQ(p.SetData(data, r, 2), 0);
            EXPECT_EQ(Grid(p), (std::vector<double>{12, 50, 90, 130})) << "rectangle to " << r.lRight;
        }
    }
}

TEST(PatternGrid, CellsOffThePreviewReadZero) {
    PreviewCanvas c(3, 3, Grey(50));
    DETECT_DATA data = c.Data();
    PatternMatching p;
    MYRECT r = Rect(-3, 3, -3, 3);
    ASSERT_EQ(p.SetData(data, r, 2), 0);
    EXPECT_EQ(Grid(p), (std::vector<double>{0, 0, 0, 50}));
}

TEST(PatternGrid, RectanglesWithoutWholeCellsAreRefused) {
    PreviewCanvas c(20, 20, Grey(50));
    DETECT_DATA data = c.Data();
    struct Case {
        MYRECT r;
        long n;
    } const cases[] = {
        {Rect(0, 3, 0, 8), 4},   // cells 0.75 rows high
        {Rect(0, 8, 0, 8), 0},
        {Rect(0, 8, 0, 8), -2},
        {Rect(8, 0, 0, 8), 2},
        {Rect(0, 8, 0, 1L << 62), 2},
    };
    for (Case k : cases) {
        PatternMatching p;
        EXPECT_EQ(p.SetData(data, k.r, k.n), 2) << k.n;
        EXPECT_EQ(p.m_pGrid, nullptr);
    }
}

TEST(PatternGrid, PyramidCellsAreBlockSumsOverTheirCount) {
    PatternMatching p;
    p.SetData(NewGrid(4, [](long r, long c) { return double(r * 4 + c + 1); }), 4);
    EXPECT_DOUBLE_EQ(p.GetData(1, 0, 1), (3 + 4 + 7 + 8) / 4.0);
    EXPECT_DOUBLE_EQ(p.GetData(0, 1, 1), (9 + 10 + 13 + 14) / 4.0);
    EXPECT_DOUBLE_EQ(p.GetData(0, 0, 2), 136.0);
    EXPECT_DOUBLE_EQ(p.GetData(3, 3, 0), 16.0 / 16);  // m x m = 16 at level 0
    // Cells that do not exist at a level read 0.
    EXPECT_EQ(p.GetData(0, 0, 3), 0.0);
    EXPECT_EQ(p.GetData(2, 0, 1), 0.0);
    EXPECT_EQ(p.GetData(-1, 0, 0), 0.0);
    EXPECT_EQ(p.GetData(0, 0, -1), 0.0);

    // Side 6 at level 1: 3 cells of 2 x 2.
    PatternMatching q;
    q.SetData(NewGrid(6, [](long r, long c) { return double(r * 6 + c + 1); }), 6);
    EXPECT_DOUBLE_EQ(q.GetData(2, 2, 1), (29 + 30 + 35 + 36) / 9.0);
    EXPECT_DOUBLE_EQ(q.GetData(0, 0, 2), 666.0);
}

TEST(PatternGrid, Correlation) {
    const auto ramp = [](long r, long c) { return double(r * 4 + c + 1); };
    struct Case {
        const char *what;
        std::function<double(long, long)> other;
        long level;
        double c;  // NaN: cannot be computed
    } const cases[] = {
        {"a linear copy", [&](long r, long c) { return 2 * ramp(r, c) + 5; }, 0, 1.0},
        {"a linear copy, level 1", [&](long r, long c) { return 2 * ramp(r, c) + 5; }, 1, 1.0},
        {"negated", [&](long r, long c) { return -ramp(r, c); }, 0, -1.0},
        {"one cell at level 2", ramp, 2, NAN},
        {"no cell at level 3", ramp, 3, NAN},
        {"flat", [](long, long) { return 0.1; }, 0, NAN},
        {"a NaN cell", [&](long r, long c) { return r == 2 && c == 1 ? NAN : ramp(r, c); }, 0, NAN},
    };
    for (const Case &k : cases) {
        PatternMatching a, b;
        a.SetData(NewGrid(4, ramp), 4);
        b.SetData(NewGrid(4, k.other), 4);
        double c = 42;
        ASSERT_EQ(a.Correlation(b, c, k.level), 0) << k.what;
        if (std::isnan(k.c))
            EXPECT_TRUE(std::isnan(c)) << k.what << ": " << c;
        else
            EXPECT_NEAR(c, k.c, 1e-12) << k.what;
    }
    PatternMatching a, six;
    a.SetData(NewGrid(4, ramp), 4);
    six.SetData(NewGrid(6, ramp), 6);
    double c = 0;
    EXPECT_EQ(a.Correlation(six, c, 0), 0);
    EXPECT_TRUE(std::isnan(c));
}

// ---- the search -----------------------------------------------------------

constexpr long kSide = 16, kCell = 3;
const MYRECT kPatternRect = Rect(20, 68, 20, 68);  // 48 x 48: 16 cells of 3 x 3

// Independent levels 30 to 225, one per cell.
std::vector<double> Texture(uint32_t seed) {
    std::vector<double> t(kSide * kSide);
    for (double &v : t) {
        seed = seed * 1103515245u + 12345u;
        v = 30 + (seed >> 16) % 196;
    }
    return t;
}

// Cell (i, j) of the texture as a 3 x 3 block, shifted by (dy, dx).
void DrawTexture(PreviewCanvas &c, const std::vector<double> &levels, long dy, long dx,
                 const std::function<Rgb(long)> &colour = [](long i) { return Grey(uint8_t(i)); }) {
    for (long i = 0; i < kSide; ++i)
        for (long j = 0; j < kSide; ++j) {
            const long top = kPatternRect.lTop + dy + i * kCell, left = kPatternRect.lLeft + dx + j * kCell;
            c.Fill(Rect(top, top + kCell, left, left + kCell), colour(long(levels[i * kSide + j])));
        }
}

TPU_INFO Pattern(std::vector<double> &values, long range = 10, double threshold = 0.8) {
    TPU_INFO t{};
    t.dThreshold = threshold;
    t.pPattern = values.data();
    t.lSide = kSide;
    t.lRange = range;
    t.rcPattern = kPatternRect;
    return t;
}

int Contains(PreviewCanvas &c, TPU_INFO t, long *result = nullptr) {
    ReflectiveCheck check;
    DETECT_DATA data = c.Data();
    int found = -1;
    const long r = check.ContainsTPU(data, t, found);
    if (result) *result = r;
    return found;
}

// The offsets tried move both axes the same way: (+3, +3) and (-3, -3) are
// reached, (+3, -3) is not; any offset tried is then a whole cell off in
// one axis, where independent cells do not correlate.
TEST(PatternSearch, OnlySameSignShiftsAreFound) {
    struct Case {
        long dy, dx;
        int found;
    } const cases[] = {
        {0, 0, 1}, {3, 3, 1}, {-3, -3, 1}, {0, 3, 1}, {-5, 0, 1}, {9, 9, 1},
        {3, -3, 0}, {-3, 3, 0}, {6, -6, 0}, {12, 12, 0},  // beyond the range of 10
    };
    std::vector<double> texture = Texture(7);
    for (const Case &k : cases) {
        PreviewCanvas c(100, 100, Grey(0));
        DrawTexture(c, texture, k.dy, k.dx);
        long result = -1;
        EXPECT_EQ(Contains(c, Pattern(texture), &result), k.found) << "shift " << k.dy << ", " << k.dx;
        EXPECT_EQ(result, 0);
    }
}

TEST(PatternSearch, RangeLimitsTheOffsets) {
    std::vector<double> texture = Texture(11);
    PreviewCanvas c(100, 100, Grey(0));
    DrawTexture(c, texture, 5, 5);
    // Range 1 tries the unshifted place only, range 4 offsets up to 3 (two
    // pixels of a three-pixel cell off), range 6 reaches 5.
    for (const auto &[range, found] : {std::pair{1L, 0}, {4L, 0}, {6L, 1}})
        EXPECT_EQ(Contains(c, Pattern(texture, range)), found) << "range " << range;
    // No range: nothing is tried.
    long result = -1;
    EXPECT_EQ(Contains(c, Pattern(texture, 0), &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Contains(c, Pattern(texture, -5)), 0);
}

// Without variance there is no correlation, and no match.
TEST(PatternSearch, FlatPatternOrFlatPreviewNeverMatch) {
    std::vector<double> texture = Texture(3), flat(kSide * kSide, 100.0), withNaN = texture;
    withNaN[37] = std::numeric_limits<double>::quiet_NaN();
    PreviewCanvas textured(100, 100, Grey(0)), plain(100, 100, Grey(100));
    DrawTexture(textured, texture, 0, 0);
    long result = -1;
    EXPECT_EQ(Contains(textured, Pattern(flat), &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Contains(plain, Pattern(texture), &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Contains(textured, Pattern(withNaN), &result), 0);
    EXPECT_EQ(result, 0);
    // Even a threshold that any number would pass.
    EXPECT_EQ(Contains(plain, Pattern(texture, 10, -std::numeric_limits<double>::infinity())), 0);
}

// Within each 2 x 2 block of cells the pattern is v + 15 s and the drawing
// v - 15 s, with s a +1/-1 checker and v 158 in the upper half of the
// blocks, 98 in the lower. Block sums agree (correlation 1 at levels 1 to
// 3), while at level 0 the correlation is (30^2 - 15^2) / (30^2 + 15^2) =
// 0.6.
TEST(PatternSearch, EveryLevelMustReachTheThreshold) {
    std::vector<double> pattern(kSide * kSide), drawn(kSide * kSide);
    for (long i = 0; i < kSide; ++i)
        for (long j = 0; j < kSide; ++j) {
            const double v = i < kSide / 2 ? 158 : 98, s = (i + j) % 2 == 0 ? 1 : -1;
            pattern[i * kSide + j] = v + 15 * s;
            drawn[i * kSide + j] = v - 15 * s;
        }
    PreviewCanvas c(100, 100, Grey(0));
    DrawTexture(c, drawn, 0, 0);
    EXPECT_EQ(Contains(c, Pattern(pattern, 1, 0.8)), 0);
    EXPECT_EQ(Contains(c, Pattern(pattern, 1, 0.5)), 1);
    EXPECT_EQ(Contains(c, Pattern(drawn, 1, 0.8)), 1);
}

// Red and blue carry independent textures, so the luminance 0.3 R + 0.11 B
// changes when the channels are mixed up.
TEST(PatternSearch, EveryPixelOrderAndStride) {
    const std::vector<double> red = Texture(5), blue = Texture(9);
    std::vector<double> luminance(kSide * kSide), index(kSide * kSide);
    for (long k = 0; k < kSide * kSide; ++k) {
        luminance[k] = 0.3 * red[k] + 0.11 * blue[k];
        index[k] = double(k);
    }
    for (const Layout &layout : kLayouts) {
        PreviewCanvas c(100, 100, Grey(0), layout.order, layout.padding);
        DrawTexture(c, index, 3, 3, [&](long k) { return Rgb{uint8_t(red[k]), 0, uint8_t(blue[k])}; });
        EXPECT_EQ(Contains(c, Pattern(luminance)), 1) << "order " << layout.order << " padding " << layout.padding;
    }
}

TEST(PatternSearch, RecordsThatCannotBeSearched) {
    std::vector<double> texture = Texture(7);
    PreviewCanvas c(100, 100, Grey(0));
    DrawTexture(c, texture, 0, 0);
    struct Case {
        const char *what;
        std::function<void(TPU_INFO &)> spoil;
    } const cases[] = {
        {"no pattern", [](TPU_INFO &t) { t.pPattern = nullptr; }},
        {"side 7", [](TPU_INFO &t) { t.lSide = 7; }},
        {"side 0", [](TPU_INFO &t) { t.lSide = 0; }},
        {"side -16", [](TPU_INFO &t) { t.lSide = -16; }},
        {"rectangle 15 rows for 16 cells", [](TPU_INFO &t) { t.rcPattern.lBottom = t.rcPattern.lTop + 15; }},
        {"empty rectangle", [](TPU_INFO &t) { t.rcPattern.lRight = t.rcPattern.lLeft; }},
        {"corner far away", [](TPU_INFO &t) { t.rcPattern.lRight = 1L << 50; }},
        {"NaN threshold", [](TPU_INFO &t) { t.dThreshold = NAN; }},
        {"range 1025", [](TPU_INFO &t) { t.lRange = 1025; }},
    };
    for (const Case &k : cases) {
        TPU_INFO t = Pattern(texture);
        k.spoil(t);
        long result = -1;
        EXPECT_EQ(Contains(c, t, &result), 0) << k.what;
        EXPECT_EQ(result, 2) << k.what;
    }
}

// A side of 2^22 asks for 2^44 cells, which cannot be had: out of memory,
// before the pattern is read.
TEST(PatternSearch, GridBeyondMemoryIsOutOfMemory) {
    std::vector<double> texture = Texture(7);
    PreviewCanvas c(100, 100, Grey(0));
    TPU_INFO t = Pattern(texture);
    t.lSide = 1L << 22;
    t.rcPattern = Rect(0, 1L << 22, 0, 1L << 22);
    long result = -1;
    EXPECT_EQ(Contains(c, t, &result), 0);
    EXPECT_EQ(result, 1);
}

}  // namespace
