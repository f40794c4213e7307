// DibHeader.h - device-independent bitmap headers as they lie in a movable
// block (BMP layout without the file header, bottom line first, lines padded
// to 4 bytes) and the accessors that read the four header kinds.
//
// Entry points: DibWidth, DibHeight, DibBitCount, DibNumColors,
//   DibPaletteSize, DibFindBits, DibTotalSize, DibCompression, DibStride,
//   DibMakeInfoHeader, DibCheckLayout (the size check every reader of a
//   bitmap that came from elsewhere goes through).
#ifndef KV_SERVICE_IMAGING_DIB_HEADER_H
#define KV_SERVICE_IMAGING_DIB_HEADER_H

#include <cstddef>
#include <cstdint>

#include "windows.h"

struct BITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

static_assert(sizeof(BITMAPCOREHEADER) == 12);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(offsetof(BITMAPINFOHEADER, biBitCount) == 14);
static_assert(offsetof(BITMAPINFOHEADER, biCompression) == 16);
static_assert(offsetof(BITMAPINFOHEADER, biXPelsPerMeter) == 24);
static_assert(offsetof(BITMAPINFOHEADER, biClrUsed) == 32);
static_assert(sizeof(RGBQUAD) == 4);

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;

// Header sizes that carry the info layout; any other size is read as core.
bool DibIsInfoKind(const void *header);

LONG DibWidth(const void *header);
LONG DibHeight(const void *header);
WORD DibBitCount(const void *header);
DWORD DibNumColors(const void *header);
DWORD DibPaletteSize(const void *header);
BYTE *DibFindBits(void *header);
uint64_t DibTotalSize(const void *header);
DWORD DibCompression(const void *header);

// Bytes of one padded line: 4 × ((width × bits + 31) / 32).
uint64_t DibStride(uint64_t width, uint64_t bits);

// An empty info header; the bit count is rounded up to 1, 4, 8, 16 or 24.
BITMAPINFOHEADER DibMakeInfoHeader(LONG width, LONG height, WORD bit_count);

// Where the parts of a bitmap lie in its block, every size in 64 bits.
struct DibLayout {
    uint64_t header_size = 0;    // the header's own size field
    int64_t width = 0;
    int64_t height = 0;          // as stored (negative: top-down)
    uint32_t bit_count = 0;
    uint32_t compression = 0;
    uint64_t colours = 0;
    uint64_t palette_bytes = 0;
    uint64_t palette_entry = 4;  // 3 for the core kind
    uint64_t bits_offset = 0;
    uint64_t stride = 0;
    uint64_t image_bytes = 0;    // uncompressed: stride × |height|; RLE: the stream
    uint64_t block_size = 0;
};

// Reads the header of a movable block and checks that header, palette and
// pixel lines (or the compressed stream) lie inside the block. A bitmap
// from elsewhere is used only through a layout this accepted.
bool DibCheckLayout(HGLOBAL dib, DibLayout &layout);

#endif
