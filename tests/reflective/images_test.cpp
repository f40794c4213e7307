// images_test.cpp - the reflective detector's set-up and its grey,
// saturation and binary images on tiny drawn previews whose values are
// worked out by hand.
//
// Grey values: the detector weighs red, green and blue 0.3, 0.59 and 0.11
// and truncates, so an even grey (v, v, v) gives v for the levels used here
// (69, 70, 100, 150, 180, 190, 204, 205, 207, 209, 211, 213, 222, 225, 250);
// some other levels come out one lower and are avoided.

#include <gtest/gtest.h>

#include <memory>

#include "PreviewKit.h"
#include "Reflective.h"

namespace {

using kvtest::Preview;
using kvtest::Rgb;

Rgb Grey(uint8_t v) { return {v, v, v}; }

std::unique_ptr<CImgDetect> Detector(Preview &p, TIP_THRE zones = {}) {
    DETECT_DATA d = p.Detect();
    return std::make_unique<CImgDetect>(&d, zones);
}

std::unique_ptr<CImgDetect> DetectorForModel(Preview &p, long model, TIP_THRE zones) {
    DETECT_DATA d = p.Detect();
    TIP_THRE bands{};
    return std::make_unique<CImgDetect>(&d, zones, model, 0, &bands);
}

long At(const long *image, const Preview &p, long x, long y) { return image[y * p.Width() + x]; }

// Raw pixel bytes in each order: red, green and blue come from the bytes the
// order names, and the grey value weighs them.
TEST(ReflectiveSetup, ChannelsFollowThePixelOrder) {
    struct Case {
        uint16_t order;
        std::vector<uint8_t> pixel;  // the bytes of pixel 1; pixel 0 is zero
    };
    const Case cases[] = {{0, {100, 50, 200}}, {1, {200, 50, 100}}, {2, {99, 100, 50, 200}}};
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes(c.pixel.size(), 0);
        bytes.insert(bytes.end(), c.pixel.begin(), c.pixel.end());
        DETECT_DATA d{};
        d.pImage = bytes.data();
        d.lWidth = 2;
        d.lHeight = 1;
        d.lBytesPerLine = static_cast<long>(bytes.size());
        d.lResolution = 50;
        d.wPixelOrder = c.order;
        CImgDetect detect(&d, TIP_THRE{});
        const long offset = static_cast<long>(c.pixel.size());
        EXPECT_EQ(detect.GetBytePerPixel(), offset) << c.order;
        EXPECT_EQ(detect.GetRedValue(offset), 100) << c.order;
        EXPECT_EQ(detect.GetGreenValue(offset), 50) << c.order;
        EXPECT_EQ(detect.GetBlueValue(offset), 200) << c.order;
        // 100 * 0.3 + 50 * 0.59 + 200 * 0.11 = 30 + 29.5 + 22 = 81.5
        EXPECT_EQ(detect.TransShadeValue(offset), 81) << c.order;
    }
}

// 254 dpi makes a tenth of a millimetre one pixel.
TEST(ReflectiveSetup, TwoArgumentFormHasNoModelAndCopiesZonesToBands) {
    Preview p(40, 40, 254);
    TIP_THRE zones{};
    zones.top = {3.0, 0, {}};
    zones.bottom = zones.left = zones.right = {25.0, 160, {}};
    DETECT_DATA d = p.Detect();
    CImgDetect detect(&d, zones);
    EXPECT_EQ(detect.m_lModel, -1);
    EXPECT_EQ(detect.m_lMode, 0);
    const float centre8[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(detect.m_fEdgeMatrix[i], centre8[i]) << i;
    EXPECT_EQ(detect.m_TipZone[0].dWidth, 30.0);
    EXPECT_EQ(detect.m_TipZone[3].dWidth, 250.0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(detect.m_TipZoneOut[i].dWidth, detect.m_TipZone[i].dWidth) << i;
        EXPECT_EQ(detect.m_TipZoneOut[i].byThreshold, detect.m_TipZone[i].byThreshold) << i;
    }
    // 1.5 mm = 15 px, 15 mm = 150 px.
    EXPECT_EQ(detect.m_sDustSize, 15);
    EXPECT_EQ(detect.m_sMinAreaWidth, 150);
    EXPECT_EQ(detect.m_sMinAreaHeight, 150);
    EXPECT_EQ(detect.m_stwoThreshold, 200);
    EXPECT_EQ(detect.m_bEdgeDetect, 1);
}

TEST(ReflectiveSetup, LocationReadOutKeepsLabelAndReservedWords) {
    Preview p(30, 30, 50);
    auto detect = Detector(p);
    LOCATION_DATA out{};
    out.lLabel = 77;
    out.lReserved = 88;
    out.lTop = 5;
    EXPECT_EQ(detect->GetImageLocation(0, &out), IPC_FAILED);  // no result table yet
    EXPECT_EQ(out.lTop, 5);
    ASSERT_EQ(detect->TransGrayData(), IPC_SUCCESS);
    ASSERT_EQ(detect->TransTwoValueData(nullptr, 1, 0), IPC_SUCCESS);
    ASSERT_EQ(detect->DoAreaLabeling(), IPC_SUCCESS);
    ASSERT_EQ(detect->AnalysisAreaType(), IPC_SUCCESS);
    EXPECT_EQ(detect->GetImageLocation(0, &out), IPC_SUCCESS);
    EXPECT_EQ(out.lTop, 0);
    EXPECT_EQ(out.lLabel, 77);
    EXPECT_EQ(out.lReserved, 88);
    // Only element 0 exists on a blank page.
    EXPECT_EQ(detect->GetImageLocation(1, &out), IPC_FAILED);
    EXPECT_EQ(detect->GetImageLocation(-1, &out), IPC_FAILED);
}

// The pixel rule on a 12 x 12 white preview (grey 250) with threshold 240
// and the eight-neighbour kernel: a lone 225 pixel answers -200 per channel
// against its 250 neighbours (|.| summed 600 > 28), a white pixel beside it
// +25 per channel (75 > 28).
TEST(ReflectiveBinary, PixelRuleMarksDarkLightEdgeAndBorder) {
    Preview p(12, 12, 50);
    p.Set(6, 6, Grey(225));   // dark, above 2/3 of T and above 210, on an edge
    p.Set(9, 9, Grey(205));   // dark, not above 210: no edge mark
    p.Set(2, 6, Grey(100));   // dark inside the 5-pixel border
    p.Set(10, 2, Grey(100));  // dark in the top border rows
    auto detect = Detector(p);
    detect->SettwoThreshold(240);
    ASSERT_EQ(detect->TransGrayData(), IPC_SUCCESS);
    ASSERT_EQ(detect->TransTwoValueData(nullptr, 1, 0), IPC_SUCCESS);
    struct Expect {
        long x, y, lab, darkOrEdge, edge;
    };
    const Expect expect[] = {
        {6, 6, 1, 1, 1},   // g 225 < 240, 225 > 160, 225 > 210, edge
        {7, 6, 0, 1, 1},   // white beside it: light pixel on an edge
        {9, 9, 1, 1, 0},   // 205 is not above 210
        {10, 9, 0, 1, 1},  // white beside the 205 pixel: +45 per channel
        {2, 6, 1, 1, 0},   // x < 5: never an edge
        {3, 6, 0, 0, 0},   // white beside it, still x < 5
        {10, 2, 1, 1, 0},  // y < 5
        {11, 9, 0, 0, 0},  // last column: never an edge
        {6, 9, 0, 0, 0},   // plain glass away from every mark
    };
    for (const Expect &e : expect) {
        EXPECT_EQ(At(detect->m_plabData, p, e.x, e.y), e.lab) << e.x << "," << e.y;
        EXPECT_EQ(At(detect->m_plDarkOrEdge, p, e.x, e.y), e.darkOrEdge) << e.x << "," << e.y;
        EXPECT_EQ(At(detect->m_plEdge, p, e.x, e.y), e.edge) << e.x << "," << e.y;
    }
}

// A top zone of 0.3 mm at 254 dpi is 3 rows with threshold 100; a 150 pixel
// in row 1 is light there, dark elsewhere. Models 45 and 46 ignore the top
// zone only; the bottom zone still lowers the threshold.
TEST(ReflectiveBinary, Models45And46IgnoreTheTopZone) {
    struct Case {
        long model;
        long topLab;
    };
    const Case cases[] = {{1, 0}, {45, 1}, {46, 1}, {47, 0}};
    for (const Case &c : cases) {
        Preview p(10, 10, 254);
        p.Set(4, 1, Grey(150));
        p.Set(4, 8, Grey(150));
        p.Set(4, 5, Grey(150));
        TIP_THRE zones{};
        zones.top = {0.3, 100, {}};
        zones.bottom = {0.3, 100, {}};
        auto detect = DetectorForModel(p, c.model, zones);
        ASSERT_EQ(detect->TransGrayData(), IPC_SUCCESS);
        ASSERT_EQ(detect->TransTwoValueData(nullptr, 1, 0), IPC_SUCCESS);
        EXPECT_EQ(At(detect->m_plabData, p, 4, 1), c.topLab) << c.model;
        EXPECT_EQ(At(detect->m_plabData, p, 4, 8), 0) << c.model;
        EXPECT_EQ(At(detect->m_plabData, p, 4, 5), 1) << c.model;
    }
}

TEST(ReflectiveBinary, InversePolarityMakesDarkPixelsBackground) {
    Preview p(8, 8, 50);
    p.Set(1, 1, Grey(69));
    p.Set(2, 1, Grey(70));
    p.Set(3, 1, Grey(150));
    auto detect = Detector(p);
    detect->m_bEdgeDetect = 0;
    ASSERT_EQ(detect->TransGrayData(), IPC_SUCCESS);
    ASSERT_EQ(detect->TransTwoValueData(nullptr, 1, 1), IPC_SUCCESS);
    EXPECT_EQ(At(detect->m_plabData, p, 1, 1), 0);
    EXPECT_EQ(At(detect->m_plabData, p, 2, 1), 1);
    EXPECT_EQ(At(detect->m_plabData, p, 3, 1), 1);
    EXPECT_EQ(At(detect->m_plabData, p, 6, 6), 1);
}

// 20 x 20 pixels of light grey 180 and 190; rows of white (250) placed in the
// middle count as sparse rows. Light pixels are all of the inner pixels (no
// dark ones), so the histogram test passes; one sparse row in 20 is 5 %
// (global threshold), two are 10 % (nothing changes).
TEST(ReflectiveBinary, AutoThresholdPeakTieAndSparseRows) {
    struct Case {
        const char *name;
        int pattern;      // 0: 180/190 alternating, 1: two of three are 190
        long whiteRows;   // rows 9 and up made white
        int flag;
        short threshold;
    };
    const Case cases[] = {
        {"tie keeps the lower peak", 0, 0, 1, 150},
        {"one sparse row in twenty", 0, 1, 1, 150},
        {"two sparse rows in twenty", 0, 2, 0, 200},
        {"190 is the peak", 1, 0, 1, 160},
    };
    for (const Case &c : cases) {
        Preview p(20, 20, 50);
        for (long y = 0; y < 20; ++y)
            for (long x = 0; x < 20; ++x) {
                const bool high = c.pattern == 0 ? (x + y) % 2 == 0 : (x + y) % 3 != 0;
                p.Set(x, y, Grey(high ? 190 : 180));
            }
        for (long y = 9; y < 9 + c.whiteRows; ++y) p.FillRect(0, y, 20, 1, Grey(250));
        auto detect = Detector(p);
        ASSERT_EQ(detect->TransGrayData(), IPC_SUCCESS);
        ASSERT_EQ(detect->SetAutoThreshold(), IPC_SUCCESS);
        EXPECT_EQ(detect->GetThreshFlag(), c.flag) << c.name;
        EXPECT_EQ(detect->m_stwoThreshold, c.threshold) << c.name;
    }
}

// Blocks of grey levels 205, 222, 250 in the shares 1 : 10 : 10 (levels
// counted from 200: 5, 22, 50): mean 34.52, variance 230.25; the split at
// 210 gives 43.58, the split at 223 gives 217.74 (0.946 of the variance),
// so every block's threshold moves to 223 and the 222 and 205 pixels turn
// dark. Levels 204, 207, 209, 211, 213 (4, 7, 9, 11, 13) in equal shares
// have no split better than the one at 210 (6.83 of 9.76), so the block
// keeps 200 and nothing turns dark.
TEST(ReflectiveBinary, BimodalBlockMovesItsThresholdUnimodalDoesNot) {
    struct Case {
        const char *name;
        std::vector<uint8_t> cycle;
        std::vector<long> darkLevels;
    };
    std::vector<uint8_t> bimodal{205};
    for (int i = 0; i < 10; ++i) bimodal.push_back(222);
    for (int i = 0; i < 10; ++i) bimodal.push_back(250);
    const Case cases[] = {{"bimodal", bimodal, {205, 222}}, {"unimodal", {204, 207, 209, 211, 213}, {}}};
    for (const Case &c : cases) {
        Preview p(70, 70, 50);
        const long n = static_cast<long>(c.cycle.size());
        for (long y = 0; y < 70; ++y)
            for (long x = 0; x < 70; ++x) p.Set(x, y, Grey(c.cycle[static_cast<size_t>((x + 3 * y) % n)]));
        auto detect = Detector(p);
        ASSERT_EQ(detect->TransGrayData(), IPC_SUCCESS);
        ASSERT_EQ(detect->TransTwoValueDataByBlock(), IPC_SUCCESS);
        long wrong = 0;
        for (long y = 0; y < 70; ++y)
            for (long x = 0; x < 70; ++x) {
                const long g = detect->m_pbyGray[y * 70 + x];
                bool dark = false;
                for (long d : c.darkLevels) dark = dark || d == g;
                wrong += At(detect->m_plabData, p, x, y) != (dark ? 1 : 0);
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

// Previews too small for the 7 x 5 grid of overlapping blocks (a block
// step of 0: below 10 rows or 7 columns) are refused.
TEST(ReflectiveBinary, BlockGridNeedsTenRowsAndSevenColumns) {
    struct Case {
        long w, h;
        IPCError result;
    };
    const Case cases[] = {{7, 10, IPC_SUCCESS}, {6, 10, IPC_BAD_PARAMETER}, {7, 9, IPC_BAD_PARAMETER}};
    for (const Case &c : cases) {
        Preview p(c.w, c.h, 50);
        auto detect = Detector(p);
        EXPECT_EQ(detect->TransTwoValueDataByBlock(), IPC_NO_MEMORY) << "without a grey image";
        ASSERT_EQ(detect->TransGrayData(), IPC_SUCCESS);
        EXPECT_EQ(detect->TransTwoValueDataByBlock(), c.result) << c.w << "x" << c.h;
    }
}

// The contact-sensor table: v up to 155 maps to round(v * 40/31) + 55.
TEST(ReflectiveSaturation, SensorTableAndSaturationOfOnePixel) {
    unsigned char lut[256];
    EXPECT_EQ(CImgDetect::MakeLUTForJudgeSat(lut), 1);
    EXPECT_EQ(lut[0], 55);
    EXPECT_EQ(lut[31], 95);    // 40 + 55
    EXPECT_EQ(lut[100], 184);  // 129.03 -> 129, + 55
    EXPECT_EQ(lut[155], 255);  // 200 + 55
    EXPECT_EQ(lut[156], 255);
    EXPECT_EQ(lut[255], 255);

    // Without a loaded hardware-data file every model counts as a contact
    // sensor model. A pure red pixel (255, 0, 0)
    // maps to (255, 55, 55) through the table: r = 1, g = b = 55/255, and
    // ((b - r)^2 + (r - g)^2 + (g - b)^2) / 3 * 1.5 = (2 * (200/255)^2) / 2.
    Preview p(1, 1, 50);
    p.Set(0, 0, {255, 0, 0});
    auto detect = Detector(p);
    ASSERT_EQ(detect->TransHSVData(), IPC_SUCCESS);
    const double d = 200.0 / 255.0;
    EXPECT_NEAR(detect->m_pdSaturation[0], d * d, 1e-12);
}

}  // namespace
