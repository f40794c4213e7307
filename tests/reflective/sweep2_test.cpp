// sweep2_test.cpp - every entry point of the second-generation detector, and
// the IPC_* calls that reach it for a newer model, on degenerate and
// hostile input: tiny and very long previews in every pixel order with and
// without padded strides, spoilt records, border zones and hardware-data
// values at their limits, and the photo-search steps called with arguments
// no analysis produces. Each call must answer a defined code; the sanitizer
// build catches any access outside the buffers.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CImgDetect2.h"
#include "HardwareData.h"
#include "IPCClass.h"
#include "IpcExports.h"
#include "PreviewKit.h"

namespace {

using kvtest::PhotoStyle;
using kvtest::Preview;

// Passes for the six codes the interface may answer and fails for any other value. The sweeps use
// it where the exact code depends on the input; where one code is required they compare with
// EXPECT_EQ instead.
bool Defined(IPCError e) {
    return e == IPC_SUCCESS || e == IPC_FAILED || e == IPC_NO_MEMORY || e == IPC_NOT_FOUND ||
           e == IPC_BAD_PARAMETER || e == IPC_LOCATION_ADJUSTED;
}

// The analysis as the interface runs it, then the read-out, the photo
// search on whatever the page is, the document area and auto-location,
// twice on one detector.
void RunDetector(CImgDetect2 &d, long w, long h, const std::string &name) {
    // The checks below carry no message of their own, so this trace is what ties a failure to its
    // preview, case and model.
    SCOPED_TRACE(name);
    // The second pass starts from whatever the first one left behind, including the state after
    // the out-of-range rectangle.
    for (int pass = 0; pass < 2; ++pass) {
        IMGTYPE_DATA t{};
        EXPECT_TRUE(Defined(d.GetImageType2(&t)));
        short count = 0;
        EXPECT_TRUE(Defined(d.AnalysisImageArea(t.sPageType, &count)));
        // Runs one index past both ends: with a count of 2 it asks for -1 to 3. Element 0 is the
        // document's area and photos start at 1. A count that stays 0 after a failed analysis
        // still gives -1, 0 and 1.
        for (short i = -1; i <= count + 1; ++i) {
            LOCATION_DATA l{};
            EXPECT_TRUE(Defined(d.GetImageLocation(i, &l)));
            IMGTYPE_DATA c{};
            c.sIndex = i;
            EXPECT_TRUE(Defined(d.GetImageColor(&c)));
        }
        // Forces each page type in turn, whatever type was detected, so every branch runs on a
        // page that may not suit it and on the results of the type before.
        for (short type : {0, 1, 2, 3}) EXPECT_TRUE(Defined(d.AnalysisImageArea(type, &count)));
        EXPECT_TRUE(Defined(d.AnalysisDocArea(2)));
        // The vertical pair comes first and both ends are inclusive: a preview of 120 by 90 gives
        // {0, 89, 0, 119}. The second rectangle lies far outside on all sides, and 1L << 40 needs
        // a 64-bit long.
        MYRECT r{0, h - 1, 0, w - 1};
        EXPECT_TRUE(Defined(d.DoAutoLocation(&r)));
        MYRECT wild{-1000, 1L << 40, -1000, 1L << 40};
        EXPECT_TRUE(Defined(d.DoAutoLocation(&wild)));
        EXPECT_TRUE(Defined(d.DoAreaLabeling()));
        EXPECT_TRUE(Defined(d.GetMPFInfo(&t)));
    }
}

// Takes the record by value but hands its address to every detector, so the image it points to has
// to stay alive for the whole call.
void RunEveryEntryPoint(DETECT_DATA data, const std::string &name) {
    // Spoilt records may hold a width of 0 or a height of -90. Raising them to 1 keeps the
    // rectangles built from w - 1 and h - 1 from running backwards; the record itself keeps its
    // bad values.
    const long w = std::max(data.lWidth, 1L), h = std::max(data.lHeight, 1L);
    TIP_THRE zones{}, bands{};
    zones.top = zones.bottom = zones.left = zones.right = {25.0, 160, {}};
    bands.top = bands.bottom = bands.left = bands.right = {3.0, 0, {}};
    // No model, the models without a top zone, the one with an erase area
    // (mode 1), the one with its own thresholds, the two document scanners.
    const std::pair<long, long> models[] = {{-1, 0}, {45, 0}, {69, 1}, {84, 0}, {148, 0}, {149, 2}};
    for (auto [model, mode] : models) {
        CImgDetect2 d(&data, zones, model, mode, &bands);
        RunDetector(d, w, h, name + " model " + std::to_string(model));
        // A second detector, because the one above has already been analysed. Here the photo
        // search runs without GetImageType2 before it, so there is no earlier labelling to build
        // on.
        CImgDetect2 fresh(&data, zones, model, mode, &bands);
        short count = 0;
        EXPECT_TRUE(Defined(fresh.AnalysisImageArea(1, &count))) << name << " photo search on a fresh detector";
        EXPECT_TRUE(Defined(fresh.AnalysisPhotoArea())) << name;
    }
    CImgDetect2 none(&data, zones);
    RunDetector(none, w, h, name + " without a model");

    // Through the IPC_* calls of a second-generation model.
    PREVIEW_DATA preview{};
    // Only these six fields are carried over. Spoilt minimum area, photo share and skew values
    // therefore reach the direct detector runs above but not the IPC_* calls.
    preview.pImage = data.pImage;
    preview.lWidth = data.lWidth;
    preview.lHeight = data.lHeight;
    preview.lBytesPerLine = data.lBytesPerLine;
    preview.lResolution = data.lResolution;
    preview.wPixelOrder = data.wPixelOrder;
    for (unsigned long model : {148ul, 149ul}) {
        short film = 0;
        // A refused preview does not end the loop: the calls below still run and must answer a
        // defined code after a failed initialisation too.
        EXPECT_TRUE(Defined(IPC_Initialize(&preview, DOCUMENT_SOURCE_REFLECTIVE, &film, model, IPC_HOLDER_RECOGNISE,
                                           IPC_FILMSIZE_NONE, 0)))
            << name;
        ImgFilmType page = 0;
        long count = 0, list0 = 0, list1 = 0;
        EXPECT_TRUE(Defined(IPC_GetImageCountEx(&preview, &film, &page, &count, &list0, &list1))) << name;
        for (long i = -1; i <= count + 1; ++i) {
            IMAGE_DATA_INFO info{};
            long rotation = 0;
            EXPECT_TRUE(Defined(IPC_GetImageInfoEx(DOCUMENT_SOURCE_REFLECTIVE, i, &info, 0, 0, &rotation))) << name;
            // For these models the plain call must refuse every index, even one that the extended
            // call answers.
            EXPECT_EQ(IPC_GetImageInfo(DOCUMENT_SOURCE_REFLECTIVE, i, &info), IPC_BAD_PARAMETER) << name;
        }
        MYRECT r{0, h - 1, 0, w - 1};
        // The object must exist even if the preview was refused. A fatal check is needed because
        // the next line dereferences the pointer.
        ASSERT_NE(g_pIPCClass, nullptr);
        EXPECT_TRUE(Defined(g_pIPCClass->DoAutoLocation(&r))) << name;
        EXPECT_EQ(IPC_Close(), IPC_SUCCESS);
    }
}

// Something on the preview: two textured photos (one at the left edge),
// text lines and dust, scaled to it.
void Furnish(Preview &p) {
    // Positions are shares of the size. At 120 by 90 the first photo is centred on column 18 and
    // 36 wide, so it starts at column 0; the text starts at (66, 67), 36 columns wide. On tiny
    // previews these shares truncate to 0, and on a single column w - 2 is -1, so the last speck
    // is asked for outside the preview.
    const double w = static_cast<double>(p.Width()), h = static_cast<double>(p.Height());
    PhotoStyle photo;
    photo.texture = 60;
    p.Photo({w * 0.15, h * 0.5, w * 0.3, h * 0.5, 0}, photo);
    photo.seed = 9;
    p.Photo({w * 0.6, h * 0.35, w * 0.3, h * 0.4, 12}, photo);
    p.TextLines(static_cast<long>(w * 0.55), static_cast<long>(h * 0.75), 3, static_cast<long>(w * 0.3), 3, 7, 3);
    p.Dust(1, 1, 1);
    p.Dust(static_cast<long>(w) - 2, static_cast<long>(h) - 2, 2);
}

class Sweep2 : public ::testing::Test {
protected:
    // The hardware data counts as not loaded: the defaults apply.
    void SetUp() override { g_LastHrdFileError = 1; }
    // The flag is global and would carry over into other tests. TearDown also runs when a fatal
    // check ends a test early.
    void TearDown() override { g_LastHrdFileError = 0; }
};

TEST_F(Sweep2, TinyAndLongPreviewsInEveryPixelOrder) {
    struct Size {
        long w, h, dpi;
    };
    // Zones of 25 mm are about 49 pixels at 50 dpi, so on a side of 60 pixels the two opposite
    // zones overlap and leave no middle. With three pixel orders and two paddings the eight sizes
    // make 48 previews.
    const Size sizes[] = {{1, 1, 50}, {1, 40, 75}, {40, 1, 75}, {2, 2, 50}, {7, 10, 50}, {101, 77, 75},
                          {1500, 60, 50}, {60, 1500, 50}};
    for (const Size &s : sizes)
        for (uint16_t order : {0, 1, 2})
            for (long padding : {0L, 5L}) {
                Preview p(s.w, s.h, s.dpi, order, padding);
                Furnish(p);
                RunEveryEntryPoint(p.Detect(21), std::to_string(s.w) + "x" + std::to_string(s.h) + " order " +
                                                     std::to_string(order) + " pad " + std::to_string(padding));
            }
}

TEST_F(Sweep2, HostileRecordsZonesAndHardwareValues) {
    Preview p(120, 90, 50);
    Furnish(p);
    struct Case {
        const char *name;
        void (*spoil)(DETECT_DATA &);
    };
    // Each entry spoils one aspect of a good record. The short row is 359 bytes where 120 pixels
    // of 3 bytes need 360, and 2^40 by 2^40 pixels is 2^80, which no 64-bit product can hold.
    const Case cases[] = {
        {"no image", [](DETECT_DATA &d) { d.pImage = nullptr; }},
        {"no width", [](DETECT_DATA &d) { d.lWidth = 0; }},
        {"negative height", [](DETECT_DATA &d) { d.lHeight = -90; }},
        {"rows shorter than the pixels", [](DETECT_DATA &d) { d.lBytesPerLine = d.lWidth * 3 - 1; }},
        {"size overflowing 64 bits", [](DETECT_DATA &d) { d.lWidth = d.lHeight = 1L << 40; }},
        {"no resolution", [](DETECT_DATA &d) { d.lResolution = 0; }},
        {"negative resolution", [](DETECT_DATA &d) { d.lResolution = -300; }},
        {"huge resolution", [](DETECT_DATA &d) { d.lResolution = 1L << 50; }},
        {"pixel order 7", [](DETECT_DATA &d) { d.wPixelOrder = 7; }},
        {"huge minimum area", [](DETECT_DATA &d) { d.lMinAreaWidth = d.lMinAreaHeight = 1L << 60; }},
        {"photo share below zero", [](DETECT_DATA &d) { d.lPhotoPercent = -1; }},
        {"negative skew parameter", [](DETECT_DATA &d) { d.lSkewParam = -100; }},
    };
    for (const Case &c : cases) {
        // A new record for each case, so that one case's damage does not carry into the next.
        DETECT_DATA data = p.Detect(21);
        c.spoil(data);
        RunEveryEntryPoint(data, c.name);
    }
    // Zone and band widths at the limits a hardware-data file can give
    // (0 to 42949672.95 mm), and beyond.
    const double widths[] = {0.0, 42949672.95, 1e300, -1e300, std::nan(""), std::numeric_limits<double>::infinity()};
    // Comparisons with NaN are false, so it slips past a simple upper-limit test, and converting
    // NaN, infinity or 1e300 to an integer is undefined in C++. All 36 pairs run, since a good
    // zone can meet a bad band.
    for (double zone : widths)
        for (double band : widths) {
            DETECT_DATA data = p.Detect(21);
            TIP_THRE zones{}, bands{};
            zones.top = zones.bottom = zones.left = zones.right = {zone, 255, {}};
            bands.top = bands.bottom = bands.left = bands.right = {band, 0, {}};
            CImgDetect2 d(&data, zones, 149, 0, &bands);
            RunDetector(d, 120, 90, "zones " + std::to_string(zone) + " bands " + std::to_string(band));
        }
    // Edge limit and dispersion factor at their limits.
    g_LastHrdFileError = 0;
    // With the error flag at 0 the values in g_DTRInfo count instead of the defaults. 4294967295
    // is 2^32 - 1, which would turn into -1 if narrowed to a signed 32-bit integer.
    const long limits[] = {0, 1, 4294967295L};
    const double factors[] = {0.0, 42949672.95, -1.0, std::nan("")};
    for (long limit : limits)
        for (double factor : factors) {
            // Set before the detector is built, so the values are in place whenever it reads them.
            g_DTRInfo.lEdgeLimit = limit;
            g_DTRInfo.dDispersion = factor;
            DETECT_DATA data = p.Detect(21);
            TIP_THRE zones{};
            CImgDetect2 d(&data, zones, 149, 0, &zones);
            RunDetector(d, 120, 90, "edge limit " + std::to_string(limit) + " factor " + std::to_string(factor));
        }
    // Clears the shared record so that the last limit and the NaN factor do not reach later tests;
    // TearDown resets only the error flag.
    g_DTRInfo = DTR_INFO{};
    CImgDetect2 none(nullptr, TIP_THRE{});
    IMGTYPE_DATA t{};
    EXPECT_EQ(none.GetImageType2(&t), IPC_BAD_PARAMETER);
    EXPECT_EQ(none.GetImageType2(nullptr), IPC_BAD_PARAMETER);
    short count = 0;
    EXPECT_EQ(none.AnalysisImageArea(1, nullptr), IPC_BAD_PARAMETER);
    EXPECT_TRUE(Defined(none.AnalysisImageArea(1, &count)));
    EXPECT_EQ(none.AnalysisDocArea(0), IPC_FAILED);
}

// The photo-search steps called on their own with arguments no analysis
// produces: null buffers, empty and oversized windows, positions and sizes
// at the limits of a long, sides and corners out of every range.
TEST_F(Sweep2, PhotoSearchStepsWithArgumentsAtTheirLimits) {
    Preview p(60, 50, 75);
    Furnish(p);
    DETECT_DATA data = p.Detect(21);
    CImgDetect2 d(&data, TIP_THRE{});
    IMGTYPE_DATA t{};
    // Runs first so that the steps below work on an analysed preview; the buffers that follow have
    // one cell for each of its 3000 pixels.
    ASSERT_TRUE(Defined(d.GetImageType2(&t)));
    std::vector<unsigned char> grey(60 * 50, 128), small(60 * 50);
    std::vector<long> longs(60 * 50, 1), edges(60 * 50, 1);
    EXPECT_EQ(d.TransPluseData(nullptr, longs.data()), IPC_NO_MEMORY);
    EXPECT_EQ(d.TransPluseData(longs.data(), nullptr), IPC_NO_MEMORY);
    EXPECT_EQ(d.TransMedianSmoothData(grey.data(), nullptr, 3), IPC_NO_MEMORY);
    // Sizes are tried with good buffers and null buffers with a good size of 3, so each refusal
    // has a single cause. 255, used in the loop further down, is just below the refused 256.
    for (long size : {0L, -3L, 256L, LONG_MAX}) {
        EXPECT_EQ(d.TransMedianSmoothData(grey.data(), small.data(), size), IPC_BAD_PARAMETER) << size;
        EXPECT_EQ(d.TransEdgeData(longs.data(), grey.data(), edges.data(), size), IPC_BAD_PARAMETER) << size;
        EXPECT_FALSE(d.CheckEdge(grey.data(), size, 1, 1)) << size;
    }
    EXPECT_EQ(d.TransEdgeData(nullptr, grey.data(), edges.data(), 3), IPC_NO_MEMORY);
    for (long window : {1L, 2L, 5L, 255L, 256L, LONG_MAX, LONG_MIN})
        for (long step : {1L, 3L, 1000L, LONG_MAX, 0L, -1L})
            for (long margin : {0L, 24L, 1000L, LONG_MAX, LONG_MIN})
                EXPECT_TRUE(Defined(d.TransDespersionData(grey.data(), longs.data(), window, step, margin)));
    EXPECT_FALSE(d.CheckEdge(grey.data(), 3, -1, 0));
    // Columns run from 0 to 59 and rows from 0 to 49, so 60 is out of range in either direction.
    EXPECT_FALSE(d.CheckEdge(grey.data(), 3, 0, 60));
    EXPECT_FALSE(d.CheckEdge(nullptr, 3, 0, 0));

    const long extremes[] = {LONG_MIN, -1000, -1, 0, 1, 59, 1000, LONG_MAX};
    // The 64 pairs put each extreme into positions, sizes, corners and distances alike. Adding to
    // LONG_MAX or negating LONG_MIN overflows, which is undefined for signed integers.
    for (long a : extremes)
        for (long b : extremes) {
            LOCATION_DATA l{0.3, 2, a, b, b, a, b, a, a, b, 0};
            long corrections[4] = {};
            // The corrections go on to WriteHoughLine as this call leaves them, so the order of
            // the two matters.
            d.CorrectTipArea(&l, corrections, a);
            std::vector<unsigned char> window(40 * 30, 0);
            EXPECT_TRUE(Defined(d.MakeClipData(window.data(), longs.data(), edges.data(), &l, 40, 30, b)));
            POINT32 corners[4] = {{a, b}, {b, a}, {a, a}, {b, b}};
            // MakeClipData was given this window to write to, so it is cleared before the next
            // step.
            window.assign(40 * 30, 0);
            EXPECT_TRUE(Defined(d.WriteHoughLine(window.data(), 40, 30, &l, corrections, corners, a, 30)));
            long angles[4] = {a, b, a, b}, distances[4] = {a, b, b, a};
            CImgDetect2::MakeHoughDataToLocData(corners, angles, distances, &l, false, 512, 40, 30);
            CImgDetect2::MakeHoughDataToLocData(corners, angles, distances, &l, false, a, 40, 30);
            long xy[8] = {a, b, b, a, a, a, b, b}, i0, i1, i2, i3;
            CImgDetect2::DecideCrossPosition(xy, &i0, &i1, &i2, &i3, a, b);
            // The indexes are declared without a value, so the call must set all four, each within
            // 0 to 3. When a equals b all eight coordinates are the same and no corner stands out,
            // yet the rule still holds.
            EXPECT_TRUE(i0 >= 0 && i0 < 4 && i1 >= 0 && i1 < 4 && i2 >= 0 && i2 < 4 && i3 >= 0 && i3 < 4);
            bool accepted = true;
            LOCATION_DATA e{0.0, 2, a, b, 20, 20, 20, 20, 0, 0, 0};
            EXPECT_TRUE(Defined(d.EdgeInverseDetection2(&e, b, accepted)));
            window.assign(40 * 30, 255);
            EXPECT_TRUE(Defined(d.MakeFillDataToLocData(&l, window.data(), 40, 30)));
        }
    // Windows of one cell and a window whose accumulator would not fit.
    unsigned char one = 0;
    LOCATION_DATA l{};
    long corrections[4] = {};
    POINT32 corners[4];
    EXPECT_TRUE(Defined(d.WriteHoughLine(&one, 1, 1, &l, corrections, corners, 0, 30)));
    EXPECT_TRUE(Defined(d.MakeFillDataToLocData(&l, &one, 1, 1)));
    // The window is a single byte, so the refusal has to come before any cell is read. 2^39 by
    // 2^39 is 2^78 cells and overflows 64 bits; the 2^62 cells of the next call fit in a long but
    // cannot be allocated.
    EXPECT_EQ(d.WriteHoughLine(&one, 1L << 39, 1L << 39, &l, corrections, corners, 0, 30), IPC_NO_MEMORY);
    EXPECT_EQ(d.MakeFillDataToLocData(&l, &one, 1L << 31, 1L << 31), IPC_NO_MEMORY);
    EXPECT_EQ(d.MakeFillDataToLocData(nullptr, &one, 1, 1), IPC_NO_MEMORY);
    // Starts as true so that the check below proves the refused call cleared it.
    bool accepted = true;
    EXPECT_EQ(d.EdgeInverseDetection2(nullptr, 0, accepted), IPC_BAD_PARAMETER);
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(Defined(d.AnalysisDespEdgeData(LONG_MAX)));
    EXPECT_TRUE(Defined(d.AnalysisDespEdgeData(LONG_MIN)));
}

}  // namespace
