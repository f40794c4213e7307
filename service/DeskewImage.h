// DeskewImage.h - the mode-16 page operation's parts: the deskewer that
// measures a bitmap's skew with the service's own estimator, and the
// bilinear rotation of 24-bit bitmaps it uses.
#ifndef KV_SERVICE_DESKEW_IMAGE_H
#define KV_SERVICE_DESKEW_IMAGE_H

#include <cstdint>

#include "NativeImage.h"
#include "windows.h"

class CBitmapImageDeskewer {
public:
    virtual ~CBitmapImageDeskewer() = default;
    // 0 angle stored (degrees; 0.0 once a 24-bit bitmap has been rotated in
    // place), 6 out of memory, 32 no angle found.
    virtual int Deskew(CNativeImageEx &image, double &angle);
};

struct RotateJob {
    HGLOBAL source;
    HGLOBAL target;
    long first;  // rows counted from the bottom line
    long end;
    double degrees;
};

// Turns a bitmap of any other depth back by `degrees` through libkvdtr's
// deskew object, in its own size; a failure leaves it as it was.
void rotate_through_library(CNativeImageEx &image, const TW_IMAGEINFO &info, int palette_kind, double degrees);

// A new 24-bit bitmap with the image rotated, or nullptr.
HGLOBAL rotate_dib(HGLOBAL bitmap, bool enlarge, double degrees);
void rotate_rows(const RotateJob &job);

inline uint16_t blend(uint16_t a, uint16_t weight_a, uint16_t b, uint16_t weight_b) {
    return uint16_t((uint32_t(a) * weight_a + uint32_t(b) * weight_b) >> 8);
}

#endif
