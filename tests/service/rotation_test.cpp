// The rotations of the skew-only operation on small drawn bitmaps, in a
// process linked like kvdip (the deskew object comes from libkvdtr).
#include <gtest/gtest.h>

#include <cstring>

#include "DeskewImage.h"
#include "DetectionWrappers.h"
#include "DibHeader.h"
#include "LocateAndDeskew.h"

namespace {

TW_IMAGEINFO grey_info(long width, long height) {
    return page_image_info(uint64_t(width), uint64_t(height), 200, 200, 1, 8, 1);
}

// Dark pixels in a grey bitmap.
long dark_pixels(CNativeImageEx &image, long width, long height) {
    const uint64_t stride = row_bytes(uint64_t(width), 8, true);
    BYTE *bits = image.Bits();
    long n = 0;
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) n += bits[uint64_t(y) * stride + uint64_t(x)] < 128;
    image.Unlock();
    return n;
}

TEST(Rotation, AWideLowPageKeepsItsContentOnTheCanvas) {
    // 2000 x 100 turned by 8 degrees: W cos + H sin is below W, so a canvas
    // sized by that alone could not hold the page.
    const long W = 2000, H = 100;
    const TW_IMAGEINFO info = grey_info(W, H);
    CNativeImageEx image;
    ASSERT_TRUE(image.CreateWithBits(info, 2, false));
    const uint64_t stride = row_bytes(W, 8, true);
    BYTE *bits = image.Bits();
    std::memset(bits, 255, stride * H);
    for (long y = 45; y < 55; ++y) std::memset(bits + uint64_t(y) * stride + 900, 0, 200);  // a 200 x 10 bar
    image.Unlock();
    const long before = dark_pixels(image, W, H);

    g_hInst = LoadLibrary(nullptr);
    ASSERT_NE(g_hInst, nullptr);
    rotate_through_library(image, info, 2, 8.0);
    FreeLibrary(g_hInst);
    g_hInst = nullptr;

    const long after = dark_pixels(image, W, H);
    EXPECT_GT(after, before * 8 / 10) << "the bar came back";
    EXPECT_LT(after, before * 12 / 10);
}

TEST(Rotation, TooSmallASourceRotatesToWhite) {
    TW_IMAGEINFO info = page_image_info(1, 1, 200, 200, 3, 8, 2);
    CNativeImageEx image;
    ASSERT_TRUE(image.CreateWithBits(info, 7, false));
    std::memset(image.Bits(), 0, 4);
    image.Unlock();
    HGLOBAL rotated = rotate_dib(image.Handle(), false, 5.0);
    ASSERT_NE(rotated, nullptr);
    const BYTE *pixel = DibFindBits(rotated);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 255);
    GlobalFree(rotated);
}

}  // namespace
