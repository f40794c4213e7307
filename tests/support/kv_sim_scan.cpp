// kv_sim_scan.cpp - kv-sim-scan: scans one simulated duplex sheet through a
// command-interpreter plug-in and writes both sides as PNM pages.
//
//   kv-sim-scan [--plugin PATH] [--picture FRONT.pnm [--back BACK.pnm] [--dpi N]] OUTDIR
//
// Writes OUTDIR/sim-front.pgm and OUTDIR/sim-back.pgm (8-bit grey). Without
// --picture the sheet is the simulated pattern, which encodes side, line
// and column (300 dpi, 600 x 400 pixels). With it the device scans the
// given picture (any binary PNM, taken as grey) on the front and BACK, or
// the same picture again, on the back, at N dpi (300 unless given): the
// scan is as long as the front picture and as wide as it, down to a
// multiple of 8 pixels and at most the device's 8.5 inches, centred on the
// picture. The plug-in is the QL-310 one built beside this program unless
// --plugin names another. Exit status 0 on success, 1 when a picture cannot
// be read or the scan fails, 2 on bad arguments.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KvciFrontend.h"
#include "Pnm.h"
#include "SimScanner.h"
#include "SkewMeasure.h"

namespace {

constexpr uint16_t kPatternWidth = 600, kPatternHeight = 400;

bool WritePgm(const std::string &path, uint32_t width, uint32_t height, const std::vector<uint8_t> &pixels) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P5\n%u %u\n255\n", width, height);
    const bool ok = std::fwrite(pixels.data(), 1, pixels.size(), f) == pixels.size();
    return std::fclose(f) == 0 && ok;
}

// A picture as the device sees it: `width` bytes a row, centred on the
// picture when it is wider, white on the right when it is narrower.
std::vector<uint8_t> Fit(const PnmImage &picture, uint32_t width) {
    const std::vector<uint8_t> grey = grey_of_pnm(picture);
    std::vector<uint8_t> rows(uint64_t(width) * picture.height, 255);
    if (grey.empty()) return {};
    const uint32_t skip = picture.width > width ? (picture.width - width) / 2 : 0;
    const uint32_t take = std::min(width, picture.width);
    for (uint64_t y = 0; y < picture.height; ++y)
        std::copy_n(grey.data() + y * picture.width + skip, take, rows.data() + y * width);
    return rows;
}

// One page through ESC G; empty on failure.
std::vector<uint8_t> ScanPage(KvciFrontend &fe, uint32_t width) {
    std::vector<uint8_t> page;
    if (!fe.write({0x1B, 'G'})) return {};
    for (;;) {
        std::vector<uint8_t> header;
        if (!fe.read(header, 6)) return {};
        std::vector<uint8_t> data;
        if (!fe.read(data, width * header[4])) return {};
        page.insert(page.end(), data.begin(), data.end());
        if (header[1] & 0x20) return page;
        fe.write({0x06});
    }
}

}  // namespace

int main(int argc, char **argv) {
    std::string plugin = KV_DEFAULT_PLUGIN, out, frontPath, backPath;
    unsigned long resolution = 300;
    bool bad = false;
    for (int i = 1; i < argc && !bad; ++i) {
        const bool value = i + 1 < argc;
        if (std::strcmp(argv[i], "--plugin") == 0 && value)
            plugin = argv[++i];
        else if (std::strcmp(argv[i], "--picture") == 0 && value)
            frontPath = argv[++i];
        else if (std::strcmp(argv[i], "--back") == 0 && value)
            backPath = argv[++i];
        else if (std::strcmp(argv[i], "--dpi") == 0 && value) {
            char *end = nullptr;
            resolution = std::strtoul(argv[++i], &end, 10);
            // The resolutions the device takes.
            bad = *end != '\0' || (resolution != 100 && resolution != 200 && resolution != 300 && resolution != 400 &&
                                   resolution != 600);
        } else if (argv[i][0] != '-' && out.empty())
            out = argv[i];
        else
            bad = true;
    }
    if (out.empty() || bad || (frontPath.empty() && !backPath.empty())) {
        std::fprintf(stderr, "usage: kv-sim-scan [--plugin PATH] [--picture FRONT.pnm [--back BACK.pnm] "
                             "[--dpi 100|200|300|400|600]] OUTDIR\n");
        return 2;
    }

    SimScanner device;
    uint32_t width = kPatternWidth, height = kPatternHeight;
    if (!frontPath.empty()) {
        PnmImage front, back;
        std::string error;
        if (!read_pnm(frontPath, front, error) || (!backPath.empty() && !read_pnm(backPath, back, error))) {
            std::fprintf(stderr, "kv-sim-scan: %s\n", error.c_str());
            return 1;
        }
        // The device's widest line and longest page at this resolution.
        const uint32_t widest = uint32_t(resolution * 850 / 100) & ~7u, longest = uint32_t(resolution * 36);
        width = std::min(front.width, widest) & ~7u;
        height = std::min(front.height, longest);
        if (width == 0) {
            std::fprintf(stderr, "kv-sim-scan: %s is narrower than 8 pixels\n", frontPath.c_str());
            return 1;
        }
        device.pictureWidth = width;
        device.frontPicture = Fit(front, width);
        device.backPicture = backPath.empty() ? device.frontPicture : Fit(back, width);
        if (device.frontPicture.empty() || device.backPicture.empty()) {
            std::fprintf(stderr, "kv-sim-scan: a picture cannot be read as grey\n");
            return 1;
        }
    }

    KvciApi api = KvciApi::Load(plugin);
    if (!api.init || !api.write || !api.read || !api.fini) {
        std::fprintf(stderr, "kv-sim-scan: cannot load %s\n", plugin.c_str());
        return 1;
    }
    device.mailbox[0] = 1;
    device.composition = SimScanner::kAlternateBlocks;
    device.sheets.push_back({height, height});
    KvciFrontend fe(api);
    if (!fe.init(device.readCallback(), device.writeCallback())) return 1;
    const auto le = [](uint32_t v) { return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8)}; };
    std::vector<uint8_t> resolutions = le(uint32_t(resolution)), area = {0, 0, 0, 0};
    resolutions.insert(resolutions.end(), resolutions.begin(), resolutions.end());
    for (uint32_t v : {width, height}) {
        auto b = le(v);
        area.insert(area.end(), b.begin(), b.end());
    }
    const bool configured = fe.setParam('C', {0x00}) == 0x06 && fe.setParam('D', {8}) == 0x06 &&
                            fe.setParam('R', resolutions) == 0x06 && fe.setParam('A', area) == 0x06 &&
                            fe.setParam('e', {2}) == 0x06 && fe.setParam('d', {64}) == 0x06 &&
                            fe.setParam('Z', {3}) == 0x06;
    std::vector<uint8_t> front, back;
    if (configured) front = ScanPage(fe, width);
    if (!front.empty()) back = ScanPage(fe, width);
    fe.fini();
    api.Unload();
    const size_t pageBytes = static_cast<size_t>(width) * height;
    if (front.size() != pageBytes || back.size() != pageBytes) {
        std::fprintf(stderr, "kv-sim-scan: the scan failed\n");
        return 1;
    }
    const std::string frontOut = out + "/sim-front.pgm", backOut = out + "/sim-back.pgm";
    if (!WritePgm(frontOut, width, height, front) || !WritePgm(backOut, width, height, back)) {
        std::fprintf(stderr, "kv-sim-scan: cannot write into %s\n", out.c_str());
        return 1;
    }
    std::printf("%s\n%s\n", frontOut.c_str(), backOut.c_str());
    return 0;
}
