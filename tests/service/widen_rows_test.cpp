// widen_rows_test.cpp - mode 32 widens a page's rows to whole words inside
// the page's own body, in pieces on several threads. Whatever the geometry,
// the bytes must be those of moving one row after the other, the last row
// first: the pieces' first rows are the ones a piece above overwrites, so a
// wrong count of saved rows or a wrong saved row shows up as changed bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "LocateAndDeskew.h"

namespace {

struct WidenCase {
    uint64_t height, in_bpl, stride;
};

// The plain loop the pieces must reproduce.
std::vector<uint8_t> widened_one_by_one(std::vector<uint8_t> page, const WidenCase &c) {
    for (uint64_t y = c.height; y-- > 0;) {
        std::memmove(page.data() + y * c.stride, page.data() + y * c.in_bpl, c.in_bpl);
        std::memset(page.data() + y * c.stride + c.in_bpl, 0, c.stride - c.in_bpl);
    }
    return page;
}

TEST(WidenRows, PiecesGiveTheBytesOfTheRowByRowLoop) {
    const WidenCase cases[] = {
        {3780, 2717, 2720},  // A4 grey at 300 dpi: three bytes a row
        {3780, 8151, 8152},  // A4 colour: one byte a row
        {1700, 1358, 1360},  // two bytes a row
        {64, 5, 8},          // rows so short that the pieces above reach far into each piece
        {640, 33, 36},
        {100, 1, 4},  // the pieces above reach past a whole piece: one thread does it
        {63, 2717, 2720},
        {1, 3, 4},
        {4097, 4095, 4096},
    };
    for (const WidenCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " rows of " << c.in_bpl << " to " << c.stride);
        std::vector<uint8_t> page(c.height * c.stride);
        uint32_t state = 12345;
        for (uint64_t i = 0; i < c.height * c.in_bpl; ++i) {
            state = state * 1103515245u + 12345u;
            page[i] = uint8_t(state >> 16);
        }
        // Whatever lies past the rows is overwritten or zeroed.
        for (uint64_t i = c.height * c.in_bpl; i < page.size(); ++i) page[i] = 0xEE;
        const std::vector<uint8_t> expected = widened_one_by_one(page, c);
        for (int round = 0; round < 5; ++round) {
            std::vector<uint8_t> got = page;
            widen_rows(got.data(), c.height, c.in_bpl, c.stride);
            ASSERT_EQ(got, expected) << "round " << round;
        }
    }
}

}  // namespace
