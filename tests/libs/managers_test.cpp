// The detection, skew and colour-reduction managers' own rules: request
// checks, the maximum-scan-size clamp, the resolution lists, the negative
// simulation and custom margins.

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <vector>

#include "CRMgr.h"
#include "DTR1.h"
#include "DTR1Access.h"
#include "DTR2.h"
#include "DtrExports.h"
#include "ResultMappings.h"
#include "SkewMgr.h"

namespace {

// Builds an upright location: the rectangle and its bounding box have the same size, and the angle
// and offsets stay zero. The tests drive the manager classes directly, without DTR_Initialize, and
// read a failure from the return value 1, the condition code and, where the request record has
// one, an lResult of -1.
TWKQ_LOCATIONDATA Location(long top, long left, long width, long height, uint16_t bits = 24) {
    TWKQ_LOCATIONDATA l{};
    l.wBitsPerPixel = bits;
    l.lTop = top;
    l.lLeft = left;
    l.lWidth = l.lRectWidth = width;
    l.lHeight = l.lRectHeight = height;
    return l;
}

TEST(AdjustMaxScanSize, ShrinksEvenlyIntoTheMargins) {
    TWKQ_LOCATIONDATA loc = Location(5, 40, 1000, 600);
    TWKQ_FRECT margin{};
    // 254 dpi: 100 pixels are 10 mm.
    CDTRMgr::AdjustMaxScanSize(&loc, &margin, 254, 800, 0);
    // The excess is 1000 - 800 = 200 pixels, half taken from each side: the left edge moves from
    // 40 to 140 and both side margins receive 100 pixels as 10 mm. The height limit of 0 leaves
    // the 600 rows alone.
    EXPECT_EQ(loc.lWidth, 800);
    EXPECT_EQ(loc.lRectWidth, 800);
    EXPECT_EQ(loc.lLeft, 140);
    EXPECT_EQ(loc.lHeight, 600);
    // A Fix32 stores its fraction in steps of 1/65536, hence the tolerance.
    EXPECT_NEAR(Fix32ToDouble(margin.fixLeft), 10.0, 1.0 / 65536);
    EXPECT_NEAR(Fix32ToDouble(margin.fixRight), 10.0, 1.0 / 65536);

    // A limit equal to the width cuts nothing, and 0 means no limit rather than an empty scan.
    for (unsigned long max : {1000ul, 0ul}) {
        TWKQ_LOCATIONDATA same = Location(5, 40, 1000, 600);
        TWKQ_FRECT m{};
        CDTRMgr::AdjustMaxScanSize(&same, &m, 254, max, max);
        EXPECT_EQ(same.lWidth, 1000);
        EXPECT_EQ(same.lLeft, 40);
    }
    TWKQ_LOCATIONDATA rotated = Location(5, 40, 1000, 600);
    // A non-zero offset is enough to mark the location as rotated, and such a location keeps its
    // full width.
    rotated.lOffsetX = 3;
    CDTRMgr::AdjustMaxScanSize(&rotated, &margin, 254, 800, 0);
    EXPECT_EQ(rotated.lWidth, 1000);
}

TEST(ResolutionList, OneEntryPerCapability) {
    CDTR2 mgr;
    uint16_t cc = 99;
    unsigned long count = 0;
    EXPECT_EQ(mgr.GetResolutionListNum(&cc, 149, 0x8042, &count), 0);
    EXPECT_EQ(count, 1u);
    TW_FIX32 list[2]{};
    EXPECT_EQ(mgr.GetResolutionList(&cc, 149, 0x8042, 1, list), 0);
    EXPECT_EQ(list[0].Whole, 300);
    EXPECT_EQ(list[0].Frac, 0);
    EXPECT_EQ(mgr.GetResolutionList(&cc, 149, 0x8041, 1, list), 0);
    EXPECT_EQ(list[0].Whole, 50);
    // The requested count has to match the one GetResolutionListNum reports; 2 is refused although
    // the array has room for it.
    EXPECT_EQ(mgr.GetResolutionList(&cc, 149, 0x8042, 2, list), 1);
    EXPECT_EQ(cc, DTR_CC_BAD_VALUE);
    EXPECT_EQ(mgr.GetResolutionListNum(&cc, 149, 0x8040, &count), 1);
    EXPECT_EQ(cc, DTR_CC_BAD_VALUE);
}

TEST(SkewAndColourChecks, AcceptedAndRefusedValues) {
    CSkew1 skew;
    ISkew *handle = nullptr;
    for (uint16_t bits : {1, 8, 12, 24, 36}) {
        TWKQ_LOCATIONDATA loc = Location(0, 0, 10, 10, bits);
        EXPECT_TRUE(skew.CK_Param_SkewData(0, &loc, &handle)) << bits;
    }
    for (uint16_t bits : {16, 48, 32}) {
        TWKQ_LOCATIONDATA loc = Location(0, 0, 10, 10, bits);
        EXPECT_FALSE(skew.CK_Param_SkewData(1, &loc, &handle)) << bits;
        // Reset in each pass, so the code read below can only come from this Init, which has to
        // refuse the same depths as the check alone.
        uint16_t cc = 0;
        EXPECT_EQ(skew.Init(&cc, 149, 0, &loc, &handle), 1);
        EXPECT_EQ(cc, DTR_CC_BAD_VALUE);
    }
    TWKQ_LOCATIONDATA ok = Location(0, 0, 10, 10);
    EXPECT_FALSE(skew.CK_Param_SkewData(2, &ok, &handle));
    EXPECT_FALSE(skew.CK_Param_SkewData(0, &ok, nullptr));
    TWKQ_LOCATIONDATA empty = Location(0, 0, 10, 0);
    EXPECT_FALSE(skew.CK_Param_SkewData(0, &empty, &handle));

    CCR1 cr;
    IColReduction *out = nullptr;
    EXPECT_FALSE(cr.CK_Param_CRData(16, 300, 200, 5, 1, &out));
    EXPECT_TRUE(cr.CK_Param_CRData(16, -1, 255, 5, 1, &out));
    // This line and the refusals below fix the ends: the first value may be 1 but not 0, the
    // fourth may reach 100 and the fifth may drop to 0.
    EXPECT_TRUE(cr.CK_Param_CRData(1, 0, 0, 100, 0, &out));
    EXPECT_FALSE(cr.CK_Param_CRData(0, 0, 0, 5, 1, &out));
    EXPECT_FALSE(cr.CK_Param_CRData(16, 0, 0, 100.5, 1, &out));
    EXPECT_FALSE(cr.CK_Param_CRData(16, 0, 0, 5, -0.1, &out));
    EXPECT_FALSE(cr.CK_Param_CRData(16, 0, 0, 5, 1, nullptr));
}

// One BGR pixel of 100, 100, 100 and one of 200, 200, 200 through the
// colour-negative tables with every exponent 1: red stays, green is
// trunc(i * 1.47 + 0.235 + 0.5), blue trunc(i * 1.841 + 0.421 + 0.5),
// clamped to 255.
TEST(NegativeSimulation, ColourTablesOnBgrPixels) {
    CDTR2 mgr;
    // The exponents sit on the diagonal of a 3 by 3 table, one per colour channel; the zeros fill
    // the rest.
    const double gamma[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    uint8_t pixels[6] = {100, 100, 100, 200, 200, 200};
    TWKQ_DETECTIONDATA image{};
    image.pImage = pixels;
    image.wDataType = 1;
    image.lWidth = 2;
    image.lHeight = 1;
    image.lBytesPerLine = 6;
    image.lResolution = 300;
    TWKQ_DETECTIMAGEINFO rec{};
    rec.DetectionData = image;
    rec.wLightPath = 1;
    // Only through a film request is the gamma kept; without it the
    // simulation is refused.
    uint16_t cc = 0;
    // No film request has run on this manager, so it holds no gamma. The refusal must leave the
    // pixels alone, since the results further down are worked out from 100 and 200.
    EXPECT_EQ(mgr.CreateNegaPreviewImage(&cc, &image, 0), 1);
    EXPECT_EQ(cc, DTR_CC_BAD_VALUE);
    long count = 5;
    EXPECT_EQ(mgr.DetectImageInfo(&cc, &rec, nullptr, &count), 1);
    EXPECT_EQ(cc, DTR_CC_BAD_VALUE);
    EXPECT_EQ(rec.lResult, -1);

    // Sets m_pGamma directly so that the tables can be tested without a film request. Only the
    // pointer is stored, so the array must stay alive during the call.
    struct Probe : CDTR2 {
        uint16_t Run(uint16_t *cc, TWKQ_DETECTIONDATA *img, const double *g, uint16_t kind) {
            m_pGamma = g;
            return CreateNegaPreviewImage(cc, img, kind);
        }
    } probe;
    ASSERT_EQ(probe.Run(&cc, &image, gamma, 0), 0);
    // The buffer is changed in place. For 100, green is 147 + 0.735, cut to 147, and blue is 184.1
    // + 0.921 = 185.02, cut to 185. For 200, green passes 294 and blue 368, so both stop at 255.
    EXPECT_EQ(pixels[2], 100);  // red
    EXPECT_EQ(pixels[1], 147);  // green
    EXPECT_EQ(pixels[0], 185);  // blue
    EXPECT_EQ(pixels[5], 200);
    EXPECT_EQ(pixels[4], 255);
    EXPECT_EQ(pixels[3], 255);

    // Monochrome with exponent 2: entry 128 is trunc(128^2 / 255 + 0.5) = 64.
    const double square[9] = {2, 0, 0, 0, 2, 0, 0, 0, 2};
    uint8_t grey[3] = {128, 128, 128};
    image.pImage = grey;
    image.wDataType = 0;
    image.lWidth = 1;
    image.lBytesPerLine = 3;
    ASSERT_EQ(probe.Run(&cc, &image, square, 1), 0);
    EXPECT_EQ(grey[0], 64);
    // The third byte changes as well: a one-pixel row of type 0 still covers three bytes here.
    EXPECT_EQ(grey[2], 64);
    image.wDataType = 3;
    EXPECT_EQ(probe.Run(&cc, &image, square, 1), 1);
    EXPECT_EQ(cc, DTR_CC_BAD_VALUE);

    // Exponent -1: entry 0 is 255 * 0^-1, infinite, and entry 128 is
    // 255 * 255 / 128 = 508; both are held at 255.
    const double inverse[9] = {-1, 0, 0, 0, -1, 0, 0, 0, -1};
    uint8_t dark[3] = {0, 128, 0};
    image.pImage = dark;
    image.wDataType = 0;
    // The clamp has to come before the conversion to a byte, because converting infinity or 508
    // from double to uint8_t is undefined in C++.
    ASSERT_EQ(probe.Run(&cc, &image, inverse, 1), 0);
    EXPECT_EQ(dark[0], 255);
    EXPECT_EQ(dark[1], 255);
    EXPECT_EQ(dark[2], 255);
}

TEST(CalcMargin, CustomMarginsAreUsedUnchanged) {
    CDTR2 mgr;
    TWKQ_CALCMARGIN rec{};
    rec.dwModelID = 149;
    rec.wUnitType = 0;
    rec.wHolderType = 1;
    rec.wLightPath = 0;
    rec.sDocKind = 0;
    rec.lImageWidth = 1000;
    rec.lImageHeight = 1000;
    rec.lResolution = 254;
    // -1 makes CalcMargin take CustomMargin. The values 1.0 and 2.5 convert to Fix32 without
    // rounding, which allows the exact comparisons below.
    rec.sMarginSizeID = -1;
    FloatToFix32(1.0, &rec.CustomMargin.fixTop);
    FloatToFix32(1.0, &rec.CustomMargin.fixBottom);
    FloatToFix32(2.5, &rec.CustomMargin.fixLeft);
    FloatToFix32(2.5, &rec.CustomMargin.fixRight);
    rec.LocationData = Location(100, 100, 200, 100, 8);
    uint16_t cc = 99;
    ASSERT_EQ(mgr.CalcMargin(&cc, &rec), 0);
    EXPECT_EQ(cc, 0);
    EXPECT_EQ(rec.lResult, 0);
    EXPECT_DOUBLE_EQ(Fix32ToDouble(rec.EffectiveMargin.fixLeft), 2.5);
    EXPECT_DOUBLE_EQ(Fix32ToDouble(rec.EffectiveMargin.fixTop), 1.0);
    // At 254 dpi 2.5 mm is 25 pixels and 1 mm is 10: left 100 - 25, top 100 - 10, width 200 + 2 *
    // 25, height 100 + 2 * 10.
    EXPECT_EQ(rec.LocationData.lLeft, 75);
    EXPECT_EQ(rec.LocationData.lTop, 90);
    EXPECT_EQ(rec.LocationData.lWidth, 250);
    EXPECT_EQ(rec.LocationData.lHeight, 120);
    EXPECT_EQ(rec.LocationData.wBitsPerPixel, 8);

    // Without a resolution millimetres cannot become pixels, so the same record is now refused and
    // its lResult turns from 0 to -1.
    rec.lResolution = 0;
    EXPECT_EQ(mgr.CalcMargin(&cc, &rec), 1);
    EXPECT_EQ(cc, DTR_CC_BAD_VALUE);
    EXPECT_EQ(rec.lResult, -1);
}

}  // namespace

namespace {

// Once the first-generation binding is released its table is empty: the
// managers that call through it fail the request instead of calling a null
// entry point.
TEST(EmptiedBinding, RequestsThroughTheTableFailWithConditionCodeOne) {
    // The table belongs to the class, not to an object, so emptying it also affects whatever runs
    // later in this process until it is bound again.
    CDTR1Access::InitalizeEntryPoint();
    std::vector<uint8_t> pixels(10 * 10 * 3, 128);
    TWKQ_DETECTFILMHOLDER rec{};
    rec.DetectionData = {pixels.data(), 1, {}, 10, 10, 30, 50};
    rec.dwModelID = 13;
    rec.wUnitType = 3;
    CDTR1 dtr;
    uint16_t cc = 99;
    EXPECT_EQ(dtr.DetectFilmHolder(&cc, &rec), 1);
    EXPECT_EQ(cc, DTR_CC_FAILURE);
    EXPECT_EQ(rec.lResult, -1);

    CSkew1 skew;
    TWKQ_LOCATIONDATA loc = Location(0, 0, 10, 10);
    ISkew *handle = nullptr;
    EXPECT_EQ(skew.Init(&cc, 13, 0, &loc, &handle), 1);
    EXPECT_EQ(cc, DTR_CC_FAILURE);
    EXPECT_EQ(skew.Close(&cc, nullptr), 1);
    CCR1 cr;
    IColReduction *out = nullptr;
    // A refused parameter would answer DTR_CC_BAD_VALUE; the plain failure shows that these values
    // passed the check and the call got as far as the empty table.
    EXPECT_EQ(cr.Init(&cc, 13, 8, 0, 255, 5, 1, &out), 1);
    EXPECT_EQ(cc, DTR_CC_FAILURE);
}

// The search window is turned into inches by the resolution.
TEST(AutoLocate, PreviewWithoutResolutionIsRefused) {
    std::vector<uint8_t> pixels(20 * 20 * 3, 128);
    TWKQ_AUTOLOCATE rec{};
    rec.DetectionData = {pixels.data(), 1, {}, 20, 20, 60, 0};
    rec.dwModelID = 149;
    rec.lWindowRight = rec.lWindowBottom = 10;
    rec.SearchArea = {1, 1, 10, 10};
    CDTR2 mgr;
    uint16_t cc = 99;
    EXPECT_EQ(mgr.AutoLocate(&cc, &rec), 1);
    EXPECT_EQ(cc, DTR_CC_BAD_VALUE);
    EXPECT_EQ(rec.lResult, -1);
}

// An auto-location that finds nothing (a blank white preview) hands the
// search area back as the result and reports the failure.
TEST(AutoLocate, FailedLocationAnswersTheSearchArea) {
    std::vector<uint8_t> pixels(20 * 20 * 3, 255);
    TWKQ_AUTOLOCATE rec{};
    rec.DetectionData = {pixels.data(), 1, {}, 20, 20, 60, 50};
    rec.dwModelID = 149;
    rec.lWindowRight = rec.lWindowBottom = 10;
    rec.SearchArea = {2, 3, 12, 14};
    // Seven matches no side of the search area, so the checks at the end prove that the area was
    // written over it.
    rec.ResultArea = {7, 7, 7, 7};
    CDTR2 mgr;
    uint16_t cc = 99;
    const uint16_t ret = mgr.AutoLocate(&cc, &rec);
    // Whatever the analysis answered, return value, condition code and
    // result are one failure's mapping (neither success nor adjusted).
    const bool mappedFailure = std::any_of(std::begin(kResultMappings), std::end(kResultMappings),
                                           [&](const MappedResult &m) {
                                               // All three values have to come from one row;
                                               // testing them one by one would let a mix of two
                                               // failures through.
                                               return m.e != 0 && m.e != 7 && m.ret == ret && m.cc == cc &&
                                                      m.result == rec.lResult;
                                           });
    EXPECT_TRUE(mappedFailure) << "return " << ret << ", condition code " << cc << ", result " << rec.lResult;
    EXPECT_EQ(rec.ResultArea.lLeft, 2);
    EXPECT_EQ(rec.ResultArea.lTop, 3);
    EXPECT_EQ(rec.ResultArea.lRight, 12);
    EXPECT_EQ(rec.ResultArea.lBottom, 14);
}

}  // namespace
