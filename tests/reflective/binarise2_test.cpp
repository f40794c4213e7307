// binarise2_test.cpp - the second-generation detector's binarisation and
// page type: the map of thresholds over a constant-grey preview (border
// zones, outer bands, the models without a top zone, the erase area of
// model 69), the inverse mode, the rectangles inside a search window, and
// the page type from the area counters.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CImgDetect2.h"
#include "HardwareData.h"
#include "PreviewKit.h"

namespace {

using kvtest::Preview;

constexpr long kW = 100, kH = 150, kDpi = 50;

// Zones and bands of different widths on every side, so that a side taken
// for another shows. At 50 dpi (mm * 50 / 25.4 + 0.5, truncated): zones top
// 10 mm = 20 px, bottom 5 mm = 10, left 8 mm = 16, right 4 mm = 8; bands top
// 2 mm = 4, bottom 3 mm = 6, left 1 mm = 2, right 2.5 mm = 5.
TIP_THRE Zones(uint8_t threshold) {
    TIP_THRE z{};
    z.top = {10.0, threshold, {}};
    z.bottom = {5.0, threshold, {}};
    z.left = {8.0, threshold, {}};
    z.right = {4.0, threshold, {}};
    return z;
}

TIP_THRE Bands(uint8_t threshold, uint8_t top) {
    TIP_THRE b{};
    b.top = {2.0, top, {}};
    b.bottom = {3.0, threshold, {}};
    b.left = {1.0, threshold, {}};
    b.right = {2.5, threshold, {}};
    return b;
}

// A constant grey image of the preview's size binarised through
// TransTwoValueData2.
std::vector<long> Binarised(uint8_t grey, long model, long mode, TIP_THRE zones, TIP_THRE bands, long binMode = 0) {
    Preview p(kW, kH, kDpi);
    DETECT_DATA d = p.Detect();
    CImgDetect2 detect(&d, zones, model, mode, &bands);
    std::vector<unsigned char> image(kW * kH, grey);
    std::vector<long> out(kW * kH, -1);
    EXPECT_EQ(detect.TransTwoValueData2(image.data(), out.data(), nullptr, 1, binMode), IPC_SUCCESS);
    return out;
}

// Where each pixel lies: 0 inside, 1 in a border zone, 2 in an outer band.
int Region(long y, long x, bool topCounts = true) {
    if ((topCounts && y < 4) || y >= kH - 6 || x < 2 || x >= kW - 5) return 2;
    if ((topCounts && y < 20) || y >= kH - 10 || x < 16 || x >= kW - 8) return 1;
    return 0;
}

// Zones at 160 and bands at 70 under the base threshold 200: a pixel is
// foreground when its grey lies below its region's threshold.
TEST(Binarise2, ZoneMapOverGreyLevelsAroundTheThresholds) {
    struct Case {
        uint8_t grey;
        bool inside, zone, band;  // foreground in each region
    };
    const Case cases[] = {
        {0, true, true, true},      {69, true, true, true},    {70, true, true, false},
        {71, true, true, false},    {159, true, true, false},  {160, true, false, false},
        {161, true, false, false},  {199, true, false, false}, {200, false, false, false},
        {201, false, false, false}, {255, false, false, false},
    };
    for (const Case &c : cases) {
        const auto out = Binarised(c.grey, -1, 0, Zones(160), Bands(70, 70));
        long wrong = 0;
        for (long y = 0; y < kH; ++y)
            for (long x = 0; x < kW; ++x) {
                const int r = Region(y, x);
                const long want = (r == 0 ? c.inside : r == 1 ? c.zone : c.band) ? 1 : 0;
                wrong += out[y * kW + x] != want;
            }
        EXPECT_EQ(wrong, 0) << "grey " << int(c.grey);
    }
}

// A top band whose threshold does not lower the base leaves its rows to the
// top zone; for models 45 and 46 neither the top band nor the top zone
// lowers anything.
TEST(Binarise2, TopBandAtTheBaseAndModelsWithoutTopZone) {
    const auto atBase = Binarised(150, -1, 0, Zones(140), Bands(70, 200));
    // Row 2, column 50: in the top band, whose threshold is 200: the top
    // zone's 140 applies, 150 is background. Row 30 is inside: foreground.
    EXPECT_EQ(atBase[2 * kW + 50], 0);
    EXPECT_EQ(atBase[10 * kW + 50], 0);
    EXPECT_EQ(atBase[30 * kW + 50], 1);
    for (long model : {45L, 46L}) {
        const auto out = Binarised(100, model, 0, Zones(90), Bands(70, 70));
        long wrong = 0;
        for (long y = 0; y < kH; ++y)
            for (long x = 0; x < kW; ++x) wrong += out[y * kW + x] != (Region(y, x, false) == 0 ? 1 : 0);
        EXPECT_EQ(wrong, 0) << "model " << model;
    }
}

// Mode 1 marks grey 70 and above with 1 and darker pixels with 0, zones or
// not.
TEST(Binarise2, InverseModeSplitsAtSeventy) {
    for (uint8_t grey : {0, 69, 70, 71, 250}) {
        const auto out = Binarised(grey, -1, 0, Zones(160), Bands(10, 10), 1);
        long ones = 0;
        for (long v : out) ones += v;
        EXPECT_EQ(ones, grey >= 70 ? kW * kH : 0) << int(grey);
    }
}

// Model 69 in mode 1: the erase area, 20 to 50 mm from the top and 0 to
// 220 mm from the left, is binarised at 70 at most. At 50 dpi its rows are
// trunc(50 * 20 / 25.4) = 39 to trunc(50 * 50 / 25.4) = 98, every column.
// Without zones, grey 100 is foreground outside it and background inside.
TEST(Binarise2, EraseAreaOfModel69) {
    const auto out = Binarised(100, 69, 1, TIP_THRE{}, TIP_THRE{});
    for (long y = 0; y < kH; ++y) {
        const long want = y >= 39 && y <= 98 ? 0 : 1;
        long wrong = 0;
        for (long x = 0; x < kW; ++x) wrong += out[y * kW + x] != want;
        ASSERT_EQ(wrong, 0) << "row " << y;
    }
    const auto otherMode = Binarised(100, 69, 0, TIP_THRE{}, TIP_THRE{});
    for (long v : otherMode) ASSERT_EQ(v, 1);
}

// Inside a search window of 0.125, 0.25, 2.0, 3.0 inches at 50 dpi the
// rectangles are in the window's coordinates; the outer width is the
// model's left outer band, here the fallback of 3 mm = 6 px (no hardware
// data loaded).
TEST(Binarise2, RectanglesInsideASearchWindow) {
    const int32_t saved = g_LastHrdFileError;
    g_LastHrdFileError = 1;
    Preview p(kW, 160, kDpi);
    DETECT_DATA d = p.Detect();
    TIP_THRE bands = Bands(70, 70);
    CImgDetect2 detect(&d, Zones(160), -1, 0, &bands);
    DPOSITION window{0.125, 0.25, 2.0, 3.0};
    long inner[4], outer[4];
    detect.SetAreaThreshold(&window, 1, inner, outer);
    // left = 16 - 6.25, right = 100 - 8 - 6.25, top = 20 - 12.5,
    // bottom = 150 - 10 - 12.5; outer with 6 in place of each zone.
    EXPECT_EQ(std::vector<long>(inner, inner + 4), (std::vector<long>{9, 7, 85, 127}));
    EXPECT_EQ(std::vector<long>(outer, outer + 4), (std::vector<long>{0, -6, 87, 131}));
    detect.SetAreaThreshold(&window, 0, inner, outer);
    // Rows from the bottom: top = 50 * (0.25 - 3) + 160 + 20, bottom =
    // 12.5 + 160 - 10; outer with 6.
    EXPECT_EQ(std::vector<long>(inner, inner + 4), (std::vector<long>{9, 42, 85, 162}));
    EXPECT_EQ(std::vector<long>(outer, outer + 4), (std::vector<long>{0, 28, 87, 166}));
    detect.SetAreaThreshold(nullptr, 1, inner, outer);
    EXPECT_EQ(std::vector<long>(inner, inner + 4), (std::vector<long>{16, 20, 92, 150}));
    EXPECT_EQ(std::vector<long>(outer, outer + 4), (std::vector<long>{2, 4, 95, 154}));
    g_LastHrdFileError = saved;
}

// The erase rectangle in pixels, with and without a search window.
TEST(Binarise2, EraseRectangleInPixels) {
    Preview p(kW, 160, kDpi);
    DETECT_DATA d = p.Detect();
    CImgDetect2 detect(&d, TIP_THRE{}, 69, 1, nullptr);
    ERASE_INFO info{};
    info.lThreshold = 70;
    info.lAreaThreshold = 65;
    info.dLeft = 0.5, info.dTop = 1.0, info.dRight = 2.0, info.dBottom = 1.5;
    long threshold = 0, rect[4];
    detect.SetEraseInfo(nullptr, 1, &info, &threshold, rect);
    EXPECT_EQ(threshold, 70);
    EXPECT_EQ(std::vector<long>(rect, rect + 4), (std::vector<long>{25, 50, 100, 75}));
    DPOSITION window{0.25, 0.5, 2.0, 3.0};
    detect.SetEraseInfo(&window, 1, &info, &threshold, rect);
    EXPECT_EQ(threshold, 65);
    EXPECT_EQ(std::vector<long>(rect, rect + 4), (std::vector<long>{12, 25, 87, 50}));
    // Rows from the bottom: top = 50 * (0.5 - 1.5) + 160, bottom =
    // 50 * (0.5 - 1.0) + 160.
    detect.SetEraseInfo(&window, 0, &info, &threshold, rect);
    EXPECT_EQ(std::vector<long>(rect, rect + 4), (std::vector<long>{12, 110, 87, 135}));
}

TEST(Binarise2, NoImageOrNoOutputIsOutOfMemory) {
    Preview p(10, 10, kDpi);
    DETECT_DATA d = p.Detect();
    CImgDetect2 detect(&d, TIP_THRE{});
    long out[100];
    unsigned char grey[100] = {};
    EXPECT_EQ(detect.TransTwoValueData2(nullptr, out, nullptr, 1, 0), IPC_NO_MEMORY);
    EXPECT_EQ(detect.TransTwoValueData2(grey, nullptr, nullptr, 1, 0), IPC_NO_MEMORY);
}

// The page type from the four area counters and the photo pixels' share.
TEST(PageType2, CountersAndPhotoShare) {
    struct Case {
        long T, P, D, S, pT, pP, pD, pS;
        IPCError result;
        short type;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, IPC_NOT_FOUND, -1},
        {0, 2, 0, 0, 0, 500, 0, 0, IPC_SUCCESS, 1},
        {0, 0, 0, 3, 0, 0, 0, 40, IPC_SUCCESS, 2},
        {4, 0, 0, 0, 90, 0, 0, 0, IPC_SUCCESS, 3},
        {1, 1, 0, 0, 10, 90, 0, 0, IPC_SUCCESS, 0},   // 90 % is not above 90
        {1, 1, 0, 0, 9, 91, 0, 0, IPC_SUCCESS, 1},    // 91 % is
        {0, 1, 1, 0, 0, 50, 50, 0, IPC_SUCCESS, 0},
        {1, 0, 0, 1, 30, 0, 0, 30, IPC_SUCCESS, 0},
    };
    for (const Case &c : cases) {
        Preview p(10, 10, kDpi);
        DETECT_DATA d = p.Detect();
        CImgDetect2 detect(&d, TIP_THRE{});
        detect.m_lTextCount = c.T, detect.m_lPhotoCount = c.P, detect.m_lDrawCount = c.D, detect.m_lSparseCount = c.S;
        detect.m_lTextPixels = c.pT, detect.m_lPhotoPixels = c.pP, detect.m_lDrawPixels = c.pD;
        detect.m_lSparsePixels = c.pS;
        short type = -1;
        EXPECT_EQ(detect.AnalysisImageType2(&type), c.result) << c.T << c.P << c.D << c.S;
        EXPECT_EQ(type, c.type) << c.T << c.P << c.D << c.S << " " << c.pP;
    }
}

// The colour of an area whose saturation lies in bins 0 to 10 everywhere,
// for a contact-image sensor: grey when no bin above the threshold
// trunc(255 * 0.01) = 2 holds more than 10 pixels, else colour unless bins
// 0 and 1 hold 97 % of the pixels or more.
TEST(ColourType2, LowSaturationEverywhere) {
    struct Case {
        long bins[11];
        short colour;
    };
    const Case cases[] = {
        {{500, 400, 10, 10, 10, 10, 10, 10, 10, 10, 10}, 0},  // no bin above 2 with more than 10
        {{100, 100, 11}, 1},                                   // bin 2 reaches 2; bins 0 and 1 hold 94.8 %
        {{300, 200, 0, 0, 0, 500}, 1},                         // bins 0 and 1 hold 50 %
        {{600, 370, 0, 0, 0, 30}, 0},                          // 97 % exactly is not below
        {{600, 369, 0, 0, 0, 31}, 1},                          // 96.9 %
    };
    Preview p(10, 10, kDpi);
    DETECT_DATA d = p.Detect();
    CImgDetect2 detect(&d, TIP_THRE{});
    for (const Case &c : cases) {
        long histogram[256] = {};
        long count = 0;
        for (int i = 0; i <= 10; ++i) histogram[i] = c.bins[i], count += c.bins[i];
        EXPECT_EQ(detect.LowSatColour(histogram, count, c.bins[0] + c.bins[1]), c.colour) << c.bins[5];
    }
    long empty[256] = {};
    detect.SetsatThreshold(0.0);
    EXPECT_EQ(detect.LowSatColour(empty, 0, 0), 0) << "no pixels counted";
}

}  // namespace
