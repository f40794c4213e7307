// Settings.cpp - the scan-setting commands: each setter checks its
// parameter bytes, keeps the value in the pending settings and answers ACK,
// or refuses it with NAK; the resolution-derived extents, the range check,
// FS W's all-at-once block and the two counter commands.
//
// Entry points (CCommandInterpreter): SetColorMode, SetDataFormat,
// SetOptionControl, SetScanSpeed, SetGammaMode, SetLineCount, SetThreshold,
// SetCommandCC, SetFilmType, SetGammaTable, SetResolution, SetScanArea,
// WriteCounter, ReadCounter, AcceptCommandW, SetScanParameters,
// ComputeExtents, CheckRange.
#include <cstring>

#include "CCommandInterpreter.h"

namespace kvci {

// Holds what the host has asked for. The setters change it piece by piece, and nothing is sent to
// the device until StartScan copies it into the scan parameters.
ScanSettings g_PendingSettings;
// Holds the last settings read from the device's mailbox. ReadDeviceSettings fills it, and the
// setters here do not touch it.
ScanSettings g_DeviceSettings;

namespace {

// 5100 pixels, the width limit at 600 dpi, rounded up to a multiple of 8.
constexpr uint32_t kWidestLine = 5104;

bool IsResolution(uint32_t r) { return r == 100 || r == 200 || r == 300 || r == 400 || r == 600; }

// Counter id to its offset in the device information; -1 for no counter.
int CounterOffset(uint16_t id) {
    // Ids 0 to 2 give offsets 0, 4 and 8; ids 7 to 11 continue with 12 to 28; id 12 gives 36. Ids
    // 3 to 6 have no counter, and no id reaches offset 32.
    if (id <= 2) return id * 4;
    if (id >= 7 && id <= 11) return 12 + (id - 7) * 4;
    if (id == 12) return 36;
    return -1;
}

}  // namespace

// As in the other setters, a refusal still returns 1; the answer to the host is in
// m_parameterStatus. Choosing 0x13 does not correct a data format of 1 set earlier, and StartScan
// refuses that pair.
int CCommandInterpreter::SetColorMode(const uint8_t *p) {
    const uint8_t m = p[0];
    if (m == 0x00 || m == 0x10 || m == 0x20 || m == 0x30 || m == 0x13) {
        g_PendingSettings.colorMode = m;
        m_parameterStatus = kACK;
    } else {
        m_parameterStatus = kNAK;
    }
    return 1;
}

int CCommandInterpreter::SetDataFormat(const uint8_t *p) {
    const uint8_t f = p[0];
    // One-bit data is checked against the colour mode set so far, so the mode has to be sent
    // first. With 0x13 pending only format 8 is accepted.
    if (f == 8 || (f == 1 && (g_PendingSettings.colorMode & 0x0F) == 0)) {
        g_PendingSettings.dataFormat = f;
        m_parameterStatus = kACK;
    } else {
        m_parameterStatus = kNAK;
    }
    return 1;
}

int CCommandInterpreter::SetOptionControl(const uint8_t *p) {
    const uint8_t o = p[0];
    // Cleared even when the option is refused, so anything that sets byte40 must do so after this
    // call.
    g_PendingSettings.byte40 = 0;
    if (o == 1 || o == 2) {
        g_PendingSettings.option = o;
        m_parameterStatus = kACK;
    } else {
        // These values are answered with NAK but still reset the pending option to 0. Other
        // refused values leave it alone.
        if (o == 3 || o == 4 || o == 6) g_PendingSettings.option = 0;
        m_parameterStatus = kNAK;
    }
    return 1;
}

int CCommandInterpreter::SetScanSpeed(const uint8_t *p) {
    if (p[0] <= 1) {
        g_PendingSettings.speed = p[0];
        m_parameterStatus = kACK;
    } else {
        m_parameterStatus = kNAK;
    }
    return 1;
}

int CCommandInterpreter::SetGammaMode(const uint8_t *p) {
    if (p[0] == 3 || p[0] == 4) {
        g_PendingSettings.gammaMode = p[0];
        m_parameterStatus = kACK;
    } else {
        m_parameterStatus = kNAK;
    }
    return 1;
}

int CCommandInterpreter::SetLineCount(const uint8_t *p) {
    // 0 is accepted and selects line-by-line delivery in ComputeLayout.
    g_PendingSettings.lineCount = p[0];
    m_parameterStatus = kACK;
    return 1;
}

int CCommandInterpreter::SetThreshold(const uint8_t *p) {
    g_PendingSettings.threshold = p[0];
    m_parameterStatus = kACK;
    return 1;
}

int CCommandInterpreter::SetCommandCC(const uint8_t *p) {
    g_PendingSettings.commandCC = p[0];
    m_parameterStatus = kACK;
    return 1;
}

int CCommandInterpreter::SetFilmType(const uint8_t *p) {
    // Values other than 1 are stored as 0, not refused.
    g_PendingSettings.filmType = p[0] == 1 ? 1 : 0;
    m_parameterStatus = kACK;
    return 1;
}

// Expects a channel letter followed by 256 table bytes, 257 in all. M loads the same table into
// all three channels, and an unknown letter leaves the tables unchanged.
int CCommandInterpreter::SetGammaTable(const uint8_t *p) {
    int first = 0, last = 0;
    switch (p[0]) {
    case 'R': case 'r': first = last = 0; break;
    case 'G': case 'g': first = last = 1; break;
    case 'B': case 'b': first = last = 2; break;
    case 'M': case 'm': first = 0; last = 2; break;
    default: m_parameterStatus = kNAK; return 1;
    }
    for (int c = first; c <= last; ++c) std::memcpy(m_hostGamma[c], p + 1, 256);
    m_parameterStatus = kACK;
    return 1;
}

int CCommandInterpreter::SetResolution(const uint8_t *p, uint8_t prefix) {
    const uint32_t main = prefix == kFS ? GetLE32(p) : GetLE16(p);
    const uint32_t sub = prefix == kFS ? GetLE32(p + 4) : GetLE16(p + 2);
    // Both values are checked before either is stored, so a refusal keeps the old pair and its
    // extents.
    if (!IsResolution(main) || !IsResolution(sub)) {
        m_parameterStatus = kNAK;
        return 1;
    }
    g_PendingSettings.mainResolution = main;
    g_PendingSettings.subResolution = sub;
    ComputeExtents(prefix);
    m_parameterStatus = kACK;
    return 1;
}

// Sets the limits that SetScanArea checks against. They depend on the data format and colour mode
// at the time of the call, and a later change of those does not update them. At 600 dpi the width
// limit is 5100; under ESC, 1-bit data may use 5096, and 8-bit data other than 0x13 gets 5104 but
// is still held by the limit.
void CCommandInterpreter::ComputeExtents(uint8_t prefix) {
    const ScanSettings &s = g_PendingSettings;
    m_widthLimit = m_maxWidth = static_cast<uint32_t>(static_cast<uint64_t>(s.mainResolution) * 850 / 100);
    if (prefix == kESC && s.dataFormat == 1)
        m_maxWidth = m_widthLimit & ~7u;
    else if (prefix == kESC && s.dataFormat == 8 && s.colorMode != 0x13)
        m_maxWidth = kWidestLine;
    else if (prefix == kFS)
        m_maxWidth = m_widthLimit & 0xFFFF;
    else if (m_maxWidth > kWidestLine)
        m_maxWidth = kWidestLine;
    // 36 inches plus 32 lines at 600 dpi, truncated once: 3600 sub / 100 +
    // 32 sub / 600 = sub × 21632 / 600 (at 400 dpi 14421, not the 14432 of
    // truncating 600 / sub first).
    const uint32_t sub = s.subResolution;
    uint64_t length = static_cast<uint64_t>(sub) * 21632 / 600;
    if (prefix == kESC && length >= 65536) length = 65535;
    m_lengthLimit = m_maxLength = static_cast<uint32_t>(length);
}

bool CCommandInterpreter::CheckRange(uint32_t offset, uint32_t length, uint32_t maximum, uint32_t alignment,
                                     uint32_t limit) {
    // Written without wrapping subtractions: a limit below the alignment
    // admits nothing.
    if (alignment == 0 || limit < alignment) return false;
    // The alignment applies to the length, not the offset, and a zero length fails the first test.
    // With limit 5100 and alignment 8, offset 0 and length 5096 pass; offset 8 leaves only 5092,
    // so the same length is refused.
    return alignment <= length && offset <= limit - alignment && length <= maximum && length <= limit - offset &&
           length % alignment == 0;
}

int CCommandInterpreter::SetScanArea(const uint8_t *p, uint8_t prefix) {
    uint32_t x, y, w, h, align;
    if (prefix == kFS) {
        x = GetLE32(p);
        y = GetLE32(p + 4);
        w = GetLE32(p + 8);
        h = GetLE32(p + 12);
        // Under FS only 1-bit widths must be whole bytes; the ESC form requires a multiple of 8 in
        // either format.
        align = g_PendingSettings.dataFormat == 1 ? 8 : 1;
    } else {
        x = GetLE16(p);
        y = GetLE16(p + 2);
        w = GetLE16(p + 4);
        h = GetLE16(p + 6);
        align = 8;
    }
    const bool ok = w <= kWidestLine && CheckRange(x, w, m_maxWidth, align, m_widthLimit) &&
                    CheckRange(y, h, m_maxLength, 1, m_lengthLimit);
    // The four values are stored together or not at all, so the pending area always comes from one
    // accepted command.
    if (ok) {
        g_PendingSettings.x = x;
        g_PendingSettings.y = y;
        g_PendingSettings.width = w;
        g_PendingSettings.height = h;
    }
    m_parameterStatus = ok ? kACK : kNAK;
    return 1;
}

int CCommandInterpreter::WriteCounter(const uint8_t *p) {
    const uint16_t id = GetLE16(p);
    const uint8_t *value = p + 2;
    if (id == 0xFFFF) {
        // Writes the same four bytes to all twelve words from offset 0 to 44, including those
        // without an id. A failed write stops the loop and leaves the earlier words changed.
        for (uint16_t offset = 0; offset < 48; offset += 4)
            if (!WriteInfo(value, 4, offset)) return 0;
    } else {
        const int offset = CounterOffset(id);
        // An unknown id writes nothing and is still answered with ACK.
        if (offset >= 0 && !WriteInfo(value, 4, static_cast<uint16_t>(offset))) return 0;
    }
    m_parameterStatus = kACK;
    return 1;
}

// Reads the device information afresh each time, so the counter is current. An unknown id succeeds
// with four zero bytes.
int CCommandInterpreter::ReadCounter(uint16_t id, uint8_t *out4) {
    std::memset(out4, 0, 4);
    if (!ReadDeviceInfo()) return 0;
    const int offset = CounterOffset(id);
    if (offset >= 0) PutLE32(out4, g_DeviceInfo.counters[offset / 4]);
    return 1;
}

int CCommandInterpreter::AcceptCommandW() { return 1; }

// Applies a block of at least 41 bytes through the single setters and stops at the first NAK.
// Values accepted before that stay in the pending settings; there is no rollback.
int CCommandInterpreter::SetScanParameters(const uint8_t *b) {
    m_parameterStatus = kACK;
    int (CCommandInterpreter::*const single[])(const uint8_t *) = {
        &CCommandInterpreter::SetOptionControl, &CCommandInterpreter::SetColorMode,
        &CCommandInterpreter::SetDataFormat};
    // The order is option, colour mode, data format: the format check needs the new mode, and the
    // extents and alignment further down need the new format.
    const int singleOffset[] = {26, 24, 25};
    for (int i = 0; i < 3; ++i) {
        (this->*single[i])(b + singleOffset[i]);
        if (m_parameterStatus == kNAK) return 1;
    }
    SetResolution(b, kFS);
    if (m_parameterStatus == kNAK) return 1;
    // Has to follow SetResolution, which computes the limits the area is checked against.
    SetScanArea(b + 8, kFS);
    if (m_parameterStatus == kNAK) return 1;
    int (CCommandInterpreter::*const rest[])(const uint8_t *) = {
        &CCommandInterpreter::SetScanSpeed, &CCommandInterpreter::SetLineCount, &CCommandInterpreter::SetGammaMode,
        &CCommandInterpreter::SetThreshold, &CCommandInterpreter::SetFilmType};
    const int restOffset[] = {27, 28, 29, 33, 37};
    for (int i = 0; i < 5; ++i) {
        (this->*rest[i])(b + restOffset[i]);
        if (m_parameterStatus == kNAK) return 1;
    }
    g_PendingSettings.byte39 = b[39];
    // Stored last because SetOptionControl cleared it at the start of this call.
    g_PendingSettings.byte40 = b[40];
    return 1;
}

}  // namespace kvci
