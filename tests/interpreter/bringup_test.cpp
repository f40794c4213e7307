// Bring-up on the first transfer, the dispatcher's phase rules and the
// refusal of transfers whose length does not fit the phase.
#include "PluginFixture.h"

namespace {

TEST_F(PluginTest, FirstTransferBringsTheDeviceUpOnceWithTheStamp) {
    struct Case {
        const char *name;
        uint8_t mark;
        uint32_t counter11;
        const char *ops;
    } cases[] = {
        {"new device", 0, 0, "18/2 40/41 40/16 20/45 40/41 42/16 42/41 40/16 40/1 40/50 40/51"},
        {"counter set", 0, 77, "18/2 40/41 40/16 20/45 40/41 42/41 40/1 40/50 40/51"},
        {"stamped", 1, 0, "18/2 40/41 40/16 20/45 40/41 40/1 40/50 40/51"},
    };
    for (const Case &c : cases) {
        SimScanner device;
        device.mailbox[0] = c.mark;
        device.deviceInfo[28] = static_cast<uint8_t>(c.counter11);
        Attach(device);
        // Either direction may come first; ESC w carries no device command.
        fe.write({0x1B, 'w'});
        EXPECT_EQ(device.opsText(), c.ops) << c.name;
        EXPECT_EQ(fe.read(1)[0], 0x06);
        fe.write({0x1B, 'w'});
        fe.read(1);
        EXPECT_EQ(device.opsText(), c.ops) << c.name << ": bring-up ran twice";
        EXPECT_EQ(device.mailbox[0], 1) << c.name;
        if (c.mark == 0 && c.counter11 == 0) {
            // 1e9 s: minus two years is 936928000; within the four-year
            // cycle 53315200 s, which is 14809 whole hours.
            EXPECT_EQ(device.counter(28), 14809u);
            auto stamp = device.packets(42, 16);
            ASSERT_EQ(stamp.size(), 1u);
            EXPECT_EQ(stamp[0]->arg, 28);
        } else {
            EXPECT_EQ(device.counter(28), c.counter11) << c.name;
        }
        EXPECT_TRUE(device.errors.empty()) << c.name;
        fe.fini();
    }
    EXPECT_TRUE(fe.problems.empty()) << ::testing::PrintToString(fe.problems);
}

TEST_F(PluginTest, FirstTransferIsAReadAsWellAsAWrite) {
    Init();
    std::vector<uint8_t> b(1);
    // A read in phase 0 is no command: it brings the device up and fails.
    EXPECT_EQ(int_read(b.data(), 1), 0);
    EXPECT_EQ(sim.packets(20, 45).size(), 1u);
    fe.write({0x1B, 'w'});
    EXPECT_EQ(sim.packets(20, 45).size(), 1u);
}

TEST_F(PluginTest, EveryFailedBringUpStepFailsTheTransferAndIsNotRetried) {
    // A stamped device's bring-up makes 24 callback calls: 18/2 (2),
    // settings read 40/41 (3), 40/16 (3), 20/45 (2), mailbox 40/41 (3),
    // 40/1 (3), 40/50 and 40/51 (4 each). Calls 3 to 5 are the settings
    // read, whose failure ends only the session reset.
    for (long n = 1; n <= 24; ++n) {
        StampedDevice device;
        Attach(device);
        device.failCall(n);
        const bool tolerated = n >= 3 && n <= 5;
        const int expect = tolerated ? 1 : 0;
        fe.write({0x1B, 'w'}, expect);
        if (tolerated) fe.read(1);
        const size_t packets = device.transcript.size();
        fe.write({0x1B, 'w'});
        fe.read(1);
        EXPECT_EQ(device.transcript.size(), packets) << "call " << n << ": bring-up was tried again";
        EXPECT_LE(device.packets(20, 45).size(), 1u);
        fe.fini();
    }
    EXPECT_TRUE(fe.problems.empty()) << ::testing::PrintToString(fe.problems);
}

TEST_F(PluginTest, PlainBytesAndUnknownCommands) {
    BringUp();
    struct Case {
        std::vector<uint8_t> bytes;
        int result;
        bool ackFollows;
    } cases[] = {
        {{0x0C}, 1, true},          // lone FF is answered with ACK
        {{0x06}, 0, false},         // ACK with no G exchange
        {{0x18}, 0, false},         // CAN with no G exchange
        {{0x1B}, 0, false},         // a prefix without its command byte
        {{0x1B, 'Q'}, 0, false},    // no such command
        {{0x1C, 'Z'}, 0, false},
        {{0x41, 0x42}, 0, false},   // no prefix
        {{0x1B, 'w', 0}, 0, false}, // a command is exactly two bytes
        {{0x1B, 'w'}, 1, true},
        {{0x1B, 0x40}, 1, true},
        {{}, 0, false},
    };
    for (const auto &c : cases) {
        fe.write(c.bytes, c.result);
        if (c.ackFollows) {
            EXPECT_EQ(fe.read(1)[0], 0x06);
        }
    }
    ExpectClean();
}

TEST_F(PluginTest, ButtonHeaderIsFixedAndTheButtonIsOneOrZero) {
    BringUp();
    for (uint8_t button : {0, 1, 0x80}) {
        sim.button = button;
        std::vector<uint8_t> header;
        auto reply = fe.escQuery('!', 1, &header);
        EXPECT_EQ(header, (std::vector<uint8_t>{0x02, 0x12, 1, 0}));
        EXPECT_EQ(reply[0], button ? 1 : 0);
    }
    // The header stays the same whatever the device reports.
    sim.code = 34;
    std::vector<uint8_t> header;
    fe.escQuery('!', 1, &header);
    EXPECT_EQ(header, (std::vector<uint8_t>{0x02, 0x12, 1, 0}));
    ExpectClean();
}

TEST_F(PluginTest, TransferOfTheWrongLengthIsRefusedWithoutTouchingMemory) {
    BringUp();
    struct Case {
        std::vector<uint8_t> command;
        int transfersBefore;  // correct reads of the exchange before the bad one
        std::vector<uint32_t> lengths;
        uint32_t bad;
    } cases[] = {
        {{0x1B, '?'}, 0, {4, 28}, 3},
        {{0x1B, '?'}, 1, {4, 28}, 27},
        {{0x1B, '?'}, 1, {4, 28}, 29},
        {{0x1B, 'S'}, 1, {4, 45}, 44},
        {{0x1B, 'F'}, 0, {4}, 2},
        {{0x1C, 'I'}, 0, {80}, 79},
        {{0x1C, 'F'}, 0, {16}, 15},
        {{0x1C, 'S'}, 0, {64}, 63},
        {{0x1B, 'R'}, 1, {1, 4}, 2},
        {{0x1B, 'z'}, 1, {1, 257}, 256},
        {{0x1B, 0xE2}, 1, {1, 2}, 1},
        {{0x1B, 0xE2}, 2, {1, 2, 4}, 3},
        {{0x1C, 'W'}, 1, {1, 64}, 63},
        {{0x1B, 'C'}, 0, {1}, 2},
    };
    for (const auto &c : cases) {
        fe.write(c.command);
        for (int i = 0; i < c.transfersBefore; ++i) {
            std::vector<uint8_t> b(c.lengths[i], 0);
            if (c.command[1] == 0xE2 && i == 1) b = {0, 0};
            EXPECT_EQ(int_read(b.data(), c.lengths[i]), 1);
        }
        // The given length sits inside a larger buffer of guard bytes.
        std::vector<uint8_t> guard(c.bad + 64, 0xA5);
        EXPECT_EQ(int_read(guard.data(), c.bad), 0) << int(c.command[1]) << " length " << c.bad;
        for (uint32_t i = c.bad; i < guard.size(); ++i) ASSERT_EQ(guard[i], 0xA5) << "byte " << i;
        // The exchange is abandoned; the next command works.
        fe.write({0x0C});
        EXPECT_EQ(fe.read(1)[0], 0x06);
    }
    ExpectClean();
}

TEST_F(PluginTest, AfterARefusedParameterTheNextCommandIsAccepted) {
    BringUp();
    EXPECT_EQ(fe.setParam('C', {0x55}), 0x15);
    EXPECT_EQ(fe.setParam('C', {0x10}), 0x06);
    EXPECT_EQ(kvci::g_PendingSettings.colorMode, 0x10);
    ExpectClean();
}

TEST_F(PluginTest, ResetCommandWaitsAndInitialisesAgain) {
    BringUp();
    fe.setParam('z', [] {
        std::vector<uint8_t> p(257, 9);
        p[0] = 'M';
        return p;
    }());
    fe.write({0x1B, 0x40});
    EXPECT_EQ(fe.read(1)[0], 0x06);
    // Ready wait (18/2), then the session reset's settings read; the
    // vendor reply is built only once.
    EXPECT_EQ(sim.opsText(), "18/2 18/2 40/41");
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) ASSERT_EQ(ci().m_hostGamma[c][i], i);
    ExpectClean();
}

}  // namespace
