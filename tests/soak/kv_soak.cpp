// kv_soak.cpp - kv-soak: pages of mixed sizes, depths and both modes sent
// through one running kvdip, with its resident memory read every 500 pages.
//
//   kv-soak [--pages N] [--new-connection] [--max-growth-kib K]
//
// Every page goes through a whole session (open, parameter block, image,
// close); by default all sessions share one connection, with
// --new-connection each page has a connection of its own. A page fails the
// run when a reply is refused or missing, or the returned image is not the
// size its returned block announces. The memory after the first 500 pages
// is the warm-up level; the run fails when a later reading lies more than
// K KiB (default 8192) above it; a negative K reads the memory without a
// bound. Prints one line a reading and a summary.
//
// Entry point: main.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "PageKit.h"
#include "RawClient.h"

namespace {

struct SoakPage {
    uint32_t mode;
    ParameterBlock block{};
    std::vector<uint8_t> image;
};

// Twelve pages: three sizes and dpi, each in grey, colour and 1-bit, the
// modes alternating; a run cycles through them.
std::vector<SoakPage> make_pages() {
    struct Size {
        double width_mm, height_mm;
        uint32_t dpi;
    } sizes[] = {{105, 148, 100}, {80, 120, 150}, {148, 210, 75}};
    const PixelFormat formats[] = {PixelFormat::Grey8, PixelFormat::RGB24, PixelFormat::Bits1};
    std::vector<SoakPage> pages;
    int n = 0;
    for (const Size &s : sizes)
        for (PixelFormat f : formats)
            for (int m = 0; m < 2 && pages.size() < 12; ++m, ++n) {
                if ((n % 3) == 2) continue;  // an uneven mix of modes over the formats
                PageSpec drawing;
                drawing.dpi = s.dpi;
                drawing.page_width_mm = s.width_mm + 20;
                drawing.page_height_mm = s.height_mm + 20;
                drawing.doc_width_mm = s.width_mm;
                drawing.doc_height_mm = s.height_mm;
                drawing.centre_x_mm = drawing.page_width_mm / 2;
                drawing.centre_y_mm = drawing.page_height_mm / 2;
                drawing.angle_deg = (n % 2 ? 3.0 : -5.0);
                drawing.backing = kScannerBacking;
                drawing.format = f;
                Page page = draw_page(drawing);
                SoakPage p;
                p.mode = m == 0 ? MODE_LOCATE : MODE_DESKEW;
                p.block.colour = f == PixelFormat::RGB24 ? 1 : 0;
                p.block.bytes_per_line = page.stride;
                p.block.pixels_per_line = page.width;
                p.block.lines = page.height;
                p.block.bits_per_sample = f == PixelFormat::Bits1 ? 1 : 8;
                p.block.x_resolution = p.block.y_resolution = s.dpi;
                p.block.gamma_key = 5;
                std::strcpy(p.block.model_name, n % 2 ? "QL-210" : "QL-310");
                p.image = std::move(page.data);
                pages.push_back(std::move(p));
            }
    return pages;
}

long resident_kib(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// One session on an open connection; true when every reply is taken and
// the image is as long as the returned block says.
bool run_session(RawClient &c, const SoakPage &p) {
    const uint8_t m = static_cast<uint8_t>(p.mode);
    Reply open, params, first, second, closed;
    if (!c.send_request(0, m | OP_OPEN, p.block.model_name, std::strlen(p.block.model_name)) ||
        !c.read_reply(open) || open.status != 0)
        return false;
    if (!c.send_request(open.id, m | OP_PARAMETERS, &p.block, sizeof p.block) || !c.read_reply(params) ||
        params.status != 0)
        return false;
    if (!c.send_request(open.id, m | OP_IMAGE, p.image.data(), p.image.size()) || !c.read_reply(first) ||
        !c.read_reply(second) || first.status != 0 || second.status != 0 || first.body.size() != sizeof(ParameterBlock))
        return false;
    ParameterBlock back;
    std::memcpy(&back, first.body.data(), sizeof back);
    if (second.body.size() != uint64_t(back.lines) * back.bytes_per_line) return false;
    return c.send_request(open.id, m | OP_CLOSE, nullptr, 0) && c.read_reply(closed) && closed.status == 0;
}

}  // namespace

int main(int argc, char **argv) {
    long pages = 10000;
    long max_growth_kib = 8192;
    bool new_connection = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--pages" && i + 1 < argc) {
            pages = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--max-growth-kib" && i + 1 < argc) {
            max_growth_kib = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--new-connection") {
            new_connection = true;
        } else {
            std::fprintf(stderr, "usage: kv-soak [--pages N] [--new-connection] [--max-growth-kib K]\n");
            return 2;
        }
    }
    const std::vector<SoakPage> set = make_pages();
    RunningService service;
    if (service.port() <= 0) {
        std::fprintf(stderr, "kv-soak: kvdip did not start\n");
        return 1;
    }
    RawClient *shared = new_connection ? nullptr : new RawClient(service.port());
    long warm = -1, highest = -1;
    const auto start = std::chrono::steady_clock::now();
    for (long n = 1; n <= pages; ++n) {
        const SoakPage &p = set[static_cast<size_t>(n) % set.size()];
        bool ok;
        if (shared) {
            ok = run_session(*shared, p);
        } else {
            RawClient own(service.port());
            ok = run_session(own, p);
        }
        if (!ok) {
            std::fprintf(stderr, "kv-soak: page %ld (mode %u, %ux%u, %u bits) failed\n", n, p.mode,
                         p.block.pixels_per_line, p.block.lines, p.block.bits_per_sample * (p.block.colour ? 3 : 1));
            delete shared;
            return 1;
        }
        if (n % 500 == 0) {
            const long rss = resident_kib(service.pid());
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("pages %ld resident %ld KiB (%.1f pages/s)\n", n, rss, n / seconds);
            std::fflush(stdout);
            if (warm < 0) warm = rss;
            if (rss > highest) highest = rss;
        }
    }
    delete shared;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld pages in %.1f s: %.1f pages/s; resident after warm-up %ld KiB, highest %ld KiB\n", pages, seconds,
                pages / seconds, warm, highest);
    if (max_growth_kib >= 0 && warm > 0 && highest - warm > max_growth_kib) {
        std::fprintf(stderr, "kv-soak: kvdip grew by %ld KiB after warm-up\n", highest - warm);
        return 1;
    }
    return 0;
}
