// Pages laid on the scanner's backing: where the corners land, the backing
// levels around the page, the page's own pixels, and a corner moved off the
// scan.
#include <gtest/gtest.h>

#include <cmath>

#include "PageKit.h"
#include "PagePlacement.h"

namespace {

PnmImage plain_page(int kind, uint32_t width, uint32_t height, uint8_t level) {
    PnmImage p;
    p.kind = kind;
    p.width = width;
    p.height = height;
    p.bytes_per_line = kind == 6 ? 3 * width : width;
    p.pixels.assign(uint64_t(p.bytes_per_line) * height, level);
    return p;
}

// A 100 x 60 pixel page turned 30 degrees: its bounding box is
// 100 cos 30 + 60 sin 30 = 116.60 by 100 sin 30 + 60 cos 30 = 101.96, so the
// scan is 117 x 102 with the centre at (58.5, 51); the top-right corner
// (50, -30) from the centre turns up to the scan's top edge.
TEST(PagePlacement, CornersLandWhereTheTurnPutsThem) {
    Placement placement;
    placement.angle_deg = 30;
    placement.margin_mm = 0;
    placement.dpi = 100;
    double xs[4], ys[4];
    uint32_t w = 0, h = 0;
    placed_corners(100, 60, placement, xs, ys, w, h);
    EXPECT_EQ(w, 117u);
    EXPECT_EQ(h, 102u);
    const double ex[4] = {58.5 - 43.301 - 15, 58.5 + 43.301 - 15, 58.5 + 43.301 + 15, 58.5 - 43.301 + 15};
    const double ey[4] = {51 + 25 - 25.981, 51 - 25 - 25.981, 51 - 25 + 25.981, 51 + 25 + 25.981};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(xs[i], ex[i], 0.01) << i;
        EXPECT_NEAR(ys[i], ey[i], 0.01) << i;
    }
}

// Upright with a margin of 2.54 mm (10 pixels at 100 dpi): the page's
// pixels sit 10 pixels in from each side, the backing outside them.
TEST(PagePlacement, BackingSurroundsThePageInGreyAndColour) {
    struct Case {
        int kind;
        uint8_t backing[3];
    };
    const Case cases[] = {{5, {kScannerBacking, kScannerBacking, kScannerBacking}},
                          {6, {kBackingRed, kBackingGreen, kBackingBlue}}};
    for (const Case &c : cases) {
        PnmImage page = plain_page(c.kind, 40, 30, 250), scan;
        const uint32_t samples = c.kind == 6 ? 3 : 1;
        page.pixels[(7 * 40 + 5) * samples] = 0;  // one dark pixel at (5, 7)
        Placement placement;
        placement.dpi = 100;
        placement.margin_mm = 2.54;
        std::string error;
        ASSERT_TRUE(place_on_backing(page, placement, scan, error)) << error;
        ASSERT_EQ(scan.kind, c.kind);
        ASSERT_EQ(scan.width, 60u);
        ASSERT_EQ(scan.height, 50u);
        const auto at = [&](uint32_t x, uint32_t y, uint32_t channel) {
            return scan.pixels[uint64_t(y) * scan.bytes_per_line + x * samples + channel];
        };
        for (uint32_t ch = 0; ch < samples; ++ch) {
            EXPECT_EQ(at(0, 0, ch), c.backing[ch]);
            EXPECT_EQ(at(9, 25, ch), c.backing[ch]);   // just left of the page
            EXPECT_EQ(at(59, 49, ch), c.backing[ch]);
            EXPECT_EQ(at(10, 10, ch), 250);             // the page's first pixel
            EXPECT_EQ(at(49, 39, ch), 250);             // its last
        }
        EXPECT_EQ(at(15, 17, 0), 0);
    }
}

// Moved right by the margin and 10 mm more, the turned page's rightmost
// corner lies 10 mm (39.4 pixels at 100 dpi) past the scan's right edge.
TEST(PagePlacement, ACornerMovedOffTheScan) {
    Placement placement;
    placement.angle_deg = 8;
    placement.dpi = 100;
    placement.margin_mm = 12;
    placement.shift_x_mm = 22;
    double xs[4], ys[4];
    uint32_t w = 0, h = 0;
    placed_corners(800, 1100, placement, xs, ys, w, h);
    double rightmost = xs[0];
    for (double x : xs) rightmost = std::max(rightmost, x);
    EXPECT_NEAR(rightmost - w, 10 / 25.4 * 100, 1.0);
}

TEST(PagePlacement, RefusesEmptyPagesAndHugeScans) {
    PnmImage scan;
    std::string error;
    EXPECT_FALSE(place_on_backing(PnmImage{}, Placement{}, scan, error));
    PnmImage page = plain_page(5, 10, 10, 200);
    Placement placement;
    placement.margin_mm = 999;
    placement.dpi = 1200;
    EXPECT_FALSE(place_on_backing(page, placement, scan, error));
    page.pixels.resize(50);  // raster shorter than the page
    EXPECT_FALSE(place_on_backing(page, Placement{}, scan, error));
}

}  // namespace
