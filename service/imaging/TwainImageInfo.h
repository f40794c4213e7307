// TwainImageInfo.h - the TWAIN image description the service builds its
// bitmaps from: TW_FIX32 and TW_IMAGEINFO (width and length 64-bit here).
#ifndef KV_SERVICE_IMAGING_TWAIN_IMAGE_INFO_H
#define KV_SERVICE_IMAGING_TWAIN_IMAGE_INFO_H

#include <cstdint>

// TW_FIX32 is the request records' own; both cross library boundaries.
#include "TwkqRecords.h"

struct TW_IMAGEINFO {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    int64_t ImageWidth;
    int64_t ImageLength;
    int16_t SamplesPerPixel;
    int16_t BitsPerSample[8];
    int16_t BitsPerPixel;
    uint16_t Planar;
    int16_t PixelType;  // 0 black and white, 1 grey, 2 RGB
    uint16_t Compression;
};

#endif
