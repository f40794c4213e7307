// DeviceRecords.h - the module-wide records of a plug-in: the device's
// reply and image-block headers, firmware and device information, the
// pending and device scan settings, the scan parameters, the scan state and
// the page buffers, with the little-endian helpers that fill them.
//
// Records: g_StatusReply, g_BlockHeader, g_FirmwareInfo, g_DeviceInfoState,
//          g_DeviceInfo, g_PendingSettings, g_DeviceSettings, g_ScanParams,
//          g_ScanState, g_PageBuffers, g_DeviceScanBlock
#ifndef KV_INTERPRETER_DEVICE_RECORDS_H
#define KV_INTERPRETER_DEVICE_RECORDS_H

#include <cstddef>
#include <cstdint>

namespace kvci {

inline uint16_t GetLE16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetLE32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutLE16(uint8_t *p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLE32(uint8_t *p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

constexpr uint8_t kESC = 0x1B;
constexpr uint8_t kFS = 0x1C;
constexpr uint8_t kPlain = 0x1F;
constexpr uint8_t kACK = 0x06;
constexpr uint8_t kNAK = 0x15;
constexpr uint8_t kCAN = 0x18;
constexpr uint8_t kFF = 0x0C;

// The 16-byte reply of a command packet, kept as received.
struct StatusReply {
    uint8_t bytes[16];
    uint32_t code() const { return GetLE32(bytes); }
    uint8_t feeder() const { return bytes[4]; }
    uint8_t busy() const { return bytes[6]; }
    uint16_t word() const { return GetLE16(bytes + 8); }
};

// The 16-byte header in front of every image block.
struct BlockHeader {
    uint8_t bytes[16];
    uint32_t code() const { return GetLE32(bytes); }
    uint8_t status() const { return bytes[4]; }
    uint8_t side() const { return bytes[8]; }
    uint8_t lines() const { return bytes[9]; }
    uint32_t running() const { return GetLE32(bytes + 12); }
};

struct FirmwareInfo {
    uint32_t words[7];  // words 0, 1, 2 and 4 of the 40/1 answer; word 2 the version
};
static_assert(sizeof(FirmwareInfo) == 28, "firmware information is 28 bytes");

struct DeviceInfoState {
    uint32_t loaded;
    uint32_t field[5];  // firmware word 4: bits 0-4, 5-8, 9-12, 13-22, 23-31
};

// 80 bytes kept of the 192-byte device information.
struct DeviceInfo {
    uint32_t counters[12];
    uint8_t model[16];
    uint8_t tail[16];
};
static_assert(sizeof(DeviceInfo) == 80, "device information is 80 bytes");
static_assert(offsetof(DeviceInfo, model) == 48, "model name at 48");

// The scan settings; the same layout is the device's settings mailbox at
// offset 16, so the offsets bind.
struct ScanSettings {
    uint32_t mainResolution;
    uint32_t subResolution;
    uint32_t x;
    uint32_t y;
    uint32_t width;
    uint32_t height;
    uint8_t colorMode;
    uint8_t dataFormat;
    uint8_t option;
    uint8_t speed;
    uint8_t lineCount;
    uint8_t gammaMode;
    uint8_t device30[3];
    uint8_t threshold;
    uint8_t device34[3];
    uint8_t filmType;
    uint8_t commandCC;
    uint8_t device39[2];
    uint8_t unused41;
    uint8_t byte39;
    uint8_t byte40;
    uint8_t unused44[4];
};
static_assert(sizeof(ScanSettings) == 48, "settings record is 48 bytes");
static_assert(offsetof(ScanSettings, colorMode) == 24 && offsetof(ScanSettings, gammaMode) == 29, "");
static_assert(offsetof(ScanSettings, threshold) == 33 && offsetof(ScanSettings, filmType) == 37, "");
static_assert(offsetof(ScanSettings, commandCC) == 38 && offsetof(ScanSettings, byte39) == 42, "");
static_assert(offsetof(ScanSettings, byte40) == 43, "");

struct ScanParams {
    uint32_t mainResolution, subResolution;
    uint32_t x, y, width, length;
    uint8_t speed, colorMode, dataFormat, colorMode2, dataFormat2, unused0;
    uint16_t lineCount;
    uint8_t threshold, commandCC, gammaMode, filmType, option, byte39, byte40, unused1;
    uint32_t startKind;
};

// Side indices of the page buffers: front main, back main, front overflow,
// back overflow.
enum { kFrontMain = 0, kBackMain = 1, kFrontOverflow = 2, kBackOverflow = 3 };

struct ScanState {
    uint32_t sheetStart;
    uint32_t duplex;
    uint32_t exactLength;
    uint32_t backSide;
    uint32_t devicePixels, width, width2, frontWidth, backWidth, frontLeftMargin, backLeftMargin;
    uint32_t sDevicePixels, sWidth, sWidth2, sFrontWidth, sBackWidth, sFrontLeftMargin, sBackLeftMargin;
    uint32_t deviceLineBytes, readLineBytes, deliveredLineBytes;
    uint32_t frontCopyBytes, backCopyBytes, frontLeftOffset, backLeftOffset;
    uint32_t frontTopMargin, backTopMargin, frontBottomMargin, backBottomMargin;
    uint32_t frontTopCountdown, backTopCountdown, frontSkipCountdown, backSkipCountdown;
    uint32_t topSkip;
    uint32_t lineSequence;
    uint32_t lineByLine;
    uint8_t deviceBits, readBits, hostBits;
    uint32_t totalLines;
    uint32_t linesToRead;
    uint32_t frontRemaining, backRemaining;
    uint32_t deviceLinesPerBlock;
    uint32_t deviceBlockBytes, readBlockBytes;
    uint32_t totalLinesCopy;
    uint32_t linesToDeliver;
    uint32_t blocksLeft;
    uint16_t linesPerBlock, lastBlockLines;
    uint32_t blockBytes, lastBlockBytes;
    uint8_t planePhase;
    uint32_t linesInBlock;
    uint8_t *blockBuffer;
    uint32_t blockBufferSize;
    uint8_t *lineBuffer;
    uint32_t lineBufferSize;
    uint32_t scanning;
    uint32_t readingStarted;
};

struct PageBuffers {
    uint8_t *buffer[4];
    uint32_t size[4];
    uint32_t writeIndex[4];
    uint32_t available[4];
    uint32_t readIndex[4];
    uint32_t capacity[4];
    uint8_t reserved[8];
};

extern StatusReply g_StatusReply;
extern BlockHeader g_BlockHeader;
extern FirmwareInfo g_FirmwareInfo;
extern DeviceInfoState g_DeviceInfoState;
extern DeviceInfo g_DeviceInfo;
extern ScanSettings g_PendingSettings;
extern ScanSettings g_DeviceSettings;
extern ScanParams g_ScanParams;
extern ScanState g_ScanState;
extern PageBuffers g_PageBuffers;
extern uint32_t g_DeviceScanBlock[45];
// The colour-correction matrix in 1/1024, row by row, three words 0 and a
// last word 10; the drop-out record: three flags, red, green and blue
// weights, shift.
extern int32_t g_ColorMatrix[13];
extern uint8_t g_DropoutWeights[7];

}  // namespace kvci

#endif
