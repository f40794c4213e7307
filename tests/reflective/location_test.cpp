// location_test.cpp - auto-location, photo location inside a search window
// with dust and the glass-edge cut, the black-mat test with its 99 % rule
// and both sampling paths, and margins, on drawn flatbed previews; the
// single-shot IPC_* exports that run them.

#include <gtest/gtest.h>

#include <memory>

#include "IpcExports.h"
#include "PreviewKit.h"
#include "Reflective.h"

namespace {

using kvtest::Preview;
using kvtest::Rgb;

std::unique_ptr<CImgDetect> Detector(Preview &p) {
    DETECT_DATA d = p.Detect();
    return std::make_unique<CImgDetect>(&d, TIP_THRE{});
}

void ExpectRect(const MYRECT &r, long top, long bottom, long left, long right, const char *name) {
    EXPECT_EQ(r.lTop, top) << name;
    EXPECT_EQ(r.lBottom, bottom) << name;
    EXPECT_EQ(r.lLeft, left) << name;
    EXPECT_EQ(r.lRight, right) << name;
}

TEST(ReflectiveAutoLocation, BoxOfEverythingInsideTheGivenRectangle) {
    Preview p(200, 150, 50);
    p.FillRect(30, 20, 100, 80, {120, 120, 120});
    struct Case {
        const char *name;
        MYRECT in;
        long top, bottom, left, right;
    };
    const Case cases[] = {
        {"whole preview", {0, 149, 0, 199}, 20, 99, 30, 129},
        {"rows up to 60 only", {0, 60, 0, 199}, 20, 60, 30, 129},
        {"a rectangle past the image", {-10, 400, -10, 400}, 20, 99, 30, 129},
    };
    for (const Case &c : cases) {
        auto d = Detector(p);
        MYRECT r = c.in;
        EXPECT_EQ(d->DoAutoLocation(&r), IPC_SUCCESS) << c.name;
        ExpectRect(r, c.top, c.bottom, c.left, c.right, c.name);
        EXPECT_EQ(d->m_bEdgeDetect, 0) << c.name;
    }
    // Through the export, with border zones of 0 mm.
    DETECT_DATA data = p.Detect();
    TIP_THRE zones{};
    MYRECT r{0, 149, 0, 199};
    EXPECT_EQ(IPC_DoAutoLocationEx(&data, &zones, &r), IPC_SUCCESS);
    ExpectRect(r, 20, 99, 30, 129, "export");
}

TEST(ReflectiveAutoLocation, BlankPreviewLeavesTheRectangle) {
    Preview p(80, 60, 50);
    auto d = Detector(p);
    MYRECT r{3, 50, 4, 70};
    EXPECT_EQ(d->DoAutoLocation(&r), IPC_SUCCESS);
    ExpectRect(r, 3, 50, 4, 70, "blank");
}

// 100 dpi: the dust test window is (long)(12.6) - 1 = 11, so 12 x 12 pixels,
// of which 11.2 % (16) must be set. A 2 x 2 speck has 4. The glass-edge zone
// is (long)(15.8) = 15 pixels; a window starting 0.1 inch from the glass
// edge cuts 15 - 10 = 5 columns.
TEST(ReflectivePhotoLocation, DustIsSkippedAndTheGlassEdgeIsCut) {
    struct Case {
        const char *name;
        double windowLeft;
        bool glassEdgeStrip;  // dark columns 0 to 3, the glass edge
        long photoLeft;
        IPCError result;
        long top, bottom, left, right;
    };
    const Case cases[] = {
        {"photo among dust specks", 0.5, false, 100, IPC_SUCCESS, 150, 349, 100, 299},
        {"photo at the cut is reported at the incoming edge", 0.1, true, 5, IPC_SUCCESS, 150, 349, 0, 204},
        {"the cut hides the glass edge", 0.1, true, 30, IPC_SUCCESS, 150, 349, 30, 229},
        {"without a cut the glass edge counts", 0.5, true, 30, IPC_SUCCESS, 0, 599, 0, 229},
    };
    for (const Case &c : cases) {
        Preview p(600, 600, 100);
        p.FillRect(c.photoLeft, 150, 200, 200, {60, 60, 60});
        for (auto [x, y] : {std::pair{50L, 50L}, {400L, 80L}, {500L, 500L}, {80L, 400L}}) p.Dust(x, y, 2);
        if (c.glassEdgeStrip) p.FillRect(0, 0, 4, 600, {40, 40, 40});
        auto d = Detector(p);
        DPOSITION window{c.windowLeft, 0.5, c.windowLeft + 6.0, 6.5};
        MYRECT r{0, 599, 0, 599};
        EXPECT_EQ(d->DoAutoPhotoLocation(&r, 1, &window, 0, 0), c.result) << c.name;
        ExpectRect(r, c.top, c.bottom, c.left, c.right, c.name);
    }
}

TEST(ReflectivePhotoLocation, NothingButDustIsNotFound) {
    Preview p(300, 300, 100);
    p.Dust(100, 100, 2);
    p.Dust(200, 50, 3);
    DETECT_DATA data = p.Detect();
    DPOSITION window{0.5, 0.5, 3.5, 3.5};
    MYRECT r{0, 299, 0, 299};
    // Through the export, as a frontend asks for one photo (mode 0).
    EXPECT_EQ(IPC_DoAutoLocation2(&data, &r, 1, &window, 0, 0, 0, 13), IPC_NOT_FOUND);
}

// 270 x 200 mm at 50 dpi is 531 x 394 pixels (at least 10.59 x 7.87 inches),
// read pixel by pixel; the 2 mm band is (long)(3.94) = 3 rows deep, 1182
// samples, of which 99 % means 1171 dark. 268 mm is 528 rows, too short.
// At 75 dpi 270 mm is 797 rows, read as a 413 x 584 grid.
TEST(ReflectiveBlackMat, BandDepthHeightAndTheNinetyNinePercentRule) {
    struct Case {
        const char *name;
        long dpi;
        double heightMm;
        int side;        // where the dark band is drawn, -1 for none
        long lightGaps;  // light pixels left in the top band's first row
        long askedSide;
        long result;
    };
    const Case cases[] = {
        {"270 mm with a top band", 50, 270, 0, 0, 0, 1},
        {"268 mm with a top band", 50, 268, 0, 0, 0, 0},
        {"no band", 50, 270, -1, 0, 0, 0},
        {"11 light pixels in the band", 50, 270, 0, 11, 0, 1},
        {"12 light pixels in the band", 50, 270, 0, 12, 0, 0},
        {"bottom band asked from the bottom", 50, 270, 1, 0, 1, 1},
        {"bottom band asked from the top", 50, 270, 1, 0, 0, 0},
        {"right band", 50, 270, 3, 0, 0, 1},
        {"75 dpi grid, top band", 75, 270, 0, 0, 0, 1},
        {"75 dpi grid, right band", 75, 270, 3, 0, 0, 1},
        {"75 dpi grid, no band", 75, 270, -1, 0, 0, 0},
        {"75 dpi grid, 268 mm", 75, 268, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const long h = static_cast<long>(c.heightMm * c.dpi / 25.4 + 0.5), w = static_cast<long>(200 * c.dpi / 25.4 + 0.5);
        Preview p(w, h, c.dpi);
        const long band = p.Px(2.0);
        if (c.side >= 0) p.MatBand(c.side, band);
        for (long i = 0; i < c.lightGaps; ++i) p.Set(10 + 3 * i, 0, {250, 250, 250});
        auto d = Detector(p);
        EXPECT_EQ(d->IsBlackMat(c.askedSide), c.result) << c.name;
        DETECT_DATA data = p.Detect();
        EXPECT_EQ(IPC_IsBlackMat(&data, c.askedSide, 149), c.result) << c.name << " (export)";
    }
}

// Below 13 dpi the 2 mm band has no row; a white preview is then no mat (the
// rule alone would find 99 % of no samples dark), and without a resolution
// the preview has no size in inches.
TEST(ReflectiveBlackMat, NoResolutionOrBandOfNoRowsIsNoMat) {
    for (long dpi : {12L, 0L}) {
        Preview p(100, 128, dpi);
        auto d = Detector(p);
        EXPECT_EQ(d->IsBlackMat(0), 0) << dpi;
        EXPECT_EQ(d->IsBlackMat(1), 0) << dpi;
    }
}

// 254 dpi: a margin of 100 hundredths of a millimetre is 10 pixels; at angle
// 0 the bottom margin is (1 + 1) * 10.
TEST(ReflectiveMargins, UprightLocationGrowsAndIsClipped) {
    struct Case {
        const char *name;
        long top, left, width, height, margin;
        long eTop, eLeft, eWidth, eHeight;
    };
    const Case cases[] = {
        {"inside", 50, 60, 100, 80, 100, 40, 50, 121, 111},
        {"at the image's bottom-right", 250, 350, 40, 40, 100, 240, 340, 60, 60},
        {"at the image's top-left", 5, 3, 40, 40, 100, 0, 0, 54, 66},
        {"no margin", 50, 60, 100, 80, 0, 50, 60, 100, 80},
    };
    for (const Case &c : cases) {
        Preview p(400, 300, 254);
        auto d = Detector(p);
        LOCATION_DATA l{};
        l.lTop = c.top;
        l.lLeft = c.left;
        l.lWidth = l.lRectWidth = c.width;
        l.lHeight = l.lRectHeight = c.height;
        EXPECT_EQ(d->MarginPlus(&l, c.margin), IPC_SUCCESS) << c.name;
        EXPECT_EQ(l.lTop, c.eTop) << c.name;
        EXPECT_EQ(l.lLeft, c.eLeft) << c.name;
        EXPECT_EQ(l.lWidth, c.eWidth) << c.name;
        EXPECT_EQ(l.lHeight, c.eHeight) << c.name;
        EXPECT_EQ(l.lRectWidth, c.eWidth) << c.name;
        EXPECT_EQ(l.lRectHeight, c.eHeight) << c.name;
    }
}

}  // namespace
