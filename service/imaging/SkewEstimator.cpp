// SkewEstimator.cpp - the estimator's work area, the work image made from
// a bitmap, the module globals, the exported ProgressReport, and the
// estimate that chooses between the segment and the stroke method.
//
// Entry points: create_work_area, binarise_into_work_area,
//   set_analysis_window, work_area_image, estimate_skew, free_work_area,
//   ProgressReport.
//
// The rotation of the analysis window, the export of the work image and
// the row helpers, which the estimate does not use, are in WorkImageTools.

#include "SkewEstimator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DibHeader.h"
#include "LineSkew.h"
#include "RowPool.h"
#include "SegmentAnalysis.h"
#include "ToBinaryDIB.h"

extern "C" {
// estimate_skew refills this block and the globals below from the work area and its arguments
// whenever there is an image, so they describe the latest estimate and serve one at a time. Words
// 0 to 3 are the window's left, right, top and bottom.
__attribute__((visibility("default"))) BYTE prmdata[kSkewParameterBytes];
__attribute__((visibility("default"))) HGLOBAL hOcrWork = nullptr;
__attribute__((visibility("default"))) HGLOBAL hOcrWork2 = nullptr;
__attribute__((visibility("default"))) HWND hwndAppInf = nullptr;
__attribute__((visibility("default"))) HGLOBAL hCommon = nullptr;
__attribute__((visibility("default"))) WORD wxResolution = 0;
__attribute__((visibility("default"))) WORD wyResolution = 0;
__attribute__((visibility("default"))) WORD wCurStatusRate = 0;
__attribute__((visibility("default"))) double vsin = 0;
__attribute__((visibility("default"))) double vcos = 0;
__attribute__((visibility("default"))) int nxOffset = 0;
__attribute__((visibility("default"))) int nyOffset = 0;
__attribute__((visibility("default"))) WORD wxSgmStart = 0;
__attribute__((visibility("default"))) WORD wxSgmEnd = 0;
__attribute__((visibility("default"))) WORD wySgmStart = 0;
__attribute__((visibility("default"))) WORD wySgmEnd = 0;

__attribute__((visibility("default"))) void ProgressReport(int percent) {
    DrainMessageQueue();
    post_skew_progress(percent);
}
}

namespace {

constexpr UINT kProgressMessage = 1280;
constexpr WPARAM kImportProgressParam = 14;
constexpr uint32_t kMaxWorkSide = 0xFFFF;

// The handle itself is taken as the block's address, with no GlobalLock, so the code here relies
// on the two being equal even for movable blocks.
SkewWorkArea *area_of(HGLOBAL work_area) { return static_cast<SkewWorkArea *>(work_area); }

SkewImageRecord *record_of(HGLOBAL work_area) {
    return work_area ? static_cast<SkewImageRecord *>(area_of(work_area)->hImageRecord) : nullptr;
}

// Unlike record_of, this has no null test: callers check the work area first.
WORD *parameter_words(HGLOBAL work_area) { return static_cast<WORD *>(area_of(work_area)->hParameters); }

// Pixels per metre times 0.0254, in integers. The added 50 lifts values just short of a whole dpi:
// 11811 gives 2999994 + 50, so 300 and not 299. Negative input becomes 0.
WORD dpi_of(LONG pels_per_metre) {
    const int64_t dpi = (int64_t(pels_per_metre) * 254 + 50) / 10000;
    return static_cast<WORD>(std::clamp<int64_t>(dpi, 0, 0xFFFF));
}

// Copies a checked 1-bit bitmap into the work image, top-down, black as a
// set bit.
bool import_binary(HGLOBAL dib, const DibLayout &layout, SkewImageRecord &record) {
    // The copy below reads source lines from the last to the first, which only suits a bottom-up
    // bitmap, so a height of zero or less is refused.
    if (layout.bit_count != 1 || layout.compression != BI_RGB || layout.height <= 0) return false;
    if (layout.width > kMaxWorkSide || layout.height > kMaxWorkSide) return false;
    const auto width = static_cast<uint32_t>(layout.width);
    const auto height = static_cast<uint32_t>(layout.height);
    // Whole 16-bit words per line: 16 pixels take 2 bytes, 17 take 4. The widest line, 65535
    // pixels, takes 8192, which fits wStride.
    const uint32_t stride = ((width + 15) >> 3) & ~1u;
    const uint64_t size = uint64_t(stride) * height;
    // Every byte is written below: the block is not zeroed first.
    HGLOBAL bits = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!bits) return false;
    const BYTE *source = static_cast<const BYTE *>(GlobalLock(dib));
    const BYTE *entry0 = source + layout.header_size;
    // A black entry 0 means that clear bits are ink, the reverse of the work image, so the bits
    // are flipped. Bitmaps from the binarisation take this path; without a palette the bits are
    // kept as they are.
    const bool invert = layout.colours >= 1 && entry0[0] == 0 && entry0[1] == 0 && entry0[2] == 0;
    BYTE *target = static_cast<BYTE *>(GlobalLock(bits));
    // Bits past the width would read as ink after inverting; they are cleared.
    const uint32_t full_bytes = width >> 3;
    // Keeps the pixels of a last, partly filled byte: width 13 leaves 5, giving 0xF8. For a width
    // divisible by 8 the mask is 0, and the copy never uses it.
    const BYTE tail_mask = BYTE(0xFF00u >> (width & 7));
    const BYTE flip = invert ? 0xFF : 0x00;
    const uint32_t used = full_bytes + ((width & 7) ? 1 : 0);
    // Lines are independent: they are copied on the worker pool, and the
    // progress of the lines done goes out afterwards, in order.
    auto copy_lines = [&](long first, long end) {
        for (long y = first; y < end; ++y) {
            const BYTE *from = source + layout.bits_offset + uint64_t(height - 1 - uint32_t(y)) * layout.stride;
            BYTE *to = target + uint64_t(y) * stride;
            for (uint32_t i = 0; i < full_bytes; ++i) to[i] = BYTE(from[i] ^ flip);
            if (width & 7) to[full_bytes] = BYTE((from[full_bytes] ^ flip) & tail_mask);
            // The padding must be cleared here because the block came unzeroed.
            std::memset(to + used, 0, stride - used);
        }
    };
    // The row function is a plain pointer, so the closure travels as the context. It refers to
    // locals and both locked blocks, so all lines must be done before the unlocking below.
    RunRows(long(height), long(size) * 8,
            [](void *context, long first, long end) { (*static_cast<decltype(copy_lines) *>(context))(first, end); },
            &copy_lines);
    int posted = -1;
    for (uint32_t y = 0; y < height; ++y) {
        const int percent = static_cast<int>(uint64_t(y + 1) * 100 / height);
        // Each percentage goes out once, however many lines share it: 1000 lines give 101
        // messages, 3 lines give 33, 66 and 100.
        if (percent != posted) {
            PostMessage(hwndAppInf, kProgressMessage, kImportProgressParam, percent);
            posted = percent;
        }
    }
    GlobalUnlock(dib);
    GlobalUnlock(bits);
    // The old image goes only once the new one is complete, so an import that fails earlier leaves
    // the previous bits and sizes in place.
    if (record.hBits) GlobalFree(record.hBits);
    record.hBits = bits;
    record.wStride = static_cast<WORD>(stride);
    record.wWidth = static_cast<WORD>(width);
    record.wHeight = static_cast<WORD>(height);
    record.dwBufferSize = static_cast<DWORD>(size);
    return true;
}

// Tests the whole palette, whether or not pixels use an entry: one tinted entry sends the page to
// the colour conversion, and so does having no palette.
bool palette_is_grey(HGLOBAL dib, const DibLayout &layout) {
    if (layout.colours == 0) return false;
    const BYTE *palette = static_cast<const BYTE *>(dib) + layout.header_size;
    for (uint64_t i = 0; i < layout.colours; ++i) {
        const BYTE *e = palette + i * layout.palette_entry;
        if (e[0] != e[1] || e[1] != e[2]) return false;
    }
    return true;
}

}  // namespace

// All or nothing: the caller's handle is cleared first and set only when every block exists.
bool create_work_area(HGLOBAL *work_area, int *error) {
    if (work_area) *work_area = nullptr;
    HGLOBAL area = GlobalAlloc(GHND, sizeof(SkewWorkArea));
    bool ok = area != nullptr;
    if (ok) {
        SkewWorkArea *a = area_of(area);
        a->hParameters = GlobalAlloc(GHND, kSkewParameterBytes);
        // Zeroing matters here: a null hBits tells import_binary and free_work_area that there is
        // no image to free.
        a->hImageRecord = GlobalAlloc(GHND, sizeof(SkewImageRecord));
        a->hSegments = GlobalAlloc(GHND, size_t(kSkewSegmentCapacity) * 16);
        a->hScratch = GlobalAlloc(GMEM_MOVEABLE, kSkewScratchBytes);
        a->hScratch2 = GlobalAlloc(GMEM_MOVEABLE, kSkewScratch2Bytes);
        ok = a->hParameters && a->hImageRecord && a->hSegments && a->hScratch && a->hScratch2;
        if (ok) SegmentTable(static_cast<WORD *>(a->hSegments), kSkewSegmentCapacity).Clear();
    }
    // A null work_area ends here too, since nobody could own the new area. free_work_area accepts
    // a null or partly filled one.
    if (!ok || !work_area) {
        free_work_area(area);
        if (error) *error = kSkewOutOfMemory;
        return false;
    }
    *work_area = area;
    return true;
}

// Frees from the inside out, because each block holds the handles of the next: image bits, record,
// the other blocks, then the area. hSource is left alone, as it is the caller's bitmap.
void free_work_area(HGLOBAL work_area) {
    if (!work_area) return;
    SkewWorkArea *a = area_of(work_area);
    if (a->hImageRecord) {
        auto *record = static_cast<SkewImageRecord *>(a->hImageRecord);
        if (record->hBits) GlobalFree(record->hBits);
        GlobalFree(a->hImageRecord);
    }
    for (HGLOBAL h : {a->hSegments, a->hParameters, a->hScratch, a->hScratch2})
        if (h) GlobalFree(h);
    GlobalFree(work_area);
}

// A 1-bit bitmap is imported directly; other accepted depths are first converted to a temporary
// 1-bit bitmap, which is imported the same way and then freed.
bool binarise_into_work_area(HGLOBAL bitmap, HGLOBAL work_area) {
    SkewImageRecord *record = record_of(work_area);
    if (!record) return false;
    DibLayout layout;
    if (!DibCheckLayout(bitmap, layout)) return false;
    const auto *header = static_cast<const BITMAPINFOHEADER *>(bitmap);
    const bool info_kind = DibIsInfoKind(header);
    // Headers of the other kind yield a resolution of 0.
    const WORD xdpi = info_kind ? dpi_of(header->biXPelsPerMeter) : 0;
    const WORD ydpi = info_kind ? dpi_of(header->biYPelsPerMeter) : 0;
    record->wKind = 1;
    parameter_words(work_area)[4] = 0;
    // The work image's fields are 16-bit: a larger page cannot be analysed.
    if (layout.width > kMaxWorkSide || layout.height > kMaxWorkSide || layout.height < 0) return false;
    bool ok = false;
    switch (layout.bit_count) {
    case 1:
        ok = import_binary(bitmap, layout, *record);
        break;
    case 4:
    case 8:
    case 24: {
        // Only the handle is noted; the bitmap is neither copied nor owned.
        record->hSource = bitmap;
        record->wxResolution = xdpi;
        record->wyResolution = ydpi;
        record->wKind = 3;
        int error = 0;
        HGLOBAL binary = palette_is_grey(bitmap, layout) ? DIBToBinaryGrey(bitmap, nullptr, hwndAppInf, &error)
                                                         : DIBToBinaryColor(bitmap, nullptr, hwndAppInf, &error);
        if (!binary) return false;
        DibLayout binary_layout;
        ok = DibCheckLayout(binary, binary_layout) && import_binary(binary, binary_layout, *record);
        GlobalFree(binary);
        break;
    }
    default: return false;
    }
    if (!ok) return false;
    record->wxResolution = xdpi;
    record->wyResolution = ydpi;
    return true;
}

// Stores the bounds unchecked; estimate_skew clamps them, so the window may be set before or after
// the image is made.
void set_analysis_window(HGLOBAL work_area, WORD left, WORD right, WORD top, WORD bottom) {
    if (!work_area) return;
    WORD *words = parameter_words(work_area);
    words[0] = left;
    words[1] = right;
    words[2] = top;
    words[3] = bottom;
}

// The copy shares hBits with the work area, so that handle is valid only until the next successful
// import or free_work_area.
SkewImageRecord work_area_image(HGLOBAL work_area) {
    SkewImageRecord *record = record_of(work_area);
    return record ? *record : SkewImageRecord{};
}

// Tries the segments first and falls back to line detection. Without an image the answer is 0
// tenths, still with true.
bool estimate_skew(HGLOBAL work_area, int16_t *tenths, HWND window, int *error) {
    if (error) *error = 0;
    int16_t result = 0;
    SkewImageRecord *record = record_of(work_area);
    if (record && record->hBits && record->wWidth && record->wHeight) {
        SkewWorkArea *a = area_of(work_area);
        std::memcpy(prmdata, a->hParameters, kSkewParameterBytes);
        wxResolution = record->wxResolution;
        wyResolution = record->wyResolution;
        hOcrWork = a->hScratch;
        hOcrWork2 = a->hScratch2;
        hwndAppInf = window;

        // The window comes from the caller: it is clamped to the image.
        WORD window_words[4];
        std::memcpy(window_words, prmdata, sizeof window_words);
        SkewBitmap image{};
        image.bits = static_cast<const BYTE *>(record->hBits);
        image.stride = record->wStride;
        image.width = record->wWidth;
        image.height = record->wHeight;
        image.xdpi = record->wxResolution;
        image.ydpi = record->wyResolution;
        // Right is clamped before left, and left against right, so the window never turns empty:
        // for width 1000, bounds 1200 to 5000 become 999 to 999. The nonzero sizes tested above
        // keep the subtraction from wrapping.
        image.right = std::min<uint32_t>(window_words[1], image.width - 1);
        image.left = std::min<uint32_t>(window_words[0], image.right);
        image.bottom = std::min<uint32_t>(window_words[3], image.height - 1);
        image.top = std::min<uint32_t>(window_words[2], image.bottom);
        wxSgmStart = WORD(image.left);
        wxSgmEnd = WORD(image.right);
        wySgmStart = WORD(image.top);
        wySgmEnd = WORD(image.bottom);

        SegmentTable table(static_cast<WORD *>(a->hSegments), kSkewSegmentCapacity);
        const int16_t v = analyse_segments(image, table, static_cast<BYTE *>(hOcrWork2), GlobalSize(hOcrWork2));
        if (v == kNoSkewEstimate) {
            const double dpi = wxResolution;
            int32_t hundredths = 0;
            // The fallback covers the whole image, not the window. Its lengths scale with the
            // horizontal resolution: 300 dpi gives 1200 and 36 pixels.
            detect_line_skew(image.bits, image.width, image.height, image.stride, static_cast<uint32_t>(4 * dpi), 1,
                             static_cast<uint32_t>(0.12 * dpi), 4, &hundredths);
            // Hundredths become tenths with the sign turned, and the division drops the remainder:
            // 137 gives -13.
            result = static_cast<int16_t>(-(hundredths / 10));
        } else {
            result = v;
        }
        // A tilt of a tenth of a degree either way counts as straight.
        if (result >= -1 && result <= 1) result = 0;
    }
    if (tenths) *tenths = result;
    return true;
}
