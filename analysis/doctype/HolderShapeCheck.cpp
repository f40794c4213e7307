// HolderShapeCheck.cpp - two holder-shape checks on regions given as
// fractions of the preview: the edges of a bright holder region
// (CheckHolderEdge) and bright levels in a column band (CheckHolderL).
// Nothing in the package calls them.
//
// Entry points: ReflectiveCheck::CheckHolderEdge, CheckHolderL.

#include <cmath>
#include <new>

#include "DocTypePixels.h"

using namespace doctype;

namespace {

// The last index of the one run of negative values and of the one run of
// positive values of a sequence; -1 without one, -2 when a second run
// starts, which ends the scan.
struct Runs {
    long neg = -1, pos = -1;
    bool inNeg = false, inPos = false, done = false;

    void Feed(long v, long index) {
        if (done) return;
        if (v < 0) {
            inPos = false;
            if (neg != -1 && !inNeg) {
                neg = -2;
                done = true;
                return;
            }
            neg = index;
            inNeg = true;
        } else if (v > 0) {
            inNeg = false;
            if (pos != -1 && !inPos) {
                pos = -2;
                done = true;
                return;
            }
            pos = index;
            inPos = true;
        } else {
            inNeg = inPos = false;
        }
    }
};

// Differences p[i] - p[i + gap] divided by divisor; with stepping, an index
// that gave a value other than 0 moves the scan on by 3.
Runs ScanDifferences(const long *p, long length, long gap, long divisor, bool stepping) {
    Runs runs;
    long i = 0;
    while (i + gap < length && !runs.done) {
        const long v = (p[i] - p[i + gap]) / divisor;
        runs.Feed(v, i);
        i += stepping && v != 0 ? 3 : 1;
    }
    return runs;
}

// truncate(extent x fraction) when it stays within the preview's reach.
bool ScaleFraction(long extent, double fraction, long &out) {
    const double v = static_cast<double>(extent) * fraction;
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(kDocTypeMaxSide)) return false;
    out = static_cast<long>(v);
    return true;
}

bool IsFraction(double v) { return v >= 0 && v <= 1; }

}  // namespace

int32_t ReflectiveCheck::CheckHolderEdge(Wrapper &w, HOLDER_INFO &h, int &found, long &position) {
    found = 0;
    position = -1;
    if (!w.m_bReadable) return 2;
    if (h.mode == 0 || h.mode > 3) return 0;
    // The region is a part of the preview.
    if (!IsFraction(h.dLeft) || !IsFraction(h.dRight) || !IsFraction(h.dTop) || !IsFraction(h.dBottom)) return 0;
    long x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    ScaleFraction(w.m_lWidth, h.dLeft, x0);
    ScaleFraction(w.m_lWidth, h.dRight, x1);
    ScaleFraction(w.m_lHeight, h.dTop, y0);
    ScaleFraction(w.m_lHeight, h.dBottom, y1);
    const long dx = x1 - x0, dy = y1 - y0;
    if (dx < 3 || dy < 3) return 0;
    const int T = h.mode == 3 ? 60 : 50;
    long *rows = new (std::nothrow) long[dy]();
    long *cols = new (std::nothrow) long[dx]();
    if (!rows || !cols) {
        delete[] rows;
        delete[] cols;
        return 1;
    }
    for (long y = y0; y < y1; ++y) {
        const uint8_t *row = RowOf(w, y);
        for (long x = x0; x < x1; ++x)
            if (LumaAt(w, row, x) > T) {
                ++rows[y - y0];
                ++cols[x - x0];
            }
    }
    Runs c, r;
    bool defined = true;
    if (h.mode == 3) {
        c = ScanDifferences(cols, dx, 2, dy / 3, true);
        if (c.pos - c.neg != -1) {
            const long divisor = (c.pos - c.neg) / 3 + 1;
            if (divisor == 0)
                defined = false;
            else
                r = ScanDifferences(rows, dy, 2, divisor, true);
        }
    } else {
        c = ScanDifferences(cols, dx, 1, dy / 3, false);
        r = ScanDifferences(rows, dy, 1, dx / 3, false);
    }
    delete[] rows;
    delete[] cols;
    if (!defined) return 0;

    position = r.pos;
    long negR = r.neg;
    bool ok;
    if (h.mode == 2) {
        ok = c.neg >= 0 && c.pos >= 0 && negR >= 0 && r.pos >= 0 && c.pos - c.neg > 2 * (dx / 3) &&
             r.pos - negR > dy / 4;
    } else {
        if (negR == -1) negR = 0;
        const long across = h.mode == 1 ? 2 * (dx / 3) : 4 * (dx / 5);
        ok = c.neg >= 0 && c.pos >= 0 && negR >= 0 && r.pos >= 0 && c.pos - c.neg > across &&
             r.pos - negR > dy / 3;
    }
    found = ok ? 1 : 0;
    return 0;
}

int32_t ReflectiveCheck::CheckHolderL(Wrapper &w, HOLDER_INFO &h, int &found, long rows) {
    found = 0;
    if (!w.m_bReadable) return 2;
    // A mode above 3 reads no pixels and finds nothing; two rows or fewer
    // never count as a holder.
    if (h.mode > 3 || rows <= 2 || rows > kDocTypeMaxSide) return 0;
    long x0 = 0, x1 = 0;
    if (!ScaleFraction(w.m_lWidth, h.dBandLeft, x0) || !ScaleFraction(w.m_lWidth, h.dBandRight, x1)) return 0;
    const int t = h.level + 20;
    long hist[256] = {};
    long limit = 0;
    const long bandWidth = x1 > x0 ? x1 - x0 : 0;
    if (h.mode == 3) {
        const long first = rows / 5;
        const long inside = AddHistogram(w, first, rows, x0, x1, Level::Luma, hist);
        hist[0] += (rows - first) * bandWidth - inside;
        limit = 3 * ((rows - first) * (x1 - x0) / 75);
        for (int b = t + 1; b <= 255; ++b) {
            const long near = hist[b - 1] + hist[b] + (b < 255 ? hist[b + 1] : 0);
            if (near > limit) return 0;
        }
    } else {
        if (h.mode == 1) {
            // Only what lies inside the preview is counted.
            long n = AddHistogram(w, 0, rows, x0 - 10, x0 + 10, Level::Luma, hist);
            n += AddHistogram(w, 0, rows, x1 - 10, x1 + 10, Level::Luma, hist);
            limit = n / 100;
        } else {
            const long inside = AddHistogram(w, 0, rows, x0, x1, Level::Luma, hist);
            hist[0] += rows * bandWidth - inside;
            limit = (x1 - x0) * rows / 100;
        }
        for (int b = t + 1; b <= 255; ++b)
            if (hist[b] > limit) return 0;
    }
    found = 1;
    return 0;
}
