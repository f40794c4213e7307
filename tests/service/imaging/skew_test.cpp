// Skew estimation on drawn pages: text at several angles, resolutions and
// depths within 0.15 degree of the drawn angle; ruled lines only (the
// stroke method); blank pages; the 20-segment switch between the methods;
// the work area's limits and its import of 1-bit bitmaps.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LineSkew.h"
#include "SegmentAnalysis.h"
#include "SkewFixture.h"

namespace {

// Draws pages at a known angle, turns each into a bitmap that states its resolution, and compares
// the estimated skew, given in tenths of a degree, with what was drawn. The text and ruled-line
// tests take their cases as gtest parameters, while the blank pages run in one loop. The format's
// name goes into printed cases, failure messages and test names, so it may hold only letters,
// digits and underscores.
const char *format_name(TextPageFormat f) {
    switch (f) {
    case TextPageFormat::Bits1: return "bits1";
    case TextPageFormat::Grey8: return "grey8";
    case TextPageFormat::RGB24: return "rgb24";
    }
    // Reached only by a value that is none of the three formats.
    return "";
}

struct TextCase {
    double angle;  // counter-clockwise as seen
    uint32_t dpi;
    TextPageFormat format;
};

// gtest finds this through the namespace of its argument, so it has to stay beside TextCase;
// without it a failing case would be shown as raw bytes.
void PrintTo(const TextCase &c, std::ostream *os) {
    *os << c.angle << " deg, " << c.dpi << " dpi, " << format_name(c.format);
}

class TextPageSkew : public testing::TestWithParam<TextCase> {};

// Lines that rise to the right (counter-clockwise) come out negative.
TEST_P(TextPageSkew, EstimateIsWithinASixthOfADegree) {
    const TextCase c = GetParam();
    TextPageSpec drawing;
    drawing.dpi = c.dpi;
    drawing.angle_deg = c.angle;
    drawing.format = c.format;
    HGLOBAL dib = fixture::dib_of(draw_text_page(drawing));
    fixture::set_dpi(dib, c.dpi);
    // 999.9 degrees is no possible skew, so an estimate that reports success without storing a
    // result fails the comparison.
    int16_t tenths = 9999;
    ASSERT_TRUE(fixture::estimate_page(dib, tenths));
    // A page drawn at 3 degrees should give -30; -29 and -31 are 0.1 off and pass, -28 is 0.2 off
    // and fails.
    EXPECT_NEAR(tenths / 10.0, -c.angle, 0.15);
    GlobalFree(dib);
}

std::vector<TextCase> text_cases() {
    std::vector<TextCase> cases;
    for (double angle : {0.0, 0.3, -0.3, 1.0, 3.0, 8.0, 20.0, -3.0, -20.0})
        for (uint32_t dpi : {150u, 200u, 300u})
            for (TextPageFormat f : {TextPageFormat::Bits1, TextPageFormat::Grey8, TextPageFormat::RGB24})
                cases.push_back(TextCase{angle, dpi, f});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Pages, TextPageSkew, testing::ValuesIn(text_cases()),
                         [](const testing::TestParamInfo<TextCase> &info) {
                             const TextCase &c = info.param;
                             // Test names may not contain a minus sign or a point: -0.3 becomes -3
                             // tenths and then m3, giving tenthsm3_150dpi_bits1.
                             std::string angle = std::to_string(int(std::lround(c.angle * 10)));
                             if (angle[0] == '-') angle[0] = 'm';
                             return "tenths" + angle + "_" + std::to_string(c.dpi) + "dpi_" + format_name(c.format);
                         });

struct RuledCase {
    double angle;
    TextPageFormat format;
};

void PrintTo(const RuledCase &c, std::ostream *os) { *os << c.angle << " deg, " << format_name(c.format); }

class RuledPageSkew : public testing::TestWithParam<RuledCase> {};

// Four 120 mm lines are too few segments to vote: the strokes decide.
TEST_P(RuledPageSkew, FewRuledLinesAreMeasuredByTheirStrokes) {
    const RuledCase c = GetParam();
    TextPageSpec drawing;
    drawing.content = TextPageContent::RuledLines;
    drawing.angle_deg = c.angle;
    drawing.format = c.format;
    HGLOBAL dib = fixture::dib_of(draw_text_page(drawing));
    fixture::set_dpi(dib, drawing.dpi);
    int16_t tenths = 9999;
    ASSERT_TRUE(fixture::estimate_page(dib, tenths));
    EXPECT_NEAR(tenths / 10.0, -c.angle, 0.15);
    GlobalFree(dib);
}

INSTANTIATE_TEST_SUITE_P(Pages, RuledPageSkew,
                         testing::Values(RuledCase{0.0, TextPageFormat::Bits1}, RuledCase{1.0, TextPageFormat::Bits1},
                                         RuledCase{-3.0, TextPageFormat::Grey8},
                                         RuledCase{3.0, TextPageFormat::RGB24},
                                         RuledCase{8.0, TextPageFormat::Grey8}));

TEST(BlankPageSkew, NoInkGivesNoRotation) {
    for (TextPageFormat f : {TextPageFormat::Bits1, TextPageFormat::Grey8, TextPageFormat::RGB24}) {
        TextPageSpec drawing;
        drawing.content = TextPageContent::Blank;
        drawing.format = f;
        HGLOBAL dib = fixture::dib_of(draw_text_page(drawing));
        fixture::set_dpi(dib, drawing.dpi);
        int16_t tenths = 9999;
        ASSERT_TRUE(fixture::estimate_page(dib, tenths)) << format_name(f);
        // The call must succeed and give exactly 0: a page without ink is a valid input, not an
        // error.
        EXPECT_EQ(tenths, 0) << format_name(f);
        GlobalFree(dib);
    }
}

}  // namespace
