// page_test.cpp - whole page analyses on drawn flatbed previews: the page
// type and photo count, the rotated rectangle of a photo rebuilt into its
// four corners, the text-line skew of a text page, and the colour type of
// the page and of photos, in every pixel order.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CLocationUtility.h"
#include "IpcExports.h"
#include "PreviewKit.h"
#include "Reflective.h"

namespace {

using kvtest::PhotoStyle;
using kvtest::Preview;
using kvtest::RotRect;

constexpr double kPi = 3.14159265358979323846;

std::unique_ptr<CImgDetect> Detector(Preview &p) {
    DETECT_DATA d = p.Detect();
    return std::make_unique<CImgDetect>(&d, TIP_THRE{});
}

// The corners of a location by the record's rule: point (p, q) of the
// rectangle at column left + offset x + p cos a - q sin a, row top +
// offset y + p sin a + q cos a.
std::array<std::array<double, 2>, 4> Corners(const LOCATION_DATA &l) {
    const double c = std::cos(l.dAngle), s = std::sin(l.dAngle);
    const double x0 = static_cast<double>(l.lLeft + l.lOffsetX), y0 = static_cast<double>(l.lTop + l.lOffsetY);
    const double W = static_cast<double>(l.lRectWidth), H = static_cast<double>(l.lRectHeight);
    const double p[4] = {0, W, W, 0}, q[4] = {0, 0, H, H};
    std::array<std::array<double, 2>, 4> out{};
    for (int i = 0; i < 4; ++i) out[i] = {x0 + p[i] * c - q[i] * s, y0 + p[i] * s + q[i] * c};
    return out;
}

// A location names pixels by their index; the drawn rectangle's outermost
// pixels have their centres half a pixel inside its edges, so in index
// coordinates the photo is the rectangle one pixel smaller, moved by half a
// pixel up and left.
RotRect InPixelIndices(const RotRect &drawn) {
    return {drawn.cx - 0.5, drawn.cy - 0.5, drawn.width - 1, drawn.height - 1, drawn.degrees};
}

// For each wanted corner, the larger of the column and row distances to the
// nearest rebuilt corner; the worst of the four.
double WorstCornerError(const LOCATION_DATA &l, const std::array<std::array<double, 2>, 4> &wanted) {
    const auto got = Corners(l);
    double worst = 0;
    for (const auto &want : wanted) {
        double best = 1e9;
        for (const auto &g : got) best = std::min(best, std::max(std::fabs(g[0] - want[0]), std::fabs(g[1] - want[1])));
        worst = std::max(worst, best);
    }
    return worst;
}

// One photo, 90 x 60 mm at 75 dpi (266 x 177 pixels), turned about the
// middle of a 200 x 230 mm preview; its corners come back within 2 pixels.
TEST(ReflectivePage, PhotoCornersRebuiltFromTheLocation) {
    for (double degrees : {0.0, 2.0, -2.0, 5.0, -5.0, 12.0, -12.0, 30.0, -30.0, 44.0, -44.0}) {
        Preview p(591, 679, 75);
        const RotRect photo{295, 340, 266, 177, degrees};
        PhotoStyle style;
        style.texture = 30;
        p.Photo(photo, style);
        auto d = Detector(p);
        IMGTYPE_DATA t{};
        ASSERT_EQ(d->GetImageType(&t), IPC_SUCCESS) << degrees;
        EXPECT_EQ(t.sPageType, 1) << degrees;
        ASSERT_EQ(t.sIndex, 1) << degrees;
        LOCATION_DATA l{};
        ASSERT_EQ(d->GetImageLocation(1, &l), IPC_SUCCESS) << degrees;
        EXPECT_LE(WorstCornerError(l, kvtest::RotRectCorners(InPixelIndices(photo))), 2.0)
            << degrees << " angle " << l.dAngle * 180 / kPi;
        EXPECT_NEAR(l.dAngle * 180 / kPi, degrees, 0.5);
    }
}

// A photo reaching past the left edge of the glass is clipped: its corners
// come back where the image cuts it (column 0).
TEST(ReflectivePage, PhotoClippedAtTheTopLeftEdge) {
    Preview p(591, 679, 75);
    const RotRect photo{120, 90, 266, 177, 0};  // left edge at -13, top at 1.5
    p.Photo(photo, PhotoStyle{});
    auto d = Detector(p);
    IMGTYPE_DATA t{};
    ASSERT_EQ(d->GetImageType(&t), IPC_SUCCESS);
    ASSERT_EQ(t.sIndex, 1);
    LOCATION_DATA l{};
    ASSERT_EQ(d->GetImageLocation(1, &l), IPC_SUCCESS);
    // In pixel indices the photo spans columns -13 .. 252 and rows 1.5 ..
    // 177.5 (centre 119.5, 89.5; 265 x 176); the image keeps columns from 0.
    auto wanted = kvtest::RotRectCorners(InPixelIndices(photo));
    for (auto &corner : wanted) corner[0] = std::max(corner[0], 0.0);
    EXPECT_LE(WorstCornerError(l, wanted), 2.0);
    EXPECT_EQ(l.dAngle, 0.0);
}

// 50 dpi: the minimum area is 30 pixels, dust 3.
TEST(ReflectivePage, PageTypeAndPhotoCount) {
    struct Case {
        const char *name;
        std::function<void(Preview &)> draw;
        IPCError result;
        short pageType, count;
    };
    auto photo = [](Preview &p, long left, long top) { p.FillRect(left, top, 180, 200, {60, 60, 60}); };
    // Text-like blocks of 20 x 20 pixels, 400 each, in a row below the photo.
    auto blocks = [](Preview &p, long n) {
        for (long i = 0; i < n; ++i) p.FillRect(10 + 30 * i, 300, 20, 20, {30, 30, 30});
    };
    const Case cases[] = {
        {"one photo", [&](Preview &p) { photo(p, 20, 20); }, IPC_SUCCESS, 1, 1},
        {"two photos", [&](Preview &p) { photo(p, 20, 20), photo(p, 250, 20); }, IPC_SUCCESS, 1, 2},
        {"three photos", [&](Preview &p) { photo(p, 20, 20), photo(p, 250, 20), photo(p, 480, 20); }, IPC_SUCCESS, 1,
         3},
        // 36000 photo pixels against 10 x 400 text pixels: exactly 90 %.
        {"photo at 90 % of the area pixels", [&](Preview &p) { photo(p, 20, 20), blocks(p, 10); }, IPC_SUCCESS, 0, 0},
        // 36000 against 3200: 91 %.
        {"photo at 91 % of the area pixels", [&](Preview &p) { photo(p, 20, 20), blocks(p, 8); }, IPC_SUCCESS, 1, 1},
        {"a thin frame", [](Preview &p) { p.Frame({350, 200, 500, 300, 0}, 2, {30, 30, 30}); }, IPC_SUCCESS, 2, 0},
        {"blank", [](Preview &) {}, IPC_NOT_FOUND, -1, -1},
    };
    for (const Case &c : cases) {
        Preview p(720, 400, 50);
        c.draw(p);
        auto d = Detector(p);
        IMGTYPE_DATA t{-1, -1, -1, -1};
        EXPECT_EQ(d->GetImageType(&t), c.result) << c.name;
        EXPECT_EQ(t.sPageType, c.pageType) << c.name;
        EXPECT_EQ(t.sIndex, c.count) << c.name;
    }
}

// Lines of text covering more than 4 % of the page, turned by a known angle.
TEST(ReflectivePage, TextPageSkew) {
    struct Case {
        double degrees;
        double expected;  // the reported angle; above 10 degrees none is
    };
    const Case cases[] = {{3.0, 3.0}, {-3.0, -3.0}, {0.0, 0.0}, {15.0, 0.0}};
    for (const Case &c : cases) {
        Preview p(500, 600, 50);
        p.TextLines(60, 80, 24, 360, 6, 18, c.degrees);
        auto d = Detector(p);
        IMGTYPE_DATA t{};
        ASSERT_EQ(d->GetImageType(&t), IPC_SUCCESS) << c.degrees;
        EXPECT_EQ(t.sPageType, 3) << c.degrees;
        LOCATION_DATA l{};
        ASSERT_EQ(d->GetImageLocation(0, &l), IPC_SUCCESS) << c.degrees;
        EXPECT_NEAR(l.dAngle * 180.0 / kPi, c.expected, 0.6) << c.degrees;
    }
}

// Colour type with the exports' threshold 0.01 (colour when a saturation
// bin from 2 up holds more than 10 pixels), in every pixel order. Without
// a loaded hardware-data file every model counts as a contact-sensor model,
// so the sensor path runs.
TEST(ReflectiveColour, GreyPhotoSaturatedPatchAndFringes) {
    struct Case {
        const char *name;
        std::function<void(Preview &)> draw;
        short index;  // 0 the page, 1 the photo
        short colour;
    };
    const Case cases[] = {
        {"grey photo",
         [](Preview &p) {
             PhotoStyle s;
             s.texture = 40;
             p.Photo({150, 150, 200, 180, 0}, s);
         },
         1, 0},
        {"saturated patch on a grey photo",
         [](Preview &p) {
             PhotoStyle s;
             s.texture = 40;
             p.Photo({150, 150, 200, 180, 0}, s);
             p.FillRect(120, 120, 40, 40, {200, 30, 30});
         },
         1, 1},
        // Grey text whose strokes carry one-pixel colour fringes above and
        // below, as a contact sensor's channel offsets paint them.
        {"text with colour fringes",
         [](Preview &p) {
             for (long line = 0; line < 20; ++line)
                 for (long k = 0; k < 9; ++k) {
                     const long x = 30 + 26 * k, y = 40 + 14 * line;
                     p.FillRect(x, y - 1, 20, 1, {150, 100, 150});
                     p.FillRect(x, y, 20, 4, {40, 40, 40});
                     p.FillRect(x, y + 4, 20, 1, {100, 150, 100});
                 }
         },
         0, 0},
    };
    for (const Case &c : cases)
        for (uint16_t order : {0, 1, 2}) {
            Preview p(320, 340, 50, order, order == 1 ? 3 : 0);
            c.draw(p);
            auto d = Detector(p);
            IMGTYPE_DATA t{};
            ASSERT_EQ(d->GetImageType(&t), IPC_SUCCESS) << c.name << " order " << order;
            IMGTYPE_DATA q{};
            q.sIndex = c.index;
            q.sColorType = -1;
            ASSERT_EQ(d->GetImageColor(&q), IPC_SUCCESS) << c.name << " order " << order;
            EXPECT_EQ(q.sColorType, c.colour) << c.name << " order " << order;
        }
}

}  // namespace

namespace {

// The rectangle step of a photo page: with the light pixels of the area
// projected on both axes, a light border narrower than the skew parameter
// (15 pixels) is cut off in the trimmed rectangle, one of 15 or more is
// kept. The photo is 266 x 177 pixels with a textured light border (grey 225
// to 245, so its pixels are edges of the dark-or-edge image but not dark).
// Each side's cut is counted from the area's outermost light column, which
// lies on the glass beside the border on one side and on the border itself
// on the other, so a cut border loses at least its own width across and at
// most both sides' widths and one pixel more each.
TEST(ReflectivePage, LightPhotoBorderTrimmedBelowTheLimit) {
    struct Case {
        long border;
        bool trimmed;
    };
    const Case cases[] = {{10, true}, {14, true}, {15, false}, {20, false}};
    for (const Case &c : cases) {
        Preview p(591, 679, 75);
        PhotoStyle style;
        style.texture = 30;
        style.border = c.border;
        style.borderColour = {235, 235, 235};
        style.borderTexture = 20;
        p.Photo({295, 340, 266, 177, 0}, style);
        auto d = Detector(p);
        ASSERT_EQ(d->TransGrayData(), IPC_SUCCESS);
        ASSERT_EQ(d->TransTwoValueData(nullptr, 1, 0), IPC_SUCCESS);
        // As the photo refinement does: the dark-or-edge image is labelled,
        // the dark image tells which of its pixels are light.
        d->m_nNoSkew = 1;
        std::swap(d->m_plabData, d->m_plDarkOrEdge);
        ASSERT_EQ(d->DoAreaLabeling(), IPC_SUCCESS);
        ASSERT_GE(d->m_lAreaNum, 1);
        const AREA_INFO &a = d->m_pAreaInfo[0];
        LOCATION_DATA l{};
        ASSERT_EQ(d->SetSkewAreaInformation(&l, {a.lTop, a.lBottom, a.lLeft, a.lRight}, 2, 0.0), IPC_SUCCESS);
        const long across[2] = {l.lRectWidth - d->m_InverseLocation.lRectWidth,
                                l.lRectHeight - d->m_InverseLocation.lRectHeight};
        for (long cut : across) {
            if (c.trimmed) {
                EXPECT_GE(cut, c.border) << c.border;
                EXPECT_LE(cut, 2 * c.border + 2) << c.border;
            } else {
                // The border stays; at most the one-pixel ring of glass
                // edge pixels outside it goes.
                EXPECT_LE(cut, 1) << c.border;
            }
        }
    }
}

// Text pages far wider than tall and far taller than wide: the projections
// at the steep angles of the direction search and the band shifts stay
// inside their tables.
TEST(ReflectivePage, TextSkewOnLongPreviews) {
    struct Case {
        long w, h;
    };
    for (const Case &c : {Case{2000, 90}, Case{90, 2000}}) {
        Preview p(c.w, c.h, 50);
        for (long y = 10; y + 8 < c.h; y += 14) p.TextLines(10, y, 1, c.w - 20, 6, 14, 0);
        auto d = Detector(p);
        IMGTYPE_DATA t{};
        EXPECT_EQ(d->GetImageType(&t), IPC_SUCCESS) << c.w;
        EXPECT_EQ(t.sPageType, 3) << c.w;
        LOCATION_DATA l{};
        EXPECT_EQ(d->GetImageLocation(0, &l), IPC_SUCCESS) << c.w;
        EXPECT_EQ(l.dAngle, 0.0) << c.w;
    }
}

// An area one column wide has no angle to search.
TEST(ReflectivePage, OneColumnAreaGetsNoAngle) {
    Preview p(60, 80, 50);
    p.FillRect(20, 10, 1, 51, {0, 0, 0});
    auto d = Detector(p);
    ASSERT_EQ(d->TransGrayData(), IPC_SUCCESS);
    ASSERT_EQ(d->TransTwoValueData(nullptr, 1, 0), IPC_SUCCESS);
    ASSERT_EQ(d->DoAreaLabeling(), IPC_SUCCESS);
    LOCATION_DATA l{};
    l.dAngle = 1.0;
    EXPECT_EQ(d->FindSkewAngle(&l, {10, 60, 20, 20}, 2), IPC_SUCCESS);
    EXPECT_EQ(l.dAngle, 0.0);
}

}  // namespace

namespace {

// A frontend's road through the IPC_* exports: two photos, one saturated,
// counted and read out with their colour types; element 0, which a photo
// page does not fill, reads as empty.
TEST(ReflectivePage, ExportsCountAndReadOutPhotos) {
    Preview p(425, 583, 50, 1);
    PhotoStyle grey;
    grey.texture = 40;
    p.Photo({130, 140, 177, 118, 8}, grey);
    PhotoStyle red;
    red.base = {180, 70, 50};
    red.texture = 40;
    red.colour = true;
    p.Photo({280, 400, 118, 177, -15}, red);
    PREVIEW_DATA preview{p.Data(), p.Width(), p.Height(), p.Stride(), p.Dpi(), p.Order(), 0, {}};
    short film = 0;
    ASSERT_EQ(IPC_Init(DOCUMENT_SOURCE_REFLECTIVE, &film, preview), IPC_SUCCESS);
    ImgFilmType page = 0;
    long count = 0, list0 = 9, list1 = 9;
    ASSERT_EQ(IPC_GetImageCountEx(&preview, &film, &page, &count, &list0, &list1), IPC_SUCCESS);
    EXPECT_EQ(page, 1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list0 + list1, 0);
    const double want[2] = {8.0, -15.0};
    const int kind[2] = {0, 1};
    for (long i = 1; i <= 2; ++i) {
        IMAGE_DATA_INFO info{};
        long rotation = -1;
        ASSERT_EQ(IPC_GetImageInfoEx(DOCUMENT_SOURCE_REFLECTIVE, i, &info, 0, 0, &rotation), IPC_SUCCESS) << i;
        EXPECT_NEAR(info.Location.dAngle * 180 / kPi, want[i - 1], 0.5) << i;
        EXPECT_EQ(info.lKind, kind[i - 1]) << i;
        EXPECT_EQ(rotation, 0) << i;
    }
    IMAGE_DATA_INFO beyond{};
    long rotation = 0;
    EXPECT_EQ(IPC_GetImageInfoEx(DOCUMENT_SOURCE_REFLECTIVE, 3, &beyond, 0, 0, &rotation), IPC_FAILED);
    EXPECT_EQ(IPC_Close(), IPC_SUCCESS);
}

// The 2 mm shrink of a photo refuses a rectangle cut at two image borders
// (both corner offsets negative); the colour is then judged on the whole
// rectangle instead of being left as it was behind a code callers take for
// success.
TEST(ReflectiveColour, PhotoTheShrinkRefusesIsStillJudged) {
    Preview p(300, 300, 50);
    PhotoStyle red;
    red.base = {200, 30, 30};
    p.Photo({100, 100, 150, 120, 0}, red);
    auto d = Detector(p);
    IMGTYPE_DATA t{};
    ASSERT_EQ(d->GetImageType(&t), IPC_SUCCESS);
    ASSERT_EQ(t.sIndex, 1);
    LOCATION_DATA l = d->m_pLocation[1];
    LOCATION_DATA page{};
    ASSERT_EQ(d->GetImageLocation(0, &page), IPC_SUCCESS);
    EXPECT_EQ(page.lWidth + page.lHeight + page.lRectWidth + page.lRectHeight, 0);
    l.lOffsetX = -3;
    l.lOffsetY = -3;
    LOCATION_DATA shrunk = l;
    const MYMARGINRECT margins{-2.0, -2.0, -2.0, -2.0};
    MYMARGINRECT effective{};
    CLocationUtility utility;
    ASSERT_NE(utility.SetMarginSize(&shrunk, &margins, &effective, 50, 300, 300, true), IPC_SUCCESS);
    short colour = -1;
    EXPECT_EQ(d->AnalysisFilmColor(l, &colour, 1), IPC_SUCCESS);
    EXPECT_EQ(colour, 1);
}

}  // namespace

namespace {

// One drawing in the three pixel orders, with and without padded rows:
// the page type, the count and every location come out the same.
TEST(ReflectivePage, SameResultsInEveryPixelOrder) {
    auto analyse = [](uint16_t order, long padding, IMGTYPE_DATA &t, std::vector<LOCATION_DATA> &out) {
        Preview p(425, 583, 50, order, padding);
        PhotoStyle grey;
        grey.texture = 40;
        p.Photo({130, 140, 177, 118, 8}, grey);
        PhotoStyle red;
        red.base = {180, 70, 50};
        red.texture = 40;
        red.colour = true;
        p.Photo({280, 400, 118, 177, -15}, red);
        p.Dust(300, 100, 2);
        auto d = Detector(p);
        ASSERT_EQ(d->GetImageType(&t), IPC_SUCCESS);
        for (short i = 0; i <= t.sIndex; ++i) {
            LOCATION_DATA l{};
            ASSERT_EQ(d->GetImageLocation(i, &l), IPC_SUCCESS);
            IMGTYPE_DATA c{};
            c.sIndex = i;
            ASSERT_EQ(d->GetImageColor(&c), IPC_SUCCESS);
            l.lReserved = c.sColorType;
            out.push_back(l);
        }
    };
    IMGTYPE_DATA first{};
    std::vector<LOCATION_DATA> reference;
    analyse(0, 0, first, reference);
    ASSERT_EQ(first.sIndex, 2);
    for (uint16_t order : {0, 1, 2})
        for (long padding : {0L, 7L}) {
            IMGTYPE_DATA t{};
            std::vector<LOCATION_DATA> got;
            analyse(order, padding, t, got);
            EXPECT_EQ(t.sPageType, first.sPageType) << order << " " << padding;
            ASSERT_EQ(got.size(), reference.size()) << order << " " << padding;
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(std::memcmp(&got[i], &reference[i], sizeof(LOCATION_DATA)), 0)
                    << order << " " << padding << " area " << i;
        }
}

// The photo colour test proper (the non-sensor path): a grey photo is
// monochrome, a saturated patch inside makes it colour, and a saturated
// frame 1 mm wide around a grey photo does not count, since the photo is
// measured 2 mm inside its rectangle.
TEST(ReflectiveColour, PhotoMeasuredTwoMillimetresInside) {
    struct Case {
        const char *name;
        bool patch, frame;
        short colour;
    };
    const Case cases[] = {{"grey", false, false, 0}, {"patch", true, false, 1}, {"frame", false, true, 0}};
    for (const Case &c : cases) {
        Preview p(400, 400, 50);
        PhotoStyle grey;
        grey.texture = 40;
        p.Photo({200, 200, 200, 160, 6}, grey);
        if (c.patch) p.FillRot({200, 200, 40, 40, 6}, {200, 30, 30});
        if (c.frame) p.Frame({200, 200, 200, 160, 6}, 2, {200, 30, 30});
        auto d = Detector(p);
        IMGTYPE_DATA t{};
        ASSERT_EQ(d->GetImageType(&t), IPC_SUCCESS) << c.name;
        ASSERT_EQ(t.sIndex, 1) << c.name;
        short colour = -1;
        EXPECT_EQ(d->AnalysisFilmColor(d->m_pLocation[1], &colour, 1), IPC_SUCCESS) << c.name;
        EXPECT_EQ(colour, c.colour) << c.name;
    }
}

// The outline tools on small hand-drawn windows (0 outline, 255 else).
TEST(ReflectiveOutline, FillRemoveSmallAreaAndNinths) {
    // 10 x 10 window with a closed square outline from (2,2) to (7,7): the
    // outside region (100 - 36 = 64 cells, below 65 %) fills; the inside
    // (16 cells) stays.
    std::vector<unsigned char> b(100, 255);
    for (long i = 2; i <= 7; ++i) b[2 * 10 + i] = b[7 * 10 + i] = b[i * 10 + 2] = b[i * 10 + 7] = 0;
    EXPECT_EQ(CImgDetect::Fill(b.data(), 255, 0, 0, 0, 10, 10), 1);
    long inside = 0;
    for (unsigned char v : b) inside += v == 255;
    EXPECT_EQ(inside, 16);
    // An open outline lets the fill reach 84 cells (of 100): refused.
    std::vector<unsigned char> open(100, 255);
    for (long i = 2; i <= 7; ++i) open[2 * 10 + i] = open[i * 10 + 2] = 0;
    EXPECT_EQ(CImgDetect::Fill(open.data(), 255, 0, 0, 0, 10, 10), 0);
    EXPECT_EQ(open[0], 255);

    // Regions of 255: one of 200 cells and one single cell; 1 % of 200 is
    // 2, so the single cell goes. A window without any 255 clears nothing.
    std::vector<unsigned char> r(20 * 12, 0);
    for (long y = 0; y < 10; ++y)
        for (long x = 0; x < 20; ++x) r[y * 20 + x] = 255;
    r[11 * 20 + 5] = 255;
    EXPECT_EQ(CImgDetect::RemoveSmallArea(r.data(), 20, 12), 1);
    EXPECT_EQ(r[11 * 20 + 5], 0);
    EXPECT_EQ(r[0], 255);
    std::vector<unsigned char> none(30, 0);
    EXPECT_EQ(CImgDetect::RemoveSmallArea(none.data(), 6, 5), 0);

    // Ninths of a 9 x 9 window and the search toward the inside.
    EXPECT_EQ(CImgDetect::DecideLocation(9, 9, 0, 0), 1);
    EXPECT_EQ(CImgDetect::DecideLocation(9, 9, 4, 4), 5);
    EXPECT_EQ(CImgDetect::DecideLocation(9, 9, 8, 3), 6);
    EXPECT_EQ(CImgDetect::DecideLocation(9, 9, 3, 8), 8);
    std::vector<unsigned char> w(81, 255);
    // Row k of the top-left ninth's search covers columns x .. x + n - k:
    // (2, 1) lies in row 1 for n = 3, outside for n = 1.
    w[1 * 9 + 2] = 0;
    EXPECT_EQ(CImgDetect::CheckAroundPixels(w.data(), 9, 9, 0, 0, 3), 1);
    EXPECT_EQ(CImgDetect::CheckAroundPixels(w.data(), 9, 9, 0, 0, 1), 0);
    EXPECT_EQ(CImgDetect::CheckAroundPixels(w.data(), 9, 9, 8, 8, 3), 0);  // bottom-right looks up-left only to (5,5)
    EXPECT_EQ(CImgDetect::CheckAroundPixels(w.data(), 9, 9, 4, 4, 3), 0);  // the centre never looks

    // Closing along the top: the first row holding a 0 is joined between
    // its first and last 0.
    std::vector<unsigned char> t(5 * 6, 255);
    t[1 * 6 + 1] = t[1 * 6 + 4] = 0;
    const int top[4] = {1, 0, 0, 0};
    CImgDetect::ConnectTipEdge(t.data(), 6, 5, top);
    for (long x = 1; x <= 4; ++x) EXPECT_EQ(t[1 * 6 + x], 0) << x;
    EXPECT_EQ(t[1 * 6 + 0], 255);
    EXPECT_EQ(t[1 * 6 + 5], 255);
}

}  // namespace
