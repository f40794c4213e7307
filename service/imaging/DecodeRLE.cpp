// DecodeRLE.cpp - the BMP run-length decodings. Both encodings share the
// escapes after a zero count: 0 end of line, 1 end of bitmap, 2 delta
// (right, up), 3 or more an absolute run padded to a 16-bit boundary.
//
// Entry points: CDecodeRLE::DecodeRLE8, DecodeRLE4, DecodeBitmap.

#include "DecodeRLE.h"

#include <cstring>

namespace {

// Writes pixels of one depth into the bitmap, refusing any outside it.
struct PixelSink {
    BYTE *bits;
    uint32_t width;
    uint32_t height;
    uint64_t stride;
    bool nibbles;
    uint64_t x = 0;
    uint64_t y = 0;

    bool put(BYTE value) {
        if (x >= width || y >= height) return false;
        BYTE *line = bits + y * stride;
        if (nibbles) {
            BYTE &byte = line[x >> 1];
            byte = (x & 1) ? BYTE((byte & 0xF0) | (value & 0x0F)) : BYTE((byte & 0x0F) | (value << 4));
        } else {
            line[x] = value;
        }
        ++x;
        return true;
    }
};

bool decode(const BYTE *s, uint64_t length, PixelSink sink) {
    if (!s || !sink.bits) return false;
    uint64_t pos = 0;
    // Every code takes at least two bytes, so the stream length bounds the loop.
    while (pos + 2 <= length) {
        const BYTE count = s[pos];
        const BYTE value = s[pos + 1];
        pos += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i) {
                const BYTE pixel = sink.nibbles ? BYTE((i & 1) ? (value & 0x0F) : (value >> 4)) : value;
                if (!sink.put(pixel)) return false;
            }
            continue;
        }
        switch (value) {
        case 0:
            sink.x = 0;
            ++sink.y;
            break;
        case 1:
            return true;
        case 2: {
            if (pos + 2 > length) return false;
            sink.x += s[pos];
            sink.y += s[pos + 1];
            pos += 2;
            if (sink.x > sink.width || sink.y > sink.height) return false;
            break;
        }
        default: {
            const uint64_t bytes = sink.nibbles ? (uint64_t(value) + 1) / 2 : value;
            if (pos + bytes > length) return false;
            for (unsigned i = 0; i < value; ++i) {
                const BYTE pixel =
                    sink.nibbles ? BYTE((i & 1) ? (s[pos + i / 2] & 0x0F) : (s[pos + i / 2] >> 4)) : s[pos + i];
                if (!sink.put(pixel)) return false;
            }
            pos += bytes + (bytes & 1);
            break;
        }
        }
    }
    return false;  // the stream ended without its end-of-bitmap code
}

}  // namespace

bool CDecodeRLE::DecodeRLE8(const BYTE *stream, uint64_t length, BYTE *bits, uint32_t width, uint32_t height,
                            uint64_t stride) {
    if (stride < width) return false;
    return decode(stream, length, PixelSink{bits, width, height, stride, false});
}

bool CDecodeRLE::DecodeRLE4(const BYTE *stream, uint64_t length, BYTE *bits, uint32_t width, uint32_t height,
                            uint64_t stride) {
    if (stride < (uint64_t(width) + 1) / 2) return false;
    return decode(stream, length, PixelSink{bits, width, height, stride, true});
}

HGLOBAL CDecodeRLE::DecodeBitmap(HGLOBAL dib, const DibLayout &layout) {
    const bool rle8 = layout.compression == BI_RLE8 && layout.bit_count == 8;
    const bool rle4 = layout.compression == BI_RLE4 && layout.bit_count == 4;
    // Run-length bitmaps are bottom-up by definition; an info header is
    // needed to clear the compression field.
    if ((!rle8 && !rle4) || layout.height <= 0 || layout.header_size < sizeof(BITMAPINFOHEADER)) return nullptr;
    if (layout.width > 0xFFFFFFFFll || layout.height > 0xFFFFFFFFll) return nullptr;
    const uint64_t image = uint64_t(layout.height) * layout.stride;
    const uint64_t total = layout.bits_offset + image;
    HGLOBAL out = GlobalAlloc(GHND, total);
    if (!out) return nullptr;
    BYTE *target = static_cast<BYTE *>(GlobalLock(out));
    const BYTE *source = static_cast<const BYTE *>(GlobalLock(dib));
    std::memcpy(target, source, layout.bits_offset);
    auto *header = reinterpret_cast<BITMAPINFOHEADER *>(target);
    header->biCompression = BI_RGB;
    header->biSizeImage = static_cast<DWORD>(image);
    const BYTE *stream = source + layout.bits_offset;
    BYTE *bits = target + layout.bits_offset;
    const auto width = static_cast<uint32_t>(layout.width);
    const auto height = static_cast<uint32_t>(layout.height);
    const bool ok = rle8 ? DecodeRLE8(stream, layout.image_bytes, bits, width, height, layout.stride)
                         : DecodeRLE4(stream, layout.image_bytes, bits, width, height, layout.stride);
    GlobalUnlock(dib);
    GlobalUnlock(out);
    if (!ok) {
        GlobalFree(out);
        return nullptr;
    }
    return out;
}
