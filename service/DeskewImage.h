// DeskewImage.h - the mode-16 page operation's parts: the deskewer that
// measures a bitmap's skew with the service's own estimator, and the
// bilinear rotation of 24-bit bitmaps it uses.
#ifndef KV_SERVICE_DESKEW_IMAGE_H
#define KV_SERVICE_DESKEW_IMAGE_H

#include <cstdint>
#include <memory>
#include <vector>

#include <sys/uio.h>

#include "NativeImage.h"
#include "windows.h"

class CBitmapImageDeskewer {
public:
    virtual ~CBitmapImageDeskewer() = default;
    // 0 angle stored (degrees; 0.0 once a 24-bit bitmap has been rotated in
    // place), 6 out of memory, 32 no angle found.
    virtual int Deskew(CNativeImageEx &image, double &angle);
};

// Mode 16 for a caller that moves a page's lines itself: kvdip reads a grey
// or 1-bit page off the socket straight into the bitmap it is turned in, and
// sends the result straight from there, instead of copying it into that
// bitmap and back out of the body. The bytes are deskew_image's, and so is
// the geometry, which a page taken this way keeps.
class DeskewInPlace {
public:
    DeskewInPlace();
    ~DeskewInPlace();
    DeskewInPlace(const DeskewInPlace &) = delete;
    DeskewInPlace &operator=(const DeskewInPlace &) = delete;

    // Makes the bitmap for a page that is exactly its packed grey or 1-bit
    // lines and that deskew_image would take. False otherwise, or when the
    // memory is not there: such a page goes through deskew_image.
    bool open(uint64_t body_size, uint32_t colour, uint32_t bytes_per_line, uint32_t pixels_per_line, uint32_t lines,
              uint32_t bits_per_sample, uint32_t x_dpi, uint32_t y_dpi);
    // Where each line of the page goes, top first; after deskew, where each
    // line of the result is. Empty until open succeeds.
    const std::vector<iovec> &lines() const { return lines_; }
    // Straightens the page once its lines are filled in.
    void deskew();

private:
    struct Held;
    std::unique_ptr<Held> held_;
    std::vector<iovec> lines_;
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
