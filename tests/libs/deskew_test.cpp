// Deskewing a drawn page through DTR_SkewInit: the first-generation
// library's deskew object, reached through the bound entry points, turns a
// document drawn at an angle into the document drawn upright.
//
// The location comes from the drawing's geometry. NOT BUILT YET: the same
// road with the location found by DTR_GetDocumentLocation, which needs the
// document-location worker.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ImagingInterfaces.h"
#include "LibsTestSupport.h"
#include "PageKit.h"

namespace {

TW_FIX32 Fix(double v) {
    const long n = std::lround(static_cast<double>(static_cast<float>(v)) * 65536.0);
    return TW_FIX32{static_cast<int16_t>(n >> 16), static_cast<uint16_t>(n & 0xFFFF)};
}

PageSpec Spec(double angleDeg) {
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
    const PageSpec ref = Spec(0);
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

TEST(Deskew, DrawnDocumentComesOutUpright) {
    // Clockwise as seen on the page is a positive location angle.
    const double angleDeg = -4.0;
    const PageSpec spec = Spec(angleDeg);
    Page page = draw_page(spec);
    double xs[4], ys[4];
    const double corners[4][2] = {{0, 0}, {150, 0}, {0, 200}, {150, 200}};
    for (int i = 0; i < 4; ++i) document_to_page(spec, corners[i][0], corners[i][1], xs[i], ys[i]);
    const long left = std::lround(*std::min_element(xs, xs + 4));
    const long top = std::lround(*std::min_element(ys, ys + 4));
    const long right = std::lround(*std::max_element(xs, xs + 4));
    const long bottom = std::lround(*std::max_element(ys, ys + 4));
    const long rectW = mm_to_px(150, spec.dpi), rectH = mm_to_px(200, spec.dpi);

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
