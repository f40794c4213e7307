// Awkward pages of real shapes through one connection to a running kvdip,
// as a frontend sends them one after another: documents partly off each
// edge (a skewed slip among them), no document, all document, a tiny card,
// a 900 mm receipt, dark paper, two documents, a 600 dpi colour A4 page,
// 25 dpi, pages of one pixel, one column and one row, an ordered-dither
// halftone. Every page is answered in both modes with a whole reply well
// inside the receive time-out, and a plain page afterwards still comes back
// cut out as it should.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/time.h>

#include "PageKit.h"
#include "Protocol.h"
#include "RawClient.h"

namespace {

struct Sent {
    std::string name;
    ParameterBlock block{};
    std::vector<uint8_t> image;
};

ParameterBlock block_of(uint32_t width, uint32_t height, uint32_t stride, PixelFormat format, uint32_t dpi) {
    ParameterBlock b{};
    b.colour = format == PixelFormat::RGB24 ? 1 : 0;
    b.bytes_per_line = stride;
    b.pixels_per_line = width;
    b.lines = height;
    b.bits_per_sample = format == PixelFormat::Bits1 ? 1 : 8;
    b.x_resolution = b.y_resolution = dpi;
    b.gamma_key = 5;
    std::strcpy(b.model_name, "QL-310");
    return b;
}

Sent drawn(const std::string &name, const PageSpec &drawing) {
    Page page = draw_page(drawing);
    return {name, block_of(page.width, page.height, page.stride, drawing.format, drawing.dpi), std::move(page.data)};
}

// A sheet on the scanner's grey backing, as the location expects it.
PageSpec sheet(PixelFormat format, uint32_t dpi = 100) {
    PageSpec s;
    s.dpi = dpi;
    s.format = format;
    s.backing = 103;
    s.noise = 6;
    return s;
}

// One session on the connection: open, block, image, both replies, close.
// False when any reply is missing, short or failed.
bool run_session(RawClient &c, uint32_t mode, const Sent &page, ParameterBlock &back, std::vector<uint8_t> &image) {
    const uint8_t m = uint8_t(mode);
    Reply open, params, first, second, closed;
    const ParameterBlock &b = page.block;
    if (!c.send_request(0, m | OP_OPEN, b.model_name, strnlen(b.model_name, sizeof b.model_name)) ||
        !c.read_reply(open) || open.status != 0)
        return false;
    if (!c.send_request(open.id, m | OP_PARAMETERS, &b, sizeof b) || !c.read_reply(params) || params.status != 0)
        return false;
    if (!c.send_request(open.id, m | OP_IMAGE, page.image.data(), page.image.size()) || !c.read_reply(first) ||
        !c.read_reply(second) || first.status != 0 || second.status != 0 || first.body.size() != sizeof back)
        return false;
    std::memcpy(&back, first.body.data(), sizeof back);
    image = std::move(second.body);
    return c.send_request(open.id, m | OP_CLOSE, nullptr, 0) && c.read_reply(closed) && closed.status == 0;
}

std::vector<Sent> awkward_pages() {
    std::vector<Sent> pages;
    const PixelFormat formats[] = {PixelFormat::Grey8, PixelFormat::RGB24, PixelFormat::Bits1};
    const char *format_names[] = {"grey", "colour", "bits"};
    for (int f = 0; f < 3; ++f) {
        const std::string suffix = std::string("_") + format_names[f];
        // A4 partly off each edge of a 230 x 320 mm page, tilted a little.
        struct Off {
            const char *edge;
            double cx, cy;
        } offs[] = {{"left", 40, 160}, {"right", 190, 160}, {"top", 115, 60}, {"bottom", 115, 260}};
        for (const Off &o : offs) {
            PageSpec s = sheet(formats[f]);
            s.centre_x_mm = o.cx;
            s.centre_y_mm = o.cy;
            s.angle_deg = 4;
            pages.push_back(drawn(std::string("off_") + o.edge + suffix, s));
        }
        // A slip 40 x 290 mm fed skewed with part of it beyond the left edge.
        for (double angle : {12.0, 18.0, -15.0}) {
            PageSpec s = sheet(formats[f]);
            s.page_width_mm = 120;
            s.page_height_mm = 320;
            s.doc_width_mm = 40;
            s.doc_height_mm = 290;
            s.centre_x_mm = 8;
            s.centre_y_mm = 160;
            s.angle_deg = angle;
            pages.push_back(drawn("slip_off_left_" + std::to_string(int(angle)) + suffix, s));
        }
    }
    {
        PageSpec s = sheet(PixelFormat::Grey8);
        s.centre_x_mm = -1000;  // the document lies far off the page: backing only
        pages.push_back(drawn("no_document", s));
    }
    {
        PageSpec s = sheet(PixelFormat::Grey8);
        s.doc_width_mm = 300;
        s.doc_height_mm = 400;
        pages.push_back(drawn("all_document", s));
    }
    {
        PageSpec s = sheet(PixelFormat::RGB24, 200);
        s.doc_width_mm = 30;
        s.doc_height_mm = 20;
        s.angle_deg = 7;
        pages.push_back(drawn("tiny_card", s));
    }
    {
        PageSpec s = sheet(PixelFormat::Grey8, 150);
        s.page_width_mm = 100;
        s.page_height_mm = 920;
        s.doc_width_mm = 80;
        s.doc_height_mm = 900;
        s.centre_x_mm = 50;
        s.centre_y_mm = 460;
        s.angle_deg = 1.5;
        pages.push_back(drawn("receipt_900mm", s));
    }
    {
        PageSpec s = sheet(PixelFormat::Grey8);
        s.paper = 70;
        s.ink = 10;
        s.angle_deg = -3;
        pages.push_back(drawn("dark_paper", s));
    }
    {
        // Two documents side by side on one backing: each drawn on its own
        // page of the same size, then laid together.
        PageSpec a = sheet(PixelFormat::Grey8), b = a;
        a.page_width_mm = b.page_width_mm = 330;
        a.noise = b.noise = 0;
        a.doc_width_mm = b.doc_width_mm = 120;
        a.doc_height_mm = b.doc_height_mm = 170;
        a.centre_x_mm = 85;
        b.centre_x_mm = 245;
        a.angle_deg = 5;
        b.angle_deg = -8;
        Page pa = draw_page(a), pb = draw_page(b);
        for (size_t i = 0; i < pa.data.size(); ++i)
            if (pa.data[i] == a.backing) pa.data[i] = pb.data[i];
        pages.push_back({"two_documents", block_of(pa.width, pa.height, pa.stride, a.format, a.dpi), pa.data});
    }
    {
        PageSpec s = sheet(PixelFormat::RGB24, 600);
        s.page_width_mm = 216;
        s.page_height_mm = 300;
        s.centre_x_mm = 108;
        s.centre_y_mm = 150;
        s.angle_deg = 2;
        pages.push_back(drawn("colour_a4_600dpi", s));
    }
    pages.push_back(drawn("dpi_25", sheet(PixelFormat::Grey8, 25)));
    const uint32_t sizes[][2] = {{1, 1}, {1, 5000}, {5000, 1}};
    const char *size_names[] = {"one_pixel", "one_column", "one_row"};
    for (int i = 0; i < 3; ++i) {
        const uint32_t w = sizes[i][0], h = sizes[i][1];
        pages.push_back({size_names[i], block_of(w, h, w, PixelFormat::Grey8, 300),
                         std::vector<uint8_t>(uint64_t(w) * h, 180)});
    }
    {
        // Ordered dither of an even mid grey: a 50 % checkerboard, A4 at
        // 300 dpi, set bits black.
        const uint32_t w = 2480, h = 3508, stride = (w + 7) / 8;
        std::vector<uint8_t> bits(uint64_t(stride) * h);
        for (uint32_t y = 0; y < h; ++y) std::memset(bits.data() + uint64_t(y) * stride, y % 2 ? 0xAA : 0x55, stride);
        pages.push_back({"ordered_dither_300dpi", block_of(w, h, stride, PixelFormat::Bits1, 300), bits});
    }
    return pages;
}

TEST(AwkwardPages, OneConnectionAnswersEveryPageAndKeepsServing) {
    RunningService service;
    ASSERT_GT(service.port(), 0);
    RawClient c(service.port());
    ASSERT_TRUE(c.connected());
    // The client end gives up after 30 s; a page must come back well inside.
    timeval wait{20, 0};
    ASSERT_EQ(::setsockopt(c.fd(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait), 0);

    for (const Sent &page : awkward_pages()) {
        for (uint32_t mode : {MODE_LOCATE, MODE_DESKEW}) {
            SCOPED_TRACE(page.name + (mode == MODE_LOCATE ? " mode 32" : " mode 16"));
            ParameterBlock back{};
            std::vector<uint8_t> image;
            ASSERT_TRUE(run_session(c, mode, page, back, image)) << "the service stopped answering";
            // The reply describes the image it carries (or carries none).
            if (!image.empty()) {
                EXPECT_EQ(image.size(), uint64_t(back.lines) * back.bytes_per_line);
            }
            if (mode == MODE_DESKEW) {
                EXPECT_EQ(back.pixels_per_line, page.block.pixels_per_line);
                EXPECT_EQ(back.lines, page.block.lines);
            }
        }
    }

    // A plain tilted A4 sheet afterwards comes back cut out to its size.
    PageSpec s = sheet(PixelFormat::Grey8);
    s.angle_deg = 3;
    const Sent plain = drawn("plain", s);
    ParameterBlock back{};
    std::vector<uint8_t> image;
    ASSERT_TRUE(run_session(c, MODE_LOCATE, plain, back, image));
    EXPECT_NEAR(back.pixels_per_line, mm_to_px(s.doc_width_mm, s.dpi), mm_to_px(s.doc_width_mm, s.dpi) * 0.03);
    EXPECT_NEAR(back.lines, mm_to_px(s.doc_height_mm, s.dpi), mm_to_px(s.doc_height_mm, s.dpi) * 0.03);
    EXPECT_EQ(image.size(), uint64_t(back.lines) * back.bytes_per_line);
}

}  // namespace
