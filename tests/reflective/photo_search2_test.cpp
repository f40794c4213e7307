// photo_search2_test.cpp - the second-generation detector's photo search on
// drawn flatbed previews: the number of photos, their angle and their box;
// a photo that reaches the preview's edge; two photos the first labelling
// keeps apart inside one textured region; a detector used for a second
// page; and the document of a page that is not a photo page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CImgDetect2.h"
#include "HardwareData.h"
#include "PreviewKit.h"

namespace {

using kvtest::PhotoStyle;
using kvtest::Preview;
using kvtest::RotRect;

constexpr double kPi = 3.14159265358979323846;

// Border zones and outer bands as the model fallbacks give them (25 mm at
// 160, 3 mm at 0), with the hardware data marked as not loaded so that the
// edge limit and dispersion factor take their defaults (5 and 0.4).
class PhotoSearch2 : public ::testing::Test {
protected:
    void SetUp() override { g_LastHrdFileError = 1; }
    void TearDown() override { g_LastHrdFileError = 0; }

    static std::unique_ptr<CImgDetect2> Detector(Preview &p) {
        DETECT_DATA d = p.Detect(21);
        TIP_THRE zones{}, bands{};
        zones.top = zones.bottom = zones.left = zones.right = {25.0, 160, {}};
        bands.top = bands.bottom = bands.left = bands.right = {3.0, 0, {}};
        return std::make_unique<CImgDetect2>(&d, zones, 149, 0, &bands);
    }
};

struct Box {
    double left, top, right, bottom;  // pixel edges
};

Box BoxOf(const RotRect &r) {
    const auto c = kvtest::RotRectCorners(r);
    Box b{1e9, 1e9, -1e9, -1e9};
    for (const auto &p : c) {
        b.left = std::min(b.left, p[0]);
        b.right = std::max(b.right, p[0]);
        b.top = std::min(b.top, p[1]);
        b.bottom = std::max(b.bottom, p[1]);
    }
    return b;
}

Box BoxOf(const LOCATION_DATA &l) {
    return {static_cast<double>(l.lLeft), static_cast<double>(l.lTop), static_cast<double>(l.lLeft + l.lWidth),
            static_cast<double>(l.lTop + l.lHeight)};
}

double IoU(const Box &a, const Box &b) {
    const double w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const double h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    const double inter = w > 0 && h > 0 ? w * h : 0.0;
    const double all = (a.right - a.left) * (a.bottom - a.top) + (b.right - b.left) * (b.bottom - b.top) - inter;
    return all > 0 ? inter / all : 0.0;
}

// The photos found: elements 1 to count of the result table.
std::vector<LOCATION_DATA> FindPhotos(CImgDetect2 &d, short *pageType) {
    IMGTYPE_DATA t{};
    EXPECT_EQ(d.GetImageType2(&t), IPC_SUCCESS);
    *pageType = t.sPageType;
    short count = -1;
    EXPECT_EQ(d.AnalysisImageArea(t.sPageType, &count), IPC_SUCCESS);
    std::vector<LOCATION_DATA> out;
    for (short i = 1; i <= count; ++i) {
        LOCATION_DATA l{};
        EXPECT_EQ(d.GetImageLocation(i, &l), IPC_SUCCESS);
        out.push_back(l);
    }
    return out;
}

// Each drawn photo is matched by the found box that overlaps it most.
void ExpectPhotos(const std::vector<LOCATION_DATA> &found, const std::vector<RotRect> &drawn,
                  const std::string &name) {
    ASSERT_EQ(found.size(), drawn.size()) << name;
    for (const RotRect &r : drawn) {
        double best = 0;
        const LOCATION_DATA *match = nullptr;
        for (const LOCATION_DATA &l : found)
            if (IoU(BoxOf(l), BoxOf(r)) > best) best = IoU(BoxOf(l), BoxOf(r)), match = &l;
        ASSERT_NE(match, nullptr) << name;
        EXPECT_GT(best, 0.9) << name << " photo at " << r.cx << "," << r.cy;
        EXPECT_NEAR(match->dAngle * 180.0 / kPi, r.degrees, 0.5) << name << " photo at " << r.cx << "," << r.cy;
    }
}

// Textured photos of 15 mm and more, at least 25 mm from the preview's
// edges, at 75 and 100 dpi, upright and turned either way; and the 50 dpi
// previews that the DTR_* detection takes (dtr_photos2_test.cpp).
TEST_F(PhotoSearch2, DrawnPhotosAreCountedWithAngleAndBox) {
    struct Case {
        const char *name;
        long dpi;
        std::vector<std::array<double, 5>> mm;  // centre x, y, width, height (mm), degrees
    };
    const Case cases[] = {
        {"one upright 75 dpi", 75, {{100, 120, 90, 60, 0}}},
        {"one turned 10 degrees", 75, {{100, 120, 90, 60, 10}}},
        {"one turned -7 degrees 100 dpi", 100, {{100, 130, 60, 90, -7}}},
        {"small 15 mm square", 75, {{60, 60, 15, 15, 0}}},
        {"two apart", 75, {{70, 80, 60, 40, 3}, {130, 200, 50, 70, -4}}},
        {"three at 100 dpi", 100, {{60, 60, 40, 30, 0}, {150, 70, 50, 35, 6}, {100, 200, 80, 55, -12}}},
        {"one upright 50 dpi", 50, {{100, 120, 90, 60, 0}}},
        {"one turned 10 degrees 50 dpi", 50, {{100, 130, 90, 60, 10}}},
        {"two 50 dpi", 50, {{70, 80, 60, 40, 3}, {130, 200, 50, 70, -4}}},
        {"three 50 dpi", 50, {{60, 60, 40, 30, 0}, {150, 70, 50, 35, 6}, {100, 200, 80, 55, -12}}},
    };
    for (const Case &c : cases) {
        Preview p(kvtest::Preview(1, 1, c.dpi).Px(210), kvtest::Preview(1, 1, c.dpi).Px(280), c.dpi);
        std::vector<RotRect> drawn;
        uint32_t seed = 3;
        for (const auto &m : c.mm) {
            const RotRect r{static_cast<double>(p.Px(m[0])), static_cast<double>(p.Px(m[1])), static_cast<double>(p.Px(m[2])),
                            static_cast<double>(p.Px(m[3])), m[4]};
            PhotoStyle style;
            style.texture = 60;
            style.seed = seed++;
            p.Photo(r, style);
            drawn.push_back(r);
        }
        auto d = Detector(p);
        short pageType = -1;
        const auto found = FindPhotos(*d, &pageType);
        EXPECT_EQ(pageType, 1) << c.name;
        ExpectPhotos(found, drawn, c.name);
    }
}

// A photo drawn from column 0: the outer band keeps its first 3 mm out of
// the first labelling, yet the location reaches the edge. Its traced side is
// placed on column 0; the filled outline starts one cell inside that side
// and its rectangle measurement trims one more, so the left comes back at
// column 2 at most.
TEST_F(PhotoSearch2, PhotoTouchingTheLeftEdgeReachesColumnZero) {
    for (long dpi : {75L, 100L}) {
        Preview p(Preview(1, 1, dpi).Px(210), Preview(1, 1, dpi).Px(280), dpi);
        const double w = static_cast<double>(2 * p.Px(30)), h = static_cast<double>(p.Px(50));
        const RotRect photo{w / 2, static_cast<double>(p.Px(120)), w, h, 0};  // columns 0 to w - 1
        PhotoStyle style;
        style.texture = 60;
        p.Photo(photo, style);
        auto d = Detector(p);
        short pageType = -1;
        const auto found = FindPhotos(*d, &pageType);
        ASSERT_EQ(found.size(), 1u) << dpi;
        EXPECT_LE(found[0].lLeft, 2) << dpi;
        ExpectPhotos(found, {photo}, "edge photo at " + std::to_string(dpi) + " dpi");
    }
}

// Two photos two pixels apart are two areas of the first labelling, but one
// region of high dispersion: they come back as one photo covering both.
TEST_F(PhotoSearch2, TwoFirstPassPhotosInOneDispersionAreaAreOnePhoto) {
    Preview p(600, 800, 75);
    const RotRect a{200, 300, 150, 100, 0}, b{352, 300, 150, 100, 0};  // columns 125-274 and 277-426
    PhotoStyle style;
    style.texture = 60;
    p.Photo(a, style);
    style.seed = 11;
    p.Photo(b, style);
    auto d = Detector(p);
    IMGTYPE_DATA t{};
    ASSERT_EQ(d->GetImageType2(&t), IPC_SUCCESS);
    EXPECT_EQ(d->GetAreaNumber(AREA_PHOTO), 2) << "the first labelling keeps them apart";
    short count = -1;
    ASSERT_EQ(d->AnalysisImageArea(t.sPageType, &count), IPC_SUCCESS);
    ASSERT_EQ(count, 1);
    LOCATION_DATA l{};
    ASSERT_EQ(d->GetImageLocation(1, &l), IPC_SUCCESS);
    EXPECT_GT(IoU(BoxOf(l), Box{125, 250, 427, 350}), 0.9);
}

// A detector that has searched a photo page analyses the next page as a
// fresh one would (its first label image was freed and forgotten with the
// first search).
TEST_F(PhotoSearch2, SecondPageOnOneDetectorGivesTheSamePhotos) {
    Preview p(600, 800, 75);
    const std::vector<RotRect> drawn{{200, 250, 200, 140, 5}, {380, 560, 150, 200, -3}};
    PhotoStyle style;
    style.texture = 60;
    for (const RotRect &r : drawn) p.Photo(r, style), ++style.seed;
    auto d = Detector(p);
    short pageType = -1;
    const auto first = FindPhotos(*d, &pageType);
    ExpectPhotos(first, drawn, "first page");
    const auto second = FindPhotos(*d, &pageType);
    ExpectPhotos(second, drawn, "second page");
}

// Pages that are not photo pages: the document's area in element 0, or 3
// when nothing is on the glass.
TEST_F(PhotoSearch2, DocumentAreaOfTextAndMixedPagesAndOfNothing) {
    {
        Preview p(600, 800, 75);
        p.TextLines(150, 200, 12, 300, 8, 20, 0.0);
        auto d = Detector(p);
        IMGTYPE_DATA t{};
        ASSERT_EQ(d->GetImageType2(&t), IPC_SUCCESS);
        EXPECT_EQ(t.sPageType, 3);
        short count = -1;
        ASSERT_EQ(d->AnalysisImageArea(t.sPageType, &count), IPC_SUCCESS);
        EXPECT_EQ(count, 0);
        LOCATION_DATA l{};
        ASSERT_EQ(d->GetImageLocation(0, &l), IPC_SUCCESS);
        // The text block: 12 lines 20 rows apart with glyphs 8 rows high, at
        // most 300 columns long, from (150, 200).
        EXPECT_GE(l.lLeft, 148);
        EXPECT_LE(l.lTop, 202);
        EXPECT_LE(l.lLeft + l.lWidth, 453);
        EXPECT_GE(l.lTop + l.lHeight, 200 + 11 * 20 + 6);
        EXPECT_LE(l.lTop + l.lHeight, 200 + 11 * 20 + 10);
    }
    {
        Preview p(600, 800, 75);
        p.TextLines(100, 500, 6, 350, 8, 20, 0.0);
        PhotoStyle style;
        style.texture = 60;
        p.Photo({300, 250, 150, 100, 0}, style);
        auto d = Detector(p);
        IMGTYPE_DATA t{};
        ASSERT_EQ(d->GetImageType2(&t), IPC_SUCCESS);
        EXPECT_EQ(t.sPageType, 0) << "photo and text";
        short count = -1;
        ASSERT_EQ(d->AnalysisImageArea(t.sPageType, &count), IPC_SUCCESS);
        EXPECT_EQ(count, 0);
        LOCATION_DATA l{};
        ASSERT_EQ(d->GetImageLocation(0, &l), IPC_SUCCESS);
        // Everything on the glass: the photo's top and the text's bottom.
        EXPECT_NEAR(l.lTop, 200, 2);
        EXPECT_NEAR(l.lLeft, 100, 2);
        EXPECT_GE(l.lTop + l.lHeight, 500 + 5 * 20 + 6);
    }
    {
        Preview p(300, 400, 75);
        auto d = Detector(p);
        IMGTYPE_DATA t{};
        EXPECT_EQ(d->GetImageType2(&t), IPC_NOT_FOUND) << "blank glass has no area";
        short count = 7;
        EXPECT_EQ(d->AnalysisImageArea(3, &count), IPC_NOT_FOUND) << "a text page with no extent";
        EXPECT_EQ(count, 7);
    }
}

}  // namespace
