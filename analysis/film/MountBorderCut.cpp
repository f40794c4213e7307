// MountBorderCut.cpp - slide-mount windows cut along the mounts' borders:
// first the preview's columns are cut into bands at the borders between
// mounts, then each band's rows, and every cell of the two cuts that is
// large enough for a mount becomes a window.
//
// Entry points: CFAR::AnalysMountAreaDraft (a 100-dpi preview, on the
// level image the holder analysis left), CFAR::AnalysMountAreaHighReso (any
// other resolution, on block means of a hundredth of an inch).
//
// Both run one engine over positions of a hundredth of an inch. A border is
// a long edge (a run of positions where more than 35 mm of neighbouring
// values differ) with no film on either side within 1 to 6 mm; an edge with
// film beside it is the border of a picture, not of a mount. A stretch
// between borders that is too long for one mount is split where a weaker
// edge lies about one mount's length from either end.

#include <vector>

#include "CFAR.h"
#include "WindowList.h"
#include "windows.h"

namespace {

struct CutRules {
    long edgeRun;      // E35: the edge count of a border, 35 mm
    long mountLength;  // L52: the longest mount, 52 mm
    long filmRun;      // F6: film count of a film position, 6 mm
    long filmFew;      // F3: 3 mm
    bool draft;        // the 100-dpi variant's split check
};

// Film and edge counts of a value grid: values are one byte a pixel (the
// 100-dpi level image) or one long a block (block means).
template <class Value>
struct ValueGrid {
    const Value *values;
    long width, height;
    long edgeLimit;           // neighbours differing by more than this make an edge
    long filmLow, filmHigh;   // a film value lies strictly between them

    long At(long x, long y) const { return static_cast<long>(values[y * width + x]); }
    bool Film(long v) const { return v > filmLow && v < filmHigh; }
    bool Edge(long a, long b) const { return (a > b ? a - b : b - a) > edgeLimit; }

    // Over rows 0 to height - 2: pairs (x, x + 1) and values at x. The last
    // column has no right neighbour: its edge count stays 0.
    void ColumnProfiles(std::vector<long> &edges, std::vector<long> &film) const {
        edges.assign(static_cast<size_t>(width), 0);
        film.assign(static_cast<size_t>(width), 0);
        for (long y = 0; y + 1 < height; ++y) {
            const Value *row = values + y * width;
            for (long x = 0; x < width; ++x) {
                const long v = static_cast<long>(row[x]);
                if (Film(v)) ++film[x];
                if (x + 1 < width && Edge(v, static_cast<long>(row[x + 1]))) ++edges[x];
            }
        }
    }

    // Over the columns first to last: pairs (y - 1, y) and values at y - 1.
    // Row 0 has no row above it: both its counts stay 0.
    void RowProfiles(long first, long last, std::vector<long> &edges, std::vector<long> &film) const {
        edges.assign(static_cast<size_t>(height), 0);
        film.assign(static_cast<size_t>(height), 0);
        if (first < 0) first = 0;
        if (last > width - 1) last = width - 1;
        for (long y = 1; y < height; ++y) {
            const Value *above = values + (y - 1) * width, *row = values + y * width;
            for (long x = first; x <= last; ++x) {
                const long v = static_cast<long>(above[x]);
                if (Film(v)) ++film[y];
                if (Edge(v, static_cast<long>(row[x]))) ++edges[y];
            }
        }
    }
};

class BorderCut {
public:
    BorderCut(const CutRules &rules, const std::vector<long> &edges, const std::vector<long> &film)
        : m_rules(rules), m_edges(edges), m_film(film), m_n(static_cast<long>(edges.size())) {}

    std::vector<long> Cuts() {
        m_cuts.assign(1, 0);
        long i = 1, runStart = 0;
        while (i < m_n) {
            if (m_edges[i] <= m_rules.edgeRun) {
                if (i == m_n - 1)
                    i = EndSegment(m_n - 1, runStart);
                else
                    ++i;
                continue;
            }
            if (i == m_n - 1) {
                i = EndSegment(m_n - 1, runStart);
                continue;
            }
            const long r = RunEnd(i, m_rules.edgeRun);
            if (FilmPositions(i - 23, i - 4, m_n) < m_rules.filmFew &&
                FilmPositions(r + 5, r + 24, m_n - 1) < m_rules.filmFew) {
                runStart = i;  // no film on either side: a border
                i = EndSegment(r + 1, runStart);
            } else {
                i = r + 2;
            }
        }
        return m_cuts;
    }

private:
    // The last position of the run of edge counts above limit from i.
    long RunEnd(long i, long limit) const {
        while (i + 1 < m_n && m_edges[i + 1] > limit) ++i;
        return i;
    }

    // Positions from..to (inclusive, inside 0 and below end) whose film
    // count is at least minimum.
    long Count(long from, long to, long end, long minimum) const {
        if (from < 0) from = 0;
        if (to > end - 1) to = end - 1;
        long n = 0;
        for (long k = from; k <= to; ++k)
            if (m_film[k] >= minimum) ++n;
        return n;
    }
    long FilmPositions(long from, long to, long end) const { return Count(from, to, end, m_rules.filmRun); }

    long EndSegment(long e, long runStart) {
        const long previous = m_cuts.back();
        if (e - previous > m_rules.mountLength) SplitCheck(previous, e, runStart);
        m_cuts.push_back(e == m_n - 1 ? e : (runStart + e) / 2);
        return e + 2;
    }

    // The first position of [from, to) whose edge count is above 0.4 E35.
    long WeakEdge(long from, long to) const {
        if (from < 0) from = 0;
        if (to > m_n) to = m_n;
        for (long k = from; k < to; ++k)
            if (static_cast<double>(m_edges[k]) > 0.4 * static_cast<double>(m_rules.edgeRun)) return k;
        return -1;
    }

    // The block variant's scan of a window: a weak edge becomes a cut
    // unless film lies close on both of its sides.
    long ScanBlock(long from, long to, bool *examined) const {
        if (from < 0) from = 0;
        if (to > m_n) to = m_n;
        const double weak = 0.4 * static_cast<double>(m_rules.edgeRun);
        const long few = m_rules.filmFew;
        for (long k = from; k < to; ++k) {
            if (static_cast<double>(m_edges[k]) <= weak) continue;
            *examined = true;
            if (Count(k - 23, k - 4, m_n, few) > few - 1) continue;
            long p = k;
            if (m_edges[k] > m_rules.edgeRun) {
                p = RunEnd(k, m_rules.edgeRun) + 1;
                if (p > m_n - 1) p = m_n - 1;
            }
            if (Count(p + 4, p + 23, m_n - 1, few) < few) return p;
            k = p;
        }
        return -1;
    }

    void SplitCheck(long previous, long e, long runStart) {
        const long f6 = m_rules.filmRun, l52 = m_rules.mountLength;
        const long a = previous + f6, b = e - f6;
        long firstFilm = -1, lastFilm = -1;
        for (long k = a < 0 ? 0 : a; k < b && k < m_n; ++k)
            if (m_film[k] >= f6) {
                firstFilm = k;
                break;
            }
        for (long k = b < m_n - 1 ? b : m_n - 1; k > a && k >= 0; --k)
            if (m_film[k] >= f6) {
                lastFilm = k;
                break;
            }
        if (firstFilm < 0 || lastFilm < 0 || lastFilm - firstFilm <= f6) return;
        if (FilmPositions(firstFilm, lastFilm, m_n) < f6) return;

        // One mount's length before the end, then one after the start.
        const long aFrom = e - l52, aTo = e - l52 + 2 * f6;
        const long bFrom = previous + l52 - f6;
        long bTo = previous + l52 + f6;
        if (m_rules.draft) {
            if (FilmPositions(aFrom, aTo - 1, m_n) < f6) {
                const long k = WeakEdge(aFrom, aTo);
                if (k >= 0) m_cuts.push_back(k);
                return;
            }
            if (FilmPositions(bFrom, bTo - 1, m_n) < f6) {
                const long k = WeakEdge(bFrom, bTo);
                if (k >= 0) m_cuts.push_back(k);
            }
            return;
        }
        bool examined = false;
        if (FilmPositions(aFrom, aTo - 1, m_n) < f6) {
            const long k = ScanBlock(aFrom, aTo, &examined);
            if (k >= 0) {
                m_cuts.push_back(k);
                return;
            }
            if (examined) return;
        }
        const long stop = e != m_n - 1 ? runStart - 1 : m_n - 1;
        if (bTo > stop) bTo = stop;
        if (FilmPositions(bFrom, bTo - 1, m_n) < f6) {
            const long k = ScanBlock(bFrom, bTo, &examined);
            if (k >= 0) m_cuts.push_back(k);
        }
    }

    const CutRules &m_rules;
    const std::vector<long> &m_edges, &m_film;
    const long m_n;
    std::vector<long> m_cuts;
};

// Windows of every pair of cuts at least a border's edge count apart, band
// by band; place turns a column pair and a row pair into a window.
template <class Value, class Place>
std::vector<LOCATION_DATA> CutWindows(const ValueGrid<Value> &grid, const CutRules &rules, Place place) {
    std::vector<long> edges, film;
    grid.ColumnProfiles(edges, film);
    const std::vector<long> columns = BorderCut(rules, edges, film).Cuts();
    std::vector<LOCATION_DATA> windows;
    for (size_t c = 1; c < columns.size(); ++c) {
        const long c0 = columns[c - 1], c1 = columns[c];
        if (c1 - c0 < rules.edgeRun) continue;
        grid.RowProfiles(c0, c1, edges, film);
        const std::vector<long> rows = BorderCut(rules, edges, film).Cuts();
        for (size_t r = 1; r < rows.size(); ++r)
            if (rows[r] - rows[r - 1] >= rules.edgeRun) windows.push_back(place(c0, c1, rows[r - 1], rows[r]));
    }
    return windows;
}

FAR_RESULT TakeWindows(CFAR &far, const std::vector<LOCATION_DATA> &windows) {
    if (windows.empty()) return FAR_NOT_FOUND;
    if (!ReplaceStripList(far, static_cast<long>(windows.size()))) return FAR_NO_MEMORY;
    for (size_t i = 0; i < windows.size(); ++i) far.m_pStripList[i] = windows[i];
    return FAR_SUCCESS;
}

}  // namespace

FAR_RESULT CFAR::AnalysMountAreaDraft() {
    if (!m_pLevelImage) return FAR_BAD_PARAMETER;  // no level image to cut
    const long dpi = m_FilmData.lResolution;
    const CutRules rules{mmtoPixel(35.0, dpi), mmtoPixel(52.0, dpi), mmtoPixel(6.0, dpi), mmtoPixel(3.0, dpi), true};
    const ValueGrid<unsigned char> grid{m_pLevelImage, m_FilmData.lWidth, m_FilmData.lHeight, 24, 50,
                                        m_lBrightLimit1};
    const long m = static_cast<long>(static_cast<double>(dpi) * 3 / 25.4 + 0.5);
    FAR_RESULT result = FAR_NO_MEMORY;
    try {
        result = TakeWindows(*this, CutWindows(grid, rules, [m](long c0, long c1, long r0, long r1) {
                                 return UprightWindow(r0 + m, c0 + m, c1 - c0 + 1 - 2 * m, r1 - r0 + 1 - 2 * m);
                             }));
    } catch (...) {  // the profiles could not be made
    }
    m_pLevelImage = static_cast<unsigned char *>(GlobalFree(m_pLevelImage));
    return result;
}

FAR_RESULT CFAR::AnalysMountAreaHighReso() {
    m_sReductionStep = static_cast<int16_t>(m_FilmData.lResolution / 100);
    FAR_RESULT result = TransTwoValueDataSml(2);
    if (result == FAR_SUCCESS) {
        const bool softEdges = m_dwModelId == 65 || m_dwModelId == 48 || m_FilmData.wTpuAreaClass == 4;
        const bool darkFilm = m_FilmData.wTpuAreaClass == 4 && m_dwModelId != 65 && m_dwModelId != 48;
        const CutRules rules{138, 205, 24, 12, false};
        const ValueGrid<long> grid{m_plReducedImage, m_sReducedWidth, m_sReducedHeight, softEdges ? 14 : 24,
                                   darkFilm ? 20 : 50, m_lBrightLimit1};
        const long k = m_sReductionStep;
        result = FAR_NO_MEMORY;
        try {
            result = TakeWindows(*this, CutWindows(grid, rules, [k](long c0, long c1, long r0, long r1) {
                                     const long top = (r0 + 12) * k, left = (c0 + 12) * k;
                                     return UprightWindow(top, left, (c1 - 12) * k + 1 - left, (r1 - 12) * k + 1 - top);
                                 }));
        } catch (...) {  // the profiles could not be made
        }
    }
    if (m_plReducedImage) m_plReducedImage = static_cast<long *>(GlobalFree(m_plReducedImage));
    if (m_pLevelImage) m_pLevelImage = static_cast<unsigned char *>(GlobalFree(m_pLevelImage));
    return result;
}
