/*
 * Checks record copying, the unset-point rule and who owns an image's pixels. An image either owns
 * a buffer allocated by CreateImageDataMem or borrows one handed over through SetData or the
 * constructor, and m_bOwns tells the two apart.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "AnalysisRecords.h"

namespace {

TEST(LocationData, CopyOutKeepsTheCallersLabelAndReserved) {
    LOCATION_DATA from{0.25, 9, 1, 2, 3, 4, 5, 6, 7, 8, 99};
    // The label 41 and reserved 42 differ from the source's 9 and 99, so an overwrite of either
    // would show.
    LOCATION_DATA to{0, 41, 0, 0, 0, 0, 0, 0, 0, 0, 42};
    CopyLocationOut(to, from);
    EXPECT_EQ(to.dAngle, 0.25);
    EXPECT_EQ(to.lLabel, 41);
    EXPECT_EQ(to.lReserved, 42);
    EXPECT_EQ(to.lTop, 1);
    EXPECT_EQ(to.lOffsetY, 8);
}

TEST(Point32, SetWhenEitherCoordinateDiffers) {
    EXPECT_TRUE(IsPointSet(POINT32{-1, 5}));
    EXPECT_TRUE(IsPointSet(POINT32{0, -1}));
    EXPECT_FALSE(IsPointSet(POINT32{-1, -1}));
}

TEST(CImageData, CreateRefusesAnythingButALabelImage) {
    struct Case {
        short type;
        long width, height;
    } refused[] = {{0, 10, 10}, {5, 0, 10}, {5, 10, 0}, {5, -3, 4}, {2, 1, 1}};
    for (const Case &c : refused) {
        CImageData image;
        // A valid buffer comes first, so the refused call must also clear the earlier state.
        ASSERT_EQ(image.CreateImageDataMem(5, 4, 4, 50, 0), IPC_SUCCESS);
        EXPECT_EQ(image.CreateImageDataMem(c.type, c.width, c.height, 50, 0), IPC_BAD_PARAMETER);
        EXPECT_FALSE(image.m_bOwns);
        EXPECT_EQ(image.GetDataAddress(), nullptr);
        EXPECT_EQ(image.m_lWidth, 0);
        EXPECT_EQ(image.m_wType, 0);
    }
}

TEST(CImageData, LabelImageGeometry) {
    CImageData image;
    ASSERT_EQ(image.CreateImageDataMem(5, 5000, 10, 50, 0), IPC_SUCCESS);
    // One label is an 8-byte long: 5000 * 8 = 40000.
    EXPECT_EQ(image.m_lBytesPerLine, 40000);
    EXPECT_EQ(image.m_wType, 5);
    EXPECT_TRUE(image.m_bOwns);
    static_cast<long *>(image.GetDataAddress())[5000 * 10 - 1] = 7;  // the whole buffer is there
}

TEST(CImageData, OversizedLabelImageIsOutOfMemory) {
    CImageData image;
    // 2^40 * 2^30 is 2^70 pixels, which wraps to 0 in 64 bits, so an unchecked product would look
    // tiny.
    EXPECT_EQ(image.CreateImageDataMem(5, 1L << 40, 1L << 30, 50, 0), IPC_NO_MEMORY);
    EXPECT_FALSE(image.m_bOwns);
}

TEST(CImageData, SetDataReleasesAnOwnedBufferAndWraps) {
    CImageData image;
    ASSERT_EQ(image.CreateImageDataMem(5, 8, 8, 50, 0), IPC_SUCCESS);
    // Two rows of 12 bytes on the stack, which neither image may free.
    unsigned char pixels[3 * 4 * 2];
    image.SetData(1, pixels, 4, 2, 75, 12, 0);  // the leak checker sees the old buffer freed
    EXPECT_FALSE(image.m_bOwns);
    EXPECT_EQ(image.GetDataAddress(), pixels);
    EXPECT_EQ(image.m_wType, 1);
    EXPECT_EQ(image.m_lBytesPerLine, 12);
    CImageData wrapped(0, pixels, 4, 2, 75, 12, 0);
    EXPECT_FALSE(wrapped.m_bOwns);
    EXPECT_EQ(wrapped.m_lResolution, 75);
}

}  // namespace
