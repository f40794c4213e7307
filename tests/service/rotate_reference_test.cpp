// rotate_reference_test.cpp - the skew-only mode's colour rotation against
// the frozen copy of the single-threaded one (tests/service/reference):
// bitmaps from two pixels to a page, angles up to the 25 degrees the mode
// turns, in its own size and enlarged. Every byte of the new bitmap, its
// header and row padding included, must be the one the frozen loop gives.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "DeskewImage.h"
#include "DibHeader.h"
#include "LocateAndDeskew.h"
#include "ReferenceRotateRows.h"

namespace {

struct RotateCase {
    const char *name;
    long width, height;
    double degrees;
    bool enlarge;
};

const RotateCase kRotateCases[] = {
    {"page_m24_9", 1358, 1890, -24.9, false}, {"page_m3", 1358, 1890, -3.0, false},
    {"page_p0_1", 1358, 1890, 0.1, false},    {"page_p2_5", 1358, 1890, 2.5, false},
    {"page_p17", 1358, 1890, 17.0, false},    {"page_p25_enlarged", 1358, 1890, 25.0, true},
    {"wide_low_p8", 2001, 7, 8.0, false},     {"narrow_high_m8", 3, 1001, -8.0, true},
    {"two_by_two_p5", 2, 2, 5.0, false},      {"odd_m0_7_enlarged", 999, 777, -0.7, true},
    {"small_padded_p3", 101, 37, 3.0, false},  {"small_padded_m12", 333, 91, -12.0, false},
};

class RotateAgainstReference : public ::testing::TestWithParam<RotateCase> {};

TEST_P(RotateAgainstReference, GivesTheSameBitmap) {
    const RotateCase &c = GetParam();
    const TW_IMAGEINFO info = page_image_info(uint64_t(c.width), uint64_t(c.height), 150, 150, 3, 8, 2);
    CNativeImageEx image;
    ASSERT_TRUE(image.CreateWithBits(info, 7, false));
    BYTE *bits = image.Bits();
    std::mt19937 gen(unsigned(c.width * 7 + c.height));
    for (DWORD i = 0; i < image.ImageSize(); ++i) bits[i] = BYTE(gen());
    image.Unlock();

    // A block of the size the rotation takes is dirtied and given back just
    // before, so that a new block which is not written everywhere (its row
    // padding) shows what it was found holding instead of fresh zeros.
    const SIZE_T same_size = GlobalSize(image.Handle()) - 16;
    if (HGLOBAL dirty = GlobalAlloc(GMEM_MOVEABLE, same_size)) {
        std::memset(dirty, 0xA5, same_size);
        GlobalFree(dirty);
    }
    HGLOBAL live = rotate_dib(image.Handle(), c.enlarge, c.degrees);
    ASSERT_NE(live, nullptr);
    // The frozen loop on a block laid out as rotate_dib lays out its own.
    const SIZE_T bytes = GlobalSize(live);
    HGLOBAL frozen = GlobalAlloc(GHND, bytes);
    ASSERT_NE(frozen, nullptr);
    const uint64_t head = uint64_t(DibFindBits(live) - static_cast<BYTE *>(live));
    std::memcpy(frozen, live, head);
    const long nh = DibHeight(frozen);
    reference::rotate_rows(RotateJob{image.Handle(), frozen, 0, nh / 2, c.degrees});
    reference::rotate_rows(RotateJob{image.Handle(), frozen, nh / 2, nh, c.degrees});
    if (c.enlarge) {
        EXPECT_NE(DibWidth(live), c.width) << "the enlarged size was taken";
    }
    EXPECT_EQ(std::memcmp(live, frozen, bytes), 0);
    GlobalFree(live);
    GlobalFree(frozen);
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, RotateAgainstReference, ::testing::ValuesIn(kRotateCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
