// Whole scans through the linked-in QL-310 plug-in against the simulated
// scanner: simplex and duplex pages byte for byte, the three block
// compositions, padding, drains, margins, the overflow split, cancel,
// conditions, and a device that misbehaves.
#include <algorithm>
#include <string>
#include <vector>

#include "PluginFixture.h"
#include "ScanHelpers.h"

namespace kvci {
extern uint64_t g_PageSplitBytes;
}

namespace {

using Bytes = std::vector<uint8_t>;

class ScanTest : public PluginTest {
protected:
    void Start(const ScanSetup &s) {
        BringUp();
        ASSERT_TRUE(Configure(fe, s));
        sim.transcript.clear();
    }
};

TEST_F(ScanTest, SimplexPageThroughEscGMatchesThePattern) {
    ScanSetup s;
    s.y = 3;  // top skip
    sim.sheets.push_back({43, 0});
    Start(s);
    Page page = ReadEscPage(fe, 200);
    ASSERT_TRUE(page.ok);
    // 40 lines in blocks of 16: 16, 16, 8; the last carries the end bit.
    ASSERT_EQ(page.headers.size(), 3u);
    EXPECT_EQ(page.headers[0], (Bytes{0x02, 0x12, 200, 0, 16, 0}));
    EXPECT_EQ(page.headers[1], (Bytes{0x02, 0x12, 200, 0, 16, 0}));
    EXPECT_EQ(page.headers[2], (Bytes{0x02, 0x32, 200, 0, 8, 0}));
    EXPECT_EQ(page.bytes, Pattern(0, 3, 40, 200));
    // Start: mailbox, gamma, drop-out twice, matrix twice, scan block,
    // start, ready, read; the end: abort and ready.
    EXPECT_EQ(sim.opsText(), "42/41 42/12 42/40 42/40 42/13 42/13 42/9 20/5 18/2 40/4 20/6 18/2");
    ExpectClean();
    // The next command is taken.
    EXPECT_EQ(fe.escQueryStatus(), (Bytes{0x02, 0x12, 0, 0}));
}

TEST_F(ScanTest, SimplexPageThroughFsGMatchesThePattern) {
    ScanSetup s;
    s.y = 2;
    sim.sheets.push_back({42, 0});
    Start(s);
    Page page = ReadFsPage(fe);
    ASSERT_TRUE(page.ok);
    // Blocks of 16 lines of 200 bytes (3200), two after the first, the last
    // with 8 lines (1600).
    EXPECT_EQ(page.headers[0], (Bytes{0x02, 0x12, 0x80, 0x0C, 0, 0, 2, 0, 0, 0, 0x40, 0x06, 0, 0}));
    EXPECT_EQ(page.statusBytes, (Bytes{0, 0, 0}));
    EXPECT_EQ(page.bytes, Pattern(0, 2, 40, 200));
    EXPECT_EQ(sim.opsText(), "42/41 42/12 42/40 42/40 42/13 42/13 42/9 20/5 18/2 40/4 20/6 18/2");
    ExpectClean();
}

TEST_F(ScanTest, LineByLineDeliversOneLineABlock) {
    ScanSetup s;
    s.lineCount = 0;
    s.height = 5;
    sim.sheets.push_back({5, 0});
    Start(s);
    Page page = ReadEscPage(fe, 200, true);
    ASSERT_TRUE(page.ok);
    ASSERT_EQ(page.headers.size(), 5u);
    EXPECT_EQ(page.headers[0], (Bytes{0x02, 0x12, 200, 0}));
    EXPECT_EQ(page.headers[4], (Bytes{0x02, 0x32, 200, 0}));
    EXPECT_EQ(page.bytes, Pattern(0, 0, 5, 200));
    ExpectClean();
}

TEST_F(ScanTest, DuplexGivesTheSamePagesInEveryBlockComposition) {
    for (auto composition : {SimScanner::kAlternateBlocks, SimScanner::kInterleavedLines, SimScanner::kFrontThenBack,
                             SimScanner::kOddLinesBackFirst}) {
        StampedDevice device;
        device.composition = composition;
        device.sheets.push_back({40, 40});
        Attach(device);
        ScanSetup s;
        s.option = 2;
        ASSERT_TRUE(Configure(fe, s));
        Page front = ReadEscPage(fe, 200);
        ASSERT_TRUE(front.ok) << composition;
        EXPECT_EQ(front.bytes, Pattern(0, 0, 40, 200)) << composition;
        const size_t packets = device.transcript.size();
        Page back = ReadEscPage(fe, 200);
        ASSERT_TRUE(back.ok) << composition;
        EXPECT_EQ(back.bytes, Pattern(1, 0, 40, 200)) << composition;
        // The back page comes without any device command; its end aborts.
        ASSERT_GE(device.transcript.size(), packets);
        std::string after;
        for (size_t i = packets; i < device.transcript.size(); ++i)
            after += std::to_string(device.transcript[i].op) + "/" + std::to_string(device.transcript[i].sub) + " ";
        EXPECT_EQ(after, "20/6 18/2 ") << composition;
        EXPECT_TRUE(device.errors.empty()) << composition << ::testing::PrintToString(device.errors);
        fe.fini();
    }
    EXPECT_TRUE(fe.problems.empty()) << ::testing::PrintToString(fe.problems);
}

TEST_F(ScanTest, ShortPageIsPaddedWithTheFillByte) {
    struct Case {
        uint8_t format;
        bool whiteGamma;  // a host table maps 235 to 255
        uint8_t fill;
    } cases[] = {{8, false, 240}, {8, true, 255}, {1, false, 255}};
    for (const Case &c : cases) {
        StampedDevice device;
        device.sheets.push_back({30, 0});  // 10 lines short of the page
        Attach(device);
        ScanSetup s;
        s.format = c.format;
        if (c.whiteGamma) {
            Bytes table(257);
            table[0] = 'G';
            for (int i = 0; i < 256; ++i) table[1 + i] = static_cast<uint8_t>(i < 235 ? i : 255);
            ASSERT_EQ(fe.setParam('z', table), 0x06);
        }
        ASSERT_TRUE(Configure(fe, s));
        const uint32_t lineBytes = c.format == 8 ? 200 : 25;
        Page page = ReadEscPage(fe, lineBytes);
        ASSERT_TRUE(page.ok);
        Bytes expect = Pattern(0, 0, 30, lineBytes);
        expect.resize(40 * lineBytes, c.fill);
        EXPECT_EQ(page.bytes, expect) << int(c.format) << " " << c.whiteGamma;
        EXPECT_TRUE(device.errors.empty());
        fe.fini();
    }
    EXPECT_TRUE(fe.problems.empty()) << ::testing::PrintToString(fe.problems);
}

TEST_F(ScanTest, RestOfALongSheetIsDrainedBeforeThePageEnds) {
    struct Case {
        int64_t running;  // what the headers announce; -1: the sheet's lines
    } cases[] = {{-1}, {70}};  // 70: the dropped blocks step past it (64, 96)
    for (const Case &c : cases) {
        StampedDevice device;
        device.sheets.push_back({100, 0});
        device.runningOverride = c.running;
        Attach(device);
        ScanSetup s;
        ASSERT_TRUE(Configure(fe, s));
        device.transcript.clear();
        Page page = ReadEscPage(fe, 200);
        ASSERT_TRUE(page.ok);
        EXPECT_EQ(page.bytes, Pattern(0, 0, 40, 200));
        // 100 lines come in blocks of 32, 32, 32, 4; a drain to 70 stops at 96.
        EXPECT_EQ(device.blocksSent, c.running < 0 ? 4u : 3u);
        EXPECT_EQ(device.opsText().substr(device.opsText().size() - 9), "20/6 18/2");
        EXPECT_TRUE(device.errors.empty()) << ::testing::PrintToString(device.errors);
        fe.fini();
    }
    EXPECT_TRUE(fe.problems.empty()) << ::testing::PrintToString(fe.problems);
}

TEST_F(ScanTest, DuplexDrainCountsAlternatingLines) {
    StampedDevice device;
    device.composition = SimScanner::kInterleavedLines;
    device.sheets.push_back({100, 100});
    Attach(device);
    ScanSetup s;
    s.option = 2;
    ASSERT_TRUE(Configure(fe, s));
    Page front = ReadEscPage(fe, 200);
    Page back = ReadEscPage(fe, 200);
    ASSERT_TRUE(front.ok && back.ok);
    EXPECT_EQ(front.bytes, Pattern(0, 0, 40, 200));
    EXPECT_EQ(back.bytes, Pattern(1, 0, 40, 200));
    // Every line of both sides was read: 200 lines in blocks of 32.
    EXPECT_EQ(device.blocksSent, 7u);
    EXPECT_TRUE(device.errors.empty()) << ::testing::PrintToString(device.errors);
    fe.fini();
    initialised = false;
}

// Blocks of side byte 2 put their odd lines to the front and their even
// lines to the back: a block of 31 lines gives 15 front and 16 back lines.
// A sheet of 100 lines a side comes in blocks of 31 (15 + 16) until the back
// has 96 and the front 90, then 7 (3 + 4), then 7 front lines alone: eight
// blocks, the last five read by the drain after the 40 lines of the page.
TEST_F(ScanTest, DuplexDrainCountsSideTwoBlocksOfOddLength) {
    StampedDevice device;
    device.composition = SimScanner::kOddLinesBackFirst;
    device.sheets.push_back({100, 100});
    ASSERT_TRUE(fe.init(device.readCallback(), device.writeCallback()));
    ScanSetup s;
    s.option = 2;
    ASSERT_TRUE(Configure(fe, s));
    Page front = ReadEscPage(fe, 200);
    Page back = ReadEscPage(fe, 200);
    ASSERT_TRUE(front.ok && back.ok);
    EXPECT_EQ(front.bytes, Pattern(0, 0, 40, 200));
    EXPECT_EQ(back.bytes, Pattern(1, 0, 40, 200));
    EXPECT_EQ(device.blocksSent, 8u);
    EXPECT_TRUE(device.errors.empty()) << ::testing::PrintToString(device.errors);
    fe.fini();
    initialised = false;
}

// With the front page of a duplex sheet delivered, the back side is
// current and scanning is no longer marked: ending the session must still
// finish the page (and drain what the device holds) before the close.
TEST_F(ScanTest, FinishingTheSessionAfterTheFrontPageOfADuplexSheetFinishesIt) {
    for (auto composition : {SimScanner::kAlternateBlocks, SimScanner::kInterleavedLines, SimScanner::kFrontThenBack,
                             SimScanner::kOddLinesBackFirst}) {
        StampedDevice device;
        device.composition = composition;
        device.sheets.push_back({40, 40});
        ASSERT_TRUE(fe.init(device.readCallback(), device.writeCallback()));
        ScanSetup s;
        s.option = 2;
        ASSERT_TRUE(Configure(fe, s));
        Page front = ReadEscPage(fe, 200);
        ASSERT_TRUE(front.ok) << composition;
        device.transcript.clear();
        fe.fini();
        const std::string ops = device.opsText();
        const size_t finish = ops.find("20/7 "), close = ops.find("20/46");
        EXPECT_NE(finish, std::string::npos) << composition << ": " << ops;
        EXPECT_NE(close, std::string::npos) << composition << ": " << ops;
        EXPECT_LT(finish, close) << composition << ": " << ops;
        EXPECT_TRUE(device.errors.empty()) << composition << ::testing::PrintToString(device.errors);
    }
    initialised = false;
    EXPECT_TRUE(fe.problems.empty()) << ::testing::PrintToString(fe.problems);
}

// A business card (2 x 3.5 in) at 300 dpi matches a standard size.
struct MarginCase {
    const char *name;
    int16_t a0, b0, b1;
    uint32_t top, bottom, left, width;
};

TEST_F(ScanTest, StandardSizeGetsMarginsFromTheAdjustments) {
    // Worked out by hand for x 0, width 600, length 1050, 300 dpi:
    //  top  = round((B0 > 50 ? 600*2540/300*1320/21000*300/2540 = 37 : 0) + 141)/10
    //  left = round((B1 > 50 ? 1050*2540/300*1870/29700*300/2540 = 66 : 0) + 141)/10
    //  right trim (B1 < -50) = 300*559/25400 = 6, +1 as 66 % 10 >= 5
    //  bottom (B0 < -50) = round(95700/2540 = 37)/10 = 4
    const MarginCase cases[] = {
        {"B0 60, B1 -60", 0, 60, -60, 18, 0, 14, 579},
        {"B0 -60, B1 60", 0, -60, 60, 14, 4, 21, 579},
        {"A0 -1000", -1000, 0, 0, 14, 0, 14, 580},  // 99000*600/100000 - 14
    };
    for (const MarginCase &c : cases) {
        StampedDevice device;
        device.adjustA[0] = c.a0;
        device.adjustB[0] = c.b0;
        device.adjustB[1] = c.b1;
        device.sheets.push_back({1050, 0});
        Attach(device);
        ScanSetup s;
        s.width = 600;
        s.height = 1050;
        s.lineCount = 255;
        ASSERT_TRUE(Configure(fe, s));
        Page page = ReadEscPage(fe, 600);
        ASSERT_TRUE(page.ok) << c.name;
        Bytes expect(600u * 1050, 240);
        for (uint32_t line = c.top; line < 1050 - c.bottom; ++line)
            for (uint32_t b = c.left; b < c.left + c.width; ++b) expect[line * 600 + b] = SimScanner::Pixel(0, line, b);
        ASSERT_EQ(page.bytes.size(), expect.size());
        EXPECT_TRUE(page.bytes == expect) << c.name;
        for (uint32_t line = 0; line < 1050 && page.bytes != expect; ++line)
            for (uint32_t b = 0; b < 600; ++b)
                if (page.bytes[line * 600 + b] != expect[line * 600 + b]) {
                    ADD_FAILURE() << c.name << ": first difference at line " << line << " byte " << b;
                    line = 1050;
                    break;
                }
        EXPECT_TRUE(device.errors.empty());
        fe.fini();
    }
    EXPECT_TRUE(fe.problems.empty()) << ::testing::PrintToString(fe.problems);
}

TEST_F(ScanTest, OverflowSplitIsInvisibleInThePage) {
    // A split of 10 lines and a bit: the main buffer holds 10 lines.
    kvci::g_PageSplitBytes = 10 * 200 + 5;
    ScanSetup s;
    s.option = 2;
    sim.composition = SimScanner::kFrontThenBack;
    sim.sheets.push_back({40, 40});
    Start(s);
    Page front = ReadEscPage(fe, 200);
    EXPECT_EQ(kvci::g_PageBuffers.capacity[kvci::kFrontMain], 10u);
    EXPECT_GE(kvci::g_PageBuffers.capacity[kvci::kFrontOverflow], 30u);
    Page back = ReadEscPage(fe, 200);
    EXPECT_EQ(front.bytes, Pattern(0, 0, 40, 200));
    EXPECT_EQ(back.bytes, Pattern(1, 0, 40, 200));
    ExpectClean();
    kvci::g_PageSplitBytes = 165240000;
}

TEST_F(ScanTest, ExactLengthKeepsTheDeviceRunningBetweenSheets) {
    sim.sheets.push_back({24, 0});
    sim.sheets.push_back({24, 0});
    BringUp();
    const Bytes b = FsWBlock{.main = 300, .sub = 300, .width = 200, .height = 24, .format = 8, .option = 1,
                             .lineCount = 8, .gamma = 3, .byte40 = 0xFF}
                        .Bytes();
    ASSERT_EQ(fe.fsWrite(b), 0x06);
    sim.transcript.clear();
    Page first = ReadFsPage(fe);
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.bytes, Pattern(0, 0, 24, 200));
    // Another sheet follows: the first page ends without an abort, and the
    // second start sends nothing to the device.
    EXPECT_EQ(sim.opsText(), "42/41 42/12 42/40 42/40 42/13 42/13 42/9 20/5 18/2 40/4");
    EXPECT_EQ(sim.scanBlockWord(0), 7u + 16u);
    EXPECT_EQ(sim.scanBlockWord(17), 24u);
    Page second = ReadFsPage(fe);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.bytes, Pattern(0, 0, 24, 200));
    // The last sheet's end stops the device.
    EXPECT_EQ(sim.opsText(), "42/41 42/12 42/40 42/40 42/13 42/13 42/9 20/5 18/2 40/4 20/6 18/2");
    ExpectClean();
}

TEST_F(ScanTest, FinishingTheSessionMidPageFinishesThePage) {
    sim.sheets.push_back({40, 0});
    ScanSetup s;
    Start(s);
    fe.write({0x1B, 'G'});
    fe.read(6);
    fe.read(16 * 200);
    fe.fini();
    initialised = false;
    // The finish command (its exchange drains the sheet), then the close;
    // the close's status comes from the last block header, as reading has
    // started for this page, so no status command goes out.
    EXPECT_EQ(sim.opsText().substr(sim.opsText().size() - 15), "40/4 20/7 20/46");
    EXPECT_TRUE(sim.errors.empty()) << ::testing::PrintToString(sim.errors);
}

TEST_F(ScanTest, CancelMidPageFinishesThePageAndTheNextScanWorks) {
    sim.sheets.push_back({40, 0});
    sim.sheets.push_back({40, 0});
    ScanSetup s;
    Start(s);
    fe.write({0x1B, 'G'});
    Bytes h = fe.read(6);
    Bytes data = fe.read(16 * 200);
    EXPECT_EQ(data, Pattern(0, 0, 16, 200));
    fe.write({0x18});
    EXPECT_EQ(fe.read(1)[0], 0x06);
    // The finish command, then nothing: the finish exchange drained the rest.
    EXPECT_EQ(sim.opsText().substr(sim.opsText().size() - 4), "20/7");
    EXPECT_EQ(fe.escQueryStatus(), (Bytes{0x02, 0x12, 0, 0}));
    Page next = ReadEscPage(fe, 200);
    ASSERT_TRUE(next.ok);
    EXPECT_EQ(next.bytes, Pattern(0, 0, 40, 200));
    ExpectClean();
}

TEST_F(ScanTest, FeederCode291EndsThePageAndIsReportedInTheBlockStatus) {
    SimScanner::Sheet sheet{40, 0};
    sheet.code = 291;
    sheet.codeAtLine = 16;
    sim.sheets.push_back(sheet);
    sim.blockLines = 16;
    ScanSetup s;
    Start(s);
    Page page = ReadFsPage(fe);
    // The second block's fetch meets the code: its status byte says 0x10.
    ASSERT_GE(page.statusBytes.size(), 2u);
    EXPECT_EQ(page.statusBytes[0], 0x00);
    EXPECT_EQ(page.statusBytes[1], 0x10);
    EXPECT_EQ(ci().m_condition[kvci::kCond291], 1u);
    // The page was finished once (20/7) after its reading had started (40/4),
    // and then only waited for (status 18/2).
    std::vector<std::string> ops;
    for (const auto &packet : sim.transcript) ops.push_back(std::to_string(packet.op) + "/" + std::to_string(packet.sub));
    const auto finish = std::find(ops.begin(), ops.end(), "20/7");
    ASSERT_NE(finish, ops.end()) << sim.opsText();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "20/7"), 1) << sim.opsText();
    EXPECT_NE(std::find(ops.begin(), finish, "40/4"), finish) << sim.opsText();
    EXPECT_TRUE(std::all_of(finish + 1, ops.end(), [](const std::string &op) { return op == "18/2"; })) << sim.opsText();
    fe.write({0x0C});
    EXPECT_EQ(fe.read(1)[0], 0x06);
}

TEST_F(ScanTest, FeederCode292WaitsAndIsReportedOnce) {
    SimScanner::Sheet sheet{40, 0};
    sheet.code = 292;
    sheet.codeAtLine = 16;
    sim.sheets.push_back(sheet);
    sim.feeder = 0x02;
    ScanSetup s;
    Start(s);
    ReadEscPage(fe, 200);
    EXPECT_NE(std::find(clock.sleeps.begin(), clock.sleeps.end(), 3500u), clock.sleeps.end());
    Bytes first = fe.fsRead('F', 16), second = fe.fsRead('F', 16);
    EXPECT_EQ(first[0], 0x81);
    EXPECT_EQ(first[1], 0xC0);
    EXPECT_EQ(first[10], 0xE2);
    EXPECT_EQ(second[0], 0x01);
    EXPECT_EQ(second[1], 0xC0);
    EXPECT_EQ(second[10], 0xC0);
}

TEST_F(ScanTest, PaperMissingFailsTheStartUntilPaperIsThere) {
    ScanSetup s;
    Start(s);
    fe.write({0x1B, 'G'}, 0);
    EXPECT_EQ(fe.escQueryStatus(), (Bytes{0x02, 0x92, 0, 0}));
    // Still no paper: the start fails again and the status says so again.
    fe.write({0x1B, 'G'}, 0);
    EXPECT_EQ(fe.escQueryStatus(), (Bytes{0x02, 0x92, 0, 0}));
    // Paper put in: the next start works.
    sim.sheets.push_back({40, 0});
    Page page = ReadEscPage(fe, 200);
    ASSERT_TRUE(page.ok);
    EXPECT_EQ(page.bytes, Pattern(0, 0, 40, 200));
    EXPECT_EQ(fe.escQueryStatus(), (Bytes{0x02, 0x12, 0, 0}));
    ExpectClean();
}

TEST_F(ScanTest, BadStartsAreRefusedAndTheNextCommandWorks) {
    struct Case {
        const char *name;
        std::vector<std::pair<uint8_t, Bytes>> settings;
    } cases[] = {
        {"nothing set", {}},
        {"no area", {{'D', {8}}, {'R', {0x2C, 1, 0x2C, 1}}}},
        {"no data format", {{'R', {0x2C, 1, 0x2C, 1}}, {'A', {0, 0, 0, 0, 8, 0, 8, 0}}}},
        {"colour with 1-bit data",
         {{'C', {0x00}}, {'D', {1}}, {'C', {0x13}}, {'R', {0x2C, 1, 0x2C, 1}}, {'A', {0, 0, 0, 0, 8, 0, 8, 0}}}},
    };
    for (const Case &c : cases) {
        StampedDevice device;
        device.sheets.push_back({8, 0});
        Attach(device);
        for (const auto &[command, params] : c.settings) ASSERT_EQ(fe.setParam(command, params), 0x06) << c.name;
        fe.write({0x1B, 'G'}, 0);
        fe.write({0x1C, 'G'}, 0);
        fe.write({0x0C});
        EXPECT_EQ(fe.read(1)[0], 0x06) << c.name;
        fe.fini();
    }
    EXPECT_TRUE(fe.problems.empty()) << ::testing::PrintToString(fe.problems);
}

TEST_F(ScanTest, AStartThatFailsPartWayReadsNoBlockFromTheOldBuffers) {
    // A narrow page sets the buffers up; the next, wider start fails at each
    // of its device calls in turn, after its layout may already be computed.
    // The frontend's ACK, header and data reads that follow must not reach
    // the narrow buffers (the sanitizer build sees any stray write).
    auto narrowPageThenWideSetup = [this](SimScanner &device) {
        device.sheets.push_back({8, 0});
        device.sheets.push_back({8, 0});
        Attach(device);
        ScanSetup s;
        s.width = 64;
        s.height = 8;
        ASSERT_TRUE(Configure(fe, s));
        ASSERT_TRUE(ReadEscPage(fe, 64).ok);
        s.width = 2000;
        ASSERT_TRUE(Configure(fe, s));
    };
    // How many device calls the wide start makes when none fails.
    long startCalls = 0;
    {
        StampedDevice device;
        narrowPageThenWideSetup(device);
        const long before = device.calls();
        ASSERT_EQ(fe.write({0x1B, 'G'}, -1), 1) << "the wide start works on its own";
        startCalls = device.calls() - before;
        fe.fini();
    }
    ASSERT_GT(startCalls, 0);
    for (long n = 1; n <= startCalls; ++n) {
        StampedDevice device;
        narrowPageThenWideSetup(device);
        device.failCall(n);
        ASSERT_EQ(fe.write({0x1B, 'G'}, -1), 0) << "call " << n << " of the start failed";
        std::vector<uint8_t> header, data;
        fe.write({0x06}, -1);
        EXPECT_EQ(fe.read(header, 6, -1), 0) << "call " << n << ": no block follows a failed start";
        fe.read(data, 2000 * 4, -1);
        KvciFrontend after(LinkedApi());
        after.write({0x0C});
        EXPECT_EQ(after.read(1)[0], 0x06) << "call " << n;
        fe.fini();
    }
}

TEST_F(ScanTest, LayoutThatWouldWrapIsRefused) {
    // A business card far right on the glass with the largest shrink: the
    // scaled width (67232 * 2500 / 100000 = 1680) lies left of x (1900).
    sim.adjustA[0] = -32768;
    sim.sheets.push_back({1050, 0});
    ScanSetup s;
    s.x = 1900;
    s.width = 600;
    s.height = 1050;
    Start(s);
    fe.write({0x1B, 'G'}, 0);
    fe.write({0x0C});
    EXPECT_EQ(fe.read(1)[0], 0x06);
}

TEST_F(ScanTest, BlockAnnouncingMoreLinesThanTheBufferFailsTheTransfer) {
    sim.sheets.push_back({40, 0});
    sim.sheets.push_back({40, 0});
    sim.oversizeBlockLines = 40;
    ScanSetup s;
    Start(s);
    fe.write({0x1B, 'G'});
    fe.read(6);
    std::vector<uint8_t> guard(16 * 200 + 64, 0xA5);
    EXPECT_EQ(int_read(guard.data(), 16 * 200), 0);
    for (size_t i = 16 * 200; i < guard.size(); ++i) ASSERT_EQ(guard[i], 0xA5);
    EXPECT_EQ(fe.escQueryStatus()[0], 0x02);
    // The next sheet scans normally.
    Page page = ReadEscPage(fe, 200);
    ASSERT_TRUE(page.ok);
    EXPECT_EQ(page.bytes, Pattern(0, 0, 40, 200));
}

TEST_F(ScanTest, EndlessFinishExchangeIsGivenUp) {
    sim.sheets.push_back({40, 0});
    sim.endlessFinish = true;
    ScanSetup s;
    Start(s);
    fe.write({0x1B, 'G'});
    fe.read(6);
    fe.read(16 * 200);
    fe.write({0x18}, 0);
    sim.endlessFinish = false;
    fe.write({0x0C});
    EXPECT_EQ(fe.read(1)[0], 0x06);
    EXPECT_EQ(fe.problems.size(), 0u) << ::testing::PrintToString(fe.problems);
}

TEST_F(ScanTest, UploadsFollowTheColourMode) {
    struct Case {
        uint8_t colour;
        bool dropout;
        std::vector<uint32_t> weights;  // red, green, blue, shift
        std::vector<int32_t> matrix;
    } cases[] = {
        {0x00, true, {25, 78, 25, 7}, {1024, 0, 0, 0, 1024, 0, 0, 0, 1024, 0, 0, 0, 10}},
        {0x10, true, {1, 0, 0, 0}, {1024, 0, 0, 0, 1024, 0, 0, 0, 1024, 0, 0, 0, 10}},
        {0x20, true, {0, 1, 0, 0}, {1024, 0, 0, 0, 1024, 0, 0, 0, 1024, 0, 0, 0, 10}},
        {0x30, true, {0, 0, 1, 0}, {1024, 0, 0, 0, 1024, 0, 0, 0, 1024, 0, 0, 0, 10}},
        {0x13, false, {}, {1124, -83, -16, -58, 1099, -16, 0, -77, 1100, 0, 0, 0, 10}},
    };
    for (const Case &c : cases) {
        StampedDevice device;
        device.sheets.push_back({8, 0});
        Attach(device);
        // Three different host tables.
        for (char letter : {'R', 'G', 'B'}) {
            Bytes t(257);
            t[0] = static_cast<uint8_t>(letter);
            for (int i = 0; i < 256; ++i) t[1 + i] = static_cast<uint8_t>(letter == 'R' ? i : letter == 'G' ? 255 - i : i / 2);
            ASSERT_EQ(fe.setParam('z', t), 0x06);
        }
        ScanSetup s;
        s.colour = c.colour;
        s.height = 8;
        ASSERT_TRUE(Configure(fe, s));
        Page page = ReadEscPage(fe, c.colour == 0x13 ? 600 : 200);
        ASSERT_TRUE(page.ok) << int(c.colour);
        auto gamma = device.packets(42, 12);
        ASSERT_EQ(gamma.size(), 1u);
        const Bytes &g = gamma[0]->data;
        ASSERT_EQ(g.size(), 3072u);
        const bool same = std::equal(g.begin(), g.begin() + 1024, g.begin() + 1024) &&
                          std::equal(g.begin(), g.begin() + 1024, g.begin() + 2048);
        EXPECT_EQ(same, c.colour != 0x13) << int(c.colour);
        auto dropout = device.packets(42, 40);
        if (c.dropout) {
            ASSERT_EQ(dropout.size(), 2u);
            EXPECT_EQ(dropout[0]->arg, 1);
            EXPECT_EQ(dropout[1]->arg, 2);
            std::vector<uint32_t> words(18);
            for (int i = 0; i < 18; ++i) words[i] = kvci::GetLE32(dropout[0]->data.data() + 4 * i);
            std::vector<uint32_t> expect(18, 0);
            expect[0] = expect[4] = expect[8] = 1;
            expect[9] = c.weights[0];
            expect[10] = c.weights[1];
            expect[11] = c.weights[2];
            expect[17] = c.weights[3];
            EXPECT_EQ(words, expect) << int(c.colour);
            EXPECT_EQ(dropout[1]->data, dropout[0]->data);
        } else {
            EXPECT_TRUE(dropout.empty());
        }
        auto matrix = device.packets(42, 13);
        ASSERT_EQ(matrix.size(), 2u);
        EXPECT_EQ(matrix[0]->arg, 1);
        EXPECT_EQ(matrix[1]->arg, 2);
        std::vector<int32_t> m(13);
        for (int i = 0; i < 13; ++i) m[i] = static_cast<int32_t>(kvci::GetLE32(matrix[0]->data.data() + 4 * i));
        EXPECT_EQ(m, c.matrix) << int(c.colour);
        EXPECT_EQ(matrix[1]->data, matrix[0]->data);
        fe.fini();
    }
    EXPECT_TRUE(fe.problems.empty()) << ::testing::PrintToString(fe.problems);
}

TEST_F(ScanTest, GammaTablesOfTheTwoBaseCurves) {
    struct Case {
        uint8_t mode;
        Bytes head;
        Bytes tail;
    } cases[] = {
        {3, {0, 0, 0, 0, 1, 1, 1, 1, 2}, Bytes(7, 255)},
        {4, {0, 5, 8, 10, 11, 13, 14, 16}, {255}},
    };
    for (const Case &c : cases) {
        StampedDevice device;
        device.sheets.push_back({8, 0});
        Attach(device);
        ScanSetup s;
        s.gamma = c.mode;
        s.height = 8;
        ASSERT_TRUE(Configure(fe, s));
        ASSERT_TRUE(ReadEscPage(fe, 200).ok);
        const Bytes &g = device.packets(42, 12).at(0)->data;
        EXPECT_EQ(Bytes(g.begin(), g.begin() + c.head.size()), c.head) << int(c.mode);
        EXPECT_EQ(Bytes(g.begin() + 1024 - c.tail.size(), g.begin() + 1024), c.tail) << int(c.mode);
        if (c.mode == 3) {
            EXPECT_NE(g[1024 - 8], 255);  // exactly seven
        }
        fe.fini();
    }
}

TEST_F(ScanTest, ScanBlockWordByWord) {
    ScanSetup s;
    s.x = 8;
    s.y = 3;
    sim.sheets.push_back({43, 0});
    Start(s);
    ASSERT_TRUE(ReadEscPage(fe, 200).ok);
    // The block for this request, field by field: ESC commands (no FS W
    // bytes 39 and 40), simplex, 8-bit grey (colour mode 0x00, one sample),
    // a page of well under an inch (neither over 15 inches nor 5.5 or 15
    // exactly), a width that is a multiple of 4.
    const uint32_t devicePixels = s.width;                // a multiple of 4 stays
    const uint32_t deviceLineBytes = devicePixels * 1 * 8 / 8;
    const uint32_t linesToRead = s.resolution * 15u;      // neither exact nor long
    std::vector<uint32_t> expect(45, 0);
    expect[0] = 7;  // simplex, no flags
    expect[3] = expect[4] = 600;
    expect[5] = 8500;
    expect[6] = 15000;  // not longer than 15 inches
    const uint32_t words7to13[] = {0, 6, 1, 0, 6, 1, 0};
    std::copy(std::begin(words7to13), std::end(words7to13), expect.begin() + 7);
    expect[14] = 7;
    expect[15] = devicePixels;
    expect[16] = deviceLineBytes;
    expect[17] = linesToRead;
    expect[18] = 2;  // 8-bit single-channel data
    expect[19] = 8;
    expect[20] = expect[21] = 3;
    expect[22] = expect[23] = s.resolution;  // main and sub
    expect[24] = s.x;                        // the y offset is not sent
    expect[26] = devicePixels;
    expect[27] = linesToRead;  // FS W byte 40 is not 0xFF
    expect[30] = 2;
    expect[39] = deviceLineBytes;
    expect[42] = 3;  // QL-310, every colour mode
    expect[43] = s.threshold;
    std::vector<uint32_t> words(45);
    for (int i = 0; i < 45; ++i) words[i] = sim.scanBlockWord(i);
    EXPECT_EQ(words, expect);
    // The mailbox got the same settings: area, length y + height.
    const Bytes &m = sim.packets(42, 41).back()->data;
    EXPECT_EQ(kvci::GetLE32(m.data() + 8), 8u);
    EXPECT_EQ(kvci::GetLE32(m.data() + 12), 0u);
    EXPECT_EQ(kvci::GetLE32(m.data() + 20), 43u);
    EXPECT_EQ(sim.packets(42, 41).back()->arg, 16);
}

TEST_F(ScanTest, ScanBlockLengthWords) {
    struct Case {
        const char *name;
        uint32_t height;
        uint8_t byte39, byte40;
        uint32_t word0, word6, word17, word27;
    } cases[] = {
        // 100 dpi, duplex: 15 inches exactly in exact mode; 16 inches; 5.5
        // inches with byte 39.
        {"15 in exact", 1500, 0, 0xFF, 15 + 16 + 64, 15000, 1500, 1500},
        {"15 in", 1500, 0, 0, 15 + 64, 15000, 1500, 1500},
        {"16 in", 1600, 0, 0, 15, 36000, 3600, 3600},
        {"16 in exact", 1600, 0, 0xFF, 15, 36000, 1600, 1600},
        {"5.5 in, byte 39", 550, 1, 0, 15 + 32 + 64, 15000, 1500, 1500},
    };
    for (const Case &c : cases) {
        StampedDevice device;
        device.sheets.push_back({c.height, c.height});
        Attach(device);
        const Bytes b = FsWBlock{.main = 100, .sub = 100, .width = 16, .height = c.height, .colour = 0x00,
                                 .format = 8, .option = 2, .lineCount = 32, .gamma = 3, .byte39 = c.byte39,
                                 .byte40 = c.byte40}
                            .Bytes();
        ASSERT_EQ(fe.fsWrite(b), 0x06) << c.name;
        fe.write({0x1C, 'G'});
        EXPECT_EQ(device.scanBlockWord(0), c.word0) << c.name;
        EXPECT_EQ(device.scanBlockWord(6), c.word6) << c.name;
        EXPECT_EQ(device.scanBlockWord(17), c.word17) << c.name;
        EXPECT_EQ(device.scanBlockWord(27), c.word27) << c.name;
        fe.fini();
    }
    EXPECT_TRUE(fe.problems.empty()) << ::testing::PrintToString(fe.problems);
}

TEST_F(ScanTest, LayoutSizesOfOddWidths) {
    struct Case {
        uint8_t format;
        uint16_t width;
        uint32_t devicePixels;
    } cases[] = {{8, 1001, 1008}, {8, 1004, 1004}, {1, 1000, 1024}, {8, 1000, 1000}};
    for (const Case &c : cases) {
        StampedDevice device;
        device.sheets.push_back({4, 0});
        Attach(device);
        const Bytes b = FsWBlock{.main = 300, .sub = 300, .width = c.width, .height = 4, .format = c.format,
                                 .option = 1, .lineCount = 32, .gamma = 3}
                            .Bytes();
        ASSERT_EQ(fe.fsWrite(b), 0x06) << c.width;
        Page page = ReadFsPage(fe);
        ASSERT_TRUE(page.ok) << c.width;
        EXPECT_EQ(device.scanBlockWord(15), c.devicePixels) << c.width;
        const uint32_t lineBytes = c.format == 8 ? c.width : c.width / 8;
        EXPECT_EQ(page.bytes, Pattern(0, 0, 4, lineBytes)) << c.width;
        fe.fini();
    }
    EXPECT_TRUE(fe.problems.empty()) << ::testing::PrintToString(fe.problems);
}

TEST_F(ScanTest, SpecialAndStandardSizesAreMatched) {
    struct Case {
        const char *name;
        uint16_t resolution, width, height;
        uint8_t format;
        bool special, standard;
    } cases[] = {
        {"A4 300 dpi", 300, 2480, 3507, 8, false, true},   // 2481 +- 8
        {"A4 300 dpi, 1-bit", 300, 2480, 3500, 1, false, true},
        {"A4 300 dpi, 9 lines off", 300, 2480, 3516, 8, false, false},
        {"A4 400 dpi, 16 off", 400, 3320, 4660, 8, false, true},  // 3308 + 12, 4676 - 16
        {"legal 8-bit", 200, 1696, 2800, 8, true, false},
        {"legal 1-bit", 200, 1696, 2800, 1, false, false},
    };
    for (const Case &c : cases) {
        StampedDevice device;
        device.sheets.push_back({4, 0});
        Attach(device);
        ScanSetup s;
        s.resolution = c.resolution;
        s.width = c.width;
        s.height = c.height;
        s.format = c.format;
        ASSERT_TRUE(Configure(fe, s)) << c.name;
        fe.write({0x1B, 'G'});
        EXPECT_EQ(ci().m_sizeMatch[0], c.special ? 1u : 0u) << c.name;
        EXPECT_EQ(ci().m_sizeMatch[1], c.standard ? 1u : 0u) << c.name;
        fe.fini();
    }
}

TEST_F(ScanTest, EveryFailedDeviceCallDuringAScanIsSurvived) {
    // A clean duplex scan first, to know how many callback calls it takes.
    auto scan = [this](SimScanner &device) {
        ScanSetup s;
        s.option = 2;
        s.height = 20;
        s.lineCount = 8;
        if (!Configure(fe, s)) return;
        Page front = ReadEscPage(fe, 200, false, 10);
        if (!front.ok) return;
        ReadEscPage(fe, 200, false, 10);
        (void)device;
    };
    long total;
    {
        StampedDevice device;
        device.blockLines = 4;
        device.sheets.push_back({20, 20});
        Attach(device);
        scan(device);
        EXPECT_TRUE(fe.problems.empty()) << ::testing::PrintToString(fe.problems);
        fe.fini();
        total = device.calls();
    }
    ASSERT_GT(total, 50);
    for (long n = 1; n <= total; ++n) {
        StampedDevice device;
        device.blockLines = 4;
        device.sheets.push_back({20, 20});
        device.sheets.push_back({20, 20});
        Attach(device);
        device.failCall(n);
        scan(device);
        // Whatever failed, the plug-in answers the next command.
        KvciFrontend after(LinkedApi());
        after.write({0x0C});
        EXPECT_EQ(after.read(1)[0], 0x06) << "call " << n;
        fe.fini();
    }
}

}  // namespace
