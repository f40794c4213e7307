// kv-sim-scan end to end: both written pages are the simulated pattern of
// their side, and bad arguments are refused.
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

TEST(KvSimScan, RefusesMissingFolderArgument) {
    EXPECT_EQ(WEXITSTATUS(std::system((std::string(KV_SIM_SCAN) + " 2> /dev/null").c_str())), 2);
}

}  // namespace
