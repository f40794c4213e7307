// Mode 32 end to end: pages from the page kit through a running kvdip, which
// finds the document with libkvdtr2 and straightens it with libkvdtr.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PageKit.h"
#include "Protocol.h"
#include "RawClient.h"
#include "ServiceClient.h"

namespace {

// Draws a document at a known angle on the scanner's backing, sends it with a matching parameter
// block to a running service, and measures the page that comes back. The drawing and the block
// share this resolution, so millimetres convert to the same pixels on both sides. The pixel
// helpers go by the returned block, not the sent one, because cutting out the document changes
// width, height and line length. Most tests talk to the service through a raw session; the last
// one goes through the client's run_job to see what happens to the caller's own buffer.
constexpr uint32_t kDpi = 150;

// A page large enough for the document at any of the angles used.
PageSpec sheet(double angle, PixelFormat format) {
    PageSpec s;
    s.dpi = kDpi;
    s.angle_deg = angle;
    s.format = format;
    s.noise = 8;
    s.seed = 7;
    s.backing = kScannerBacking;
    // The upright box around a turned document is the same for both directions; a negative sine
    // would make the page too small.
    const double a = std::fabs(angle) * M_PI / 180;
    // A document of 100 x 200 mm at 20 degrees needs 94.0 + 68.4 = 162.4 mm across and 34.2 +
    // 187.9 = 222.1 mm down.
    const double w = s.doc_width_mm * std::cos(a) + s.doc_height_mm * std::sin(a);
    const double h = s.doc_width_mm * std::sin(a) + s.doc_height_mm * std::cos(a);
    // With the document centred, the 24 mm leave 12 mm of backing on each side.
    s.page_width_mm = w + 24;
    s.page_height_mm = h + 24;
    s.centre_x_mm = s.page_width_mm / 2;
    s.centre_y_mm = s.page_height_mm / 2;
    return s;
}

ParameterBlock block_for(const Page &page, bool colour, uint32_t bits) {
    ParameterBlock b{};
    b.colour = colour ? 1 : 0;
    // An arbitrary value that the service has to hand back untouched.
    b.reserved = 0x5EED1234;
    b.bytes_per_line = page.stride;
    b.pixels_per_line = page.width;
    b.lines = page.height;
    b.bits_per_sample = bits;
    b.x_resolution = b.y_resolution = kDpi;
    b.gamma_key = 5;
    std::strcpy(b.model_name, "QL-310");
    return b;
}

using Result = PageResult;

Result run_page(int port, const ParameterBlock &block, const std::vector<uint8_t> &image) {
    return run_page_session(port, MODE_LOCATE, block, image);
}

uint8_t grey_at(const Result &r, uint32_t x, uint32_t y) {
    const ParameterBlock &b = r.block;
    const uint8_t *row = r.image.data() + uint64_t(y) * b.bytes_per_line;
    // A set bit is black and the leftmost pixel is the highest bit: x = 10 is in byte 1, shifted
    // right by 5.
    if (b.bits_per_sample == 1) return (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    // The bytes are added as int, so three times 255 gives 765 and does not wrap.
    if (b.colour) return uint8_t((row[3 * x] + row[3 * x + 1] + row[3 * x + 2]) / 3);
    return row[x];
}

// Centre of the dark pixels in a window of the returned page.
bool dark_centre(const Result &r, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, double &cx, double &cy) {
    double sx = 0, sy = 0, n = 0;
    // The window excludes x1 and y1 and is cut off at the page's edge, so no pixel outside the
    // image is read.
    for (uint32_t y = y0; y < y1 && y < r.block.lines; ++y)
        for (uint32_t x = x0; x < x1 && x < r.block.pixels_per_line; ++x)
            if (grey_at(r, x, y) < 100) sx += x, sy += y, n += 1;
    // Fewer than 10 dark pixels are taken for stray noise rather than a mark; cx and cy are then
    // left unset.
    if (n < 10) return false;
    cx = sx / n;
    cy = sy / n;
    return true;
}

class LocateEndToEnd : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no page is sent to a service that
    // did not start.
    void SetUp() override { ASSERT_GT(service.port(), 0); }
    RunningService service;
};

TEST_F(LocateEndToEnd, DocumentComesBackCutOutAndUpright) {
    struct Case {
        PixelFormat format;
        bool colour;
        uint32_t bits;
    } formats[] = {{PixelFormat::Grey8, false, 8}, {PixelFormat::RGB24, true, 8}, {PixelFormat::Bits1, false, 1}};
    const double angles[] = {0.5, -0.5, 2, -2, 5, -5, 10, -10, 20, -20};
    for (const Case &f : formats) {
        for (double angle : angles) {
            // Names the format and angle in any failure below, which would otherwise show only the
            // line inside the loops.
            SCOPED_TRACE(testing::Message() << "bits " << f.bits << " colour " << f.colour << " angle " << angle);
            PageSpec drawing = sheet(angle, f.format);
            Page page = draw_page(drawing);
            ParameterBlock sent = block_for(page, f.colour, f.bits);
            Result r = run_page(service.port(), sent, page.data);
            ASSERT_TRUE(r.ok);
            const ParameterBlock &b = r.block;
            EXPECT_EQ(b.reserved, sent.reserved);
            EXPECT_STREQ(b.model_name, "QL-310");
            // Everything below indexes the image by the block's geometry, so the test stops here
            // if the two disagree.
            ASSERT_EQ(uint64_t(b.lines) * b.bytes_per_line, r.image.size());

            const double doc_w = drawing.doc_width_mm * kDpi / 25.4, doc_h = drawing.doc_height_mm * kDpi / 25.4;
            EXPECT_NEAR(b.pixels_per_line, doc_w, doc_w * 0.03);
            EXPECT_NEAR(b.lines, doc_h, doc_h * 0.03);
            if (f.bits == 1) {
                EXPECT_EQ(b.bytes_per_line, (b.pixels_per_line + 7) / 8);
                // Counts the pixels in the last, partly used byte; 0 means it is full and there is
                // nothing to check. A width of 1003 leaves 3, and 0xFF >> 3 = 0x1F covers the five
                // bits that must be clear.
                const uint32_t pad = b.pixels_per_line % 8;
                for (uint32_t y = 0; pad && y < b.lines; ++y) {
                    ASSERT_EQ(r.image[uint64_t(y) * b.bytes_per_line + b.bytes_per_line - 1] & (0xFF >> pad), 0)
                        << "pad bits of line " << y;
                }
            } else {
                EXPECT_EQ(b.bytes_per_line, b.pixels_per_line * (f.colour ? 3 : 1));
            }

            // The corner marks (6 mm squares 8 mm in) lie level and plumb.
            const uint32_t window = uint32_t(22 * kDpi / 25.4);
            const uint32_t W = b.pixels_per_line, H = b.lines;
            double x[4], y[4];
            // The window is 129 pixels, while a mark ends 14 mm or about 83 pixels in, so it still
            // fits when the cut is slightly off. The marks are numbered clockwise from the top
            // left.
            ASSERT_TRUE(dark_centre(r, 0, 0, window, window, x[0], y[0]));
            // If the page were narrower than the window, W - window would wrap to a huge start,
            // the loop would not run and the assertion would fail.
            ASSERT_TRUE(dark_centre(r, W - window, 0, W, window, x[1], y[1]));
            ASSERT_TRUE(dark_centre(r, W - window, H - window, W, H, x[2], y[2]));
            ASSERT_TRUE(dark_centre(r, 0, H - window, window, H, x[3], y[3]));
            const double top = std::atan2(y[1] - y[0], x[1] - x[0]) * 180 / M_PI;
            const double bottom = std::atan2(y[2] - y[3], x[2] - x[3]) * 180 / M_PI;
            // Sideways drift over height, so 0 means plumb. The left edge is measured apart from
            // the top and bottom because a sheared page can have level lines and leaning sides.
            const double left = std::atan2(x[0] - x[3], y[3] - y[0]) * 180 / M_PI;
            EXPECT_NEAR(top, 0, 0.3);
            EXPECT_NEAR(bottom, 0, 0.3);
            EXPECT_NEAR(left, 0, 0.3);

            // A strip 1.5 mm wide along each edge is paper, not backing.
            const uint32_t strip = uint32_t(1.5 * kDpi / 25.4);
            // The strip is 8 pixels wide. Its mean is tested, not each pixel, so noise and a few
            // specks of backing do not fail the page.
            double sum = 0, n = 0;
            for (uint32_t yy = 0; yy < H; ++yy)
                for (uint32_t xx = 0; xx < W; ++xx)
                    if (xx < strip || yy < strip || xx >= W - strip || yy >= H - strip) sum += grey_at(r, xx, yy), n += 1;
            // A 1-bit pixel reads as 0 or 255, so a mean of 215 needs about 84 % white pixels.
            EXPECT_GT(sum / n, f.bits == 1 ? 215.0 : 200.0);
        }
    }
}

TEST_F(LocateEndToEnd, TheGammaKeySelectsTheCurveTheBackingIsSeenThrough) {
    // Location looks for the scanner's backing as the gamma curve maps it.
    // Key 5 gives identity tables, key 3 the gamma-1.8 curve: a page whose
    // levels went through that curve is found with key 3 and not with 5.
    auto curve = [](int v) { return uint8_t(std::trunc(std::pow(v / 255.0, 1.8) * 255.0 + 0.5)); };
    PageSpec linear = sheet(3, PixelFormat::Grey8);
    PageSpec curved = linear;
    // Only the three drawn levels go through the curve, and the geometry stays the same. The curve
    // rounds to the nearest level: 128 becomes 74.
    curved.backing = curve(linear.backing);
    curved.paper = curve(linear.paper);
    curved.ink = curve(linear.ink);
    const double doc_w = linear.doc_width_mm * kDpi / 25.4;
    struct Case {
        const char *what;
        const PageSpec *page;
        int32_t key;
        bool found;
    } cases[] = {{"linear page, identity", &linear, 5, true},
                 {"curved page, gamma 1.8", &curved, 3, true},
                 {"curved page, identity", &curved, 5, false}};
    for (const Case &c : cases) {
        Page page = draw_page(*c.page);
        ParameterBlock b = block_for(page, false, 8);
        b.gamma_key = c.key;
        Result r = run_page(service.port(), b, page.data);
        ASSERT_TRUE(r.ok) << c.what;
        // The width alone decides: the sheet is at least 24 mm wider than the document, which is
        // more than 3 % of any document under 800 mm.
        const bool found = std::fabs(double(r.block.pixels_per_line) - doc_w) < doc_w * 0.03;
        EXPECT_EQ(found, c.found) << c.what << ": width " << r.block.pixels_per_line << " of " << page.width;
    }
}

TEST_F(LocateEndToEnd, RefusedPagesComeBackAsTheyCame) {
    Page page = draw_page(sheet(3, PixelFormat::Grey8));
    struct Case {
        const char *what;
        uint32_t colour, bits, bytes_per_line_delta;
    } cases[] = {{"4 bits per sample", 0, 4, 0}, {"colour with 1 bit", 1, 1, 0}, {"colour value 2", 2, 8, 0}};
    for (const Case &c : cases) {
        ParameterBlock b = block_for(page, c.colour == 1, c.bits);
        // block_for can only write 0 or 1, so the raw value, including 2, is set here.
        b.colour = c.colour;
        Result r = run_page(service.port(), b, page.data);
        ASSERT_TRUE(r.ok) << c.what;
        EXPECT_EQ(std::memcmp(&r.block, &b, sizeof b), 0) << c.what;
        EXPECT_EQ(r.image, page.data) << c.what;
    }
}

TEST_F(LocateEndToEnd, BadGeometryIsRefusedBeforeAnyWork) {
    Page page = draw_page(sheet(3, PixelFormat::Grey8));
    struct Case {
        const char *what;
        uint32_t bytes_per_line, pixels_per_line, lines;
        bool refused;  // by the first checks: the body stays as it came
    } cases[] = {{"lines shorter than the pixels", page.stride - 1, page.width, page.height, false},
                 {"more lines than the body", page.stride, page.width, page.height + 1, true},
                 {"huge geometry", 0x40000000u, 0x40000000u, 0x7FFFFFFFu, true}};
    for (const Case &c : cases) {
        ParameterBlock b = block_for(page, false, 8);
        b.bytes_per_line = c.bytes_per_line;
        b.pixels_per_line = c.pixels_per_line;
        b.lines = c.lines;
        Result r = run_page(service.port(), b, page.data);
        ASSERT_TRUE(r.ok) << c.what;
        EXPECT_EQ(std::memcmp(&r.block, &b, sizeof b), 0) << c.what;
        // Only pages stopped by the first checks must keep their body; for the other one just the
        // block and an upper limit on the size are fixed.
        if (c.refused)
            EXPECT_EQ(r.image, page.data) << c.what << ": a refused page comes back as it came";
        else
            EXPECT_LE(r.image.size(), page.data.size()) << c.what;
    }
    // The service still serves.
    ParameterBlock good = block_for(page, false, 8);
    EXPECT_TRUE(run_page(service.port(), good, page.data).ok);
}

TEST_F(LocateEndToEnd, BackPageTakesTheFrontsSizeAndNegatedAngle) {
    PageSpec front_sheet = sheet(4, PixelFormat::Grey8);
    Page front = draw_page(front_sheet);
    ParameterBlock b = block_for(front, false, 8);
    // The front is measured by itself and has to go first, because the back page then relies on
    // what was found here.
    b.keep_location = 0;
    Result first = run_page(service.port(), b, front.data);
    ASSERT_TRUE(first.ok);

    // The back of the same sheet, seen mirrored: the opposite angle.
    PageSpec back_sheet = front_sheet;
    // Copying the front's sheet keeps the page size, so only the angle differs.
    back_sheet.angle_deg = -4;
    Page back = draw_page(back_sheet);
    b.keep_location = 1;
    Result second = run_page(service.port(), b, back.data);
    ASSERT_TRUE(second.ok);
    // Equality, not the 3 % allowed elsewhere: the size is taken over from the front and not
    // measured again.
    EXPECT_EQ(second.block.pixels_per_line, first.block.pixels_per_line);
    EXPECT_EQ(second.block.lines, first.block.lines);
    double x0, y0, x1, y1;
    const uint32_t window = uint32_t(22 * kDpi / 25.4), W = second.block.pixels_per_line;
    ASSERT_TRUE(dark_centre(second, 0, 0, window, window, x0, y0));
    ASSERT_TRUE(dark_centre(second, W - window, 0, W, window, x1, y1));
    EXPECT_NEAR(std::atan2(y1 - y0, x1 - x0) * 180 / M_PI, 0, 0.3);
}

TEST_F(LocateEndToEnd, ClientKeepsItsImageWhenTheReplyIsEmpty) {
    // A 1-bit page is converted before location, so a page the library
    // refuses (here for its resolution) comes back with no image at all.
    RunningService keep(true);
    ASSERT_NE(keep.handle(), nullptr);
    const uint32_t width = 16, height = 4, stride = 2;
    ParameterBlock b{};
    b.bytes_per_line = stride;
    b.pixels_per_line = width;
    b.lines = height;
    b.bits_per_sample = 1;
    b.x_resolution = b.y_resolution = 10;
    std::strcpy(b.model_name, "QL-210");
    ImageGeometry g{};
    // The geometry is filled from the first bytes of the block, so ImageGeometry has to match the
    // start of ParameterBlock field for field.
    std::memcpy(&g, &b, sizeof g);
    // run_job gets the address of the pointer and could exchange the buffer, so it comes from
    // malloc and is released at the end through buffer, not image.
    auto *image = static_cast<uint8_t *>(std::malloc(stride * height));
    std::memset(image, 0x0F, stride * height);
    void *buffer = image;
    run_job(keep.handle(), MODE_LOCATE, &b, &g, &buffer);
    EXPECT_EQ(buffer, static_cast<void *>(image));
    // The image is 2 x 4 = 8 bytes, so this is its last one.
    EXPECT_EQ(image[7], 0x0F);
    EXPECT_EQ(std::memcmp(&g, &b, sizeof g), 0);
    std::free(buffer);
}

}  // namespace
