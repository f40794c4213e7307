// Mode 16 end to end: text pages through a running kvdip, which measures the
// skew itself and straightens the page in its own size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Protocol.h"
#include "RawClient.h"
#include "TextPage.h"

namespace {

using Result = PageResult;

// Fixes the mode, so a test varies only the block and the image bytes.
Result run_page(int port, const ParameterBlock &block, const std::vector<uint8_t> &image) {
    return run_page_session(port, MODE_DESKEW, block, image);
}

// Describes a drawn page to the service. Bits are per channel, so an RGB24 page has colour 1 with
// 8 bits, not 24. Tests that need padding or a refused format start from this block and overwrite
// single fields.
ParameterBlock block_for(const TextPageImage &page, uint32_t dpi) {
    ParameterBlock b{};
    b.colour = page.format == TextPageFormat::RGB24 ? 1 : 0;
    // A non-zero marker the tests look for in the returned block, to see that the field is carried
    // through.
    b.reserved = 77;
    b.bytes_per_line = page.stride;
    b.pixels_per_line = page.width;
    b.lines = page.height;
    b.bits_per_sample = page.format == TextPageFormat::Bits1 ? 1 : 8;
    b.x_resolution = b.y_resolution = dpi;
    std::strcpy(b.model_name, "QL-210");
    return b;
}

// Decodes a pixel by the block that came back, not the one sent, so the image must hold lines *
// bytes_per_line bytes before this is called.
bool ink_at(const Result &r, uint32_t x, uint32_t y) {
    const ParameterBlock &b = r.block;
    const uint8_t *row = r.image.data() + uint64_t(y) * b.bytes_per_line;
    // The leftmost pixel is the highest bit and a set bit is ink: x = 10 reads byte 1, shifted
    // right by 5.
    if (b.bits_per_sample == 1) return (row[x / 8] >> (7 - x % 8)) & 1;
    // The mean of the three channels is compared with 128 without dividing.
    if (b.colour) return row[3 * x] + row[3 * x + 1] + row[3 * x + 2] < 3 * 128;
    return row[x] < 128;
}

// The angle (degrees, counter-clockwise positive like the page kit) whose
// sheared row profile of the ink is the sharpest: an estimate independent
// of the service's own.
double residual_angle(const Result &r) {
    // The ink is gathered once, because the search below goes over it for 61 angles.
    const uint32_t W = r.block.pixels_per_line, H = r.block.lines;
    std::vector<std::pair<uint32_t, uint32_t>> ink;
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x)
            if (ink_at(r, x, y)) ink.emplace_back(x, y);
    // Starting below zero lets the first angle win even without ink. A blank page therefore gives
    // -1.5 and fails the tolerance checks instead of passing as level.
    double best = 0, best_score = -1;
    std::vector<double> profile(H + W);
    // The 0.0001 on the bound keeps 1.5 in the search despite rounding in the repeated additions.
    // A skew beyond 1.5 degrees cannot be reported as such.
    for (double a = -1.5; a <= 1.5001; a += 0.05) {
        std::fill(profile.begin(), profile.end(), 0.0);
        // A line rising to the right loses x * tan(a) in y, and adding it back puts the line on
        // one row. At 1 degree and x = 1000 that is about 17 rows.
        const double t = std::tan(a * M_PI / 180);
        for (auto [x, y] : ink) {
            // The offset of W / 2 keeps rows positive for negative angles, where the shift is at
            // most about 0.026 * W.
            const long row = long(std::lround(y + x * t)) + long(W / 2);
            if (row >= 0 && row < long(profile.size())) profile[size_t(row)] += 1;
        }
        double score = 0;
        // Squares reward concentration: ten pixels in one row score 100, split evenly over two
        // rows only 50.
        for (double v : profile) score += v * v;
        if (score > best_score) best_score = score, best = a;
    }
    return best;
}

class DeskewEndToEnd : public testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no page is sent to a service
    // without a port.
    void SetUp() override { ASSERT_GT(service.port(), 0); }
    // googletest builds a new fixture for each test, so tests do not share this object.
    RunningService service;
};

TEST_F(DeskewEndToEnd, TextLinesComeBackLevelInTheSameSize) {
    struct Case {
        TextPageFormat format;
        double angle;
    } cases[] = {{TextPageFormat::RGB24, 3}, {TextPageFormat::RGB24, -8}, {TextPageFormat::Grey8, 3},
                 {TextPageFormat::Grey8, -1}, {TextPageFormat::Bits1, 5}, {TextPageFormat::Bits1, -2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format) << " angle " << c.angle);
        TextPageSpec drawing;
        drawing.dpi = 200;
        drawing.format = c.format;
        drawing.angle_deg = c.angle;
        TextPageImage page = draw_text_page(drawing);
        ParameterBlock sent = block_for(page, drawing.dpi);
        Result r = run_page(service.port(), sent, page.data);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.block.pixels_per_line, page.width);
        EXPECT_EQ(r.block.lines, page.height);
        EXPECT_EQ(r.block.reserved, 77u);
        // Fatal, because residual_angle indexes the image by these two fields and would read past
        // the end of a shorter one.
        ASSERT_EQ(r.image.size(), uint64_t(r.block.lines) * r.block.bytes_per_line);
        // The tolerance is three search steps. Even the smallest tilt drawn here, 1 degree, lies
        // well outside it.
        EXPECT_NEAR(residual_angle(r), 0.0, 0.15);
    }
}

// A 1-bit page reaches the estimator with its ink as the marks: a few ruled
// lines give too few segments to vote, and the strokes that are followed
// must be the lines, not the paper between them.
TEST_F(DeskewEndToEnd, OneBitRuledPagesAreMeasuredByTheirLines) {
    for (double angle : {3.0, -6.0}) {
        SCOPED_TRACE(angle);
        TextPageSpec drawing;
        drawing.dpi = 200;
        drawing.format = TextPageFormat::Bits1;
        drawing.content = TextPageContent::RuledLines;
        drawing.angle_deg = angle;
        TextPageImage page = draw_text_page(drawing);
        Result r = run_page(service.port(), block_for(page, drawing.dpi), page.data);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.image.size(), uint64_t(r.block.lines) * r.block.bytes_per_line);
        EXPECT_FALSE(r.image == page.data) << "the page was turned";
        // The strokes measure to a tenth of a degree, the residual to 0.05.
        EXPECT_NEAR(residual_angle(r), 0.0, 0.2);
    }
}

TEST_F(DeskewEndToEnd, ColourByteOrderIsKept) {
    TextPageSpec drawing;
    drawing.format = TextPageFormat::RGB24;
    drawing.angle_deg = 4;
    TextPageImage page = draw_text_page(drawing);
    // Tint the paper: red full, blue lower, so a swap would show.
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x) page.data[uint64_t(y) * page.stride + 3 * x + 2] = uint8_t(page.data[uint64_t(y) * page.stride + 3 * x + 2] * 3 / 4);
    Result r = run_page(service.port(), block_for(page, drawing.dpi), page.data);
    ASSERT_TRUE(r.ok);
    // The middle row lies far from the corners, where a turn brings in area from outside the page.
    const uint8_t *centre = r.image.data() + uint64_t(r.block.lines / 2) * r.block.bytes_per_line;
    uint64_t red = 0, blue = 0;
    for (uint32_t x = 0; x < r.block.pixels_per_line; ++x) red += centre[3 * x], blue += centre[3 * x + 2];
    // White paper gives 255 red and 191 blue, and 191 * 9 / 8 is about 215, so the kept order
    // passes. Swapped or equal channels fail.
    EXPECT_GT(red, blue + blue / 8);
}

TEST_F(DeskewEndToEnd, PagesMeasuredBelowATenthComeBackUnchanged) {
    // The estimator searches -25 to +25 degrees, so only the lower end of
    // the rotation range can be reached from a drawn page.
    for (double angle : {0.0, 0.05, -0.05}) {
        TextPageSpec drawing;
        drawing.format = TextPageFormat::Grey8;
        drawing.angle_deg = angle;
        TextPageImage page = draw_text_page(drawing);
        // Kept in a variable so that the whole returned block can be compared with what was sent.
        ParameterBlock b = block_for(page, drawing.dpi);
        Result r = run_page(service.port(), b, page.data);
        ASSERT_TRUE(r.ok) << angle;
        EXPECT_EQ(r.image, page.data) << angle;
        EXPECT_EQ(std::memcmp(&r.block, &b, sizeof b), 0) << angle;
    }
}

TEST_F(DeskewEndToEnd, RefusedPagesComeBackAsTheyCame) {
    TextPageSpec drawing;
    // The page is tilted, so straightening it would change the image and show in the comparison.
    drawing.angle_deg = 3;
    TextPageImage page = draw_text_page(drawing);
    struct Case {
        const char *what;
        // The last case has an accepted format, which leaves the resolution as its only ground for
        // refusal.
        uint32_t colour, bits, dpi;
    } cases[] = {{"2 bits", 0, 2, 200}, {"4 bits", 0, 4, 200}, {"12 bits", 0, 12, 200}, {"16 bits", 0, 16, 200},
                 {"colour with 1 bit", 1, 1, 200}, {"601 dpi", 0, 8, 601}};
    for (const Case &c : cases) {
        ParameterBlock b = block_for(page, c.dpi);
        b.colour = c.colour;
        b.bits_per_sample = c.bits;
        Result r = run_page(service.port(), b, page.data);
        // A refusal is still a completed session: the page is returned, not an error.
        ASSERT_TRUE(r.ok) << c.what;
        EXPECT_EQ(r.image, page.data) << c.what;
        EXPECT_EQ(std::memcmp(&r.block, &b, sizeof b), 0) << c.what;
    }
}

TEST_F(DeskewEndToEnd, PaddedLinesAndLongBodiesStayInsideTheBitmap) {
    TextPageSpec drawing;
    drawing.angle_deg = 2;
    TextPageImage page = draw_text_page(drawing);
    // Every line padded by 37 bytes, and 5 spare lines of 0x11 in front.
    const uint32_t padded = page.stride + 37;
    // 0x11 is below 128, so any padding or spare byte taken for a pixel would count as ink in the
    // residual.
    std::vector<uint8_t> body(uint64_t(padded) * (page.height + 5), 0x11);
    for (uint32_t y = 0; y < page.height; ++y)
        std::memcpy(body.data() + uint64_t(y + 5) * padded, page.data.data() + uint64_t(y) * page.stride, page.stride);
    // The block still announces page.height lines, five fewer than the body holds.
    ParameterBlock b = block_for(page, drawing.dpi);
    b.bytes_per_line = padded;
    Result r = run_page(service.port(), b, body);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.block.bytes_per_line, page.width) << "lines come back without padding";
    EXPECT_EQ(r.block.lines, page.height);
    ASSERT_EQ(r.image.size(), uint64_t(page.width) * page.height);
    EXPECT_NEAR(residual_angle(r), 0.0, 0.15);
}

TEST_F(DeskewEndToEnd, TooWideForTheEstimatorIsRefused) {
    // 70000 does not fit the 16-bit WORD in which the analysis window's edges are given; cut to 16
    // bits it would become 4464. Two lines keep the body small.
    const uint32_t width = 70000, height = 2;
    std::vector<uint8_t> body(uint64_t(width) * height, 200);
    ParameterBlock b{};
    b.bytes_per_line = width;
    b.pixels_per_line = width;
    b.lines = height;
    b.bits_per_sample = 8;
    b.x_resolution = b.y_resolution = 200;
    Result r = run_page(service.port(), b, body);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.image, body);
    EXPECT_EQ(r.block.pixels_per_line, width);
}

}  // namespace
