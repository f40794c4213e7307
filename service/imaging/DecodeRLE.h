// DecodeRLE.h - CDIBImage, the root of the service's image classes, and
// CDecodeRLE, which expands bitmaps compressed with the BMP run-length
// encodings (RLE8, RLE4) into uncompressed copies.
//
// Entry points: CDecodeRLE::DecodeRLE8, DecodeRLE4, DecodeBitmap.
#ifndef KV_SERVICE_IMAGING_DECODE_RLE_H
#define KV_SERVICE_IMAGING_DECODE_RLE_H

#include <cstdint>

#include "DibHeader.h"

class CDIBImage {
public:
    virtual ~CDIBImage() = default;
};

class CDecodeRLE : public CDIBImage {
public:
    // Decode a stream into bottom-up lines of `stride` bytes (zeroed by the
    // caller). False when the stream writes past a line's end or the last
    // line, or ends before its end-of-bitmap code; what lies inside the
    // bitmap is written either way.
    static bool DecodeRLE8(const BYTE *stream, uint64_t length, BYTE *bits, uint32_t width, uint32_t height,
                           uint64_t stride);
    static bool DecodeRLE4(const BYTE *stream, uint64_t length, BYTE *bits, uint32_t width, uint32_t height,
                           uint64_t stride);

    // A new uncompressed bitmap with the same header (compression cleared,
    // image size set) and palette; NULL when the stream is bad or memory
    // runs out. The layout must come from DibCheckLayout on `dib`.
    HGLOBAL DecodeBitmap(HGLOBAL dib, const DibLayout &layout);
};

#endif
