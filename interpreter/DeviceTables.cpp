// DeviceTables.cpp - the tables the scanner applies in hardware and their
// upload at the start of a sheet: gamma curves built from the frontend's
// tables over a base curve, the colour matrix, the drop-out weights, the
// device set-up order, and the first-use stamp of bring-up.
//
// Entry points (CCommandInterpreter): SetupDevice, SetupGamma, BuildGammaLut,
// SendGammaLut, SetIdentityMatrix, SetColorMatrix, SendColorMatrix,
// SetDropoutWeights, SendDropoutWeights, StampFirstUse.
// Tables: g_LinearGamma, g_Gamma18Curve, g_ColorMatrix, g_DropoutWeights.
#include <cmath>
#include <cstring>

#include "CCommandInterpreter.h"
#include "port/windows.h"

namespace kvci {

// Prepares the scanner's tables in members and module-wide records, then uploads them with
// SendCommand followed by WriteDevice. SetupDevice runs the sequence for a sheet: gamma first,
// then drop-out weights and colour matrix as the colour mode requires, and the device scan block
// last; the first failure ends it. Each table must be filled before its Send function runs,
// because those send whatever is stored. StampFirstUse is separate and writes a time stamp and a
// mark to the device once.
struct LinearGamma {
    uint16_t count;
    uint16_t value[256];
};
struct Gamma18Curve {
    uint32_t count;
    uint16_t value[1024];
};

static LinearGamma MakeLinearGamma() {
    LinearGamma g{};
    g.count = 256;
    // The factor 257 spreads 8 bits over 16 exactly: 255 * 257 = 65535.
    for (int i = 0; i < 256; ++i) g.value[i] = static_cast<uint16_t>(i * 257);
    return g;
}

static Gamma18Curve MakeGamma18Curve() {
    Gamma18Curve g{};
    g.count = 1024;
    for (int i = 0; i < 1024; ++i)
        g.value[i] = static_cast<uint16_t>(std::floor(65535.0 * std::pow(i / 1023.0, 1.0 / 1.8)));
    return g;
}

const LinearGamma g_LinearGamma = MakeLinearGamma();
const Gamma18Curve g_Gamma18Curve = MakeGamma18Curve();
int32_t g_ColorMatrix[13];
uint8_t g_DropoutWeights[7];

int CCommandInterpreter::SetupDevice(const ScanParams &params) {
    if (!SetupGamma(params)) return 0;
    BuildDeviceScanBlock(params);
    // Mode 0x13 uses the correction matrix and sends no drop-out weights; other modes send weights
    // and an identity matrix.
    if (params.colorMode != 0x13) {
        SetDropoutWeights(params);
        if (!SendDropoutWeights()) return 0;
        SetIdentityMatrix();
    } else {
        SetColorMatrix();
    }
    if (!SendColorMatrix()) return 0;
    return SendDeviceScanBlock();
}

int CCommandInterpreter::SetupGamma(const ScanParams &params) {
    // A low nibble of 0 applies host table 0 to all three channels, as for 0x10; 0x13 gives each
    // channel its own table.
    const bool perChannel = (params.colorMode & 0x0F) != 0;
    for (int c = 0; c < 3; ++c) BuildGammaLut(m_deviceGamma[c], m_hostGamma[perChannel ? c : 0], params);
    return SendGammaLut();
}

void CCommandInterpreter::BuildGammaLut(uint8_t *device, const uint8_t *host, const ScanParams &params) {
    // For other gamma modes the device table keeps its contents, and SetupGamma still uploads it.
    if (params.gammaMode != 3 && params.gammaMode != 4) return;
    // The host table expanded to a 10-bit curve, four or five entries a step.
    uint16_t T[1024] = {};
    // Scales a host entry to 10 bits: 128 gives 514 and 255 gives 1023.
    auto g = [host](int i) { return static_cast<int32_t>((host[i] * 257) >> 6); };
    int at = 0;
    for (int i = 0; i <= 254; ++i) {
        // A step has 5 entries when i + 1 is a multiple of 64 (i = 63, 127, 191), else 4, so 255
        // steps fill 255 * 4 + 3 = 1023 entries. With an identity host table, i = 63 runs from 252
        // towards 257 with s = 4 and stores 252 to 256.
        const int n = 4 + ((i + 1) >> 6) - (i >> 6);
        const int32_t s = ((g(i + 1) - g(i)) * 4) / n;
        for (int k = 0; k < n && at < 1023; ++k) T[at++] = static_cast<uint16_t>(g(i) + ((k * s) >> 2));
    }
    const uint16_t last = at > 0 ? T[at - 1] : 0;
    // The loop never reaches the last entry. It repeats its neighbour, or becomes 1023 when that
    // is 1021 or more, so an identity table ending in 1022 still reaches full scale.
    T[1023] = last < 1021 ? last : 1023;
    if (params.gammaMode == 4) {
        // The curve value shifted by 6 is a 10-bit index into T, and the shift by 2 reduces the
        // result to 8 bits.
        for (int k = 0; k < 1024; ++k) device[k] = static_cast<uint8_t>(T[g_Gamma18Curve.value[k] >> 6] >> 2);
        return;
    }
    const uint16_t *b = g_LinearGamma.value;
    int out = 0;
    for (int j = 1; j <= 255; ++j) {
        const int32_t p = b[j - 1], s = b[j] - b[j - 1];
        for (int m = 0; m < 4; ++m) {
            // Interpolates four points between base entries: from 0 to 257 they are 0, 64, 128 and
            // 192, giving indices 0 to 3.
            const uint32_t index = (static_cast<uint32_t>(p + ((m * s) >> 2)) & 0xFFFF) >> 6;
            device[out++] = static_cast<uint8_t>(T[index] >> 2);
        }
    }
    // The last base entry has no successor, so it is repeated to bring 1020 entries to 1024.
    for (int m = 0; m < 4; ++m) device[out++] = static_cast<uint8_t>(T[b[255] >> 6] >> 2);
}

int CCommandInterpreter::SendGammaLut() {
    // One command announces all three tables, 3 * 1024 bytes, so the three writes must follow
    // without another command between them.
    if (!SendCommand(42, 12, 22, 3072, true)) return 0;
    for (int c = 0; c < 3; ++c)
        if (!WriteDevice(m_deviceGamma[c], 1024)) return 0;
    return 1;
}

void CCommandInterpreter::SetIdentityMatrix() {
    const int32_t m[13] = {1024, 0, 0, 0, 1024, 0, 0, 0, 1024, 0, 0, 0, 10};
    std::memcpy(g_ColorMatrix, m, sizeof m);
}

void CCommandInterpreter::SetColorMatrix() {
    // The rows sum to 1025, 1025 and 1023, so neutral grey stays within 1/1024 of its value.
    const int32_t m[13] = {1124, -83, -16, -58, 1099, -16, 0, -77, 1100, 0, 0, 0, 10};
    std::memcpy(g_ColorMatrix, m, sizeof m);
}

int CCommandInterpreter::SendColorMatrix() {
    uint8_t raw[52];
    for (int i = 0; i < 13; ++i) PutLE32(raw + 4 * i, static_cast<uint32_t>(g_ColorMatrix[i]));
    // The same 52 bytes go out under arguments 1 and 2, each with its own command.
    for (uint16_t arg = 1; arg <= 2; ++arg)
        if (!SendCommand(42, 13, arg, sizeof raw, true) || !WriteDevice(raw, sizeof raw)) return 0;
    return 1;
}

void CCommandInterpreter::SetDropoutWeights(const ScanParams &params) {
    struct Row {
        uint8_t mode, red, green, blue, shift;
    };
    // The weights for mode 0x00 sum to 128, which matches the shift of 7; the others pass one
    // channel unscaled. A mode without a row keeps the earlier weights.
    static const Row rows[] = {{0x00, 25, 78, 25, 7}, {0x10, 1, 0, 0, 0}, {0x20, 0, 1, 0, 0}, {0x30, 0, 0, 1, 0}};
    g_DropoutWeights[0] = g_DropoutWeights[1] = g_DropoutWeights[2] = 1;
    for (const Row &r : rows) {
        if (r.mode != params.colorMode) continue;
        g_DropoutWeights[3] = r.red;
        g_DropoutWeights[4] = r.green;
        g_DropoutWeights[5] = r.blue;
        g_DropoutWeights[6] = r.shift;
    }
}

int CCommandInterpreter::SendDropoutWeights() {
    // Each byte widens to a 32-bit word at its own offset; the gaps stay zero.
    uint8_t raw[72] = {};
    PutLE32(raw + 0, g_DropoutWeights[0]);
    PutLE32(raw + 16, g_DropoutWeights[1]);
    PutLE32(raw + 32, g_DropoutWeights[2]);
    PutLE32(raw + 36, g_DropoutWeights[3]);
    PutLE32(raw + 40, g_DropoutWeights[4]);
    PutLE32(raw + 44, g_DropoutWeights[5]);
    PutLE32(raw + 68, g_DropoutWeights[6]);
    for (uint16_t arg = 1; arg <= 2; ++arg)
        if (!SendCommand(42, 40, arg, sizeof raw, true) || !WriteDevice(raw, sizeof raw)) return 0;
    return 1;
}

int CCommandInterpreter::StampFirstUse() {
    uint8_t mark[4];
    if (!ReadMailbox(mark, 4, 0)) return 0;
    if (mark[0] == 1) return 1;
    if (!g_DeviceInfoState.loaded) {
        if (!ReadDeviceInfo()) return 0;
        g_DeviceInfoState.loaded = 1;
    }
    const uint8_t one = 1;
    // Counter 7 lies at byte 28 of the device information, where the stamp is written. If it is
    // nonzero, only the mark is set and the stamp is kept.
    if (g_DeviceInfo.counters[7] != 0) return WriteMailbox(&one, 1, 0);
    int64_t t = kvport_now_seconds();
    // 63072000 seconds are 730 days, so the cycle counts from the start of 1972; two hours into a
    // cycle gives 2.
    if (t >= 63072000) t -= 63072000;
    // Non-negative remainder: a clock before 1970 still gives hours inside
    // the four-year cycle.
    int64_t inCycle = t % 126230400;
    if (inCycle < 0) inCycle += 126230400;
    uint8_t hours[4];
    PutLE32(hours, static_cast<uint32_t>(inCycle / 3600));
    // The stamp goes before the mark: if this write fails, the mark stays unset and a later call
    // tries again.
    if (!WriteInfo(hours, 4, 28)) return 0;
    if (!WriteMailbox(&one, 1, 0)) return 0;
    // Reads the information back so that g_DeviceInfo holds the new stamp.
    return ReadDeviceInfo();
}

}  // namespace kvci
