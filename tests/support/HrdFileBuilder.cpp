// HrdFileBuilder.cpp - the hardware-data file builder and the temporary
// folder it writes into.
//
// Entry points: HrdFileBuilder, ReflectiveHrdFile, HrdFileName, HrdTempDir.

#include "HrdFileBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

// Assembles a hardware-data file in memory and writes it out in one go. Setters place bytes at
// absolute offsets and return the builder, so calls chain in any order, and a later write to the
// same offset replaces the earlier one. A field that doesn't fit the current size throws instead
// of growing the buffer. Resize alone changes the length, so fields set after it are checked
// against the new size. A temporary folder object supplies a place for the finished file and must
// outlive its use.
HrdFileBuilder::HrdFileBuilder() : m_bytes(HrdLayout::kFileSize, 0) { Version(256); }

HrdFileBuilder ReflectiveHrdFile() {
    using namespace HrdLayout;
    HrdFileBuilder b;
    // Distances in 0.01 mm, the dispersion factor in hundredths, the
    // saturation filter in ten-thousandths.
    for (size_t side : {kTipLeft, kTipTop, kTipRight, kTipBottom}) {
        // Offsets add up as record, zone, field: the top zone's distance lies at 109 + 10 + 0 =
        // 119 and its threshold at 109 + 10 + 8 = 127.
        b.Number(kTipThre + side + kTipDistance, 2500).Word(kTipThre + side + kTipThreshold, 160);
        b.Number(kTipThreOut + side + kTipDistance, 300).Word(kTipThreOut + side + kTipThreshold, 0);
    }
    b.Number(kEdgeLimit, 5).Number(kDispersion, 40).Number(kSatThreshold, 30);
    return b;
}

std::string HrdFileName(unsigned long model) {
    char name[32];
    // The id is padded to two upper-case digits, so 7 gives KV0007.dti; a larger id takes more
    // digits, which the buffer still holds.
    std::snprintf(name, sizeof name, "KV00%02lX.dti", model);
    return name;
}

// The first test keeps the subtraction from wrapping, and subtracting avoids an overflow in offset
// + size. With 4099 bytes an 8-byte number fits at 4091 but throws at 4092.
void HrdFileBuilder::Check(size_t offset, size_t size) const {
    if (offset > m_bytes.size() || size > m_bytes.size() - offset)
        throw std::out_of_range("field outside the file being built");
}

HrdFileBuilder &HrdFileBuilder::Number(size_t offset, uint32_t low, uint32_t high) {
    Check(offset, 8);
    for (int k = 0; k < 4; ++k) {
        // Lowest byte first: 2500 is 0x09C4 and is stored as C4 09 00 00.
        m_bytes[offset + k] = static_cast<uint8_t>(low >> (8 * k));
        m_bytes[offset + 4 + k] = static_cast<uint8_t>(high >> (8 * k));
    }
    return *this;
}

HrdFileBuilder &HrdFileBuilder::Word(size_t offset, uint16_t raw) {
    Check(offset, 2);
    m_bytes[offset] = static_cast<uint8_t>(raw);
    m_bytes[offset + 1] = static_cast<uint8_t>(raw >> 8);
    return *this;
}

HrdFileBuilder &HrdFileBuilder::Text(size_t offset, const void *bytes, size_t size) {
    Check(offset, size);
    std::memcpy(m_bytes.data() + offset, bytes, size);
    return *this;
}

HrdFileBuilder &HrdFileBuilder::Resize(size_t size) {
    m_bytes.resize(size, 0);
    return *this;
}

std::string HrdFileBuilder::WriteTo(const std::string &path) const {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + path);
    size_t wrote = m_bytes.empty() ? 0 : std::fwrite(m_bytes.data(), 1, m_bytes.size(), f);
    // fclose comes first so that the file is closed even after a short write, and because buffered
    // bytes may fail only when they are flushed there.
    if (std::fclose(f) != 0 || wrote != m_bytes.size()) throw std::runtime_error("cannot write " + path);
    return path;
}

HrdTempDir::HrdTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvhrd-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy of
    // the pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a temporary folder");
    m_path = name.data();
}

HrdTempDir::~HrdTempDir() {
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}
