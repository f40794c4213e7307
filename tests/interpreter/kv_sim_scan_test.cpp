// kv-sim-scan end to end: both written pages are the simulated pattern of
// their side, or the given pictures as the device sees them, and bad
// arguments are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "SimScanner.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(KvSimScan, WritesBothSidesAsPgm) {
    const std::string dir = std::string(KV_TEST_OUT) + "/kv-sim-scan-out";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    ASSERT_EQ(std::system((std::string(KV_SIM_SCAN) + " '" + dir + "' > /dev/null").c_str()), 0);
    const std::string header = "P5\n600 400\n255\n";
    for (int side = 0; side < 2; ++side) {
        auto bytes = ReadFile(dir + (side ? "/sim-back.pgm" : "/sim-front.pgm"));
        ASSERT_EQ(bytes.size(), header.size() + 600u * 400u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header);
        for (uint32_t line = 0; line < 400; ++line)
            for (uint32_t x = 0; x < 600; x += 37)
                ASSERT_EQ(bytes[header.size() + line * 600 + x], SimScanner::Pixel(side, line, x)) << side << " " << line;
    }
}

// Distinct levels in every column and line, so that a shifted, mirrored
// or swapped side shows.
uint8_t FrontLevel(uint32_t x, uint32_t y) { return uint8_t((x + 2 * y) % 251); }
uint8_t BackLevel(uint32_t x, uint32_t y) { return uint8_t((3 * x + y + 17) % 253); }

void WritePgm(const std::string &path, uint32_t w, uint32_t h, uint8_t (*level)(uint32_t, uint32_t)) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << w << " " << h << "\n255\n";
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) out.put(char(level(x, y)));
}

// The front picture, 203 x 150, gives a scan 200 wide (a multiple of 8)
// and 150 long, centred: (203 - 200) / 2 = 1 column left out on the left.
// The back picture, 180 x 120, is narrower and shorter: white beyond it.
TEST(KvSimScan, ScansGivenPicturesFrontAndBack) {
    const std::string dir = std::string(KV_TEST_OUT) + "/kv-sim-scan-pictures";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    WritePgm(dir + "/front-in.pgm", 203, 150, FrontLevel);
    WritePgm(dir + "/back-in.pgm", 180, 120, BackLevel);
    const std::string command = std::string(KV_SIM_SCAN) + " --picture '" + dir + "/front-in.pgm' --back '" + dir +
                                "/back-in.pgm' --dpi 200 '" + dir + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string header = "P5\n200 150\n255\n";
    const auto front = ReadFile(dir + "/sim-front.pgm"), back = ReadFile(dir + "/sim-back.pgm");
    ASSERT_EQ(front.size(), header.size() + 200u * 150u);
    ASSERT_EQ(back.size(), front.size());
    EXPECT_EQ(std::string(front.begin(), front.begin() + header.size()), header);
    for (uint32_t y = 0; y < 150; ++y)
        for (uint32_t x = 0; x < 200; ++x) {
            const size_t at = header.size() + y * 200 + x;
            ASSERT_EQ(front[at], FrontLevel(x + 1, y)) << x << " " << y;
            ASSERT_EQ(back[at], x < 180 && y < 120 ? BackLevel(x, y) : 255) << x << " " << y;
        }
}

// Without --back the same picture is scanned on both sides.
TEST(KvSimScan, OnePictureOnBothSides) {
    const std::string dir = std::string(KV_TEST_OUT) + "/kv-sim-scan-one-picture";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    WritePgm(dir + "/in.pgm", 64, 40, BackLevel);
    ASSERT_EQ(std::system((std::string(KV_SIM_SCAN) + " --picture '" + dir + "/in.pgm' '" + dir + "' > /dev/null").c_str()), 0);
    const auto front = ReadFile(dir + "/sim-front.pgm"), back = ReadFile(dir + "/sim-back.pgm");
    const std::string header = "P5\n64 40\n255\n";
    ASSERT_EQ(front.size(), header.size() + 64u * 40u);
    EXPECT_EQ(front, back);
    EXPECT_EQ(front[header.size() + 39 * 64 + 63], BackLevel(63, 39));
}

TEST(KvSimScan, RefusesBadArguments) {
    const std::string dir = std::string(KV_TEST_OUT);
    const char *cases[] = {"",                                       // no folder
                           " --back x.pgm OUT",                      // a back without a front
                           " --picture x.pgm --dpi 250 OUT",         // a resolution the device refuses
                           " --picture x.pgm --dpi 300x OUT"};
    for (const char *args : cases)
        EXPECT_EQ(WEXITSTATUS(std::system((std::string(KV_SIM_SCAN) + args + " 2> /dev/null").c_str())), 2) << args;
    // A picture that is not there is a failed scan, not a usage fault.
    EXPECT_EQ(WEXITSTATUS(std::system((std::string(KV_SIM_SCAN) + " --picture '" + dir + "/none.pgm' '" + dir +
                                       "' 2> /dev/null").c_str())),
              1);
}

}  // namespace
