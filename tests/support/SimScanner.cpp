// SimScanner.cpp - the simulated scanner: strict packet parsing, replies and
// data phases, injections, the transcript, and sheet scanning in the three
// block compositions with the page-finish exchange; lines of the pattern or
// of a given picture.
//
// Entry points: see SimScanner.h.
#include "SimScanner.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

constexpr int kSlots = 4;
// A callback gets a buffer and a length but no object, so each slot has its own pair of
// trampolines that look up the instance here. An empty slot returns 0, the failure value.
SimScanner *g_slots[kSlots] = {};

template <int N>
int ReadTrampoline(uint8_t *b, uint32_t n) {
    return g_slots[N] ? g_slots[N]->onRead(b, n) : 0;
}
template <int N>
int WriteTrampoline(uint8_t *b, uint32_t n) {
    return g_slots[N] ? g_slots[N]->onWrite(b, n) : 0;
}
const SimScanner::Callback kReads[kSlots] = {ReadTrampoline<0>, ReadTrampoline<1>, ReadTrampoline<2>,
                                             ReadTrampoline<3>};
const SimScanner::Callback kWrites[kSlots] = {WriteTrampoline<0>, WriteTrampoline<1>, WriteTrampoline<2>,
                                              WriteTrampoline<3>};

uint32_t le32(const uint8_t *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
void put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

enum Dir { kNone, kRead, kWrite };
struct Rule {
    uint8_t op, sub;
    int arg;  // -1 any, -2 one or two
    int length;  // -1 any
    Dir dir;
    bool reply;
};
// One row per accepted command. The row for 40/1 asks for argument 1 and length 28; reply false,
// as for 40/48, means the data comes without a reply block before it.
const Rule kRules[] = {
    {18, 2, 0, 0, kNone, true},   {20, 5, 0, 0, kNone, true},   {20, 6, 0, 0, kNone, true},
    {20, 7, 0, 0, kNone, true},   {20, 45, 0, 0, kNone, true},  {20, 46, 0, 0, kNone, true},
    {40, 1, 1, 28, kRead, true},  {40, 4, 2, -1, kNone, true},  {40, 16, 0, 192, kRead, true},
    {40, 41, -1, -1, kRead, true}, {40, 48, 0, 1, kRead, false}, {40, 50, 0, 8, kRead, true},
    {40, 51, 0, 8, kRead, true},  {42, 9, 1, 180, kWrite, true}, {42, 12, 22, 3072, kWrite, true},
    {42, 13, -2, 52, kWrite, true}, {42, 16, -1, -1, kWrite, true}, {42, 40, -2, 72, kWrite, true},
    {42, 41, -1, -1, kWrite, true},
};

}  // namespace

SimScanner::SimScanner() {
    for (int i = 0; i < kSlots; ++i)
        if (!g_slots[i]) {
            g_slots[i] = this;
            slot_ = i;
            break;
        }
    setModelName("QL-310");
}

SimScanner::~SimScanner() {
    if (slot_ >= 0) g_slots[slot_] = nullptr;
}

SimScanner::Callback SimScanner::readCallback() const { return slot_ >= 0 ? kReads[slot_] : nullptr; }
SimScanner::Callback SimScanner::writeCallback() const { return slot_ >= 0 ? kWrites[slot_] : nullptr; }

void SimScanner::setModelName(const std::string &name) {
    // Clears all 16 bytes first, so that a shorter name leaves no tail of the old one; a name of
    // 16 or more fills the field without a terminator.
    std::fill(deviceInfo.begin() + 160, deviceInfo.begin() + 176, 0);
    std::memcpy(deviceInfo.data() + 160, name.data(), std::min<size_t>(16, name.size()));
}

uint32_t SimScanner::counter(int offset) const { return le32(deviceInfo.data() + offset); }

void SimScanner::injectBusy(uint8_t op, uint8_t sub, int count) {
    injections_.push_back({op, sub, count, 0, 0, 0});
}

void SimScanner::injectReply(uint8_t op, uint8_t sub, uint32_t c, uint16_t w, int times) {
    injections_.push_back({op, sub, 0, c, w, times});
}

// Reads and writes share the count, and it rises before the comparison, so failCall(1) fails the
// very next call and no later one.
void SimScanner::failCall(long n) { failAt_ = calls_ + n; }

void SimScanner::queueRaw(const std::vector<uint8_t> &bytes) { push(bytes.data(), bytes.size()); }

std::string SimScanner::opsText() const {
    std::ostringstream s;
    for (size_t i = 0; i < transcript.size(); ++i)
        s << (i ? " " : "") << int(transcript[i].op) << '/' << int(transcript[i].sub);
    return s.str();
}

// Attempts answered busy are left out. The pointers lead into the transcript itself, so use them
// before it changes.
std::vector<const SimScanner::Packet *> SimScanner::packets(uint8_t op, uint8_t sub) const {
    std::vector<const Packet *> found;
    for (const Packet &p : transcript)
        if (p.op == op && p.sub == sub && !p.busy) found.push_back(&p);
    return found;
}

// The index counts 32-bit words: word 16 is bytes 64 to 67. Before a whole 180-byte block has been
// written the answer is 0.
uint32_t SimScanner::scanBlockWord(int w) const {
    if (scanBlock_.size() != 180 || w < 0 || w >= 45) return 0;
    return le32(scanBlock_.data() + 4 * w);
}

uint8_t SimScanner::Pixel(int side, uint32_t line, uint32_t byteIndex) {
    return static_cast<uint8_t>(line * 31u + byteIndex * 7u + static_cast<uint32_t>(side) * 101u);
}

bool SimScanner::check(bool ok, const std::string &what) {
    if (!ok) errors.push_back(what);
    return ok;
}

void SimScanner::push(const uint8_t *bytes, size_t n) { out_.insert(out_.end(), bytes, bytes + n); }

void SimScanner::reply(uint32_t replyCode, uint16_t replyWord, uint8_t busy, uint8_t b9) {
    uint8_t r[16] = {};
    put32(r, replyCode);
    r[4] = feeder;
    r[6] = busy;
    r[8] = static_cast<uint8_t>(replyWord);
    r[9] = static_cast<uint8_t>(replyWord >> 8);
    // The word goes out low byte first; a nonzero b9 replaces its high byte, where the finish
    // exchange puts its line count.
    if (b9) r[9] = b9;
    push(r, sizeof r);
}

int SimScanner::onRead(uint8_t *buffer, uint32_t length) {
    ++calls_;
    readSizes.push_back(length);
    if (calls_ == failAt_) return 0;
    // Image data is made only when the queue is empty. finishing_ must be tested first, since
    // reading_ stays set during the finish exchange.
    if (out_.empty() && finishing_) makeFinishReply();
    else if (out_.empty() && reading_) makeBlock();
    if (!check(out_.size() >= length, "read of " + std::to_string(length) + " bytes, " +
                                          std::to_string(out_.size()) + " available"))
        return 0;
    std::copy(out_.begin(), out_.begin() + length, buffer);
    out_.erase(out_.begin(), out_.begin() + length);
    return 1;
}

int SimScanner::onWrite(uint8_t *buffer, uint32_t length) {
    ++calls_;
    if (calls_ == failAt_) return 0;
    // A data phase comes before packet parsing, as its bytes may look like anything. It can arrive
    // in pieces, say 2048 then 1024 of 3072, and takes effect with the last; until then no new
    // packet is added, so transcript.back() is its command.
    if (pendingWrite_) {
        if (!check(length <= pendingWrite_, "data phase longer than announced")) return 0;
        Packet &p = transcript.back();
        p.data.insert(p.data.end(), buffer, buffer + length);
        pendingWrite_ -= length;
        if (!pendingWrite_) applyWrite(p);
        return 1;
    }
    if (!check(length == 16, "packet of " + std::to_string(length) + " bytes")) return 0;
    if (!out_.empty()) {
        // Whatever the host left unread is gone once it sends a new command.
        errors.push_back("unread device bytes before packet: " + std::to_string(out_.size()));
        out_.clear();
    }
    return handlePacket(buffer) ? 1 : 0;
}

bool SimScanner::handlePacket(const uint8_t *p) {
    const bool framed = p[0] == 0 && p[1] == 4 && p[2] == 0 && p[3] == 0 && p[5] == 0 && p[7] == 0 && p[10] == 0 &&
                        p[11] == 0;
    Packet packet;
    packet.op = p[4];
    packet.sub = p[6];
    packet.arg = static_cast<uint16_t>(p[8] | (p[9] << 8));
    packet.length = le32(p + 12);
    const Rule *rule = nullptr;
    for (const Rule &r : kRules)
        if (r.op == packet.op && r.sub == packet.sub) rule = &r;
    std::ostringstream name;
    name << int(packet.op) << '/' << int(packet.sub);
    bool ok = check(framed, "malformed packet " + name.str());
    // Unknown commands return here because the checks below read the rule; the other faults are
    // collected, so one packet can report several.
    if (!check(rule != nullptr, "unknown command " + name.str())) {
        transcript.push_back(packet);
        return false;
    }
    ok &= check(rule->arg == -1 || (rule->arg == -2 ? (packet.arg == 1 || packet.arg == 2) : packet.arg == rule->arg),
                "bad argument of " + name.str());
    ok &= check(rule->length == -1 || packet.length == static_cast<uint32_t>(rule->length),
                "bad length of " + name.str());
    // For these three commands the argument is a byte offset, and offset plus length must stay
    // within the record; SIZE_MAX stands for no limit.
    const size_t area = packet.op == 40 && packet.sub == 41   ? mailbox.size()
                        : packet.op == 42 && packet.sub == 41 ? mailbox.size()
                        : packet.op == 42 && packet.sub == 16 ? deviceInfo.size()
                                                              : SIZE_MAX;
    ok &= check(area == SIZE_MAX || packet.arg + static_cast<size_t>(packet.length) <= area,
                "outside the device record: " + name.str());
    if (!ok) {
        transcript.push_back(packet);
        return false;
    }

    uint32_t replyCode = code;
    uint16_t replyWord = word;
    // The first matching injection with a count left is used; spent ones stay in the list and are
    // passed over.
    for (Injection &in : injections_) {
        if (in.op != packet.op || in.sub != packet.sub) continue;
        if (in.busy > 0) {
            --in.busy;
            packet.busy = true;
            break;
        }
        if (in.times > 0) {
            --in.times;
            replyCode = in.code;
            replyWord = in.word;
            break;
        }
    }
    // Recorded after the loop so that the copy carries the busy mark, which packets() filters on.
    transcript.push_back(packet);
    if (packet.busy) {
        reply(replyCode, replyWord, 1);
        return true;
    }
    // With no sheet waiting or loaded, 20/5 answers 34, unless the reply code is already nonzero.
    if (packet.op == 20 && packet.sub == 5 && replyCode == 0 && sheets.empty() && !haveSheet_) replyCode = 34;
    if (rule->reply) reply(replyCode, replyWord, 0);

    if (packet.op == 40) {
        uint8_t data[192] = {};
        switch (packet.sub) {
        case 1:
            put32(data + 8, firmwareVersion);
            put32(data + 16, firmwareWord4);
            push(data, 28);
            break;
        case 16: push(deviceInfo.data(), 192); break;
        case 41:
            if (packet.arg + static_cast<size_t>(packet.length) <= mailbox.size())
                push(mailbox.data() + packet.arg, packet.length);
            break;
        case 48: push(&button, 1); break;
        case 50:
        case 51: {
            const int16_t *a = packet.sub == 50 ? adjustA : adjustB;
            // The second pair goes first: {1, 2, 3, 4} is sent as 3, 4, 1, 2, each low byte first.
            const int16_t order[4] = {a[2], a[3], a[0], a[1]};
            for (int i = 0; i < 4; ++i) {
                data[2 * i] = static_cast<uint8_t>(order[i]);
                data[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(order[i]) >> 8);
            }
            push(data, 8);
            break;
        }
        case 4:
            reading_ = true;
            finishing_ = false;
            break;
        default: break;
        }
    } else if (packet.op == 42) {
        pendingWrite_ = packet.length;
        if (!pendingWrite_) applyWrite(transcript.back());
    } else if (packet.op == 20 && packet.sub == 6) {
        reading_ = finishing_ = false;
        haveSheet_ = false;
    } else if (packet.op == 20 && packet.sub == 7) {
        // The finish exchange answers with replies of its own.
        out_.clear();
        // During an image read the answers come from makeFinishReply on later reads; otherwise a
        // single 289 ends the exchange at once.
        if (reading_)
            finishing_ = true;
        else
            reply(289, 0, 0);
    }
    return true;
}

void SimScanner::applyWrite(Packet &p) {
    const size_t n = p.data.size();
    if (p.sub == 41 && p.arg + n <= mailbox.size()) std::copy(p.data.begin(), p.data.end(), mailbox.begin() + p.arg);
    if (p.sub == 16 && p.arg + n <= deviceInfo.size())
        std::copy(p.data.begin(), p.data.end(), deviceInfo.begin() + p.arg);
    if (p.sub == 9) scanBlock_ = p.data;
}

uint32_t SimScanner::lineBytes() const { return scanBlockWord(16); }
uint32_t SimScanner::linesToRead() const { return scanBlockWord(17); }
bool SimScanner::duplex() const { return (scanBlockWord(0) & 8) != 0; }

bool SimScanner::takeSheet() {
    if (sheets.empty()) return false;
    sheet_ = sheets.front();
    sheets.pop_front();
    // Without the duplex bit no back line is ever due.
    if (!duplex()) sheet_.backLines = 0;
    sentFront_ = sentBack_ = 0;
    nextBack_ = false;
    haveSheet_ = true;
    return true;
}

void SimScanner::pushLine(int side, uint32_t line) {
    const uint32_t n = lineBytes();
    const std::vector<uint8_t> &picture = side ? backPicture : frontPicture;
    if (picture.empty()) {
        for (uint32_t b = 0; b < n; ++b) out_.push_back(Pixel(side, line, b));
        return;
    }
    // Integer division ignores an incomplete last row. With 100 bytes per line and a picture 80
    // wide, 80 come from the picture and 20 are 255; rows below the picture are 255 throughout,
    // and a wider picture is cut.
    const uint64_t rows = pictureWidth ? picture.size() / pictureWidth : 0;
    const uint32_t inside = line < rows ? std::min(n, pictureWidth) : 0;
    const uint8_t *row = inside ? picture.data() + uint64_t(line) * pictureWidth : nullptr;
    if (row) out_.insert(out_.end(), row, row + inside);
    out_.insert(out_.end(), n - inside, uint8_t(255));
}

void SimScanner::makeBlock() {
    // A finished sheet is let go only when another block is asked for, so that read already starts
    // the next sheet.
    if (haveSheet_ && sentFront_ >= sheet_.frontLines && sentBack_ >= sheet_.backLines) haveSheet_ = false;
    if (!haveSheet_ && !takeSheet()) {
        errors.push_back("image read with no sheet left");
        return;
    }
    uint8_t h[16] = {};
    const uint32_t fr = sheet_.frontLines - sentFront_, br = sheet_.backLines - sentBack_;
    // Set once no further sheet is queued behind this one.
    if (sheets.empty()) h[4] = 0x80;
    // A block of header alone, sent once. The line is tested only between blocks: with blocks of
    // 32 front lines, codeAtLine 40 takes effect after 64 front lines.
    if (sheet_.code && sentFront_ >= sheet_.codeAtLine) {
        put32(h, sheet_.code);
        sheet_.code = 0;
        push(h, 16);
        ++blocksSent;
        return;
    }
    int side;
    uint32_t lines;
    if (composition == kInterleavedLines && fr > 0 && br > 0) {
        side = 1;
        // Equal shares of both sides: 100 front, 60 back and blockLines 64 give 2 * 32 = 64. Once
        // a side runs out, one-sided blocks follow.
        lines = 2 * std::min({fr, br, blockLines / 2});
    } else if (composition == kOddLinesBackFirst && fr > 0 && br > 0) {
        side = 2;
        // One back line more than front: 100 of each and blockLines 64 give 2 * 31 + 1 = 63, 32 of
        // them back.
        lines = 2 * std::min({fr, br - 1, (blockLines - 1) / 2}) + 1;
    } else {
        bool back;
        // The sides take turns until one is used up; otherwise the front is finished before the
        // back.
        if (composition == kAlternateBlocks)
            back = (nextBack_ && br > 0) || fr == 0;
        else
            back = fr == 0;
        nextBack_ = !back;
        side = back ? 3 : 0;
        lines = std::min(back ? br : fr, blockLines);
    }
    h[8] = static_cast<uint8_t>(side);
    const uint32_t announced = oversizeBlockLines ? static_cast<uint32_t>(oversizeBlockLines) : lines;
    h[9] = static_cast<uint8_t>(announced);
    const uint32_t running = runningOverride >= 0 ? static_cast<uint32_t>(runningOverride)
                             : side == 3            ? sheet_.backLines
                                                    : sheet_.frontLines;
    put32(h + 12, running);
    push(h, 16);
    ++blocksSent;
    // Even lines come from the front for side 1 and from the back for side 2, so an odd block
    // begins and ends with a back line.
    for (uint32_t i = 0; i < lines; ++i) {
        if (side == 1) {
            pushLine(i % 2 == 0 ? 0 : 1, (i % 2 == 0) ? sentFront_++ : sentBack_++);
        } else if (side == 2) {
            pushLine(i % 2 == 0 ? 1 : 0, (i % 2 == 0) ? sentBack_++ : sentFront_++);
        } else if (side == 3) {
            pushLine(1, sentBack_++);
        } else {
            pushLine(0, sentFront_++);
        }
    }
    for (int extra = static_cast<int>(lines); extra < oversizeBlockLines; ++extra) pushLine(0, 0);
    oversizeBlockLines = 0;
}

void SimScanner::makeFinishReply() {
    uint32_t left = haveSheet_ ? (sheet_.frontLines - sentFront_) + (sheet_.backLines - sentBack_) : 0;
    // Holds the count at 1, so the closing 289 never comes.
    if (endlessFinish) left = 1;
    if (left == 0) {
        reply(289, 0, 0);
        finishing_ = reading_ = false;
        haveSheet_ = false;
        return;
    }
    // 70 lines left go out as 32, 32 and 6, then 289 ends the exchange.
    const uint32_t n = std::min<uint32_t>(left, 32);
    reply(0, 0, 0, static_cast<uint8_t>(n));
    for (uint32_t i = 0; i < n; ++i) {
        if (endlessFinish) pushLine(0, 0);
        else if (sentFront_ < sheet_.frontLines) pushLine(0, sentFront_++);
        else pushLine(1, sentBack_++);
    }
}
