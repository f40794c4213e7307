// NativeImage.cpp - building, reading and freeing the service's bitmaps,
// and the in-place byte-order and line-order helpers.
//
// Entry points: see NativeImage.h.

#include "NativeImage.h"

#include <unistd.h>

#include <cmath>
#include <cstring>

#include "DibPalette.h"

namespace {

// Builds a bitmap as one global memory block (header, palette, pixel lines, 16 spare bytes) from
// an image description, and owns the handle to it. Create checks the description and makes header
// and palette alone; CreateWithBits runs Create first, then moves that head into a larger block
// with pixel room. Bits locks the block and must be paired with Unlock. Attach and Detach move
// ownership in and out, and the static helpers work on plain pixel memory without touching a
// bitmap object.
double fix32_value(TW_FIX32 value) { return value.Whole + value.Frac / 65536.0; }

uint32_t colours_of_bit_count(int bits) {
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

void free_bitmap(HGLOBAL &dib) {
    if (!dib) return;
    // Unwinds locks still held, such as those of Bits calls without an Unlock. The loop ends when
    // the flags read zero or GlobalUnlock reports that the block is no longer locked.
    while (GlobalFlags(dib) != 0 && GlobalUnlock(dib)) {
    }
    GlobalFree(dib);
    dib = nullptr;
}

}  // namespace

CNativeImage::CNativeImage() : TW_IMAGEINFO{} {
    ImageWidth = -1;
    ImageLength = -1;
}

CNativeImage::CNativeImage(const TW_IMAGEINFO &info) : TW_IMAGEINFO(info) {}

bool CNativeImage::Create(const TW_IMAGEINFO &info, int palette_kind, bool inverted) {
    static_cast<TW_IMAGEINFO &>(*this) = info;
    if (ImageWidth < 1 || ImageLength < 1) return false;
    // The header holds 32-bit width, height and image size: a description
    // beyond them cannot be made into a bitmap.
    const int64_t bits = BitsPerPixel;
    if (bits < 1 || bits > 32) return false;
    if (ImageWidth > 0x7FFFFFFF || ImageLength > 0x7FFFFFFF) return false;
    const uint64_t image_size = uint64_t(ImageLength) * DibStride(uint64_t(ImageWidth), uint64_t(bits));
    if (image_size > 0xFFFFFFF0u) return false;

    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = static_cast<LONG>(ImageWidth);
    header.biHeight = static_cast<LONG>(ImageLength);
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bits);
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(image_size);
    // Dots per inch become dots per metre, as an inch is 254/10000 m. The fraction of the
    // resolution is dropped first: 300.5 counts as 300, and 300 * 10000 / 254 gives 11811.
    header.biXPelsPerMeter = static_cast<LONG>(int64_t(std::trunc(fix32_value(XResolution))) * 10000 / 254);
    header.biYPelsPerMeter = static_cast<LONG>(int64_t(std::trunc(fix32_value(YResolution))) * 10000 / 254);
    const uint32_t colours = colours_of_bit_count(static_cast<int>(bits));
    header.biClrUsed = colours;

    // The earlier bitmap goes only after the description has passed every check, so a rejected
    // description leaves it in place.
    free_bitmap(m_hDib);
    m_dwImageSize = 0;
    m_hDib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + colours * 4 + 16);
    if (!m_hDib) return false;
    m_dwImageSize = header.biSizeImage;
    BYTE *block = static_cast<BYTE *>(GlobalLock(m_hDib));
    std::memcpy(block, &header, sizeof header);
    // A kind with more entries than the bit count has room for (256 greys
    // on a 1-bit bitmap) fills only the room there is.
    CDibPalette palette(block + sizeof header, colours);
    FillPaletteByKind(palette, palette_kind, inverted);
    GlobalUnlock(m_hDib);
    return true;
}

bool CNativeImage::CreateWithBits(const TW_IMAGEINFO &info, int palette_kind, bool inverted, bool zero_lines) {
    if (!Create(info, palette_kind, inverted)) return false;
    const uint64_t head = sizeof(BITMAPINFOHEADER) + uint64_t(DibPaletteSize(m_hDib));
    const uint64_t bytes = head + m_dwImageSize + 16;
    // A fresh block instead of a grown one: its pages are faulted in by
    // whoever writes them first (the threads that fill the lines), and a
    // caller that writes every line byte itself has nothing zeroed twice.
    HGLOBAL grown = GlobalAlloc(zero_lines ? GHND : GMEM_MOVEABLE, bytes);
    if (!grown) {
        Free();
        return false;
    }
    if (!zero_lines) AdviseLargePages(grown, bytes);
    // The handle itself serves as the block's address here and in ReadHeader, so both rely on an
    // allocator whose handles are pointers.
    std::memcpy(grown, m_hDib, head);
    if (!zero_lines) std::memset(static_cast<BYTE *>(grown) + head + m_dwImageSize, 0, 16);
    free_bitmap(m_hDib);
    m_hDib = grown;
    return true;
}

BYTE *CNativeImage::Bits() {
    if (!m_hDib) return nullptr;
    return DibFindBits(GlobalLock(m_hDib));
}

void CNativeImage::Unlock() {
    if (m_hDib) GlobalUnlock(m_hDib);
}

void CNativeImage::Free() {
    free_bitmap(m_hDib);
}

bool CNativeImage::ReadHeader(BITMAPINFOHEADER &out) const {
    out = BITMAPINFOHEADER{};
    if (!m_hDib || GlobalSize(m_hDib) < sizeof(BITMAPINFOHEADER)) return false;
    std::memcpy(&out, m_hDib, sizeof out);
    // A negative height counts by its magnitude, and is widened to 64 bits before the sign change
    // so that the lowest LONG does not overflow.
    if (out.biSizeImage == 0)
        out.biSizeImage = static_cast<DWORD>(uint64_t(out.biHeight < 0 ? -int64_t(out.biHeight) : out.biHeight) *
                                             DibStride(uint64_t(out.biWidth < 0 ? 0 : out.biWidth), out.biBitCount));
    if (out.biClrUsed == 0) out.biClrUsed = colours_of_bit_count(out.biBitCount);
    return true;
}

void CNativeImage::SwapRedBlue(BYTE *bytes, uint32_t bytes_per_line, uint32_t lines) {
    if (!bytes) return;
    // Bytes beyond the last whole triple stay as they are: a 32-byte line has 10 triples and 2
    // untouched bytes. A second call restores the original order.
    const uint32_t pixels = bytes_per_line / 3;
    for (uint32_t y = 0; y < lines; ++y) {
        BYTE *p = bytes + uint64_t(y) * bytes_per_line;
        for (uint32_t x = 0; x < pixels; ++x, p += 3) {
            const BYTE first = p[0];
            p[0] = p[2];
            p[2] = first;
        }
    }
}

bool CNativeImage::FlipLines(BYTE *bytes, uint32_t bytes_per_line, uint32_t lines) {
    if (!bytes || bytes_per_line == 0) return false;
    HGLOBAL temp = GlobalAlloc(GMEM_MOVEABLE, bytes_per_line);
    if (!temp) return false;
    BYTE *line = static_cast<BYTE *>(GlobalLock(temp));
    // Lines are swapped in pairs from both ends, so the middle one of an odd count stays: of 5
    // lines, 0 trades with 4 and 1 with 3.
    for (uint32_t k = 0; k < lines / 2; ++k) {
        BYTE *a = bytes + uint64_t(k) * bytes_per_line;
        BYTE *b = bytes + uint64_t(lines - 1 - k) * bytes_per_line;
        std::memcpy(line, a, bytes_per_line);
        std::memcpy(a, b, bytes_per_line);
        std::memcpy(b, line, bytes_per_line);
    }
    GlobalUnlock(temp);
    GlobalFree(temp);
    return true;
}

void CNativeImage::Attach(HGLOBAL dib) {
    // Without this test, attaching the block already held would free it and then keep the dead
    // handle.
    if (dib == m_hDib) return;
    free_bitmap(m_hDib);
    m_hDib = dib;
}

HGLOBAL CNativeImage::Detach() {
    HGLOBAL dib = m_hDib;
    m_hDib = nullptr;
    return dib;
}

CNativeImageEx::~CNativeImageEx() { Free(); }
