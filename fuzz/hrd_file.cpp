// hrd_file.cpp - fuzz target: the hardware-data reader and the parameter
// store on the input's bytes as a file.
//
// Entry point: LLVMFuzzerTestOneInput.
//
// The bytes are written to a file of this process's own, which CScannerInfo
// of the QL-210 loads; a file it takes has its values stored.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "CScannerInfo.h"

namespace {

const std::string &file_path() {
    static const std::string path = [] {
        const char *tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/kvfuzz-hrd-" + std::to_string(getpid()) + ".dti";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string &path = file_path();
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    {
        CScannerInfo info(149);
        info.GetHrdInfo(path.c_str());
    }
    std::remove(path.c_str());
    return 0;
}
