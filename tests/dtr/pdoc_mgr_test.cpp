// The page-processing manager: refused requests, the grey base from the
// caller's gamma tables, the result mapping, the whole-page answer when
// location fails, and the operations whose workers are not built yet.

#include <gtest/gtest.h>

#include "DoPDoc.h"
#include "PageFixture.h"
#include "ResultMappings.h"

namespace {

// A one-byte-per-pixel page filled with one level, wrapped in a request. The record points into
// this object's own pixel vector, so a copied request would still point at the original's pixels;
// the tests build a fresh one for each case. Everything not set here is zero, which leaves the
// front-side location off until a test turns it on.
struct DocRequest {
    std::vector<unsigned char> pixels;
    TWKQ_DOCLOTATION rec;
    TWKQ_GAMMASTRUCT gamma = GammaTables(1.0);
    DocRequest(long w, long h, long dpi, unsigned char level = 103) : pixels(size_t(w * h), level) {
        std::memset(&rec, 0, sizeof rec);
        rec.DetectionData.pImage = pixels.data();
        rec.DetectionData.wDataType = 3;
        rec.DetectionData.lWidth = w;
        rec.DetectionData.lHeight = h;
        rec.DetectionData.lBytesPerLine = w;
        rec.DetectionData.lResolution = dpi;
    }
};

TEST(Manager, RefusedRequestsTouchNoWorker) {
    CDoPDoc mgr;
    // Each entry breaks one thing in a 100 x 100 page at 50 dpi. A row of 99 bytes, for example,
    // is one byte too short for 100 grey pixels.
    struct Case { const char *name; void (*spoil)(DocRequest &); bool useLocation; } cases[] = {
        {"grey at 24 dpi", [](DocRequest &r) { r.rec.DetectionData.lResolution = 24; }, false},
        {"BGR page", [](DocRequest &r) { r.rec.DetectionData.wDataType = 1; }, false},
        {"short rows", [](DocRequest &r) { r.rec.DetectionData.lBytesPerLine = 99; }, false},
        {"no pixels", [](DocRequest &r) { r.rec.DetectionData.pImage = nullptr; }, false},
        {"front location without size", [](DocRequest &r) { r.rec.LocationData.lWidth = 0; }, true},
    };
    for (const Case &c : cases) {
        DocRequest r(100, 100, 50);
        r.rec.wUseLocation = c.useLocation;
        // Non-zero values make a cleared location distinguishable from one left as given.
        r.rec.LocationData.lTop = 7;
        r.rec.LocationData.lWidth = r.rec.LocationData.lHeight = 9;
        r.rec.LocationData.lRectWidth = r.rec.LocationData.lRectHeight = 9;
        // Spoiling comes after the location is filled in, otherwise the zero width of the last
        // case would be overwritten with 9.
        c.spoil(r);
        // Taken after the spoiling, so the comparison expects the bad width itself to come back
        // unchanged.
        const TWKQ_LOCATIONDATA before = r.rec.LocationData;
        uint16_t cc = 99;
        EXPECT_EQ(mgr.GetDocumentLocation(&cc, &r.rec, &r.gamma), 1) << c.name;
        EXPECT_EQ(cc, 10) << c.name;
        EXPECT_EQ(r.rec.lResult, -1) << c.name;
        // The location is cleared, or left as given with the front-side flag.
        if (c.useLocation) EXPECT_EQ(std::memcmp(&before, &r.rec.LocationData, sizeof before), 0) << c.name;
        else EXPECT_EQ(r.rec.LocationData.lTop, 0) << c.name;
    }
    // Without a place for the condition code the record must still get its result; without a
    // record the code must still be written.
    DocRequest r(100, 100, 50);
    EXPECT_EQ(mgr.GetDocumentLocation(nullptr, &r.rec, nullptr), 1);
    EXPECT_EQ(r.rec.lResult, -1);
    uint16_t cc = 0;
    EXPECT_EQ(mgr.GetDocumentLocation(&cc, nullptr, &r.gamma), 1);
    EXPECT_EQ(cc, 10);
}

TEST(Manager, GreyBaseFromGammaTables) {
    CDoPDoc mgr;
    struct Case { double exponent; unsigned short mode; long base, r0, r1, r2; } cases[] = {
        // Identity: trunc(0.2 * 98 + 0.6 * 103 + 0.2 * 112) = trunc(103.8).
        {1.0, 0, 103, 98, 103, 112},
        {1.0, 1, 88, 98, 103, 112},
        // Gamma 1.8 maps 98, 103, 112 to 150, 154, 161: trunc(154.6); the
        // references are the mapped levels in mode 0 and the raw ones else.
        {1.8, 0, 154, 150, 154, 161},
        {1.8, 1, 139, 98, 103, 112},
        {1.8, 2, 154, 98, 103, 112},
    };
    // The base is the weighted sum of the three mapped levels, and mode 1 lowers it by 15: 103
    // becomes 88 and 154 becomes 139. Mode 2 keeps the full base but reports the raw references.
    for (const Case &c : cases) {
        TWKQ_GAMMASTRUCT g = GammaTables(c.exponent);
        // No expected value is -1, so a field the call forgets to fill fails the checks below.
        GRAY_BG_INFO info{-1, -1, -1, -1};
        ASSERT_EQ(mgr.SetGrayThresholdBase(&info, &g, c.mode), 0);
        EXPECT_EQ(info.lGrayBase, c.base) << c.exponent << "/" << c.mode;
        EXPECT_EQ(info.lRef0, c.r0);
        EXPECT_EQ(info.lRef1, c.r1);
        EXPECT_EQ(info.lRef2, c.r2);
        unsigned long base = 0;
        // The overload that returns the base alone must agree with the one that fills the whole
        // structure.
        ASSERT_EQ(mgr.SetGrayThresholdBase(base, &g, c.mode), 0);
        EXPECT_EQ(long(base), c.base);
    }
    // Tables that map the backing to 10: mode 1 would go below 0.
    TWKQ_GAMMASTRUCT dark;
    std::memset(&dark, 10, sizeof dark);
    GRAY_BG_INFO info{};
    ASSERT_EQ(mgr.SetGrayThresholdBase(&info, &dark, 1), 0);
    // The weights add up to 1, so the base starts at about 10; taking 15 off would give about -5,
    // which is held at 0.
    EXPECT_EQ(info.lGrayBase, 0);
    EXPECT_EQ(mgr.SetGrayThresholdBase(&info, nullptr, 0), 1);
    EXPECT_EQ(mgr.SetGrayThresholdBase(nullptr, &dark, 0), 1);
    unsigned long base = 0;
    EXPECT_EQ(mgr.SetGrayThresholdBase(base, nullptr, 0), 1);
}

TEST(Manager, ResultLocationAndCodes) {
    CDoPDoc mgr;
    TWKQ_DETECTIONDATA image;
    std::memset(&image, 0, sizeof image);
    image.lWidth = 640;
    image.lHeight = 480;
    LOCATION_DATA found{-0.1, 3, 10, 20, 30, 40, 50, 60, 70, 80, 9};
    struct Case { uint16_t type; unsigned short ret; short bits; } cases[] = {{0, 0, 24}, {3, 0, 8}, {2, 0, 32}, {3, 1, 8}};
    for (const Case &c : cases) {
        image.wDataType = c.type;
        TWKQ_LOCATIONDATA out;
        // A non-zero fill exposes fields that are never written, including the reserved bytes,
        // which must come out as zero.
        std::memset(&out, 0x5A, sizeof out);
        mgr.SetResultDocLocation(&found, &out, &image, c.ret);
        EXPECT_EQ(out.wBitsPerPixel, c.bits);
        for (unsigned char b : out.reserved2_) EXPECT_EQ(b, 0);
        if (c.ret == 0) {
            // The whole part is rounded down and the fraction is never negative: -0.1 = -1 + 0.9,
            // and 0.9 * 65536 = 58982.4 is cut to 58982.
            EXPECT_EQ(out.fixAngle.Whole, -1);
            EXPECT_EQ(out.fixAngle.Frac, 58982);
            EXPECT_EQ(out.lTop, 10);
            EXPECT_EQ(out.lOffsetY, 80);
        } else {
            // A non-zero return code makes the found location irrelevant: the answer is the 640 x
            // 480 page at angle 0.
            EXPECT_EQ(out.lTop, 0);
            EXPECT_EQ(out.lWidth, 640);
            EXPECT_EQ(out.lRectWidth, 640);
            EXPECT_EQ(out.lHeight, 480);
            EXPECT_EQ(out.lRectHeight, 480);
            EXPECT_EQ(out.lOffsetX, 0);
            EXPECT_EQ(out.fixAngle.Whole, 0);
            EXPECT_EQ(out.fixAngle.Frac, 0);
        }
    }
    // The manager maps results as the record conversions do.
    for (const MappedResult &r : kResultMappings) {
        unsigned short ret = 9, cc = 9;
        long result = 9;
        mgr.ExchangeReturnCode(r.e, &ret, &cc, &result);
        EXPECT_EQ(ret, r.ret) << r.e;
        EXPECT_EQ(cc, r.cc) << r.e;
        EXPECT_EQ(result, r.result) << r.e;
    }
}

TEST(Manager, FailedLocationAnswersTheWholePage) {
    CDoPDoc mgr;
    // 3 pixels wide at 300 dpi: nothing is left of it at 50 dpi.
    DocRequest narrow(3, 600, 300);
    uint16_t cc = 0;
    EXPECT_EQ(mgr.GetDocumentLocation(&cc, &narrow.rec, &narrow.gamma), 1);
    EXPECT_EQ(cc, 10);
    EXPECT_EQ(narrow.rec.lResult, -1);
    // The whole-page answer is in the caller's pixels, not in those of the 50 dpi image.
    EXPECT_EQ(narrow.rec.LocationData.lWidth, 3);
    EXPECT_EQ(narrow.rec.LocationData.lRectHeight, 600);
    EXPECT_EQ(narrow.rec.LocationData.wBitsPerPixel, 8);

    // Sizes no buffer can have: refused before a single pixel is read.
    DocRequest claimed(16, 16, 300);
    // 2^30 rows of 2^20 bytes make 2^50 bytes, a product that a 32-bit long cannot hold. The
    // buffer really has 256 bytes.
    claimed.rec.DetectionData.lHeight = 1L << 30;
    claimed.rec.DetectionData.lBytesPerLine = 1L << 20;
    claimed.rec.DetectionData.lWidth = 1L << 20;
    EXPECT_EQ(mgr.GetDocumentLocation(&cc, &claimed.rec, &claimed.gamma), 1);
    EXPECT_EQ(cc, 10);
    EXPECT_EQ(claimed.rec.LocationData.lHeight, 1L << 30);

    // A front side rotated by 90 degrees or more would index outside the
    // rotation's projections: refused, whole page.
    const TW_FIX32 angles[] = {{1, 37408}, {2, 0}, {-2, 0}, {-32768, 0}};
    // Angles are in radians: 1 + 37408 / 65536 is about 1.57080, just over a quarter turn. The
    // last entry is the lowest whole part a signed 16-bit field can hold.
    for (const TW_FIX32 &a : angles) {
        DocRequest r(200, 300, 100, 103);
        r.rec.wUseLocation = 1;
        r.rec.LocationData.lWidth = r.rec.LocationData.lHeight = 50;
        r.rec.LocationData.lRectWidth = r.rec.LocationData.lRectHeight = 50;
        r.rec.LocationData.fixAngle = a;
        // A bright 120 x 200 sheet on the 103 backing, so that the page is not an empty one.
        for (long y = 50; y < 250; ++y)
            for (long x = 40; x < 160; ++x) r.pixels[size_t(y * 200 + x)] = 235;
        EXPECT_EQ(mgr.GetDocumentLocation(&cc, &r.rec, &r.gamma), 1) << a.Whole;
        EXPECT_EQ(cc, 10);
        // The given location of 50 x 50 is replaced here, unlike in a request refused for a
        // missing size, where it stays as it was.
        EXPECT_EQ(r.rec.LocationData.lWidth, 200);
        EXPECT_EQ(r.rec.LocationData.lHeight, 300);
        EXPECT_EQ(r.rec.LocationData.fixAngle.Whole, 0);
    }
}

TEST(Manager, RefusedRequestsOfTheOtherOperations) {
    CDoPDoc mgr;
    std::vector<unsigned char> px(30 * 10, 0);
    TWKQ_DETECTIONDATA d;
    std::memset(&d, 0, sizeof d);
    d.pImage = px.data();
    d.wDataType = 0;
    d.lWidth = 10;
    d.lHeight = 10;
    d.lBytesPerLine = 30;
    d.lResolution = 100;
    uint16_t cc = 0;

    TWKQ_BLANKPAGE blank;
    std::memset(&blank, 0, sizeof blank);
    blank.DetectionData = d;
    // Marker value: a refusal sets the result to -1 but must leave the blank verdict as the caller
    // had it.
    blank.wBlank = 7;
    blank.lLevel = 9;
    EXPECT_EQ(mgr.JudgeBlankPageSkip(&cc, &blank), 1);
    EXPECT_EQ(cc, 10);
    EXPECT_EQ(blank.lResult, -1);
    EXPECT_EQ(blank.wBlank, 7);

    TWKQ_HOLECLEARNESS hole;
    std::memset(&hole, 0, sizeof hole);
    hole.DetectionData = d;
    // All the records share this pixel buffer, so the marked byte shows whether the refused call
    // altered the page.
    px[5] = 44;
    EXPECT_EQ(mgr.PunchedHoleClearness(&cc, &hole, nullptr), 1);
    EXPECT_EQ(cc, 10);
    EXPECT_EQ(px[5], 44);

    TWKQ_JUDGEIMAGETYPE type;
    std::memset(&type, 0, sizeof type);
    type.DetectionData = d;
    type.DetectionData.wDataType = 3;  // only colour pages are judged
    EXPECT_EQ(mgr.JudgeImageType(&cc, &type), 1);
    EXPECT_EQ(cc, 10);
    EXPECT_EQ(type.lResult, -1);
}

}  // namespace
