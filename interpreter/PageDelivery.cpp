// PageDelivery.cpp - line buffering and page delivery: page buffers per
// side with the overflow split, filing of image blocks by side, handing
// out lines of the side being delivered, draining what the device sends
// beyond the page, the ESC G and FS G exchanges, and the end of a page.
//
// Entry points (CCommandInterpreter): AllocateBuffers, FreeBuffers,
// FileNextBlock, NextLine, FetchLine, DrainToPageEnd, DoGetImage,
// DoGetImageEx, FinishPage, EndPage, AbortScan, CheckPageEnd, ToggleSide,
// ImageBlockBytes. Test seam: g_PageSplitBytes.
#include <cstring>

#include "CCommandInterpreter.h"
#include "port/windows.h"

namespace kvci {

PageBuffers g_PageBuffers;
// No single page buffer is larger than this; tests lower it to see the
// split between a main and an overflow buffer.
uint64_t g_PageSplitBytes = 165240000;

namespace {

constexpr uint32_t kDeviceBlockLines = 32;

bool EnsureHeap(uint8_t *&buffer, uint32_t &size, uint64_t want) {
    if (buffer && size >= want) return true;
    if (buffer) HeapFree(GetProcessHeap(), 0, buffer);
    buffer = nullptr;
    size = 0;
    if (want > 0xFFFFFFFFull) return false;
    buffer = static_cast<uint8_t *>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, want ? want : 1));
    if (!buffer) return false;
    size = static_cast<uint32_t>(want);
    return true;
}

void FreePage(int i) {
    if (g_PageBuffers.buffer[i]) VirtualFree(g_PageBuffers.buffer[i], 0, MEM_RELEASE);
    g_PageBuffers.buffer[i] = nullptr;
    g_PageBuffers.size[i] = 0;
}

bool MakePage(int i, uint64_t bytes) {
    FreePage(i);
    if (bytes > 0xFFFFFFFFull) return false;
    if (bytes == 0) return true;
    g_PageBuffers.buffer[i] = static_cast<uint8_t *>(VirtualAlloc(nullptr, bytes, MEM_COMMIT, PAGE_READWRITE));
    if (!g_PageBuffers.buffer[i]) return false;
    g_PageBuffers.size[i] = static_cast<uint32_t>(bytes);
    return true;
}

int Side() { return g_ScanState.backSide ? 1 : 0; }

}  // namespace

uint32_t CCommandInterpreter::LinesFiled(int side) const {
    return g_PageBuffers.writeIndex[side] + g_PageBuffers.writeIndex[side + 2];
}

uint32_t CCommandInterpreter::LinesHandedOut(int side) const {
    return g_PageBuffers.readIndex[side] + g_PageBuffers.readIndex[side + 2];
}

int CCommandInterpreter::AllocateBuffers(const ScanParams &p) {
    ScanState &st = g_ScanState;
    const uint64_t rlb = st.readLineBytes;
    if (rlb == 0) return 0;
    uint64_t lines = p.byte40 == 0xFF ? st.totalLines : st.linesToRead;
    // A long page without exact length is read as fewer lines than it
    // may have; the buffers hold the whole page so the end fill fits.
    if (lines < st.totalLines) lines = st.totalLines;
    const uint64_t pageBytes = lines * rlb;
    if (!EnsureHeap(st.lineBuffer, st.lineBufferSize, rlb)) return 0;
    if (!EnsureHeap(st.blockBuffer, st.blockBufferSize, static_cast<uint64_t>(st.deviceLineBytes) * kDeviceBlockLines))
        return 0;
    const uint64_t split = g_PageSplitBytes >= rlb ? g_PageSplitBytes : rlb;
    for (int side = 0; side < (p.option == 2 ? 2 : 1); ++side) {
        const int main = side, overflow = side + 2;
        if (pageBytes > g_PageBuffers.size[main]) {
            FreePage(main);
            if (pageBytes <= split) {
                if (!MakePage(main, pageBytes)) return 0;
            } else {
                const uint64_t mainLines = split / rlb;
                if (!MakePage(main, mainLines * rlb) || !MakePage(overflow, (lines - mainLines) * rlb)) return 0;
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        const uint64_t fit = g_PageBuffers.size[i] / rlb;
        g_PageBuffers.capacity[i] = static_cast<uint32_t>(fit < lines ? fit : lines);
    }
    // Simplex leaves the back buffers unused: nothing is filed there.
    if (p.option != 2) g_PageBuffers.capacity[kBackMain] = g_PageBuffers.capacity[kBackOverflow] = 0;
    return 1;
}

void CCommandInterpreter::FreeBuffers() {
    for (int i = 0; i < 4; ++i) FreePage(i);
    ScanState &st = g_ScanState;
    if (st.lineBuffer) HeapFree(GetProcessHeap(), 0, st.lineBuffer);
    if (st.blockBuffer) HeapFree(GetProcessHeap(), 0, st.blockBuffer);
    st.lineBuffer = st.blockBuffer = nullptr;
    st.lineBufferSize = st.blockBufferSize = 0;
}

int CCommandInterpreter::FileLine(int side, const uint8_t *line) {
    PageBuffers &pb = g_PageBuffers;
    const uint32_t rlb = g_ScanState.readLineBytes;
    int target = side;
    if (pb.writeIndex[side] >= pb.capacity[side]) target = side + 2;
    if (pb.writeIndex[target] >= pb.capacity[target]) return 0;  // no room: the line is dropped
    const uint64_t at = static_cast<uint64_t>(pb.writeIndex[target]) * rlb;
    if (at + rlb > pb.size[target]) return 0;
    if (line)
        std::memcpy(pb.buffer[target] + at, line, rlb);
    else
        std::memset(pb.buffer[target] + at, 255, rlb);
    ++pb.writeIndex[target];
    ++pb.available[target];
    return 1;
}

int CCommandInterpreter::FileNextBlock() {
    ScanState &st = g_ScanState;
    const int side = Side();
    const uint32_t r = m_sideRunning[side];
    if (r != 0 && r == LinesFiled(side)) {
        // The device has sent every line of this side: pad to the page.
        while (LinesFiled(side) < st.totalLines)
            if (!FileLine(side, nullptr)) break;
        return 1;
    }
    if (!ReadBlockHeader()) return 0;
    if (g_BlockHeader.code() != 0) return 0;
    const uint32_t lines = g_BlockHeader.lines();
    const uint8_t sideByte = g_BlockHeader.side();
    if (lines > kDeviceBlockLines || sideByte > 3) return 0;
    if (!ReadLines(st.blockBuffer, st.blockBufferSize, lines, st.deviceLineBytes, st.readLineBytes)) return 0;
    if (sideByte == 0 || sideByte == 1 || sideByte == 2) m_sideRunning[0] = g_BlockHeader.running();
    if (sideByte == 3 || sideByte == 1 || sideByte == 2) m_sideRunning[1] = g_BlockHeader.running();
    uint32_t given[2] = {0, 0};
    for (uint32_t i = 0; i < lines; ++i) {
        int to;
        switch (sideByte) {
        case 0: to = 0; break;
        case 3: to = 1; break;
        case 1: to = i % 2 == 0 ? 0 : 1; break;
        default: to = i % 2 == 0 ? 1 : 0; break;
        }
        FileLine(to, st.blockBuffer + static_cast<uint64_t>(i) * st.readLineBytes);
        ++given[to];
    }
    if (st.duplex && !st.exactLength) {
        // Every block counts for the sides it carries, whole-side or
        // alternating: counted only for whole-side blocks, a device that
        // alternates lines would never reach the drain.
        st.frontRemaining -= given[0] < st.frontRemaining ? given[0] : st.frontRemaining;
        st.backRemaining -= given[1] < st.backRemaining ? given[1] : st.backRemaining;
        if (st.frontRemaining == 0 && st.backRemaining == 0 && LinesFiled(0) < st.linesToRead &&
            LinesFiled(1) < st.linesToRead)
            return DrainToPageEnd();
    }
    return 1;
}

int CCommandInterpreter::NextLine(uint8_t *buffer) {
    ScanState &st = g_ScanState;
    PageBuffers &pb = g_PageBuffers;
    const int side = Side();
    const uint32_t rlb = st.readLineBytes;
    if (!buffer || buffer != st.lineBuffer || rlb > st.lineBufferSize) return 0;
    // Each block filed either gives this side a line, gives the other side
    // lines, or pads; a device that does none of these for this many
    // blocks is not going to, and the fetch fails instead of hanging.
    const uint64_t patience = 2ull * (static_cast<uint64_t>(st.linesToRead) + st.totalLines) + 64;
    for (uint64_t tries = 0;; ++tries) {
        int from = -1;
        if (pb.writeIndex[side] < pb.capacity[side]) {
            if (pb.available[side]) from = side;
        } else if (pb.available[side]) {
            from = side;
        } else if (pb.available[side + 2]) {
            from = side + 2;
        }
        if (from >= 0) {
            const uint64_t at = static_cast<uint64_t>(pb.readIndex[from]) * rlb;
            if (at + rlb > pb.size[from]) return 0;
            std::memcpy(buffer, pb.buffer[from] + at, rlb);
            ++pb.readIndex[from];
            --pb.available[from];
            break;
        }
        if (tries >= patience) return 0;
        const uint32_t before = LinesFiled(side);
        if (!FileNextBlock()) return 0;
        // A pad that could not add a line means the buffers are full.
        if (LinesFiled(side) == before && m_sideRunning[side] != 0 && m_sideRunning[side] == before) return 0;
    }
    if (!st.duplex && !st.exactLength) {
        if (st.frontRemaining) --st.frontRemaining;
        if (st.frontRemaining == 0 && LinesFiled(0) < st.linesToRead) return DrainToPageEnd();
    }
    return 1;
}

int CCommandInterpreter::FetchLine(const ScanParams &, uint8_t *buffer) { return NextLine(buffer); }

int CCommandInterpreter::DrainToPageEnd() {
    ScanState &st = g_ScanState;
    uint64_t count[2] = {LinesFiled(0), LinesFiled(1)};
    auto done = [&] {
        if (!st.duplex) return m_sideRunning[0] == 0 || count[0] >= m_sideRunning[0];
        if (m_sideRunning[0] == 0 && m_sideRunning[1] == 0) return true;
        return count[0] >= m_sideRunning[0] && count[1] >= m_sideRunning[1];
    };
    // Bounded by what a sheet can hold: a device whose running count runs
    // away, or that sends empty blocks, does not keep the drain going.
    const uint64_t most = 2ull * (static_cast<uint64_t>(st.linesToRead) + st.totalLines) + 64;
    for (uint64_t blocks = 0; !done(); ++blocks) {
        if (blocks >= most) return 0;
        if (!ReadBlockHeader()) return 0;
        if (g_BlockHeader.code() != 0) return 0;
        const uint32_t lines = g_BlockHeader.lines();
        const uint8_t sideByte = g_BlockHeader.side();
        if (lines > kDeviceBlockLines || sideByte > 3) return 0;
        if (!ReadLines(st.blockBuffer, st.blockBufferSize, lines, st.deviceLineBytes, st.readLineBytes)) return 0;
        if (sideByte != 3) m_sideRunning[0] = g_BlockHeader.running();
        if (sideByte != 0) m_sideRunning[1] = g_BlockHeader.running();
        // Alternating blocks give the front the lines they file there: the
        // even ones for side byte 1, the odd ones for side byte 2.
        if (sideByte == 0) count[0] += lines;
        else if (sideByte == 3) count[1] += lines;
        else if (sideByte == 1) {
            count[0] += (lines + 1) / 2;
            count[1] += lines / 2;
        } else {
            count[0] += lines / 2;
            count[1] += (lines + 1) / 2;
        }
    }
    return 1;
}

uint32_t CCommandInterpreter::ImageBlockBytes() const {
    const ScanState &st = g_ScanState;
    if (m_prefix == kFS) {
        if (st.blocksLeft == 0) return 0;
        const uint32_t lines = st.lineByLine ? 1 : (st.blocksLeft == 1 ? st.lastBlockLines : st.linesPerBlock);
        return lines * st.deliveredLineBytes;
    }
    return st.linesInBlock * st.deliveredLineBytes;
}

bool CCommandInterpreter::AnyCondition() const {
    for (uint32_t f : m_condition)
        if (f) return true;
    return false;
}

bool CCommandInterpreter::AnyEndCondition() const {
    return m_condition[kCond291] || m_condition[kCond49] || m_condition[kCond54] || m_condition[kCond270] ||
           m_condition[kCond264];
}

int CCommandInterpreter::ProduceLines(uint8_t *out, uint32_t lines) {
    ScanState &st = g_ScanState;
    const int side = Side();
    uint32_t &skip = side ? st.backSkipCountdown : st.frontSkipCountdown;
    for (; skip > 0; --skip) {
        if (!FetchLine(g_ScanParams, st.lineBuffer)) {
            m_pageEnd = 1;
            return 0;
        }
    }
    uint32_t &topCountdown = side ? st.backTopCountdown : st.frontTopCountdown;
    const uint32_t bottom = side ? st.backBottomMargin : st.frontBottomMargin;
    const uint32_t copy = side ? st.backCopyBytes : st.frontCopyBytes;
    const uint32_t offset = side ? st.backLeftOffset : st.frontLeftOffset;
    const uint32_t dlb = st.deliveredLineBytes;
    for (uint32_t i = 0; i < lines; ++i) {
        uint8_t *line = out + static_cast<uint64_t>(i) * dlb;
        if (!FetchLine(g_ScanParams, st.lineBuffer)) {
            m_pageEnd = 1;
            return 0;
        }
        std::memset(line, m_fillByte, dlb);
        if (topCountdown > 0) {
            --topCountdown;
            continue;
        }
        const uint32_t r = m_sideRunning[side];
        const uint32_t limit = r > bottom ? r - bottom : 0;
        if (LinesHandedOut(side) <= limit && static_cast<uint64_t>(offset) + copy <= dlb &&
            static_cast<uint64_t>(offset) + copy <= st.readLineBytes)
            std::memcpy(line + offset, st.lineBuffer + offset, copy);
    }
    return 1;
}

int CCommandInterpreter::DoGetImage(uint8_t *b, uint32_t length, int kind) {
    ScanState &st = g_ScanState;
    if (kind == 0) {
        // A start that failed part-way leaves the new layout over the old
        // page's buffers: no block may be read from them.
        const int started = StartScan(1);
        if (!started) st.blocksLeft = 0;
        return started;
    }
    if (kind == 1) {
        std::memset(b, 0, length);
        b[0] = 0x02;
        st.linesInBlock = 0;
        if (AnyCondition()) {
            b[1] = 0x90;
            return 1;
        }
        // Once the page is handed out there is no further block.
        if (st.blocksLeft == 0) return 0;
        uint8_t status = 0;
        if (!GetStatusByte(&status)) return 0;
        b[1] = status;
        if (st.lineByLine) {
            PutLE16(b + 2, st.blocksLeft == 1 ? st.lastBlockBytes : st.blockBytes);
            st.linesInBlock = 1;
            if (--st.blocksLeft == 0) {
                m_pageEnd = 1;
                b[1] |= 0x20;
            }
            return 1;
        }
        const uint8_t mode = g_ScanParams.colorMode;
        b[1] |= (mode == 0x10 || mode == 0x13) ? 0x08 : mode == 0x20 ? 0x04 : mode == 0x30 ? 0x0C : 0;
        --st.blocksLeft;
        PutLE16(b + 2, st.deliveredLineBytes);
        if (st.blocksLeft) {
            b[4] = static_cast<uint8_t>(st.linesPerBlock);
            st.linesInBlock = st.linesPerBlock;
        } else {
            m_pageEnd = 1;
            b[1] |= 0x20;
            b[4] = static_cast<uint8_t>(st.lastBlockLines);
            st.linesInBlock = st.lastBlockLines;
        }
        b[5] = 0;
        return 1;
    }
    const int result = ProduceLines(b, st.linesInBlock);
    st.linesInBlock = 0;
    if (m_pageEnd) return EndOfPage(result);
    return result;
}

int CCommandInterpreter::DoGetImageEx(uint8_t *b, uint32_t length, int kind) {
    ScanState &st = g_ScanState;
    if (kind == 0) {
        // A start that failed part-way leaves the new layout over the old
        // page's buffers: no block may be read from them.
        const int started = StartScan(0);
        if (!started) st.blocksLeft = 0;
        return started;
    }
    if (kind == 1) {
        std::memset(b, 0, length);
        b[0] = 0x02;
        uint8_t status = 0;
        if (!m_condition[kCondPaper] && !GetStatusByte(&status)) return 0;
        b[1] = status;
        if (m_deviceError || m_condition[kCondPaper]) {
            b[1] |= 0x90;
            return 1;
        }
        if (st.blocksLeft == 0) return 0;
        PutLE32(b + 2, st.blockBytes);
        PutLE32(b + 6, st.blocksLeft - 1);
        PutLE32(b + 10, st.lastBlockBytes);
        return 1;
    }
    if (st.blocksLeft == 0) return 0;
    --st.blocksLeft;
    uint32_t lines = st.linesPerBlock;
    if (st.lineByLine) lines = 1;
    if (st.blocksLeft == 0) {
        lines = st.lineByLine ? 1 : st.lastBlockLines;
        m_pageEnd = 1;
    }
    const uint64_t bytes = static_cast<uint64_t>(lines) * st.deliveredLineBytes;
    if (bytes + 1 > length) return 0;
    if (m_condition[kCond291] || AnyCondition()) {
        std::memset(b, 0, bytes);
        b[bytes] = m_condition[kCond291] ? 0x10 : 0x80;
        return 1;
    }
    const int result = ProduceLines(b, lines);
    const uint32_t code = g_BlockHeader.code();
    b[bytes] = code == 0 ? 0x00 : code == 291 ? 0x10 : 0x80;
    if (m_pageEnd) return EndOfPage(result);
    return result;
}

int CCommandInterpreter::EndOfPage(int blockResult) {
    if (AnyEndCondition()) {
        if (!EndPage(false)) return 0;
    } else if (m_condition[kCond292]) {
        if (!EndPage(false)) return 0;
        Sleep(3500);
        if (!EndPage(true)) return 0;
    } else if (!m_condition[kCondPaper]) {
        const bool finish = !blockResult && g_BlockHeader.code() != 0;
        if (!EndPage(!finish)) return 0;
    }
    if (!CheckPageEnd()) return 0;
    if (!AnyEndCondition()) {
        if (m_condition[kCond292] || m_condition[kCondPaper]) return 1;
        ToggleSide();
        return blockResult;
    }
    return WaitReady();
}

int CCommandInterpreter::FinishPage() {
    ScanState &st = g_ScanState;
    if (m_finishSent) return 1;
    m_finishSent = 1;
    if (!SendCommand(20, 7, 0, 0, false)) return 0;
    if (!ReadStatusReply()) return 0;
    // Every round drops at least one line of the sheet; a device that goes
    // on for longer than a sheet can be is not waited for.
    const uint64_t most = 2ull * (static_cast<uint64_t>(st.linesToRead) + st.totalLines) + 64;
    for (uint64_t round = 0;; ++round) {
        const uint8_t *r = g_StatusReply.bytes;
        if (r[8] == r[9] || g_StatusReply.code() == 289) return 1;
        if (round >= most) return 0;
        const uint32_t lines = r[9];
        if (lines > kDeviceBlockLines) return 0;
        if (!ReadLines(st.blockBuffer, st.blockBufferSize, lines, st.deviceLineBytes, st.readLineBytes)) return 0;
        Sleep(10);
        if (!ReadStatusReply()) return 0;
    }
}

int CCommandInterpreter::EndPage(bool withoutFinish) {
    ScanState &st = g_ScanState;
    if (!st.scanning && !st.backSide) return 1;
    if (!withoutFinish && !FinishPage()) return 0;
    st.scanning = 0;
    return 1;
}

int CCommandInterpreter::AbortScan() {
    ScanState &st = g_ScanState;
    if (!SendCommand(20, 6, 0, 0, true)) return 0;
    st.readingStarted = 0;
    st.sheetStart = 1;
    return WaitReady();
}

int CCommandInterpreter::CheckPageEnd() {
    ScanState &st = g_ScanState;
    if (m_condition[kCondPaper]) return AbortScan();
    if (g_BlockHeader.code() == 0) {
        const bool frontOfDuplex = st.duplex && !st.backSide;
        if (st.exactLength) {
            if (frontOfDuplex || !(g_BlockHeader.status() & 0x80)) return 1;
        } else if (frontOfDuplex) {
            return 1;
        }
        return AbortScan();
    }
    st.readingStarted = 0;
    st.sheetStart = 1;
    return 1;
}

void CCommandInterpreter::ToggleSide() {
    if (g_ScanState.duplex) g_ScanState.backSide ^= 1;
}

}  // namespace kvci
