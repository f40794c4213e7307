// WorkImageTools.cpp - rotation of the work image's analysis window
// (through the temporary block hCommon), export of the work image as a
// 1-bit bitmap, and the row and column edits.
//
// Entry points: see WorkImageTools.h.

#include "WorkImageTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DibHeader.h"

namespace {

// Works on packed images of one bit a pixel, a set bit meaning black. Each public function passes
// its image through usable before touching a pixel, and the clamps and bit offsets that follow
// rely on what that check guarantees. Rotation takes a snapshot of the window into the shared
// block hCommon and writes the turned pixels back into the image, while export copies whole rows
// into a new block and leaves the image as it was. The row and column edits change the image in
// place.
constexpr UINT kProgressMessage = 1280;
constexpr WPARAM kRotationProgressParam = 22;

BYTE *row_of(const SkewImageRecord &image, uint32_t y) {
    return static_cast<BYTE *>(image.hBits) + uint64_t(y) * image.wStride;
}

// Callers clamp to width - 1 and height - 1, which would wrap round if either were zero. A row
// must hold the width in bits and the block all of its rows, so that a clamped coordinate stays
// inside the memory.
bool usable(const SkewImageRecord &image) {
    return image.hBits && image.wWidth && image.wHeight && uint64_t(image.wStride) * 8 >= image.wWidth &&
           GlobalSize(image.hBits) >= uint64_t(image.wStride) * image.wHeight;
}

// The leftmost pixel is the high bit of its byte: x = 10 lies in byte 1 under mask 0x20.
bool get(const BYTE *row, uint32_t x) { return (row[x >> 3] & (0x80u >> (x & 7))) != 0; }
void put(BYTE *row, uint32_t x, bool on) {
    if (on)
        row[x >> 3] |= BYTE(0x80u >> (x & 7));
    else
        row[x >> 3] &= BYTE(~(0x80u >> (x & 7)));
}

}  // namespace

bool rotate_work_window(HGLOBAL work_area, int tenths) {
    if (!work_area) return false;
    const SkewImageRecord image = work_area_image(work_area);
    if (!usable(image)) return false;
    const auto *words = static_cast<const WORD *>(static_cast<SkewWorkArea *>(work_area)->hParameters);
    // The words hold left, right, top and bottom. The far edge is clamped to the image first and
    // the near edge to the far one, so w and h are at least 1 even for a reversed window.
    const uint32_t right = std::min<uint32_t>(words[1], image.wWidth - 1u);
    const uint32_t left = std::min<uint32_t>(words[0], right);
    const uint32_t bottom = std::min<uint32_t>(words[3], image.wHeight - 1u);
    const uint32_t top = std::min<uint32_t>(words[2], bottom);
    const uint32_t w = right - left + 1, h = bottom - top + 1;

    const double angle = tenths * 0.017453292519444445 / 10;
    vsin = std::sin(angle);
    vcos = std::cos(angle);
    nxOffset = static_cast<int>((left + right) / 2);
    nyOffset = static_cast<int>((top + bottom) / 2);

    // The window's content as it was, one bit a pixel.
    const uint64_t copy_stride = (uint64_t(w) + 7) / 8;
    hCommon = GlobalAlloc(GHND, copy_stride * h);
    if (!hCommon) return false;
    BYTE *copy = static_cast<BYTE *>(GlobalLock(hCommon));
    // The loop below overwrites the image as it goes, so sources must come from this copy;
    // otherwise later pixels would pick up ones already turned.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) put(copy + y * copy_stride, x, get(row_of(image, top + y), left + x));

    int posted = -1;
    for (uint32_t y = top; y <= bottom; ++y) {
        BYTE *row = row_of(image, y);
        const double dy = double(y) - nyOffset;
        for (uint32_t x = left; x <= right; ++x) {
            const double dx = double(x) - nxOffset;
            // Maps each target pixel back to its source, so the turned window has no holes. At 900
            // tenths the pixel 10 rows above the centre takes the one 10 columns left of it: a
            // clockwise quarter turn.
            const int64_t sx = nxOffset + std::lround(dx * vcos + dy * vsin);
            const int64_t sy = nyOffset + std::lround(-dx * vsin + dy * vcos);
            const bool inside = sx >= int64_t(left) && sx <= int64_t(right) && sy >= int64_t(top) && sy <= int64_t(bottom);
            put(row, x, inside && get(copy + uint64_t(sy - top) * copy_stride, uint32_t(sx - left)));
        }
        const int percent = static_cast<int>(uint64_t(y - top + 1) * 100 / h);
        // Posts only when the whole percentage changes: a window of 1000 rows sends about one
        // message for every ten rows.
        if (percent != posted) {
            PostMessage(hwndAppInf, kProgressMessage, kRotationProgressParam, percent);
            posted = percent;
        }
    }
    GlobalUnlock(hCommon);
    GlobalFree(hCommon);
    hCommon = nullptr;
    return true;
}

HGLOBAL export_work_image(HGLOBAL work_area) {
    const SkewImageRecord image = work_area_image(work_area);
    if (!usable(image)) return nullptr;
    const uint64_t stride = DibStride(image.wWidth, 1);
    const uint64_t head = sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD);
    HGLOBAL dib = GlobalAlloc(GHND, head + stride * image.wHeight);
    if (!dib) return nullptr;
    BYTE *block = static_cast<BYTE *>(GlobalLock(dib));
    BITMAPINFOHEADER header = DibMakeInfoHeader(image.wWidth, image.wHeight, 1);
    header.biSizeImage = static_cast<DWORD>(stride * image.wHeight);
    // Dots per inch to dots per metre, multiplying first to keep the precision: 300 gives 3000000
    // / 254 = 11811.
    header.biXPelsPerMeter = LONG(image.wxResolution) * 10000 / 254;
    header.biYPelsPerMeter = LONG(image.wyResolution) * 10000 / 254;
    header.biClrUsed = 2;
    std::memcpy(block, &header, sizeof header);
    // White comes first because a set bit is black in the work image, so the rows can be copied
    // without inverting them.
    const RGBQUAD palette[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
    std::memcpy(block + sizeof header, palette, sizeof palette);
    // The two strides may differ; the shorter one keeps both source and target in bounds, and GHND
    // has already zeroed any bytes not copied.
    const uint64_t copy = std::min<uint64_t>(stride, image.wStride);
    // Rows are stored bottom-up: image row 0 goes to the last row of the block.
    for (uint32_t y = 0; y < image.wHeight; ++y)
        std::memcpy(block + head + uint64_t(image.wHeight - 1 - y) * stride, row_of(image, y), copy);
    GlobalUnlock(dib);
    return dib;
}

uint32_t work_row_runs(const SkewImageRecord &image, uint32_t y, uint32_t x0, uint32_t x1, WorkRun *runs,
                       uint32_t max_runs) {
    if (!usable(image) || !runs || y >= image.wHeight) return 0;
    x1 = std::min<uint32_t>(x1, image.wWidth - 1u);
    if (x0 > x1) return 0;
    const BYTE *row = row_of(image, y);
    uint32_t count = 0;
    for (uint32_t x = x0; x <= x1 && count < max_runs;) {
        if (!get(row, x)) {
            ++x;
            continue;
        }
        const uint32_t start = x;
        while (x <= x1 && get(row, x)) ++x;
        // The inner loop stops one past the run, hence x - 1: black pixels 3 to 5 give {3, 5}. A
        // run crossing x0 or x1 is cut there.
        runs[count++] = WorkRun{WORD(start), WORD(x - 1)};
    }
    return count;
}

// Does nothing when y0 lies below the clamped y1 or the column is outside the image.
void work_set_column(const SkewImageRecord &image, uint32_t x, uint32_t y0, uint32_t y1) {
    if (!usable(image) || x >= image.wWidth) return;
    y1 = std::min<uint32_t>(y1, image.wHeight - 1u);
    for (uint32_t y = y0; y <= y1; ++y) put(row_of(image, y), x, true);
}

void work_clear_span(const SkewImageRecord &image, uint32_t y, uint32_t x0, uint32_t x1) {
    if (!usable(image) || y >= image.wHeight) return;
    x1 = std::min<uint32_t>(x1, image.wWidth - 1u);
    BYTE *row = row_of(image, y);
    for (uint32_t x = x0; x <= x1; ++x) put(row, x, false);
}
