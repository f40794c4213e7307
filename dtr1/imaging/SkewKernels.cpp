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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The lower of a pixel's two source rows is new to this output row; the
// row below it is the next output row's. Only a short run of every source
// row lies under an output row, too short for the processor to see a
// stream, so each run was a miss of its own (only the 8-bit gathering loop,
// slow enough, had its runs caught without help): the next row's bytes are
// asked for while this row is computed. A hint only, never a load, so
// it may point past the image.
inline void PrefetchNextRow(const uint8_t *p, long r) {
    __builtin_prefetch(reinterpret_cast<const void *>(reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(2 * r)));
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
        PrefetchNextRow(p, r);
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

#if defined(__SSE2__)
inline uint32_t Load32(const uint8_t *p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Three bytes a pixel, the three channels of a pixel and of its right
// neighbour side by side in 16-bit lanes: [left c0 c1 c2 0 | right c0 c1 c2 0].
// The right pixel is read from the byte before it, so that no load reaches
// past the last byte of the right pixel itself.
inline __m128i PixelPair(const uint8_t *p) {
    const uint64_t left = Load32(p) & 0xFFFFFFu, right = Load32(p + 2) >> 8;
    return _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(left | right << 32)), _mm_setzero_si128());
}

// [g g g g f f f f] in 16-bit lanes.
inline __m128i Weights(short g, short f) {
    const __m128i v = _mm_cvtsi32_si128(static_cast<uint16_t>(g) | static_cast<int>(static_cast<uint16_t>(f)) << 16);
    const __m128i pairs = _mm_unpacklo_epi16(v, v);
    return _mm_unpacklo_epi32(pairs, pairs);
}

// The bilinear core for 24-bit pixels with the per-pixel formula in vector
// lanes. Every product and sum is that of the scalar formula and below
// 65536, and the shifts are per lane, so the bytes are the same.
inline void BilinearCore24(const uint8_t *src, long r, long x, long y, long dx, long dy, uint8_t *q, long n) {
    for (long i = 0; i < n; ++i, q += 3, x += dx, y += dy) {
        const uint8_t *p = src + (y >> 10) * r + (x >> 10) * 3;
        PrefetchNextRow(p, r);
        const short fx = static_cast<short>((x & 1023) >> 2), fy = static_cast<short>((y & 1023) >> 2);
        const short gx = static_cast<short>(256 - fx), gy = static_cast<short>(256 - fy);
        const __m128i wx = Weights(gx, fx), wy = Weights(gy, fy);
        const __m128i top = _mm_mullo_epi16(PixelPair(p), wx);
        const __m128i bottom = _mm_mullo_epi16(PixelPair(p + r), wx);
        // [top left * gx | bottom left * gx] + [top right * fx | bottom right * fx]
        const __m128i rows = _mm_srli_epi16(
            _mm_add_epi16(_mm_unpacklo_epi64(top, bottom), _mm_unpackhi_epi64(top, bottom)), 8);
        const __m128i weighted = _mm_mullo_epi16(rows, wy);
        const __m128i v = _mm_srli_epi16(_mm_add_epi16(weighted, _mm_srli_si128(weighted, 8)), 8);
        const uint32_t bytes = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
        // The fourth byte is the next pixel's first and is written again
        // with it; the last pixel writes its own three only.
        if (i + 1 < n) {
            std::memcpy(q, &bytes, 4);
        } else {
            q[0] = static_cast<uint8_t>(bytes);
            q[1] = static_cast<uint8_t>(bytes >> 8);
            q[2] = static_cast<uint8_t>(bytes >> 16);
        }
    }
}

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Eight pixels of the 8-bit blend in 16-bit lanes: the scalar formula, lane
// by lane (every product and sum below 65536, logical shifts).
inline __m128i Blend8Lanes(__m128i a0, __m128i a1, __m128i b0, __m128i b1, __m128i fx, __m128i fy) {
    const __m128i full = _mm_set1_epi16(256);
    const __m128i gx = _mm_sub_epi16(full, fx), gy = _mm_sub_epi16(full, fy);
    const __m128i top = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a1, fx), _mm_mullo_epi16(a0, gx)), 8);
    const __m128i bottom = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(b1, fx), _mm_mullo_epi16(b0, gx)), 8);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(bottom, fy), _mm_mullo_epi16(top, gy)), 8);
}

// The gathering core of N bytes a pixel, for the runs below that are not
// small turns.
template <int N>
inline void GatherCore(const uint8_t *src, long r, long x, long y, long dx, long dy, uint8_t *q, long n) {
    if constexpr (N == 1)
        BilinearCoreChunked<1>(src, r, x, y, dx, dy, q, n);
    else
        BilinearCore24(src, r, x, y, dx, dy, q, n);
}

// The 8- and 24-bit cores where a row turns by a small angle. Over sixteen
// pixels the sample column then mostly steps by exactly one and the sample
// row changes at most once, so the pixels' top-left neighbours are 16 N
// adjacent bytes of one or two source rows: they are loaded whole, the
// pixels past the row change taken from the next row, instead of being
// gathered one by one. Each 16-bit lane holds one channel of one pixel and
// takes that pixel's weights. Any other run of sixteen (a column step of
// zero, a second row change, or the end of the span) is gathered. The loads
// reach exactly the bytes the gathering reads: from the first pixel's first
// byte to the last pixel's right neighbour's last, in the rows it reads.
template <int N>
inline void BilinearCoreRuns(const uint8_t *src, long r, long x, long y, long dx, long dy, uint8_t *q, long n) {
    constexpr long kRun = 16;
    if (dx <= 0 || dx > 1024 || dy < -1024 || dy > 1024) {
        GatherCore<N>(src, r, x, y, dx, dy, q, n);
        return;
    }
    // Lane j of vector v is byte 8 v + j of the run, a channel of pixel
    // (8 v + j) / N; its offsets are that pixel's i * dx and i * dy (exact
    // modulo 2^16, which keeps every value's low ten bits).
    __m128i off_x[2 * N], off_y[2 * N];
    for (int v = 0; v < 2 * N; ++v) {
        alignas(16) short ox[8], oy[8];
        for (int j = 0; j < 8; ++j) {
            const long pixel = (8 * v + j) / N;
            ox[j] = static_cast<short>(pixel * dx);
            oy[j] = static_cast<short>(pixel * dy);
        }
        off_x[v] = _mm_load_si128(reinterpret_cast<const __m128i *>(ox));
        off_y[v] = _mm_load_si128(reinterpret_cast<const __m128i *>(oy));
    }
    const __m128i low10 = _mm_set1_epi16(1023), zero = _mm_setzero_si128();
    auto load = [](const uint8_t *p, __m128i out[N]) {
        for (int b = 0; b < N; ++b) out[b] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * b));
    };
    while (n >= kRun) {
        const long col = x >> 10, row = y >> 10;
        const long last_col = (x + (kRun - 1) * dx) >> 10, last_row = (y + (kRun - 1) * dy) >> 10;
        if (last_col - col != kRun - 1 || last_row - row > 1 || row - last_row > 1) {
            GatherCore<N>(src, r, x, y, dx, dy, q, kRun);
        } else {
            const __m128i xf = _mm_set1_epi16(static_cast<short>(x & 1023));
            const __m128i yf = _mm_set1_epi16(static_cast<short>(y & 1023));
            const uint8_t *p = src + row * r + col * N;
            // The next output row's 17 N bytes, two cache lines at most.
            PrefetchNextRow(p, r);
            PrefetchNextRow(p + 17 * N - 1, r);
            __m128i a0[N], a1[N], b0[N], b1[N];
            load(p, a0);
            load(p + N, a1);
            load(p + r, b0);
            load(p + r + N, b1);
            if (last_row != row) {
                const __m128i step = _mm_set1_epi16(static_cast<short>(last_row - row));
                const uint8_t *p2 = p + (last_row - row) * r;
                __m128i c0[N], c1[N], d0[N], d1[N];
                load(p2, c0);
                load(p2 + N, c1);
                load(p2 + r, d0);
                load(p2 + r + N, d1);
                for (int b = 0; b < N; ++b) {
                    // The bytes whose row is last_row, from the lanes' row
                    // offsets (y & 1023 + i * dy) >> 10.
                    const __m128i lo = _mm_srai_epi16(_mm_add_epi16(yf, off_y[2 * b]), 10);
                    const __m128i hi = _mm_srai_epi16(_mm_add_epi16(yf, off_y[2 * b + 1]), 10);
                    const __m128i moved = _mm_packs_epi16(_mm_cmpeq_epi16(lo, step), _mm_cmpeq_epi16(hi, step));
                    a0[b] = Select(moved, c0[b], a0[b]);
                    a1[b] = Select(moved, c1[b], a1[b]);
                    b0[b] = Select(moved, d0[b], b0[b]);
                    b1[b] = Select(moved, d1[b], b1[b]);
                }
            }
            for (int b = 0; b < N; ++b) {
                const __m128i fx_lo = _mm_srli_epi16(_mm_and_si128(_mm_add_epi16(xf, off_x[2 * b]), low10), 2);
                const __m128i fx_hi = _mm_srli_epi16(_mm_and_si128(_mm_add_epi16(xf, off_x[2 * b + 1]), low10), 2);
                const __m128i fy_lo = _mm_srli_epi16(_mm_and_si128(_mm_add_epi16(yf, off_y[2 * b]), low10), 2);
                const __m128i fy_hi = _mm_srli_epi16(_mm_and_si128(_mm_add_epi16(yf, off_y[2 * b + 1]), low10), 2);
                const __m128i lo =
                    Blend8Lanes(_mm_unpacklo_epi8(a0[b], zero), _mm_unpacklo_epi8(a1[b], zero),
                                _mm_unpacklo_epi8(b0[b], zero), _mm_unpacklo_epi8(b1[b], zero), fx_lo, fy_lo);
                const __m128i hi =
                    Blend8Lanes(_mm_unpackhi_epi8(a0[b], zero), _mm_unpackhi_epi8(a1[b], zero),
                                _mm_unpackhi_epi8(b0[b], zero), _mm_unpackhi_epi8(b1[b], zero), fx_hi, fy_hi);
                _mm_storeu_si128(reinterpret_cast<__m128i *>(q + 16 * b), _mm_packus_epi16(lo, hi));
            }
        }
        x += kRun * dx;
        y += kRun * dy;
        q += N * kRun;
        n -= kRun;
    }
    if (n > 0) GatherCore<N>(src, r, x, y, dx, dy, q, n);
}
#endif

template <int N>
inline void BilinearCore(const uint8_t *src, long r, long x, long y, long dx, long dy, uint8_t *q, long n) {
#if defined(__SSE2__)
    if constexpr (N == 1 || N == 3)
        BilinearCoreRuns<N>(src, r, x, y, dx, dy, q, n);
#else
    if constexpr (N == 1)
        BilinearCoreChunked<N>(src, r, x, y, dx, dy, q, n);
#endif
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
