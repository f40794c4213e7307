// kv-detect - runs one flatbed preview through the detection libraries'
// DTR_* exports as a frontend does (initialise the model, detect, read the
// locations, terminate), prints the page type and each area's rectangle,
// angle and colour type, and writes the preview with the found rectangles
// outlined.
//
//   kv-detect [--model N] [--in PREVIEW.ppm] OUT.ppm
//
// Without --in it draws a 50 dpi flatbed preview (the resolution the
// reflective detection takes) with two photos turned by known angles. The
// default model is 13, a first-generation model, whose detection runs in
// libkvdtr's reflective detector. Models 148 (QL-310) and 149 (QL-210) run
// in libkvdtr2's second-generation detector, with the model's hardware-data
// file written by the test builder into a temporary directory that the
// library is pointed at (KV_HARDWARE_DATA_DIR).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DtrExports.h"
#include "HrdFileBuilder.h"
#include "Pnm.h"
#include "PreviewKit.h"
#include "TwkqRecords.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double Fix32ToDegrees(TW_FIX32 f) {
    return (static_cast<double>(f.Whole) + static_cast<double>(f.Frac) / 65536.0) * 180.0 / kPi;
}

const char *PageTypeName(int16_t code) {
    switch (code) {
    case 1: return "photos";
    case 2: return "text";
    default: return "document or drawing";
    }
}

// The rotated rectangle of a location, drawn one pixel wide.
void Outline(kvtest::Preview &p, const TWKQ_LOCATIONDATA &l, double radians) {
    const double c = std::cos(radians), s = std::sin(radians);
    const double x0 = static_cast<double>(l.lLeft + l.lOffsetX), y0 = static_cast<double>(l.lTop + l.lOffsetY);
    const double W = static_cast<double>(l.lRectWidth), H = static_cast<double>(l.lRectHeight);
    auto plot = [&](double u, double v) {
        p.Set(std::lround(x0 + u * c - v * s), std::lround(y0 + u * s + v * c), {0, 200, 0});
    };
    for (double u = 0; u <= W; u += 0.5) plot(u, 0), plot(u, H);
    for (double v = 0; v <= H; v += 0.5) plot(0, v), plot(W, v);
}

}  // namespace

int main(int argc, char **argv) {
    unsigned long model = 13;
    std::string in, out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--model" && i + 1 < argc)
            model = std::strtoul(argv[++i], nullptr, 10);
        else if (arg == "--in" && i + 1 < argc)
            in = argv[++i];
        else
            out = arg;
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: kv-detect [--model N] [--in PREVIEW.ppm] OUT.ppm\n");
        return 2;
    }

    // The preview in the order the detection takes (blue, green, red).
    long width = 425, height = 583;  // 216 x 296 mm at 50 dpi
    std::vector<kvtest::Rgb> source;
    if (!in.empty()) {
        PnmImage image;
        std::string error;
        if (!read_pnm(in, image, error) || image.kind != 6) {
            std::fprintf(stderr, "kv-detect: %s: %s\n", in.c_str(), error.empty() ? "not a colour PNM" : error.c_str());
            return 1;
        }
        width = image.width;
        height = image.height;
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x) {
                const uint8_t *px = image.pixels.data() + size_t(y) * image.bytes_per_line + size_t(x) * 3;
                source.push_back({px[0], px[1], px[2]});
            }
    }
    kvtest::Preview preview(width, height, 50, 1);
    if (!source.empty()) {
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x) preview.Set(x, y, source[size_t(y * width + x)]);
    } else {
        kvtest::PhotoStyle grey;
        grey.texture = 40;
        preview.Photo({130, 140, 177, 118, 8}, grey);  // 90 x 60 mm, turned 8 degrees
        kvtest::PhotoStyle colour;
        colour.base = {180, 70, 50};
        colour.texture = 40;
        colour.colour = true;
        preview.Photo({280, 400, 118, 177, -15}, colour);  // 60 x 90 mm, turned -15 degrees
    }

    std::unique_ptr<HrdTempDir> hardwareData;
    if (model == 148 || model == 149) {
        hardwareData = std::make_unique<HrdTempDir>();
        ReflectiveHrdFile().WriteTo(hardwareData->File(HrdFileName(model)));
        setenv("KV_HARDWARE_DATA_DIR", hardwareData->Path().c_str(), 1);
    }

    uint16_t cc = 0;
    if (DTR_Initialize(&cc, model) != 0) {
        std::fprintf(stderr, "kv-detect: DTR_Initialize(%lu) failed, condition code %u\n", model, cc);
        return 1;
    }
    TWKQ_DETECTIMAGEINFO rec{};
    rec.DetectionData.pImage = preview.Data();
    rec.DetectionData.wDataType = TWKQ_DATATYPE_BGR;
    rec.DetectionData.lWidth = preview.Width();
    rec.DetectionData.lHeight = preview.Height();
    rec.DetectionData.lBytesPerLine = preview.Stride();
    rec.DetectionData.lResolution = preview.Dpi();
    rec.dwModelID = model;
    rec.sFilmType = -1;
    long count = 0;
    const uint16_t detected = DTR_DetectImageInfo(&cc, &rec, nullptr, &count);
    int status = 0;
    if (detected != 0) {
        std::printf("detection failed: condition code %u, result %ld\n", cc, rec.lResult);
        status = 1;
    } else {
        std::printf("page type %d (%s), %ld area(s)\n", rec.sFilmType, PageTypeName(rec.sFilmType), count);
        std::vector<TWKQ_DETECTIONINFO> areas(static_cast<size_t>(count > 0 ? count : 1));
        if (count > 0 && DTR_GetImageLocation(&cc, count, areas.data()) == 0) {
            for (long i = 0; i < count; ++i) {
                const TWKQ_LOCATIONDATA &l = areas[size_t(i)].LocationData;
                const double degrees = Fix32ToDegrees(l.fixAngle);
                std::printf("area %ld: box left %ld top %ld width %ld height %ld; rectangle %ld x %ld, "
                            "turned %.2f degrees; %s\n",
                            i + 1, l.lLeft, l.lTop, l.lWidth, l.lHeight, l.lRectWidth, l.lRectHeight, degrees,
                            areas[size_t(i)].wImageKind ? "colour" : "monochrome");
                Outline(preview, l, degrees * kPi / 180.0);
            }
        } else if (count > 0) {
            std::printf("reading the locations failed: condition code %u\n", cc);
            status = 1;
        }
    }
    DLL_Terminate();
    if (!preview.WritePnm(out)) {
        std::fprintf(stderr, "kv-detect: cannot write %s\n", out.c_str());
        return 1;
    }
    return status;
}
