// Callers' records that the DTR_* functions must refuse without touching
// memory they do not own: a film request without its gamma table, a
// missing or mis-sized location array, a negative image index, a missing
// record, a null condition-code pointer; and the hardware-data check of
// film requests.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "LibsTestSupport.h"

namespace {

using CallerRecords = FreshLibraries;

// A 300 dpi film preview of 8 x 4 BGR pixels on the 35 mm strip holder.
struct FilmRequest {
    // 8 * 4 * 3 = 96 bytes, initialised before the constructor body takes their address. The
    // record points into this vector's buffer, so a copied FilmRequest would still point at the
    // original's pixels.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(8 * 4 * 3, 90);
    TWKQ_DETECTIMAGEINFO rec{};
    explicit FilmRequest(unsigned long model) {
        rec.DetectionData.pImage = pixels.data();
        rec.DetectionData.wDataType = 1;
        rec.DetectionData.lWidth = 8;
        rec.DetectionData.lHeight = 4;
        // 8 pixels * 3 bytes = 24, so the rows carry no padding.
        rec.DetectionData.lBytesPerLine = 24;
        rec.DetectionData.lResolution = 300;
        rec.dwModelID = model;
        rec.wUnitType = 3;
        rec.wPathUnitType = 3;
        rec.wLampType = 1;
        rec.wHolderType = 2;
        rec.wLightPath = 1;
        rec.wFilmSize2 = 6;
        rec.sFilmType = 0;
    }
};

// The null gamma argument is the defect under test. The refusal must mark the record with -1 and
// leave the caller's pixels as they were, hence the copy taken before the call.
TEST_F(CallerRecords, FilmRequestWithoutGammaIsRefused) {
    FilmRequest film(13);
    const std::vector<uint8_t> before = film.pixels;
    uint16_t cc = 99;
    long count = 7;
    EXPECT_EQ(DTR_DetectImageInfo(&cc, &film.rec, nullptr, &count), 1);
    EXPECT_EQ(cc, DTR_CC_BAD_VALUE);
    EXPECT_EQ(film.rec.lResult, -1);
    EXPECT_EQ(film.pixels, before);
}

// This request does carry a gamma table, so the refusal has another cause than in the test above,
// and the condition code tells the two apart. The record's result also differs: it stays 0 here,
// where the missing gamma table sets -1.
TEST_F(CallerRecords, FilmRequestAfterAFailedHardwareDataLoadNeedsTheData) {
    // The test program's hardware-data directory is empty: the load fails.
    FilmRequest film(149);
    // Ones at indices 0, 4 and 8 make an identity matrix when the nine values are read as three
    // rows of three.
    const double gamma[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    uint16_t cc = 99;
    long count = 7;
    EXPECT_EQ(DTR_DetectImageInfo(&cc, &film.rec, gamma, &count), 1);
    EXPECT_EQ(cc, DTR_CC_NO_LIBRARY_OR_DATA);
    EXPECT_EQ(film.rec.lResult, 0);
    // Initialising the model itself did not fail: the managers exist.
    EXPECT_NE(DtrMgr(), nullptr);
}

TEST_F(CallerRecords, LocationArrayMissingOrOfAnotherSize) {
    uint16_t cc = 99;
    // Initialising first means the managers exist, so the failures below come from the array
    // arguments and not from a missing model.
    ASSERT_EQ(DTR_Initialize(&cc, 13), 0);
    EXPECT_EQ(DTR_GetImageLocation(&cc, 1, nullptr), 1);
    EXPECT_EQ(cc, DTR_CC_FAILURE);
    TWKQ_DETECTIONINFO out[2]{};
    // The 5 is a marker. Expecting 0 afterwards shows that the first record is cleared even though
    // the count of -1 is refused.
    out[0].lResult = 5;
    EXPECT_EQ(DTR_GetImageLocation(&cc, -1, out), 1);
    EXPECT_EQ(cc, DTR_CC_FAILURE);
    EXPECT_EQ(out[0].lResult, 0);
}

TEST_F(CallerRecords, NegativeImageIndexIsRefused) {
    // The query is fetched by name and called directly, so the index check is tested in the
    // library's own entry point, without a DTR_* function in front of it. FreeLibrary at the end
    // balances this load.
    HMODULE self = LoadLibrary("KVDTR.DLL");
    auto query = reinterpret_cast<PFN_IPC_GetImageInfoEx>(GetProcAddress(self, "IPC_GetImageInfoEx"));
    ASSERT_NE(query, nullptr);
    IMAGE_DATA_INFO info{};
    // Starting at 90 makes the expected 0 meaningful: the rotation output is reset even when the
    // index is refused.
    long rotation = 90;
    EXPECT_EQ(query(DOCUMENT_SOURCE_REFLECTIVE, -1, &info, 0, 0, &rotation), IPC_BAD_PARAMETER);
    EXPECT_EQ(rotation, 0);
    FreeLibrary(self);
}

TEST_F(CallerRecords, MissingRecordsAreRefused) {
    uint16_t cc = 99;
    long count = 0;
    EXPECT_EQ(DTR_DetectImageInfo(&cc, nullptr, nullptr, &count), 1);
    EXPECT_EQ(cc, DTR_CC_BAD_VALUE);
    EXPECT_EQ(DTR_AutoLocate(&cc, nullptr), 1);
    EXPECT_EQ(DTR_CalcMargin(&cc, nullptr, 0, 0), 1);
    EXPECT_EQ(DTR_DetectFilmHolder(&cc, nullptr), 1);
    EXPECT_EQ(DTR_GetDocumentLocation(&cc, nullptr, nullptr), 1);
    EXPECT_EQ(DTR_JudgeBlankPage(&cc, nullptr), 1);
    EXPECT_EQ(DTR_PunchedHoleClearness(&cc, nullptr, nullptr), 1);
    EXPECT_EQ(DTR_JudgeImageType(&cc, nullptr), 1);
    EXPECT_EQ(cc, DTR_CC_BAD_VALUE);
    // The model id travels inside the record, so a missing record gives nothing to initialise
    // with. The id must still be 0, its value before the first successful call.
    EXPECT_EQ(ModelID(), 0u);
}

TEST_F(CallerRecords, ReflectiveRequestOfDataTypeZeroIsRefused) {
    std::vector<uint8_t> pixels(8 * 4 * 3, 90);
    TWKQ_DETECTIMAGEINFO rec{};
    // The second value is the data type, and its 0 is what this test is about. The rest describes
    // a consistent image of 8 x 4 pixels with 24 bytes a line at 50 dpi.
    rec.DetectionData = {pixels.data(), 0, {}, 8, 4, 24, 50};
    rec.dwModelID = 149;
    rec.wHolderType = 1;
    uint16_t cc = 99;
    // A nonzero start shows that the refusal resets the count to 0, so a caller looping over it
    // finds no images.
    long count = 3;
    EXPECT_EQ(DTR_DetectImageInfo(&cc, &rec, nullptr, &count), 1);
    EXPECT_EQ(cc, DTR_CC_BAD_VALUE);
    EXPECT_EQ(rec.lResult, -1);
    EXPECT_EQ(count, 0);
}

TEST_F(CallerRecords, PageRequestFailingItsChecksIsRefusedWithTen) {
    std::vector<uint8_t> pixels(100 * 100, 200);
    TWKQ_HOLECLEARNESS rec{};
    rec.lMode = 2;
    rec.dwModelID = 149;
    // One byte a pixel: 100 pixels take 100 bytes a line, and 100 lines fill the 10000-byte buffer
    // exactly. The image record therefore agrees with its memory.
    rec.DetectionData = {pixels.data(), 3, {}, 100, 100, 100, 200};
    TWKQ_GAMMASTRUCT gamma{};
    uint16_t cc = 99;
    EXPECT_EQ(DTR_PunchedHoleClearness(&cc, &rec, &gamma), 1);
    EXPECT_EQ(cc, DTR_CC_BAD_VALUE);
    EXPECT_EQ(rec.lResult, -1);
    EXPECT_EQ(pixels[0], 200);
}

// With no place to store a condition code, the return value is the only report left. The records
// carry a model id and are otherwise zeroed, so their image pointers are null.
TEST_F(CallerRecords, EveryFunctionAcceptsANullConditionCode) {
    std::vector<uint8_t> pixels(8 * 4 * 3, 90);
    TWKQ_DETECTIMAGEINFO detect{};
    detect.dwModelID = 149;
    TWKQ_AUTOLOCATE autoLocate{};
    autoLocate.dwModelID = 149;
    TWKQ_CALCMARGIN margin{};
    margin.dwModelID = 149;
    TWKQ_DETECTFILMHOLDER holder{};
    holder.dwModelID = 149;
    TWKQ_DOCLOTATION doc{};
    doc.dwModelID = 149;
    TWKQ_BLANKPAGE blank{};
    blank.dwModelID = 149;
    TWKQ_HOLECLEARNESS hole{};
    hole.dwModelID = 149;
    TWKQ_JUDGEIMAGETYPE type{};
    type.dwModelID = 149;
    TWKQ_DETECTIONINFO info[1]{};
    // The list has one element, while the call below announces two. The refusal has to come before
    // anything is written, or the second entry would land past the array.
    TW_FIX32 list[1]{};
    unsigned long n = 0;
    long count = 0;
    TWKQ_LOCATIONDATA loc = UprightLocation(0, 0, 0, 0, 8);
    ISkew *skew = nullptr;
    IColReduction *cr = nullptr;
    // The order matters: Initialize runs first, so GetImageLocation, which takes no model id,
    // meets existing managers. The lambdas capture the locals by reference and run while these are
    // in scope. The name beside each call identifies it in a failure message.
    const std::vector<std::pair<const char *, std::function<uint16_t()>>> calls = {
        {"Initialize", [&] { return DTR_Initialize(nullptr, 149); }},
        {"DetectImageInfo", [&] { return DTR_DetectImageInfo(nullptr, &detect, nullptr, &count); }},
        {"GetImageLocation", [&] { return DTR_GetImageLocation(nullptr, 1, info); }},
        {"AutoLocate", [&] { return DTR_AutoLocate(nullptr, &autoLocate); }},
        {"CalcMargin", [&] { return DTR_CalcMargin(nullptr, &margin, 0, 0); }},
        {"DetectFilmHolder", [&] { return DTR_DetectFilmHolder(nullptr, &holder); }},
        {"GetResolutionListNum", [&] { return DTR_GetResolutionListNum(nullptr, 149, 0x8040, &n); }},
        {"GetResolutionList", [&] { return DTR_GetResolutionList(nullptr, 0x8041, 2, list); }},
        {"SkewInit", [&] { return DTR_SkewInit(nullptr, 149, 0, &loc, &skew); }},
        {"ColorSmoothingInit", [&] { return DTR_ColorSmoothingInit(nullptr, 149, 0, 0, 0, 0, 0, &cr); }},
        {"GetDocumentLocation", [&] { return DTR_GetDocumentLocation(nullptr, &doc, nullptr); }},
        {"JudgeBlankPage", [&] { return DTR_JudgeBlankPage(nullptr, &blank); }},
        {"PunchedHoleClearness", [&] { return DTR_PunchedHoleClearness(nullptr, &hole, nullptr); }},
        {"JudgeImageType", [&] { return DTR_JudgeImageType(nullptr, &type); }},
        {"DLL_Check", [&] { return DLL_Check(nullptr, 148, nullptr); }},
    };
    // Every request above but the first and the last is malformed: each
    // must be answered with 1, none may crash.
    for (size_t i = 0; i < calls.size(); ++i) {
        // Each call runs once and its result is kept, because the branches below only choose the
        // expected value: 0 for Initialize and DLL_Check, 1 for the calls between them.
        const uint16_t r = calls[i].second();
        if (i == 0 || i + 1 == calls.size())
            EXPECT_EQ(r, 0) << calls[i].first;
        else
            EXPECT_EQ(r, 1) << calls[i].first;
    }
}

}  // namespace
