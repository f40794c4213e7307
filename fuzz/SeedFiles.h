// SeedFiles.h - what the parts of kv-fuzz-seeds share: the output folder,
// little-endian fields and writing one seed file.
//
// Entry points: seeds::g_out, seeds::put, seeds::save.
#ifndef KV_FUZZ_SEED_FILES_H
#define KV_FUZZ_SEED_FILES_H

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace seeds {

inline std::string g_out;

inline void put(std::vector<uint8_t> &b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline bool save(const std::string &target, const std::string &name, const std::vector<uint8_t> &bytes) {
    std::filesystem::create_directories(g_out + "/" + target);
    const std::string path = g_out + "/" + target + "/" + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace seeds

#endif
