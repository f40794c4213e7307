// ImagingInterfaces.h - the surface of the first-generation library's
// imaging: the deskew object (ISkew) and the colour-reduction object
// (IColReduction) that callers hold across the library boundary, the image
// records they take, and the four exported C entry points that make and
// release them.
//
// Entry points: IPC_SKInit, IPC_SKClose, IPC_CRInit, IPC_CRClose.
//
// The two interfaces have no base and no virtual destructor: callers in
// other libraries reach the operations through fixed vtable slots, so the
// order of the virtual functions below must never change.
#ifndef KV_DTR1_IMAGING_IMAGING_INTERFACES_H
#define KV_DTR1_IMAGING_IMAGING_INTERFACES_H

#include <cstddef>
#include <cstdint>

#include "AnalysisRecords.h"

#ifndef KV_EXPORT
#define KV_EXPORT __attribute__((visibility("default")))
#endif

// Pixel layout of a deskew object's images.
enum SKDataType : int32_t {
    SK_DATA_BY_BITS = 0,  // layout follows the bits per pixel
    SK_DATA_XRGB = 1,     // four bytes a pixel, byte 0 not a colour
};
static_assert(sizeof(SKDataType) == 4);

// One image or band handed to DoDeskew.
struct tagIMAGE_SKEW_INFO {
    void *pData;        // first byte of the top row
    long lWidth;        // pixels
    long lLines;        // rows
    long lBytesPerRow;
};
typedef tagIMAGE_SKEW_INFO IMAGE_SKEW_INFO;
static_assert(sizeof(tagIMAGE_SKEW_INFO) == 32);
static_assert(offsetof(tagIMAGE_SKEW_INFO, lWidth) == 8);
static_assert(offsetof(tagIMAGE_SKEW_INFO, lLines) == 16);
static_assert(offsetof(tagIMAGE_SKEW_INFO, lBytesPerRow) == 24);

// Results of DoDeskew.
enum : long {
    SK_DONE = 0,
    SK_NO_MEMORY = 1,
    SK_BAD_ARGUMENT = 2,  // also an unsupported format
};

class ISkew {
public:
    // Slot 0: further input rows needed before output row n (counted from
    // the rows already produced) can be computed.
    virtual long GetSendInLine(long outLine) = 0;
    // Slot 1: fills every row of out from in.
    virtual long DoDeskew(tagIMAGE_SKEW_INFO *in, tagIMAGE_SKEW_INFO *out) = 0;

protected:
    ~ISkew() = default;
};

// A 24-bit image handed to the colour reduction.
struct tagCS_IMAGE_INFO {
    void *pData;
    long lWidth;
    long lHeight;
    long lBytesPerRow;
    long lBitsPerPixel;  // only 24 is processed
};
typedef tagCS_IMAGE_INFO CS_IMAGE_INFO;
static_assert(sizeof(tagCS_IMAGE_INFO) == 40);
static_assert(offsetof(tagCS_IMAGE_INFO, lWidth) == 8);
static_assert(offsetof(tagCS_IMAGE_INFO, lHeight) == 16);
static_assert(offsetof(tagCS_IMAGE_INFO, lBytesPerRow) == 24);
static_assert(offsetof(tagCS_IMAGE_INFO, lBitsPerPixel) == 32);

struct tagDEC_POINT {
    long x;
    long y;
};

// The counted area: corners in order around it (P0 top-left, P1 top-right,
// P2 bottom-right, P3 bottom-left of the document). Passed by value.
struct tagDEC_AREA {
    tagDEC_POINT P0;
    tagDEC_POINT P1;
    tagDEC_POINT P2;
    tagDEC_POINT P3;
};
typedef tagDEC_AREA DEC_AREA;
static_assert(sizeof(tagDEC_AREA) == 64);
static_assert(offsetof(tagDEC_AREA, P1) == 16);
static_assert(offsetof(tagDEC_AREA, P2) == 32);
static_assert(offsetof(tagDEC_AREA, P3) == 48);

// Channel orders of the colour reduction.
enum : short {
    CR_ORDER_RGB = 0,   // three bytes R, G, B
    CR_ORDER_BGR = 1,   // three bytes B, G, R
    CR_ORDER_XRGB = 2,  // four bytes, R, G, B in bytes 1 to 3
};

// Results of the colour reduction.
enum : long {
    CR_DONE = 0,
    CR_NO_MEMORY = 2,
    CR_NOT_24_BITS = 4,
    CR_BAD_ARGUMENT = 5,  // also: nothing to count
};

class IColReduction {
public:
    // Slot 0: builds the palette from the pixels inside the area.
    virtual long CreateColorPalette(tagCS_IMAGE_INFO *image, short channelOrder, tagDEC_AREA area) = 0;
    // Slot 1: replaces every pixel of the image by its palette colour.
    virtual long DoColorReduction(tagCS_IMAGE_INFO *image, short channelOrder) = 0;

protected:
    ~IColReduction() = default;
};

extern "C" {
KV_EXPORT IPCError IPC_SKInit(SKDataType type, uint8_t bits, LOCATION_DATA *loc, ISkew **out);
KV_EXPORT IPCError IPC_SKClose(ISkew *handle);
KV_EXPORT IPCError IPC_CRInit(long colours, long darkLimit, long lightLimit, double minSharePercent,
                              double radius, IColReduction **out);
KV_EXPORT IPCError IPC_CRClose(IColReduction *handle);
}

// The exported functions as the callers bind them by name.
typedef IPCError (*PFN_IPC_SKInit)(SKDataType, uint8_t, LOCATION_DATA *, ISkew **);
typedef IPCError (*PFN_IPC_SKClose)(ISkew *);
typedef IPCError (*PFN_IPC_CRInit)(long, long, long, double, double, IColReduction **);
typedef IPCError (*PFN_IPC_CRClose)(IColReduction *);

#endif
