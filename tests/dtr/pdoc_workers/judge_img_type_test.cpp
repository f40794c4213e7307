// Image-type judgement: page-kit pages scanned in colour at 150, 200 and
// 300 dpi, the reduction each resolution gets, the decision on hand-made
// chroma histograms, and pages too small or too coarse.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DoPDoc.h"
#include "JudgeImgType.h"
#include "WorkerPages.h"
#include "WorkerRequests.h"

namespace {

PageSpec SmallSheet(uint32_t dpi, PixelFormat format) {
    PageSpec s;
    s.dpi = dpi;
    s.page_width_mm = 100;
    s.page_height_mm = 130;
    s.doc_width_mm = 80;
    s.doc_height_mm = 110;
    s.centre_x_mm = 50;
    s.centre_y_mm = 65;
    s.angle_deg = 2;
    s.noise = 6;
    s.format = format;
    return s;
}

enum class Kind { Grey, BlackWhite, Tinted, RedStamp };

Page Draw(Kind kind, uint32_t dpi) {
    switch (kind) {
    case Kind::Grey: return as_colour_scan(draw_page(SmallSheet(dpi, PixelFormat::Grey8)));
    case Kind::BlackWhite: return as_colour_scan(draw_page(SmallSheet(dpi, PixelFormat::Bits1)));
    // The kit's colour pages carry a pale warm tint: paper 235 becomes
    // (235, 220, 205), chroma 2, above the neutral limit of 1.
    case Kind::Tinted: return draw_page(SmallSheet(dpi, PixelFormat::RGB24));
    case Kind::RedStamp: {
        Page p = as_colour_scan(draw_page(SmallSheet(dpi, PixelFormat::Grey8)));
        paint_disc_mm(p, dpi, 60, 90, 8, Rgb{200, 30, 40});
        return p;
    }
    }
    return Page{};
}

struct TypeCase {
    std::string name;
    Kind kind;
    uint32_t dpi;
    bool colour;
};
void PrintTo(const TypeCase &c, std::ostream *os) { *os << c.name; }

class KitPages : public ::testing::TestWithParam<TypeCase> {};

TEST_P(KitPages, JudgedAsDrawn) {
    const TypeCase &c = GetParam();
    Page page = Draw(c.kind, c.dpi);
    TWKQ_JUDGEIMAGETYPE rec = TypeRequest(page, c.dpi);
    CDoPDoc mgr;
    uint16_t cc = 99;
    ASSERT_EQ(mgr.JudgeImageType(&cc, &rec), 0);
    EXPECT_EQ(cc, 0);
    EXPECT_EQ(rec.lResult, 0);
    EXPECT_EQ(rec.bResult, c.colour ? 1 : 0);
}

std::vector<TypeCase> KitCases() {
    const std::pair<const char *, std::pair<Kind, bool>> kinds[] = {{"Grey", {Kind::Grey, false}},
                                                                    {"BlackWhite", {Kind::BlackWhite, false}},
                                                                    {"Tinted", {Kind::Tinted, true}},
                                                                    {"RedStamp", {Kind::RedStamp, true}}};
    std::vector<TypeCase> v;
    for (auto [name, kc] : kinds)
        for (uint32_t dpi : {150u, 200u, 300u})
            v.push_back({std::string(name) + std::to_string(dpi), kc.first, dpi, kc.second});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Drawn, KitPages, ::testing::ValuesIn(KitCases()),
                         [](const auto &info) { return info.param.name; });

// One bright red pixel on black shows the reduction in the analysis pixel
// (5, 5): at 150 dpi the 3 x 3 filter centred on page pixel (15, 15) gives a
// diagonal neighbour weight 0.5 (90 x 0.5 / 9 = 5); at 200 dpi the 3 x 3
// block mean centred on (20, 20) gives 90 / 9 = 10; at 300 dpi the 5 x 5
// block centred on (30, 30) gives 90 / 25 = 3.6, rounded 4.
TEST(JudgeImgTypeReduction, EachResolutionGetsItsFilter) {
    struct Case {
        uint32_t dpi, x, y;
        int red;
    };
    const Case cases[] = {{150, 16, 16, 5}, {200, 21, 21, 10}, {300, 32, 32, 4}};
    for (const Case &c : cases) {
        Page page = plain_page(80, 80, PixelFormat::RGB24, grey_rgb(0));
        page.row(c.y)[3 * c.x] = 90;
        // The last row must not be uniform, or the effective height would
        // stop just below the bright pixel.
        page.row(79)[3 * 79 + 2] = 1;
        PREVIEW_DATA p = PreviewOf(page, c.dpi);
        CJudgeImgType w;
        bool colour = false;
        ASSERT_EQ(w.DoJudgeImageType(&p, kModelQL210, false, &colour), 0) << c.dpi;
        ASSERT_GT(w.m_lHeight, 5);
        ASSERT_GT(w.m_lWidth, 5);
        const unsigned char *px = w.m_pImage + 5 * w.m_lBytePerLine + 3 * 5;
        EXPECT_EQ(px[0], c.red) << c.dpi;
        EXPECT_EQ(px[1], 0) << c.dpi;
    }
}

TEST(JudgeImgTypeDecision, HistogramsWorkedOutByHand) {
    struct Case {
        const char *name;
        std::vector<std::pair<int, long>> counts;
        bool colour;
    };
    const Case cases[] = {
        {"all neutral", {{0, 1000}}, false},
        {"chroma 1 is neutral", {{0, 400}, {1, 600}}, false},
        // Two red dots: a count of 2 is noise.
        {"two isolated dots", {{0, 1000}, {127, 2}}, false},
        {"three pixels of chroma 11", {{0, 1000}, {11, 3}}, true},
        // 980 / 1000 = 0.98 is not above 0.985; 990 / 1000 is.
        {"pale tint on 2 percent", {{0, 980}, {5, 20}}, true},
        {"pale tint on 1 percent", {{0, 990}, {5, 10}}, false},
        {"counted pixels all 255", {{255, 1000}}, true},
        {"nothing above the noise count", {{0, 2}, {40, 2}}, true},
    };
    for (const Case &c : cases) {
        long hist[256] = {};
        for (auto [v, n] : c.counts) hist[v] = n;
        CJudgeImgType w;
        bool colour = !c.colour;
        w.AnalysisImageType(hist, &colour);
        EXPECT_EQ(colour, c.colour) << c.name;
    }
}

TEST(JudgeImgTypeTiny, SmallAndCoarsePages) {
    struct Case {
        uint32_t w, h, dpi;
        Rgb fill;
        uint16_t ret;
        uint8_t colour;
    };
    const Case cases[] = {
        // Below 50 dpi the smoothing runs on the page itself. One pixel is
        // below the noise count: nothing is counted, which means colour.
        {1, 1, 25, grey_rgb(128), 0, 1},
        {2, 2, 25, grey_rgb(128), 0, 0},
        {3, 3, 40, Rgb{200, 20, 20}, 0, 1},
        {5, 4, 49, grey_rgb(30), 0, 0},
        // Nothing left at 50 dpi: refused, and reported as colour.
        {2, 2, 150, grey_rgb(128), 1, 1},
        {3, 3, 200, grey_rgb(128), 1, 1},
        {5, 5, 300, grey_rgb(128), 1, 1},
    };
    for (const Case &c : cases) {
        Page page = plain_page(c.w, c.h, PixelFormat::RGB24, c.fill);
        TWKQ_JUDGEIMAGETYPE rec = TypeRequest(page, c.dpi);
        CDoPDoc mgr;
        uint16_t cc = 99;
        EXPECT_EQ(mgr.JudgeImageType(&cc, &rec), c.ret) << c.w << "x" << c.h << " at " << c.dpi;
        EXPECT_EQ(cc, c.ret ? 10 : 0);
        EXPECT_EQ(rec.bResult, c.colour) << c.w << "x" << c.h << " at " << c.dpi;
    }
}

}  // namespace
