// SimScanner.h - a simulated scanner behind the two device callbacks of a
// command-interpreter plug-in. It parses every 16-byte command packet
// strictly, answers as the device's packet protocol says, keeps a mailbox,
// device and firmware information, adjustments, button and feeder status,
// injects busy replies, codes, condition words and callback failures, keeps
// a transcript of every packet, and scans sheets from a list.
//
// Entry points: SimScanner (readCallback, writeCallback), inject*, failCall,
// queueRaw, transcript, sheets, Pixel, frontPicture and backPicture.
#ifndef KV_TESTS_SIM_SCANNER_H
#define KV_TESTS_SIM_SCANNER_H

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class SimScanner {
public:
    typedef int (*Callback)(uint8_t *buffer, uint32_t length);

    SimScanner();
    ~SimScanner();
    SimScanner(const SimScanner &) = delete;
    SimScanner &operator=(const SimScanner &) = delete;

    Callback readCallback() const;
    Callback writeCallback() const;

    // Device records.
    std::array<uint8_t, 256> mailbox{};
    std::array<uint8_t, 192> deviceInfo{};
    uint32_t firmwareVersion = 123;
    uint32_t firmwareWord4 = 0;
    int16_t adjustA[4] = {};  // A0..A3
    int16_t adjustB[4] = {};  // B0..B3
    uint8_t button = 0;
    uint8_t feeder = 0;       // reply byte 4
    uint32_t code = 0;        // code of every reply unless injected
    uint16_t word = 0;        // condition word of every reply unless injected
    void setModelName(const std::string &name);
    uint32_t counter(int offset) const;

    // Injections on a chosen command (operation/sub-operation).
    void injectBusy(uint8_t op, uint8_t sub, int count);
    // The next `times` replies of the command carry this code and word.
    void injectReply(uint8_t op, uint8_t sub, uint32_t code, uint16_t word, int times = 1);
    // The nth callback call from now (1 = the next one, reads and writes
    // counted together) returns 0.
    void failCall(long n);
    long calls() const { return calls_; }

    // A direct data phase for reads outside any command.
    void queueRaw(const std::vector<uint8_t> &bytes);

    struct Packet {
        uint8_t op = 0, sub = 0;
        uint16_t arg = 0;
        uint32_t length = 0;
        bool busy = false;
        std::vector<uint8_t> data;  // data phase written by the host
    };
    std::vector<Packet> transcript;
    std::vector<uint32_t> readSizes;   // every read callback length
    std::vector<std::string> errors;   // protocol faults of the host
    std::string opsText() const;       // "18/2 40/41 ..." of the transcript
    std::vector<const Packet *> packets(uint8_t op, uint8_t sub) const;

    // Scanning.
    // kOddLinesBackFirst sends blocks of side byte 2 with odd line counts
    // (a back line first, so one back line more than front lines) while
    // both sides have lines left.
    enum Composition { kAlternateBlocks, kInterleavedLines, kFrontThenBack, kOddLinesBackFirst };
    struct Sheet {
        uint32_t frontLines = 0, backLines = 0;
        uint32_t code = 0;         // code of the block that carries it
        uint32_t codeAtLine = 0;   // lines of the front sent before that block
    };
    std::deque<Sheet> sheets;
    Composition composition = kAlternateBlocks;
    uint32_t blockLines = 32;
    // The line count that the running field of each header carries, for
    // tests of a device that announces something else (0: the side's).
    int64_t runningOverride = -1;
    // A block announcing more lines than it carries, once.
    int oversizeBlockLines = 0;
    // A finish exchange that never ends.
    bool endlessFinish = false;
    uint32_t scanBlockWord(int w) const;
    static uint8_t Pixel(int side, uint32_t line, uint32_t byteIndex);
    // Pictures scanned in place of the pattern, one a side (empty: that
    // side keeps the pattern): rows of pictureWidth bytes, one byte a
    // device pixel. Line bytes past a picture's width and lines past its
    // end are white (255), as paper narrower or shorter than the scan.
    std::vector<uint8_t> frontPicture, backPicture;
    uint32_t pictureWidth = 0;
    uint32_t blocksSent = 0;

    int onRead(uint8_t *buffer, uint32_t length);
    int onWrite(uint8_t *buffer, uint32_t length);

private:
    struct Injection {
        uint8_t op, sub;
        int busy;
        uint32_t code;
        uint16_t word;
        int times;
    };
    std::vector<Injection> injections_;
    std::deque<uint8_t> out_;
    long calls_ = 0;
    long failAt_ = -1;
    uint32_t pendingWrite_ = 0;
    int slot_ = -1;
    std::vector<uint8_t> scanBlock_;

    // Scanning state.
    bool reading_ = false;
    bool finishing_ = false;
    Sheet sheet_;
    uint32_t sentFront_ = 0, sentBack_ = 0;
    bool nextBack_ = false;
    bool haveSheet_ = false;

    bool check(bool ok, const std::string &what);
    bool handlePacket(const uint8_t *p);
    void applyWrite(Packet &packet);
    void reply(uint32_t replyCode, uint16_t replyWord, uint8_t busy, uint8_t b9 = 0);
    void push(const uint8_t *bytes, size_t n);
    void makeBlock();
    void makeFinishReply();
    bool takeSheet();
    uint32_t lineBytes() const;
    uint32_t linesToRead() const;
    bool duplex() const;
    void pushLine(int side, uint32_t line);
};

#endif
