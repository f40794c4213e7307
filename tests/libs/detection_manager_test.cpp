// Image detection of a first-generation model driven through the DTR_*
// functions: the stand-in first-generation library answers the analysis
// steps from a script, so the manager's order of calls, its conversions and
// the detection array can be checked on their own.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LibsTestSupport.h"
#include "StandInScript.h"

namespace {

class DetectionManager : public FreshLibraries {
protected:
    void SetUp() override {
        FreshLibraries::SetUp();
        // The reset empties the script, so it has to come before the answers below; run after
        // them, it would wipe them.
        StandIn_Reset();
        script = StandIn_Script();
        script->holderFound = IPC_HOLDER_RECOGNISE;
        script->location.lLeft = 10;
        script->location.lWidth = script->location.lRectWidth = 30;
        script->location.lHeight = script->location.lRectHeight = 20;
        script->location.dAngle = 0.25;
        // A bit above the low 16 is set on purpose: 0x10001 cut to 16 bits is 1, so the test can
        // tell a cut kind from a whole one.
        script->kind = 0x10001;
        script->rotation = 90;
    }

    // A 300 dpi film preview of 4 x 2 BGR pixels, every byte 100.
    TWKQ_DETECTIMAGEINFO Film(uint16_t lamp, uint16_t holder, int16_t filmType) {
        TWKQ_DETECTIMAGEINFO rec{};
        // The record points at the fixture's pixels and holds no copy. The stride is 4 pixels * 3
        // bytes = 12.
        rec.DetectionData = {pixels.data(), 1, {}, 4, 2, 12, 300};
        rec.dwModelID = 13;
        rec.wUnitType = 3;
        rec.wPathUnitType = 3;
        rec.wLampType = lamp;
        rec.wHolderType = holder;
        rec.wLightPath = 1;
        rec.wFilmSize2 = 6;
        rec.sFilmType = filmType;
        return rec;
    }

    std::vector<uint8_t> pixels = std::vector<uint8_t>(4 * 2 * 3, 100);
    const double gamma[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    StandInScript *script = nullptr;
};

TEST_F(DetectionManager, RecognisedHolderIsReportedAfterInitialisingWithRecognition) {
    // Holder type 0 in the record asks for recognition. The holder found goes back into the record
    // as 2, while the initialisation is still given the recognise value.
    script->holderFound = IPC_HOLDER_35MM_STRIP;
    script->initFilmType = 3;
    // For film the frame total is the sum of the two lists, here 1 + 1 = 2; the script's own count
    // stays 0.
    script->list0 = 1;
    script->list1 = 1;
    TWKQ_DETECTIMAGEINFO rec = Film(1, 0, 2);
    // 99 is a value no success leaves behind, so a later 0 proves that the call wrote it.
    uint16_t cc = 99;
    long count = 0;
    ASSERT_EQ(DTR_DetectImageInfo(&cc, &rec, gamma, &count), 0);
    EXPECT_EQ(cc, 0);
    EXPECT_EQ(rec.lResult, 0);
    EXPECT_EQ(script->holderCalls, 1);
    EXPECT_EQ(script->initHolder, IPC_HOLDER_RECOGNISE);
    EXPECT_EQ(script->initSource, DOCUMENT_SOURCE_POSITIVE);  // lamp 1
    EXPECT_EQ(script->initOption, 3);                         // the unit type
    EXPECT_EQ(rec.wHolderType, 2);
    EXPECT_EQ(rec.sFilmType, 2);
    EXPECT_EQ(script->countFilmType, 3);  // positive
    EXPECT_EQ(pixels[0], 100);            // no negative simulation for a positive
    ASSERT_EQ(count, 2);
    EXPECT_EQ(script->infoIndices[0], 1);
    EXPECT_EQ(script->infoIndices[1], 2);
    EXPECT_EQ(script->closeCalls, 1);

    // Two entries are stored, so asking for three is refused. The refusal leaves the array in
    // place, as the next request, for two, succeeds.
    TWKQ_DETECTIONINFO out[3]{};
    EXPECT_EQ(DTR_GetImageLocation(&cc, 3, out), 1);
    EXPECT_EQ(cc, DTR_CC_FAILURE);
    ASSERT_EQ(DTR_GetImageLocation(&cc, 2, out), 0);
    EXPECT_EQ(out[0].LocationData.lTop, 1);
    EXPECT_EQ(out[1].LocationData.lTop, 2);
    EXPECT_EQ(out[1].LocationData.lLeft, 10);
    EXPECT_EQ(out[1].LocationData.lRectWidth, 30);
    EXPECT_EQ(out[1].LocationData.wBitsPerPixel, 24);
    EXPECT_NEAR(out[1].LocationData.fixAngle.Whole + out[1].LocationData.fixAngle.Frac / 65536.0, 0.25, 1e-4);
    EXPECT_EQ(out[1].wImageKind, 1);  // the low 16 bits of the kind
    EXPECT_EQ(out[1].wRotation, 90);
    // The array was handed out once.
    EXPECT_EQ(DTR_GetImageLocation(&cc, 2, out), 1);
}

// Holder type 2 is already known, so recognition is skipped. Film type 1 from the initialisation
// makes the later queries use the negative source, though lamp 1 alone means positive.
TEST_F(DetectionManager, ColourNegativeIsSimulatedBeforeTheFramesAreCounted) {
    script->initFilmType = 1;
    script->list0 = 1;
    TWKQ_DETECTIMAGEINFO rec = Film(1, 2, 0);
    uint16_t cc = 99;
    long count = 0;
    ASSERT_EQ(DTR_DetectImageInfo(&cc, &rec, gamma, &count), 0);
    EXPECT_EQ(script->holderCalls, 0);
    EXPECT_EQ(script->initHolder, IPC_HOLDER_35MM_STRIP);
    EXPECT_EQ(script->initFilmSize, IPC_FILMSIZE_STRIP_OR_MOUNT);
    // BGR: blue trunc(100 * 1.841 + 0.421 + 0.5) = 185, green
    // trunc(100 * 1.47 + 0.235 + 0.5) = 147, red 100.
    EXPECT_EQ(script->firstPixelAtCount[0], 185);
    // These bytes were captured during the count call, so they prove the order of the steps as
    // well as the arithmetic.
    EXPECT_EQ(script->firstPixelAtCount[1], 147);
    EXPECT_EQ(script->firstPixelAtCount[2], 100);
    EXPECT_EQ(script->infoSource, DOCUMENT_SOURCE_NEGATIVE);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(rec.sFilmType, 0);
}

// Finding nothing is still a successful call: it returns 0 and tells the outcome through lResult.
// The count starts at 5 to show that it is overwritten.
TEST_F(DetectionManager, NoFrameFoundIsResultTwoWithNothingStored) {
    TWKQ_DETECTIMAGEINFO rec = Film(2, 2, 2);
    uint16_t cc = 99;
    long count = 5;
    ASSERT_EQ(DTR_DetectImageInfo(&cc, &rec, gamma, &count), 0);
    EXPECT_EQ(rec.lResult, 2);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(script->infoCalls, 0);
    EXPECT_EQ(script->closeCalls, 1);
    EXPECT_EQ(script->initSource, DOCUMENT_SOURCE_NEGATIVE);  // lamp 2
    TWKQ_DETECTIONINFO out[1]{};
    EXPECT_EQ(DTR_GetImageLocation(&cc, 0, out), 1);
}

TEST_F(DetectionManager, FailedInitialisationIsMappedAndClosed) {
    script->initResult = IPC_BAD_PARAMETER;
    TWKQ_DETECTIMAGEINFO rec = Film(1, 2, 2);
    uint16_t cc = 99;
    long count = 5;
    EXPECT_EQ(DTR_DetectImageInfo(&cc, &rec, gamma, &count), 1);
    EXPECT_EQ(cc, DTR_CC_BAD_VALUE);
    EXPECT_EQ(rec.lResult, -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(script->countCalls, 0);
    // The close is expected even though the initialisation failed.
    EXPECT_EQ(script->closeCalls, 1);
}

// Only the first `queries` entries of `queried` are compared; the rest is padding.
struct ReflectiveCase {
    const char *name;
    ImgFilmType pageType;
    long count;
    int16_t filmTypeAfter;
    long queried[2];
    int queries;
};

TEST_F(DetectionManager, ReflectivePreviewQueriesPhotosOrTheWholePage) {
    const ReflectiveCase cases[] = {
        {"photo page", 1, 2, 1, {1, 2}, 2},
        // Whatever count the analysis gives, a page that is not a photo page
        // reads out image 0 only.
        {"text page", 3, 2, 2, {0, 0}, 1},
    };
    for (const ReflectiveCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own reset, or the counters would add up: the text page would see 2 +
        // 1 = 3 queries instead of 1.
        SetUp();
        script->pageType = c.pageType;
        script->count = c.count;
        std::vector<uint8_t> preview(6 * 5 * 3, 50);
        TWKQ_DETECTIMAGEINFO rec{};
        rec.DetectionData = {preview.data(), 1, {}, 6, 5, 18, 50};
        rec.dwModelID = 13;
        rec.wHolderType = 1;
        // Neither case expects -1 back, so a film type left unwritten would fail.
        rec.sFilmType = -1;
        uint16_t cc = 99;
        long count = 0;
        ASSERT_EQ(DTR_DetectImageInfo(&cc, &rec, nullptr, &count), 0);
        EXPECT_EQ(script->initSource, DOCUMENT_SOURCE_REFLECTIVE);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(rec.sFilmType, c.filmTypeAfter);
        ASSERT_EQ(script->infoCalls, c.queries);
        for (int i = 0; i < c.queries; ++i) EXPECT_EQ(script->infoIndices[i], c.queried[i]);
        // Sized by the reported count, not the queries made: the text page stores two entries but
        // fills one.
        std::vector<TWKQ_DETECTIONINFO> out(static_cast<size_t>(c.count));
        ASSERT_EQ(DTR_GetImageLocation(&cc, c.count, out.data()), 0);
        EXPECT_EQ(out[0].LocationData.lTop, c.queried[0]);
        // Entries beyond the one queried stay zero.
        if (c.queries == 1) {
            // A filled entry would show the scripted width of 30.
            EXPECT_EQ(out[1].LocationData.lWidth, 0);
        }
    }
}

}  // namespace
