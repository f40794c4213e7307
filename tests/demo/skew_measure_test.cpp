// The projection measure of printed lines: drawn text pages and scanned
// documents at known angles read back at those angles, in every pixel
// format; pages without printed lines read as none.
#include <gtest/gtest.h>

#include <random>

#include "PageKit.h"
#include "SkewMeasure.h"
#include "TextPage.h"

namespace {

PnmImage pnm_of(const TextPageImage &page) {
    PnmImage image;
    image.kind = page.format == TextPageFormat::Bits1 ? 4 : page.format == TextPageFormat::RGB24 ? 6 : 5;
    image.width = page.width;
    image.height = page.height;
    image.bytes_per_line = page.stride;
    image.pixels = page.data;
    return image;
}

SkewReading measure(const PnmImage &image) {
    const std::vector<uint8_t> grey = grey_of_pnm(image);
    return measure_skew(grey.data(), image.width, image.height, image.width);
}

TextPageSpec text_page(double angle, TextPageFormat format) {
    TextPageSpec s;
    s.dpi = 150;
    s.width_mm = 180;
    s.height_mm = 240;
    s.angle_deg = angle;
    s.format = format;
    return s;
}

// The drawing's own angle, counter-clockwise as seen, is the answer; the
// measure works in hundredths of a degree.
TEST(SkewMeasure, TextPagesReadAtTheirDrawnAngle) {
    for (double angle : {-15.0, -7.5, -3.0, -0.4, 0.0, 0.25, 3.0, 11.0, 19.0}) {
        const SkewReading r = measure(pnm_of(draw_text_page(text_page(angle, TextPageFormat::Grey8))));
        ASSERT_TRUE(r.found) << angle;
        EXPECT_NEAR(r.degrees, angle, 0.03) << angle;
    }
}

TEST(SkewMeasure, EveryPixelFormatReadsTheSameAngle) {
    for (TextPageFormat format : {TextPageFormat::Bits1, TextPageFormat::Grey8, TextPageFormat::RGB24}) {
        const SkewReading r = measure(pnm_of(draw_text_page(text_page(-4.5, format))));
        ASSERT_TRUE(r.found) << int(format);
        EXPECT_NEAR(r.degrees, -4.5, 0.03) << int(format);
    }
}

// A document on the scanner's backing: the backing is lighter than ink and
// is not projected, so only the document's bars and marks count.
TEST(SkewMeasure, ScannedDocumentsOnTheBackingReadAtTheirAngle) {
    for (double angle : {-6.0, 2.0}) {
        PageSpec s;
        s.dpi = 100;
        s.angle_deg = angle;
        s.backing = kScannerBacking;
        s.noise = 6;
        const Page page = draw_page(s);
        const SkewReading r = measure_skew(page.data.data(), page.width, page.height, page.stride);
        ASSERT_TRUE(r.found) << angle;
        EXPECT_NEAR(r.degrees, angle, 0.05) << angle;
    }
}

TEST(SkewMeasure, PagesWithoutPrintedLinesReadAsNone) {
    struct Case {
        const char *name;
        TextPageContent content;
        uint32_t dots;  // scattered ink dots added
    };
    const Case cases[] = {{"blank", TextPageContent::Blank, 0},
                          {"a few dots", TextPageContent::Blank, 50},
                          {"scattered dots", TextPageContent::Blank, 20000}};
    for (const Case &c : cases) {
        TextPageSpec drawing = text_page(0, TextPageFormat::Grey8);
        drawing.content = c.content;
        TextPageImage page = draw_text_page(drawing);
        std::mt19937 random(3);
        for (uint32_t i = 0; i < c.dots; ++i)
            page.data[random() % page.data.size()] = 0;
        EXPECT_FALSE(measure(pnm_of(page)).found) << c.name;
    }
}

TEST(SkewMeasure, RefusesImpossibleRasters) {
    const std::vector<uint8_t> grey(64 * 64, 0);
    EXPECT_FALSE(measure_skew(nullptr, 64, 64, 64).found);
    EXPECT_FALSE(measure_skew(grey.data(), 64, 64, 32).found);  // stride shorter than a row
    EXPECT_FALSE(measure_skew(grey.data(), 4, 64, 64).found);
    PnmImage short_raster;
    short_raster.kind = 6;
    short_raster.width = 10;
    short_raster.height = 10;
    short_raster.bytes_per_line = 30;
    short_raster.pixels.assign(299, 0);
    EXPECT_TRUE(grey_of_pnm(short_raster).empty());
}

}  // namespace
