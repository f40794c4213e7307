// Scan-setting commands: values inside and outside their ranges, the kept
// value after each answer, FS W's order and first refusal, the counters.
#include "PluginFixture.h"
#include "ScanHelpers.h"

namespace {

using kvci::g_PendingSettings;

// Each value goes out low byte first, so 300 (0x012C) becomes 0x2C, 0x01. Bits above the low 16
// are dropped without notice, so a value over 65535 would be sent as a different number.
std::vector<uint8_t> le16s(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> out;
    for (uint32_t v : values) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    return out;
}

// One row of a table run in order against the same plugin state. `kept` is therefore the value
// left by this row and all rows before it, not just the effect of this command.
struct Step {
    uint8_t command;
    std::vector<uint8_t> params;
    uint8_t status;
    // Must be one of the names that Field() compares against.
    const char *field;
    uint32_t kept;
};

uint32_t Field(const char *name) {
    const kvci::ScanSettings &s = g_PendingSettings;
    const std::string f = name;
    if (f == "colour") return s.colorMode;
    if (f == "format") return s.dataFormat;
    if (f == "option") return s.option;
    if (f == "speed") return s.speed;
    if (f == "gamma") return s.gammaMode;
    if (f == "lines") return s.lineCount;
    if (f == "threshold") return s.threshold;
    if (f == "cc") return s.commandCC;
    if (f == "film") return s.filmType;
    if (f == "main") return s.mainResolution;
    if (f == "sub") return s.subResolution;
    if (f == "width") return s.width;
    if (f == "height") return s.height;
    if (f == "x") return s.x;
    // An unknown name yields a value that no row expects, so a misspelled field fails the
    // comparison instead of passing.
    return 0xFFFFFFFF;
}

TEST_F(PluginTest, EscSettersAnswerAckOrNakAndKeepTheValue) {
    BringUp();
    // Row order matters, because whether a value is accepted can depend on earlier rows: format 1
    // is refused while colour is 0x13 and taken once colour is 0x20. A refusal usually keeps the
    // old value, but options 3 and 6 reset it to 0, and film type 9 is acknowledged yet stored as
    // 0.
    const Step steps[] = {
        {'C', {0x13}, 0x06, "colour", 0x13},
        {'C', {0x14}, 0x15, "colour", 0x13},
        {'C', {0x01}, 0x15, "colour", 0x13},
        {'D', {1}, 0x15, "format", 0},   // 1-bit with colour is refused
        {'D', {8}, 0x06, "format", 8},
        {'C', {0x20}, 0x06, "colour", 0x20},
        {'D', {1}, 0x06, "format", 1},
        {'D', {2}, 0x15, "format", 1},
        {'e', {2}, 0x06, "option", 2},
        {'e', {5}, 0x15, "option", 2},   // refused, kept
        {'e', {3}, 0x15, "option", 0},   // refused, and the option is cleared
        {'e', {1}, 0x06, "option", 1},
        {'e', {6}, 0x15, "option", 0},
        {'g', {1}, 0x06, "speed", 1},
        {'g', {2}, 0x15, "speed", 1},
        {'Z', {4}, 0x06, "gamma", 4},
        {'Z', {5}, 0x15, "gamma", 4},
        {'Z', {3}, 0x06, "gamma", 3},
        {'d', {200}, 0x06, "lines", 200},
        {'t', {0x99}, 0x06, "threshold", 0x99},
        {0xCC, {7}, 0x06, "cc", 7},
        {'N', {1}, 0x06, "film", 1},
        {'N', {9}, 0x06, "film", 0},
        {'R', le16s({300, 250}), 0x15, "main", 0},
        {'R', le16s({300, 300}), 0x06, "main", 300},
        {'R', le16s({0, 300}), 0x15, "main", 300},
        {'R', le16s({600, 100}), 0x06, "sub", 100},
    };
    for (const Step &s : steps) {
        // The message shows only the first parameter byte, so `params` must not be empty. For 'R'
        // that is the low byte of the main resolution: 300 prints as 44.
        EXPECT_EQ(fe.setParam(s.command, s.params), s.status) << char(s.command) << " " << int(s.params[0]);
        EXPECT_EQ(Field(s.field), s.kept) << char(s.command) << " " << int(s.params[0]);
    }
    ExpectClean();
}

TEST_F(PluginTest, ScanAreaIsCheckedAgainstTheExtentsOfTheResolution) {
    BringUp();
    // No resolution yet: every area is refused.
    EXPECT_EQ(fe.setParam('A', le16s({0, 0, 8, 8})), 0x15);
    ASSERT_EQ(fe.setParam('D', {8}), 0x06);
    ASSERT_EQ(fe.setParam('R', le16s({300, 300})), 0x06);
    // 300 dpi: width limit 8.5 in = 2550; length limit 36 in plus 32 lines
    // at 600 dpi = 10800 + 16.
    EXPECT_EQ(ci().m_widthLimit, 2550u);
    EXPECT_EQ(ci().m_lengthLimit, 10816u);
    // Offset plus size may reach the limit but not pass it: 0 + 10816 is taken, while 1 + 10816
    // and 10816 + 1 are both refused. Across the width, 8 + 2544 = 2552 exceeds 2550. This command
    // wants a width that is a multiple of 8 even though the format is 8-bit, unlike the FS W block
    // tested further down, which takes 2550.
    const Step steps[] = {
        {'A', le16s({0, 0, 2552, 100}), 0x15, "width", 0},
        {'A', le16s({0, 0, 2544, 100}), 0x06, "width", 2544},
        {'A', le16s({0, 0, 2550, 100}), 0x15, "width", 2544},  // not a multiple of 8
        {'A', le16s({0, 0, 2000, 0}), 0x15, "height", 100},
        {'A', le16s({8, 0, 2544, 100}), 0x15, "width", 2544},  // right edge beyond 2550
        {'A', le16s({0, 0, 2000, 10816}), 0x06, "height", 10816},
        {'A', le16s({0, 1, 2000, 10816}), 0x15, "height", 10816},
        {'A', le16s({0, 10816, 2000, 1}), 0x15, "height", 10816},
        {'A', le16s({6, 5, 1000, 100}), 0x06, "x", 6},
    };
    for (const Step &s : steps) {
        // The failure message prints the width, which is the third 16-bit value and so starts at
        // byte 4.
        EXPECT_EQ(fe.setParam(s.command, s.params), s.status) << kvci::GetLE16(s.params.data() + 4);
        EXPECT_EQ(Field(s.field), s.kept);
    }
    ExpectClean();
}

TEST_F(PluginTest, GammaTableLetterChoosesTheTable) {
    BringUp();
    struct Case {
        uint8_t letter;
        uint8_t status;
        // Indexed like m_hostGamma: 'R' changes table 0, 'g' table 1, 'b' table 2, and 'm' all
        // three.
        bool changed[3];
    } cases[] = {{'g', 0x06, {false, true, false}}, {'R', 0x06, {true, false, false}},
                 {'b', 0x06, {false, false, true}}, {'X', 0x15, {false, false, false}},
                 {'m', 0x06, {true, true, true}}};
    uint8_t value = 10;
    for (const Case &c : cases) {
        uint8_t before[3][256];
        // The snapshot is taken anew for each case, since tables changed by earlier cases keep
        // their new contents.
        std::memcpy(before, ci().m_hostGamma, sizeof before);
        // One letter byte followed by 256 table entries, all with the same value, so checking the
        // single entry 5 is enough to tell whether a table was replaced.
        std::vector<uint8_t> p(257, value);
        p[0] = c.letter;
        EXPECT_EQ(fe.setParam('z', p), c.status) << char(c.letter);
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(ci().m_hostGamma[t][5], c.changed[t] ? value : before[t][5]) << char(c.letter) << " table " << t;
        // A fresh value per case keeps a table filled by an earlier case from looking like a new
        // write: 'g' sends 10 and 'm' sends 14.
        ++value;
    }
    ExpectClean();
}

// Builds an FS W block from the arguments that vary between cases. The remaining fields are fixed,
// and the test below checks these same numbers after a block is accepted, so change both together.
std::vector<uint8_t> FsBlock(uint32_t main, uint32_t sub, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                             uint8_t colour, uint8_t format, uint8_t option) {
    // Designated initializers must follow the order in which FsWBlock declares its members.
    return FsWBlock{.main = main, .sub = sub, .x = x, .y = y, .width = w, .height = h, .colour = colour,
                    .format = format, .option = option, .speed = 1, .lineCount = 16, .gamma = 4,
                    .threshold = 0x80, .filmType = 1, .byte39 = 5, .byte40 = 0xFF}
        .Bytes();
}

TEST_F(PluginTest, FsWSetsEverythingInOrderAndStopsAtTheFirstRefusal) {
    BringUp();
    // 8-bit data at 300 dpi takes the full 2550 pixels (alignment 1).
    EXPECT_EQ(fe.fsWrite(FsBlock(300, 300, 0, 10, 2550, 3000, 0x13, 8, 2)), 0x06);
    // A reference, not a copy, so the checks in the loop below see the state after each later
    // block.
    const kvci::ScanSettings &s = g_PendingSettings;
    EXPECT_EQ(s.mainResolution, 300u);
    EXPECT_EQ(s.width, 2550u);
    EXPECT_EQ(s.y, 10u);
    EXPECT_EQ(s.height, 3000u);
    EXPECT_EQ(s.colorMode, 0x13);
    EXPECT_EQ(s.option, 2);
    EXPECT_EQ(s.speed, 1);
    EXPECT_EQ(s.lineCount, 16);
    EXPECT_EQ(s.gammaMode, 4);
    EXPECT_EQ(s.threshold, 0x80);
    EXPECT_EQ(s.filmType, 1);
    EXPECT_EQ(s.byte39, 5);
    EXPECT_EQ(s.byte40, 0xFF);

    // Expected state after a refused block. The three rows together pin the order option, colour,
    // format, resolution, area: whatever comes before the refused item is stored, and the rest
    // keeps its earlier value.
    struct Case {
        std::vector<uint8_t> block;
        uint8_t option, colour;
        uint32_t main, width;
    } refused[] = {
        // Unsupported colour mode: the option set just before it stays.
        {FsBlock(200, 200, 0, 0, 800, 800, 0x14, 8, 1), 1, 0x13, 300, 2550},
        // 1-bit with colour: colour taken, format refused, resolution kept.
        {FsBlock(200, 200, 0, 0, 800, 800, 0x13, 1, 2), 2, 0x13, 300, 2550},
        // Area too wide for 200 dpi (limit 1700): resolution taken.
        {FsBlock(200, 200, 0, 0, 1800, 800, 0x00, 8, 2), 2, 0x00, 200, 2550},
    };
    for (const Case &c : refused) {
        EXPECT_EQ(fe.fsWrite(c.block), 0x15);
        EXPECT_EQ(s.option, c.option);
        EXPECT_EQ(s.colorMode, c.colour);
        EXPECT_EQ(s.mainResolution, c.main);
        // Width stays 2550 throughout because the area is never accepted, even in the last row,
        // where the resolution has already dropped to 200.
        EXPECT_EQ(s.width, c.width);
        // Bytes 39 and 40 arrive only with a block that is taken whole;
        // the option setter clears byte 40 each time.
        EXPECT_EQ(s.byte40, 0);
    }
    ExpectClean();
}

TEST_F(PluginTest, CountersAreWrittenAndReadAtTheirOffsets) {
    BringUp();
    // Six bytes: the counter id in two, then the value in four, both little-endian.
    auto counterBlock = [](uint16_t id, uint32_t value) {
        std::vector<uint8_t> p(6);
        kvci::PutLE16(p.data(), id);
        kvci::PutLE32(p.data() + 2, value);
        return p;
    };
    struct Case {
        uint16_t id;
        // Byte offset of the counter, listed explicitly because it is not simply the id times
        // four: id 7 sits at 12 and id 11 at 28.
        int offset;  // -1: no counter
    } cases[] = {{0, 0}, {2, 8}, {7, 12}, {11, 28}, {12, 36}, {3, -1}, {13, -1}};
    uint32_t value = 1000;
    for (const Case &c : cases) {
        // Cleared so that the packet count below covers this one write alone.
        sim.transcript.clear();
        EXPECT_EQ(fe.setParam(0xE1, counterBlock(c.id, value)), 0x06);
        auto writes = sim.packets(42, 16);
        // An id without a counter is still acknowledged, but nothing is sent to the device, and
        // reading it back gives 0.
        if (c.offset < 0) {
            EXPECT_TRUE(writes.empty()) << c.id;
        } else {
            // ASSERT rather than EXPECT, because the next line indexes the first packet.
            ASSERT_EQ(writes.size(), 1u) << c.id;
            EXPECT_EQ(writes[0]->arg, c.offset);
            EXPECT_EQ(sim.counter(c.offset), value);
        }
        // Read back through ESC 0xE2: ACK, the id, then 4 bytes.
        fe.write({0x1B, 0xE2});
        EXPECT_EQ(fe.read(1)[0], 0x06);
        fe.write({static_cast<uint8_t>(c.id), static_cast<uint8_t>(c.id >> 8)});
        auto got = fe.read(4);
        EXPECT_EQ(kvci::GetLE32(got.data()), c.offset < 0 ? 0u : value) << c.id;
        ++value;
    }
    sim.transcript.clear();
    // Id 0xFFFF writes the value to every counter: 12 packets of 4 bytes each, covering offsets 0
    // to 44.
    EXPECT_EQ(fe.setParam(0xE1, counterBlock(0xFFFF, 42)), 0x06);
    EXPECT_EQ(sim.packets(42, 16).size(), 12u);
    for (int offset = 0; offset < 48; offset += 4) EXPECT_EQ(sim.counter(offset), 42u) << offset;
    ExpectClean();
}

TEST_F(PluginTest, FailedCounterWriteFailsTheTransferAndKeepsTheOldStatus) {
    BringUp();
    // Leaves a refusal, 0x15, as the last parameter status, so the check further down can tell it
    // from a 0x06 set by the failed write.
    EXPECT_EQ(fe.setParam('C', {0x77}), 0x15);
    // Sent by hand instead of through setParam, so that the failure can be armed between the
    // command's answer and its parameters.
    fe.write({0x1B, 0xE1});
    fe.read(1);
    sim.failCall(1);
    // Id 7 has a counter, so these bytes do cause a device write that can fail; an id without one
    // would send nothing.
    fe.write({7, 0, 1, 2, 3, 4}, 0);
    // The failed write abandoned the exchange; the next command works.
    EXPECT_EQ(ci().m_parameterStatus, 0x15);
    fe.write({0x0C});
    EXPECT_EQ(fe.read(1)[0], 0x06);
    EXPECT_TRUE(fe.problems.empty());
}

}  // namespace
