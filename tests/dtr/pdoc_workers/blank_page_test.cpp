// Blank-page judgement: small drawn pages judged through the manager at
// each level, the joining of text lines seen in the worker's areas, and
// pages too small to hold an inner rectangle.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BlankPageSkip.h"
#include "DoPDoc.h"
#include "WorkerPages.h"
#include "WorkerRequests.h"

namespace {

constexpr uint8_t kPaper = 250;
constexpr uint8_t kInk = 30;
const Rgb kInkRgb = grey_rgb(kInk);

// A letter-sized sheet (8.5 x 11 inches) of white paper with a little
// noise, as a scanner sees it: no row of it is uniform.
Page Letter(uint32_t dpi, uint8_t paper = kPaper) {
    Page page = plain_page(uint32_t(8.5 * dpi), uint32_t(11 * dpi), PixelFormat::Grey8, grey_rgb(paper));
    if (paper == kPaper) {
        const uint8_t levels[3] = {249, 250, 251};
        const uint32_t weights[3] = {1, 2, 1};
        paper_noise(page, kPaper, levels, weights, 3, 7);
    }
    return page;
}

void Specks(Page &p, uint32_t dpi) {
    // 1.5 mm specks, below the 2 mm an area needs to count.
    for (int k = 0; k < 12; ++k) {
        const double x = 20 + 15 * k, y = 30 + 19 * k;
        paint_rect_mm(p, dpi, x, y, x + 1.5, y + 1.5, kInkRgb);
    }
}
void OneWord(Page &p, uint32_t dpi) { paint_rect_mm(p, dpi, 100, 140, 115, 144, kInkRgb); }
// 60 x 50 mm of the 215.9 x 279.4 mm sheet: 4.97 percent.
void FivePercent(Page &p, uint32_t dpi) { paint_rect_mm(p, dpi, 80, 110, 140, 160, kInkRgb); }
// 2.5 mm bars along all four edges, inside the 3.5 mm band.
void EdgeBars(Page &p, uint32_t dpi) {
    const double w = 215.9, h = 279.4;
    paint_rect_mm(p, dpi, 0, 0, w, 2.5, kInkRgb);
    paint_rect_mm(p, dpi, 0, h - 2.5, w, h, kInkRgb);
    paint_rect_mm(p, dpi, 0, 0, 2.5, h, kInkRgb);
    paint_rect_mm(p, dpi, w - 2.5, 0, w, h, kInkRgb);
}
void Nothing(Page &, uint32_t) {}

struct BlankCase {
    std::string name;
    uint32_t dpi;
    uint8_t paper;
    std::function<void(Page &, uint32_t)> draw;
    long level;
    unsigned short blank;
};

void PrintTo(const BlankCase &c, std::ostream *os) { *os << c.name; }

class BlankPages : public ::testing::TestWithParam<BlankCase> {};

TEST_P(BlankPages, JudgedAsDrawn) {
    const BlankCase &c = GetParam();
    Page page = Letter(c.dpi, c.paper);
    c.draw(page, c.dpi);
    TWKQ_BLANKPAGE rec = BlankRequest(page, c.dpi, c.level);
    CDoPDoc mgr;
    uint16_t cc = 99;
    ASSERT_EQ(mgr.JudgeBlankPageSkip(&cc, &rec), 0);
    EXPECT_EQ(cc, 0);
    EXPECT_EQ(rec.lResult, 0);
    EXPECT_EQ(rec.wBlank, c.blank);
}

std::vector<BlankCase> Cases() {
    std::vector<BlankCase> v;
    for (long level = 0; level <= 3; ++level) {
        v.push_back({"Specks_L" + std::to_string(level), 200, kPaper, Specks, level, 1});
        // Blank only where the threshold is above 5 percent.
        v.push_back({"FivePercent_L" + std::to_string(level), 200, kPaper, FivePercent, level,
                     static_cast<unsigned short>(level == 3 ? 1 : 0)});
    }
    v.push_back({"OneWord_L0", 200, kPaper, OneWord, 0, 1});
    v.push_back({"EdgeBandMarks_L0", 200, kPaper, EdgeBars, 0, 1});
    v.push_back({"EmptyPaper_L0", 200, kPaper, Nothing, 0, 1});
    // The background band follows the paper's own grey.
    v.push_back({"UniformGrey_L0", 200, 128, Nothing, 0, 1});
    v.push_back({"GreyWithBlock_L0", 200, 128, FivePercent, 0, 0});
    // Below 50 dpi the page is its own analysis image.
    v.push_back({"Specks25dpi_L0", 25, kPaper, Specks, 0, 1});
    v.push_back({"OneWord25dpi_L0", 25, kPaper, OneWord, 0, 1});
    v.push_back({"FivePercent25dpi_L0", 25, kPaper, FivePercent, 0, 0});
    v.push_back({"FivePercent40dpi_L3", 40, kPaper, FivePercent, 3, 1});
    v.push_back({"EdgeBandMarks40dpi_L0", 40, kPaper, EdgeBars, 0, 1});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Drawn, BlankPages, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return info.param.name; });

struct LiveArea {
    long top, bottom, left, right;
};

std::vector<LiveArea> LiveAreas(const CBlankPageSkip &w) {
    std::vector<LiveArea> v;
    for (long k = 0; k < w.m_lAreaNum; ++k) {
        const AREA_RECT &a = w.m_pAreaRect[k];
        if (a.lCount) v.push_back({a.lTop, a.lBottom, a.lLeft, a.lRight});
    }
    return v;
}

// Two text lines 100 x 3 mm at 200 dpi, x 20 to 120 mm, the first from
// y = 100 mm. At 50 dpi an analysis pixel samples page pixel 4 i: the line
// takes page rows 787 to 810 (pixel centres inside), analysis rows 197 to
// 202, columns 40 to 236. The joining distance is 5 mm, 10 analysis pixels.
TEST(BlankPageLines, FourMillimetresApartJoinIntoOneArea) {
    Page page = Letter(200);
    paint_rect_mm(page, 200, 20, 100, 120, 103, kInkRgb);
    paint_rect_mm(page, 200, 20, 107, 120, 110, kInkRgb);  // rows 842-865: analysis 211-216
    PREVIEW_DATA p = PreviewOf(page, 200);
    CBlankPageSkip w;
    unsigned short blank = 7;
    ASSERT_EQ(w.JudgeBlankPage(&p, kModelQL210, false, &blank, 0), 0);
    const std::vector<LiveArea> areas = LiveAreas(w);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].top, 197);
    EXPECT_EQ(areas[0].bottom, 216);
    EXPECT_EQ(areas[0].left, 40);
    EXPECT_EQ(areas[0].right, 236);
}

TEST(BlankPageLines, SixMillimetresApartStaySeparate) {
    Page page = Letter(200);
    paint_rect_mm(page, 200, 20, 100, 120, 103, kInkRgb);
    paint_rect_mm(page, 200, 20, 109, 120, 112, kInkRgb);  // rows 858-881: analysis 215-220
    PREVIEW_DATA p = PreviewOf(page, 200);
    CBlankPageSkip w;
    unsigned short blank = 7;
    ASSERT_EQ(w.JudgeBlankPage(&p, kModelQL210, false, &blank, 0), 0);
    const std::vector<LiveArea> areas = LiveAreas(w);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].top, 197);
    EXPECT_EQ(areas[0].bottom, 202);
    EXPECT_EQ(areas[1].top, 215);
    EXPECT_EQ(areas[1].bottom, 220);
    for (const LiveArea &a : areas) {
        EXPECT_EQ(a.left, 40);
        EXPECT_EQ(a.right, 236);
    }
}

// A 3.5 mm band wider than the page leaves the inner rectangle as the whole
// page, and its inclusive edges stop at the last pixel.
TEST(BlankPageTiny, InnerRectangleStaysOnThePage) {
    struct Tiny {
        uint32_t w, h;
        long dpi;
        long right, bottom;
    };
    // m = trunc(dpi x 3.5 / 25.4 + 0.5): 3 at 25 dpi, 7 at 50 dpi.
    const Tiny cases[] = {{1, 1, 25, 0, 0}, {2, 2, 25, 1, 1}, {5, 3, 25, 2, 2}, {6, 20, 50, 5, 13}};
    for (const Tiny &t : cases) {
        Page page = plain_page(t.w, t.h, PixelFormat::Grey8, grey_rgb(kInk));
        PREVIEW_DATA p = PreviewOf(page, t.dpi);
        CBlankPageSkip w;
        unsigned short blank = 7;
        ASSERT_EQ(w.JudgeBlankPage(&p, kModelQL210, false, &blank, 0), 0) << t.w << "x" << t.h;
        EXPECT_EQ(blank, 1);
        EXPECT_EQ(w.m_lRight, t.right) << t.w << "x" << t.h;
        EXPECT_EQ(w.m_lBottom, t.bottom) << t.w << "x" << t.h;
    }
}

TEST(BlankPageTiny, PageSmallerThanOneAnalysisPixelIsRefused) {
    // 3 x 3 pixels at 200 dpi reduce to nothing at 50 dpi.
    Page page = plain_page(3, 3, PixelFormat::Grey8, grey_rgb(kPaper));
    TWKQ_BLANKPAGE rec = BlankRequest(page, 200, 0);
    CDoPDoc mgr;
    uint16_t cc = 0;
    EXPECT_EQ(mgr.JudgeBlankPageSkip(&cc, &rec), 1);
    EXPECT_EQ(cc, 10);
    EXPECT_EQ(rec.lResult, -1);
    EXPECT_EQ(rec.wBlank, 7);
}

TEST(BlankPageWorker, LevelOutsideTheTableIsRefused) {
    Page page = Letter(50);
    PREVIEW_DATA p = PreviewOf(page, 50);
    for (long level : {-1L, 4L}) {
        CBlankPageSkip w;
        unsigned short blank = 7;
        EXPECT_EQ(w.JudgeBlankPage(&p, kModelQL210, false, &blank, level), 5);
        EXPECT_EQ(blank, 7);
    }
}

TEST(BlankPageWorker, ColourPageIsJudgedOnItsGrey) {
    Page page = plain_page(425, 550, PixelFormat::RGB24, Rgb{250, 245, 235});
    paint_rect_mm(page, 50, 80, 110, 140, 160, Rgb{200, 20, 20});  // a red 5 percent block
    const uint8_t levels[3] = {249, 250, 251};
    const uint32_t weights[3] = {1, 2, 1};
    paper_noise(page, 250, levels, weights, 3, 3);  // the red bytes of the paper
    TWKQ_BLANKPAGE rec = BlankRequest(page, 50, 2);
    CDoPDoc mgr;
    uint16_t cc = 0;
    ASSERT_EQ(mgr.JudgeBlankPageSkip(&cc, &rec), 0);
    EXPECT_EQ(rec.wBlank, 0);
    rec.lLevel = 3;
    ASSERT_EQ(mgr.JudgeBlankPageSkip(&cc, &rec), 0);
    EXPECT_EQ(rec.wBlank, 1);
}

}  // namespace
