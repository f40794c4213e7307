// SlitLists.h - what the gap stages of the classic frame path share: the
// gap and frame lengths of the current film size in pixels, reads of the
// column counts that never leave the film range, and the growing SLIT_DATA
// and long lists (malloc, one element at a time, no exceptions).
//
// Entry points: SlitLengths, SlitColumns, AppendSlit, FreeSlit, CopyLongs,
// LongList, FindFrameRuns (GapAnalysis.cpp).
//
// Internal to the film stages; nothing outside analysis/film includes it.
#ifndef KV_ANALYSIS_FILM_SLIT_LISTS_H
#define KV_ANALYSIS_FILM_SLIT_LISTS_H

#include <cstdlib>
#include <cstring>

#include "CFAR.h"

// The frame and gap lengths of FrameSepSizes in pixels at the preview's
// resolution, with the fixed lengths of the gap steps.
struct SlitLengths {
    long fmin, fn, fmax;  // frame minimum, nominal, maximum
    long gmin, gn, gx;    // gap minimum, nominal, maximum
    long half;            // 0.5 mm: the narrowest gap a chain may hold
    long g5;              // 5 mm: look-ahead of the run finders
    long L36;             // 36.5 mm: a frame without a measured end
    long g15;             // 1.5 mm: the step after such a frame

    explicit SlitLengths(const CFAR &far) {
        const long dpi = far.m_FilmData.lResolution;
        const double *s = far.m_dFrameSepSizes;
        fmin = CFAR::mmtoPixel(s[0], dpi);
        fn = CFAR::mmtoPixel(s[1], dpi);
        fmax = CFAR::mmtoPixel(s[2], dpi);
        gmin = CFAR::mmtoPixel(s[3], dpi);
        gn = CFAR::mmtoPixel(s[4], dpi);
        gx = CFAR::mmtoPixel(s[5], dpi);
        half = CFAR::mmtoPixel(0.5, dpi);
        g5 = CFAR::mmtoPixel(5.0, dpi);
        L36 = CFAR::mmtoPixel(36.5, dpi);
        g15 = CFAR::mmtoPixel(1.5, dpi);
    }
};

// Column counts of a strip read inside the film range [left, right] only:
// the gap steps get no width with their lists, and every position they
// compute from decided frames stays inside that range, so a column outside
// it is answered as a non-picture column (the limit itself) instead of
// being read.
struct SlitColumns {
    const long *C;
    long left, right;
    double limit;  // a column is a picture column when its count is below this

    SlitColumns(const long *counts, const MYRECT &range, double pictureLimit)
        : C(counts), left(range.lLeft > 0 ? range.lLeft : 0), right(range.lRight), limit(pictureLimit) {}

    bool Inside(long x) const { return C && x >= left && x <= right; }
    bool Picture(long x) const { return Inside(x) && static_cast<double>(C[x]) < limit; }
};

// Appends (start, end, end - start); false when memory runs out (the list
// then keeps its entries and its count).
inline bool AppendSlit(SLIT_DATA &list, long start, long end) {
    const size_t bytes = (static_cast<size_t>(list.lCount) + 1) * sizeof(long);
    long *s = static_cast<long *>(std::realloc(list.plStart, bytes));
    if (!s) return false;
    list.plStart = s;
    long *e = static_cast<long *>(std::realloc(list.plEnd, bytes));
    if (!e) return false;
    list.plEnd = e;
    long *w = static_cast<long *>(std::realloc(list.plWidth, bytes));
    if (!w) return false;
    list.plWidth = w;
    s[list.lCount] = start;
    e[list.lCount] = end;
    w[list.lCount] = end - start;
    ++list.lCount;
    return true;
}

inline void FreeSlit(SLIT_DATA &list) {
    std::free(list.plStart);
    std::free(list.plEnd);
    std::free(list.plWidth);
    list = SLIT_DATA{nullptr, nullptr, nullptr, 0};
}

// A malloc'ed copy of count longs; a null answer with count 0 is no
// failure.
inline long *CopyLongs(const long *from, long count) {
    if (count <= 0 || !from) return nullptr;
    long *to = static_cast<long *>(std::malloc(static_cast<size_t>(count) * sizeof(long)));
    if (to) std::memcpy(to, from, static_cast<size_t>(count) * sizeof(long));
    return to;
}

// A growing list of longs that owns its array.
struct LongList {
    long *data = nullptr;
    long count = 0;
    long capacity = 0;

    LongList() = default;
    LongList(const LongList &) = delete;
    LongList &operator=(const LongList &) = delete;
    ~LongList() { std::free(data); }

    bool Push(long v) {
        if (count == capacity) {
            const long grown = capacity ? capacity * 2 : 16;
            long *d = static_cast<long *>(std::realloc(data, static_cast<size_t>(grown) * sizeof(long)));
            if (!d) return false;
            data = d;
            capacity = grown;
        }
        data[count++] = v;
        return true;
    }
    void Clear() { count = 0; }
    // Hands the array over; the list is empty afterwards.
    long *Release() {
        long *d = data;
        data = nullptr;
        count = capacity = 0;
        return d;
    }
};

// How a run finder may open the first run at the left end of the film range.
enum class FirstRunRule {
    kLookAhead,     // at left when it and the next G - 1 columns are picture,
                    // or at left + 1 when only left is not
    kThreeColumns,  // at left when left, left + 1 and left + 2 are picture
    kNone,          // only where a non-picture column is followed by three
                    // picture columns
};

// Frame runs on one list of column counts: a run starts where a non-picture
// column is followed by three picture columns and ends where three picture
// columns are followed by a non-picture one; a run still open ends at
// right - 1. Columns are read only inside [left, right] and below W.
// Answers the number of runs, or -1 when memory runs out.
long FindFrameRuns(const long *list, long W, long left, long right, double limit, long lookAhead,
                   FirstRunRule rule, LongList &starts, LongList &ends);

#endif
