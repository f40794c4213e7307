// The IPC_* family's own rules: holder and film-size checks, the analysis
// object's lifetime, queries without an object, the holder override, and
// the transparency-unit size classes.

#include <gtest/gtest.h>

#include <climits>

#include <vector>

#include "IPCClass.h"
#include "IpcExports.h"

namespace {

// Builds an evenly grey image, three bytes per pixel and no padding between rows. The record
// points into the caller's vector, so that vector must outlive it and must not be resized
// meanwhile. The tests share the global g_pIPCClass: those that call IPC_Initialize end with
// IPC_Close, and the queries that need the global empty come after them.
PREVIEW_DATA Preview(std::vector<uint8_t> &pixels, long width, long height, long dpi) {
    pixels.assign(static_cast<size_t>(width * height * 3), 128);
    PREVIEW_DATA p{};
    p.pImage = pixels.data();
    p.lWidth = width;
    p.lHeight = height;
    p.lBytesPerLine = width * 3;
    p.lResolution = dpi;
    return p;
}

TEST(IpcInitialize, HolderAndSizeChecksRefuseBeforeAnyAnalysis) {
    std::vector<uint8_t> pixels;
    PREVIEW_DATA preview = Preview(pixels, 40, 30, 300);
    struct Case {
        DOCUMENT_SOURCE source;
        IPC_HolderId holder;
        IPC_FilmSize size;
    } const refused[] = {
        {DOCUMENT_SOURCE_POSITIVE, IPC_HOLDER_120_FILM, IPC_FILMSIZE_NONE},
        {DOCUMENT_SOURCE_POSITIVE, IPC_HOLDER_REFLECTIVE, IPC_FILMSIZE_NONE},
        {DOCUMENT_SOURCE_REFLECTIVE, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_STRIP_OR_MOUNT},
        {DOCUMENT_SOURCE_NEGATIVE, IPC_HOLDER_4X5_INCH, IPC_FILMSIZE_120_2},
    };
    // No IPC_Close runs between the cases, so from the second on IPC_Initialize meets the object
    // the case before left behind.
    for (const Case &c : refused) {
        short filmType = -1;
        EXPECT_EQ(IPC_Initialize(&preview, c.source, &filmType, 149, c.holder, c.size, 0), IPC_BAD_PARAMETER)
            << "holder " << c.holder << " size " << c.size;
        // The object stays after a failed initialisation until IPC_Close.
        EXPECT_NE(g_pIPCClass, nullptr);
    }
    // The first close releases the object and clears the global pointer; the second finds nothing
    // to release and still succeeds.
    EXPECT_EQ(IPC_Close(), IPC_SUCCESS);
    EXPECT_EQ(g_pIPCClass, nullptr);
    EXPECT_EQ(IPC_Close(), IPC_SUCCESS);
}

TEST(IpcInitialize, FilmPreviewWithoutResolutionIsRefused) {
    std::vector<uint8_t> pixels;
    PREVIEW_DATA preview = Preview(pixels, 40, 30, 0);
    short filmType = -1;
    EXPECT_EQ(IPC_Initialize(&preview, DOCUMENT_SOURCE_NEGATIVE, &filmType, 149, IPC_HOLDER_35MM_STRIP,
                             IPC_FILMSIZE_STRIP_OR_MOUNT, 0),
              IPC_BAD_PARAMETER);
    EXPECT_EQ(IPC_Initialize(nullptr, DOCUMENT_SOURCE_REFLECTIVE, &filmType, 149, IPC_HOLDER_RECOGNISE,
                             IPC_FILMSIZE_NONE, 0),
              IPC_BAD_PARAMETER);
    // Needed even after two refusals: a left-over object would trip the ASSERT on g_pIPCClass in
    // the next test.
    IPC_Close();
}

TEST(IpcQueries, WithoutAnObjectAnswerBadParameter) {
    ASSERT_EQ(g_pIPCClass, nullptr);
    IMAGE_DATA_INFO info{};
    // Starting at 90 shows that the refusal itself writes 0, so the caller is not left with a
    // stale rotation.
    long rotation = 90;
    EXPECT_EQ(IPC_GetImageInfoEx(DOCUMENT_SOURCE_REFLECTIVE, 1, &info, 0, 0, &rotation), IPC_BAD_PARAMETER);
    EXPECT_EQ(rotation, 0);
    rotation = 90;
    EXPECT_EQ(IPC_GetImageInfoEx(DOCUMENT_SOURCE_REFLECTIVE, -1, &info, 0, 0, &rotation), IPC_BAD_PARAMETER);
    EXPECT_EQ(rotation, 0);
    EXPECT_EQ(IPC_GetImageInfoEx(DOCUMENT_SOURCE_REFLECTIVE, 1, &info, 0, 0, nullptr), IPC_BAD_PARAMETER);
    short filmType = 0;
    ImgFilmType pageType = 0;
    long count = 0, l0 = 0, l1 = 0;
    EXPECT_EQ(IPC_GetImageCountEx(nullptr, &filmType, &pageType, &count, &l0, &l1), IPC_BAD_PARAMETER);
}

TEST(IpcHolder, OnlyOptionFourOnFilmAsksForRecognition) {
    std::vector<uint8_t> pixels;
    PREVIEW_DATA preview = Preview(pixels, 40, 30, 300);
    IPC_HolderId holder = IPC_HOLDER_RECOGNISE;
    EXPECT_EQ(IPC_GetHolderID(&preview, DOCUMENT_SOURCE_POSITIVE, 149, 3, &holder), IPC_SUCCESS);
    EXPECT_EQ(holder, IPC_HOLDER_RECOGNISE);
    holder = IPC_HOLDER_SLIDE_MOUNT;
    // Each call starts from a different holder and must hand it back unchanged with success, under
    // option 3 and option 4 alike.
    EXPECT_EQ(IPC_GetHolderID(&preview, DOCUMENT_SOURCE_POSITIVE, 149, 4, &holder), IPC_SUCCESS);
    EXPECT_EQ(holder, IPC_HOLDER_SLIDE_MOUNT);
}

TEST(IpcDocumentType, OneShotChecksThatNeedNoAnalysis) {
    DETECT_DATA data{};
    int found = 7;
    DOCUMENT_SOURCE source = DOCUMENT_SOURCE_NEGATIVE;
    short kind = 0;
    EXPECT_EQ(IPC_JudgeNegaPosiEx(nullptr, &source, &kind), IPC_BAD_PARAMETER);
    // The transparency pattern is a resource this package never has.
    EXPECT_EQ(IPC_DetectDocumentType(&data, 0, 149, &found), IPC_NO_MEMORY);
    EXPECT_EQ(found, 0);
    found = 7;
    EXPECT_EQ(IPC_DetectDocumentType(&data, 3, 149, &found), IPC_BAD_PARAMETER);
    // Models without a holder-search set find nothing and succeed.
    found = 7;
    EXPECT_EQ(IPC_ContainsHolderEx(&data, 149, &found), IPC_SUCCESS);
    EXPECT_EQ(found, 0);
    // Zero could pass for a real index, so the refusal has to overwrite it with 0xFFFF.
    uint16_t index = 0;
    EXPECT_EQ(IPC_DetectDocumentTypeEx(&data, 2, 149, &found, &index), IPC_BAD_PARAMETER);
    EXPECT_EQ(index, 0xFFFF);
}

TEST(IpcSizeRules, AreaClassAndOption) {
    // The same 4 by 5 size gives 2, 100, 1, 3 or 100 depending on the first argument; for 31,
    // swapping the sides changes nothing.
    EXPECT_EQ(IPCClass::GetImgSize(31, 4.0, 5.0), 2);
    EXPECT_EQ(IPCClass::GetImgSize(31, 5.0, 4.0), 2);
    EXPECT_EQ(IPCClass::GetImgSize(31, 4.0, 6.0), 4);
    EXPECT_EQ(IPCClass::GetImgSize(85, 4.0, 5.0), 100);
    EXPECT_EQ(IPCClass::GetImgSize(13, 4.0, 5.0), 1);
    EXPECT_EQ(IPCClass::GetImgSize(84, 4.0, 5.0), 3);
    EXPECT_EQ(IPCClass::GetImgSize(30, 4.0, 5.0), 100);
    PREVIEW_DATA p{};
    p.lResolution = 300;
    // The limit is 39 / 25.4 * 300 = 460.6 pixels, so 461 is wider and gives 4 while 460 gives 5.
    p.lWidth = 461;
    EXPECT_EQ(IPCClass::GetOptionType(p), 4);
    p.lWidth = 460;
    EXPECT_EQ(IPCClass::GetOptionType(p), 5);
    // Resolutions whose 39 mm lie beyond any width: wider than every page,
    // or (negative) narrower than an empty one.
    p.lResolution = LONG_MAX;
    // 39 / 25.4 is about 1.54, so the limit exceeds what a long can hold; narrowing it to long
    // before comparing would break this case.
    p.lWidth = LONG_MAX - 1;
    EXPECT_EQ(IPCClass::GetOptionType(p), 5);
    p.lResolution = LONG_MIN;
    p.lWidth = 0;
    EXPECT_EQ(IPCClass::GetOptionType(p), 4);
    EXPECT_EQ(IPCClass::GetInitAreaClass(4.0, 9.0), 3);
    EXPECT_EQ(IPCClass::GetInitAreaClass(8.5, 11.7), 0);
    EXPECT_EQ(IPCClass::GetInitAreaClass(1.9, 1.75), 5);
}

TEST(IpcUtilities, UpsideDownSwapsRows) {
    // An odd number of rows leaves the middle one in place, and the bytes inside a row keep their
    // order.
    uint8_t rows[3][2] = {{1, 2}, {3, 4}, {5, 6}};
    ASSERT_EQ(UpsideDown(&rows[0][0], 2, 3), 1);
    EXPECT_EQ(rows[0][0], 5);
    EXPECT_EQ(rows[1][1], 4);
    EXPECT_EQ(rows[2][1], 2);
}

TEST(IpcUtilities, FindFileNameWritesOnlyWithinTheBuffer) {
    // The name takes 11 of the 12 bytes with its terminator; three more digits would need 14, so
    // the call fails and leaves the text as it was.
    char small[12] = "/tmp/a.bmp";
    EXPECT_EQ(FindFileName(small, sizeof small, 0), 0);
    EXPECT_STREQ(small, "/tmp/a.bmp");
    char roomy[64] = "/nonexistent-dir/a.bmp";
    ASSERT_EQ(FindFileName(roomy, sizeof roomy, 5), 1);
    EXPECT_STREQ(roomy, "/nonexistent-dir/a005.bmp");
}

}  // namespace
