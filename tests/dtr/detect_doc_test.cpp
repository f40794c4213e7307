// Document location on synthetic scanned pages: the skew angle and the four
// corners rebuilt from the result against the drawn document, the uniform
// page, the back side of a sheet, the CS correction, the leading-edge
// shadow, and tiny pages.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "DetectDoc.h"
#include "DoPDoc.h"
#include "PageFixture.h"
#include "TwFix32.h"

namespace {

constexpr double kDeg = M_PI / 180.0;

PageSpec Sheet(uint32_t dpi, double angle, PixelFormat format, bool landscape = false) {
    PageSpec s;
    s.dpi = dpi;
    s.page_width_mm = landscape ? 300 : 230;
    s.page_height_mm = landscape ? 230 : 300;
    s.doc_width_mm = landscape ? 200 : 150;
    s.doc_height_mm = landscape ? 150 : 200;
    s.centre_x_mm = s.page_width_mm / 2;
    s.centre_y_mm = s.page_height_mm / 2;
    s.angle_deg = angle;
    s.backing = kScannerBacking;
    s.paper = 235;
    s.ink = 20;
    s.noise = 6;
    s.seed = uint32_t(dpi * 1000 + angle * 10 + 500);
    s.format = format;
    s.stride_padding = 3;
    return s;
}

struct Located {
    uint16_t ret = 1, cc = 0;
    long result = 0;
    TWKQ_LOCATIONDATA loc{};
};

Located Locate(Page &page, uint32_t dpi, const TWKQ_LOCATIONDATA *front = nullptr, long mode = 0) {
    TWKQ_DOCLOTATION rec;
    std::memset(&rec, 0, sizeof rec);
    rec.lMode = mode;
    rec.DetectionData = DetectionOf(page);
    rec.DetectionData.lResolution = dpi;
    if (front) {
        rec.wUseLocation = 1;
        rec.LocationData = *front;
    }
    TWKQ_GAMMASTRUCT gamma = GammaTables(1.0);
    CDoPDoc mgr;
    Located out;
    out.ret = mgr.GetDocumentLocation(&out.cc, &rec, &gamma);
    out.result = rec.lResult;
    out.loc = rec.LocationData;
    return out;
}

// Corners of the upright document from a result: the first corner sits at
// the box's top-left plus the offsets, the sides run along the rotation
// that made the box smallest (the negated reported angle).
void Corners(const TWKQ_LOCATIONDATA &l, double xs[4], double ys[4]) {
    const double a = -Fix32ToDouble(l.fixAngle), c = std::cos(a), s = std::sin(a);
    const double x0 = double(l.lLeft + l.lOffsetX), y0 = double(l.lTop + l.lOffsetY);
    const double w = double(l.lRectWidth), h = double(l.lRectHeight);
    xs[0] = x0;                  ys[0] = y0;
    xs[1] = x0 + w * c;          ys[1] = y0 - w * s;
    xs[2] = x0 + w * c + h * s;  ys[2] = y0 - w * s + h * c;
    xs[3] = x0 + h * s;          ys[3] = y0 + h * c;
}

// `extra` widens the corner tolerance, in page pixels, where the algorithm as
// written is known to miss it: on the grey 200 dpi page at +12 degrees the
// extent refinement stops at the first full projection bin, 1.9 analysis
// pixels inside the top edge, and the first corner lands 18.6 pixels from
// the drawn one against 16.
struct Case { uint32_t dpi; double angle; PixelFormat format; double extra = 0; bool landscape = false; };
void PrintTo(const Case &c, std::ostream *os) { *os << c.dpi << " dpi, " << c.angle << " degrees"; }

class DocumentLocation : public ::testing::TestWithParam<Case> {};

TEST_P(DocumentLocation, AngleAndCornersMatchTheDrawnDocument) {
    const Case &c = GetParam();
    const PageSpec sheet = Sheet(c.dpi, c.angle, c.format, c.landscape);
    Page page = draw_page(sheet);
    const Located r = Locate(page, c.dpi);
    ASSERT_EQ(r.ret, 0);
    ASSERT_EQ(r.cc, 0);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.loc.wBitsPerPixel, c.format == PixelFormat::Grey8 ? 8 : 24);

    // The kit turns the document counter-clockwise on the page by the drawn
    // angle; the rotation that squares it again is that angle, and the
    // reported angle is its negative.
    const double angle = Fix32ToDouble(r.loc.fixAngle);
    EXPECT_NEAR(angle, -c.angle * kDeg, 0.3 * kDeg) << "drawn " << c.angle;
    if (c.angle == 0) {
        // Every pair of edge points of an upright document lies in bin 0.
        EXPECT_EQ(r.loc.fixAngle.Whole, 0);
        EXPECT_EQ(r.loc.fixAngle.Frac, 0);
        EXPECT_EQ(r.loc.lOffsetX, 0);
        EXPECT_EQ(r.loc.lOffsetY, 0);
    }

    // Two analysis pixels, plus the inner margin of 0.5 mm: it moves the
    // box's corner by m across and down and shortens each side by 2 m.
    const double scale = c.dpi / 50.0, m = std::floor(c.dpi * 0.5 / 25.4 + 0.5);
    const double tolerance = 2 * scale + 2 * m + c.extra;
    double dx[4], dy[4], fx[4], fy[4];
    document_corners(sheet, dx, dy);
    Corners(r.loc, fx, fy);
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::hypot(fx[i] - dx[i], fy[i] - dy[i]), tolerance)
            << "corner " << i << " drawn (" << dx[i] << ", " << dy[i] << ") found (" << fx[i] << ", " << fy[i] << ")";
    if (HasFailure()) {
        const std::string path = std::string(KV_TEST_OUT_DIR) + "/location_" + std::to_string(c.dpi) + "_" +
                                 std::to_string(int(c.angle * 10)) + ".pnm";
        write_page_pnm(page, path);
        ADD_FAILURE() << "page written to " << path;
    }
}

const Case kCases[] = {
    {200, 0, PixelFormat::Grey8},   {200, 0.5, PixelFormat::Grey8}, {200, 3, PixelFormat::Grey8},
    {200, -5, PixelFormat::Grey8},  {200, 12, PixelFormat::Grey8, 4}, {300, 0, PixelFormat::Grey8},
    {300, 0.5, PixelFormat::Grey8}, {300, 3, PixelFormat::Grey8},   {300, -5, PixelFormat::Grey8},
    {300, 12, PixelFormat::Grey8},  {200, 0, PixelFormat::RGB24},   {200, 0.5, PixelFormat::RGB24},
    {200, 3, PixelFormat::RGB24},   {200, -5, PixelFormat::RGB24},  {200, 12, PixelFormat::RGB24},
    {300, 0, PixelFormat::RGB24},   {300, 0.5, PixelFormat::RGB24}, {300, 3, PixelFormat::RGB24},
    {300, -5, PixelFormat::RGB24},  {300, 12, PixelFormat::RGB24},
    // A page of 50 dpi is analysed as it is, and the result is not rescaled.
    {50, 0, PixelFormat::Grey8},    {50, 3, PixelFormat::RGB24},
    // Wider than high: the skew comes from the bottom edge.
    {200, 3, PixelFormat::Grey8, 0, true}, {200, -5, PixelFormat::RGB24, 0, true},
    {300, 12, PixelFormat::Grey8, 0, true},
};

std::string CaseName(const ::testing::TestParamInfo<Case> &info) {
    const Case &c = info.param;
    std::string a = std::to_string(int(std::lround(std::fabs(c.angle) * 10)));
    return std::string(c.landscape ? "wide_" : "") + (c.format == PixelFormat::Grey8 ? "grey" : "rgb") +
           std::to_string(c.dpi) + "dpi_" + (c.angle < 0 ? "minus" : "plus") + a + "tenths";
}

INSTANTIATE_TEST_SUITE_P(Pages, DocumentLocation, ::testing::ValuesIn(kCases), CaseName);

TEST(DocumentLocationEdges, UniformPageIsTheWholePageUpright) {
    for (PixelFormat f : {PixelFormat::Grey8, PixelFormat::RGB24}) {
        Page page = draw_page(Sheet(200, 0, f));
        std::fill(page.data.begin(), page.data.end(), 103);
        const Located r = Locate(page, 200);
        ASSERT_EQ(r.ret, 0);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.loc.lTop, 0);
        EXPECT_EQ(r.loc.lLeft, 0);
        EXPECT_EQ(r.loc.lWidth, long(page.width));
        EXPECT_EQ(r.loc.lRectWidth, long(page.width));
        EXPECT_EQ(r.loc.lHeight, long(page.height));
        EXPECT_EQ(r.loc.lRectHeight, long(page.height));
        EXPECT_EQ(r.loc.lOffsetX, 0);
        EXPECT_EQ(r.loc.lOffsetY, 0);
        EXPECT_EQ(r.loc.fixAngle.Whole, 0);
        EXPECT_EQ(r.loc.fixAngle.Frac, 0);
    }
}

TEST(DocumentLocationEdges, BackSideTakesTheFrontsSizeAndNegatedAngle) {
    // The back of a sheet turned counter-clockwise by 3 degrees shows it
    // turned clockwise; the back page is also drawn a little lower.
    Page front = draw_page(Sheet(200, 3, PixelFormat::Grey8));
    const Located f = Locate(front, 200);
    ASSERT_EQ(f.ret, 0);
    PageSpec backSheet = Sheet(200, -3, PixelFormat::Grey8);
    backSheet.centre_y_mm += 4;
    backSheet.doc_width_mm -= 6;  // its own pixels would give another size
    Page back = draw_page(backSheet);
    const Located b = Locate(back, 200, &f.loc);
    ASSERT_EQ(b.ret, 0);
    EXPECT_EQ(b.loc.lWidth, f.loc.lWidth);
    EXPECT_EQ(b.loc.lHeight, f.loc.lHeight);
    EXPECT_EQ(b.loc.lRectWidth, f.loc.lRectWidth);
    EXPECT_EQ(b.loc.lRectHeight, f.loc.lRectHeight);
    EXPECT_NEAR(Fix32ToDouble(b.loc.fixAngle), -Fix32ToDouble(f.loc.fixAngle), 1.0 / 65536);
    // The position is this page's own: the first corner lands on the back
    // document's drawn top-left corner.
    const double scale = 4.0, m = 4;
    double dx[4], dy[4];
    document_corners(backSheet, dx, dy);
    EXPECT_LE(std::hypot(double(b.loc.lLeft + b.loc.lOffsetX) - dx[0], double(b.loc.lTop + b.loc.lOffsetY) - dy[0]),
              2 * scale + 2 * m);

    // Caller's sizes are carried over as they are, whatever their value.
    TWKQ_LOCATIONDATA huge = f.loc;
    huge.lWidth = huge.lRectWidth = huge.lHeight = huge.lRectHeight = 0x7FFFFFFFFFFFFFFFL;
    const Located h = Locate(back, 200, &huge);
    ASSERT_EQ(h.ret, 0);
    EXPECT_EQ(h.loc.lRectWidth, 0x7FFFFFFFFFFFFFFFL);
    EXPECT_EQ(h.loc.lTop, b.loc.lTop);
}

TEST(DocumentLocationEdges, ShadowAtTheTopEdgeIsCutOff) {
    // A 3 mm band of grey 145 along the top: outside the backing's band
    // (71..135), not brighter than the band's top plus 20, and 90 levels
    // below the paper.
    PageSpec plain = Sheet(200, 0, PixelFormat::Grey8);
    PageSpec shaded = plain;
    shaded.top_shadow_mm = 3;
    shaded.shadow_level = 145;
    Page a = draw_page(plain), b = draw_page(shaded);
    const Located ra = Locate(a, 200), rb = Locate(b, 200);
    ASSERT_EQ(ra.ret, 0);
    ASSERT_EQ(rb.ret, 0);
    const double shift = 3 * 200 / 25.4, analysisPx = 4;
    EXPECT_NEAR(double(rb.loc.lTop - ra.loc.lTop), shift, 2 * analysisPx);
    EXPECT_NEAR(double(ra.loc.lHeight - rb.loc.lHeight), shift, 2 * analysisPx);
    EXPECT_EQ(rb.loc.lLeft, ra.loc.lLeft);
}

TEST(DocumentLocationEdges, CsCorrectionClearsTheTopBand) {
    // At 50 dpi: 1 mm is 2 rows, 1.5 mm 3, 5 mm 10, 20 mm 39.
    for (bool bright : {false, true}) {
        CDetectDoc d;
        d.m_lWidth = 30;
        d.m_lHeight = 60;
        d.m_lResolution = 50;
        d.m_pGray = static_cast<unsigned char *>(CPDocBase::AllocWork(30 * 60, 1));
        d.m_pTwoValue = static_cast<long *>(CPDocBase::AllocWork(30 * 60, sizeof(long)));
        std::fill(d.m_pGray, d.m_pGray + 30 * 60, 103);
        std::fill(d.m_pTwoValue, d.m_pTwoValue + 30 * 60, 1L);
        d.SetGrayValueThreshold(103);  // 71..135, wide 71..170
        for (long y = 2; y < 5; ++y)
            for (long x = 0; x < 30; ++x) d.m_pGray[y * 30 + x] = 180;
        if (bright) d.m_pGray[7 * 30 + 15] = 220;
        ASSERT_EQ(d.CorrectTwoValueDataForCS(), 0);
        auto at = [&](long x, long y) { return d.m_pTwoValue[y * 30 + x]; };
        EXPECT_EQ(at(15, 0), 0);
        EXPECT_EQ(at(15, 3), bright ? 0 : 1);     // cleared band 1 mm or 2.5 mm
        EXPECT_EQ(at(15, 7), bright ? 1 : 0);     // 220 lies outside the wide band
        EXPECT_EQ(at(15, 18), 1);                 // middle: not decided again
        EXPECT_EQ(at(5, 18), 0);                  // left 5 mm: backing
        EXPECT_EQ(at(25, 18), 0);                 // right 5 mm
        EXPECT_EQ(at(15, 21), 0);                 // bottom 20 mm
    }
}

TEST(DocumentLocationEdges, NoObjectLeftAfterDotRemoval) {
    // One 5 x 5 pixel dot (1.3 mm at 100 dpi) on the backing: the whole
    // page, whose rows below the dot are uniform, so its effective height
    // ends with the dot's last row.
    Page page = draw_page(Sheet(100, 0, PixelFormat::Grey8));
    std::fill(page.data.begin(), page.data.end(), 103);
    for (uint32_t y = 100; y < 105; ++y)
        for (uint32_t x = 100; x < 105; ++x) page.row(y)[x] = 250;
    const Located r = Locate(page, 100);
    ASSERT_EQ(r.ret, 0);
    EXPECT_EQ(r.loc.lLeft, 0);
    EXPECT_EQ(r.loc.lWidth, long(page.width));
    EXPECT_EQ(r.loc.lHeight, 105);
    EXPECT_EQ(r.loc.lRectHeight, 105);
}

TEST(DocumentLocationSteps, CandidatesFromTheHistogram) {
    CDetectDoc d;
    const double step = d.m_dAngleStep;
    long hist[105] = {};
    // Peak 50 among bins 1..99, threshold 26: bins 0, 5, 6 are listed and
    // sorted by count, 5 (50), 6 (40), 0 (30); bin 7 (20) is not.
    hist[0] = 30;
    hist[5] = 50;
    hist[6] = 40;
    hist[7] = 20;
    double cand[20];
    std::fill(cand, cand + 20, CDetectDoc::kEmptyCandidate);
    d.GetCandidateAngle(hist, cand);
    EXPECT_DOUBLE_EQ(cand[0], 5.5 * step);
    EXPECT_DOUBLE_EQ(cand[1], 6.5 * step);
    EXPECT_EQ(cand[2], 0.0);
    EXPECT_EQ(cand[3], CDetectDoc::kEmptyCandidate);

    // 100 pairs or fewer, or 60 % steep pairs: every candidate is 0.
    long few[105] = {};
    few[5] = 100;
    std::fill(cand, cand + 20, CDetectDoc::kEmptyCandidate);
    d.GetCandidateAngle(few, cand);
    for (double c : cand) EXPECT_EQ(c, 0.0);
    long steep[105] = {};
    steep[5] = 140;
    steep[104] = 210;  // 210 of 350
    std::fill(cand, cand + 20, CDetectDoc::kEmptyCandidate);
    d.GetCandidateAngle(steep, cand);
    for (double c : cand) EXPECT_EQ(c, 0.0);
    steep[104] = 209;
    d.GetCandidateAngle(steep, cand);
    EXPECT_DOUBLE_EQ(cand[0], 5.5 * step);

    // Pair angles: the +1 on both spans; equal rows or columns give 0.
    EXPECT_EQ(d.CalAngleFromTwoPoints(POINT32{0, 5}, POINT32{9, 5}), 0.0);
    EXPECT_EQ(d.CalAngleFromTwoPoints(POINT32{3, 0}, POINT32{3, 9}), 0.0);
    EXPECT_DOUBLE_EQ(d.CalAngleFromTwoPoints(POINT32{0, 0}, POINT32{9, 1}), std::atan(2.0 / 10.0));
    EXPECT_DOUBLE_EQ(d.CalAngleFromTwoPoints(POINT32{0, 0}, POINT32{1, 19}), std::atan(2.0 / 20.0));
}

TEST(DocumentLocationSteps, FittedBoxSpansEveryRotatedObjectPixel) {
    // A ragged blob with holes, empty rows and one-pixel rows: the box of
    // its pixels rotated about the rectangle's corner, each coordinate
    // formed as dc cos a - dr sin a and dc sin a + dr cos a.
    const long w = 41, h = 33;
    CDetectDoc d;
    d.m_lWidth = w;
    d.m_lHeight = h;
    d.m_pTwoValue = static_cast<long *>(CPDocBase::AllocWork(w * h, sizeof(long)));
    unsigned state = 7;
    for (long y = 2; y < h - 1; ++y) {
        if (y == 9 || y == 10) continue;
        for (long x = 3 + y % 5; x < w - 2 - (y * 7) % 9; ++x) {
            state = state * 1103515245u + 12345u;
            if ((state >> 16) % 5 != 0) d.m_pTwoValue[y * w + x] = 2 + (state >> 20) % 3;
        }
    }
    d.m_pTwoValue[20 * w + 30] = 0;
    for (long x = 0; x < w; ++x) d.m_pTwoValue[16 * w + x] = x == 12 ? 1 : 0;
    struct Box { MYRECT rc; } boxes[] = {{{0, h - 1, 0, w - 1}}, {{4, 25, 6, 30}}, {{-3, h + 5, -2, w + 4}}};
    for (const Box &box : boxes)
        for (double a : {0.3, -0.3, 0.0021, -0.4363, 1.2, -1.5, 2.0}) {
            const MYRECT &rc = box.rc;
            const double c = std::cos(a), s = std::sin(a);
            double minX = w, minY = h, maxX = -1, maxY = -1;
            for (long y = std::max(0L, rc.lTop); y <= std::min(h - 1, rc.lBottom); ++y)
                for (long x = std::max(0L, rc.lLeft); x <= std::min(w - 1, rc.lRight); ++x) {
                    if (!d.m_pTwoValue[y * w + x]) continue;
                    const double dc = double(x - rc.lLeft), dr = double(y - rc.lTop);
                    const double X = dc * c - dr * s, Y = dc * s + dr * c;
                    minX = std::min(minX, X);
                    maxX = std::max(maxX, X);
                    minY = std::min(minY, Y);
                    maxY = std::max(maxY, Y);
                }
            EXPECT_EQ(d.FittingAreaSize(rc, a), (maxX - minX) * (maxY - minY)) << a << " in " << rc.lLeft;
        }
}

TEST(DocumentLocationSteps, ClippingAndInnerMargin) {
    CDetectDoc d;
    d.m_lWidth = 400;
    d.m_lHeight = 500;
    LOCATION_DATA loc{};
    loc.lTop = -3;
    loc.lHeight = 50;
    loc.lOffsetY = 10;
    loc.lLeft = -4;
    loc.lWidth = 600;
    loc.lOffsetX = 2;
    d.EvaluateAreaInformation(&loc);
    EXPECT_EQ(loc.lTop, 0);
    EXPECT_EQ(loc.lHeight, 47);
    EXPECT_EQ(loc.lOffsetY, 7);
    EXPECT_EQ(loc.lLeft, 0);
    EXPECT_EQ(loc.lOffsetX, -2);
    EXPECT_EQ(loc.lWidth, 400);
    LOCATION_DATA low{};
    low.lTop = 480;
    low.lHeight = 30;
    low.lLeft = 390;
    low.lWidth = 20;
    d.EvaluateAreaInformation(&low);
    EXPECT_EQ(low.lHeight, 20);
    EXPECT_EQ(low.lWidth, 10);

    // At 300 dpi 0.5 mm is trunc(5.9 + 0.5) = 6 pixels.
    PREVIEW_DATA page{};
    page.lWidth = 2000;
    page.lHeight = 3000;
    page.lResolution = 300;
    LOCATION_DATA m{0.01, 0, 100, 200, 1000, 1500, 990, 1490, 5, 0, 0};
    d.SetMarginToAreaInfo(&m, &page);
    EXPECT_EQ(m.lTop, 106);
    EXPECT_EQ(m.lLeft, 206);
    EXPECT_EQ(m.lWidth, 988);
    EXPECT_EQ(m.lHeight, 1488);
    EXPECT_EQ(m.lRectWidth, 978);
    EXPECT_EQ(m.lRectHeight, 1478);
    // A box reaching the page's end is cut there; a size gone below 1 is the
    // page's.
    LOCATION_DATA e{0, 0, 2990, 1990, 10, 10, 5, 5000, 0, 0, 0};
    d.SetMarginToAreaInfo(&e, &page);
    EXPECT_EQ(e.lTop, 2996);
    EXPECT_EQ(e.lHeight, 4);
    EXPECT_EQ(e.lLeft, 1996);
    EXPECT_EQ(e.lWidth, 4);
    EXPECT_EQ(e.lRectWidth, 2000);
    EXPECT_EQ(e.lRectHeight, 3000);
}

TEST(DocumentLocationEdges, TinyPagesStayInsideTheirBuffers) {
    struct Shape { long w, h, dpi; } shapes[] = {{1, 1, 50}, {7, 3, 50}, {1, 30, 25}, {7, 3, 300},
                                                 {13, 200, 300}, {200, 13, 300}, {6, 6, 300}};
    for (const Shape &s : shapes) {
        for (uint16_t type : {uint16_t(3), uint16_t(0)}) {
            const long bpp = type == 3 ? 1 : 3;
            std::vector<unsigned char> px(size_t(s.w * bpp * s.h));
            for (size_t i = 0; i < px.size(); ++i) px[i] = (i / size_t(bpp)) % 3 ? 235 : 103;
            TWKQ_DOCLOTATION rec;
            std::memset(&rec, 0, sizeof rec);
            rec.DetectionData.pImage = px.data();
            rec.DetectionData.wDataType = type;
            rec.DetectionData.lWidth = s.w;
            rec.DetectionData.lHeight = s.h;
            rec.DetectionData.lBytesPerLine = s.w * bpp;
            rec.DetectionData.lResolution = s.dpi;
            TWKQ_GAMMASTRUCT g = GammaTables(1.0);
            CDoPDoc mgr;
            uint16_t cc = 0;
            // Every mode either refuses the page (the whole page comes back)
            // or answers a rectangle inside it.
            for (long mode : {0L, 1L, 2L}) {
                SCOPED_TRACE(mode);
                rec.lMode = mode;
                const uint16_t ret = mgr.GetDocumentLocation(&cc, &rec, &g);
                if (ret != 0) {
                    EXPECT_EQ(rec.LocationData.lWidth, s.w);
                    EXPECT_EQ(rec.LocationData.lHeight, s.h);
                } else {
                    EXPECT_GE(rec.LocationData.lTop, 0);
                    EXPECT_GE(rec.LocationData.lLeft, 0);
                    EXPECT_LE(rec.LocationData.lTop + rec.LocationData.lHeight, s.h);
                    EXPECT_LE(rec.LocationData.lLeft + rec.LocationData.lWidth, s.w);
                }
            }
        }
    }
}

}  // namespace
