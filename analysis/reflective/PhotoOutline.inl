// PhotoOutline.inl - the tools that trace a photo's outline on a small
// window around it: closing the outline along image borders, flood fill,
// a second edge search with a lower threshold near the outline, the ninth
// of the window a cell lies in, and removal of small leftover regions.
//
// Entry points: ConnectTipEdge, Fill, ReEdgeDetect, CheckAroundPixels,
// DecideLocation, RemoveSmallArea.
//
// Included by each detector's source file, which instantiates it.

#include <algorithm>
#include <cstring>

#include "CScanner.h"
#include "Reflective.h"
#include "ReflectiveDetail.h"

namespace kvrefl {

// Visits the 4-connected region of cells equal to `value` around `start`
// with an explicit stack of stack-capacity cells; calls visit(cell) once per
// cell. False when the stack cannot be had.
template <class Visit>
bool WalkRegion(const unsigned char *b, long w, long h, long start, unsigned char value, unsigned char mark,
                unsigned char *seen, Scratch<long> &stack, Visit visit) {
    if (b[start] != value || seen[start] == mark) return true;
    long top = 0;
    stack[top++] = start;
    seen[start] = mark;
    while (top > 0) {
        const long i = stack[--top];
        visit(i);
        const long x = i % w, y = i / w;
        const long next[4] = {x > 0 ? i - 1 : -1, x + 1 < w ? i + 1 : -1, y > 0 ? i - w : -1, y + 1 < h ? i + w : -1};
        for (long n : next)
            if (n >= 0 && b[n] == value && seen[n] != mark) {
                seen[n] = mark;
                stack[top++] = n;
            }
    }
    return true;
}

}  // namespace kvrefl

template <class D>
long CImgDetectBase<D>::DecideLocation(long w, long h, long x, long y) {
    const long w3 = w / 3, h3 = h / 3;
    const long col = x < w3 ? 0 : (x < 2 * w3 ? 1 : 2);
    const long row = y < h3 ? 0 : (y < 2 * h3 ? 1 : 2);
    return row * 3 + col + 1;
}

template <class D>
int CImgDetectBase<D>::CheckAroundPixels(const unsigned char *b, long w, long h, long x, long y, int n) {
    const long ninth = DecideLocation(w, h, x, y);
    if (ninth == 5) return 0;
    auto hit = [&](long yy, long xa, long xb) {
        if (yy < 0 || yy >= h) return false;
        for (long xx = std::max(xa, 0L); xx <= std::min(xb, w - 1); ++xx)
            if (b[yy * w + xx] == 0) return true;
        return false;
    };
    for (long k = 0; k <= n; ++k) {
        switch (ninth) {
        case 1: if (hit(y + k, x, x + n - k)) return 1; break;
        case 2: if (hit(y + k, x - n, x + n)) return 1; break;
        case 3: if (hit(y + k, x - n + k, x)) return 1; break;
        case 7: if (hit(y - k, x, x + n - k)) return 1; break;
        case 8: if (hit(y - k, x - n, x + n)) return 1; break;
        case 9: if (hit(y - k, x - n + k, x)) return 1; break;
        default: break;
        }
    }
    if (ninth == 4 || ninth == 6)
        for (long yy = y - n; yy <= y + n; ++yy)
            if (ninth == 4 ? hit(yy, x, x + n) : hit(yy, x - n, x)) return 1;
    return 0;
}

template <class D>
void CImgDetectBase<D>::ConnectTipEdge(unsigned char *b, long w, long h, const int *borders) {
    if (w < 1 || h < 1) return;
    auto closeRow = [&](long y) {
        long first = -1, last = -1;
        for (long x = 0; x < w; ++x)
            if (b[y * w + x] == 0) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) return false;
        for (long x = first; x <= last; ++x) b[y * w + x] = 0;
        return true;
    };
    auto closeColumn = [&](long x) {
        long first = -1, last = -1;
        for (long y = 0; y < h; ++y)
            if (b[y * w + x] == 0) {
                if (first < 0) first = y;
                last = y;
            }
        if (first < 0) return false;
        for (long y = first; y <= last; ++y) b[y * w + x] = 0;
        return true;
    };
    // borders: top, left, bottom, right.
    if (borders[0])
        for (long y = 0; y < h && !closeRow(y); ++y) {}
    if (borders[1])
        for (long x = 0; x < w && !closeColumn(x); ++x) {}
    if (borders[2])
        for (long y = h - 1; y >= 0 && !closeRow(y); --y) {}
    if (borders[3])
        for (long x = w - 1; x >= 0 && !closeColumn(x); --x) {}
}

template <class D>
int CImgDetectBase<D>::Fill(unsigned char *b, long value, long newValue, long x, long y, long w, long h) {
    if (w < 1 || h < 1 || x < 0 || y < 0 || x >= w || y >= h) return 0;
    const long cells = w * h;
    kvrefl::Scratch<long> stack(cells);
    kvrefl::Scratch<unsigned char> seen(cells);
    if (!stack || !seen) return 0;
    long size = 0;
    const auto v = static_cast<unsigned char>(value);
    kvrefl::WalkRegion(b, w, h, y * w + x, v, 1, seen.get(), stack, [&](long) { ++size; });
    if (static_cast<double>(size) >= 0.65 * static_cast<double>(cells)) return 0;
    for (long i = 0; i < cells; ++i)
        if (seen[i] == 1) b[i] = static_cast<unsigned char>(newValue);
    return 1;
}

template <class D>
long CImgDetectBase<D>::RemoveSmallArea(unsigned char *b, long w, long h) {
    if (w < 1 || h < 1) return 0;
    const long cells = w * h;
    // Every region of the window gets a number; at most one per cell.
    kvrefl::Scratch<long> stack(cells), region(cells), sizes(cells);
    kvrefl::Scratch<unsigned char> seen(cells);
    if (!stack || !region || !sizes || !seen) return -1;
    long regions = 0, largest = 0;
    for (long i = 0; i < cells; ++i) {
        if (b[i] != 255 || seen[i]) continue;
        const long id = regions++;
        kvrefl::WalkRegion(b, w, h, i, 255, 1, seen.get(), stack, [&](long c) {
            region[c] = id;
            ++sizes[id];
        });
        largest = std::max(largest, sizes[id]);
    }
    const long limit = kvrefl::TruncLong(static_cast<double>(largest) * 0.01);
    long cleared = 0;
    for (long i = 0; i < cells; ++i)
        if (b[i] == 255 && sizes[region[i]] < limit) {
            b[i] = 0;
            ++cleared;
        }
    return cleared;
}

template <class D>
int CImgDetectBase<D>::ReEdgeDetect(unsigned char *b, long w, long h, long margin, LOCATION_DATA *location) {
    if (!location || w < 1 || h < 1) return 0;
    kvrefl::Scratch<unsigned char> copy(w * h);
    if (!copy) return 0;
    std::memcpy(copy.get(), b, static_cast<size_t>(w * h));
    const long saved = m_lEdgeThreshold;
    m_lEdgeThreshold = (saved / 5) * 3;
    const long iw = ImageWidth(), ih = ImageHeight();
    const long e = CScanner::Upper413Version(m_lModel) ? 0 : kvrefl::TruncLong(m_TipZone[0].dWidth);
    for (long r = 1; r + 1 < h; ++r)
        for (long c = 1; c + 1 < w; ++c) {
            const long y = kvrefl::ClampLong(location->lTop - margin - 1 - e + r, 0, ih - 1);
            const long x = kvrefl::ClampLong(location->lLeft - margin - 1 + c, 0, iw - 1);
            if (CheckAroundPixels(copy.get(), w, h, c, r, 3) && x >= 6 && x < iw - 6 && y >= 6 && y < ih - 6 &&
                Trans(y, x, nullptr))
                b[r * w + c] = 0;
        }
    m_lEdgeThreshold = saved;
    return 1;
}
