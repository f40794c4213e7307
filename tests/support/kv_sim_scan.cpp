// kv_sim_scan.cpp - kv-sim-scan: scans one simulated duplex sheet through a
// command-interpreter plug-in and writes both sides as PNM pages.
//
//   kv-sim-scan [--plugin PATH] OUTDIR
//
// Writes OUTDIR/sim-front.pgm and OUTDIR/sim-back.pgm (8-bit grey, 300 dpi,
// 600 x 400 pixels; the simulated pattern encodes side, line and column).
// The plug-in is the QL-310 one built beside this program unless --plugin
// names another. Exit status 0 on success, 1 when the scan fails, 2 on bad
// arguments.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KvciFrontend.h"
#include "SimScanner.h"

namespace {

constexpr uint16_t kWidth = 600, kHeight = 400, kResolution = 300;

bool WritePgm(const std::string &path, const std::vector<uint8_t> &pixels) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P5\n%u %u\n255\n", kWidth, kHeight);
    const bool ok = std::fwrite(pixels.data(), 1, pixels.size(), f) == pixels.size();
    return std::fclose(f) == 0 && ok;
}

// One page through ESC G; empty on failure.
std::vector<uint8_t> ScanPage(KvciFrontend &fe) {
    std::vector<uint8_t> page;
    if (!fe.write({0x1B, 'G'})) return {};
    for (;;) {
        std::vector<uint8_t> header;
        if (!fe.read(header, 6)) return {};
        std::vector<uint8_t> data;
        if (!fe.read(data, static_cast<uint32_t>(kWidth) * header[4])) return {};
        page.insert(page.end(), data.begin(), data.end());
        if (header[1] & 0x20) return page;
        fe.write({0x06});
    }
}

}  // namespace

int main(int argc, char **argv) {
    std::string plugin = KV_DEFAULT_PLUGIN, out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plugin") == 0 && i + 1 < argc)
            plugin = argv[++i];
        else if (argv[i][0] != '-' && out.empty())
            out = argv[i];
        else
            out.clear(), i = argc;
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: kv-sim-scan [--plugin PATH] OUTDIR\n");
        return 2;
    }
    KvciApi api = KvciApi::Load(plugin);
    if (!api.init || !api.write || !api.read || !api.fini) {
        std::fprintf(stderr, "kv-sim-scan: cannot load %s\n", plugin.c_str());
        return 1;
    }
    SimScanner device;
    device.mailbox[0] = 1;
    device.composition = SimScanner::kAlternateBlocks;
    device.sheets.push_back({kHeight, kHeight});
    KvciFrontend fe(api);
    if (!fe.init(device.readCallback(), device.writeCallback())) return 1;
    const auto le = [](uint16_t v) { return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8)}; };
    std::vector<uint8_t> resolution = le(kResolution), area = {0, 0, 0, 0};
    resolution.insert(resolution.end(), resolution.begin(), resolution.end());
    for (uint16_t v : {kWidth, kHeight}) {
        auto b = le(v);
        area.insert(area.end(), b.begin(), b.end());
    }
    const bool configured = fe.setParam('C', {0x00}) == 0x06 && fe.setParam('D', {8}) == 0x06 &&
                            fe.setParam('R', resolution) == 0x06 && fe.setParam('A', area) == 0x06 &&
                            fe.setParam('e', {2}) == 0x06 && fe.setParam('d', {64}) == 0x06 &&
                            fe.setParam('Z', {3}) == 0x06;
    std::vector<uint8_t> front, back;
    if (configured) front = ScanPage(fe);
    if (!front.empty()) back = ScanPage(fe);
    fe.fini();
    api.Unload();
    const size_t pageBytes = static_cast<size_t>(kWidth) * kHeight;
    if (front.size() != pageBytes || back.size() != pageBytes) {
        std::fprintf(stderr, "kv-sim-scan: the scan failed\n");
        return 1;
    }
    const std::string frontPath = out + "/sim-front.pgm", backPath = out + "/sim-back.pgm";
    if (!WritePgm(frontPath, front) || !WritePgm(backPath, back)) {
        std::fprintf(stderr, "kv-sim-scan: cannot write into %s\n", out.c_str());
        return 1;
    }
    std::printf("%s\n%s\n", frontPath.c_str(), backPath.c_str());
    return 0;
}
