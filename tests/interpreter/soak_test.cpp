// The plug-in soak: 500 duplex sheets from the simulated scanner's feeder
// in one session of the linked-in QL-310 plug-in, both pages of every sheet
// read through ESC G and compared byte for byte with the pattern, while
// the process's heap use stays level.
#include <malloc.h>

#include <string>
#include <vector>

#include "PluginFixture.h"
#include "ScanHelpers.h"

namespace {

class PluginSoakTest : public PluginTest {};

TEST_F(PluginSoakTest, FiveHundredDuplexSheetsInOneSession) {
    constexpr int kSheets = 500;
    constexpr uint32_t kLines = 40, kLineBytes = 200;
    for (int i = 0; i < kSheets; ++i) sim.sheets.push_back({kLines, kLines});
    BringUp();
    ScanSetup s;
    s.option = 2;
    ASSERT_TRUE(Configure(fe, s));
    const std::vector<uint8_t> front = Pattern(0, 0, kLines, kLineBytes);
    const std::vector<uint8_t> back = Pattern(1, 0, kLines, kLineBytes);
    size_t heapAfterWarmUp = 0;
    for (int sheet = 0; sheet < kSheets; ++sheet) {
        Page f = ReadEscPage(fe, kLineBytes);
        ASSERT_TRUE(f.ok) << "front of sheet " << sheet;
        ASSERT_EQ(f.bytes, front) << "front of sheet " << sheet;
        Page b = ReadEscPage(fe, kLineBytes);
        ASSERT_TRUE(b.ok) << "back of sheet " << sheet;
        ASSERT_EQ(b.bytes, back) << "back of sheet " << sheet;
        // The transcript grows with every packet; keep only what the heap
        // check must not count.
        sim.transcript.clear();
        sim.readSizes.clear();
        clock.sleeps.clear();
        const size_t inUse = mallinfo2().uordblks;
        if (sheet == 49) heapAfterWarmUp = inUse;
        if (sheet > 49) {
            ASSERT_LT(inUse, heapAfterWarmUp + (1u << 20)) << "heap after sheet " << sheet;
        }
    }
    EXPECT_TRUE(sim.sheets.empty());
    ExpectClean();
}

}  // namespace
