// HrdFileBuilder.h - writes hardware-data files for tests: every field at
// its absolute offset from the file's layout table (HrdLayout below), in any
// order, to files in a temporary folder.
//
// Entry points: HrdLayout (offsets), HrdFileBuilder (Number, Flag, Word,
// Version, Text, Resize, WriteTo), ReflectiveHrdFile, HrdFileName,
// HrdTempDir.
//
// Kept apart from the reader on purpose: these offsets are written from the
// layout table, not from the order in which the reader walks the file.
#ifndef KV_TESTS_SUPPORT_HRD_FILE_BUILDER_H
#define KV_TESTS_SUPPORT_HRD_FILE_BUILDER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace HrdLayout {

constexpr size_t kFileSize = 4099;

// The whole file.
constexpr size_t kIdent = 0;  // 33 bytes of text
constexpr size_t kVersion = 33;
constexpr size_t kNoCIS = 35;
constexpr size_t kSatThreshold = 37;
constexpr size_t kEdgeLimit = 45;
constexpr size_t kDispersion = 53;
constexpr size_t kRefRotation = 61;
constexpr size_t kTipThreOut = 69;
constexpr size_t kTipThre = 109;
constexpr size_t kMarking = 149;
constexpr size_t kHolderMarking = 151;
constexpr size_t kDetectHolderFlag = 543;
constexpr size_t kDetectHolder = 545;  // seven numbers
constexpr size_t kHolderCode = 601;    // four numbers
constexpr size_t kNoFilmThreshold = 633;
constexpr size_t kHolderThreshold = 641;
constexpr size_t kFilmRatio = 649;
constexpr size_t kStripHolder = 657;
constexpr size_t kStripOrientation = 1275;
constexpr size_t kFrameOrder = 1277;
constexpr size_t kReverseOrder = 1279;
constexpr size_t kPosiFilmBase = 1281;
constexpr size_t kNegaFilmBase = 1289;
constexpr size_t kPosiFilmBaseDelta = 1297;
constexpr size_t kNegaFilmBaseDelta = 1305;
constexpr size_t kMountHolder = 1313;
constexpr size_t kMountFrameOrder = 1931;
constexpr size_t kMountOrientation = 1933;
constexpr size_t kMountThreshold1 = 1941;
constexpr size_t kMountThreshold2 = 1949;
constexpr size_t kBrownieHolder = 1957;
constexpr size_t kFilmSizeRotation = 2575;  // five numbers
constexpr size_t kBrownieOrientation = 2615;
constexpr size_t kHolder4x5 = 2617;
constexpr size_t kMarginTable = 3235;  // nine tables of 96 bytes

// A border-zone record (40 bytes): four zones of 10 bytes, stored left,
// top, right, bottom; a zone is an 8-byte distance (0.01 mm) and a 2-byte
// threshold.
constexpr size_t kTipLeft = 0, kTipTop = 10, kTipRight = 20, kTipBottom = 30;
constexpr size_t kTipDistance = 0, kTipThreshold = 8;

// A rectangle (32 bytes): left, top, right, bottom.
constexpr size_t kRectLeft = 0, kRectTop = 8, kRectRight = 16, kRectBottom = 24;
// A margin record (32 bytes): top, bottom, left, right (0.01 mm).
constexpr size_t kMarginTop = 0, kMarginBottom = 8, kMarginLeft = 16, kMarginRight = 24;
constexpr size_t kMarginTableSize = 96, kMarginSize = 32;

// The marking block (392 bytes): ten numbers (items 2001 to 2010), then four
// marking records of 78 bytes.
constexpr size_t kMarkingRecords = 80, kMarkingRecordSize = 78;
constexpr size_t kMarkUnit = 0, kMarkFlag1 = 8, kMarkFlag2 = 10, kMarkFlag3 = 12, kMarkRect1 = 14, kMarkRect2 = 46;

// A holder block (618 bytes).
constexpr size_t kHolderSize = 618;
constexpr size_t kHWindowCount = 0;
constexpr size_t kHPresetCount = 8;
constexpr size_t kHPresets = 16;  // eight of 16 bytes: x, y
constexpr size_t kHDetectWidth = 144;
constexpr size_t kHDetectHeight = 152;
constexpr size_t kHColCount = 160;
constexpr size_t kHRowCount = 168;
constexpr size_t kHColWin = 176;  // eight of 16 bytes: hole, offset
constexpr size_t kHRowWin = 304;  // eight of 16 bytes: hole, offset
constexpr size_t kHCenterFlag = 432;
constexpr size_t kHColCenterHole = 434;  // eight numbers
constexpr size_t kHRowCenterHole = 498;  // eight numbers
constexpr size_t kHWindowWidth = 562;
constexpr size_t kHWindowHeight = 570;
constexpr size_t kHMargin = 578;
constexpr size_t kHRotation = 610;

}  // namespace HrdLayout

class HrdFileBuilder {
public:
    // 4099 zero bytes with version 256: a file every rule accepts.
    HrdFileBuilder();

    // An 8-byte number: low and high four bytes, little-endian.
    HrdFileBuilder &Number(size_t offset, uint32_t low, uint32_t high = 0);
    // A 2-byte field as it is stored (flags, thresholds, the version).
    HrdFileBuilder &Word(size_t offset, uint16_t raw);
    HrdFileBuilder &Flag(size_t offset, uint16_t raw) { return Word(offset, raw); }
    HrdFileBuilder &Version(int16_t version) { return Word(HrdLayout::kVersion, static_cast<uint16_t>(version)); }
    HrdFileBuilder &Text(size_t offset, const void *bytes, size_t size);
    // Cut or extend (with zeros) the file to this many bytes.
    HrdFileBuilder &Resize(size_t size);

    const std::vector<uint8_t> &Bytes() const { return m_bytes; }
    // Writes the bytes to path and returns it.
    std::string WriteTo(const std::string &path) const;

private:
    void Check(size_t offset, size_t size) const;
    std::vector<uint8_t> m_bytes;
};

// A file with the reflective detection values of a second-generation
// model: border zones 25 mm at 160, outer bands 3 mm at 0, edge limit 5,
// dispersion factor 0.4, saturation filter 0.003; every other field 0.
HrdFileBuilder ReflectiveHrdFile();

// The file name the library reads for a model: "KV00" and the id in hex.
std::string HrdFileName(unsigned long model);

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class HrdTempDir {
public:
    HrdTempDir();
    ~HrdTempDir();
    HrdTempDir(const HrdTempDir &) = delete;
    HrdTempDir &operator=(const HrdTempDir &) = delete;
    std::string File(const std::string &name) const { return m_path + "/" + name; }
    const std::string &Path() const { return m_path; }

private:
    std::string m_path;
};

#endif
