// ReferenceSkewKernels.cpp - frozen copy of the deskew object's resampling
// loops (see ReferenceSkewKernels.h). Not built into any deliverable.
//
// Entry points: reference::SkewKernel1, reference::SkewKernel8,
//               reference::SkewKernel24, reference::SkewKernel16,
//               reference::SkewKernelXRGB.
#include "ReferenceSkewKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace reference {

namespace {

// Out-of-image fills.
constexpr uint8_t kFill8 = 255;
constexpr uint16_t kFill16 = 65532;

inline long FloorDiv(long a, long b) {  // b > 0
    const long q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
inline long CeilDiv(long a, long b) { return -FloorDiv(-a, b); }

// The pixels [lo, hi) of an output row whose coordinate f0 + i * step (in
// 1/1024) lies in [first, last]. Exact integer arithmetic, so it selects
// the same pixels as testing each one.
struct Span {
    long lo, hi;
};
inline Span AxisSpan(long f0, long step, long first, long last, long n) {
    if (first > last) return {0, 0};
    long lo, hi;
    if (step == 0) {
        if (f0 < first || f0 > last) return {0, 0};
        lo = 0;
        hi = n;
    } else if (step > 0) {
        lo = CeilDiv(first - f0, step);
        hi = FloorDiv(last - f0, step) + 1;
    } else {
        lo = CeilDiv(f0 - last, -step);
        hi = FloorDiv(f0 - first, -step) + 1;
    }
    // Both ends are held to the row: a first inside pixel past the row's
    // end leaves an empty span at the end, never one that starts past it.
    lo = std::clamp(lo, 0L, n);
    hi = std::clamp(hi, lo, n);
    return {lo, hi};
}

// Output pixels of a row whose sample point is inside: xLo <= x >> 10 <=
// xLast and yLo <= y >> 10 <= yLast.
inline Span InsideSpan(const FixedKernelArgs &a, long rowX, long rowY) {
    const Span sx = AxisSpan(rowX, a.cosine1024, a.xLo * 1024, a.xLast * 1024 + 1023, a.width);
    const Span sy = AxisSpan(rowY, a.sine1024, a.yLo * 1024, a.yLast * 1024 + 1023, a.width);
    const long lo = std::max(sx.lo, sy.lo), hi = std::min(sx.hi, sy.hi);
    return {lo, std::max(hi, lo)};
}

// The part of an inside span whose right and lower neighbours are inside as
// well (x >> 10 < xLast, y >> 10 < yLast); the rest of the span lies on the
// last column or row and takes the pixel itself as its missing neighbour.
// An empty core is placed at the span's end.
inline Span CoreSpan(const FixedKernelArgs &a, long rowX, long rowY, Span in) {
    const Span sx = AxisSpan(rowX, a.cosine1024, a.xLo * 1024, a.xLast * 1024 - 1, a.width);
    const Span sy = AxisSpan(rowY, a.sine1024, a.yLo * 1024, a.yLast * 1024 - 1, a.width);
    const long lo = std::max({sx.lo, sy.lo, in.lo}), hi = std::min({sx.hi, sy.hi, in.hi});
    if (lo >= hi) return {in.hi, in.hi};
    return {lo, hi};
}

// Bilinear with 8-bit weights; p is the top-left neighbour, step the
// distance to the right neighbour, r the row stride.
inline uint8_t Blend8(const uint8_t *p, long step, long r, unsigned fx, unsigned fy) {
    const unsigned top = (p[step] * fx + p[0] * (256 - fx)) >> 8;
    const unsigned bottom = (p[r + step] * fx + p[r] * (256 - fx)) >> 8;
    return static_cast<uint8_t>((bottom * fy + top * (256 - fy)) >> 8);
}

inline uint16_t Load16(const uint8_t *p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store16(uint8_t *p, uint16_t v) { std::memcpy(p, &v, sizeof v); }

// Interpolated values outside the sample range occur only where a weight
// leaves 0..1 (a point just left of or above the first pixel); they are
// held to the sample range instead of being converted out of range.
inline double Bilinear(double p00, double p01, double p10, double p11, double fx, double fy) {
    return p00 * (1 - fx) * (1 - fy) + p01 * fx * (1 - fy) + p11 * fx * fy + p10 * (1 - fx) * fy;
}

inline uint16_t To16(double v) {
    if (!(v > 0)) return 0;
    if (v >= 65535.0) return 65535;
    return static_cast<uint16_t>(v);
}

inline uint8_t To8(double v) {
    if (!(v > 0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(v);
}

}  // namespace

namespace {

// The 8- and 24-bit loops: N bytes a pixel, each interpolated on its own.
template <int N>
void BilinearRows(const FixedKernelArgs &a) {
    const long r = a.srcStride;
    long rowX = a.x0, rowY = a.y0;
    for (long j = 0; j < a.lines; ++j) {
        uint8_t *d = a.dst + j * a.dstStride;
        const Span in = InsideSpan(a, rowX, rowY);
        const Span core = CoreSpan(a, rowX, rowY, in);
        auto run = [&](long from, long to, bool edge) {
            long x = rowX + from * a.cosine1024, y = rowY + from * a.sine1024;
            for (long i = from; i < to; ++i) {
                const long xi = x >> 10, yi = y >> 10;
                const uint8_t *p = a.src + yi * r + xi * N;
                const long right = !edge || xi < a.xLast ? N : 0;
                const long down = !edge || yi < a.yLast ? r : 0;
                const unsigned fx = static_cast<unsigned>((x & 1023) >> 2);
                const unsigned fy = static_cast<unsigned>((y & 1023) >> 2);
                uint8_t *q = d + N * i;
                for (int c = 0; c < N; ++c) q[c] = Blend8(p + c, right, down, fx, fy);
                x += a.cosine1024;
                y += a.sine1024;
            }
        };
        std::memset(d, kFill8, static_cast<size_t>(N * in.lo));
        run(in.lo, core.lo, true);
        run(core.lo, core.hi, false);
        run(core.hi, in.hi, true);
        std::memset(d + N * in.hi, kFill8, static_cast<size_t>(N * (a.width - in.hi)));
        rowX -= a.sine1024;
        rowY += a.cosine1024;
    }
}

}  // namespace

void SkewKernel8(const FixedKernelArgs &a) { BilinearRows<1>(a); }

void SkewKernel24(const FixedKernelArgs &a) { BilinearRows<3>(a); }

void SkewKernel1(const FixedKernelArgs &a) {
    long rowX = a.x0, rowY = a.y0;
    for (long j = 0; j < a.lines; ++j) {
        uint8_t *d = a.dst + j * a.dstStride;
        const Span in = InsideSpan(a, rowX, rowY);
        long x = rowX, y = rowY;
        for (long i = 0; i < a.width; ++i) {
            bool set = true;
            if (i >= in.lo && i < in.hi) {
                const long xi = x >> 10, yi = y >> 10;
                set = (a.src[yi * a.srcStride + (xi >> 3)] & (0x80u >> (xi & 7))) != 0;
            }
            const uint8_t mask = static_cast<uint8_t>(0x80u >> (i & 7));
            if (set)
                d[i >> 3] |= mask;
            else
                d[i >> 3] &= static_cast<uint8_t>(~mask);
            x += a.cosine1024;
            y += a.sine1024;
        }
        rowX -= a.sine1024;
        rowY += a.cosine1024;
    }
}

void SkewKernel16(const DoubleKernelArgs &a, int samples) {
    const long pixelBytes = 2L * samples;
    for (long j = 0; j < a.outLines; ++j) {
        const double jj = static_cast<double>(a.firstOutRow + j);
        uint8_t *d = a.dst + j * a.dstStride;
        for (long i = 0; i < a.outWidth; ++i, d += pixelBytes) {
            const double x = a.originX + i * a.cosine - jj * a.sine;
            const double y = a.originY + i * a.sine + jj * a.cosine;
            const long xi = static_cast<long>(x), yi = static_cast<long>(y);
            const long br = yi - a.firstRow;
            if (xi < 0 || xi >= a.width || yi < 0 || yi >= a.height || br < 0 || br >= a.srcRows) {
                for (int s = 0; s < samples; ++s) Store16(d + 2 * s, kFill16);
                continue;
            }
            const double fx = x - xi, fy = y - yi;
            const uint8_t *p00 = a.src + br * a.srcStride + xi * pixelBytes;
            const long right = x >= a.width - 1 ? 0 : pixelBytes;
            const long down = (y >= a.height - 1 || br + 1 >= a.srcRows) ? 0 : a.srcStride;
            for (int s = 0; s < samples; ++s) {
                const uint8_t *p = p00 + 2 * s;
                Store16(d + 2 * s, To16(Bilinear(Load16(p), Load16(p + right), Load16(p + down),
                                                 Load16(p + down + right), fx, fy)));
            }
        }
    }
}

void SkewKernelXRGB(const DoubleKernelArgs &a) {
    for (long j = 0; j < a.outLines; ++j) {
        const double jj = static_cast<double>(a.firstOutRow + j);
        uint8_t *d = a.dst + j * a.dstStride;
        for (long i = 0; i < a.outWidth; ++i, d += 4) {
            const double x = a.originX + i * a.cosine - jj * a.sine;
            const double y = a.originY + i * a.sine + jj * a.cosine;
            d[0] = 0;
            const long xi = static_cast<long>(x), yi = static_cast<long>(y);
            const long br = yi - a.firstRow;
            if (!(x >= 0 && x <= a.width - 1 && y >= 0 && y <= a.height - 1) || br < 0 || br >= a.srcRows) {
                d[1] = d[2] = d[3] = kFill8;
                continue;
            }
            const double fx = x - xi, fy = y - yi;
            const uint8_t *p = a.src + br * a.srcStride + xi * 4;
            const long right = x >= a.width - 1 ? 0 : 4;
            const long down = (y >= a.height - 1 || br + 1 >= a.srcRows) ? 0 : a.srcStride;
            for (int c = 1; c <= 3; ++c)
                d[c] = To8(Bilinear(p[c], p[c + right], p[c + down], p[c + down + right], fx, fy));
        }
    }
}

}  // namespace reference
