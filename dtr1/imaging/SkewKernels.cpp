// SkewKernels.cpp - the per-format resampling loops of the deskew object:
// nearest pixel for 1 bit, 8-bit-weight bilinear for 8 and 24 bits (integer
// only, for the page road), double bilinear for 16-bit samples and xRGB.
//
// Entry points: SkewKernel1, SkewKernel8, SkewKernel24, SkewKernel16,
//               SkewKernelXRGB.
#include "SkewKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// The inner part of a row, where all four neighbours of every sample point
// lie inside: no test, no division. The pixels go in chunks: first their
// neighbours and weights are gathered into small arrays, then the blend runs
// over the arrays in 16-bit arithmetic, which the compiler turns into vector
// instructions. Every sum is a weighted mean times 256 of bytes (weights
// adding up to 256), at most 255 * 256, so 16 bits hold it exactly and the
// bytes are those of the plain formula.
template <int N>
inline void BilinearCoreChunked(const uint8_t *src, long r, long x, long y, long dx, long dy, uint8_t *q, long n) {
    constexpr long kChunk = 16;
    constexpr long kValues = kChunk * N;
    uint16_t a0[kValues] = {}, a1[kValues] = {}, b0[kValues] = {}, b1[kValues] = {}, wx[kValues] = {},
             wy[kValues] = {};
    while (n > 0) {
        const long pixels = n < kChunk ? n : kChunk;
        for (long i = 0; i < pixels; ++i, x += dx, y += dy) {
            const uint8_t *p = src + (y >> 10) * r + (x >> 10) * N;
            const uint16_t fx = static_cast<uint16_t>((x & 1023) >> 2);
            const uint16_t fy = static_cast<uint16_t>((y & 1023) >> 2);
#pragma GCC unroll 4
            for (int c = 0; c < N; ++c) {
                const long k = i * N + c;
                a0[k] = p[c];
                a1[k] = p[N + c];
                b0[k] = p[r + c];
                b1[k] = p[r + N + c];
                wx[k] = fx;
                wy[k] = fy;
            }
        }
        const long values = pixels * N;
        // The whole chunk is blended, a fixed count the vectoriser takes
        // as it is; entries past the last pixel of a short chunk hold
        // values of earlier chunks and are not stored.
        uint8_t blended[kValues];
        for (long k = 0; k < kValues; ++k) {
            const uint16_t gx = static_cast<uint16_t>(256 - wx[k]), gy = static_cast<uint16_t>(256 - wy[k]);
            const uint16_t top = static_cast<uint16_t>(static_cast<uint16_t>(a1[k] * wx[k] + a0[k] * gx) >> 8);
            const uint16_t bottom = static_cast<uint16_t>(static_cast<uint16_t>(b1[k] * wx[k] + b0[k] * gx) >> 8);
            blended[k] = static_cast<uint8_t>(static_cast<uint16_t>(bottom * wy[k] + top * gy) >> 8);
        }
        std::memcpy(q, blended, static_cast<size_t>(values));
        q += values;
        n -= pixels;
    }
}

// The same pixel by pixel. For three bytes a pixel the gathering costs more
// than the vector blend saves; every neighbour is read before the pixel is
// stored, since byte pointers may alias as far as the compiler knows.
template <int N>
inline void BilinearCoreByPixel(const uint8_t *src, long r, long x, long y, long dx, long dy, uint8_t *q, long n) {
    for (long i = 0; i < n; ++i, q += N, x += dx, y += dy) {
        const uint8_t *p = src + (y >> 10) * r + (x >> 10) * N;
        const unsigned fx = static_cast<unsigned>((x & 1023) >> 2), gx = 256 - fx;
        const unsigned fy = static_cast<unsigned>((y & 1023) >> 2), gy = 256 - fy;
        unsigned v[N];
#pragma GCC unroll 4
        for (int c = 0; c < N; ++c) {
            const unsigned top = (p[N + c] * fx + p[c] * gx) >> 8;
            const unsigned bottom = (p[r + N + c] * fx + p[r + c] * gx) >> 8;
            v[c] = (bottom * fy + top * gy) >> 8;
        }
#pragma GCC unroll 4
        for (int c = 0; c < N; ++c) q[c] = static_cast<uint8_t>(v[c]);
    }
}

template <int N>
inline void BilinearCore(const uint8_t *src, long r, long x, long y, long dx, long dy, uint8_t *q, long n) {
    if constexpr (N == 1)
        BilinearCoreChunked<N>(src, r, x, y, dx, dy, q, n);
    else
        BilinearCoreByPixel<N>(src, r, x, y, dx, dy, q, n);
}

// The 8- and 24-bit loops: N bytes a pixel, each interpolated on its own.
template <int N>
void BilinearRows(const FixedKernelArgs &a) {
    const long r = a.srcStride;
    long rowX = a.x0, rowY = a.y0;
    for (long j = 0; j < a.lines; ++j) {
        uint8_t *d = a.dst + j * a.dstStride;
        const Span in = InsideSpan(a, rowX, rowY);
        const Span core = CoreSpan(a, rowX, rowY, in);
        // Pixels on the last column or row take themselves as the missing
        // neighbour.
        auto edge = [&](long from, long to) {
            long x = rowX + from * a.cosine1024, y = rowY + from * a.sine1024;
            for (long i = from; i < to; ++i) {
                const long xi = x >> 10, yi = y >> 10;
                const uint8_t *p = a.src + yi * r + xi * N;
                const long right = xi < a.xLast ? N : 0;
                const long down = yi < a.yLast ? r : 0;
                const unsigned fx = static_cast<unsigned>((x & 1023) >> 2);
                const unsigned fy = static_cast<unsigned>((y & 1023) >> 2);
                uint8_t *q = d + N * i;
                for (int c = 0; c < N; ++c) q[c] = Blend8(p + c, right, down, fx, fy);
                x += a.cosine1024;
                y += a.sine1024;
            }
        };
        std::memset(d, kFill8, static_cast<size_t>(N * in.lo));
        edge(in.lo, core.lo);
        BilinearCore<N>(a.src, r, rowX + core.lo * a.cosine1024, rowY + core.lo * a.sine1024, a.cosine1024,
                        a.sine1024, d + N * core.lo, core.hi - core.lo);
        edge(core.hi, in.hi);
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
        // Outside the span the bit is set; inside it is the input's bit,
        // written without a branch. Only the written bit of a byte changes.
        for (long i = 0; i < in.lo; ++i) d[i >> 3] |= static_cast<uint8_t>(0x80u >> (i & 7));
        long x = rowX + in.lo * a.cosine1024, y = rowY + in.lo * a.sine1024;
        for (long i = in.lo; i < in.hi; ++i, x += a.cosine1024, y += a.sine1024) {
            const long xi = x >> 10, yi = y >> 10;
            const unsigned bit = (a.src[yi * a.srcStride + (xi >> 3)] >> (7 - (xi & 7))) & 1u;
            const unsigned shift = 7 - static_cast<unsigned>(i & 7);
            d[i >> 3] = static_cast<uint8_t>((d[i >> 3] & ~(1u << shift)) | (bit << shift));
        }
        for (long i = in.hi; i < a.width; ++i) d[i >> 3] |= static_cast<uint8_t>(0x80u >> (i & 7));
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
