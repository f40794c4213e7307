// make_seeds.cpp - kv-fuzz-seeds: writes the seed corpus of the service,
// bitmap, hardware-data and DTR_* fuzz targets from the test fixtures
// (drawn pages and previews, the hardware-data file builder) and hand-made
// bitmaps: small valid inputs that reach each parser's main paths. The
// plug-in targets' seeds come from kv-fuzz-seeds-kvci (KvciSeeds.cpp), a
// program of its own because the page fixtures and the plug-in test helpers
// share type names.
//
//   kv-fuzz-seeds OUTDIR     writes OUTDIR/<target>/<seed>
//
// Entry point: main.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "HrdFileBuilder.h"
#include "PageKit.h"
#include "PreviewKit.h"
#include "Protocol.h"
#include "SeedFiles.h"
#include "TwkqRecords.h"

namespace {

using Bytes = std::vector<uint8_t>;
using seeds::put;
using seeds::save;

// --- service_dispatch: whole sessions on the wire ---------------------------

void message(Bytes &wire, uint16_t id, uint8_t flags, const void *body, uint64_t size) {
    put(wire, id, 2);
    wire.push_back(flags);
    put(wire, size, 8);
    const auto *p = static_cast<const uint8_t *>(body);
    wire.insert(wire.end(), p, p + size);
}

bool service_seeds() {
    struct Kind {
        const char *name;
        PixelFormat format;
        uint32_t mode;
    } kinds[] = {{"locate-grey", PixelFormat::Grey8, MODE_LOCATE}, {"locate-rgb", PixelFormat::RGB24, MODE_LOCATE},
                 {"locate-bits", PixelFormat::Bits1, MODE_LOCATE}, {"deskew-grey", PixelFormat::Grey8, MODE_DESKEW},
                 {"deskew-rgb", PixelFormat::RGB24, MODE_DESKEW},  {"deskew-bits", PixelFormat::Bits1, MODE_DESKEW}};
    bool ok = true;
    for (const Kind &k : kinds) {
        PageSpec drawing;
        drawing.dpi = 50;
        drawing.page_width_mm = 70;
        drawing.page_height_mm = 90;
        drawing.doc_width_mm = 50;
        drawing.doc_height_mm = 70;
        drawing.centre_x_mm = 35;
        drawing.centre_y_mm = 45;
        drawing.angle_deg = 4;
        drawing.backing = kScannerBacking;
        drawing.format = k.format;
        Page page = draw_page(drawing);
        ParameterBlock b{};
        b.colour = k.format == PixelFormat::RGB24 ? 1 : 0;
        b.bytes_per_line = page.stride;
        b.pixels_per_line = page.width;
        b.lines = page.height;
        b.bits_per_sample = k.format == PixelFormat::Bits1 ? 1 : 8;
        b.x_resolution = b.y_resolution = drawing.dpi;
        b.gamma_key = 5;
        std::strcpy(b.model_name, k.format == PixelFormat::Bits1 ? "QL-210" : "QL-310");
        Bytes wire;
        const char *model = b.model_name;
        message(wire, 0, static_cast<uint8_t>(k.mode | OP_OPEN), model, std::strlen(model));
        message(wire, 0, static_cast<uint8_t>(k.mode | OP_PARAMETERS), &b, sizeof b);
        message(wire, 0, static_cast<uint8_t>(k.mode | OP_IMAGE), page.data.data(), page.data.size());
        message(wire, 0, static_cast<uint8_t>(k.mode | OP_CLOSE), nullptr, 0);
        ok = save("service_dispatch", k.name, wire) && ok;
        if (k.format != PixelFormat::Grey8) continue;
        // Blocks whose geometry lies: more lines than the image holds, and
        // lines shorter than their pixels need.
        ParameterBlock tall = b, narrow = b;
        tall.lines *= 4;
        narrow.bytes_per_line = b.pixels_per_line / 2;
        const std::string mode = k.mode == MODE_LOCATE ? "locate" : "deskew";
        for (const auto &[name, lie] : {std::pair{"-too-many-lines", tall}, std::pair{"-short-lines", narrow}}) {
            Bytes lying;
            message(lying, 0, static_cast<uint8_t>(k.mode | OP_OPEN), model, std::strlen(model));
            message(lying, 0, static_cast<uint8_t>(k.mode | OP_PARAMETERS), &lie, sizeof lie);
            message(lying, 0, static_cast<uint8_t>(k.mode | OP_IMAGE), page.data.data(), page.data.size());
            message(lying, 0, static_cast<uint8_t>(k.mode | OP_CLOSE), nullptr, 0);
            ok = save("service_dispatch", mode + name, lying) && ok;
        }
    }
    return ok;
}

// --- dib_rle: bitmap blocks --------------------------------------------------

Bytes info_header(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t image_size,
                  uint32_t colours) {
    Bytes b;
    put(b, 40, 4);
    put(b, static_cast<uint32_t>(width), 4);
    put(b, static_cast<uint32_t>(height), 4);
    put(b, 1, 2);
    put(b, bits, 2);
    put(b, compression, 4);
    put(b, image_size, 4);
    put(b, 3937, 4);  // 100 dpi
    put(b, 3937, 4);
    put(b, colours, 4);
    put(b, 0, 4);
    return b;
}

void grey_palette(Bytes &b, int entries, int entry_bytes = 4) {
    for (int i = 0; i < entries; ++i) {
        const uint8_t v = static_cast<uint8_t>(i * 255 / (entries - 1));
        b.insert(b.end(), {v, v, v});
        if (entry_bytes == 4) b.push_back(0);
    }
}

bool dib_seeds() {
    bool ok = true;
    auto seed = [&](const char *name, uint8_t mode, const Bytes &block) {
        Bytes input{mode, 0};
        input.insert(input.end(), block.begin(), block.end());
        ok = save("dib_rle", name, input) && ok;
    };
    {   // 8-bit grey, 8 x 4, a dark square on light paper
        Bytes b = info_header(8, 4, 8, 0, 32, 256);
        grey_palette(b, 256);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) b.push_back((x >= 2 && x < 5 && y >= 1) ? 20 : 230);
        seed("grey8", 2, b);
    }
    {   // 24-bit colour, 4 x 2 (lines of 12 bytes)
        Bytes b = info_header(4, 2, 24, 0, 24, 0);
        for (int i = 0; i < 24; ++i) b.push_back(static_cast<uint8_t>(i * 10));
        seed("rgb24", 0, b);
    }
    {   // 4-bit, 8 x 2, top-down
        Bytes b = info_header(8, -2, 4, 0, 8, 16);
        grey_palette(b, 16);
        b.insert(b.end(), {0x01, 0x23, 0x45, 0x67, 0xFE, 0xDC, 0xBA, 0x98});
        seed("grey4-top-down", 3, b);
    }
    {   // RLE8, 6 x 2: a run, a literal, end of line, a delta, end of bitmap
        const Bytes stream{4, 200, 0, 3, 10, 20, 30, 0, 0, 0, 2, 1, 0, 2, 90, 0, 1};
        Bytes b = info_header(6, 2, 8, 1, static_cast<uint32_t>(stream.size()), 256);
        grey_palette(b, 256);
        b.insert(b.end(), stream.begin(), stream.end());
        seed("rle8", 2, b);
    }
    {   // RLE4, 8 x 2: runs of alternating nibbles, a literal, end of bitmap
        const Bytes stream{8, 0x1F, 0, 0, 0, 4, 0x12, 0x34, 0, 1};
        Bytes b = info_header(8, 2, 4, 2, static_cast<uint32_t>(stream.size()), 16);
        grey_palette(b, 16);
        b.insert(b.end(), stream.begin(), stream.end());
        seed("rle4", 1, b);
    }
    {   // core header, 1-bit, 16 x 2 with its 3-byte palette
        Bytes b;
        put(b, 12, 4);
        put(b, 16, 2);
        put(b, 2, 2);
        put(b, 1, 2);
        put(b, 1, 2);
        grey_palette(b, 2, 3);
        b.insert(b.end(), {0xF0, 0x0F, 0, 0, 0xAA, 0x55, 0, 0});
        seed("core-bits", 0, b);
    }
    return ok;
}

// --- hrd_file: hardware-data files -------------------------------------------

bool hrd_seeds() {
    return save("hrd_file", "reflective", ReflectiveHrdFile().Bytes()) &&
           save("hrd_file", "plain", HrdFileBuilder().Bytes()) &&
           save("hrd_file", "short", HrdFileBuilder().Resize(HrdLayout::kMarginTable).Bytes());
}

// --- dtr_requests: each request on a drawn flatbed preview ---------------------

bool dtr_seeds() {
    // The bytes the harness lays over each request's record (deskew: the
    // location record and the mode; colour reduction: five settings, the
    // area's corners and the channel order).
    const size_t records[8] = {sizeof(TWKQ_DETECTIMAGEINFO), sizeof(TWKQ_AUTOLOCATE), sizeof(TWKQ_DOCLOTATION),
                               sizeof(TWKQ_BLANKPAGE),       sizeof(TWKQ_HOLECLEARNESS), sizeof(TWKQ_JUDGEIMAGETYPE),
                               sizeof(TWKQ_LOCATIONDATA) + 1, 20 + 64 + 1};
    const char *names[8] = {"detect-image-info", "auto-locate", "document-location", "blank-page",
                            "punched-holes", "image-type", "deskew", "colour-reduction"};
    bool ok = true;
    for (int request = 0; request < 8; ++request) {
        for (int order = 1; order <= 3; order += 2) {
            // 64 x 48 pixels at 50 dpi: white glass with one photo turned
            // 6 degrees; order 3 is the same preview as grey.
            kvtest::Preview preview(64, 48, 50, 1);
            kvtest::PhotoStyle style;
            style.texture = 30;
            preview.Photo({32, 24, 36, 26, 6}, style);
            Bytes b{static_cast<uint8_t>(request), 1, static_cast<uint8_t>(order), 63, 47, 0, 50, 0};
            Bytes record(records[request], 0);
            if (request == 6) {
                // The location record: 24 bits, a 40 x 30 rectangle at 3 degrees.
                record[offsetof(TWKQ_LOCATIONDATA, wBitsPerPixel)] = 24;
                record[offsetof(TWKQ_LOCATIONDATA, lRectWidth)] = 40;
                record[offsetof(TWKQ_LOCATIONDATA, lRectHeight)] = 30;
                record[offsetof(TWKQ_LOCATIONDATA, fixAngle)] = 3;
                record.back() = 0;  // mode
            } else if (request == 7) {
                const int32_t settings[5] = {16, 10, 245, 1000, 2000};
                for (int i = 0; i < 5; ++i)
                    for (int k = 0; k < 4; ++k) record[4 * i + k] = static_cast<uint8_t>(settings[i] >> (8 * k));
                const long corners[8] = {0, 0, 63, 0, 63, 47, 0, 47};
                for (int i = 0; i < 8; ++i) record[20 + 8 * i] = static_cast<uint8_t>(corners[i]);
                record.back() = 1;  // BGR
            }
            b.insert(b.end(), record.begin(), record.end());
            for (long y = 0; y < 48; ++y)
                for (long x = 0; x < 64; ++x) {
                    const kvtest::Rgb c = preview.Get(x, y);
                    if (order == 3)
                        b.push_back(static_cast<uint8_t>((c.r + c.g + c.b) / 3));
                    else
                        b.insert(b.end(), {c.b, c.g, c.r});
                }
            ok = save("dtr_requests", std::string(names[request]) + (order == 3 ? "-grey" : "-bgr"), b) && ok;
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv-fuzz-seeds OUTDIR\n");
        return 2;
    }
    seeds::g_out = argv[1];
    const bool ok = service_seeds() && dib_seeds() && hrd_seeds() && dtr_seeds();
    if (!ok) std::fprintf(stderr, "kv-fuzz-seeds: a seed could not be made or written\n");
    return ok ? 0 : 1;
}
