// Identity, capability and status replies, byte for byte, across option
// values, feeder states and device conditions.
#include "PluginFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The terminating zero is left out, so the result can be compared with or appended to reply fields
// of fixed length.
Bytes Text(const char *s) { return Bytes(s, s + std::strlen(s)); }

TEST_F(PluginTest, VendorReplyShowsTheReportedFirmwareVersion) {
    struct Case {
        uint32_t version;
        // The field is always four characters: small numbers are filled with zeros (7 gives 0.07)
        // and only the last digit of the hundreds is kept (1999 / 100 = 19, shown as 9).
        const char *shown;
    } cases[] = {{123, "1.23"}, {7, "0.07"}, {1999, "9.99"}};
    for (const Case &c : cases) {
        StampedDevice device;
        device.firmwareVersion = c.version;
        Attach(device);
        Bytes header;
        Bytes reply = fe.escQuery('?', 28, &header);
        // Bytes 2 and 3 of the header hold the length of the data that follows, low byte first.
        EXPECT_EQ(header, (Bytes{0x02, 0x12, 28, 0}));
        // Vendor padded to 8 and model padded to 16 make 24 characters; the four of the version
        // bring the reply to 28.
        Bytes expect = Text("KAVRO   QL-310          ");
        const Bytes version = Text(c.shown);
        expect.insert(expect.end(), version.begin(), version.end());
        EXPECT_EQ(reply, expect) << c.version;
        fe.fini();
    }
    EXPECT_TRUE(fe.problems.empty()) << ::testing::PrintToString(fe.problems);
}

TEST_F(PluginTest, FixedIdentityReplies) {
    BringUp();
    Bytes header;
    // Each R is followed by a resolution, low byte first: 100, 200, 300, 400 and 600. The A pair
    // is 0x13EC = 5100 and 0x20D0 = 8400.
    EXPECT_EQ(fe.escQuery('I', 22, &header),
              (Bytes{'D', '2', 'R', 100, 0, 'R', 200, 0, 'R', 0x2C, 1, 'R', 0x90, 1, 'R', 0x58, 2, 'A', 0xEC, 0x13,
                     0xD0, 0x20}));
    EXPECT_EQ(header, (Bytes{0x02, 0x12, 22, 0}));
    // The same five resolutions as 16-bit words, closed by a zero word: 12 bytes. Two copies after
    // the 14 leading bytes make 38.
    Bytes list = {100, 0, 200, 0, 0x2C, 1, 0x90, 1, 0x58, 2, 0, 0};
    Bytes ext = {0x58, 2, 0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ext.insert(ext.end(), list.begin(), list.end());
    ext.insert(ext.end(), list.begin(), list.end());
    EXPECT_EQ(fe.escQuery('i', 38, &header), ext);
    EXPECT_EQ(header, (Bytes{0x02, 0x12, 38, 0}));
    EXPECT_EQ(fe.escQuery(0xDD, 20, &header), Text("World Wide          "));
    EXPECT_EQ(header, (Bytes{0x02, 0x12, 20, 0}));
    ExpectClean();
}

TEST_F(PluginTest, SettingsRepliesReadTheDeviceMailbox) {
    // Every byte from mailbox offset 16 on gets a different value, so a value in a reply tells
    // which byte it was copied from. In the R field, 1, 2, 5, 6 are the low halves of two 32-bit
    // words; 3 and 4 are skipped.
    for (int i = 0; i < 48; ++i) sim.mailbox[16 + i] = static_cast<uint8_t>(i + 1);
    BringUp();
    Bytes header;
    Bytes s = fe.escQuery('S', 45, &header);
    EXPECT_EQ(header, (Bytes{0x02, 0x12, 45, 0}));
    // Record byte k holds k + 1 for k <= 40; record bytes 42, 43 come from
    // mailbox bytes 41, 42.
    EXPECT_EQ(s, (Bytes{'C', 25, 'R', 1, 2, 5, 6, 'A', 9, 10, 13, 14, 17, 18, 21, 22, 'D', 26, 'B', 33, 'L', 31,
                        'Z', 30, 'H', 40, 41, 'M', 32, 'Q', 36, 'g', 28, 'K', 37, 's', 35, 't', 34, 'd', 29, 'e', 27,
                        'N', 38}));
    // The read must start at offset 16, where the values above were placed.
    EXPECT_EQ(sim.packets(40, 41).back()->arg, 16);
    Bytes fs = fe.fsRead('S', 64);
    for (int i = 0; i < 38; ++i) EXPECT_EQ(fs[i], i + 1) << i;
    EXPECT_EQ(fs[38], 0xEE);  // not written
    // The value 42 lies in mailbox byte 41, which is record byte 42, so the reply skips record
    // bytes between this one and the run before it.
    EXPECT_EQ(fs[39], 42);
    for (int i = 40; i < 64; ++i) EXPECT_EQ(fs[i], 0xEE) << i;
    ExpectClean();
}

TEST_F(PluginTest, SettingsReplyFailsWhenTheMailboxCannotBeRead) {
    BringUp();
    fe.write({0x1B, 'S'});
    fe.read(4);
    // The failure is set only after the header has been read, so it hits the mailbox read made for
    // the data. The header thus arrives normally and the 45-byte read returns 0.
    sim.failCall(1);
    fe.read(45, 0);
    fe.write({0x0C});
    // The failed read must not leave the exchange half open: the next command is still
    // acknowledged.
    EXPECT_EQ(fe.read(1)[0], 0x06);
    EXPECT_EQ(fe.problems.size(), 0u);
}

TEST_F(PluginTest, StatusByteReportsPaperAndDeviceErrors) {
    BringUp();
    struct Case {
        uint32_t code;
        // Any nonzero code here adds 0x80 to the second byte: 0x12 becomes 0x92. The length stays
        // zero, as no data follows.
        Bytes reply;
    } cases[] = {{0, {0x02, 0x12, 0, 0}}, {34, {0x02, 0x92, 0, 0}}, {49, {0x02, 0x92, 0, 0}}};
    for (const Case &c : cases) {
        sim.code = c.code;
        EXPECT_EQ(fe.escQueryStatus(), c.reply) << c.code;
        EXPECT_EQ(ci().m_deviceError, c.code ? 1u : 0u);
    }
    EXPECT_EQ(ci().m_condition[kvci::kCondPaper], 1u);  // code 34 was seen
    ExpectClean();
}

TEST_F(PluginTest, ExtendedStatusFollowsOptionAndFeeder) {
    struct Case {
        uint8_t option;
        uint8_t feeder;
        // Option 0 gives 0x51, 0x80 whatever the feeder says. Otherwise byte1 starts at 0xC0 and
        // gains 0x02 for feeder bit 0, 0x04 for bit 2 and 0x08 when bit 1 is missing; if one of
        // these applies, byte1 also gains 0x20 and byte0 gains 0x80. Feeder 0x01: 0xC0 + 0x20 +
        // 0x02 + 0x08 = 0xEA.
        uint8_t byte0, byte1;
    } cases[] = {
        {0, 0x01, 0x51, 0x80}, {1, 0x01, 0xD1, 0xEA}, {2, 0x03, 0xD1, 0xE2}, {1, 0x02, 0x51, 0xC0},
        {1, 0x00, 0xD1, 0xE8}, {2, 0x06, 0xD1, 0xE4}, {1, 0x05, 0xD1, 0xEE},
    };
    BringUp();
    for (const Case &c : cases) {
        // One session serves all the cases, so the option of the previous case would otherwise
        // stay in force.
        if (c.option) ASSERT_EQ(fe.setParam('e', {c.option}), 0x06);
        else ASSERT_EQ(fe.setParam('e', {3}), 0x15);  // clears the option
        sim.feeder = c.feeder;
        Bytes header;
        Bytes r = fe.escQuery('f', 42, &header);
        EXPECT_EQ(header, (Bytes{0x02, 0x12, 42, 0}));
        Bytes expect(42, 0);
        expect[0] = c.byte0;
        expect[1] = c.byte1;
        expect[2] = 0xEC;
        expect[3] = 0x13;
        expect[4] = 0xD0;
        expect[5] = 0x20;
        const Bytes model = Text("QL-310          ");
        // The model fills the last 16 of the 42 bytes, 26 to 41; bytes 6 to 25 stay zero.
        std::copy(model.begin(), model.end(), expect.begin() + 26);
        EXPECT_EQ(r, expect) << "option " << int(c.option) << " feeder " << int(c.feeder);
    }
    ExpectClean();
}

TEST_F(PluginTest, FsStatusFollowsOptionFeederAndConditions) {
    struct Case {
        const char *name;
        uint8_t option;
        uint8_t feeder;
        uint32_t code;
        uint16_t word;
        // The causes are spread over two bytes: feeder bits 0 and 2, missing paper and word 0x0404
        // show in b1, feeder bit 4 and word 0x1212 in b10. Each of them also sets 0x80 in b0. Code
        // 34 sets that bit too, but takes b1 and b10 back to 0x80 as with option 0, so the empty
        // feeder is not shown.
        uint8_t b0, b1, b10;
    } cases[] = {
        {"option 0", 0, 0x00, 0, 0, 0x01, 0x80, 0x80},
        {"paper", 1, 0x00, 34, 0, 0x81, 0x80, 0x80},
        {"ready", 1, 0x02, 0, 0, 0x01, 0xC0, 0xC0},
        {"feeder bit 4", 1, 0x12, 0, 0, 0x81, 0xC0, 0xE2},
        {"feeder bit 0", 2, 0x03, 0, 0, 0x81, 0xE2, 0xC0},
        {"word 0x1212", 1, 0x02, 0, 0x1212, 0x81, 0xC0, 0xF0},
        {"word 0x0404", 1, 0x02, 0, 0x0404, 0x81, 0xE4, 0xC0},
        {"feeder bit 2", 1, 0x06, 0, 0, 0x81, 0xE4, 0xC0},
        {"no paper in feeder", 1, 0x00, 0, 0, 0x81, 0xE8, 0xC0},
    };
    for (const Case &c : cases) {
        StampedDevice device;
        Attach(device);
        // A new session starts with option 0, so that case needs no setting.
        if (c.option) {
            ASSERT_EQ(fe.setParam('e', {c.option}), 0x06);
        }
        // Feeder, code and word change only after the set-up, so the option command still meets a
        // device without errors.
        device.feeder = c.feeder;
        device.code = c.code;
        device.word = c.word;
        Bytes r = fe.fsRead('F', 16);
        Bytes expect(16, 0);
        expect[0] = c.b0;
        expect[1] = c.b1;
        expect[10] = c.b10;
        EXPECT_EQ(r, expect) << c.name;
        EXPECT_TRUE(device.errors.empty()) << c.name;
        fe.fini();
    }
    EXPECT_TRUE(fe.problems.empty()) << ::testing::PrintToString(fe.problems);
}

TEST_F(PluginTest, FsIdentityCarriesModelVersionAndTheModelFlag) {
    struct Case {
        const char *model;
        // The two values differ by 0x08, which appears in the rows with an 8 among the first six
        // characters of the name. QL-2108 has its 8 at index 6 and does not get the bit.
        uint8_t byte45;
    } cases[] = {{"QL-310", 0x15}, {"QL-380", 0x1D}, {"QL-8", 0x1D}, {"QL-2108", 0x15}};
    for (const Case &c : cases) {
        StampedDevice device;
        device.setModelName(c.model);
        device.firmwareVersion = 456;
        Attach(device);
        Bytes r = fe.fsRead('I', 80);
        Bytes expect(80, 0);
        expect[0] = 'D';
        expect[1] = '2';
        const uint32_t words[] = {600, 100, 600, 5100, 5100, 8400, 5100, 8400};
        // Eight 32-bit words, low byte first, fill bytes 4 to 35; bytes 36 to 43 stay zero.
        for (int i = 0; i < 8; ++i) kvci::PutLE32(expect.data() + 4 + 4 * i, words[i]);
        expect[44] = 0x51;
        expect[45] = c.byte45;
        std::string field(16, ' ');
        const std::string name = c.model;
        // At most six characters of the name are used, so QL-2108 appears as QL-210. QL-8 gives
        // its four characters, two zero bytes and then ten spaces.
        for (size_t i = 0; i < 6 && i < name.size(); ++i) field[i] = name[i];
        for (size_t i = name.size(); i < 6; ++i) field[i] = 0;  // name bytes past its end are zero
        std::copy(field.begin(), field.end(), expect.begin() + 46);
        expect[62] = '4';
        expect[63] = '.';
        expect[64] = '5';
        expect[65] = '6';
        expect[66] = 0x10;
        expect[67] = 0x08;
        EXPECT_EQ(r, expect) << c.model;
        fe.fini();
    }
    EXPECT_TRUE(fe.problems.empty()) << ::testing::PrintToString(fe.problems);
}

TEST_F(PluginTest, CommandD2GivesThreeBlocksChainedByAck) {
    BringUp();
    fe.write({0x1B, 0xD2});
    const uint8_t bits[] = {0x16, 0x1A, 0x3E};  // 0x12 with 0x04, 0x08, 0x2C
    for (int block = 0; block < 3; ++block) {
        // The length bytes 0x00, 0x01 mean 256, low byte first, which is the size of the read that
        // follows.
        EXPECT_EQ(fe.read(4), (Bytes{0x02, bits[block], 0x00, 0x01})) << block;
        Bytes data = fe.read(256);
        EXPECT_EQ(data, Bytes(256, 0xEE)) << "the data bytes are left as they were";
        // An ACK asks for the next block. None is sent after the third, so the exchange has to end
        // by itself.
        if (block < 2) fe.write({0x06});
    }
    // The exchange is over: the next command is taken.
    fe.write({0x0C});
    EXPECT_EQ(fe.read(1)[0], 0x06);
    ExpectClean();
}

}  // namespace
