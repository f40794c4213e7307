// page_road_bytes_test.cpp - the bytes the page road returns must not change
// when the road is made faster. The page kit's pages (1-bit, grey and colour,
// several angles, padded and odd strides) go through both page operations in
// process, and a few of them through a running kvdip; every returned byte is
// compared, by a 64-bit FNV-1a digest of the geometry and the image, with the
// digests that the deskew path gave before it was spread over several cores
// and its copies were cut. Those digests were taken once from that earlier
// path; a changed digest means a changed byte, never a better one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PageKit.h"
#include "PageOperations.h"
#include "RawClient.h"
#include "Session.h"

namespace {

struct RoadCase {
    const char *name;
    uint32_t mode;  // 16 or 32
    PixelFormat format;
    double angle_deg;
    uint32_t dpi;
    uint32_t stride_padding;
    double page_width_mm;
    uint64_t digest;  // of the earlier path's result
};

uint64_t fnv1a(uint64_t h, const void *bytes, uint64_t n) {
    const auto *p = static_cast<const uint8_t *>(bytes);
    for (uint64_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

uint64_t digest_of(uint32_t bpl, uint32_t ppl, uint32_t lines, const void *image, uint64_t bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    const uint32_t geometry[3] = {bpl, ppl, lines};
    h = fnv1a(h, geometry, sizeof geometry);
    return fnv1a(h, image, bytes);
}

Page draw(const RoadCase &c) {
    PageSpec s;
    s.dpi = c.dpi;
    s.page_width_mm = c.page_width_mm;
    s.page_height_mm = 320;
    s.centre_x_mm = c.page_width_mm / 2;
    s.angle_deg = c.angle_deg;
    s.noise = 8;
    s.seed = 7;
    s.backing = 103;
    s.format = c.format;
    s.stride_padding = c.stride_padding;
    return draw_page(s);
}

struct Returned {
    uint32_t bpl = 0, ppl = 0, lines = 0;
    std::vector<uint8_t> image;
    uint64_t digest() const { return digest_of(bpl, ppl, lines, image.data(), image.size()); }
};

Returned run_in_process(const RoadCase &c, const Page &page, uint64_t extra = 0) {
    // A body longer than the page (`extra` bytes more, starting with the
    // page) is read from its end and written from its start.
    uint64_t size = page.data.size() + extra;
    void *body = std::malloc(size);
    std::memcpy(body, page.data.data(), page.data.size());
    for (uint64_t i = 0; i < extra; ++i) static_cast<uint8_t *>(body)[page.data.size() + i] = uint8_t(i * 13);
    const bool colour = c.format == PixelFormat::RGB24;
    const uint32_t bits = c.format == PixelFormat::Bits1 ? 1 : 8;
    Returned r;
    r.bpl = page.stride;
    r.ppl = page.width;
    r.lines = page.height;
    if (c.mode == 32)
        locate_and_deskew_image(&body, &size, colour, &r.bpl, &r.ppl, &r.lines, bits, c.dpi, c.dpi, false,
                                GammaType(0), 148);
    else
        deskew_image(&body, &size, colour, &r.bpl, &r.ppl, &r.lines, bits, c.dpi, c.dpi);
    // What a session returns: lines times bytes per line of the block, never
    // more than the body holds.
    const uint64_t bytes = std::min<uint64_t>(uint64_t(r.bpl) * r.lines, body ? size : 0);
    if (body) r.image.assign(static_cast<uint8_t *>(body), static_cast<uint8_t *>(body) + bytes);
    std::free(body);
    return r;
}

// 1-bit, grey and colour pages of odd width (1358 px at 150 dpi), at angles
// on both sides, and grey pages whose rows are padded so that mode 32 has to
// convert them; one colour page of each mode at the 300 dpi of a real scan.
const RoadCase kCases[] = {
    {"m32_bits_m3", 32, PixelFormat::Bits1, -3.0, 150, 0, 230, 0xeeab9cc4851847c2ull},
    {"m32_bits_p2", 32, PixelFormat::Bits1, 2.0, 150, 0, 230, 0xe51a361609b578a9ull},
    {"m32_grey_m4", 32, PixelFormat::Grey8, -4.0, 150, 0, 230, 0xef8f5686b3d9f6a8ull},
    {"m32_grey_0", 32, PixelFormat::Grey8, 0.0, 150, 0, 230, 0x8ee80e207628ee47ull},
    {"m32_grey_p1_5", 32, PixelFormat::Grey8, 1.5, 150, 0, 230, 0x8a0170ba40d01e3eull},
    {"m32_grey_p6_pad", 32, PixelFormat::Grey8, 6.0, 150, 3, 231, 0x10db118af308d88bull},
    {"m32_rgb_m2_5", 32, PixelFormat::RGB24, -2.5, 150, 0, 230, 0x8be5151c998129f5ull},
    {"m32_rgb_p3", 32, PixelFormat::RGB24, 3.0, 150, 0, 230, 0x603ad7c65b7b6f39ull},
    {"m32_rgb_p2_300", 32, PixelFormat::RGB24, 2.0, 300, 0, 230, 0xead766ccd4633114ull},
    {"m16_bits_m3", 16, PixelFormat::Bits1, -3.0, 150, 0, 230, 0x71b98f41af6801bbull},
    {"m16_bits_p2", 16, PixelFormat::Bits1, 2.0, 150, 0, 230, 0xca12e27ea93c08daull},
    {"m16_grey_m4", 16, PixelFormat::Grey8, -4.0, 150, 0, 230, 0x9a74ca37dee36509ull},
    {"m16_grey_p1_5", 16, PixelFormat::Grey8, 1.5, 150, 0, 230, 0x4e4244773dcef611ull},
    {"m16_grey_p6_pad", 16, PixelFormat::Grey8, 6.0, 150, 3, 231, 0x9ac92f132a3bb120ull},
    {"m16_rgb_m2_5", 16, PixelFormat::RGB24, -2.5, 150, 0, 230, 0xfac55f8290a9a558ull},
    {"m16_rgb_p3", 16, PixelFormat::RGB24, 3.0, 150, 0, 230, 0x903b7a349647336bull},
    {"m16_rgb_p2_300", 16, PixelFormat::RGB24, 2.0, 300, 0, 230, 0x180dffc12a145161ull},
};

class PageRoadBytes : public ::testing::TestWithParam<RoadCase> {};

TEST_P(PageRoadBytes, InProcessResultKeepsEveryByte) {
    const RoadCase &c = GetParam();
    const Page page = draw(c);
    const Returned r = run_in_process(c, page);
    ASSERT_FALSE(r.image.empty()) << "the page came back empty";
    // The road did its work: a page returned as it was sent would keep its
    // digest through any change of the deskew.
    EXPECT_NE(r.digest(), digest_of(page.stride, page.width, page.height, page.data.data(), page.data.size()));
    EXPECT_EQ(r.digest(), c.digest) << c.name << ": " << r.ppl << "x" << r.lines << " bpl " << r.bpl
                                    << " digest 0x" << std::hex << r.digest();
}

INSTANTIATE_TEST_SUITE_P(PageKit, PageRoadBytes, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Mode 16 on bodies longer than the page: the colour swap covers the first
// lines, the bitmap takes the last ones, and the result goes to the first.
TEST(PageRoadLongBodies, DeskewKeepsEveryByte) {
    const struct {
        RoadCase road;
        uint64_t extra;
    } cases[] = {
        {{"m16_rgb_long", 16, PixelFormat::RGB24, -2.5, 150, 0, 230, 0x5926be027342f355ull}, 1000},
        {{"m16_grey_long", 16, PixelFormat::Grey8, 3.0, 150, 0, 230, 0xc67c70f6ad74f48aull}, 2 * 1358 + 5},
    };
    for (const auto &c : cases) {
        const Page page = draw(c.road);
        const Returned r = run_in_process(c.road, page, c.extra);
        EXPECT_EQ(r.digest(), c.road.digest) << c.road.name << " digest 0x" << std::hex << r.digest();
    }
}

// A 1-bit page whose lines carry set bits past the width (a client's
// leftovers): turned through the library, each returned line ends in clear
// bits, and the rest is every byte of the earlier path.
TEST(PageRoadOneBitTails, BitsPastTheWidthComeBackClear) {
    const RoadCase c{"m16_bits_tails", 16, PixelFormat::Bits1, 2.5, 150, 0, 230, 0xc05afce273c3fe3dull};
    Page page = draw(c);
    const uint32_t spare = (8 - page.width % 8) % 8;
    ASSERT_GT(spare, 0u) << "the drawn width leaves no unused bits";
    const uint32_t last = page.width / 8;
    const uint8_t tail = uint8_t((1u << spare) - 1);
    for (uint32_t y = 0; y < page.height; ++y) page.data[uint64_t(y) * page.stride + last] |= tail;
    const Returned r = run_in_process(c, page);
    ASSERT_EQ(r.bpl, (page.width + 7) / 8);
    ASSERT_EQ(r.image.size(), uint64_t(r.bpl) * r.lines);
    uint64_t set_tails = 0;
    for (uint32_t y = 0; y < r.lines; ++y) set_tails += (r.image[uint64_t(y) * r.bpl + last] & tail) != 0;
    EXPECT_EQ(set_tails, 0u);
    EXPECT_EQ(r.digest(), c.digest) << " digest 0x" << std::hex << r.digest();
}

// A page the library refuses (here for its 10 dpi) comes back as it came
// when it was used in place, and empty when its rows had to be widened to 4
// bytes first - however the widening is done.
TEST(PageRoadRefusals, WidenedPageComesBackEmptyAndAnAlignedOneUnchanged) {
    struct Refused {
        uint32_t width, bpl;
        bool empty;
    } cases[] = {{1001, 1001, true}, {1001, 1003, true}, {1000, 1000, false}, {1001, 1004, false}};
    for (const Refused &c : cases) {
        const uint32_t height = 40;
        uint64_t size = uint64_t(c.bpl) * height;
        auto *page = static_cast<uint8_t *>(std::malloc(size));
        for (uint64_t i = 0; i < size; ++i) page[i] = uint8_t(i * 7);
        void *body = page;
        uint32_t bpl = c.bpl, ppl = c.width, lines = height;
        locate_and_deskew_image(&body, &size, 0, &bpl, &ppl, &lines, 8, 10, 10, false, GammaType(0), 148);
        EXPECT_EQ(bpl, c.bpl);
        EXPECT_EQ(ppl, c.width);
        EXPECT_EQ(lines, height);
        if (c.empty) {
            EXPECT_EQ(body, nullptr) << c.width << "/" << c.bpl;
            EXPECT_EQ(size, 0u);
        } else {
            ASSERT_EQ(body, static_cast<void *>(page)) << c.width << "/" << c.bpl;
            ASSERT_EQ(size, uint64_t(c.bpl) * height);
            bool same = true;
            for (uint64_t i = 0; i < size; ++i) same = same && page[i] == uint8_t(i * 7);
            EXPECT_TRUE(same);
        }
        std::free(body);
    }
}

ParameterBlock block_of(const RoadCase &c, const Page &page) {
    ParameterBlock block{};
    block.colour = c.format == PixelFormat::RGB24 ? 1 : 0;
    block.bytes_per_line = page.stride;
    block.pixels_per_line = page.width;
    block.lines = page.height;
    block.bits_per_sample = c.format == PixelFormat::Bits1 ? 1 : 8;
    block.x_resolution = block.y_resolution = c.dpi;
    std::strcpy(block.model_name, "QL-310");
    return block;
}

// Through the socket the page must come back exactly as the operation left
// it in process: the transfer adds and drops nothing.
TEST(PageRoadBytesThroughService, RoundTripReturnsTheInProcessBytes) {
    RunningService service;
    ASSERT_GT(service.port(), 0);
    for (const RoadCase &c : {kCases[1], kCases[6], kCases[11], kCases[15]}) {
        const Page page = draw(c);
        const PageResult r = run_page_session(service.port(), c.mode, block_of(c, page), page.data);
        ASSERT_TRUE(r.ok) << c.name;
        const uint64_t d =
            digest_of(r.block.bytes_per_line, r.block.pixels_per_line, r.block.lines, r.image.data(), r.image.size());
        EXPECT_EQ(d, c.digest) << c.name << " digest 0x" << std::hex << d;
    }
}

// kvdip reads a mode 16 page of packed grey or 1-bit lines straight into the
// bitmap it turns and sends the result from there, and a mode 32 page whose
// lines are widened to 4 bytes straight into their widened places; every
// other page is read whole and copied or moved as in process. Each road must
// return what the operation returns in process, byte for byte and in the
// same geometry: pages that each road takes, turned both ways, hardly skewed
// (not turned at all), refused by the libraries for their resolution (a
// widened page then comes back empty), and beyond the operation's limits.
TEST(PageRoadBytesThroughService, EveryRoadReturnsTheInProcessResult) {
    struct Road {
        RoadCase page;
        bool by_lines;  // what the session should take line by line
    } roads[] = {
        {kCases[0], false},                                                       // mode 32 1-bit: converted
        {kCases[2], true},                                                        // mode 32 grey, -4 degrees
        {kCases[3], true},                                                        // mode 32 grey, upright
        {kCases[5], true},                                                        // mode 32 padded grey
        {kCases[6], true},                                                        // mode 32 colour
        {{"m32_grey_wide", 32, PixelFormat::Grey8, 2.0, 150, 0, 233, 0}, false},  // lines of 4 bytes already
        {{"m32_grey_10dpi", 32, PixelFormat::Grey8, 3.0, 10, 0, 230, 0}, true},   // refused: comes back empty
        {kCases[9], true},                                                        // mode 16 1-bit, -3
        {kCases[10], true},                                                       // mode 16 1-bit, 2
        {kCases[11], true},                                                       // mode 16 grey, -4
        {kCases[12], true},                                                       // mode 16 grey, 1.5
        {kCases[13], false},                                                      // mode 16 padded lines
        {kCases[14], false},                                                      // mode 16 colour
        {{"m16_grey_flat", 16, PixelFormat::Grey8, 0.05, 150, 0, 230, 0}, true},  // below the turn
        {{"m16_grey_10dpi", 16, PixelFormat::Grey8, 3.0, 10, 0, 230, 0}, true},   // the library refuses
        {{"m16_bits_700dpi", 16, PixelFormat::Bits1, 2.0, 700, 0, 40, 0}, false},  // past 600 dpi
        {{"m16_grey_wide", 16, PixelFormat::Grey8, -2.0, 150, 0, 233, 0}, true},  // width a multiple of 4
    };
    RunningService service;
    ASSERT_GT(service.port(), 0);
    for (const Road &road : roads) {
        const RoadCase &c = road.page;
        const Page page = draw(c);
        const ParameterBlock block = block_of(c, page);
        const uint32_t mode_flag = c.mode == 16 ? 0x10 : 0x20;

        kvdip::service session;
        uint64_t size = sizeof block;
        void *body = const_cast<ParameterBlock *>(&block);
        ASSERT_EQ(session.process(mode_flag | 3, &body, &size), 0);
        EXPECT_EQ(session.take_lines(mode_flag | 4, page.data.size()) != nullptr, road.by_lines) << c.name;

        const Returned expected = run_in_process(c, page);
        const PageResult r = run_page_session(service.port(), c.mode, block, page.data);
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.block.bytes_per_line, expected.bpl) << c.name;
        EXPECT_EQ(r.block.pixels_per_line, expected.ppl) << c.name;
        EXPECT_EQ(r.block.lines, expected.lines) << c.name;
        EXPECT_TRUE(r.image == expected.image) << c.name << ": " << r.image.size() << " bytes against "
                                               << expected.image.size();
        if (std::strcmp(c.name, "m32_grey_10dpi") == 0) {
            EXPECT_TRUE(r.image.empty()) << "a widened page is not sent back";
        }
    }
}

// Which image requests a session reads line by line, and where each line
// goes: only those `process` would hand to a page operation; in mode 16
// packed grey or 1-bit lines that fill the body exactly, each into its own
// line of the bitmap (bottom line first); in mode 32 grey or colour lines
// that are widened to 4 bytes, each to its widened place.
TEST(PageRoadLines, OnlyPagesThatCanBeReadInPlaceAreTakenLineByLine) {
    struct Taken {
        const char *name;
        uint32_t parameters_flags, image_flags;
        uint32_t colour, bits, width, bpl, lines, dpi;
        uint64_t body;
        int64_t step;  // from one line's place to the next's; 0: not taken
    } cases[] = {
        {"m16 grey", 0x13, 0x14, 0, 8, 100, 100, 50, 200, 5000, -100},
        {"m16 grey odd width", 0x13, 0x14, 0, 8, 101, 101, 50, 200, 5050, -104},
        {"m16 1-bit", 0x13, 0x14, 0, 1, 100, 13, 50, 200, 650, -16},
        {"m16 image in a mode 32 session", 0x23, 0x14, 0, 8, 101, 101, 50, 200, 5050, 0},
        {"m32 image in a mode 16 session", 0x13, 0x24, 0, 8, 101, 101, 50, 200, 5050, 0},
        {"image after a block of no mode: deskewed", 0x03, 0x04, 0, 8, 101, 101, 50, 200, 5050, -104},
        {"not an image", 0x13, 0x1C, 0, 8, 100, 100, 50, 200, 5000, 0},
        {"m16 colour", 0x13, 0x14, 1, 8, 100, 300, 50, 200, 15000, 0},
        {"m16 padded lines", 0x13, 0x14, 0, 8, 100, 104, 50, 200, 5200, 0},
        {"m16 1-bit padded", 0x13, 0x14, 0, 1, 100, 16, 50, 200, 800, 0},
        {"m16 body longer", 0x13, 0x14, 0, 8, 100, 100, 50, 200, 5001, 0},
        {"m16 body shorter", 0x13, 0x14, 0, 8, 100, 100, 50, 200, 4999, 0},
        {"m16 lines too short", 0x13, 0x14, 0, 8, 100, 99, 50, 200, 4950, 0},
        {"m16 4-bit", 0x13, 0x14, 0, 4, 100, 50, 50, 200, 2500, 0},
        {"m16 601 dpi", 0x13, 0x14, 0, 8, 100, 100, 50, 601, 5000, 0},
        {"m16 no lines", 0x13, 0x14, 0, 8, 100, 100, 0, 200, 0, 0},
        {"m16 65536 wide", 0x13, 0x14, 0, 1, 65536, 8192, 2, 200, 16384, 0},
        {"m32 grey odd width", 0x23, 0x24, 0, 8, 101, 101, 50, 200, 5050, 104},
        {"m32 grey padded to an odd length", 0x23, 0x24, 0, 8, 100, 102, 50, 200, 5100, 104},
        {"m32 colour", 0x23, 0x24, 1, 8, 101, 303, 50, 200, 15150, 304},
        {"m32 grey of 4-byte lines", 0x23, 0x24, 0, 8, 100, 100, 50, 200, 5000, 0},
        {"m32 colour of 4-byte lines", 0x23, 0x24, 1, 8, 100, 300, 50, 200, 15000, 0},
        {"m32 1-bit", 0x23, 0x24, 0, 1, 101, 13, 50, 200, 650, 0},
        {"m32 body longer", 0x23, 0x24, 0, 8, 101, 101, 50, 200, 5051, 0},
        {"m32 body shorter", 0x23, 0x24, 0, 8, 101, 101, 50, 200, 5049, 0},
        {"m32 lines too short", 0x23, 0x24, 0, 8, 101, 100, 50, 200, 5000, 0},
        {"m32 1-bit colour", 0x23, 0x24, 1, 1, 101, 13, 50, 200, 650, 0},
    };
    for (const Taken &k : cases) {
        ParameterBlock block{};
        block.colour = k.colour;
        block.bits_per_sample = k.bits;
        block.pixels_per_line = k.width;
        block.bytes_per_line = k.bpl;
        block.lines = k.lines;
        block.x_resolution = block.y_resolution = k.dpi;
        kvdip::service session;
        uint64_t size = sizeof block;
        void *body = &block;
        ASSERT_EQ(session.process(k.parameters_flags, &body, &size), 0);
        const auto page = session.take_lines(k.image_flags, k.body);
        ASSERT_EQ(page != nullptr, k.step != 0) << k.name;
        if (!page) continue;
        const std::vector<iovec> &lines = page->arriving();
        ASSERT_EQ(lines.size(), k.lines) << k.name;
        bool in_place = true;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            in_place = in_place && lines[i].iov_len == k.bpl;
            if (i > 0)
                in_place = in_place && static_cast<const uint8_t *>(lines[i].iov_base) -
                                               static_cast<const uint8_t *>(lines[i - 1].iov_base) ==
                                           k.step;
        }
        EXPECT_TRUE(in_place) << k.name;
    }
}

}  // namespace
