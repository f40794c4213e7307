// sweep_test.cpp - every entry point of the reflective detector, and the
// IPC_* exports that reach it, on degenerate and hostile previews: tiny and
// very long previews in every pixel order with and without padded strides,
// and records with no image, no size, short rows, no resolution, odd pixel
// orders and out-of-range constants. Each call must answer a defined code;
// the sanitizer build catches any access outside the buffers (a preview's
// buffer ends right after its last pixel).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "IPCClass.h"
#include "IpcExports.h"
#include "PreviewKit.h"
#include "Reflective.h"

namespace {

using kvtest::PhotoStyle;
using kvtest::Preview;

bool Defined(IPCError e) {
    return e == IPC_SUCCESS || e == IPC_FAILED || e == IPC_NO_MEMORY || e == IPC_NOT_FOUND ||
           e == IPC_BAD_PARAMETER || e == IPC_LOCATION_ADJUSTED;
}

// Every detector entry point on one record, each on a fresh detector and
// then in sequence on one.
void RunEveryEntryPoint(DETECT_DATA data, const std::string &name) {
    const long w = std::max(data.lWidth, 1L), h = std::max(data.lHeight, 1L);
    const double dpi = data.lResolution > 0 ? static_cast<double>(data.lResolution) : 50.0;
    TIP_THRE zones{};
    zones.top = zones.bottom = zones.left = zones.right = {25.0, 160, {}};
    TIP_THRE bands{};
    bands.top = bands.bottom = bands.left = bands.right = {3.0, 0, {}};
    // Models and modes that take each branch: no model, an old model, the
    // models without a top zone, the one with an erase area (mode 1), the
    // one with its own thresholds, a global-threshold model in mode 2.
    const std::pair<long, long> models[] = {{-1, 0}, {13, 0}, {45, 0}, {69, 1}, {84, 0}, {99, 2}};
    for (auto [model, mode] : models) {
        {
            SCOPED_TRACE(name + " model " + std::to_string(model) + " mode " + std::to_string(mode));
            CImgDetect d(&data, zones, model, mode, &bands);
            IMGTYPE_DATA t{};
            EXPECT_TRUE(Defined(d.GetImageType(&t)));
            for (short i = -1; i < 4; ++i) {
                LOCATION_DATA l{};
                EXPECT_TRUE(Defined(d.GetImageLocation(i, &l)));
                IMGTYPE_DATA c{};
                c.sIndex = i;
                EXPECT_TRUE(Defined(d.GetImageColor(&c)));
            }
            EXPECT_TRUE(Defined(d.GetMPFInfo(&t)));
            MYRECT r{0, h - 1, 0, w - 1};
            EXPECT_TRUE(Defined(d.DoAutoLocation(&r)));
            MYRECT wild{-1000, 1L << 40, -1000, 1L << 40};
            EXPECT_TRUE(Defined(d.DoAutoLocation(&wild)));
            LOCATION_DATA l{0.2, 0, -5, -5, w + 10, h + 10, w + 10, h + 10, 3, 0, 0};
            EXPECT_TRUE(Defined(d.MarginPlus(&l, 150)));
            l.dAngle = -0.4;
            EXPECT_TRUE(Defined(d.MarginPlus(&l, 150)));
            d.CorrectSkewedAreaLabel(l, 2);
        }
        for (long orientation : {1L, 0L})
            for (long inverse : {0L, 1L}) {
                SCOPED_TRACE(name + " photo location " + std::to_string(orientation) + std::to_string(inverse));
                CImgDetect d(&data, zones, model, mode, &bands);
                DPOSITION window{0.05, 0.1, static_cast<double>(w) / dpi + 0.05, static_cast<double>(h) / dpi + 0.1};
                MYRECT r{0, h - 1, 0, w - 1};
                EXPECT_TRUE(Defined(d.DoAutoPhotoLocation(&r, orientation, &window, 0, inverse)));
                MYRECT r2{-50, h + 50, -50, w + 50};
                EXPECT_TRUE(Defined(d.DoAutoPhotoLocation(&r2, orientation, nullptr, 0, inverse)));
                EXPECT_TRUE(Defined(d.DoAreaLabeling()));
                EXPECT_TRUE(Defined(d.AnalysisAreaType()));
            }
        CImgDetect d(&data, zones, model, 0, &bands);
        for (long side : {0L, 1L, 5L}) {
            const long mat = d.IsBlackMat(side);
            EXPECT_TRUE(mat == 0 || mat == 1) << name;
        }
        EXPECT_TRUE(Defined(d.TransHSVData())) << name;
        EXPECT_TRUE(Defined(d.TransTwoValueDataByBlock())) << name;
    }

    // The exports, as a frontend calls them.
    MYRECT r{0, h - 1, 0, w - 1};
    DPOSITION window{0.0, 0.0, static_cast<double>(w) / dpi, static_cast<double>(h) / dpi};
    for (long mode : {0L, 2L})
        EXPECT_TRUE(Defined(IPC_DoAutoLocation2(&data, &r, 1, &window, mode, 0, 0, 149))) << name;
    EXPECT_TRUE(Defined(IPC_DoAutoLocationEx(&data, &zones, &r))) << name;
    const IPCError mat = IPC_IsBlackMat(&data, 0, 149);
    EXPECT_TRUE(mat == 0 || mat == 1) << name;

    PREVIEW_DATA preview{};
    preview.pImage = data.pImage;
    preview.lWidth = data.lWidth;
    preview.lHeight = data.lHeight;
    preview.lBytesPerLine = data.lBytesPerLine;
    preview.lResolution = data.lResolution;
    preview.wPixelOrder = data.wPixelOrder;
    short film = 0;
    EXPECT_TRUE(Defined(IPC_Init(DOCUMENT_SOURCE_REFLECTIVE, &film, preview))) << name;
    for (int pass = 0; pass < 2; ++pass) {
        ImgFilmType page = 0;
        long count = 0, list0 = 0, list1 = 0;
        EXPECT_TRUE(Defined(IPC_GetImageCountEx(&preview, &film, &page, &count, &list0, &list1))) << name;
        for (long i = -1; i < 3; ++i) {
            IMAGE_DATA_INFO info{};
            long rotation = 0;
            EXPECT_TRUE(Defined(IPC_GetImageInfoEx(DOCUMENT_SOURCE_REFLECTIVE, i, &info, 0, 0, &rotation))) << name;
            EXPECT_TRUE(Defined(IPC_GetImageInfo(DOCUMENT_SOURCE_REFLECTIVE, i, &info))) << name;
        }
        // A model without the second-generation detector, through InitEx.
        EXPECT_TRUE(Defined(IPC_InitEx(&preview, DOCUMENT_SOURCE_REFLECTIVE, &film, 99))) << name;
    }
    EXPECT_EQ(IPC_Close(), IPC_SUCCESS);
}

// A preview with something on it: a textured photo turned 10 degrees, a
// colour patch, text lines and dust, scaled to the preview.
void Furnish(Preview &p) {
    const double w = static_cast<double>(p.Width()), h = static_cast<double>(p.Height());
    PhotoStyle photo;
    photo.texture = 40;
    photo.border = 2;
    p.Photo({w * 0.35, h * 0.5, w * 0.4, h * 0.5, 10}, photo);
    PhotoStyle colour;
    colour.base = {200, 40, 40};
    colour.texture = 30;
    colour.colour = true;
    p.Photo({w * 0.8, h * 0.3, w * 0.2, h * 0.3, -20}, colour);
    p.TextLines(static_cast<long>(w * 0.65), static_cast<long>(h * 0.7), 3, static_cast<long>(w * 0.3), 3, 7, 3);
    p.Dust(1, 1, 1);
    p.Dust(static_cast<long>(w) - 2, static_cast<long>(h) - 2, 2);
}

TEST(ReflectiveSweep, TinyAndLongPreviewsInEveryPixelOrder) {
    struct Size {
        long w, h, dpi;
    };
    const Size sizes[] = {{1, 1, 50}, {7, 10, 50}, {101, 77, 75}, {2000, 300, 50}};
    for (const Size &s : sizes)
        for (uint16_t order : {0, 1, 2})
            for (long padding : {0L, 5L}) {
                Preview p(s.w, s.h, s.dpi, order, padding);
                Furnish(p);
                const std::string name = std::to_string(s.w) + "x" + std::to_string(s.h) + " order " +
                                         std::to_string(order) + " pad " + std::to_string(padding);
                RunEveryEntryPoint(p.Detect(), name);
            }
}

TEST(ReflectiveSweep, HostileRecords) {
    Preview p(64, 48, 50);
    Furnish(p);
    struct Case {
        const char *name;
        void (*spoil)(DETECT_DATA &);
        bool refused;  // the page analysis answers IPC_BAD_PARAMETER
    };
    const Case cases[] = {
        {"no image", [](DETECT_DATA &d) { d.pImage = nullptr; }, true},
        {"no width", [](DETECT_DATA &d) { d.lWidth = 0; }, true},
        {"negative height", [](DETECT_DATA &d) { d.lHeight = -48; }, true},
        {"rows shorter than the pixels", [](DETECT_DATA &d) { d.lBytesPerLine = d.lWidth * 3 - 1; }, true},
        {"negative row length", [](DETECT_DATA &d) { d.lBytesPerLine = -192; }, true},
        {"size overflowing 64 bits", [](DETECT_DATA &d) {
             d.lWidth = 1L << 40;
             d.lHeight = 1L << 40;
         }, true},
        {"row offsets overflowing", [](DETECT_DATA &d) { d.lBytesPerLine = std::numeric_limits<long>::max() / 2; }, true},
        {"no resolution", [](DETECT_DATA &d) { d.lResolution = 0; }, false},
        {"negative resolution", [](DETECT_DATA &d) { d.lResolution = -300; }, false},
        {"huge resolution", [](DETECT_DATA &d) { d.lResolution = 1L << 50; }, false},
        {"pixel order 7 (three bytes)", [](DETECT_DATA &d) { d.wPixelOrder = 7; }, false},
        {"dust size not a number", [](DETECT_DATA &d) { d.dDustSize = std::nan(""); }, false},
        {"huge minimum area", [](DETECT_DATA &d) { d.lMinAreaWidth = d.lMinAreaHeight = 1L << 60; }, false},
        {"negative density", [](DETECT_DATA &d) { d.dDensity = -1.0; }, false},
        {"negative skew parameter", [](DETECT_DATA &d) { d.lSkewParam = -100; }, false},
    };
    for (const Case &c : cases) {
        DETECT_DATA data = p.Detect();
        c.spoil(data);
        if (c.refused) {
            CImgDetect d(&data, TIP_THRE{});
            IMGTYPE_DATA t{};
            EXPECT_EQ(d.GetImageType(&t), IPC_BAD_PARAMETER) << c.name;
            EXPECT_EQ(d.IsBlackMat(0), 0) << c.name;
            MYRECT r{0, 10, 0, 10};
            EXPECT_EQ(d.DoAutoLocation(&r), IPC_BAD_PARAMETER) << c.name;
        }
        RunEveryEntryPoint(data, c.name);
    }
    // Border zones of absurd widths and no record at all.
    DETECT_DATA data = p.Detect();
    TIP_THRE zones{};
    zones.top = {1e300, 10, {}};
    zones.bottom = {-1e300, 10, {}};
    zones.left = {std::nan(""), 10, {}};
    zones.right = {std::numeric_limits<double>::infinity(), 10, {}};
    CImgDetect d(&data, zones, 13, 0, &zones);
    IMGTYPE_DATA t{};
    EXPECT_TRUE(Defined(d.GetImageType(&t)));
    CImgDetect none(nullptr, TIP_THRE{});
    EXPECT_EQ(none.GetImageType(&t), IPC_BAD_PARAMETER);
    EXPECT_EQ(IPC_DoAutoLocationEx(nullptr, &zones, nullptr), IPC_BAD_PARAMETER);
    EXPECT_EQ(IPC_IsBlackMat(nullptr, 0, 0), 0);
}

}  // namespace
