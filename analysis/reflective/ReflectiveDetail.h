// ReflectiveDetail.h - small helpers the reflective detector's stage files
// share: conversions from double that never leave the target's range,
// release of work images, and a zero-filled scratch array that frees
// itself. Included only by the stage files.
#ifndef KV_ANALYSIS_REFLECTIVE_REFLECTIVE_DETAIL_H
#define KV_ANALYSIS_REFLECTIVE_REFLECTIVE_DETAIL_H

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "windows.h"

namespace kvrefl {

// Truncation toward zero as a C cast does, but a value outside the range
// (or NaN, which the caller's constants can produce) is pinned instead of
// being undefined.
inline long TruncLong(double v) {
    if (!(v == v)) return 0;
    if (v >= 4.0e18) return 4000000000000000000L;
    if (v <= -4.0e18) return -4000000000000000000L;
    return static_cast<long>(v);
}

inline int TruncInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

// "Truncated to 16 bits": the low 16 bits of the truncated value.
inline short TruncShort(double v) {
    return static_cast<short>(static_cast<uint16_t>(static_cast<uint64_t>(TruncLong(v))));
}

template <class T>
inline void FreeWork(T *&p) {
    if (p) GlobalFree(p);
    p = nullptr;
}

// n elements of T, zero-filled, or none when the size does not fit.
template <class T>
inline T *AllocWork(long n) {
    if (n < 0) return nullptr;
    const uint64_t bytes = static_cast<uint64_t>(n) * sizeof(T);
    if (n != 0 && bytes / sizeof(T) != static_cast<uint64_t>(n)) return nullptr;
    return static_cast<T *>(GlobalAlloc(GHND, static_cast<SIZE_T>(bytes ? bytes : 1)));
}

// Scratch counters that live for one step.
template <class T>
class Scratch {
public:
    explicit Scratch(long n) : p_(n >= 0 ? static_cast<T *>(std::calloc(static_cast<size_t>(n ? n : 1), sizeof(T)))
                                         : nullptr) {}
    ~Scratch() { std::free(p_); }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    explicit operator bool() const { return p_ != nullptr; }
    T &operator[](long i) { return p_[i]; }
    const T &operator[](long i) const { return p_[i]; }
    T *get() { return p_; }

private:
    T *p_;
};

inline long ClampLong(long v, long lo, long hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace kvrefl

#endif
