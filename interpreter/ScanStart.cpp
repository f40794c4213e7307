// ScanStart.cpp - scan start: the pending settings become the scan
// parameters; at the start of a sheet the settings mailbox is written, the
// area is matched against the paper sizes, the line layout and the block
// split are computed, the device is set up with its scan-parameter block,
// and the page read is requested.
//
// Entry points (CCommandInterpreter): StartScan, WriteSettingsMailbox,
// MatchSpecialSize, MatchStandardSize, ComputeLayout, ComputeBlocks,
// InitTransferSizes, BuildDeviceScanBlock, SendDeviceScanBlock, StartRead.
// Tables: g_StandardSizes, g_SpecialSizes.
#include <cstring>

#include "CCommandInterpreter.h"

namespace kvci {

// Rebuilt from zero by each accepted StartScan. The two size matchers read it directly, so it must
// be filled before they run.
ScanParams g_ScanParams;
// 45 words, sent as 180 bytes. StartRead later multiplies words 16 and 17 to get the size of the
// read, so the block must be built before the read is requested.
uint32_t g_DeviceScanBlock[45];

struct PaperSize {
    uint32_t width, height;  // 1/100 inch
};
// A row of two zeros ends each table, and Matches stops there; without it the loop would run past
// the array. Sizes are compared only in the orientation listed.
const PaperSize g_StandardSizes[] = {{827, 1169}, {850, 1100}, {717, 1012}, {583, 827}, {413, 583}, {394, 591},
                                     {400, 600},  {693, 984},  {492, 693},  {504, 717}, {200, 350}, {0, 0}};
const PaperSize g_SpecialSizes[] = {{850, 1400}, {472, 472}, {0, 0}};

namespace {

bool IsResolution(uint32_t r) { return r == 100 || r == 200 || r == 300 || r == 400 || r == 600; }

// Subtracts the smaller from the larger, since a plain unsigned difference would wrap to a huge
// value.
int64_t Distance(uint64_t a, uint64_t b) { return a > b ? static_cast<int64_t>(a - b) : static_cast<int64_t>(b - a); }

// Converts each row to pixels and allows 8 of difference, or 16 above 300 dpi; the main resolution
// sets the tolerance for both directions. At 300 dpi the 827 x 1169 row becomes 2481 x 3507, so
// widths from 2473 to 2489 match. The length compared includes the skipped top lines.
bool Matches(const PaperSize *table, const ScanParams &p) {
    const int64_t tolerance = p.mainResolution <= 300 ? 8 : 16;
    for (const PaperSize *row = table; row->width || row->height; ++row) {
        const uint64_t w = static_cast<uint64_t>(row->width) * p.mainResolution / 100;
        const uint64_t h = static_cast<uint64_t>(row->height) * p.subResolution / 100;
        if (Distance(w, p.width) <= tolerance && Distance(h, p.length) <= tolerance) return true;
    }
    return false;
}

// Rounds a value in tenths to a whole: up from .5.
uint64_t RoundTenths(uint64_t v) { return v / 10 + (v % 10 > 4 ? 1 : 0); }

}  // namespace

// Returns 1 when a page can be delivered and 0 when the start is refused or fails. A sheet start
// does all the setup; any other start keeps the stored layout and recomputes only the blocks. The
// back page of a duplex sheet requests no new read.
int CCommandInterpreter::StartScan(uint32_t kind) {
    m_pageEnd = 0;
    m_finishSent = 0;
    g_ScanState.planePhase = 0;
    g_ScanState.linesInBlock = 0;

    const ScanSettings &s = g_PendingSettings;
    // A start needs an accepted resolution, an area of at least one line
    // and a data format the line layout knows; anything else would divide
    // by zero or size the lines as nothing, so the start is refused.
    if (!IsResolution(s.mainResolution) || !IsResolution(s.subResolution) || s.width == 0 || s.height == 0 ||
        (s.dataFormat != 1 && s.dataFormat != 8) || (s.colorMode == 0x13 && s.dataFormat != 8) ||
        static_cast<uint64_t>(s.y) + s.height > 0xFFFFFFFFull)
        return 0;
    ScanParams &p = g_ScanParams;
    std::memset(&p, 0, sizeof p);
    p.mainResolution = s.mainResolution;
    p.subResolution = s.subResolution;
    p.x = s.x;
    p.y = 0;
    p.width = s.width;
    // The device scans from the top edge, so the host's y is added to the length and kept as
    // topSkip. With y = 100 and height = 3000, 3100 lines are scanned and ComputeBlocks plans 3000
    // for delivery.
    p.length = s.y + s.height;
    p.speed = s.speed;
    p.colorMode = p.colorMode2 = s.colorMode;
    p.dataFormat = p.dataFormat2 = s.dataFormat;
    p.lineCount = s.lineCount;
    p.threshold = s.threshold;
    p.commandCC = s.commandCC;
    p.gammaMode = s.gammaMode;
    p.filmType = s.filmType;
    p.option = s.option;
    p.byte39 = s.byte39;
    p.byte40 = s.byte40;
    p.startKind = kind;
    g_ScanState.topSkip = s.y;

    if (g_ScanState.sheetStart) {
        // A paper condition that has been reported is looked at afresh: the
        // device answers the scan start with it again if paper is still
        // missing. Kept for ever, it would fail every later start.
        if (m_condition[kCondPaper] && m_paperReported) {
            m_condition[kCondPaper] = 0;
            m_paperReported = 0;
        }
        if (!WriteSettingsMailbox(p)) return 0;
        // Both flags are cleared because MatchStandardSize does not run after a special match. An
        // old m_sizeMatch[1] would otherwise make ComputeLayout apply margins to the wrong size.
        m_sizeMatch[0] = m_sizeMatch[1] = 0;
        if (!MatchSpecialSize()) MatchStandardSize();
        m_readChunk = 51200;
        m_fillByte = 255;
        // The order matters: ComputeBlocks multiplies by the delivered line bytes that
        // ComputeLayout sets, and InitTransferSizes needs its device and read line bytes.
        if (!ComputeLayout(&p) || !ComputeBlocks(p)) return 0;
        InitTransferSizes();
        // A setup that fails for lack of paper does not return here. It goes on, so that the
        // buffers are reset and AbortScan is reached at the end.
        if (!SetupDevice(p) && !m_condition[kCondPaper]) return 0;
    } else if (!ComputeBlocks(p)) {
        return 0;
    }

    // Evaluated after the sheet branch because BuildDeviceScanBlock rewrites both duplex and
    // backSide.
    const bool backStart = g_ScanState.duplex && g_ScanState.backSide;
    if (!m_condition[kCondPaper]) {
        // This return must stay ahead of the index resets below, which would discard the back
        // page's buffered lines.
        if (backStart) {
            g_ScanState.sheetStart = 0;
            return 1;  // the back page comes from the buffers
        }
        std::memset(g_PageBuffers.writeIndex, 0, sizeof g_PageBuffers.writeIndex);
        std::memset(g_PageBuffers.available, 0, sizeof g_PageBuffers.available);
        std::memset(g_PageBuffers.readIndex, 0, sizeof g_PageBuffers.readIndex);
        m_sideRunning[0] = m_sideRunning[1] = 0;
        for (int c = 0; c < kConditionCount; ++c)
            if (c != kCond270) m_condition[c] = 0;
    } else {
        std::memset(g_PageBuffers.writeIndex, 0, sizeof g_PageBuffers.writeIndex);
        std::memset(g_PageBuffers.available, 0, sizeof g_PageBuffers.available);
        std::memset(g_PageBuffers.readIndex, 0, sizeof g_PageBuffers.readIndex);
        m_sideRunning[0] = m_sideRunning[1] = 0;
        // The paper condition is kept so that the test before AllocateBuffers fails and the start
        // ends in AbortScan, and so that the status replies can still report it.
        for (int c = 0; c < kConditionCount; ++c)
            if (c != kCondPaper) m_condition[c] = 0;
    }
    m_condition[kCond270] = 0;
    // Front and back countdowns are loaded together, because the normal back page start returns
    // above and would not set its own.
    g_ScanState.frontTopCountdown = g_ScanState.frontTopMargin;
    g_ScanState.backTopCountdown = g_ScanState.backTopMargin;
    g_ScanState.frontSkipCountdown = g_ScanState.backSkipCountdown = g_ScanState.topSkip;
    g_ScanState.frontRemaining = g_ScanState.backRemaining = g_ScanState.totalLines;

    if (backStart) {
        g_ScanState.sheetStart = 0;
        return 1;
    }
    // No buffers are allocated without paper. sheetStart is cleared only once the read has been
    // requested, so after a failed request the next start repeats the whole sheet setup.
    if (!m_condition[kCondPaper] && AllocateBuffers(p)) {
        if (!StartRead()) return 0;
        g_ScanState.sheetStart = 0;
        return 1;
    }
    AbortScan();
    return 0;
}

// The block starts as zeros, so offsets not named here are sent as 0. From StartScan y arrives as
// 0 and the length already contains the top skip. byte39 and byte40 go to offsets 41 and 42, which
// ReadDeviceSettings maps back with its shift of one.
int CCommandInterpreter::WriteSettingsMailbox(const ScanParams &p) {
    uint8_t m[48] = {};
    PutLE32(m + 0, p.mainResolution);
    PutLE32(m + 4, p.subResolution);
    PutLE32(m + 8, p.x);
    PutLE32(m + 12, p.y);
    PutLE32(m + 16, p.width);
    PutLE32(m + 20, p.length);
    m[24] = p.colorMode;
    m[25] = p.dataFormat;
    m[26] = p.option;
    m[27] = p.speed;
    m[28] = static_cast<uint8_t>(p.lineCount);
    m[29] = p.gammaMode;
    m[33] = p.threshold;
    m[37] = p.filmType;
    m[41] = p.byte39;
    m[42] = p.byte40;
    return WriteMailbox(m, sizeof m, 16);
}

// Special sizes count for 8-bit data only; with 1-bit data the result is 0 and StartScan goes on
// to the standard table.
int CCommandInterpreter::MatchSpecialSize() {
    m_sizeMatch[0] = g_ScanParams.dataFormat == 8 && Matches(g_SpecialSizes, g_ScanParams);
    return m_sizeMatch[0];
}

// This flag, and not the special one, switches on the margin computation in ComputeLayout.
int CCommandInterpreter::MatchStandardSize() {
    m_sizeMatch[1] = Matches(g_StandardSizes, g_ScanParams);
    return m_sizeMatch[1];
}

// Turns the parameters into margins, widths and byte counts for both sides. It returns 0 for a
// zero resolution, for margins that leave no usable width, and for line sizes that are zero or
// exceed 16 bits. The state may be partly updated by then, so the caller must not go on after a 0.
int CCommandInterpreter::ComputeLayout(ScanParams *params) {
    const ScanParams &p = *params;
    ScanState &st = g_ScanState;
    st.lineByLine = p.lineCount == 0;
    st.lineSequence = 0;
    st.hostBits = p.dataFormat;
    st.deviceBits = st.readBits = p.dataFormat;
    // Zero bits make readLineBytes 0, which the check at the end refuses.
    if (p.colorMode == 0x13 && p.dataFormat != 8) st.deviceBits = st.readBits = 0;

    m_fillByte = 255;
    // 240 is used only if none of the three tables maps 235 to 255. One channel that does so is
    // enough to keep 255.
    if (p.dataFormat == 8 && m_hostGamma[0][235] != 255 && m_hostGamma[1][235] != 255 && m_hostGamma[2][235] != 255)
        m_fillByte = 240;

    const uint64_t w = p.width, x = p.x, L = p.length, Rm = p.mainResolution, Rs = p.subResolution;
    if (Rm == 0 || Rs == 0) return 0;
    // These defaults stand when no standard size matched: no margins, and the full width on both
    // sides.
    uint64_t top[2] = {0, 0}, bottom[2] = {0, 0}, left[2] = {0, 0}, trim[2] = {0, 0}, width[2] = {w, w};
    if (m_sizeMatch[1]) {
        for (int side = 0; side < 2; ++side) {
            const int32_t vertical = m_adjust[4 + 2 * side];  // B0 front, B2 back
            const int32_t horizontal = m_adjust[5 + 2 * side];  // B1 front, B3 back
            const int32_t scale = m_adjust[2 * side];  // A0 front, A2 back
            // Adjustments from -50 to 50 add nothing. The divisions truncate from left to right,
            // so reordering them changes the result. For 2481 pixels at 300 dpi and x = 0 the
            // steps give 21005, 1320 and then 155, in tenths of a line.
            const uint64_t t = vertical > 50 ? (x + w) * 2540 / Rm * 1320 / 21000 * Rs / 2540 : 0;
            // The fixed part is there even without an adjustment: at 300 dpi, 300 * 120 / 254 is
            // 141 tenths, or 14 lines. With the 155 from above it is 296 tenths, rounded to 30.
            top[side] = RoundTenths(t + Rs * 120 / 254);
            if (vertical < -50) {
                const uint64_t u = (x + w) * 2540 / Rm * 1320 / 21000 * Rs;
                bottom[side] = RoundTenths(u / 2540);
            }
            const uint64_t tl = horizontal > 50 ? L * 2540 / Rs * 1870 / 29700 * Rm / 2540 : 0;
            left[side] = RoundTenths(tl + Rm * 120 / 254);
            if (horizontal < -50) {
                const uint64_t u = Rm * (L * 2540 / Rs * 1870 / 29700);
                // Rounds to the nearest pixel by looking at the tenths digit. For 3507 lines at
                // 300 dpi u is 560700, which gives 22 with a tenths digit of 0, so trim is 22.
                trim[side] = u / 25400 + ((u / 2540) % 10 >= 5 ? 1 : 0);
            }
            // Margins that eat the whole line would wrap the width; such a
            // layout is refused.
            if (left[side] + trim[side] >= w) return 0;
            if (scale < 0 && w >= Rm) {
                // scale counts in 1/100000. With scale = -500, x = 0 and w = 2481, the scaled
                // right edge is 2468; a left margin of 14 and no trim leave 2454. The check that
                // follows keeps the unsigned subtraction from wrapping and the width at 1 or more.
                const uint64_t scaled = static_cast<uint64_t>(100000 + scale) * (x + w) / 100000;
                if (scaled < x + left[side] + trim[side] + 1) return 0;
                width[side] = scaled - x - left[side] - trim[side];
            } else if (scale < 0) {
                width[side] = w;
            } else {
                width[side] = w - left[side] - trim[side];
            }
            // One-bit lines pack eight pixels to a byte, so a scaled width is cut to a multiple of
            // 8 to make the copy whole bytes.
            if (scale < 0 && p.dataFormat == 1) width[side] &= ~7ull;
            // The copy must stay inside the line it is taken from.
            if (left[side] + width[side] > w) return 0;
        }
    }
    st.frontTopMargin = static_cast<uint32_t>(top[0]);
    st.backTopMargin = static_cast<uint32_t>(top[1]);
    st.frontBottomMargin = static_cast<uint32_t>(bottom[0]);
    st.backBottomMargin = static_cast<uint32_t>(bottom[1]);
    st.frontLeftMargin = static_cast<uint32_t>(left[0]);
    st.backLeftMargin = static_cast<uint32_t>(left[1]);
    st.frontWidth = static_cast<uint32_t>(width[0]);
    st.backWidth = static_cast<uint32_t>(width[1]);
    st.width = st.width2 = p.width;

    // Device lines are padded. One-bit widths go up to a multiple of 32; 8-bit widths stay if
    // divisible by 4 and otherwise go to the next multiple of 16. So 2481 becomes 2496 in both
    // formats, while 2484 stays as it is in 8-bit.
    uint64_t devicePixels;
    if (p.dataFormat == 1)
        devicePixels = (w + 31) & ~31ull;
    else
        devicePixels = w % 4 == 0 ? w : (w & ~15ull) + 16;
    st.devicePixels = static_cast<uint32_t>(devicePixels);
    const uint64_t samples = p.colorMode == 0x13 ? 3 : 1;
    st.sDevicePixels = static_cast<uint32_t>(devicePixels * samples);
    st.sWidth = st.sWidth2 = static_cast<uint32_t>(w * samples);
    st.sFrontWidth = static_cast<uint32_t>(width[0] * samples);
    st.sBackWidth = static_cast<uint32_t>(width[1] * samples);
    st.sFrontLeftMargin = static_cast<uint32_t>(left[0] * samples);
    st.sBackLeftMargin = static_cast<uint32_t>(left[1] * samples);
    // The device line uses the padded width; the read and delivered lines use the requested one.
    // In colour, 2481 pixels take 7488 bytes from the device and 7443 towards the host. In 1-bit
    // data the division truncates, so 2481 pixels are delivered as 310 bytes.
    st.deviceLineBytes = static_cast<uint32_t>(devicePixels * samples * st.deviceBits / 8);
    st.readLineBytes = static_cast<uint32_t>(w * samples * st.readBits / 8);
    st.deliveredLineBytes = static_cast<uint32_t>(w * samples * st.hostBits / 8);
    st.frontCopyBytes = static_cast<uint32_t>(width[0] * samples * st.hostBits / 8);
    st.backCopyBytes = static_cast<uint32_t>(width[1] * samples * st.hostBits / 8);
    st.frontLeftOffset = static_cast<uint32_t>(left[0] * samples * st.hostBits / 8);
    st.backLeftOffset = static_cast<uint32_t>(left[1] * samples * st.hostBits / 8);
    if (st.readLineBytes == 0 || st.deliveredLineBytes == 0 || st.deliveredLineBytes > 0xFFFF) return 0;
    return 1;
}

int CCommandInterpreter::ComputeBlocks(const ScanParams &p) {
    ScanState &st = g_ScanState;
    st.totalLines = st.totalLinesCopy = p.length;
    // A length within the top skip would make the subtraction below wrap.
    if (p.length <= st.topSkip) return 0;
    const uint32_t h = p.length - st.topSkip;
    st.linesToDeliver = h;
    if (st.lineByLine) {
        // A lineCount of 0 means one line per block, so there are as many blocks as lines.
        st.blocksLeft = h;
        st.linesPerBlock = st.lastBlockLines = 1;
    } else {
        const uint32_t n = p.lineCount < h ? p.lineCount : h;
        if (n == 0) return 0;
        // Rounds up without a separate remainder test. For h = 3000 and n = 64 this is 2999 / 64 +
        // 1 = 47 blocks, the last with 56 lines. When h divides evenly, the last block is a full
        // one and not an empty one.
        st.blocksLeft = (h - 1) / n + 1;
        st.linesPerBlock = static_cast<uint16_t>(n);
        st.lastBlockLines = static_cast<uint16_t>(h % n ? h % n : n);
    }
    st.blockBytes = st.linesPerBlock * st.deliveredLineBytes;
    st.lastBlockBytes = st.lastBlockLines * st.deliveredLineBytes;
    return 1;
}

void CCommandInterpreter::InitTransferSizes() {
    ScanState &st = g_ScanState;
    st.deviceLinesPerBlock = 32;
    st.deviceBlockBytes = st.deviceLineBytes * 32;
    st.readBlockBytes = st.readLineBytes * 32;
    g_PageBuffers.available[kFrontMain] = g_PageBuffers.available[kBackMain] = 0;
}

// Besides the block, this sets duplex, backSide and exactLength in the shared state. It reads
// devicePixels, deviceLineBytes and totalLines, so the layout and the block split must already be
// computed.
void CCommandInterpreter::BuildDeviceScanBlock(const ScanParams &p) {
    ScanState &st = g_ScanState;
    uint32_t *w = g_DeviceScanBlock;
    const uint32_t L = p.length, Rs = p.subResolution;
    const uint32_t hundreds = Rs / 100;
    // The length in 1/1000 inch: 4500 lines at 300 dpi give 45000 / 3 = 15000, which is not yet
    // long. 4501 lines give 15003, which is.
    const uint64_t Lk = hundreds ? static_cast<uint64_t>(L) * 10 / hundreds : 0;
    const bool isLong = Lk >= 15001;
    const bool exact = p.byte40 == 0xFF;
    st.duplex = p.option == 2;
    st.backSide = 0;
    st.exactLength = exact && !isLong;
    // The added values use separate bits, so the sum acts as a set of flags. A one-sided scan of
    // exact length with 4500 lines at 300 dpi and byte39 = 0 gives 7 + 16 + 64 = 87.
    w[0] = (st.duplex ? 15 : 7) + (st.exactLength ? 16 : 0) + (p.byte39 ? 32 : 0) +
           ((Lk == 5500 || Lk == 15000) ? 64 : 0);
    // Unless the exact length is asked for, a full 15 or 36 inches is read, in step with the 15000
    // or 36000 in w[6]. At 300 dpi that is 4500 or 10800 lines.
    st.linesToRead = exact ? L : (isLong ? Rs * 36 : Rs * 15);
    w[1] = 0;
    w[2] = p.byte39;
    w[3] = w[4] = 600;
    w[5] = 8500;
    w[6] = isLong ? 36000 : 15000;
    const uint32_t fixed7[] = {0, 6, 1, 0, 6, 1, 0};
    for (int i = 0; i < 7; ++i) w[7 + i] = fixed7[i];
    w[14] = 7;
    w[15] = st.devicePixels;
    w[16] = st.deviceLineBytes;
    w[17] = st.linesToRead;
    if (p.colorMode == 0x13) {
        w[18] = 3;
        w[19] = 24;
    } else if ((p.colorMode & 0x0F) == 0 && p.dataFormat == 1) {
        w[18] = w[19] = 1;
    } else if ((p.colorMode & 0x0F) == 0 && p.dataFormat == 8) {
        w[18] = 2;
        w[19] = 8;
    }
    w[20] = w[21] = 3;
    w[22] = p.mainResolution;
    w[23] = p.subResolution;
    w[24] = p.x;
    w[25] = 0;
    w[26] = st.devicePixels;
    w[27] = p.byte40 == 0xFF ? st.totalLines : st.linesToRead;
    w[28] = w[29] = 0;
    w[30] = 2;
    for (int i = 31; i <= 38; ++i) w[i] = 0;
    w[39] = st.deviceLineBytes;
    w[40] = w[41] = 0;
    // The function is given the word's previous value, so w[42] must not be cleared beforehand.
    w[42] = ModelScanWord42(p.colorMode, w[42]);
    w[43] = p.threshold;
    w[44] = 0;
}

// Sends the block, then a second command whose reply code tells whether paper is missing. The
// return value is 0 for that and for a transfer error alike; StartScan tells them apart by
// kCondPaper.
int CCommandInterpreter::SendDeviceScanBlock() {
    uint8_t raw[180];
    for (int i = 0; i < 45; ++i) PutLE32(raw + 4 * i, g_DeviceScanBlock[i]);
    if (!SendCommand(42, 9, 1, sizeof raw, true) || !WriteDevice(raw, sizeof raw)) return 0;
    if (!SendCommand(20, 5, 0, 0, true)) return 0;
    const uint32_t code = g_StatusReply.code();
    if (code == 33 || code == 34) m_condition[kCondPaper] = 1;
    // The wait also happens when paper is missing, so the device has been waited for before the
    // failure is returned.
    if (!WaitReady()) return 0;
    return m_condition[kCondPaper] ? 0 : 1;
}

int CCommandInterpreter::StartRead() {
    ScanState &st = g_ScanState;
    if (!st.readingStarted) {
        // Multiplied in 64 bits because the command carries a 32-bit byte count, and a larger
        // product is refused instead of cut. 4500 lines of 2496 bytes ask for 11232000.
        const uint64_t bytes = static_cast<uint64_t>(g_DeviceScanBlock[17]) * g_DeviceScanBlock[16];
        if (bytes > 0xFFFFFFFFull) return 0;
        if (!SendCommand(40, 4, 2, static_cast<uint32_t>(bytes), true)) return 0;
    }
    st.scanning = 1;
    // Set only after the command went through. While it is set, a further call succeeds without
    // sending the request again.
    st.readingStarted = 1;
    return 1;
}

}  // namespace kvci
