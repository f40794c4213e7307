// Replies.cpp - start-up of the identity (Initialize, ResetSession) and
// every identity, capability and status reply, byte for byte.
//
// Entry points (CCommandInterpreter): Initialize, ResetSession,
// ReadDeviceSettings, GetButtonStatus, GetVendorInfo, GetIdentity,
// GetExtIdentity, GetRegion, GetSettings, GetExtStatus, GetStatus,
// GetCommandD2Header, GetCommandD2Data, GetFsStatus, GetFsIdentity, GetScanParameters.
#include <cstring>

#include "CCommandInterpreter.h"

namespace kvci {

namespace {
// GetIdentity sends these five and GetExtIdentity pads them to six slots. The two IsResolution
// helpers accept the same set, so a value added here must be added there too, or the host is
// offered a resolution that SetResolution refuses.
const uint16_t kResolutions[] = {100, 200, 300, 400, 600};
// 5100 is what ComputeExtents gives as the width limit at 600 dpi (600 * 850 / 100). Both maxima
// have to fit in 16 bits, because the replies send them with PutLE16.
constexpr uint16_t kMaxAreaWidth = 5100;
constexpr uint16_t kMaxAreaLength = 8400;
}  // namespace

// Bytes 0 to 40 of the mailbox land at the same offsets in g_DeviceSettings, while bytes 41 and 42
// move up by one to 42 and 43, so offset 41 is not written. The copy goes by raw offsets, so the
// layout of ScanSettings is part of the contract. If the read fails, the old settings stay as they
// were.
int CCommandInterpreter::ReadDeviceSettings() {
    uint8_t raw[48];
    if (!ReadMailbox(raw, sizeof raw, 16)) return 0;
    uint8_t *s = reinterpret_cast<uint8_t *>(&g_DeviceSettings);
    std::memcpy(s, raw, 41);
    s[42] = raw[41];
    s[43] = raw[42];
    return 1;
}

// The session state is touched only after the settings have been read, so a failure leaves the
// previous session intact. sheetStart = 1 makes the next StartScan take the full sheet path
// instead of only recomputing the blocks.
int CCommandInterpreter::ResetSession() {
    if (!ReadDeviceSettings()) return 0;
    g_ScanState.sheetStart = 1;
    g_ScanState.duplex = 0;
    g_ScanState.backSide = 0;
    g_ScanState.exactLength = 0;
    m_sizeMatch[0] = m_sizeMatch[1] = 0;
    return 1;
}

int CCommandInterpreter::Initialize() {
    m_deviceError = 0;
    if (!WaitReady()) return 0;
    ResetSession();  // a failed settings read ends only the reset
    // The identity table passes samples through unchanged. It also affects the fill byte: entry
    // 235 holds 235 and not 255 in all three channels, so ComputeLayout picks 240 for 8-bit data
    // until the host loads other tables.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) m_hostGamma[c][i] = static_cast<uint8_t>(i);
    if (!BuildVendorReply()) return 0;
    return 1;
}

// The output is cleared first, so after a failed command or read the caller still finds 0. Any
// nonzero device byte is reported as 1.
int CCommandInterpreter::GetButtonStatus(uint8_t *out) {
    *out = 0;
    if (!SendCommand(40, 48, 0, 1, false)) return 0;
    uint8_t button = 0;
    if (!ReadDevice(&button, 1)) return 0;
    *out = button ? 1 : 0;
    return 1;
}

// The reply is built once and then reused. Both flags are set only after success, so a failed
// device information read is tried again on the next call.
int CCommandInterpreter::BuildVendorReply() {
    if (m_vendorBuilt) return 1;
    if (!g_DeviceInfoState.loaded) {
        if (!ReadDeviceInfo()) return 0;
        g_DeviceInfoState.loaded = 1;
    }
    // Blanks go in first because the two fields do not fill their slots: the name takes bytes 0 to
    // 4, the model 8 to 13, and the rest must read as spaces.
    std::memset(m_vendorReply, ' ', sizeof m_vendorReply);
    std::memcpy(m_vendorReply, "KAVRO", 5);
    std::memcpy(m_vendorReply + 8, g_DeviceInfo.model, 6);
    m_vendorBuilt = 1;
    return 1;
}

int CCommandInterpreter::GetVendorInfo(uint8_t *out) {
    if (!BuildVendorReply()) return 0;
    std::memcpy(out, m_vendorReply, 28);
    // The version comes from the firmware information as it stands now:
    // the reply is first built before bring-up has read that information.
    const uint32_t v = g_FirmwareInfo.words[2];
    // The number is written as one digit, a point and two digits: 123 becomes "1.23". Higher
    // digits are dropped by the % 10, so 1234 becomes "2.34". Only the caller's copy is changed,
    // not the stored reply.
    out[24] = static_cast<uint8_t>('0' + (v / 100) % 10);
    out[25] = '.';
    out[26] = static_cast<uint8_t>('0' + (v / 10) % 10);
    out[27] = static_cast<uint8_t>('0' + v % 10);
    return 1;
}

// Fills 22 bytes without asking the device: five three-byte groups occupy 2 to 16, so the area tag
// falls on byte 17.
void CCommandInterpreter::GetIdentity(uint8_t *out) {
    out[0] = 'D';
    out[1] = '2';
    for (int i = 0; i < 5; ++i) {
        out[2 + 3 * i] = 'R';
        PutLE16(out + 3 + 3 * i, kResolutions[i]);
    }
    out[17] = 'A';
    PutLE16(out + 18, kMaxAreaWidth);
    PutLE16(out + 20, kMaxAreaLength);
}

void CCommandInterpreter::GetExtIdentity(uint8_t *out) {
    std::memset(out, 0, 38);
    PutLE16(out, 600);
    out[2] = 0xAA;
    // Two identical lists of six 16-bit slots start at bytes 14 and 26 and end exactly at byte 38.
    // The sixth slot is zero because there are only five resolutions.
    for (int list = 0; list < 2; ++list)
        for (int i = 0; i < 6; ++i) PutLE16(out + 14 + 12 * list + 2 * i, i < 5 ? kResolutions[i] : 0);
}

// The field is 20 bytes, padded with blanks and without a terminating zero.
void CCommandInterpreter::GetRegion(uint8_t *out) {
    std::memset(out, ' ', 20);
    std::memcpy(out, "World Wide", 10);
}

// Reports what the device's mailbox holds at this moment, not the pending settings. The reply is
// 45 bytes: 16 fixed ones, four tagged pairs up to 23, the three-byte H group up to 26, and nine
// pairs up to 44.
int CCommandInterpreter::GetSettings(uint8_t *out) {
    if (!ReadDeviceSettings()) return 0;
    const uint8_t *s = reinterpret_cast<const uint8_t *>(&g_DeviceSettings);
    const ScanSettings &d = g_DeviceSettings;
    out[0] = 'C';
    out[1] = s[24];
    out[2] = 'R';
    PutLE16(out + 3, d.mainResolution);
    PutLE16(out + 5, d.subResolution);
    out[7] = 'A';
    PutLE16(out + 8, d.x);
    PutLE16(out + 10, d.y);
    PutLE16(out + 12, d.width);
    PutLE16(out + 14, d.height);
    const struct {
        char letter;
        int offset;
    } tagged[] = {{'D', 25}, {'B', 32}, {'L', 30}, {'Z', 29}};
    int at = 16;
    for (const auto &t : tagged) {
        out[at++] = static_cast<uint8_t>(t.letter);
        out[at++] = s[t.offset];
    }
    out[at++] = 'H';
    out[at++] = s[39];
    out[at++] = s[40];
    const struct {
        char letter;
        int offset;
    } more[] = {{'M', 31}, {'Q', 35}, {'g', 27}, {'K', 36}, {'s', 34}, {'t', 33}, {'d', 28}, {'e', 26}, {'N', 37}};
    for (const auto &t : more) {
        out[at++] = static_cast<uint8_t>(t.letter);
        out[at++] = s[t.offset];
    }
    return 1;
}

int CCommandInterpreter::GetExtStatus(uint8_t *out) {
    std::memset(out, 0, 42);
    out[0] = 0x51;
    uint8_t main = 0;
    if (!GetMainStatus(&main)) return 0;
    if (m_condition[kCondPaper]) {
        out[0] |= 0x80;
        // Noting that the host has been told lets the next sheet start in StartScan drop the paper
        // condition and try again.
        m_paperReported = 1;
    }
    if (main & 0x80) {
        out[0] |= 0x80;
        m_deviceError = 1;
    } else {
        m_deviceError = 0;
    }
    uint8_t fs = 0;
    if (!GetFeederStatus(&fs)) return 0;
    out[1] = 0x80;
    const uint8_t option = g_PendingSettings.option;
    // The feeder bits count only for options 1 and 2. With fs = 0 on the front side, 0xC0 | 0x28
    // gives 0xE8, and its 0x20 bit then raises 0x80 in byte 0. With fs = 0x02 the byte stays 0xC0
    // and raises nothing.
    if (option == 1 || option == 2) {
        out[1] = (fs & 0x01) ? 0xE2 : 0xC0;
        if (fs & 0x04) out[1] = (fs & 0x01) ? 0xE6 : 0xE4;
        if (!g_ScanState.backSide && !(fs & 0x02)) out[1] |= 0x28;
    }
    if (out[1] & 0x20) out[0] |= 0x80;
    PutLE16(out + 2, kMaxAreaWidth);
    PutLE16(out + 4, kMaxAreaLength);
    uint8_t vendor[28];
    if (!GetVendorInfo(vendor)) return 0;
    // Takes bytes 8 to 23, the model with its padding, and stops short of the version at 24. This
    // fills the reply to its last byte, 41.
    std::memcpy(out + 26, vendor + 8, 16);
    return 1;
}

int CCommandInterpreter::GetStatus(uint8_t *out) {
    uint8_t status = 0;
    if (!GetStatusByte(&status)) return 0;
    out[0] = 0x02;
    out[1] = status;
    out[2] = 0;
    out[3] = 0;
    return 1;
}

int CCommandInterpreter::GetCommandD2Header(uint8_t *out) {
    uint8_t status = 0;
    if (!GetStatusByte(&status)) return 0;
    // Bits 0x04 and 0x08 are replaced according to m_d2State, so whatever the status byte had
    // there must go first. Any state other than 0 or 1 sets both and adds 0x20.
    status &= static_cast<uint8_t>(~0x0C);
    status |= m_d2State == 1 ? 0x04 : m_d2State == 0 ? 0x08 : 0x2C;
    out[0] = 0x02;
    out[1] = status;
    out[2] = 0x00;
    out[3] = 0x01;
    return 1;
}

// The 256 data bytes of each ESC 0xD2 block are the device's own: the
// interpreter writes none of them, and the frontend reads its own buffer.
int CCommandInterpreter::GetCommandD2Data(uint8_t *) { return 1; }

int CCommandInterpreter::GetFsStatus(uint8_t *out) {
    std::memset(out, 0, 16);
    // This condition is reported once and cleared at the same time, and the device is not asked,
    // so the next call gives the normal status.
    if (m_condition[kCond292]) {
        out[0] = 0x81;
        out[1] = 0xC0;
        out[10] = 0xE2;
        m_condition[kCond292] = 0;
        return 1;
    }
    uint8_t status = 0, main = 0;
    if (!GetStatusByte(&status) || !GetMainStatus(&main)) return 0;
    out[0] = 0x01;
    m_deviceError = 0;
    if (m_condition[kCondPaper]) {
        out[0] |= 0x80;
        m_paperReported = 1;
    }
    out[1] = 0x80;
    out[10] = 0x80;
    if (m_condition[kCondPaper]) return 1;
    uint8_t fs = 0;
    if (!GetFeederStatus(&fs)) return 0;
    const uint8_t option = g_PendingSettings.option;
    if (option != 1 && option != 2) return 1;
    out[1] |= 0x40;
    out[10] |= 0x40;
    // The first match wins, so the order is a priority. With fs = 0x05 the 0x01 test is met first
    // and byte 1 becomes 0xE2, although 0x04 is set as well.
    if (fs & 0x10)
        out[10] = 0xE2;
    else if (fs & 0x01)
        out[1] |= 0x22;
    else if (m_condition[kCond270])
        out[10] = 0xF0;
    else if (m_condition[kCond54] || (fs & 0x04))
        out[1] |= 0x24;
    else if (!(fs & 0x02))
        out[1] |= 0x28;
    // The masks pick out the bits that only the chain above can set: 0x22, 0x24 and 0x28 in byte
    // 1, 0xE2 and 0xF0 in byte 10. A plain 0xC0 meets neither mask.
    if ((out[1] & 0x0E) || (out[10] & 0x12)) out[0] |= 0x80;
    return 1;
}

int CCommandInterpreter::GetFsIdentity(uint8_t *out) {
    std::memset(out, 0, 80);
    out[0] = 'D';
    out[1] = '2';
    const uint32_t words[] = {600, 100, 600, 5100, 5100, 8400, 5100, 8400};
    for (int i = 0; i < 8; ++i) PutLE32(out + 4 + 4 * i, words[i]);
    out[44] = 0x51;
    out[45] = 0x15;
    // Reads the model directly, so the device information must be loaded by then; Initialize does
    // that through BuildVendorReply.
    if (g_DeviceInfo.model[3] == '8' || g_DeviceInfo.model[4] == '8') out[45] |= 0x08;
    uint8_t vendor[28];
    if (!GetVendorInfo(vendor)) return 0;
    std::memcpy(out + 46, vendor + 8, 16);
    std::memcpy(out + 62, vendor + 24, 4);
    out[66] = 0x10;
    out[67] = 0x08;
    return 1;
}

// Byte 38 of the output is not written. Byte 39 comes from offset 42, where ReadDeviceSettings
// puts mailbox byte 41, the place WriteSettingsMailbox uses for byte39.
int CCommandInterpreter::GetScanParameters(uint8_t *out) {
    if (!ReadDeviceSettings()) return 0;
    const uint8_t *s = reinterpret_cast<const uint8_t *>(&g_DeviceSettings);
    std::memcpy(out, s, 38);
    out[39] = s[42];
    return 1;
}

}  // namespace kvci
