// kv-make-page - writes one synthetic scanned page (a document on a darker
// backing) as PNM, for the demo and for looking at the page kit.
//
//   kv-make-page [--angle DEG] [--dpi N] [--format grey|rgb|bits] OUT.pnm

#include <cstdio>
#include <cstdlib>
#include <string>

#include "PageKit.h"
#include "Pnm.h"

int main(int argc, char **argv) {
    PageSpec drawing;
    drawing.angle_deg = 3;
    drawing.noise = 6;
    drawing.backing = kScannerBacking;
    std::string format = "grey", out;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--angle" && i + 1 < argc) drawing.angle_deg = std::atof(argv[++i]);
        else if (arg == "--dpi" && i + 1 < argc) drawing.dpi = uint32_t(std::atoi(argv[++i]));
        else if (arg == "--format" && i + 1 < argc) format = argv[++i];
        else out = arg;
    }
    if (out.empty() || drawing.dpi < 25 || drawing.dpi > 1200 || (format != "grey" && format != "rgb" && format != "bits")) {
        std::fprintf(stderr, "usage: kv-make-page [--angle DEG] [--dpi 25..1200] [--format grey|rgb|bits] OUT.pnm\n");
        return 2;
    }
    drawing.format = format == "rgb" ? PixelFormat::RGB24 : format == "bits" ? PixelFormat::Bits1 : PixelFormat::Grey8;
    Page page = draw_page(drawing);
    const int kind = format == "rgb" ? 6 : format == "bits" ? 4 : 5;
    std::string error;
    if (!write_pnm(out, kind, page.width, page.height, page.stride, page.data.data(), error)) {
        std::fprintf(stderr, "kv-make-page: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
