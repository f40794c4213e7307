// A printed page laid on the scanner's backing at 3 degrees, sent through
// kvdip-run as the demo sends its rendered manual pages, comes back upright
// to within a tenth of a degree by the projection measure of the test tools
// (not by the service's own estimator), in both modes, grey and colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "PagePlacement.h"
#include "Pnm.h"
#include "SkewMeasure.h"
#include "TextPage.h"

namespace {

constexpr uint32_t kDpi = 150;

struct Case {
    const char *name;
    int mode;
    bool colour;
};

class RealPageRoad : public testing::TestWithParam<Case> {};

TEST_P(RealPageRoad, ComesBackUpright) {
    const Case c = GetParam();
    // A letter-sized printed page: text lines over the whole width.
    TextPageSpec text;
    text.dpi = kDpi;
    text.width_mm = 216;
    text.height_mm = 279;
    text.margin_mm = 25;
    text.format = c.colour ? TextPageFormat::RGB24 : TextPageFormat::Grey8;
    const TextPageImage drawn = draw_text_page(text);
    PnmImage page;
    page.kind = c.colour ? 6 : 5;
    page.width = drawn.width;
    page.height = drawn.height;
    page.bytes_per_line = drawn.stride;
    page.pixels = drawn.data;

    Placement placement;
    placement.angle_deg = 3;
    placement.dpi = kDpi;
    PnmImage scan;
    std::string error;
    ASSERT_TRUE(place_on_backing(page, placement, scan, error)) << error;
    const std::string base = std::string(KV_TEST_OUT) + "/real-page-" + c.name;
    const std::string sent = base + (c.colour ? "-sent.ppm" : "-sent.pgm");
    const std::string back = base + (c.colour ? "-back.ppm" : "-back.pgm");
    ASSERT_TRUE(write_pnm(sent, scan.kind, scan.width, scan.height, scan.bytes_per_line, scan.pixels.data(), error))
        << error;
    std::remove(back.c_str());
    const std::string command = std::string(KVDIP_RUN_PATH) + " --mode " + std::to_string(c.mode) +
                                " --dpi " + std::to_string(kDpi) + " '" + sent + "' '" + back + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    PnmImage returned;
    ASSERT_TRUE(read_pnm(back, returned, error)) << error;
    EXPECT_EQ(returned.kind, scan.kind);
    if (c.mode == 32) {
        // The page cut out of its backing: about the page's own size.
        EXPECT_NEAR(double(returned.width), double(page.width), 0.03 * page.width);
        EXPECT_NEAR(double(returned.height), double(page.height), 0.03 * page.height);
    } else {
        EXPECT_EQ(returned.width, scan.width);
        EXPECT_EQ(returned.height, scan.height);
    }
    const std::vector<uint8_t> grey = grey_of_pnm(returned);
    const SkewReading sent_reading = [&] {
        const std::vector<uint8_t> g = grey_of_pnm(scan);
        return measure_skew(g.data(), scan.width, scan.height, scan.width);
    }();
    ASSERT_TRUE(sent_reading.found);
    EXPECT_NEAR(sent_reading.degrees, 3.0, 0.05);
    const SkewReading r = measure_skew(grey.data(), returned.width, returned.height, returned.width);
    ASSERT_TRUE(r.found);
    EXPECT_LE(std::fabs(r.degrees), 0.1) << r.degrees;
}

INSTANTIATE_TEST_SUITE_P(BothModes, RealPageRoad,
                         testing::Values(Case{"locate-grey", 32, false}, Case{"locate-colour", 32, true},
                                         Case{"deskew-grey", 16, false}, Case{"deskew-colour", 16, true}),
                         [](const testing::TestParamInfo<Case> &info) {
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

}  // namespace
