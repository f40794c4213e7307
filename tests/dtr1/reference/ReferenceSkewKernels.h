// ReferenceSkewKernels.h - the deskew object's resampling loops as they were
// before the object spread its output rows over several cores: a frozen copy
// in namespace reference, which the tests run beside the live object to see
// that no output byte has changed. Not built into any deliverable.
//
// Entry points: reference::SkewKernel1, reference::SkewKernel8,
//               reference::SkewKernel24, reference::SkewKernel16,
//               reference::SkewKernelXRGB.
#ifndef KV_TESTS_REFERENCE_SKEW_KERNELS_H
#define KV_TESTS_REFERENCE_SKEW_KERNELS_H

#include <cstdint>

namespace reference {

struct FixedKernelArgs {
    const uint8_t *src;
    long srcStride;
    // A sample point (x >> 10, y >> 10) is inside when xLo <= xi <= xLast
    // and yLo <= yi <= yLast, in buffer rows; all four lie inside the source
    // buffer. On the last column or row the missing neighbour is the pixel
    // itself.
    long xLo, xLast, yLo, yLast;
    long x0, y0;  // input position of output pixel (0, 0), in 1/1024
    long sine1024, cosine1024;
    uint8_t *dst;
    long dstStride;
    long width, lines;
};

struct DoubleKernelArgs {
    const uint8_t *src;
    long srcStride;    // bytes
    long srcRows;      // rows in the buffer
    long firstRow;     // input row held by buffer row 0
    long width;        // inside limits of the input, in pixels and rows
    long height;
    double originX;    // input position of output pixel (0, 0) of the whole output
    double originY;
    long firstOutRow;  // output row of this band's first row
    double sine, cosine;
    uint8_t *dst;
    long dstStride;
    long outWidth, outLines;
};

void SkewKernel1(const FixedKernelArgs &a);
void SkewKernel8(const FixedKernelArgs &a);
void SkewKernel24(const FixedKernelArgs &a);
// samples: 1 for 12, 14 and 16 bits, 3 for 36, 42 and 48 bits.
void SkewKernel16(const DoubleKernelArgs &a, int samples);
void SkewKernelXRGB(const DoubleKernelArgs &a);

}  // namespace reference

#endif
