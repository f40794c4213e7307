// The device channel: busy retries and their limit, the abort's single
// reply, chunked line reads, replies that announce more than a buffer
// holds, condition codes and words, and the plug-in build's flag checks.
#include "PluginFixture.h"

namespace {

TEST_F(PluginTest, BusyRepliesAreRetriedEvery200msUpTo41Sendings) {
    struct Case {
        int busy;
        int sendings;
        int result;
    } cases[] = {{0, 1, 1}, {4, 5, 1}, {40, 41, 1}, {41, 41, 0}, {60, 41, 0}};
    BringUp();
    for (const Case &c : cases) {
        sim.transcript.clear();
        clock.sleeps.clear();
        sim.injectBusy(40, 16, c.busy);
        // ESC 0xE2 reads the device information (40/16).
        fe.write({0x1B, 0xE2});
        fe.read(1);
        fe.write({0, 0});
        fe.read(4, c.result);
        EXPECT_EQ(static_cast<int>(sim.packets(40, 16).size()) +
                      static_cast<int>(std::count_if(sim.transcript.begin(), sim.transcript.end(),
                                                     [](const SimScanner::Packet &p) { return p.busy; })),
                  c.sendings)
            << c.busy;
        EXPECT_EQ(clock.sleeps.size(), static_cast<size_t>(c.sendings - 1)) << c.busy;
        for (DWORD ms : clock.sleeps) EXPECT_EQ(ms, 200u);
        sim.injectBusy(40, 16, 0);
        fe.write({0x0C});
        fe.read(1);
    }
    EXPECT_TRUE(fe.problems.empty()) << ::testing::PrintToString(fe.problems);
}

TEST_F(PluginTest, AbortTakesItsFirstReplyEvenWhenBusy) {
    BringUp();
    sim.injectBusy(20, 6, 3);
    EXPECT_EQ(ci().SendCommand(20, 6, 0, 0, true), 1);
    EXPECT_EQ(sim.transcript.size(), 1u);
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(PluginTest, LargeReadsComeInPiecesOfTheReadChunk) {
    BringUp();
    // 1000 lines of 120 bytes: 120000 bytes as 51200 + 51200 + 17600.
    std::vector<uint8_t> raw(120000);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i % 120 < 100 ? i / 120 : 0xFF);
    sim.queueRaw(raw);
    std::vector<uint8_t> buffer(120000, 0);
    ASSERT_EQ(ci().ReadLines(buffer.data(), buffer.size(), 1000, 120, 100), 1);
    EXPECT_EQ(sim.readSizes, (std::vector<uint32_t>{51200, 51200, 17600}));
    // Lines lie packed at 100 bytes, without the 20 padding bytes.
    for (uint32_t line = 0; line < 1000; ++line)
        for (uint32_t b = 0; b < 100; b += 33)
            ASSERT_EQ(buffer[line * 100 + b], static_cast<uint8_t>(line)) << line;
}

TEST_F(PluginTest, ReadThatWouldNotFitTheBufferIsRefusedUnread) {
    BringUp();
    std::vector<uint8_t> buffer(64 * 10, 0);
    EXPECT_EQ(ci().ReadLines(buffer.data(), buffer.size(), 11, 64, 64), 0);
    EXPECT_EQ(ci().ReadLines(buffer.data(), buffer.size(), 2, 64, 65), 0);  // width beyond the stride
    EXPECT_TRUE(sim.readSizes.empty());
}

TEST_F(PluginTest, ReplyCodesAndWordsSetTheirConditionFlags) {
    BringUp();
    struct Case {
        uint32_t code;
        uint16_t word;
        int flag;  // -1: none
    } cases[] = {{34, 0, kvci::kCondPaper}, {33, 0, kvci::kCondPaper}, {0, 0x1212, kvci::kCond270},
                 {0, 0x0404, kvci::kCond54}, {7, 0x1212, -1}, {0, 0x1213, -1}};
    for (const Case &c : cases) {
        std::fill(std::begin(ci().m_condition), std::end(ci().m_condition), 0u);
        sim.injectReply(18, 2, c.code, c.word);
        uint8_t status = 0xFF;
        ASSERT_EQ(ci().GetMainStatus(&status), 1);
        EXPECT_EQ(status, c.code ? 0x80 : 0) << c.code;
        for (int f = 0; f < kvci::kConditionCount; ++f)
            EXPECT_EQ(ci().m_condition[f], f == c.flag ? 1u : 0u) << c.code << " " << c.word << " flag " << f;
    }
    // A word flag is cleared by the next main status.
    sim.injectReply(18, 2, 0, 0x1212);
    uint8_t status;
    ci().GetMainStatus(&status);
    ASSERT_EQ(ci().m_condition[kvci::kCond270], 1u);
    ci().GetMainStatus(&status);
    EXPECT_EQ(ci().m_condition[kvci::kCond270], 0u);
    ExpectClean();
}

TEST_F(PluginTest, WaitReadyGivesUpSilentlyAfter50Rounds) {
    BringUp();
    // Busy never clears: each round's 18/2 is answered busy 41 times.
    sim.injectBusy(18, 2, 1 << 20);
    EXPECT_EQ(ci().WaitReady(), 0);  // the first round's command fails
    // That one round sent the status command 41 times, 200 ms apart, and
    // no second round followed.
    ASSERT_EQ(sim.transcript.size(), 41u);
    for (const auto &packet : sim.transcript) {
        EXPECT_EQ(int(packet.op), 18);
        EXPECT_EQ(int(packet.sub), 2);
        EXPECT_TRUE(packet.busy);
    }
    EXPECT_EQ(clock.sleeps, std::vector<DWORD>(40, 200));
    sim.injectBusy(18, 2, 0);
}

TEST(PortMemory, ZeroFillFollowsTheFlags) {
    for (int round = 0; round < 4; ++round) {
        auto *heap = static_cast<uint8_t *>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 4096));
        ASSERT_NE(heap, nullptr);
        for (int i = 0; i < 4096; ++i) ASSERT_EQ(heap[i], 0);
        std::memset(heap, 0x5A, 4096);
        HeapFree(GetProcessHeap(), 0, heap);
        auto *page = static_cast<uint8_t *>(VirtualAlloc(nullptr, 8192, MEM_COMMIT, PAGE_READWRITE));
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < 8192; ++i) ASSERT_EQ(page[i], 0);
        VirtualFree(page, 0, MEM_RELEASE);
    }
}

using PortMemoryDeath = ::testing::Test;

// Each site reports its documented line, the function and the condition,
// however the file around it is edited.
TEST(PortMemoryDeath, WrongFlagsStopTheProcessNamingSiteAndCondition) {
    static int otherHeap;
    struct Case {
        const char *name;
        void (*call)();
        const char *report;  // file:line: function ... condition
    } const cases[] = {
        {"heap flags", [] { HeapAlloc(GetProcessHeap(), 0x04, 16); },
         "windows\\.cpp:46: .*HeapAlloc.*0 == \\(dwFlags & ~\\(0x00000008\\)\\)"},
        {"heap token", [] { HeapAlloc(&otherHeap, 0, 16); }, "windows\\.cpp:47: .*HeapAlloc.*hHeap == GetProcessHeap\\(\\)"},
        {"free flags", [] { HeapFree(GetProcessHeap(), 1, nullptr); }, "windows\\.cpp:60: .*HeapFree.*0 == dwFlags"},
        {"free token", [] { HeapFree(&otherHeap, 0, nullptr); }, "windows\\.cpp:61: .*HeapFree.*hHeap == GetProcessHeap\\(\\)"},
        {"allocation type", [] { VirtualAlloc(nullptr, 16, 0x4000, PAGE_READWRITE); },
         "windows\\.cpp:77: .*VirtualAlloc.*0 == \\(flAllocationType & ~\\(0x1000 \\| 0x2000\\)\\)"},
        {"protection", [] { VirtualAlloc(nullptr, 16, MEM_COMMIT, 0x02); }, "windows\\.cpp:78: .*VirtualAlloc.*0x04 == flProtect"},
        {"free type", [] { VirtualFree(nullptr, 0, 0x4000); }, "windows\\.cpp:94: .*VirtualFree.*0 == \\(dwFreeType & ~\\(0x8000\\)\\)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(c.call(), c.report);
    }
}

}  // namespace
