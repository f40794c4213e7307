// SegmentAnalysis.cpp - labelling of the work image into segments, the
// border, shape, sparse-stroke and enclosed-mark filters, and the vote of
// the remaining segments' projections.
//
// Entry points: SegmentTable, label_segments, analyse_segments, vote_skew,
//   post_skew_progress.

#include "SegmentAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "RowPool.h"
#include "SkewEstimator.h"

namespace {

// Estimates the skew of a 1-bit image from the boxes of its connected black segments.
// analyse_segments clears the table, labels the image row by row into it, then runs filters that
// release or flag entries; those left become centre-and-size records for vote_skew. The voting
// projects these records at many angles and picks the one where their edges line up best. The
// filters depend on their order, because each reads flags set by earlier ones. The segment table
// is the shared state throughout, with index 0 meaning no segment.
constexpr UINT kProgressMessage = 1280;
constexpr WPARAM kSkewProgressParam = 21;
// With fewer voting segments than this, analyse_segments returns kNoSkewEstimate instead of an
// angle.
constexpr uint32_t kMinSegments = 20;

// Both ends are inclusive columns, and a segment of 0 means not yet labelled. The columns are
// 16-bit, so the window must lie within 0 to 65535.
struct Run {
    WORD x0;
    WORD x1;
    WORD segment;
};
static_assert(sizeof(Run) == 6);

// The 64 pixels of a line from column x on, pixel x in the top bit; bytes
// past the line's `bytes` read as white.
inline uint64_t bits_from(const BYTE *line, uint32_t bytes, uint32_t x) {
    const uint32_t b = x >> 3, shift = x & 7;
    uint64_t high = 0;
    BYTE low = 0;
    // An unaligned 64-pixel window touches nine bytes, hence the 9: the quick path runs only if
    // all of them lie in the line. For x = 10 it takes bytes 1 to 8, shifts out 2 bits and fills
    // up with the top 2 bits of byte 9.
    if (uint64_t(b) + 9 <= bytes) {
        std::memcpy(&high, line + b, 8);
        high = __builtin_bswap64(high);
        low = line[b + 8];
    } else {
        for (uint32_t i = 0; i < 8; ++i) high = (high << 8) | (b + i < bytes ? line[b + i] : 0);
        low = b + 8 < bytes ? line[b + 8] : 0;
    }
    return shift ? (high << shift) | (uint64_t(low) >> (8 - shift)) : high;
}

// The top n bits (n from 1 to 64).
inline uint64_t top_bits(uint32_t n) { return n >= 64 ? ~0ull : ~(~0ull >> n); }

// Runs of black pixels of row y between the window's columns, 64 pixels
// looked at a time.
uint32_t runs_of_row(const SkewBitmap &image, uint32_t y, Run *runs, uint32_t max_runs) {
    uint32_t count = 0;
    const BYTE *line = image.bits + uint64_t(y) * image.stride;
    const uint32_t bytes = image.stride, right = image.right;
    uint32_t x = image.left;
    while (x <= right && count < max_runs) {
        const uint64_t ink = bits_from(line, bytes, x) & top_bits(right - x + 1);
        if (ink == 0) {
            x += 64;
            continue;
        }
        // The leading zeros lead straight to the next edge. If the word at column 0 begins
        // 00001100, start is 4; the word from column 4 then begins 11 00, so x moves to 6 and the
        // run is 4 to 5.
        const uint32_t start = x + uint32_t(__builtin_clzll(ink));
        x = start;
        // The run goes on while the words from its pixel on start black.
        for (;;) {
            const uint64_t paper = ~bits_from(line, bytes, x) | ~top_bits(right - x + 1);
            if (paper == 0) {
                // A fully black word needs at least 64 columns left in the window, so x ends at
                // right + 1 at most. There the mask is empty, everything reads as paper and the
                // run closes.
                x += 64;
                continue;
            }
            x += uint32_t(__builtin_clzll(paper));
            break;
        }
        runs[count++] = Run{WORD(start), WORD(x - 1), 0};
    }
    return count;
}

bool is_small(WORD *e) { return e[SegmentTable::Right] - e[SegmentTable::Left] <= 3 && e[SegmentTable::Bottom] - e[SegmentTable::Top] <= 3; }

}  // namespace

// Entry 0 is the table's own record: word 0 holds the next index never used, word 5 the head of
// the list of released entries (0 when empty) and word 7 the capacity.
void SegmentTable::Clear() {
    m_pEntries[0] = 1;
    m_pEntries[5] = 0;
    m_pEntries[7] = static_cast<WORD>(m_nCapacity);
}

// Hands out the most recently released entry first and a fresh index only when none is waiting.
// With a capacity of 100 the fresh indices run from 1 to 99; after that the result is 0, which
// callers must treat as a full table.
WORD SegmentTable::Allocate() {
    WORD index = m_pEntries[5];
    if (index != 0) {
        m_pEntries[5] = Entry(index)[Link];
    } else {
        if (m_pEntries[0] >= m_nCapacity) return 0;
        index = m_pEntries[0]++;
    }
    WORD *e = Entry(index);
    for (int i = 0; i < 8; ++i) e[i] = 0;
    return index;
}

// Clearing the flags makes the scans up to End() pass over the entry. Release only an entry in
// use: a second release in a row would link the entry to itself, and Allocate would hand it out
// repeatedly.
void SegmentTable::Release(WORD index) {
    WORD *e = Entry(index);
    e[Flags] = 0;
    e[Link] = m_pEntries[5];
    m_pEntries[5] = index;
}

void post_skew_progress(int percent) {
    wCurStatusRate = static_cast<WORD>(percent);
    PostMessage(hwndAppInf, kProgressMessage, kSkewProgressParam, percent);
}

// Labels connected black pixels in one pass, keeping only the runs of the current row and the row
// above. A run takes the segment of a run it touches above, diagonals included, joins any further
// segments it touches, or opens a new one. Window edges are inclusive.
void label_segments(const SkewBitmap &image, SegmentTable &table, BYTE *scratch, uint64_t scratch_bytes) {
    const uint32_t window_width = image.right - image.left + 1;
    // Runs are separated by at least one white pixel, so a row of 5 columns has at most 5 / 2 + 1
    // = 3. The scratch memory is split into two equal arrays, and a small one lowers the limit,
    // with runs beyond it left out.
    const uint32_t max_runs = std::min<uint64_t>(window_width / 2 + 1, scratch_bytes / (2 * sizeof(Run)));
    if (max_runs == 0) return;
    Run *previous = reinterpret_cast<Run *>(scratch);
    Run *current = previous + max_runs;
    uint32_t previous_count = 0;
    int posted = -1;
    bool full = false;

    // Frees the segments of the previous row's runs that did not continue
    // into `row` and stayed within 4 × 4 pixels.
    auto free_ended_specks = [&](uint32_t row) {
        for (uint32_t i = 0; i < previous_count; ++i) {
            const WORD s = previous[i].segment;
            if (s == 0) continue;
            WORD *e = table.Entry(s);
            // Several runs may carry the same segment; once the first has released it, the cleared
            // flag keeps the others from releasing it again.
            if ((e[SegmentTable::Flags] & kSegInUse) && e[SegmentTable::Bottom] < row && is_small(e))
                table.Release(s);
        }
    };

    for (uint32_t y = image.top; y <= image.bottom && !full; ++y) {
        const uint32_t count = runs_of_row(image, y, current, max_runs);
        uint32_t first_candidate = 0;  // previous runs lie left to right
        for (uint32_t i = 0; i < count; ++i) {
            Run &run = current[i];
            // The + 1 lets runs touch at a corner: a run above ending at column 5 still meets one
            // starting at 6, but not one starting at 7. Runs skipped here lie left of every later
            // run too, so the start never moves back.
            while (first_candidate < previous_count && uint32_t(previous[first_candidate].x1) + 1 < run.x0)
                ++first_candidate;
            for (uint32_t j = first_candidate; j < previous_count; ++j) {
                const Run &above = previous[j];
                if (uint32_t(above.x0) > uint32_t(run.x1) + 1) break;
                const WORD s = above.segment;
                if (s == 0 || s == run.segment) continue;
                if (run.segment == 0) {
                    run.segment = s;
                    WORD *e = table.Entry(s);
                    e[SegmentTable::Left] = std::min(e[SegmentTable::Left], run.x0);
                    e[SegmentTable::Right] = std::max(e[SegmentTable::Right], run.x1);
                    e[SegmentTable::Bottom] = WORD(y);
                    continue;
                }
                // Two segments meet: the second joins the first, and every
                // run of both rows that carried it is relabelled.
                WORD *keep = table.Entry(run.segment);
                WORD *gone = table.Entry(s);
                keep[SegmentTable::Left] = std::min(keep[SegmentTable::Left], gone[SegmentTable::Left]);
                keep[SegmentTable::Right] = std::max(keep[SegmentTable::Right], gone[SegmentTable::Right]);
                keep[SegmentTable::Top] = std::min(keep[SegmentTable::Top], gone[SegmentTable::Top]);
                keep[SegmentTable::Bottom] = std::max(keep[SegmentTable::Bottom], gone[SegmentTable::Bottom]);
                // No run may keep the old number, since the entry is released below and can be
                // handed out again for a new segment in this same row.
                for (uint32_t k = 0; k < previous_count; ++k)
                    if (previous[k].segment == s) previous[k].segment = run.segment;
                for (uint32_t k = 0; k < i; ++k)
                    if (current[k].segment == s) current[k].segment = run.segment;
                table.Release(s);
            }
            if (run.segment == 0) {
                const WORD s = table.Allocate();
                if (s == 0) {
                    full = true;  // the table is full: labelling ends here
                    break;
                }
                WORD *e = table.Entry(s);
                e[SegmentTable::Flags] = kSegInUse | kSegSegment;
                e[SegmentTable::Left] = run.x0;
                e[SegmentTable::Right] = run.x1;
                e[SegmentTable::Top] = WORD(y);
                e[SegmentTable::Bottom] = WORD(y);
                run.segment = s;
            }
        }
        // This has to come before the swap, while `previous` still holds the row above. Segments
        // continued into this row have Bottom equal to y and stay; ended specks give their entries
        // back for reuse, which saves table room.
        free_ended_specks(y);
        std::swap(previous, current);
        previous_count = count;
        // Labelling covers the first half of the progress scale: row 500 of 1000 gives 25. A value
        // is posted only when it changes.
        const int rate = static_cast<int>(uint64_t(y) * 50 / image.height);
        if (rate < 50 && rate != posted) {
            post_skew_progress(rate);
            posted = rate;
        }
    }
    // The last row ends every segment still open.
    if (!full) free_ended_specks(image.bottom + 1);
    if (posted != 50) post_skew_progress(50);
}

namespace {

using E = SegmentTable;

// Releases marks along the image edges and tiny ones anywhere. At 300 dpi the limit is 7, so a
// segment under 7 pixels both ways goes. One touching the top or bottom edge goes if its height is
// at most a tenth of the image; one touching a side, if its width is at most a twentieth.
void border_filter(const SkewBitmap &image, SegmentTable &table) {
    const uint32_t limit = std::min(image.xdpi, image.ydpi) / 40;
    for (WORD s = 1; s < table.End(); ++s) {
        WORD *e = table.Entry(s);
        if (!(e[E::Flags] & kSegInUse)) continue;
        const uint32_t w = e[E::Right] - e[E::Left] + 1, h = e[E::Bottom] - e[E::Top] + 1;
        const bool top_or_bottom = e[E::Top] == 0 || e[E::Bottom] + 1u >= image.height;
        const bool left_or_right = e[E::Left] == 0 || e[E::Right] + 1u >= image.width;
        if ((top_or_bottom && h <= image.height / 10) || (w < limit && h < limit) ||
            (left_or_right && w <= image.width / 20))
            table.Release(s);
    }
}

// Sorts segments by their box. At 300 dpi m is 180 and thin is 3: 200 × 200 is rejected, 100 × 4
// is rejected for its ratio of 25, 100 × 3 passes as a thin line, and 200 × 50 passes as long.
// Rejected entries stay in the table without a vote, because enclosed_marks still needs their
// boxes.
void shape_filter(const SkewBitmap &image, SegmentTable &table) {
    const uint32_t m = std::max(image.xdpi, image.ydpi) * 6 / 10;
    const uint32_t thin = std::min(image.xdpi, image.ydpi) / 100;
    for (WORD s = 1; s < table.End(); ++s) {
        WORD *e = table.Entry(s);
        if (!(e[E::Flags] & kSegInUse)) continue;
        const uint32_t w = e[E::Right] - e[E::Left] + 1, h = e[E::Bottom] - e[E::Top] + 1;
        auto reject = [&] { e[E::Flags] = WORD((e[E::Flags] & ~kSegSegment) | kSegRejected); };
        if (w > m && h > m) {
            reject();
            continue;
        }
        const uint32_t longer = std::max(w, h), shorter = std::min(w, h);
        const bool acceptable = longer / shorter < 21 || shorter <= thin;
        if (!acceptable)
            reject();
        else if (longer > m)
            e[E::Flags] |= kSegLong;
    }
}

// A segment's pixels of one row, 64 a word, pixel `left` in the top bit of
// word 0; nothing outside the segment's columns.
constexpr uint32_t kSparseWords = 4;  // sides below 256
void segment_row(const SkewBitmap &image, uint32_t y, uint32_t left, uint32_t w, uint64_t out[kSparseWords]) {
    const BYTE *line = image.bits + uint64_t(y) * image.stride;
    for (uint32_t k = 0; k < kSparseWords; ++k)
        out[k] = 64 * k < w ? bits_from(line, image.stride, left + 64 * k) & top_bits(w - 64 * k) : 0;
}

// The neighbour score of one small segment: 2 for each black pixel with a
// black right neighbour, 2 for each black pixel among the (up to) three
// below each black pixel, all within the segment; counted a word at a time.
bool is_sparse(const SkewBitmap &image, uint32_t left, uint32_t right, uint32_t top, uint32_t bottom) {
    const uint32_t w = right - left + 1;
    uint64_t rows[2][kSparseWords];
    uint64_t *current = rows[0], *next = rows[1];
    segment_row(image, top, left, w, current);
    uint64_t black = 0, pairs = 0;
    for (uint32_t y = top; y <= bottom; ++y) {
        const bool below = y < bottom;
        if (below) segment_row(image, y + 1, left, w, next);
        for (uint32_t k = 0; k < kSparseWords; ++k) {
            const uint64_t c = current[k];
            const uint64_t after = k + 1 < kSparseWords ? current[k + 1] >> 63 : 0;
            black += uint64_t(__builtin_popcountll(c));
            // Shifting left by one puts each pixel's right neighbour in its own place, and `after`
            // brings in the first pixel of the next word so that pairs across word borders count.
            pairs += uint64_t(__builtin_popcountll(c & ((c << 1) | after)));
            if (below) {
                const uint64_t n = next[k];
                const uint64_t n_after = k + 1 < kSparseWords ? next[k + 1] >> 63 : 0;
                const uint64_t n_before = k > 0 ? next[k - 1] << 63 : 0;
                // The three terms pair a pixel with those straight below, below right and below
                // left.
                pairs += uint64_t(__builtin_popcountll(c & n)) +
                         uint64_t(__builtin_popcountll(c & ((n << 1) | n_after))) +
                         uint64_t(__builtin_popcountll(c & ((n >> 1) | n_before)));
            }
        }
        std::swap(current, next);
    }
    const uint64_t score = 2 * pairs;
    // Sparse means an average score under 4 per black pixel. A solid 3 × 3 block has 9 pixels and
    // 20 pairs, so 4000 / 9 = 444 and it is not sparse; a line of 10 single pixels has 9 pairs,
    // giving 180, and is. The test for no black comes first to avoid dividing by zero.
    return black == 0 || score * 100 / black < 400;
}

// Each segment's test reads the image and writes its own flags only, so
// the table is shared out among the worker pool.
void sparse_filter(const SkewBitmap &image, SegmentTable &table) {
    const WORD end = table.End();
    if (end <= 1) return;
    auto body = [&](long first, long last) {
        for (long i = first; i < last; ++i) {
            // Work items count from 0, but entry 0 is the table's own record, so item i is entry i
            // + 1.
            WORD *e = table.Entry(WORD(i + 1));
            if ((e[E::Flags] & (kSegInUse | kSegSegment)) != (kSegInUse | kSegSegment)) continue;
            const uint32_t left = e[E::Left], right = e[E::Right], top = e[E::Top], bottom = e[E::Bottom];
            const uint32_t w = right - left + 1, h = bottom - top + 1;
            // Larger boxes do not fit the four words of a row; they stay unflagged and keep their
            // vote.
            if (w >= 256 || h >= 256) continue;
            if ((w <= 2 && h <= 2) || is_sparse(image, left, right, top, bottom)) e[E::Flags] |= kSegSparse;
        }
    };
    // The plain function pointer cannot capture, so the lambda travels as the context. It lives in
    // this stack frame, which requires RunRows to return only once all ranges are finished.
    RunRows(long(end) - 1, (long(end) - 1) * 256,
            [](void *context, long first, long last) { (*static_cast<decltype(body) *>(context))(first, last); },
            &body);
}

// Takes each rejected or long segment as a frame, grows its box over the small segments that
// overlap it, and releases the small ones inside if sparse ones dominate. The frame's own entry is
// not changed.
void enclosed_marks(const SkewBitmap &image, SegmentTable &table) {
    const WORD end = table.End();
    for (WORD s = 1; s < end; ++s) {
        WORD *e = table.Entry(s);
        if (!(e[E::Flags] & kSegInUse) || !(e[E::Flags] & (kSegRejected | kSegLong))) continue;
        const uint32_t w = e[E::Right] - e[E::Left] + 1, h = e[E::Bottom] - e[E::Top] + 1;
        const bool left_or_right = e[E::Left] == 0 || e[E::Right] + 1u >= image.width;
        const bool top_or_bottom = e[E::Top] == 0 || e[E::Bottom] + 1u >= image.height;
        // Frames at an image edge are passed over if they are wide at a side, or low at the top or
        // bottom.
        if ((left_or_right && w >= image.width / 3) || (top_or_bottom && h <= image.height / 3)) continue;
        uint32_t left = e[E::Left], right = e[E::Right], top = e[E::Top], bottom = e[E::Bottom];
        auto small_in_use = [](WORD *o) {
            return (o[E::Flags] & kSegInUse) && !(o[E::Flags] & (kSegRejected | kSegLong));
        };
        // Each pass that grows the box takes in at least one more segment,
        // so there are at most as many passes as segments.
        for (uint32_t pass = 0; pass <= end; ++pass) {
            bool grown = false;
            for (WORD o = 1; o < end; ++o) {
                WORD *oe = table.Entry(o);
                if (!small_in_use(oe)) continue;
                const bool overlaps = oe[E::Left] <= right && oe[E::Right] >= left && oe[E::Top] <= bottom &&
                                      oe[E::Bottom] >= top;
                const bool sticks_out = oe[E::Left] < left || oe[E::Right] > right || oe[E::Top] < top ||
                                        oe[E::Bottom] > bottom;
                if (overlaps && sticks_out) {
                    left = std::min<uint32_t>(left, oe[E::Left]);
                    right = std::max<uint32_t>(right, oe[E::Right]);
                    top = std::min<uint32_t>(top, oe[E::Top]);
                    bottom = std::max<uint32_t>(bottom, oe[E::Bottom]);
                    grown = true;
                }
            }
            if (!grown) break;
        }
        uint32_t sparse = 0, other = 0;
        for (WORD o = 1; o < end; ++o) {
            WORD *oe = table.Entry(o);
            if (!small_in_use(oe)) continue;
            if (oe[E::Left] >= left && oe[E::Right] <= right && oe[E::Top] >= top && oe[E::Bottom] <= bottom) {
                oe[E::Flags] |= kSegMarked;
                (oe[E::Flags] & kSegSparse) ? ++sparse : ++other;
            }
        }
        // Sparse marks must outnumber the others more than five to one: 11 against 2 drops them
        // all, 10 against 2 keeps them. A single sparse mark with no other is dropped too.
        const bool drop = sparse > 5 * uint64_t(other);
        for (WORD o = 1; o < end; ++o) {
            WORD *oe = table.Entry(o);
            if (!(oe[E::Flags] & kSegMarked)) continue;
            if (drop)
                table.Release(o);
            else
                oe[E::Flags] &= WORD(~kSegMarked);
        }
    }
}

struct Best {
    // The start of -1 lies below any real score, so the first angle is taken even when every score
    // is 0.
    int angle = 0;
    int64_t score = -1;
};

// Works on the differences themselves, not on their running sum, so it rates how many span edges
// share a position. The cube favours stacking: four starts at one place give 64, at four places
// only 4. Index 0 and index `length`, where clipped spans pile up, are left out.
int64_t score_of(std::vector<int32_t> &diff, uint32_t length) {
    int64_t score = 0;
    for (uint32_t i = 1; i < length; ++i) {
        const int64_t v = std::llabs(diff[i]);
        score += v * v * v;
    }
    return score;
}

// Adds a span as a step up and a step down: p = 100 with size 5 raises index 95 and lowers 106,
// covering 95 to 105. The end may equal `length`, which is why the arrays have one element more.
void project(std::vector<int32_t> &diff, uint32_t length, int64_t p, int64_t size) {
    const int64_t start = std::max<int64_t>(p - size, 0);
    const int64_t end = std::min<int64_t>(length, p + size + 1);
    if (start >= end) return;  // wholly outside
    ++diff[start];
    --diff[end];
}

struct AngleScores {
    int64_t column = 0, row = 0;
};

// Searches angles from `from` to `to` (tenths) in `step`s. The angles are
// scored apart on the worker pool, each range with its own projections;
// the best are then taken in angle order, so that ties go as in one pass.
Best search(const std::vector<SkewSegment> &segments, uint32_t width, uint32_t height, int from, int to, int step) {
    if (step <= 0 || to < from) return Best{};
    const long angles = long((to - from) / step) + 1;
    std::vector<AngleScores> scores(static_cast<uint64_t>(angles));
    auto body = [&](long first, long end) {
        std::vector<int32_t> columns(uint64_t(width) + 1), rows(uint64_t(height) + 1);
        for (long i = first; i < end; ++i) {
            const int a = from + int(i) * step;
            // Angles are in tenths of a degree, so 10 is one degree; the constant is pi / 180.
            const double t = std::tan(a * 0.017453292222222222 / 10);
            std::fill(columns.begin(), columns.end(), 0);
            std::fill(rows.begin(), rows.end(), 0);
            for (const SkewSegment &s : segments) {
                // Centres on a line tilted by the angle land on one position: y - x * t is
                // constant along a text row whose y grows by t per column, and x + y * t along a
                // column at right angles to it.
                project(columns, width, static_cast<int64_t>(std::trunc(s.x + s.y * t)), s.size);
                project(rows, height, static_cast<int64_t>(std::trunc(s.y - s.x * t)), s.size);
            }
            scores[uint64_t(i)] = AngleScores{score_of(columns, width), score_of(rows, height)};
        }
    };
    const uint64_t work = uint64_t(angles) * (uint64_t(width) + height + segments.size());
    RunRows(angles, long(std::min<uint64_t>(work, 1ull << 62)),
            [](void *context, long first, long end) { (*static_cast<decltype(body) *>(context))(first, end); }, &body);
    Best column_best, row_best;
    for (long i = 0; i < angles; ++i) {
        const int a = from + int(i) * step;
        // The strict comparison lets the lowest angle win a tie, while the return below prefers
        // rows over columns when their scores are equal.
        if (scores[uint64_t(i)].column > column_best.score) column_best = Best{a, scores[uint64_t(i)].column};
        if (scores[uint64_t(i)].row > row_best.score) row_best = Best{a, scores[uint64_t(i)].row};
    }
    return row_best.score >= column_best.score ? row_best : column_best;
}

}  // namespace

// Searches in three rounds, in tenths of a degree: ±25 degrees in half-degree steps, ±5 degrees
// likewise, then one degree either side of the choice in steps of a tenth. The result is in tenths
// as well.
int16_t vote_skew(const std::vector<SkewSegment> &segments, uint32_t width, uint32_t height) {
    ProgressReport(50);
    Best coarse = search(segments, width, height, -250, 250, 5);
    ProgressReport(80);
    const Best narrow = search(segments, width, height, -50, 50, 5);
    ProgressReport(90);
    // An angle beyond 5 degrees must score at least twice the best near-level one. With 900 at 12
    // degrees, a narrow best of 500 wins, as 1000 > 900; one of 400 does not.
    if ((coarse.angle < -50 || coarse.angle > 50) && 2 * narrow.score > coarse.score) coarse.angle = narrow.angle;
    const Best fine = search(segments, width, height, coarse.angle - 10, coarse.angle + 10, 1);
    ProgressReport(99);
    return static_cast<int16_t>(fine.angle);
}

// The order matters: shape_filter sets the flags that sparse_filter tests, and enclosed_marks
// needs the results of both. `runs` is only scratch memory for the labelling.
int16_t analyse_segments(const SkewBitmap &image, SegmentTable &table, BYTE *runs, uint64_t runs_bytes) {
    post_skew_progress(0);
    table.Clear();
    label_segments(image, table, runs, runs_bytes);
    border_filter(image, table);
    shape_filter(image, table);
    sparse_filter(image, table);
    enclosed_marks(image, table);

    std::vector<SkewSegment> segments;
    for (WORD s = 1; s < table.End(); ++s) {
        WORD *e = table.Entry(s);
        if ((e[E::Flags] & (kSegInUse | kSegSegment)) != (kSegInUse | kSegSegment) || (e[E::Flags] & kSegSparse))
            continue;
        // The size is half the longer side and serves both projections. A box from column 100 to
        // 140 and row 50 to 60 gives size 20 and centre 120, 55: unturned, it covers columns 100
        // to 140 and rows 35 to 75.
        const int32_t w = e[E::Right] - e[E::Left], h = e[E::Bottom] - e[E::Top];
        segments.push_back(SkewSegment{w < h ? h / 2 : w / 2, (e[E::Left] + e[E::Right]) >> 1,
                                       (e[E::Top] + e[E::Bottom]) >> 1});
    }
    if (segments.size() < kMinSegments) return kNoSkewEstimate;
    return vote_skew(segments, image.width, image.height);
}
