// dtr_requests.cpp - fuzz target: the libraries' DTR_* requests with a
// caller's record taken from the input and a small preview: reflective
// and film detection (DTR_DetectImageInfo, DTR_GetImageLocation),
// auto-location, document location, blank page, punched holes, image
// type, deskew and colour reduction.
//
// Entry points: LLVMFuzzerInitialize, LLVMFuzzerTestOneInput.
//
// Input: a request byte, a model byte (first generation, QL-210 or QL-310),
// the preview's data type, width and height (1 to 64 pixels), line padding
// and resolution (16 bits); then the record's bytes laid over the whole
// record (zeros where the input ends); then the preview's pixels. The
// harness points the record at the preview and makes its geometry the
// buffer's own, as a caller must: a caller that lies about its own buffer
// cannot be defended against. Everything else in the record is the input's.
// The QL-210 has a hardware-data file (the test fixtures' reflective one).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "DtrExports.h"
#include "HrdFileBuilder.h"
#include "ImagingInterfaces.h"
#include "TwkqRecords.h"

namespace {

struct Cursor {
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // Fills `n` bytes from the input, zeros past its end.
    void fill(void *out, size_t n) {
        auto *o = static_cast<uint8_t *>(out);
        for (size_t i = 0; i < n; ++i) o[i] = byte();
    }
};

struct Preview {
    std::vector<uint8_t> pixels;
    TWKQ_DETECTIONDATA data{};
};

uint32_t pixel_bytes(uint16_t type) { return type == TWKQ_DATATYPE_GRAY ? 1 : type == TWKQ_DATATYPE_XRGB ? 4 : 3; }

void point_at(TWKQ_DETECTIONDATA &d, Preview &p) {
    d.pImage = p.pixels.data();
    d.wDataType = p.data.wDataType;
    d.lWidth = p.data.lWidth;
    d.lHeight = p.data.lHeight;
    d.lBytesPerLine = p.data.lBytesPerLine;
    d.lResolution = p.data.lResolution;
}

TWKQ_GAMMASTRUCT identity_gamma() {
    TWKQ_GAMMASTRUCT g;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) g.byTable[c][i] = static_cast<uint8_t>(i);
    return g;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const char *tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvfuzz-dti-XXXXXX";
    if (mkdtemp(dir.data())) {
        ReflectiveHrdFile().WriteTo(dir + "/" + HrdFileName(149));
        setenv("KV_HARDWARE_DATA_DIR", dir.c_str(), 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    Cursor in{bytes, size};
    const uint8_t request = in.byte() % 8;
    static const unsigned long models[] = {13, 149, 148};
    const unsigned long model = models[in.byte() % 3];
    Preview p;
    p.data.wDataType = in.byte() % 4;
    p.data.lWidth = 1 + in.byte() % 64;
    p.data.lHeight = 1 + in.byte() % 64;
    p.data.lBytesPerLine = p.data.lWidth * pixel_bytes(p.data.wDataType) + in.byte() % 4;
    p.data.lResolution = in.byte() | (in.byte() << 8);

    uint16_t cc = 0;
    DTR_Initialize(&cc, model);
    TWKQ_GAMMASTRUCT gamma = identity_gamma();
    // The record's bytes come before the pixels; each request reads its own.
    auto pixels = [&] {
        p.pixels.resize(static_cast<size_t>(p.data.lBytesPerLine * p.data.lHeight));
        in.fill(p.pixels.data(), p.pixels.size());
    };
    switch (request) {
    case 0: {
        TWKQ_DETECTIMAGEINFO rec;
        in.fill(&rec, sizeof rec);
        pixels();
        point_at(rec.DetectionData, p);
        rec.dwModelID = model;
        const double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        long count = 0;
        if (DTR_DetectImageInfo(&cc, &rec, matrix, &count) == 0 && count > 0 && count <= 64) {
            std::vector<TWKQ_DETECTIONINFO> out(static_cast<size_t>(count));
            DTR_GetImageLocation(&cc, count, out.data());
        }
        break;
    }
    case 1: {
        TWKQ_AUTOLOCATE rec;
        in.fill(&rec, sizeof rec);
        pixels();
        point_at(rec.DetectionData, p);
        rec.dwModelID = model;
        DTR_AutoLocate(&cc, &rec);
        break;
    }
    case 2: {
        TWKQ_DOCLOTATION rec;
        in.fill(&rec, sizeof rec);
        pixels();
        point_at(rec.DetectionData, p);
        rec.dwModelID = model;
        DTR_GetDocumentLocation(&cc, &rec, &gamma);
        break;
    }
    case 3: {
        TWKQ_BLANKPAGE rec;
        in.fill(&rec, sizeof rec);
        pixels();
        point_at(rec.DetectionData, p);
        rec.dwModelID = model;
        DTR_JudgeBlankPage(&cc, &rec);
        break;
    }
    case 4: {
        TWKQ_HOLECLEARNESS rec;
        in.fill(&rec, sizeof rec);
        pixels();
        point_at(rec.DetectionData, p);
        rec.dwModelID = model;
        DTR_PunchedHoleClearness(&cc, &rec, &gamma);
        break;
    }
    case 5: {
        TWKQ_JUDGEIMAGETYPE rec;
        in.fill(&rec, sizeof rec);
        pixels();
        point_at(rec.DetectionData, p);
        rec.dwModelID = model;
        DTR_JudgeImageType(&cc, &rec);
        break;
    }
    case 6: {
        // Deskew: the location record is the input's; the rows handed over
        // are the preview, the output a buffer of the record's rectangle
        // (at most 128 x 128 pixels of the preview's depth).
        TWKQ_LOCATIONDATA loc;
        in.fill(&loc, sizeof loc);
        const unsigned long mode = in.byte() % 4;
        pixels();
        ISkew *skew = nullptr;
        if (DTR_SkewInit(&cc, model, mode, &loc, &skew) == 0 && skew) {
            const long width = loc.lRectWidth > 0 && loc.lRectWidth <= 128 ? loc.lRectWidth : 1;
            const long lines = loc.lRectHeight > 0 && loc.lRectHeight <= 128 ? loc.lRectHeight : 1;
            const long depth = loc.wBitsPerPixel >= 8 && loc.wBitsPerPixel <= 32 ? (loc.wBitsPerPixel + 7) / 8 : 4;
            const long row = ((width * depth + 3) / 4) * 4;
            std::vector<uint8_t> out(static_cast<size_t>(row * lines));
            IMAGE_SKEW_INFO source{p.pixels.data(), p.data.lWidth, p.data.lHeight, p.data.lBytesPerLine};
            IMAGE_SKEW_INFO target{out.data(), width, lines, row};
            skew->GetSendInLine(0);
            skew->DoDeskew(&source, &target);
            DTR_SkewClose(&cc, skew);
        }
        break;
    }
    default: {
        // Colour reduction on the preview as 24-bit pixels, the settings
        // and the counted area from the input.
        int32_t settings[5];
        in.fill(settings, sizeof settings);
        DEC_AREA area;
        in.fill(&area, sizeof area);
        const short order = static_cast<short>(in.byte() % 3);
        pixels();
        IColReduction *reduction = nullptr;
        if (DTR_ColorSmoothingInit(&cc, model, settings[0], settings[1], settings[2], settings[3] / 1000.0,
                                   settings[4] / 1000.0, &reduction) == 0 &&
            reduction) {
            CS_IMAGE_INFO image{p.pixels.data(), p.data.lWidth, p.data.lHeight, p.data.lBytesPerLine, 24};
            reduction->CreateColorPalette(&image, order, area);
            reduction->DoColorReduction(&image, order);
            DTR_ColorSmoothingClose(&cc, reduction);
        }
        break;
    }
    }
    return 0;
}
