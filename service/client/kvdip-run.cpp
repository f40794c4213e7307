// kvdip-run - runs one scanned page through kvdip and writes what comes back.
//
//   kvdip-run [--mode 32|16] [--model NAME] [--dpi N] [--service PATH] IN.pnm OUT.pnm

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "Pnm.h"
#include "ServiceClient.h"

namespace {

// Returns the exit status 2, so a bad command line can end in `return usage(...)`; failures once
// the work has begun exit with 1. A null message prints the synopsis alone, as --help needs.
int usage(const char *message) {
    if (message) std::fprintf(stderr, "kvdip-run: %s\n", message);
    std::fprintf(stderr, "usage: kvdip-run [--mode 32|16] [--model NAME] [--dpi N] [--service PATH] IN.pnm OUT.pnm\n");
    return 2;
}

// kvdip is installed and built beside this program.
std::string default_service() {
    char self[PATH_MAX];
    // readlink writes no terminating zero, so one byte of the buffer is held back for the one
    // added below.
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "kvdip";
    self[n] = '\0';
    std::string path(self);
    auto slash = path.rfind('/');
    // The last path component is replaced: /opt/bin/kvdip-run gives /opt/bin/kvdip.
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/kvdip";
}

// Accepts text only when the whole of it is a number in range: "300x" stops at the x and fails.
// errno is cleared first because strtoul sets it on overflow but leaves it alone on success.
// `value` is overwritten even when the result is false.
bool parse_number(const char *text, unsigned long low, unsigned long high, unsigned long &value) {
    char *end = nullptr;
    errno = 0;
    value = std::strtoul(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

const char *error_text(int code) {
    switch (code) {
    case CLIENT_NO_CHILD: return "the service could not be started or gave no port";
    case CLIENT_NO_CONNECTION: return "no connection to the service could be made";
    case CLIENT_NO_MEMORY: return "out of memory";
    case CLIENT_NO_PIPE: return "no pipe to the service could be made";
    default: return "unknown error";
    }
}

}  // namespace

int main(int argc, char **argv) {
    unsigned long mode = MODE_LOCATE, dpi = 300;
    std::string model = "QL-310", service = default_service();
    const char *in = nullptr, *out = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last has no value, so it matches none of the value branches and ends up
        // reported as unknown.
        bool has_value = i + 1 < argc;
        if (arg == "--mode" && has_value) {
            // The range alone would let 17 to 31 through, hence the second test.
            if (!parse_number(argv[++i], 16, 32, mode) || (mode != 16 && mode != 32)) return usage("--mode takes 16 or 32");
        } else if (arg == "--model" && has_value) {
            model = argv[++i];
            // Using >= keeps one byte of the field for the terminating zero, which the memcpy into
            // the block relies on.
            if (model.size() >= sizeof(ParameterBlock::model_name)) return usage("--model takes at most 19 characters");
        } else if (arg == "--dpi" && has_value) {
            if (!parse_number(argv[++i], 1, 9600, dpi)) return usage("--dpi takes a number from 1 to 9600");
        } else if (arg == "--service" && has_value) {
            service = argv[++i];
        } else if (arg == "-h" || arg == "--help") {
            usage(nullptr);
            return 0;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            // A lone "-" does not come here; it is taken as a file name.
            return usage(("unknown option " + arg).c_str());
        } else if (!in) {
            in = argv[i];
        } else if (!out) {
            out = argv[i];
        } else {
            return usage("too many arguments");
        }
    }
    if (!in || !out) return usage("IN.pnm and OUT.pnm are needed");

    // The raster is read straight into the block the client end sends and
    // replaces: the page is not held twice.
    PnmImage page;
    std::string error;
    void *image = nullptr;
    // The page is read before the service is started, so an unreadable input never launches a
    // child.
    if (!read_pnm_block(in, page, &image, error)) {
        std::fprintf(stderr, "kvdip-run: %s\n", error.c_str());
        return 1;
    }

    ParameterBlock block{};
    block.colour = page.kind == 6 ? 1 : 0;
    block.bytes_per_line = page.bytes_per_line;
    block.pixels_per_line = page.width;
    block.lines = page.height;
    block.bits_per_sample = page.bits_per_sample();
    block.x_resolution = uint32_t(dpi);
    block.y_resolution = uint32_t(dpi);
    std::memcpy(block.model_name, model.c_str(), model.size() + 1);

    int code = 0;
    // From here until the handle is closed a child may be running, so the later exits come after
    // close_service. On failure there is no handle to close, only the image to free.
    ClientHandle *handle = start_service(service.c_str(), nullptr, &code);
    if (!handle) {
        std::fprintf(stderr, "kvdip-run: %s: %s\n", service.c_str(), error_text(code));
        std::free(image);
        return 1;
    }
    ImageGeometry geometry{};
    // Copies the leading bytes of the block, so ParameterBlock must begin with the fields of
    // ImageGeometry in the same layout.
    std::memcpy(&geometry, &block, sizeof geometry);
    run_job(handle, int(mode), &block, &geometry, &image);
    // A page the service refused comes back as it was sent; a service that
    // ended or stopped answering while it had the page gave nothing back.
    const bool lost = handle->lost != 0;
    // This frees the handle, which is why its `lost` flag was copied out first.
    close_service(handle);
    if (lost) {
        std::fprintf(stderr, "kvdip-run: %s: the service ended or stopped answering while it had the page\n",
                     service.c_str());
        std::free(image);
        return 1;
    }

    // The output format follows the geometry that came back, not the input file: a colour page
    // returned with 1 bit per sample is written as kind 4, whatever its colour field says.
    const int kind = geometry.bits_per_sample == 1 ? 4 : (geometry.colour == 1 ? 6 : 5);
    bool ok = write_pnm(out, kind, geometry.pixels_per_line, geometry.lines, geometry.bytes_per_line,
                        static_cast<const uint8_t *>(image), error);
    std::free(image);
    if (!ok) {
        std::fprintf(stderr, "kvdip-run: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %ux%u page written\n", out, geometry.pixels_per_line, geometry.lines);
    return 0;
}
