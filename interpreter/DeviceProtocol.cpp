// DeviceProtocol.cpp - the device's packet protocol: 16-byte command
// packets with busy retries, replies, image-block headers, chunked line
// reads, mailbox and device-information transfers, the status words and
// the small device reads of bring-up.
//
// Entry points (CCommandInterpreter): WriteDevice, ReadDevice, SendCommand,
// ReadStatusReply, ReadBlockHeader, ReadLines, ReadMailbox, WriteMailbox,
// WriteInfo, ReadDeviceInfo, ReadFirmwareInfo, ReadAdjustmentsA/B,
// OpenDevice, CloseDevice, GetMainStatus, GetFeederStatus, GetStatusByte,
// WaitReady, SetConditionFlags.
#include <cstring>

#include "CCommandInterpreter.h"
#include "CDeviceChannel.h"
#include "CInterpreterPort.h"
#include "port/windows.h"

namespace kvci {

// Carries out each device operation as a 16-byte command, a status reply and, where a length is
// announced, a separate payload transfer. SendCommand leaves the reply in g_StatusReply, and the
// status functions must take what they need before another command overwrites it; image-block
// headers land in g_BlockHeader in the same way. Once g_ScanState.readingStarted is set, main and
// feeder status come from the last block header and no status command goes out. Functions that use
// the channel return 1 for success and 0 for failure.
StatusReply g_StatusReply;
BlockHeader g_BlockHeader;
FirmwareInfo g_FirmwareInfo;
DeviceInfoState g_DeviceInfoState;
DeviceInfo g_DeviceInfo;

namespace {
// One sending plus 40 repeats: a device that stays busy costs 40 pauses of 200 ms, 8 seconds,
// before the command fails.
constexpr int kMaxSendings = 41;
constexpr DWORD kBusyPauseMs = 200;
constexpr int kReadyRounds = 50;
}  // namespace

int CCommandInterpreter::WriteDevice(const uint8_t *buffer, uint32_t length) {
    // An empty transfer succeeds even without a channel, and the callback is not called.
    if (length == 0) return 1;
    if (!g_Channel) return 0;
    return g_Channel->Write(const_cast<uint8_t *>(buffer), length) ? 1 : 0;
}

int CCommandInterpreter::ReadDevice(uint8_t *buffer, uint32_t length) {
    if (length == 0) return 1;
    if (!g_Channel) return 0;
    return g_Channel->Read(buffer, length) ? 1 : 0;
}

// The length only announces a payload, which the caller moves afterwards. With wait false the
// reply is still due on the channel, so the caller must read it before the next exchange.
int CCommandInterpreter::SendCommand(uint8_t operation, uint8_t subOperation, uint16_t argument, uint32_t length,
                                     bool wait) {
    uint8_t packet[16] = {};
    packet[1] = 0x04;
    packet[4] = operation;
    packet[6] = subOperation;
    PutLE16(packet + 8, argument);
    PutLE32(packet + 12, length);
    for (int sending = 1;; ++sending) {
        if (!WriteDevice(packet, sizeof packet)) return 0;
        if (!wait) return 1;
        if (!ReadStatusReply()) return 0;
        // Sub-operation 6 takes its first reply as final, whatever the busy byte says; other
        // commands are sent again in full while it is nonzero.
        if (subOperation == 6) return 1;
        if (g_StatusReply.busy() == 0) return 1;
        if (sending >= kMaxSendings) return 0;
        Sleep(kBusyPauseMs);
    }
}

int CCommandInterpreter::ReadStatusReply() { return ReadDevice(g_StatusReply.bytes, 16); }

int CCommandInterpreter::ReadBlockHeader() {
    if (!ReadDevice(g_BlockHeader.bytes, 16)) return 0;
    // A nonzero code is recorded as a condition but is no transfer failure, so callers must look
    // at the code themselves.
    if (g_BlockHeader.code() != 0) SetConditionFlags(g_BlockHeader.code());
    return 1;
}

int CCommandInterpreter::ReadLines(uint8_t *buffer, uint64_t capacity, uint32_t count, uint32_t stride,
                                   uint32_t width) {
    // The device decides how many lines follow; the buffer decides how many
    // fit. A block that would not fit is refused before any byte is read.
    const uint64_t total = static_cast<uint64_t>(count) * stride;
    // The capacity must hold the lines at full stride, since the padding is read into the buffer
    // too and removed only afterwards.
    if (total > capacity || width > stride || !buffer) return 0;
    // With the default chunk, 120000 bytes arrive as 51200, 51200 and 17600.
    const uint32_t chunk = m_readChunk ? m_readChunk : 51200;
    uint64_t done = 0;
    while (done < total) {
        const uint64_t left = total - done;
        const uint32_t piece = static_cast<uint32_t>(left < chunk ? left : chunk);
        if (!ReadDevice(buffer + done, piece)) return 0;
        done += piece;
    }
    if (width != stride)
        for (uint32_t i = 1; i < count; ++i)
            MoveMemory(buffer + static_cast<uint64_t>(i) * width, buffer + static_cast<uint64_t>(i) * stride, width);
    return 1;
}

int CCommandInterpreter::ReadMailbox(uint8_t *buffer, uint32_t n, uint16_t offset) {
    // SendCommand has consumed the status reply by now, so the next n bytes on the channel are the
    // payload.
    if (!SendCommand(40, 41, offset, n, true)) return 0;
    return ReadDevice(buffer, n);
}

int CCommandInterpreter::WriteMailbox(const uint8_t *buffer, uint32_t n, uint16_t offset) {
    if (!SendCommand(42, 41, offset, n, true)) return 0;
    return WriteDevice(buffer, n);
}

int CCommandInterpreter::WriteInfo(const uint8_t *buffer, uint32_t n, uint16_t offset) {
    if (!SendCommand(42, 16, offset, n, true)) return 0;
    return WriteDevice(buffer, n);
}

int CCommandInterpreter::ReadDeviceInfo() {
    uint8_t raw[192];
    if (!SendCommand(40, 16, 0, sizeof raw, true)) return 0;
    if (!ReadDevice(raw, sizeof raw)) return 0;
    // Bytes 0 to 47 become the counters; bytes 48 to 159 are dropped. The loaded flag is left to
    // the caller.
    for (int i = 0; i < 12; ++i) g_DeviceInfo.counters[i] = GetLE32(raw + 4 * i);
    std::memcpy(g_DeviceInfo.model, raw + 160, 16);
    std::memcpy(g_DeviceInfo.tail, raw + 176, 16);
    return 1;
}

int CCommandInterpreter::ReadFirmwareInfo() {
    uint8_t raw[28];
    if (!SendCommand(40, 1, 1, sizeof raw, true)) return 0;
    if (!ReadDevice(raw, sizeof raw)) return 0;
    g_FirmwareInfo.words[0] = GetLE32(raw + 0);
    g_FirmwareInfo.words[1] = GetLE32(raw + 4);
    g_FirmwareInfo.words[2] = GetLE32(raw + 8);
    g_FirmwareInfo.words[4] = GetLE32(raw + 16);
    const uint32_t w = g_FirmwareInfo.words[4];
    // The five fields use all 32 bits: 0x00802021 splits into 1, 1, 0, 1 and 1.
    g_DeviceInfoState.field[0] = w & 0x1F;
    g_DeviceInfoState.field[1] = (w >> 5) & 0xF;
    g_DeviceInfoState.field[2] = (w >> 9) & 0xF;
    g_DeviceInfoState.field[3] = (w >> 13) & 0x3FF;
    g_DeviceInfoState.field[4] = w >> 23;
    return 1;
}

static int ReadAdjustments(CCommandInterpreter &ci, uint8_t sub, int16_t *out) {
    uint8_t raw[8];
    if (!ci.SendCommand(40, sub, 0, 8, true)) return 0;
    // The answer is fetched as two transfers of 4 bytes, and the second pair of values is stored
    // first. The casts keep the sign: 0xFFFE becomes -2.
    if (!ci.ReadDevice(raw, 4) || !ci.ReadDevice(raw + 4, 4)) return 0;
    out[0] = static_cast<int16_t>(GetLE16(raw + 4));
    out[1] = static_cast<int16_t>(GetLE16(raw + 6));
    out[2] = static_cast<int16_t>(GetLE16(raw + 0));
    out[3] = static_cast<int16_t>(GetLE16(raw + 2));
    return 1;
}

int CCommandInterpreter::ReadAdjustmentsA() { return ReadAdjustments(*this, 50, m_adjust); }
int CCommandInterpreter::ReadAdjustmentsB() { return ReadAdjustments(*this, 51, m_adjust + 4); }

int CCommandInterpreter::OpenDevice() { return SendCommand(20, 45, 0, 0, true); }

int CCommandInterpreter::CloseDevice() {
    uint8_t status = 0;
    // The status value itself is not used, but a failed query stops the close command from being
    // sent.
    if (!GetStatusByte(&status)) return 0;
    return SendCommand(20, 46, 0, 0, true);
}

// Flags are only raised here, so they last until other code clears them; codes without a case
// leave them unchanged.
void CCommandInterpreter::SetConditionFlags(uint32_t code) {
    switch (code) {
    case 291: m_condition[kCond291] = 1; break;
    case 49: m_condition[kCond49] = 1; break;
    case 54: m_condition[kCond54] = 1; break;
    case 264: m_condition[kCond264] = 1; break;
    case 292: m_condition[kCond292] = 1; break;
    case 270: m_condition[kCond270] = 1; break;
    case 33:
    case 34: m_condition[kCondPaper] = 1; break;
    default: break;
    }
}

int CCommandInterpreter::GetMainStatus(uint8_t *status) {
    if (g_ScanState.readingStarted) {
        *status = g_BlockHeader.code() ? 0x80 : 0;
        return 1;
    }
    if (!SendCommand(18, 2, 0, 0, true)) return 0;
    // SendCommand waited for this reply, so g_StatusReply belongs to the command just sent.
    const uint32_t code = g_StatusReply.code();
    *status = code ? 0x80 : 0;
    // These two flags follow the current condition word: they come back only for code 0 with a
    // matching word. Such a word leaves the status at 0, and the paper flag is not cleared here.
    m_condition[kCond54] = 0;
    m_condition[kCond270] = 0;
    if (code == 33 || code == 34) {
        m_condition[kCondPaper] = 1;
        *status = 0x80;
    } else if (code == 0) {
        if (g_StatusReply.word() == 0x1212) m_condition[kCond270] = 1;
        if (g_StatusReply.word() == 0x0404) m_condition[kCond54] = 1;
    }
    return 1;
}

int CCommandInterpreter::GetFeederStatus(uint8_t *status) {
    if (g_ScanState.readingStarted) {
        // With a nonzero block code the caller's value stays in place, so it must be set before
        // the call. Otherwise the back side of a duplex sheet gives 2, and other blocks give 0 or
        // 2 by bit 0x80.
        if (g_BlockHeader.code() == 0) {
            if (g_ScanState.duplex && g_ScanState.backSide)
                *status = 2;
            else
                *status = (g_BlockHeader.status() & 0x80) ? 0 : 2;
        }
        return 1;
    }
    // Sent without waiting, so a busy device is not asked again and the feeder byte of its first
    // reply counts.
    if (!SendCommand(18, 2, 0, 0, false)) return 0;
    if (!ReadStatusReply()) return 0;
    *status = g_StatusReply.feeder();
    return 1;
}

int CCommandInterpreter::GetStatusByte(uint8_t *status) {
    // During a scan the device is not queried; the main status saved by the last query is used
    // again.
    if (!g_ScanState.scanning) {
        uint8_t main = 0;
        if (!GetMainStatus(&main)) return 0;
        m_lastMainStatus = main;
    }
    // The result is 0x12 or 0x92. A paper flag left from earlier gives 0x92 even when the main
    // status is clear, and m_deviceError is then 0.
    uint8_t s = m_condition[kCondPaper] ? 0x82 : 0x02;
    if (m_lastMainStatus & 0x80) {
        s = 0x82;
        m_deviceError = 1;
    } else {
        m_deviceError = 0;
    }
    s |= 0x10;
    if (m_condition[kCondPaper]) m_paperReported = 1;
    *status = s;
    return 1;
}

int CCommandInterpreter::WaitReady() {
    for (int round = 0; round < kReadyRounds; ++round) {
        uint8_t status = 0;
        if (!GetMainStatus(&status)) return 0;
        // After reading has started GetMainStatus fetches no reply, so the old busy byte must not
        // decide.
        if (g_ScanState.readingStarted || g_StatusReply.busy() == 0) return 1;
        Sleep(kBusyPauseMs);
    }
    return 1;
}

}  // namespace kvci
