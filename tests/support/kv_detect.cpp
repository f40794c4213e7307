// kv-detect - runs one flatbed preview through the detection libraries'
// DTR_* exports as a frontend does (initialise the model, detect, read the
// locations, terminate), prints the page type and each area's rectangle,
// angle and colour type, and writes the preview with the found rectangles
// outlined. With --film it runs a transparency-unit preview instead and
// prints each film frame's rectangle and result list.
//
//   kv-detect [--model N] [--in PREVIEW.ppm] OUT.ppm
//   kv-detect --film negative|positive [--holder strip|120|mount|4x5|recognise]
//             [--film-size N] [--kind recognise|colour-negative|mono-negative|positive]
//             [--model N] [--in PREVIEW.ppm [--dpi N]] OUT.ppm
//
// Without --in it draws a 50 dpi flatbed preview (the resolution the
// reflective detection takes) with two photos turned by known angles. The
// default model is 13, a first-generation model, whose detection runs in
// libkvdtr's reflective detector. Models 148 (QL-310) and 149 (QL-210) run
// in libkvdtr2's second-generation detector, with the model's hardware-data
// file written by the test builder into a temporary directory that the
// library is pointed at (KV_HARDWARE_DATA_DIR).
//
// The film mode sets the model up with DTR_Initialize (which loads its
// hardware data; the tests' empty hardware-data folder leaves the built-in
// values) and then goes through libkvdtr2's IPC_* exports (IPC_Initialize
// with the film source, holder, frame size and kind, IPC_GetImageCountEx,
// IPC_GetImageInfoEx for every frame of both lists, IPC_Close), as a
// frontend reaches film frames at preview resolutions: the DTR_* film
// request takes 300 dpi previews only. Without --in it draws a 150 dpi
// preview of a 35 mm strip holder: three strips of five 36 x 24 mm frames
// with 2 mm gaps on the dark holder, colour negative (positive film with
// --film positive). The default model is 149 (QL-210), without hardware
// data; --film-size is the frame size of the 120-film holder (1 to 5,
// default 2), the other holders take 6.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DtrExports.h"
#include "FilmDetect.h"
#include "FilmKit.h"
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

// One-pixel outline of an inclusive box on a film preview, as far as it
// lies on the preview: a frame found in a holder window may reach past it.
void OutlineFrame(FilmPreview &p, long left, long top, long right, long bottom) {
    const Rgb green{0, 200, 0};
    auto plot = [&](long x, long y) {
        if (x >= 0 && x < p.width && y >= 0 && y < p.height) p.set(x, y, green);
    };
    for (long x = std::max(left, -1L); x <= std::min(right, p.width); ++x) plot(x, top), plot(x, bottom);
    for (long y = std::max(top, -1L); y <= std::min(bottom, p.height); ++y) plot(left, y), plot(right, y);
}

int FilmUsage() {
    std::fprintf(stderr,
                 "usage: kv-detect --film negative|positive [--holder strip|120|mount|4x5|recognise] [--film-size N]\n"
                 "                 [--kind recognise|colour-negative|mono-negative|positive] [--model N]\n"
                 "                 [--in PREVIEW.ppm [--dpi N]] OUT.ppm\n"
                 "  a transparency-unit preview (150 dpi unless --dpi; without --in a drawn 35 mm strip holder)\n"
                 "  through libkvdtr2's IPC_* exports after DTR_Initialize of the model (149 unless --model):\n"
                 "  the DTR_* film request takes 300 dpi previews only\n");
    return 2;
}

struct FilmOptions {
    std::string source, holder = "strip", kind = "recognise", in, out;
    unsigned long model = 149;
    long filmSize = 0;  // 0: the holder's own
    long dpi = 150;
};

int RunFilm(const FilmOptions &o) {
    DOCUMENT_SOURCE source;
    if (o.source == "negative")
        source = DOCUMENT_SOURCE_NEGATIVE;
    else if (o.source == "positive")
        source = DOCUMENT_SOURCE_POSITIVE;
    else
        return FilmUsage();
    IPC_HolderId holder;
    IPC_FilmSize size = IPC_FILMSIZE_STRIP_OR_MOUNT;
    if (o.holder == "strip") {
        holder = IPC_HOLDER_35MM_STRIP;
    } else if (o.holder == "mount") {
        holder = IPC_HOLDER_SLIDE_MOUNT;
    } else if (o.holder == "120") {
        holder = IPC_HOLDER_120_FILM;
        if (o.filmSize != 0 && (o.filmSize < 1 || o.filmSize > 5)) return FilmUsage();
        size = static_cast<IPC_FilmSize>(o.filmSize ? o.filmSize : 2);
    } else if (o.holder == "4x5") {
        holder = IPC_HOLDER_4X5_INCH, size = IPC_FILMSIZE_NONE;
    } else if (o.holder == "recognise") {
        holder = IPC_HOLDER_RECOGNISE, size = IPC_FILMSIZE_NONE;
    } else {
        return FilmUsage();
    }
    if (holder != IPC_HOLDER_120_FILM && o.filmSize != 0) return FilmUsage();
    short kind;
    if (o.kind == "recognise")
        kind = -1;
    else if (o.kind == "colour-negative")
        kind = FILM_KIND_COLOUR_NEGATIVE;
    else if (o.kind == "mono-negative")
        kind = FILM_KIND_MONO_NEGATIVE;
    else if (o.kind == "positive")
        kind = FILM_KIND_POSITIVE;
    else
        return FilmUsage();
    if (o.dpi < 1) return FilmUsage();

    std::unique_ptr<FilmPreview> preview;
    if (!o.in.empty()) {
        PnmImage image;
        std::string error;
        if (!read_pnm(o.in, image, error) || image.kind != 6) {
            std::fprintf(stderr, "kv-detect: %s: %s\n", o.in.c_str(), error.empty() ? "not a colour PNM" : error.c_str());
            return 1;
        }
        preview = std::make_unique<FilmPreview>(image.width, image.height, o.dpi, kOrderRGB, 0);
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x) {
                const uint8_t *px = image.pixels.data() + size_t(y) * image.bytes_per_line + size_t(x) * 3;
                preview->set(x, y, {px[0], px[1], px[2]});
            }
    } else {
        const bool positive = source == DOCUMENT_SOURCE_POSITIVE;
        // Negatives: the orange mask, pictures denser; positives: black
        // between the frames, pictures lighter.
        StripHolderSheet sheet = draw_strip_holder_sheet(150, kOrderBGR, positive ? Rgb{18, 18, 18} : kColourNegative,
                                                         positive ? kPositive : Rgb{90, 55, 30});
        preview = std::make_unique<FilmPreview>(std::move(sheet.preview));
    }

    const FilmDetection found = detect_film_frames(*preview, source, holder, size, kind, o.model);
    int status = 0;
    if (!found.failedCall.empty() && !(found.failedCall == "IPC_GetImageCountEx" && found.error == IPC_NOT_FOUND)) {
        std::printf("film detection failed: %s answered %d\n", found.failedCall.c_str(), found.error);
        status = 1;
    } else {
        static const char *const kKinds[] = {"none", "colour negative", "monochrome negative", "positive",
                                              "positive in mounts"};
        const char *kindName = found.filmKind >= 0 && found.filmKind <= 4 ? kKinds[found.filmKind] : "unknown";
        std::printf("film kind %d (%s), %zu frame(s): %ld in list 0 (negatives), %ld in list 1 (positives)\n",
                    found.filmKind, kindName, found.frames.size(), found.list0, found.list1);
        long n = 0;
        for (const FoundFilmFrame &f : found.frames) {
            const LOCATION_DATA &l = f.location;
            std::printf("frame %ld: list %ld; box left %ld top %ld width %ld height %ld; rectangle %ld x %ld, "
                        "turned %.2f degrees; rotation %ld; %s\n",
                        ++n, f.list, l.lLeft, l.lTop, l.lWidth, l.lHeight, l.lRectWidth, l.lRectHeight,
                        l.dAngle * 180.0 / kPi, f.rotation, f.colour ? "colour" : "monochrome");
            OutlineFrame(*preview, l.lLeft, l.lTop, l.lLeft + l.lWidth - 1, l.lTop + l.lHeight - 1);
        }
    }
    if (!write_film_pnm(*preview, o.out)) {
        std::fprintf(stderr, "kv-detect: cannot write %s\n", o.out.c_str());
        return 1;
    }
    return status;
}

}  // namespace

int main(int argc, char **argv) {
    bool film = false;
    for (int i = 1; i < argc; ++i) film = film || std::string(argv[i]) == "--film";
    if (film) {
        FilmOptions o;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            const bool value = i + 1 < argc;
            if (arg == "--film" && value)
                o.source = argv[++i];
            else if (arg == "--holder" && value)
                o.holder = argv[++i];
            else if (arg == "--film-size" && value)
                o.filmSize = std::strtol(argv[++i], nullptr, 10);
            else if (arg == "--kind" && value)
                o.kind = argv[++i];
            else if (arg == "--model" && value)
                o.model = std::strtoul(argv[++i], nullptr, 10);
            else if (arg == "--in" && value)
                o.in = argv[++i];
            else if (arg == "--dpi" && value)
                o.dpi = std::strtol(argv[++i], nullptr, 10);
            else if (arg.rfind("--", 0) == 0 || !o.out.empty())
                return FilmUsage();
            else
                o.out = arg;
        }
        if (o.out.empty()) return FilmUsage();
        return RunFilm(o);
    }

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
        std::fprintf(stderr, "usage: kv-detect [--model N] [--in PREVIEW.ppm] OUT.ppm\n"
                             "  a 50 dpi flatbed preview through the DTR_* exports; kv-detect --film for film\n");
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
