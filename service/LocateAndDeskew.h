// LocateAndDeskew.h - the steps of the mode-32 page operation, for tests and
// for the mode-16 operation, which deskews non-colour pages the same way.
#ifndef KV_SERVICE_LOCATE_AND_DESKEW_H
#define KV_SERVICE_LOCATE_AND_DESKEW_H

#include <cstdint>
#include <vector>

#include <sys/uio.h>

#include "DetectionEntryPoints.h"
#include "PageImage.h"
#include "PageOperations.h"

// An image as a step of the operation sees it.
struct SkewImage {
    uint8_t *pData;
    uint16_t wDataType;  // 0 RGB, 3 grey, as the detection records code them
    long lWidth;
    long lHeight;
    long lBytesPerLine;
    long lResolution;
};

// One page on its way from location to deskew.
struct SkewJob {
    TWKQ_LOCATIONDATA location;
    SkewImage source;
    long output_bytes_per_line;
    long output_size;
    SkewImage output;
};

extern TWKQ_LOCATIONDATA g_KeptLocation;

// Mode 32 for a caller that reads the page itself: a grey or colour page
// whose lines locate_and_deskew_image would first widen to 4-byte lines
// inside its body is read straight into its widened place instead (kvdip
// reads it off the socket so), which saves moving every line once. The
// result, the geometry and the body left are locate_and_deskew_image's.
class LocateInPlace {
public:
    LocateInPlace() = default;
    ~LocateInPlace();
    LocateInPlace(const LocateInPlace &) = delete;
    LocateInPlace &operator=(const LocateInPlace &) = delete;

    // Makes the widened block for a body of exactly the page's lines that
    // locate_and_deskew_image would widen in place. False otherwise, or
    // without the memory: such a page goes through locate_and_deskew_image.
    bool open(uint64_t body_size, uint32_t colour, uint32_t bytes_per_line, uint32_t pixels_per_line, uint32_t lines,
              uint32_t bits_per_sample);
    // Where each line of the page goes, top first; empty outside open/run.
    const std::vector<iovec> &lines() const { return lines_; }
    // Runs the operation on the filled block, with locate_and_deskew_image's
    // arguments; the geometry was open's.
    void run(uint32_t colour, uint32_t *bytes_per_line, uint32_t *pixels_per_line, uint32_t *lines,
             uint32_t bits_per_sample, uint32_t x_dpi, uint32_t y_dpi, bool keep_location, GammaType gamma,
             uint32_t model_id);
    // The body as the operation left it (nullptr for an empty reply).
    void *body() const { return body_; }
    uint64_t body_size() const { return size_; }

private:
    void *body_ = nullptr;
    uint64_t size_ = 0;
    std::vector<iovec> lines_;
};

// Internal codes: 0 done, 1 library or entry point missing, 6 out of memory,
// 14 bad argument, 50 any other failure. `stride` is the working image's
// bytes per line. Stores an output made by calloc (released with free)
// through `output` only on success.
uint16_t locate_document(TW_IMAGEINFO &info, uint8_t *image, uint64_t stride, uint8_t **output, bool keep,
                         GammaType gamma, uint32_t model_id);
// `output_zeroed` says the output buffer holds zeros already (fresh from
// calloc), so that it need not be zeroed once more before the deskew.
uint16_t correct_skew(SkewJob &job, const TW_IMAGEINFO &info, uint8_t *source, uint8_t *output,
                      bool output_zeroed = false);
// Moves the rows of a page that holds height * stride bytes from in_bpl to
// stride bytes apart (in_bpl < stride), zeroing each row's new padding; the
// bytes are those of moving one row after the other, the last row first.
void widen_rows(uint8_t *page, uint64_t height, uint64_t in_bpl, uint64_t stride);

#endif
