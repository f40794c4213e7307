// Deskewing drawn pages through DTR_SkewInit: the first-generation
// library's deskew object, reached through the bound entry points, turns a
// document drawn at an angle into the document drawn upright; once with a
// location from the drawing's geometry, once with the location that
// DTR_GetDocumentLocation finds. The bound entry points' pointer types
// are checked against their definitions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "DTR1Access.h"
#include "ImagingInterfaces.h"
#include "LibsTestSupport.h"
#include "PageKit.h"

// libkvdtr2 calls these through its own pointer types; a type that differs
// from the definition (a plain int for the data-type enum) makes every call
// undefined, which clang's function check stops at though both pass alike.
static_assert(std::is_same_v<PFN_DTR1_SKInit, decltype(&IPC_SKInit)>);
static_assert(std::is_same_v<PFN_DTR1_SKClose, decltype(&IPC_SKClose)>);
static_assert(std::is_same_v<PFN_DTR1_CRInit, decltype(&IPC_CRInit)>);
static_assert(std::is_same_v<PFN_DTR1_CRClose, decltype(&IPC_CRClose)>);

namespace {

using Deskew = FreshLibraries;
using DocumentRoad = FreshLibraries;

TW_FIX32 Fix(double v) {
    const long n = std::lround(static_cast<double>(static_cast<float>(v)) * 65536.0);
    return TW_FIX32{static_cast<int16_t>(n >> 16), static_cast<uint16_t>(n & 0xFFFF)};
}

PageSpec Sheet(double angleDeg) {
    PageSpec s;
    s.dpi = 50;
    s.doc_width_mm = 150;
    s.doc_height_mm = 200;
    s.angle_deg = angleDeg;
    return s;
}

// Mean absolute difference between an image of the upright document and
// the upright drawing, over the document without a 3-pixel rim.
double DifferenceFromUpright(const std::vector<uint8_t> &img, long width, long height) {
    const PageSpec ref = Sheet(0);
    const Page upright = draw_page(ref);
    double x0, y0;
    document_to_page(ref, 0, 0, x0, y0);
    const long left = std::lround(x0), top = std::lround(y0);
    double sum = 0;
    long n = 0;
    for (long v = 3; v < height - 3; ++v)
        for (long u = 3; u < width - 3; ++u) {
            sum += std::abs(int(img[v * width + u]) - int(upright.grey(left + u, top + v)));
            ++n;
        }
    return n ? sum / n : 1e9;
}

TEST_F(Deskew, DrawnDocumentComesOutUpright) {
    // Clockwise as seen on the page is a positive location angle.
    const double angleDeg = -4.0;
    const PageSpec sheet = Sheet(angleDeg);
    Page page = draw_page(sheet);
    double xs[4], ys[4];
    const double corners[4][2] = {{0, 0}, {150, 0}, {0, 200}, {150, 200}};
    for (int i = 0; i < 4; ++i) document_to_page(sheet, corners[i][0], corners[i][1], xs[i], ys[i]);
    const long left = std::lround(*std::min_element(xs, xs + 4));
    const long top = std::lround(*std::min_element(ys, ys + 4));
    const long right = std::lround(*std::max_element(xs, xs + 4));
    const long bottom = std::lround(*std::max_element(ys, ys + 4));
    const long rectW = mm_to_px(150, sheet.dpi), rectH = mm_to_px(200, sheet.dpi);

    TWKQ_LOCATIONDATA loc{};
    loc.wBitsPerPixel = 8;
    loc.lTop = top;
    loc.lLeft = left;
    loc.lWidth = right - left;
    loc.lHeight = bottom - top;
    loc.lRectWidth = rectW;
    loc.lRectHeight = rectH;
    loc.lOffsetX = std::lround(xs[0]) - left;  // the top-left corner is the topmost
    loc.fixAngle = Fix(-angleDeg * M_PI / 180.0);

    uint16_t cc = 99;
    ISkew *skew = nullptr;
    ASSERT_EQ(DTR_SkewInit(&cc, 149, 0, &loc, &skew), 0);
    ASSERT_EQ(cc, 0);
    ASSERT_NE(skew, nullptr);
    std::vector<uint8_t> out(static_cast<size_t>(rectW * rectH));
    tagIMAGE_SKEW_INFO in{page.data.data(), long(page.width), long(page.height), long(page.stride)};
    tagIMAGE_SKEW_INFO dst{out.data(), rectW, rectH, rectW};
    ASSERT_EQ(skew->DoDeskew(&in, &dst), SK_DONE);
    EXPECT_EQ(DTR_SkewClose(&cc, skew), 0);

    // The tilted crop as it came differs much more than the straightened one.
    std::vector<uint8_t> crop(out.size());
    for (long v = 0; v < rectH; ++v)
        for (long u = 0; u < rectW; ++u) crop[v * rectW + u] = page.grey(left + u, top + v);
    const double straightened = DifferenceFromUpright(out, rectW, rectH);
    const double tilted = DifferenceFromUpright(crop, rectW, rectH);
    EXPECT_LT(straightened, 8.0);
    EXPECT_GT(tilted, 3 * straightened);
}

}  // namespace

namespace {

// The mode-32 road through the exports: DTR_GetDocumentLocation finds the
// drawn document, DTR_SkewInit with that location straightens it.
TEST_F(DocumentRoad, LocatedPageIsStraightenedByTheFirstGenerationLibrary) {
    PageSpec sheet;
    sheet.dpi = 200;
    sheet.page_width_mm = 230;
    sheet.page_height_mm = 300;
    sheet.doc_width_mm = 150;
    sheet.doc_height_mm = 200;
    sheet.centre_x_mm = 115;
    sheet.centre_y_mm = 150;
    sheet.angle_deg = 3;  // counter-clockwise: a negative location angle
    sheet.backing = kScannerBacking;
    sheet.noise = 6;
    Page page = draw_page(sheet);

    TWKQ_DOCLOTATION rec{};
    rec.dwModelID = 149;
    rec.DetectionData = {page.data.data(), 3, {}, long(page.width), long(page.height), long(page.stride), 200};
    TWKQ_GAMMASTRUCT gamma;
    for (auto &table : gamma.byTable)
        for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    uint16_t cc = 99;
    ASSERT_EQ(DTR_GetDocumentLocation(&cc, &rec, &gamma), 0);
    ASSERT_EQ(cc, 0);
    ASSERT_EQ(rec.lResult, 0);
    const TWKQ_LOCATIONDATA &loc = rec.LocationData;
    const double angle = loc.fixAngle.Whole + loc.fixAngle.Frac / 65536.0;
    EXPECT_NEAR(angle, -3 * M_PI / 180, 0.3 * M_PI / 180);
    // The worker keeps an inner margin of 0.5 mm (4 pixels) on every side.
    EXPECT_NEAR(loc.lRectWidth, mm_to_px(150, 200) - 8.0, 8.0);
    EXPECT_NEAR(loc.lRectHeight, mm_to_px(200, 200) - 8.0, 8.0);

    ISkew *skew = nullptr;
    TWKQ_LOCATIONDATA given = loc;
    ASSERT_EQ(DTR_SkewInit(&cc, 149, 0, &given, &skew), 0);
    ASSERT_NE(skew, nullptr);
    const long w = loc.lRectWidth, h = loc.lRectHeight;
    std::vector<uint8_t> out(static_cast<size_t>(w * h));
    tagIMAGE_SKEW_INFO in{page.data.data(), long(page.width), long(page.height), long(page.stride)};
    tagIMAGE_SKEW_INFO dst{out.data(), w, h, w};
    ASSERT_EQ(skew->DoDeskew(&in, &dst), SK_DONE);
    EXPECT_EQ(DTR_SkewClose(&cc, skew), 0);

    // Compare with the same document drawn upright, aligned within the
    // location's tolerance (inner margin and two analysis pixels).
    PageSpec upright = sheet;
    upright.angle_deg = 0;
    upright.noise = 0;
    const Page ref = draw_page(upright);
    double x0, y0;
    document_to_page(upright, 0, 0, x0, y0);
    auto difference = [&](const std::vector<uint8_t> &img, long dx, long dy) {
        double sum = 0;
        long n = 0;
        for (long v = 10; v < h - 10; v += 2)
            for (long u = 10; u < w - 10; u += 2) {
                sum += std::abs(int(img[v * w + u]) - int(ref.grey(std::lround(x0) + dx + u, std::lround(y0) + dy + v)));
                ++n;
            }
        return sum / n;
    };
    auto best = [&](const std::vector<uint8_t> &img) {
        double b = 1e9;
        for (long dy = 0; dy <= 12; ++dy)
            for (long dx = 0; dx <= 12; ++dx) b = std::min(b, difference(img, dx, dy));
        return b;
    };
    std::vector<uint8_t> crop(out.size());
    for (long v = 0; v < h; ++v)
        for (long u = 0; u < w; ++u) crop[v * w + u] = page.grey(loc.lLeft + u, loc.lTop + v);
    const double straightened = best(out), tilted = best(crop);
    EXPECT_LT(straightened, 12.0);
    EXPECT_GT(tilted, 2 * straightened);
}

}  // namespace
