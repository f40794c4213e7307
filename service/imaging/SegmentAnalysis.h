// SegmentAnalysis.h - the segment method of the skew estimator: connected
// black areas of the work image, filtered to character-sized marks, vote
// for the angle at which their projections line up best.
//
// Entry points: SegmentTable, analyse_segments, label_segments,
//   vote_skew, SkewSegment.
#ifndef KV_SERVICE_IMAGING_SEGMENT_ANALYSIS_H
#define KV_SERVICE_IMAGING_SEGMENT_ANALYSIS_H

#include <cstdint>
#include <vector>

#include "windows.h"

// Segment flags.
constexpr WORD kSegInUse = 1;
constexpr WORD kSegSegment = 2;
constexpr WORD kSegRejected = 4;
constexpr WORD kSegLong = 8;
constexpr WORD kSegSparse = 16;
constexpr WORD kSegMarked = 32;

// The segment table: entry 0 is the header (word 0 next free index, word 5
// head of the free list, word 7 capacity); entries are eight words: flags,
// left, right, top, bottom, free-list link and two spare words.
class SegmentTable {
public:
    enum Word { Flags = 0, Left = 1, Right = 2, Top = 3, Bottom = 4, Link = 5 };

    SegmentTable(WORD *entries, uint32_t capacity) : m_pEntries(entries), m_nCapacity(capacity) {}
    void Clear();
    // A new entry, 0 when the table is full.
    WORD Allocate();
    void Release(WORD index);
    WORD *Entry(WORD index) { return m_pEntries + 8u * index; }
    // One past the highest index ever handed out.
    WORD End() const { return m_pEntries[0]; }

private:
    WORD *m_pEntries;
    uint32_t m_nCapacity;
};

// A 1-bit top-down image and the window of it to analyse (clamped).
struct SkewBitmap {
    const BYTE *bits;
    uint32_t stride;
    uint32_t width;
    uint32_t height;
    uint32_t xdpi;
    uint32_t ydpi;
    uint32_t left, right, top, bottom;  // inclusive
};

struct SkewSegment {
    int32_t size;  // half the larger side
    int32_t x;
    int32_t y;
};

// Runs of each row join the segments of the previous row they touch (8-
// connected); small ended segments are freed as labelling goes. `runs` is
// scratch room for two rows of runs (6 bytes a run).
void label_segments(const SkewBitmap &image, SegmentTable &table, BYTE *runs, uint64_t runs_bytes);

// The segment method: an angle in tenths, or 3600 when fewer than 20
// segments remain.
int16_t analyse_segments(const SkewBitmap &image, SegmentTable &table, BYTE *runs, uint64_t runs_bytes);

// The angle (tenths) at which the segments' projections line up best.
int16_t vote_skew(const std::vector<SkewSegment> &segments, uint32_t width, uint32_t height);

// Posts a progress value (message 1280, wParam 21) to hwndAppInf.
void post_skew_progress(int percent);

#endif
