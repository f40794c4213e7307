// DibHeader.cpp - the header accessors of the four bitmap header kinds and
// the layout check of a bitmap block.
//
// Entry points: see DibHeader.h.

#include "DibHeader.h"

#include <cstdlib>
#include <initializer_list>

namespace {

// Both header kinds begin with their 32-bit size, so biSize can be read through this cast before
// the kind is known.
const BITMAPINFOHEADER *info(const void *header) { return static_cast<const BITMAPINFOHEADER *>(header); }
const BITMAPCOREHEADER *core(const void *header) { return static_cast<const BITMAPCOREHEADER *>(header); }

// Depths above 8 hold colours directly in the pixels and so get no palette by default.
DWORD colours_of_bit_count(WORD bits) {
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

}  // namespace

bool DibIsInfoKind(const void *header) {
    const DWORD size = info(header)->biSize;
    return size == 40 || size == 108 || size == 124;
}

LONG DibWidth(const void *header) {
    return DibIsInfoKind(header) ? info(header)->biWidth : static_cast<LONG>(core(header)->bcWidth);
}

LONG DibHeight(const void *header) {
    return DibIsInfoKind(header) ? info(header)->biHeight : static_cast<LONG>(core(header)->bcHeight);
}

WORD DibBitCount(const void *header) {
    return DibIsInfoKind(header) ? info(header)->biBitCount : core(header)->bcBitCount;
}

// A non-zero biClrUsed overrides the count implied by the depth, even at 24 bits; the core kind
// has no such field.
DWORD DibNumColors(const void *header) {
    if (DibIsInfoKind(header) && info(header)->biClrUsed != 0) return info(header)->biClrUsed;
    return colours_of_bit_count(DibBitCount(header));
}

// Info palettes use 4-byte entries and core palettes 3-byte ones: 256 colours take 1024 or 768
// bytes.
DWORD DibPaletteSize(const void *header) {
    return DibNumColors(header) * (DibIsInfoKind(header) ? 4u : 3u);
}

// The pixels follow header and palette directly: an 8-bit bitmap with a 40-byte header and a full
// palette has them at byte 1064.
BYTE *DibFindBits(void *header) {
    return static_cast<BYTE *>(header) + info(header)->biSize + DibPaletteSize(header);
}

// Rounds the bits up to whole 32-bit words: 10 pixels of 1 bit take 4 bytes, 100 pixels of 24 bits
// take 300.
uint64_t DibStride(uint64_t width, uint64_t bits) { return 4 * ((width * bits + 31) / 32); }

uint64_t DibTotalSize(const void *header) {
    // Absolute values are used because a top-down bitmap stores a negative height.
    const uint64_t width = static_cast<uint64_t>(std::llabs(DibWidth(header)));
    const uint64_t height = static_cast<uint64_t>(std::llabs(DibHeight(header)));
    return uint64_t(info(header)->biSize) + DibPaletteSize(header) + height * DibStride(width, DibBitCount(header));
}

DWORD DibCompression(const void *header) { return DibIsInfoKind(header) ? info(header)->biCompression : BI_RGB; }

BITMAPINFOHEADER DibMakeInfoHeader(LONG width, LONG height, WORD bit_count) {
    WORD bits = 24;
    // Takes the first depth that is large enough: 2 becomes 4. Anything above 24, such as 32,
    // matches none and keeps the initial 24.
    for (WORD step : {1, 4, 8, 16, 24}) {
        if (bit_count <= step) {
            bits = step;
            break;
        }
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biCompression = BI_RGB;
    return header;
}

bool DibCheckLayout(HGLOBAL dib, DibLayout &layout) {
    // Cleared first so that no values of an earlier bitmap survive. A later refusal can still
    // leave it partly filled, so only the return value tells whether it may be used.
    layout = DibLayout{};
    if (!dib) return false;
    const uint64_t block = GlobalSize(dib);
    layout.block_size = block;
    // The core kind's fields end at byte 12; anything shorter cannot even
    // be read, and a size field below 12 would put the palette over them.
    if (block < sizeof(BITMAPCOREHEADER)) return false;
    const BYTE *base = static_cast<const BYTE *>(dib);
    const DWORD size_field = info(base)->biSize;
    if (size_field < sizeof(BITMAPCOREHEADER) || size_field > block) return false;
    if (DibIsInfoKind(base) && block < sizeof(BITMAPINFOHEADER)) return false;
    layout.header_size = size_field;
    layout.width = DibWidth(base);
    layout.height = DibHeight(base);
    layout.bit_count = DibBitCount(base);
    layout.compression = DibCompression(base);
    layout.colours = DibNumColors(base);
    layout.palette_entry = DibIsInfoKind(base) ? 4 : 3;
    // The product is formed in 64 bits, so even the largest biClrUsed cannot wrap round to a small
    // palette that would pass the check below.
    layout.palette_bytes = layout.colours * layout.palette_entry;
    layout.bits_offset = layout.header_size + layout.palette_bytes;
    if (layout.width <= 0 || layout.height == 0) return false;
    // With the width check above, this guarantees a stride of at least 4, so the division by it
    // further down cannot be by zero.
    if (layout.bit_count == 0 || layout.bit_count > 32) return false;
    // Must come before `room` is computed: the subtraction is unsigned and would wrap to a huge
    // value.
    if (layout.bits_offset > block) return false;
    // The height is already widened to 64 bits, so negating even the lowest 32-bit value is exact.
    const uint64_t rows = static_cast<uint64_t>(layout.height < 0 ? -layout.height : layout.height);
    layout.stride = DibStride(static_cast<uint64_t>(layout.width), layout.bit_count);
    const uint64_t room = block - layout.bits_offset;
    if (layout.compression == BI_RLE8 || layout.compression == BI_RLE4) {
        // The stream is as long as the header says, or the rest of the block
        // when it says 0; never longer than what the block holds.
        const uint64_t stream = info(base)->biSizeImage;
        if (stream > room) return false;
        layout.image_bytes = stream ? stream : room;
        return true;
    }
    // Dividing the room avoids a product of rows and stride that could overflow; once this passes,
    // the product below fits in the block.
    if (rows > room / layout.stride) return false;
    layout.image_bytes = rows * layout.stride;
    return true;
}
