// HolderStrips.cpp - the film strips in a holder: bands of bright rows (or
// columns) across the deskewed level image, merged and chosen by the
// transparency-unit area, the film stretch along each band, and one strip
// window per band and stretch in StripList; and the skew of the holder from
// the reduced image.
//
// Entry points: CFAR::AnalysFilmHolderPL, CFAR::FindSkewAngleFH.
//
// The holder skew is the strips' tilt (a step along a strip moves the
// preview point by cos, sin of it), which the strip windows carry as their
// angle. The deskewed frame therefore samples the preview rotated by that
// angle, and its shift lies on the side that rotation needs: a positive
// tilt moves the preview's top right corner up, so the rows shift; a
// negative tilt moves the bottom left corner left, so the columns shift.
// The whole preview then lies inside the frame and the strips run straight.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "AnalysisNumbers.h"
#include "CFAR.h"
#include "SlitLists.h"
#include "windows.h"

namespace {


// Rounding of the sampling map: adding 0.5 and truncating; a value beyond
// any preview answers false instead of an out-of-range conversion.
bool RoundToPixel(double v, long *out) {
    const double shifted = v + 0.5;
    // The test is written as a negated "inside" check so that a NaN, which fails both comparisons,
    // is refused along with values too large for a long.
    if (!(shifted > -4.0e18 && shifted < 4.0e18)) return false;
    *out = static_cast<long>(shifted);
    return true;
}

void FreeWork(void *p) {
    if (p) GlobalFree(p);
}

// The deskewed frame of the level image.
struct HolderFrame {
    // Not owned: the frame reads the member level image, so it must not outlive that buffer. Rows
    // lie width cells apart and a cell value of 1 means bright.
    const unsigned char *level;
    long width, height;  // of the preview
    double angle, cosA, sinA;
    long W, H;           // of the frame
    // Zero or negative, and added after the rotation. At most one of them differs from zero, since
    // the sign of the angle decides which side needs the room.
    long columnShift, rowShift;

    HolderFrame(const unsigned char *image, long w, long h, double theta)
        : level(image), width(w), height(h), angle(theta), cosA(std::cos(theta)), sinA(std::sin(theta)) {
        // An angle of exactly zero makes the frame the preview itself, and Map then passes
        // coordinates through without rotation or rounding.
        if (theta == 0.0) {
            W = w, H = h, columnShift = rowShift = 0;
            return;
        }
        const double s = std::sin(std::fabs(theta)), c = std::cos(std::fabs(theta));
        const double dw = static_cast<double>(w), dh = static_cast<double>(h);
        H = TruncL(dh * c + dw * s + 0.5);
        W = TruncL(dw * c + dh * s + 0.5);
        // Example: a preview 1000 wide and 600 high with an angle of 0.05 has sin about 0.05, so
        // the frame is about 650 rows high and rowShift is -50. Frame point (0, 0) then maps to
        // row -50, above the preview, and the preview's top right corner falls at the top of the
        // frame.
        rowShift = theta > 0 ? -TruncL(dw * s + 0.5) : 0;
        columnShift = theta < 0 ? -TruncL(dh * s + 0.5) : 0;
    }

    // Preview pixel of frame point (x, y); false outside every pixel.
    bool Map(double x, double y, long *column, long *row) const {
        if (angle == 0.0) {
            *column = static_cast<long>(x), *row = static_cast<long>(y);
            return true;
        }
        // On false the outputs may be unset or lack their shift, so callers must drop the point
        // without reading them.
        if (!RoundToPixel(x * cosA - y * sinA, column) || !RoundToPixel(x * sinA + y * cosA, row)) return false;
        *column += columnShift;
        *row += rowShift;
        return true;
    }

    // Frame corners that the rotation leaves without preview pixels count as dark. The bounds test
    // therefore has to come before the read, because such points are normal in a tilted frame.
    bool Bright(long x, long y) const {
        long column = 0, row = 0;
        if (!Map(static_cast<double>(x), static_cast<double>(y), &column, &row)) return false;
        if (column < 0 || column >= width || row < 0 || row >= height) return false;
        return level[row * width + column] == 1;
    }
};

// A band (across) or a stretch (along): first and last coordinate.
struct Span {
    // Both ends are inclusive, so 10 to 19 is 10 wide. An end of -1 with a real start marks a span
    // still open; -1 in both marks a band merged away, or a stretch entry not filled yet.
    long start, end;
    bool Removed() const { return start == -1 && end == -1; }
    long Width() const { return end + 1 - start; }
};

// A growing list of spans (malloc).
struct SpanList {
    Span *data = nullptr;
    long count = 0, capacity = 0;
    SpanList() = default;
    SpanList(const SpanList &) = delete;
    SpanList &operator=(const SpanList &) = delete;
    ~SpanList() { std::free(data); }
    // Growth may move the array, so a pointer or reference into data is stale after a Push. When
    // realloc fails the old array stays in place and the destructor still frees it.
    bool Push(Span s) {
        if (count == capacity) {
            const long grown = capacity ? capacity * 2 : 8;
            Span *d = static_cast<Span *>(std::realloc(data, static_cast<size_t>(grown) * sizeof(Span)));
            if (!d) return false;
            data = d, capacity = grown;
        }
        data[count++] = s;
        return true;
    }
};

}  // namespace

// Cuts the middle of the strips' length into five slabs, counts the non-zero cells of each slab in
// a profile across the strips, and finds the shift that best lays each profile over the one
// before. The mean shift per slab depth gives the tilt. Models without holder skew, a missing
// reduced image, an empty range and too few cells all answer success with angle 0.
FAR_RESULT CFAR::FindSkewAngleFH(double *angle) {
    if (!angle) return FAR_BAD_PARAMETER;
    *angle = 0.0;
    if (!CScanner::FuncFilmHolderSkew(static_cast<long>(m_dwModelId))) return FAR_SUCCESS;
    const long gridW = m_sReducedWidth, gridH = m_sReducedHeight;
    if (!m_plReducedImage || gridW < 1 || gridH < 1) return FAR_SUCCESS;  // nothing to measure on
    MYRECT range = m_AnalysisRange;
    if (range.lTop == 0 && range.lBottom == 0 && range.lLeft == 0 && range.lRight == 0)
        range = MYRECT{0, gridH - 1, 0, gridW - 1};
    // The range is read only where the reduced image has cells.
    if (range.lTop < 0) range.lTop = 0;
    if (range.lLeft < 0) range.lLeft = 0;
    if (range.lBottom > gridH - 1) range.lBottom = gridH - 1;
    if (range.lRight > gridW - 1) range.lRight = gridW - 1;
    if (range.lBottom < range.lTop || range.lRight < range.lLeft) return FAR_SUCCESS;

    const bool alongY = m_dwOrientationFlag != 0;
    // L counts the cells across the strips and M those along them; the orientation flag decides
    // which of the two is columns.
    const long L = alongY ? range.lRight - range.lLeft + 1 : range.lBottom - range.lTop + 1;
    const long M = alongY ? range.lBottom - range.lTop + 1 : range.lRight - range.lLeft + 1;
    // The null entries let finish be called at any point, even when only some of the lists have
    // been allocated.
    long *lists[5] = {};
    auto finish = [&](FAR_RESULT r) {
        for (long *l : lists) FreeWork(l);
        return r;
    };
    for (long *&l : lists) {
        l = static_cast<long *>(GlobalAlloc(GHND, static_cast<SIZE_T>(L) * sizeof(long)));
        if (!l) return finish(FAR_NO_MEMORY);
    }
    // The five slabs cover the range from 10% to 90% of M, away from the strip ends. With M = 500,
    // q is 80 and first is 50, so they span cells 50 to 449. Below 7 cells q becomes 0, which
    // would also divide by zero in the slope.
    const long q = TruncL(0.8 * static_cast<double>(M) / 5.0);
    if (q < 1) return finish(FAR_SUCCESS);
    const long first = TruncL(0.1 * static_cast<double>(M));
    for (long u = 0; u < 5; ++u) {
        for (long l = 0; l < L; ++l) {
            long count = 0;
            for (long b = first + u * q; b < first + (u + 1) * q && b < M; ++b) {
                const long row = alongY ? range.lTop + b : range.lTop + l;
                const long column = alongY ? range.lLeft + l : range.lLeft + b;
                if (m_plReducedImage[row * gridW + column] != 0) ++count;
            }
            lists[u][l] = count;
        }
    }
    // The largest shift tried between two neighbouring slabs, in cells: L = 400 gives 70, so d
    // runs from -70 to 70.
    const long m = TruncL(static_cast<double>(L) * 0.1763269807084768);
    long shifts = 0;
    for (long u = 1; u < 5; ++u) {
        long bestShift = -m;
        __int128 best = 0;
        bool have = false;
        for (long d = -m; d <= m; ++d) {
            __int128 sum = 0;
            for (long x = 0; x < L; ++x) {
                // The shift wraps around the profile. The second remainder keeps the index from
                // going negative: x = 0, d = 3, L = 400 gives -3, then 397.
                const long j = ((x - d) % L + L) % L;
                sum += static_cast<__int128>(lists[u - 1][x]) * lists[u][j];
            }
            // The strict comparison keeps the lowest d when sums are equal.
            if (!have || sum > best) best = sum, bestShift = d, have = true;
        }
        shifts += bestShift;
    }
    // A best shift d means the strip edge moves by -d cells per slab, hence the minus. There are
    // four slab pairs: a total of -8 with q = 80 gives 8 / 320, a slope of 0.025.
    double a = std::atan(-static_cast<double>(shifts) / (4.0 * static_cast<double>(q)));
    // For strips along y, the frame's rotation moves the column by minus the sine for each step
    // along the strip, so the same slope belongs to the opposite angle.
    if (alongY) a = -a;
    // A tilt outside these limits is taken as a failed measurement and dropped to zero, not
    // clamped to the limit.
    if (a < -0.08726646259972222 || a > 0.08726646259972222) a = 0.0;
    *angle = a;
    return finish(FAR_SUCCESS);
}

// Thresholds the preview, finds bands across the deskewed frame, then stretches along them, and
// writes one window per usable pair to m_pStripList. The skew comes first because it reads the
// reduced image, which is released here. AnalysHolePosition has to run earlier for its hole rows
// to fix a stretch start. Without a usable band or stretch the answer is FAR_NOT_FOUND.
FAR_RESULT CFAR::AnalysFilmHolderPL() {
    double theta = 0.0;
    if (const FAR_RESULT r = FindSkewAngleFH(&theta); r != FAR_SUCCESS) return r;
    if (!std::isfinite(theta)) theta = 0.0;
    const long dpi = m_FilmData.lResolution;
    if (m_dwUpSideLeftFlag == 1) {
        // These overwrite members, so the new lengths also hold for whatever reads them after this
        // call.
        m_lRefLength1 = mmtoPixel(51.0, dpi);
        m_lRefLength3 = mmtoPixel(40.0, dpi);
        m_lRefLength2 = mmtoPixel(20.0, dpi);
    }
    // GlobalFree returns null on success, which clears the member. A later FindSkewAngleFH then
    // finds no image and answers angle 0 until a new one is built.
    if (m_plReducedImage) m_plReducedImage = static_cast<long *>(GlobalFree(m_plReducedImage));
    if (const FAR_RESULT r = TransTwoValueData(0); r != FAR_SUCCESS) return r;

    // Look-ahead distances: a confirms that a band starts or ends, b is the run of empty rows that
    // settles an end early, and d confirms the end of a stretch.
    const long a = mmtoPixel(3.0, dpi), b = mmtoPixel(1.0, dpi);
    const long d = mmtoPixel(m_wFilmKind == FILM_KIND_POSITIVE ? 3.0 : 1.5, dpi);
    const long e = mmtoPixel(24.5, dpi), f = mmtoPixel(5.0, dpi), L50 = mmtoPixel(50.0, dpi);
    // f1 is the part of the frame length that must be passed before a fall in brightness may stand
    // for a stretch begun at coordinate 0. f2 is the share of a band's width that must be bright
    // for a position to belong to a stretch.
    const double f1 = m_dwUpSideLeftFlag == 1 ? 0.4 : 0.6, f2 = m_dwUpSideLeftFlag == 1 ? 0.02 : 0.3;
    const double h = 0.4 * static_cast<double>(m_lRefLength2);
    const uint16_t areaClass = m_FilmData.wTpuAreaClass;

    const HolderFrame frame(m_pLevelImage, m_FilmData.lWidth, m_FilmData.lHeight, theta);
    const bool alongY = m_dwOrientationFlag != 0;
    const long n = alongY ? frame.W : frame.H;  // across
    const long N = alongY ? frame.H : frame.W;  // along
    if (n < 2 || N < 2) return FAR_NOT_FOUND;
    auto bright = [&](long across, long along) {
        return alongY ? frame.Bright(across, along) : frame.Bright(along, across);
    };

    long *P = static_cast<long *>(GlobalAlloc(GHND, static_cast<SIZE_T>(n) * sizeof(long)));
    long *A = nullptr;
    auto finish = [&](FAR_RESULT r) {
        FreeWork(P);
        FreeWork(A);
        return r;
    };
    if (!P) return finish(FAR_NO_MEMORY);
    for (long i = 0; i < n; ++i)
        for (long x = 0; x < N; ++x)
            if (bright(i, x)) ++P[i];
    // The smallest count is taken off every row, so brightness common to all rows does not count
    // as film: 40, 40, 700 becomes 0, 0, 660. The test for empty rows further down relies on this
    // zero level.
    long lowest = P[0];
    for (long i = 1; i < n; ++i)
        if (P[i] < lowest) lowest = P[i];
    for (long i = 0; i < n; ++i) P[i] -= lowest;
    auto high = [&](long i) { return static_cast<double>(P[i]) >= h; };
    // None of P[from] to P[to] (those below n) reaches h.
    auto staysLow = [&](long from, long to) {
        for (long i = from; i <= to && i < n; ++i)
            if (high(i)) return false;
        return true;
    };

    // Bands of bright rows across the frame.
    SpanList bands;
    // open tells whether the last band still lacks its end. started stays true from the first band
    // on and shuts off the case of a band that reaches in from row 0.
    bool open = false, started = false;
    for (long i = 0; i + 1 < n; ++i) {
        if (!open) {
            // The row before the start must be below 40% of the frame length. Except for area
            // class 5, the profile must also stay high through row i + a - 1, so a scratch or a
            // narrow bright line opens no band.
            bool starts = static_cast<double>(P[i]) < 0.4 * static_cast<double>(N) && high(i + 1);
            if (starts && areaClass != 5)
                for (long j = i + 2; j <= i + a - 1 && j < n && starts; ++j) starts = high(j);
            if (starts) {
                if (!bands.Push(Span{i + 1, -1})) return finish(FAR_NO_MEMORY);
                open = started = true;
                continue;
            }
            // A band already bright at the frame's edge may show no rising step. If the first
            // thing seen is a lasting fall beyond 40% of the rows, the band is taken to run from
            // row 0.
            if (!started && static_cast<double>(i) > 0.4 * static_cast<double>(n) && high(i) && !high(i + 1) &&
                staysLow(i + 2, i + a - 1)) {
                if (!bands.Push(Span{0, i})) return finish(FAR_NO_MEMORY);
                started = true;
            }
        } else if (high(i) && !high(i + 1)) {
            // The band ends unless the profile comes back before b empty
            // rows have passed.
            bool ends = true;
            for (long j = i + 2, zeros = 0; j <= i + a - 1 && j < n; ++j) {
                if (high(j)) {
                    ends = false;
                    break;
                }
                zeros = P[j] == 0 ? zeros + 1 : 0;
                // Once b rows in a row are empty the end is settled, even if the profile rises
                // again within the a rows looked at.
                if (zeros >= b) break;
            }
            if (ends) {
                bands.data[bands.count - 1].end = i;
                open = false;
            }
        }
    }
    if (open) bands.data[bands.count - 1].end = n - 1;
    if (bands.count == 0) return finish(FAR_NOT_FOUND);

    // Narrow bands next to each other are one strip.
    Span *B = bands.data;
    const long count = bands.count;
    if (m_dwUpSideLeftFlag == 1) {
        for (long k = 0; k + 1 < count; ++k) {
            if (B[k].Removed() || B[k + 1].Removed()) continue;
            // Only pairs join: after bands 0 and 1 merge, band 2 is compared with band 3 and not
            // with the merged one.
            if (B[k + 1].start - B[k].end < f) {
                B[k].end = B[k + 1].end;
                B[k + 1] = Span{-1, -1};
                ++k;  // the merged band is stepped over
            }
        }
    } else {
        for (long k = 0; k < count; ++k) {
            if (B[k].Removed() || B[k].Width() >= m_lRefLength1) continue;
            if (k + 1 < count && !B[k + 1].Removed() && B[k + 1].end - B[k].start < m_lRefLength3) {
                long j = k + 1;
                // Finds the furthest following band that still keeps the whole group, from the
                // start of band k, under m_lRefLength3.
                for (long t = k + 2; t < count && !B[t].Removed() && B[t].end - B[k].start < m_lRefLength3; ++t) j = t;
                if (a <= 1 || staysLow(B[j].end + 1, B[j].end + a - 1)) {
                    B[k].end = B[j].end;
                    for (long t = k + 1; t <= j; ++t) B[t] = Span{-1, -1};
                }
            }
            // A band still too narrow gets a width of exactly e rows if the profile stays low
            // behind that point: start 100 with e = 289 ends at 388. A band starting at row 0 is
            // left alone, since its true start may lie outside the frame.
            if (B[k].start > 0 && B[k].end > 0 && B[k].Width() < m_lRefLength1 && B[k].start + e < n &&
                staysLow(B[k].start + e + 1, B[k].start + e + a - 1))
                B[k].end = B[k].start + e - 1;
        }
    }

    // Which bands give the film stretches.
    long chosen = -1;
    if (areaClass <= 1) {
        __int128 bestSum = -1;
        for (long k = 0; k < count; ++k) {
            if (B[k].Removed()) continue;
            const long w = B[k].Width();
            // Area class 0 also passes over bands of 50 mm or more. Of the rest, the one with the
            // largest bright sum wins, the first on a tie.
            if (w < m_lRefLength1 || (areaClass == 0 && w >= L50)) continue;
            __int128 sum = 0;
            for (long i = B[k].start; i <= B[k].end && i < n; ++i)
                if (i >= 0) sum += P[i];
            if (sum > bestSum) bestSum = sum, chosen = k;
        }
        if (chosen < 0) return finish(FAR_NOT_FOUND);
    }

    A = static_cast<long *>(GlobalAlloc(GHND, static_cast<SIZE_T>(N) * sizeof(long)));
    if (!A) return finish(FAR_NO_MEMORY);
    SpanList stretches;  // of the chosen band (areas 0 and 1)
    // Both limits begin at the middle and only move outward. With N = 1000, stretches 120 to 800
    // and 100 to 760 give one common stretch, 100 to 800, for all bands.
    long limitStart = N / 2, limitEnd = N / 2;
    bool limitsSet = false;
    const long holeDiff = CScanner::Get35mmHolderHoleDiff(static_cast<long>(m_dwModelId));
    for (long k = 0; k < count; ++k) {
        if (B[k].Removed() || (areaClass <= 1 && k != chosen)) continue;
        const long s = B[k].start, last = B[k].end;
        for (long x = 0; x < N; ++x) A[x] = 0;
        for (long i = s; i <= last && i < n; ++i) {
            if (i < 0) continue;
            for (long x = 0; x < N; ++x)
                if (bright(i, x)) ++A[x];
        }
        SpanList found;
        // The unfilled first entry guarantees that data[0] exists. startStretch fills it before it
        // adds others, and if it stays unfilled the later checks skip it.
        if (!found.Push(Span{-1, -1})) return finish(FAR_NO_MEMORY);
        bool stretchOpen = false, stretchStarted = false;
        if (holeDiff >= 0 && m_HoleList[0].lRow != -1) {
            // The hole distance is in tenths of a millimetre. With known holes the stretch start
            // is computed and not searched for, and the scan below begins there.
            m_lStripDiff = mmtoPixel(static_cast<double>(holeDiff) / 10.0, dpi) + m_HoleList[0].lRow;
            found.data[0].start = m_lStripDiff;
            stretchOpen = stretchStarted = true;
        }
        const long w = last - s + 1;
        const double t = f2 * static_cast<double>(w);
        // Positions outside the frame count as dark, so the look-aheads need no bounds of their
        // own.
        auto above = [&](long x, double limit) { return x >= 0 && x < N && static_cast<double>(A[x]) > limit; };
        auto noneAbove = [&](long from, long to, double limit) {
            for (long x = from; x <= to && x < N; ++x)
                if (above(x, limit)) return false;
            return true;
        };
        auto startStretch = [&](long at) {
            Span &current = found.data[found.count - 1];
            if (current.start == -1 && current.end == -1) {
                current.start = at;
                return true;
            }
            return found.Push(Span{at, -1});
        };
        for (long x = m_lStripDiff > 0 ? m_lStripDiff : 0; x + 1 < N; ++x) {
            // For this material type and these models the film is taken to reach the frame's edge,
            // so the first stretch opens at 0 without a rise in brightness.
            if (!stretchStarted && (m_lMatType == 5 || m_dwModelId == 65 || m_dwModelId == 82)) {
                if (!startStretch(0)) return finish(FAR_NO_MEMORY);
                stretchOpen = stretchStarted = true;
            }
            if (!stretchOpen && !above(x, t) && above(x + 1, t)) {
                if (!startStretch(x + 1)) return finish(FAR_NO_MEMORY);
                stretchOpen = stretchStarted = true;
            }
            // The look-ahead uses 30% of the band width, not t. With w = 400 and f2 = 0.02, t is 8
            // but the limit behind the end is 120, so faint light there does not keep the stretch
            // open.
            if (stretchOpen && above(x, t) && !above(x + 1, t) && noneAbove(x + 2, x + d - 1, 0.3 * static_cast<double>(w))) {
                found.data[found.count - 1].end = x;
                stretchOpen = false;
            } else if (!stretchStarted && static_cast<double>(x) > f1 * static_cast<double>(N) && above(x, t) &&
                       !above(x + 1, t) && noneAbove(x + 2, x + d - 1, t)) {
                found.data[0] = Span{0, x};
                stretchStarted = true;
            }
        }
        if (stretchOpen) found.data[found.count - 1].end = N - 1;

        if (areaClass >= 2) {
            // Only the first start and the last end of a band count here, so gaps between its
            // stretches vanish in the common limits. Bands narrower than m_lRefLength1 have no
            // say.
            const Span &firstStretch = found.data[0];
            if (firstStretch.start != -1 && firstStretch.end != -1 && w >= m_lRefLength1) {
                const long lastEnd = found.data[found.count - 1].end;
                if (firstStretch.start < limitStart) limitStart = firstStretch.start;
                if (lastEnd > limitEnd) limitEnd = lastEnd;
                limitsSet = true;
            }
        } else {
            for (long j = 0; j < found.count; ++j)
                if (!stretches.Push(found.data[j])) return finish(FAR_NO_MEMORY);
        }
    }

    SpanList used;
    if (areaClass <= 1) {
        bool longEnough = false;
        for (long j = 0; j < stretches.count; ++j) {
            if (!used.Push(stretches.data[j])) return finish(FAR_NO_MEMORY);
            if (stretches.data[j].start != -1 && stretches.data[j].end != -1 && stretches.data[j].Width() >= m_lRefLength1)
                longEnough = true;
        }
        if (!longEnough) return finish(FAR_NOT_FOUND);
    } else {
        if (!limitsSet) return finish(FAR_NOT_FOUND);
        if (!used.Push(Span{limitStart, limitEnd})) return finish(FAR_NO_MEMORY);
    }
    // Set after the length check above, so it can lengthen the first stretch but cannot turn a
    // not-found result into a find.
    if (m_dwModelId == 48 && used.count > 0) used.data[0].start = 0;

    // One strip window per wide band and long stretch.
    std::free(m_pStripList);
    // Returns before this point leave the previous strip list in place; from here on the count
    // always matches the entries stored.
    m_pStripList = nullptr;
    m_lStripCount = 0;
    for (long k = 0; k < count; ++k) {
        if (B[k].Removed() || B[k].Width() < m_lRefLength1) continue;
        const long s = B[k].start, last = B[k].end;
        for (long j = 0; j < used.count; ++j) {
            const Span st = used.data[j];
            if (st.start == -1 || st.end == -1 || st.Width() < m_lRefLength1) continue;
            const long length = st.Width();
            const double edgeLimit = 0.1 * static_cast<double>(length);
            long top = s, bottom = last;
            // Moves the top edge down to the first row whose count exceeds 10% of the stretch
            // length, searching only the first tenth of m_lRefLength1. If no row qualifies the
            // band edge stays. The loop after it does the same upward from the bottom.
            for (long i = s; static_cast<double>(i) < static_cast<double>(s) + 0.1 * static_cast<double>(m_lRefLength1) && i < n; ++i)
                if (i >= 0 && static_cast<double>(P[i]) > edgeLimit) {
                    top = i;
                    break;
                }
            for (long i = last; static_cast<double>(i) > static_cast<double>(last) - 0.1 * static_cast<double>(m_lRefLength1) && i >= 0; --i)
                if (i < n && static_cast<double>(P[i]) > edgeLimit) {
                    bottom = i;
                    break;
                }
            LOCATION_DATA window{};
            window.dAngle = theta;
            const long across = bottom - top + 1;
            window.lRectWidth = alongY ? across : length;
            window.lRectHeight = alongY ? length : across;
            if (theta == 0.0) {
                window.lTop = alongY ? st.start : top;
                window.lLeft = alongY ? top : st.start;
                window.lWidth = window.lRectWidth;
                window.lHeight = window.lRectHeight;
            } else {
                // The rectangle's corners in the preview, its first corner
                // (stretch start, top edge) on the side the tilt puts it.
                const double ax = static_cast<double>(alongY ? top : st.start);
                const double ay = static_cast<double>(alongY ? st.start : top);
                const double rw = static_cast<double>(window.lRectWidth - 1), rh = static_cast<double>(window.lRectHeight - 1);
                const double cx[4] = {ax, ax + rw, ax, ax + rw}, cy[4] = {ay, ay, ay + rh, ay + rh};
                long px[4], py[4];
                bool mapped = true;
                // Mapping stops at the first corner that fails, leaving later entries of px and py
                // unset; the window must be skipped before they are read.
                for (int c = 0; c < 4; ++c) mapped = mapped && frame.Map(cx[c], cy[c], &px[c], &py[c]);
                if (!mapped) continue;
                long minX = px[0], maxX = px[0], minY = py[0], maxY = py[0];
                for (int c = 1; c < 4; ++c) {
                    minX = px[c] < minX ? px[c] : minX, maxX = px[c] > maxX ? px[c] : maxX;
                    minY = py[c] < minY ? py[c] : minY, maxY = py[c] > maxY ? py[c] : maxY;
                }
                window.lTop = minY;
                window.lLeft = minX;
                window.lWidth = maxX - minX + 1;
                window.lHeight = maxY - minY + 1;
                // Where the rectangle's first corner lies inside the upright bounding box. Corner
                // columns 100, 1098, 70 and 1068 give lLeft 70 and an offset of 30. A positive
                // tilt puts the offset in x, a negative one in y.
                window.lOffsetX = px[0] - minX;
                window.lOffsetY = py[0] - minY;
            }
            LOCATION_DATA *grown = static_cast<LOCATION_DATA *>(
                std::realloc(m_pStripList, static_cast<size_t>(m_lStripCount + 1) * sizeof(LOCATION_DATA)));
            // A failed realloc leaves the old block with the member, so the windows stored so far
            // remain valid.
            if (!grown) return finish(FAR_NO_MEMORY);
            m_pStripList = grown;
            m_pStripList[m_lStripCount++] = window;
        }
    }

    // Two strips of model 60 are clipped to the centres of its holder holes
    // and reported in reverse order.
    if (m_dwModelId == 60 && m_lStripCount == 2 && m_HoleList[3].lRow != -1) {
        long centre[4];
        for (int u = 0; u < 4; ++u)
            centre[u] = m_HoleList[u].lFirstX + (m_HoleList[u].lLastX - m_HoleList[u].lFirstX) / 2;
        for (int entry = 0; entry < 2; ++entry) {
            LOCATION_DATA &wnd = m_pStripList[entry];
            // Window 0 uses holes 0 and 1, window 1 holes 2 and 3. With centres 100 and 500, a
            // window at 80 with width 430 moves to 100, and since 530 passes 500 its width becomes
            // 400. This must precede the swap, which would change the pairing.
            const long lower = centre[2 * entry], upper = centre[2 * entry + 1];
            if (wnd.lLeft < lower) wnd.lLeft = lower;
            if (wnd.lLeft + wnd.lWidth > upper) wnd.lWidth = wnd.lRectWidth = upper - wnd.lLeft;
        }
        const LOCATION_DATA first = m_pStripList[0];
        m_pStripList[0] = m_pStripList[1];
        m_pStripList[1] = first;
    }
    return finish(m_lStripCount > 0 ? FAR_SUCCESS : FAR_NOT_FOUND);
}
