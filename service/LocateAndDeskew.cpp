// LocateAndDeskew.cpp - the mode-32 page operation: find the document on a
// scanned page with libkvdtr2, cut it out upright with libkvdtr's deskew
// object, and hand it back in the session's body.
//
// Entry points: locate_and_deskew_image, LocateInPlace, locate_document,
// correct_skew, g_KeptLocation.

#include "LocateAndDeskew.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "DetectionWrappers.h"
#include "Framing.h"
#include "RowPool.h"

TWKQ_LOCATIONDATA g_KeptLocation = {};

namespace {

// Largest working or output image accepted: beyond any scanned page, and
// small enough that its offsets stay far inside every 64-bit computation.
constexpr uint64_t kMaxImageBytes = 1ull << 32;

uint16_t code_for_condition(uint16_t condition) {
    switch (condition) {
    case 0: return 0;
    case 2: return 6;
    case 10: return 14;
    case 18: return 1;
    default: return 50;
    }
}

uint16_t code_for_deskew(long result) {
    switch (result) {
    case 0: return 0;
    case 1: return 6;
    case 2: return 14;
    default: return 50;
    }
}

void fill_gamma(TWKQ_GAMMASTRUCT &gamma, GammaType type) {
    uint8_t table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = type == GAMMA_TYPE_18 ? uint8_t(std::trunc(std::pow(v / 255.0, 1.8) * 255.0 + 0.5)) : uint8_t(v);
    for (int channel = 0; channel < 3; ++channel) std::memcpy(gamma.byTable[channel], table, 256);
}

// 1-bit rows become bytes: black 0, white 255, and the black runs touching
// either end of a line 0x70, so that a dark border is not taken for ink.
void expand_bits(const uint8_t *src, uint8_t *dst, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x) dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255;
    uint32_t x = 0;
    while (x < width && dst[x] == 0) dst[x++] = 0x70;
    uint32_t end = width;
    while (end > 0 && dst[end - 1] == 0) dst[--end] = 0x70;
}

void pack_bits(const uint8_t *src, uint8_t *dst, uint32_t width, uint32_t bytes) {
    std::memset(dst, 0, bytes);
    for (uint32_t x = 0; x < width; ++x)
        if (src[x] < 128) dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
}

// Moves rows [first, end) of a page from in_bpl to stride bytes apart
// (stride > in_bpl), the last row first, zeroing each row's new padding.
// Rows only move down, so within the range no row is overwritten before it
// has moved; `saved`, when given, holds the first rows' bytes as they were.
void widen_range(uint8_t *page, uint64_t first, uint64_t end, uint64_t in_bpl, uint64_t stride,
                 const uint8_t *saved, uint64_t saved_rows) {
    for (uint64_t y = end; y-- > first;) {
        const uint8_t *from = y - first < saved_rows ? saved + (y - first) * in_bpl : page + y * in_bpl;
        std::memmove(page + y * stride, from, in_bpl);
        std::memset(page + y * stride + in_bpl, 0, stride - in_bpl);
    }
}

// The page's rows in fixed pieces, each widened on its own on the worker
// pool. A piece's new place overlaps nothing of the pieces above it, and of
// the piece below only the first rows, whose bytes are saved before any row
// moves; every other row of a piece is still where it was when it moves.
struct WidenJob {
    uint8_t *page;
    uint64_t height, in_bpl, stride, piece_rows, saved_rows;
    uint8_t *saved;  // saved_rows rows for every piece but the first
};

void widen_pieces(void *context, long first, long end) {
    const WidenJob &job = *static_cast<const WidenJob *>(context);
    for (long k = first; k < end; ++k) {
        const uint64_t top = uint64_t(k) * job.piece_rows;
        const uint64_t bottom = std::min(job.height, top + job.piece_rows);
        if (k == 0) {
            widen_range(job.page, top, bottom, job.in_bpl, job.stride, nullptr, 0);
        } else {
            const uint8_t *saved = job.saved + uint64_t(k - 1) * job.saved_rows * job.in_bpl;
            widen_range(job.page, top, bottom, job.in_bpl, job.stride, saved, job.saved_rows);
        }
    }
}

void save_piece_heads(void *context, long first, long end) {
    const WidenJob &job = *static_cast<const WidenJob *>(context);
    for (long k = std::max(first, 1L); k < end; ++k) {
        const uint64_t top = uint64_t(k) * job.piece_rows;
        const uint64_t rows = std::min(job.saved_rows, job.height - top);
        std::memcpy(job.saved + uint64_t(k - 1) * job.saved_rows * job.in_bpl, job.page + top * job.in_bpl,
                    rows * job.in_bpl);
    }
}

}  // namespace

void widen_rows(uint8_t *page, uint64_t height, uint64_t in_bpl, uint64_t stride) {
    constexpr uint64_t kPieces = 32;
    const uint64_t piece_rows = (height + kPieces - 1) / kPieces;
    // Rows of a piece starting at row `top` that the pieces above reach:
    // those starting before top * stride. Largest for the last piece.
    const uint64_t last_top = (kPieces - 1) * piece_rows;
    const uint64_t saved_rows = (last_top * (stride - in_bpl) + in_bpl - 1) / in_bpl;
    uint8_t *saved = nullptr;
    if (height >= 2 * kPieces && saved_rows < piece_rows)
        saved = static_cast<uint8_t *>(std::malloc((kPieces - 1) * saved_rows * in_bpl + 1));
    if (!saved) {
        widen_range(page, 0, height, in_bpl, stride, nullptr, 0);
        return;
    }
    const long pieces = long((height + piece_rows - 1) / piece_rows);
    WidenJob job{page, height, in_bpl, stride, piece_rows, saved_rows, saved};
    const long bytes = long(std::min<uint64_t>(height * stride, uint64_t(1) << 62));
    RunRows(pieces, bytes, save_piece_heads, &job);
    RunRows(pieces, bytes, widen_pieces, &job);
    std::free(saved);
}

uint16_t correct_skew(SkewJob &job, const TW_IMAGEINFO &info, uint8_t *source, uint8_t *output,
                      bool output_zeroed) {
    if (!source || !output) return 14;
    job.source.pData = source;
    job.output.pData = output;

    SKDataType type;
    switch (job.source.wDataType) {
    case 2: type = SKDataType(1); break;
    case 0:
    case 1:
    case 3: type = SKDataType(0); break;
    default: return 14;
    }

    CKvExtDTR library;
    if (!library.Init(g_hInst)) return 1;

    LOCATION_DATA location{};
    location.dAngle = Fix32ToFloat(job.location.fixAngle);
    location.lLabel = 0;
    CopyLocationWords(location, job.location);
    location.lReserved = 0;

    ISkew *skew = nullptr;
    if (library.SKInit(type, info.BitsPerPixel, &location, &skew) != 0 || !skew) return 14;
    skew->GetSendInLine(job.output.lHeight);
    if (!output_zeroed) std::memset(output, 0, job.output_size);

    tagIMAGE_SKEW_INFO in{source, job.source.lWidth, job.source.lHeight, job.source.lBytesPerLine};
    tagIMAGE_SKEW_INFO out{output, job.output.lWidth, job.output.lHeight, job.output_bytes_per_line};
    uint16_t code = code_for_deskew(skew->DoDeskew(&in, &out));
    library.SKClose(skew);
    if (code == 0) {
        job.output.wDataType = job.source.wDataType;
        job.output.lBytesPerLine = job.output_bytes_per_line;
        job.output.lResolution = job.source.lResolution;
    }
    return code;
}

uint16_t locate_document(TW_IMAGEINFO &info, uint8_t *image, uint64_t stride, uint8_t **output, bool keep,
                         GammaType gamma_type, uint32_t model_id) {
    if (!keep) g_KeptLocation = TWKQ_LOCATIONDATA{};

    const uint16_t data_type = info.PixelType == 2 ? 0 : 3;
    TWKQ_DOCLOTATION request{};
    request.lMode = 0;
    request.dwModelID = model_id;
    request.DetectionData.pImage = image;
    request.DetectionData.wDataType = data_type;
    request.DetectionData.lWidth = info.ImageWidth;
    request.DetectionData.lHeight = info.ImageLength;
    request.DetectionData.lBytesPerLine = long(stride);
    request.DetectionData.lResolution = info.XResolution.Whole;
    request.LocationData = g_KeptLocation;
    request.lResult = 0;
    request.wUseLocation = keep ? 1 : 0;

    TWKQ_GAMMASTRUCT gamma;
    fill_gamma(gamma, gamma_type);

    uint16_t condition = 0;
    {
        CKvExtDTR2 library;
        if (library.Initialize(&condition, model_id, false) == 0)
            library.GetDocumentLocation(&condition, &request, &gamma);
    }
    uint16_t code = code_for_condition(condition);
    if (code != 0) return code;
    if (request.lResult != 0) return 0;

    g_KeptLocation = request.LocationData;
    const TWKQ_LOCATIONDATA &found = request.LocationData;
    // The library's answer sizes the output: refuse one that no page can have.
    if (found.lRectWidth < 1 || found.lRectHeight < 1 || uint64_t(found.lRectWidth) > (1u << 20) ||
        uint64_t(found.lRectHeight) > (1u << 20))
        return 14;

    SkewJob job{};
    job.location = found;
    job.source = {image, data_type, info.ImageWidth, info.ImageLength, long(stride), info.XResolution.Whole};
    job.output_bytes_per_line = long(row_bytes(uint64_t(found.lRectWidth), info.BitsPerPixel, true));
    const uint64_t size = uint64_t(job.output_bytes_per_line) * uint64_t(found.lRectHeight);
    if (size > kMaxImageBytes) return 6;
    job.output_size = long(size);
    job.output = {nullptr, data_type, found.lRectWidth, found.lRectHeight, job.output_bytes_per_line,
                  info.XResolution.Whole};

    // Not zeroed: the deskew writes every pixel of every row, its workers
    // each their own rows, and a row's padding is never sent (the reply
    // takes each row's pixels only). A block the allocator has kept would
    // otherwise be cleared whole on this thread before the workers start.
    auto *buffer = static_cast<uint8_t *>(std::malloc(size));
    if (!buffer) return 6;
    code = correct_skew(job, info, image, buffer, true);
    if (code != 0) {
        std::free(buffer);
        return code;
    }
    info.ImageWidth = uint32_t(found.lRectWidth);
    info.ImageLength = uint32_t(found.lRectHeight);
    *output = buffer;
    return 0;
}

namespace {

// The checks locate_and_deskew_image makes before it touches the page.
bool page_is_taken(uint64_t body_size, uint32_t colour, uint64_t in_bpl, uint64_t width, uint64_t height,
                   uint32_t bits_per_sample) {
    if (height < 1 || colour > 1 || (bits_per_sample != 1 && bits_per_sample != 8) ||
        (colour == 1 && bits_per_sample == 1))
        return false;
    if (width < 1 || body_size < height * in_bpl) return false;
    // A line must hold the pixels it claims, or the conversion and the
    // library would read past it.
    const uint64_t needed = bits_per_sample == 1 ? (width + 7) / 8 : width * (colour ? 3 : 1);
    return in_bpl >= needed;
}

uint64_t working_stride(uint64_t in_bpl, uint64_t width, uint32_t bits_per_sample) {
    return bits_per_sample == 1 ? (width + 3) & ~uint64_t(3) : (in_bpl + 3) & ~uint64_t(3);
}

// Whether the page's lines are widened to the working stride inside the
// body itself (as opposed to used as they are, or converted into a copy).
bool widens_in_place(uint64_t in_bpl, uint64_t height, uint64_t stride, uint32_t bits_per_sample) {
    return bits_per_sample != 1 && stride != in_bpl && stride * height <= kMaxImageBytes;
}

// The operation on a checked page. With `widened` the body holds the page
// with its lines widened to the working stride already, as the widening in
// place leaves it.
void locate_and_deskew_checked(void **body, uint64_t *body_size, uint32_t colour, uint32_t *bytes_per_line,
                               uint32_t *pixels_per_line, uint32_t *lines, uint32_t bits_per_sample, uint32_t x_dpi,
                               uint32_t y_dpi, bool keep_location, GammaType gamma, uint32_t model_id, bool widened) {
    const uint64_t in_bpl = *bytes_per_line, width = *pixels_per_line, height = *lines;
    const uint64_t stride = working_stride(in_bpl, width, bits_per_sample);

    g_hInst = LoadLibrary(nullptr);
    if (!g_hInst) {
        // The page goes back as it came: its lines narrowed to where they
        // were, first line first, so that none is overwritten before it
        // has moved.
        if (widened) {
            auto *page = static_cast<uint8_t *>(*body);
            for (uint64_t y = 1; y < height; ++y) std::memmove(page + y * in_bpl, page + y * stride, in_bpl);
            *body_size = height * in_bpl;
        }
        return;
    }

    // 1-bit pages are expanded: every page reaches the library as 8-bit
    // grey or 24-bit colour.
    TW_IMAGEINFO info = page_image_info(width, height, x_dpi, y_dpi, colour ? 3 : 1, 8, colour ? 2 : 1);

    auto *page = static_cast<uint8_t *>(*body);
    uint8_t *working = page;
    uint8_t *converted = nullptr;
    // Set when the body itself was widened into the working image: the
    // session then holds no page of its own any more, as after a copy.
    bool widened_in_place = widened;
    if (!widened && widens_in_place(in_bpl, height, stride, bits_per_sample)) {
        // Rows that only need their padding: the body grows at its end (its
        // pages stay where they are) and each row moves down to its place,
        // the last row first so that no row is overwritten before it has
        // moved. The bytes are those of a copy into a new image, without a
        // second page in memory.
        if (void *grown = std::realloc(*body, stride * height)) {
            page = static_cast<uint8_t *>(grown);
            *body = grown;
            *body_size = stride * height;
            widen_rows(page, height, in_bpl, stride);
            working = page;
            widened_in_place = true;
        }
    }
    if (!widened_in_place && (bits_per_sample == 1 || stride != in_bpl)) {
        const uint64_t size = stride * height;
        if (size > kMaxImageBytes || !(converted = new (std::nothrow) uint8_t[size])) {
            FreeLibrary(g_hInst);
            return;
        }
        RunRowsOf(long(height), uint64_t(height) * stride, [&](long first, long end) {
            for (uint64_t y = uint64_t(first); y < uint64_t(end); ++y) {
                const uint8_t *src = page + y * in_bpl;
                uint8_t *dst = converted + y * stride;
                if (bits_per_sample == 1) {
                    expand_bits(src, dst, uint32_t(width));
                    std::memset(dst + width, 255, stride - width);
                } else {
                    std::memcpy(dst, src, in_bpl);
                    std::memset(dst + in_bpl, 0, stride - in_bpl);
                }
            }
        });
        working = converted;
        std::free(*body);
        *body = nullptr;
        *body_size = 0;
    }

    uint8_t *output = nullptr;
    locate_document(info, working, stride, &output, keep_location, gamma, model_id);
    delete[] converted;
    if (!output) {
        if (widened_in_place) {
            // A converted page is not sent back: the reply is empty.
            std::free(*body);
            *body = nullptr;
            *body_size = 0;
        }
        FreeLibrary(g_hInst);
        return;
    }

    const uint32_t out_width = uint32_t(info.ImageWidth), out_lines = uint32_t(info.ImageLength);
    const uint64_t unpacked = uint64_t(out_width) * (colour ? 3 : 1);
    const uint64_t out_bpl = bits_per_sample == 1 ? (unpacked + 7) / 8 : unpacked;
    const uint64_t out_stride = (unpacked + 3) & ~uint64_t(3);
    *lines = out_lines;
    *pixels_per_line = out_width;
    *bytes_per_line = uint32_t(out_bpl);

    const uint64_t needed_bytes = uint64_t(out_lines) * out_bpl;
    if (bits_per_sample != 1 && out_stride == out_bpl) {
        // The deskew's output is the reply as it stands: it becomes the
        // body instead of being copied into the old one.
        std::free(*body);
        *body = output;
        *body_size = needed_bytes;
        FreeLibrary(g_hInst);
        return;
    }
    if (*body_size < needed_bytes || !*body) {
        std::free(*body);
        *body = std::malloc(needed_bytes);
        *body_size = *body ? needed_bytes : 0;
        if (!*body) {
            std::free(output);
            FreeLibrary(g_hInst);
            return;
        }
    }
    auto *dst = static_cast<uint8_t *>(*body);
    RunRowsOf(long(out_lines), uint64_t(out_lines) * out_stride, [&](long first, long end) {
        for (uint64_t y = uint64_t(first); y < uint64_t(end); ++y) {
            if (bits_per_sample == 1)
                pack_bits(output + y * out_stride, dst + y * out_bpl, out_width, uint32_t(out_bpl));
            else
                std::memcpy(dst + y * out_bpl, output + y * out_stride, out_bpl);
        }
    });
    std::free(output);
    FreeLibrary(g_hInst);
}

}  // namespace

void locate_and_deskew_image(void **body, uint64_t *body_size, uint32_t colour, uint32_t *bytes_per_line,
                             uint32_t *pixels_per_line, uint32_t *lines, uint32_t bits_per_sample, uint32_t x_dpi,
                             uint32_t y_dpi, bool keep_location, GammaType gamma, uint32_t model_id) {
    if (!body || !body_size || !bytes_per_line || !pixels_per_line || !lines || !*body || *body_size == 0) return;
    if (!page_is_taken(*body_size, colour, *bytes_per_line, *pixels_per_line, *lines, bits_per_sample)) return;
    locate_and_deskew_checked(body, body_size, colour, bytes_per_line, pixels_per_line, lines, bits_per_sample, x_dpi,
                              y_dpi, keep_location, gamma, model_id, false);
}

LocateInPlace::~LocateInPlace() { std::free(body_); }

bool LocateInPlace::open(uint64_t body_size, uint32_t colour, uint32_t bytes_per_line, uint32_t pixels_per_line,
                         uint32_t lines, uint32_t bits_per_sample) {
    std::free(body_);
    body_ = nullptr;
    size_ = 0;
    lines_.clear();
    const uint64_t in_bpl = bytes_per_line, height = lines;
    if (body_size == 0 || !page_is_taken(body_size, colour, in_bpl, pixels_per_line, height, bits_per_sample))
        return false;
    const uint64_t stride = working_stride(in_bpl, pixels_per_line, bits_per_sample);
    // Only a body of just the page's lines that would be widened in place;
    // a longer body keeps its tail out of the page.
    if (body_size != height * in_bpl || !widens_in_place(in_bpl, height, stride, bits_per_sample)) return false;
    auto *block = static_cast<uint8_t *>(std::malloc(stride * height));
    if (!block) return false;
    // Filled by the socket as the lines arrive, as a request's body is.
    AdviseLargePages(block, stride * height);
    try {
        lines_.resize(height);
    } catch (const std::bad_alloc &) {
        std::free(block);
        return false;
    }
    // Each line where the widening would move it, with its padding zero.
    for (uint64_t y = 0; y < height; ++y) {
        lines_[y] = iovec{block + y * stride, std::size_t(in_bpl)};
        std::memset(block + y * stride + in_bpl, 0, stride - in_bpl);
    }
    body_ = block;
    size_ = stride * height;
    return true;
}

void LocateInPlace::run(uint32_t colour, uint32_t *bytes_per_line, uint32_t *pixels_per_line, uint32_t *lines,
                        uint32_t bits_per_sample, uint32_t x_dpi, uint32_t y_dpi, bool keep_location, GammaType gamma,
                        uint32_t model_id) {
    if (!body_) return;
    lines_.clear();
    locate_and_deskew_checked(&body_, &size_, colour, bytes_per_line, pixels_per_line, lines, bits_per_sample, x_dpi,
                              y_dpi, keep_location, gamma, model_id, true);
}
