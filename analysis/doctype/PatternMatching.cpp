// PatternMatching.cpp - a square grid of cell means and its pyramid: the
// grid of a stored pattern, or of a rectangle of the preview, and the
// correlation of two grids at one pyramid level.
//
// Entry points: PatternMatching::SetData (both forms), GetData,
// Correlation, DeleteData.
//
// At level L a grid of side n has truncate(n / 2^L) cells a side, each the
// sum of a k x k block of the grid (k = truncate(n / cells)).

#include <cmath>
#include <limits>
#include <new>

#include "DocTypePixels.h"

using namespace doctype;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Cells a side at a level; 0 when there are none or the level is not one.
long CellsAt(long n, long level) {
    if (n < 1 || level < 0 || level >= 63) return 0;
    return n >> level;
}

double BlockSum(const double *grid, long n, long k, long x, long y) {
    double s = 0;
    for (long r = y * k; r < y * k + k; ++r)
        for (long c = x * k; c < x * k + k; ++c) s += grid[r * n + c];
    return s;
}

}  // namespace

PatternMatching::~PatternMatching() { DeleteData(); }

void PatternMatching::DeleteData() {
    delete[] m_pGrid;
    m_pGrid = nullptr;
    m_lSide = 0;
}

int32_t PatternMatching::SetData(double *grid, long n) {
    if (grid != m_pGrid) delete[] m_pGrid;
    m_pGrid = grid;
    m_lSide = n;
    return 0;
}

int32_t PatternMatching::SetData(DETECT_DATA &data, MYRECT &r, long n) {
    ReflectiveCheck::Wrapper w(data);
    long cells = 0;
    if (!w.m_bReadable || n < 1 || !RectWithin(r, 4 * kDocTypeMaxSide) || __builtin_mul_overflow(n, n, &cells) ||
        cells > std::numeric_limits<long>::max() / static_cast<long>(sizeof(double))) {
        DeleteData();
        return 2;
    }
    const double sx = static_cast<double>(r.lRight - r.lLeft) / static_cast<double>(n);
    const double sy = static_cast<double>(r.lBottom - r.lTop) / static_cast<double>(n);
    const long bw = static_cast<long>(sx), bh = static_cast<long>(sy);
    if (bw < 1 || bh < 1) {
        DeleteData();
        return 2;
    }
    // A search builds one grid per offset: keep the grid when the side stays.
    if (!m_pGrid || m_lSide != n) {
        DeleteData();
        m_pGrid = new (std::nothrow) double[cells];
        if (!m_pGrid) return 1;
        m_lSide = n;
    }
    const double divisor = static_cast<double>(bh) * static_cast<double>(bw);
    for (long i = 0; i < n; ++i) {
        const long y0 = static_cast<long>(static_cast<double>(i) * sy + static_cast<double>(r.lTop));
        const Span ys = ClampSpan(y0, y0 + bh, w.m_lHeight);
        for (long j = 0; j < n; ++j) {
            const long x0 = static_cast<long>(static_cast<double>(j) * sx + static_cast<double>(r.lLeft));
            const Span xs = ClampSpan(x0, x0 + bw, w.m_lWidth);
            double sum = 0;
            for (long y = ys.from; y < ys.to && xs.Size() > 0; ++y) {
                const uint8_t *row = RowOf(w, y);
                uint64_t s = 0;
                for (long x = xs.from; x < xs.to; ++x) s += LumaAt(w, row, x);
                sum += static_cast<double>(s);
            }
            m_pGrid[i * n + j] = sum / divisor;
        }
    }
    return 0;
}

double PatternMatching::GetData(long x, long y, long level) {
    const long m = CellsAt(m_lSide, level);
    if (!m_pGrid || m < 1 || x < 0 || y < 0 || x >= m || y >= m) return 0;
    const long k = m_lSide / m;
    return BlockSum(m_pGrid, m_lSide, k, x, y) / (static_cast<double>(m) * static_cast<double>(m));
}

int32_t PatternMatching::Correlation(PatternMatching &other, double &c, long level) {
    c = kNaN;
    const long m = CellsAt(m_lSide, level);
    if (!m_pGrid || !other.m_pGrid || other.m_lSide != m_lSide || m < 1) return 0;
    const long k = m_lSide / m;
    const long cells = m * m;
    double *a = new (std::nothrow) double[cells];
    double *b = new (std::nothrow) double[cells];
    if (!a || !b) {
        delete[] a;
        delete[] b;
        return 1;
    }
    // Block sums instead of GetData's means: the common divisor cancels.
    for (long y = 0; y < m; ++y)
        for (long x = 0; x < m; ++x) {
            a[y * m + x] = BlockSum(m_pGrid, m_lSide, k, x, y);
            b[y * m + x] = BlockSum(other.m_pGrid, m_lSide, k, x, y);
        }
    // A grid whose cells are all equal has no variance; rounding in its
    // mean must not turn that into a correlation.
    bool flatA = true, flatB = true;
    double meanA = 0, meanB = 0;
    for (long i = 0; i < cells; ++i) {
        flatA = flatA && a[i] == a[0];
        flatB = flatB && b[i] == b[0];
        meanA += a[i];
        meanB += b[i];
    }
    if (!flatA && !flatB) {
        meanA /= static_cast<double>(cells);
        meanB /= static_cast<double>(cells);
        double sab = 0, saa = 0, sbb = 0;
        for (long i = 0; i < cells; ++i) {
            const double da = a[i] - meanA, db = b[i] - meanB;
            sab += da * db;
            saa += da * da;
            sbb += db * db;
        }
        const double denominator = std::sqrt(saa * sbb);
        if (denominator > 0 && std::isfinite(denominator)) {
            const double r = sab / denominator;
            if (std::isfinite(r)) c = r;
        }
    }
    delete[] a;
    delete[] b;
    return 0;
}
