// kv-place-page - lays a page (any binary PNM: a rendered manual page, a
// drawn one) on the scanner's grey backing, turned by an angle, as the
// scanner would see it; the demo's input for kvdip.
//
//   kv-place-page [--angle DEG] [--dpi N] [--margin MM] [--corner-off MM] IN.pnm OUT.pnm
//
// --corner-off moves the page right so that its rightmost corner lies MM
// beyond the scan's edge. A colour page gives a colour scan, any other a
// grey one. Exit status 0 on success, 1 on a bad or unwritable file, 2 on
// bad arguments.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PagePlacement.h"
#include "Pnm.h"

namespace {

bool parse(const char *text, double low, double high, double &value) {
    char *end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

int usage() {
    std::fprintf(stderr, "usage: kv-place-page [--angle -45..45] [--dpi 25..1200] [--margin 0..100] "
                         "[--corner-off 1..100] IN.pnm OUT.pnm\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    Placement placement;
    double dpi = 300, corner_off = 0;
    const char *in = nullptr, *out = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool value = i + 1 < argc;
        if (arg == "--angle" && value) {
            if (!parse(argv[++i], -45, 45, placement.angle_deg)) return usage();
        } else if (arg == "--dpi" && value) {
            if (!parse(argv[++i], 25, 1200, dpi) || dpi != std::floor(dpi)) return usage();
        } else if (arg == "--margin" && value) {
            if (!parse(argv[++i], 0, 100, placement.margin_mm)) return usage();
        } else if (arg == "--corner-off" && value) {
            if (!parse(argv[++i], 1, 100, corner_off)) return usage();
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else if (!in) {
            in = argv[i];
        } else if (!out) {
            out = argv[i];
        } else {
            return usage();
        }
    }
    if (!in || !out) return usage();
    placement.dpi = uint32_t(dpi);
    // With no shift the rightmost corner touches the margin's inner edge.
    if (corner_off > 0) placement.shift_x_mm = placement.margin_mm + corner_off;

    PnmImage page, scan;
    std::string error;
    if (!read_pnm(in, page, error) || !place_on_backing(page, placement, scan, error) ||
        !write_pnm(out, scan.kind, scan.width, scan.height, scan.bytes_per_line, scan.pixels.data(), error)) {
        std::fprintf(stderr, "kv-place-page: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
