// The work-image helpers: rotation of the analysis window by known angles,
// the export as a 1-bit bitmap that imports back to the same bits, and the
// row and column edits with ranges past the image clamped.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SkewFixture.h"
#include "WorkImageTools.h"

namespace {

struct WorkImage {
    HGLOBAL area = nullptr;
    SkewImageRecord record{};

    // A white 1-bit work image of the given size at 200 dpi.
    WorkImage(LONG width, LONG height) {
        HGLOBAL dib = fixture::make_dib(width, height, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}},
                                        [&](BYTE *line, LONG) { std::memset(line, 0xFF, (width + 7) / 8); });
        fixture::set_dpi(dib, 200);
        int error = 0;
        EXPECT_TRUE(create_work_area(&area, &error));
        EXPECT_TRUE(binarise_into_work_area(dib, area));
        GlobalFree(dib);
        record = work_area_image(area);
    }
    ~WorkImage() { free_work_area(area); }
    BYTE *row(uint32_t y) const { return static_cast<BYTE *>(record.hBits) + uint64_t(y) * record.wStride; }
    bool ink(uint32_t x, uint32_t y) const { return (row(y)[x >> 3] & (0x80 >> (x & 7))) != 0; }
    void set(uint32_t x, uint32_t y) { row(y)[x >> 3] |= BYTE(0x80 >> (x & 7)); }
    uint32_t count() const {
        uint32_t n = 0;
        for (uint32_t y = 0; y < record.wHeight; ++y)
            for (uint32_t x = 0; x < record.wWidth; ++x) n += ink(x, y);
        return n;
    }
};

TEST(WorkWindowRotation, QuarterTurnMakesARowAColumn) {
    // Window 0..99 square, centre (49, 49). The bar on row 50 from x 20 to
    // 80 (1 below the centre, 29 left to 31 right of it) turned clockwise
    // by 90 degrees lies on column 48, rows 20 to 80.
    WorkImage image(100, 100);
    for (uint32_t x = 20; x <= 80; ++x) image.set(x, 50);
    set_analysis_window(image.area, 0, 99, 0, 99);
    ASSERT_TRUE(rotate_work_window(image.area, 900));
    EXPECT_EQ(image.count(), 61u);
    for (uint32_t y = 20; y <= 80; ++y) EXPECT_TRUE(image.ink(48, y)) << y;
    EXPECT_EQ(hCommon, nullptr);
    EXPECT_EQ(nxOffset, 49);
    EXPECT_EQ(nyOffset, 49);
    EXPECT_NEAR(vsin, 1.0, 1e-9);
}

TEST(WorkWindowRotation, ThreeDegreesMakeTheCentreRowFallToTheRight) {
    WorkImage image(200, 100);
    for (uint32_t x = 0; x < 200; ++x) image.set(x, 49);
    set_analysis_window(image.area, 0, 199, 0, 99);
    ASSERT_TRUE(rotate_work_window(image.area, 30));
    const double slope = std::tan(3 * M_PI / 180);
    for (uint32_t x = 10; x < 190; ++x) {
        const double expected = 49 + (double(x) - 99) * slope;
        bool found = false;
        for (int y = int(std::floor(expected)) - 1; y <= int(std::ceil(expected)) + 1; ++y)
            found = found || image.ink(x, uint32_t(y));
        EXPECT_TRUE(found) << x;
    }
}

TEST(WorkWindowRotation, OnlyTheWindowTurnsAndItIsClampedToTheImage) {
    WorkImage image(64, 64);
    image.set(5, 5);    // outside the window
    image.set(40, 40);  // inside, the window's centre
    set_analysis_window(image.area, 30, 0xFFFF, 30, 0xFFFF);  // becomes 30..63, centre (46, 46)
    ASSERT_TRUE(rotate_work_window(image.area, 1800));
    EXPECT_TRUE(image.ink(5, 5));
    EXPECT_FALSE(image.ink(40, 40));
    EXPECT_TRUE(image.ink(52, 52));  // turned half round the centre (46, 46)
    EXPECT_EQ(image.count(), 2u);
}

TEST(WorkImageExport, ExportImportsBackToTheSameBits) {
    WorkImage image(37, 5);
    for (uint32_t x : {0u, 7u, 8u, 36u}) image.set(x, 0);
    image.set(20, 4);
    HGLOBAL dib = export_work_image(image.area);
    ASSERT_NE(dib, nullptr);
    const auto *header = static_cast<const BITMAPINFOHEADER *>(dib);
    EXPECT_EQ(header->biWidth, 37);
    EXPECT_EQ(header->biHeight, 5);
    EXPECT_EQ(header->biBitCount, 1);
    EXPECT_EQ(header->biClrUsed, 2u);
    EXPECT_EQ(header->biXPelsPerMeter, 7874);
    WorkImage back(1, 1);
    ASSERT_TRUE(binarise_into_work_area(dib, back.area));
    back.record = work_area_image(back.area);
    ASSERT_EQ(back.record.dwBufferSize, image.record.dwBufferSize);
    EXPECT_EQ(std::memcmp(back.record.hBits, image.record.hBits, image.record.dwBufferSize), 0);
    GlobalFree(dib);
}

TEST(WorkRowEdits, RunsColumnsAndSpansStayInsideTheImage) {
    WorkImage image(20, 6);
    work_set_column(image.record, 3, 1, 1000);  // rows 1 to 5
    work_set_column(image.record, 25, 0, 5);    // past the width: nothing
    for (uint32_t x = 10; x < 20; ++x) image.set(x, 2);
    work_clear_span(image.record, 2, 14, 1000);  // leaves 10 to 13
    work_clear_span(image.record, 9, 0, 19);     // past the height: nothing
    WorkRun runs[8];
    ASSERT_EQ(work_row_runs(image.record, 2, 0, 1000, runs, 8), 2u);
    EXPECT_EQ(runs[0].x0, 3);
    EXPECT_EQ(runs[0].x1, 3);
    EXPECT_EQ(runs[1].x0, 10);
    EXPECT_EQ(runs[1].x1, 13);
    EXPECT_EQ(work_row_runs(image.record, 2, 0, 1000, runs, 1), 1u);
    EXPECT_EQ(work_row_runs(image.record, 0, 0, 19, runs, 8), 0u);
    EXPECT_EQ(work_row_runs(image.record, 6, 0, 19, runs, 8), 0u);
    EXPECT_EQ(image.count(), 5u + 4u);
}

}  // namespace
