// Punched-hole removal: holes drawn in the edge band are painted over with
// the paper around them (on a plain paper the page comes back as if never
// punched), marks that are not holes stay byte for byte, the peak ranges
// of the fill colour worked out by hand, the noise by range only, and
// pages too small or too coarse for the usual scale.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BindingHole.h"
#include "DoPDoc.h"
#include "WorkerPages.h"
#include "WorkerRequests.h"

namespace {

constexpr double kSheetW = 215.9, kSheetH = 279.4;  // letter, mm
// Identity gamma tables put the backing at 0.2 x 98 + 0.6 x 103 + 0.2 x 112
// = 103; a hole shows that grey.
const Rgb kBacking = grey_rgb(103);
const Rgb kGreyPaper = grey_rgb(250);
const Rgb kColourPaper = Rgb{250, 240, 225};

Page Sheet(uint32_t dpi, PixelFormat f, Rgb paper) {
    return plain_page(uint32_t(kSheetW * dpi / 25.4), uint32_t(kSheetH * dpi / 25.4), f, paper);
}

// Runs the manager's operation with identity gamma tables.
uint16_t Clear(Page &page, uint32_t dpi, uint16_t &cc, long &result) {
    TWKQ_HOLECLEARNESS rec = HoleRequest(page, dpi);
    TWKQ_GAMMASTRUCT g = GammaTables(1.0);
    CDoPDoc mgr;
    const uint16_t ret = mgr.PunchedHoleClearness(&cc, &rec, &g);
    result = rec.lResult;
    return ret;
}

void ExpectCleared(Page &page, uint32_t dpi, const Page &expected) {
    uint16_t cc = 99;
    long result = 99;
    ASSERT_EQ(Clear(page, dpi, cc, result), 0);
    EXPECT_EQ(cc, 0);
    EXPECT_EQ(result, 0);
    long differing = 0;
    for (size_t i = 0; i < page.data.size(); ++i) differing += page.data[i] != expected.data[i];
    EXPECT_EQ(differing, 0);
}

enum class Edge { Left, Right, Top, Bottom };

// Hole centres 10 mm in from one edge, `count` of them centred along it.
std::vector<std::pair<double, double>> HoleCentres(Edge edge, int count) {
    const double pitch = count == 2 ? 80 : 45;
    const bool vertical = edge == Edge::Left || edge == Edge::Right;
    const double along = (vertical ? kSheetH : kSheetW) / 2;
    std::vector<std::pair<double, double>> v;
    for (int k = 0; k < count; ++k) {
        const double s = along + (k - (count - 1) / 2.0) * pitch;
        switch (edge) {
        case Edge::Left: v.push_back({10, s}); break;
        case Edge::Right: v.push_back({kSheetW - 10, s}); break;
        case Edge::Top: v.push_back({s, 10}); break;
        case Edge::Bottom: v.push_back({s, kSheetH - 10}); break;
        }
    }
    return v;
}

struct EdgeCase {
    std::string name;
    Edge edge;
    int count;
    PixelFormat format;
};
void PrintTo(const EdgeCase &c, std::ostream *os) { *os << c.name; }

class HolesAlongEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(HolesAlongEdges, ArePaintedOverWithThePaper) {
    const EdgeCase &c = GetParam();
    const Rgb paper = c.format == PixelFormat::RGB24 ? kColourPaper : kGreyPaper;
    const Page clean = Sheet(200, c.format, paper);
    Page page = clean;
    for (auto [x, y] : HoleCentres(c.edge, c.count)) paint_disc_mm(page, 200, x, y, 3.0, kBacking);
    ExpectCleared(page, 200, clean);
}

std::vector<EdgeCase> EdgeCases() {
    const std::pair<const char *, Edge> edges[] = {
        {"Left", Edge::Left}, {"Right", Edge::Right}, {"Top", Edge::Top}, {"Bottom", Edge::Bottom}};
    std::vector<EdgeCase> v;
    for (auto [name, edge] : edges)
        for (int count : {2, 4}) v.push_back({std::string(name) + std::to_string(count), edge, count, PixelFormat::Grey8});
    v.push_back({"LeftColour2", Edge::Left, 2, PixelFormat::RGB24});
    v.push_back({"TopColour4", Edge::Top, 4, PixelFormat::RGB24});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Drawn, HolesAlongEdges, ::testing::ValuesIn(EdgeCases()),
                         [](const auto &info) { return info.param.name; });

TEST(BindingHole, SquareMarkFillsItsBoxAndIsPainted) {
    const Page clean = Sheet(200, PixelFormat::Grey8, kGreyPaper);
    Page page = clean;
    paint_rect_mm(page, 200, 7, 137, 13, 143, kBacking);
    ExpectCleared(page, 200, clean);
}

TEST(BindingHole, ShadowBesideTheHoleGoesWithIt) {
    // A dark crescent 2 mm wide to the right of the hole, as a hole in a
    // sheet lifted off the glass shows.
    const Page clean = Sheet(200, PixelFormat::Grey8, kGreyPaper);
    Page page = clean;
    paint_disc_mm(page, 200, 12, 140, 3.0, grey_rgb(40));
    paint_disc_mm(page, 200, 10, 140, 3.0, kBacking);
    ExpectCleared(page, 200, clean);
}

TEST(BindingHole, MarksThatAreNotHolesStayUnchanged) {
    struct Case {
        const char *name;
        void (*draw)(Page &);
    };
    const Case cases[] = {
        // 30 mm in: outside the 20 mm band.
        {"hole-sized mark 30 mm in", [](Page &p) { paint_disc_mm(p, 200, 30, 140, 3.0, kBacking); }},
        // Fills 0.66 of its box but the probe through its centre meets paper.
        {"ring", [](Page &p) { paint_ring_mm(p, 200, 10, 140, 3.5, 1.25, kBacking); }},
        {"no holes, text in the middle", [](Page &p) { paint_rect_mm(p, 200, 40, 60, 170, 200, grey_rgb(20)); }},
        // 12 mm across: larger than a hole.
        {"large blot in the band", [](Page &p) { paint_disc_mm(p, 200, 10, 140, 6.0, kBacking); }},
    };
    // Paper with a little noise, as scanned: with no uniform rows at the
    // bottom the whole sheet is searched.
    const uint8_t levels[3] = {249, 250, 251};
    const uint32_t weights[3] = {1, 2, 1};
    for (const Case &c : cases) {
        Page page = Sheet(200, PixelFormat::Grey8, kGreyPaper);
        c.draw(page);
        paper_noise(page, 250, levels, weights, 3, 5);
        const Page before = page;
        uint16_t cc = 99;
        long result = 99;
        EXPECT_EQ(Clear(page, 200, cc, result), 0) << c.name;
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_TRUE(page.data == before.data) << c.name;
    }
}

TEST(BindingHole, NoisyPaperIsMatchedByRange) {
    // Paper of 249, 250 and 251 in the proportions 1 : 3 : 2, so the fill is
    // 250 (mean 250.17) and the peak three levels wide (half-width 2): the
    // noise is -1, 0 or +1.
    Page page = Sheet(200, PixelFormat::Grey8, kGreyPaper);
    const uint8_t levels[3] = {249, 250, 251};
    const uint32_t weights[3] = {1, 3, 2};
    paper_noise(page, 250, levels, weights, 3, 11);
    const Page paper = page;
    paint_disc_mm(page, 200, 10, 140, 3.0, kBacking);
    uint16_t cc = 99;
    long result = 99;
    ASSERT_EQ(Clear(page, 200, cc, result), 0);

    // The disc at 200 dpi: pixel centres within 3 mm of (78.74, 1102.36).
    const double cx = 10 * 200 / 25.4, cy = 140 * 200 / 25.4, r = 3 * 200 / 25.4;
    const long x0 = long(cx - r), x1 = long(cx + r), y0 = long(cy - r), y1 = long(cy + r);
    // Painting reaches 2 mm (16 pixels) past the hole's box, and the box at
    // 50 dpi may be up to one analysis pixel (4 page pixels) larger.
    const long reach = 16 + 4;
    long painted = 0;
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x) {
            const uint8_t v = page.row(y)[x];
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy < r * r) {
                ++painted;
                EXPECT_GE(v, 249) << x << "," << y;
                EXPECT_LE(v, 251) << x << "," << y;
            }
            const bool nearHole = long(x) >= x0 - reach && long(x) <= x1 + reach && long(y) >= y0 - reach &&
                                  long(y) <= y1 + reach;
            if (!nearHole && v != paper.row(y)[x]) {
                ADD_FAILURE() << "changed far from the hole at " << x << "," << y;
                return;
            }
        }
    EXPECT_GT(painted, 1500);  // the disc holds about pi x 23.6^2 = 1750 pixels
}

// Below 50 dpi the analysis image is the page itself; the hole's box must be
// painted where it was found, not at half or four fifths of its place.
TEST(BindingHole, LowResolutionPagesArePaintedInPlace) {
    for (uint32_t dpi : {25u, 40u, 50u, 100u}) {
        const Page clean = Sheet(dpi, PixelFormat::Grey8, kGreyPaper);
        Page page = clean;
        paint_disc_mm(page, dpi, 10, 140, 3.0, kBacking);
        paint_disc_mm(page, dpi, kSheetW - 10, 60, 3.0, kBacking);
        SCOPED_TRACE(dpi);
        ExpectCleared(page, dpi, clean);
    }
}

TEST(BindingHole, TinyPages) {
    // 8 x 8 pixels at 25 dpi with a 6-pixel hole: the 2 mm fill rectangle
    // and the 4 mm sample rectangle both cover the whole page, so there is
    // no paper to sample; the hole is left as it is rather than painted
    // black, and nothing divides by the empty noise width.
    {
        Page page = plain_page(8, 8, PixelFormat::Grey8, kGreyPaper);
        for (uint32_t y = 1; y <= 6; ++y)
            for (uint32_t x = 1; x <= 6; ++x)
                if (!((y == 1 || y == 6) && (x == 1 || x == 6))) page.row(y)[x] = 103;
        const Page before = page;
        uint16_t cc = 99;
        long result = 99;
        EXPECT_EQ(Clear(page, 25, cc, result), 0);
        EXPECT_TRUE(page.data == before.data);
    }
    // Pages of one or two analysis pixels a side.
    struct Tiny {
        uint32_t w, h, dpi;
        uint16_t ret;
    };
    const Tiny tiny[] = {{2, 2, 25, 0}, {3, 2, 40, 0}, {1, 1, 25, 1}, {3, 3, 200, 1}, {8, 4, 200, 1}};
    for (const Tiny &t : tiny) {
        Page page = plain_page(t.w, t.h, PixelFormat::Grey8, kBacking);
        const Page before = page;
        uint16_t cc = 99;
        long result = 99;
        EXPECT_EQ(Clear(page, t.dpi, cc, result), t.ret) << t.w << "x" << t.h << " at " << t.dpi;
        EXPECT_EQ(cc, t.ret ? 10 : 0);
        EXPECT_TRUE(page.data == before.data);
    }
}

TEST(BindingHolePeaks, RangesWorkedOutByHand) {
    struct Case {
        const char *name;
        std::vector<std::pair<int, long>> counts;
        long from, to;                  // in
        long wantFrom, wantTo, wantSum, wantHalf;
    };
    const Case cases[] = {
        // Peak 250 (100), threshold 10: 248 to 252, five levels.
        {"one peak", {{248, 10}, {249, 30}, {250, 100}, {251, 30}, {252, 10}, {247, 9}}, 255, 0, 248, 252, 180, 3},
        // Nothing outside the first range has a count.
        {"no second peak", {{248, 10}, {250, 100}}, 248, 252, 248, 252, 0, 0},
        // Peak 200 (100), threshold 10: 199 (9) is below it.
        {"first of two", {{50, 40}, {51, 20}, {52, 3}, {199, 9}, {200, 100}, {201, 50}}, 255, 0, 200, 201, 150, 1},
        // Peak 50 (40) outside 200..201, threshold 4: 52 (3) is below it.
        {"second of two", {{50, 40}, {51, 20}, {52, 3}, {199, 9}, {200, 100}, {201, 50}}, 200, 201, 50, 51, 60, 1},
        // The lowest of equal counts; the range grows over equal neighbours.
        {"tie", {{100, 50}, {101, 50}, {102, 50}}, 255, 0, 100, 102, 150, 2},
        // Peak 18 below the excluded 20..30: the window ends at 19 although
        // 20 holds enough.
        {"window", {{18, 50}, {19, 40}, {20, 40}, {25, 100}}, 20, 30, 18, 19, 90, 1},
        // Peak 240 above the excluded range: the window starts at 31.
        {"window above", {{25, 100}, {30, 40}, {31, 40}, {240, 50}}, 0, 30, 240, 240, 50, 1},
    };
    for (const Case &c : cases) {
        long hist[256] = {};
        for (auto [level, n] : c.counts) hist[level] = n;
        long from = c.from, to = c.to, sum = -1;
        const long half = CBindingHole::JudgmentHistgram(hist, from, to, sum);
        EXPECT_EQ(half, c.wantHalf) << c.name;
        EXPECT_EQ(sum, c.wantSum) << c.name;
        if (c.wantSum) {
            EXPECT_EQ(from, c.wantFrom) << c.name;
            EXPECT_EQ(to, c.wantTo) << c.name;
        }
    }
}

TEST(BindingHolePeaks, LargerCountSumChoosesTheFill) {
    // A 40 x 40 grey page, fill rectangle rows and columns 10..29, sample
    // rectangle the whole page (rows and columns 0..38 sampled). Columns
    // below `split` are 100; the rest 199, 200, 201 by column (x mod 3).
    struct Case {
        long split;
        long fill, half, second;
    };
    // split 12: 100 has 428 pixels, 199..201 231 each (693 together): the
    // second peak wins, mean 200. split 20: 100 has 580, the three 541.
    const Case cases[] = {{12, 200, 2, 2}, {20, 100, 1, 2}};
    for (const Case &c : cases) {
        Page page = plain_page(40, 40, PixelFormat::Grey8, grey_rgb(0));
        for (uint32_t y = 0; y < 40; ++y)
            for (uint32_t x = 0; x < 40; ++x) page.row(y)[x] = long(x) < c.split ? 100 : uint8_t(199 + x % 3);
        PREVIEW_DATA p = PreviewOf(page, 100);
        CBindingHole w;
        w.m_lPageRight = 39;
        w.m_lPageBottom = 39;
        const MYRECT r1{10, 29, 10, 29}, r3{0, 39, 0, 39};
        long fill = -1;
        bool sampled = false;
        ASSERT_EQ(w.GetDesideRemovalColor(&p, r1, r3, fill, sampled), 0);
        EXPECT_TRUE(sampled);
        EXPECT_EQ(fill, c.fill) << c.split;
        EXPECT_EQ(w.m_lPeakWidth[0], c.half) << c.split;
        EXPECT_EQ(w.m_lPeakWidthGrey2, c.second) << c.split;
        EXPECT_EQ(w.m_lNoiseWidth, c.half) << c.split;
    }
}

TEST(BindingHolePaint, NoiseStaysInRangeAndNeverWraps) {
    struct Case {
        long fill, lo, hi;
    };
    // Half-width 3: noise -2 .. +2, limited to 0 .. 255.
    const Case cases[] = {{250, 248, 252}, {1, 0, 3}, {254, 252, 255}};
    for (const Case &c : cases) {
        Page page = plain_page(30, 30, PixelFormat::Grey8, grey_rgb(77));
        PREVIEW_DATA p = PreviewOf(page, 200);
        CBindingHole w;
        w.m_lPageRight = 29;
        w.m_lPageBottom = 29;
        w.m_lNoiseWidth = 3;
        w.Remove1Hole(&p, MYRECT{5, 24, 5, 24}, c.fill);
        int seenLo = 0, seenHi = 0;
        for (uint32_t y = 0; y < 30; ++y)
            for (uint32_t x = 0; x < 30; ++x) {
                const uint8_t v = page.row(y)[x];
                if (y < 5 || y > 24 || x < 5 || x > 24) {
                    EXPECT_EQ(v, 77);
                    continue;
                }
                EXPECT_GE(v, c.lo) << c.fill;
                EXPECT_LE(v, c.hi) << c.fill;
                seenLo += v == c.lo;
                seenHi += v == c.hi;
            }
        EXPECT_GT(seenLo, 0) << c.fill;
        EXPECT_GT(seenHi, 0) << c.fill;
    }
}

TEST(BindingHolePaint, ColourNoiseScalesWithEachChannelsPeak) {
    Page page = plain_page(30, 30, PixelFormat::RGB24, grey_rgb(77));
    PREVIEW_DATA p = PreviewOf(page, 200);
    CBindingHole w;
    w.m_lPageRight = 29;
    w.m_lPageBottom = 29;
    w.m_lPeakWidth[0] = 3;
    w.m_lPeakWidth[1] = 1;
    w.m_lPeakWidth[2] = 2;
    w.m_lNoiseWidth = 3;
    const long fill[3] = {200, 150, 100};
    w.Remove1Hole(&p, MYRECT{0, 29, 0, 29}, fill);
    for (uint32_t y = 0; y < 30; ++y)
        for (uint32_t x = 0; x < 30; ++x) {
            const Rgb v = pixel_of(page, x, y);
            // n in -2..2: channel 0 gets n, channel 1 trunc(n / 3) = 0,
            // channel 2 trunc(2 n / 3) in -1..1.
            EXPECT_GE(v.r, 198);
            EXPECT_LE(v.r, 202);
            EXPECT_EQ(v.g, 150);
            EXPECT_GE(v.b, 99);
            EXPECT_LE(v.b, 101);
        }
}

}  // namespace

namespace {

// Mode 1 lowers the backing's grey base by 15, to 88: the band of a hole's
// grey becomes 53 .. 123, so a hole that shows 130 is found in mode 0
// (68 .. 138) only.
TEST(BindingHoleMode, GreyBaseFollowsTheRequestMode) {
    for (long mode : {0L, 1L}) {
        const Page clean = Sheet(200, PixelFormat::Grey8, kGreyPaper);
        Page page = clean;
        paint_disc_mm(page, 200, 10, 140, 3.0, grey_rgb(130));
        const Page punched = page;
        TWKQ_HOLECLEARNESS rec = HoleRequest(page, 200, mode);
        TWKQ_GAMMASTRUCT g = GammaTables(1.0);
        CDoPDoc mgr;
        uint16_t cc = 99;
        ASSERT_EQ(mgr.PunchedHoleClearness(&cc, &rec, &g), 0);
        EXPECT_TRUE(page.data == (mode == 0 ? clean.data : punched.data)) << mode;
    }
}

}  // namespace

namespace {

// A 20 x 20 label image with a solid 8 x 8 square (label 2) and the same
// square with a 2 x 2 opening at its centre (label 3). The probes of an
// 8 x 8 box sit at thirds (a = c = 2): the centre probe (left + 4, top + 4)
// crosses the opening, the others do not.
TEST(BindingHoleProbes, OpeningAtTheCentreFailsTheProbeTest) {
    CBindingHole w;
    w.m_lWorkWidth = 20;
    w.m_lWorkHeight = 20;
    w.m_pTwoValue = static_cast<long *>(CPDocBase::AllocWork(400, sizeof(long)));
    ASSERT_NE(w.m_pTwoValue, nullptr);
    for (long y = 2; y <= 9; ++y)
        for (long x = 2; x <= 18; ++x) {
            if (x == 10) continue;
            const bool opening = y >= 5 && y <= 6 && x >= 14 && x <= 15;
            w.m_pTwoValue[y * 20 + x] = opening ? 0 : (x < 10 ? 2 : 3);
        }
    const AREA_RECT solid{2, 9, 2, 9, 8, 8, 64}, hollow{2, 9, 11, 18, 8, 8, 60};
    EXPECT_DOUBLE_EQ(CBindingHole::PercentageOfArea(solid), 1.0);
    EXPECT_TRUE(w.IsHoleCandidacy(solid));
    EXPECT_GE(CBindingHole::PercentageOfArea(hollow), 0.5);
    EXPECT_FALSE(w.IsHoleCandidacy(hollow));
    POINT32 centre;
    CBindingHole::GetCenter(4, hollow, centre);
    EXPECT_FALSE(w.IsHole(centre, hollow));
    POINT32 corner;
    CBindingHole::GetCenter(0, hollow, corner);
    EXPECT_TRUE(w.IsHole(corner, hollow));
    // A box with a negative coordinate is no candidate.
    const AREA_RECT off{-1, 6, 2, 9, 8, 8, 64};
    EXPECT_FALSE(w.IsHoleCandidacy(off));
}

}  // namespace
