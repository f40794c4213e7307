// WhiteAreaCheck.cpp - the three measurements of the white-area holder
// check on one rectangle: how many pixels lie near the white and the black
// level it shows, whether the white pixels form the edges of a holder
// window, and whether a rectangle is uniformly black.
//
// Entry points: ReflectiveCheck::CheckWhiteArea, CheckWhiteAreaEdge,
// CheckBlackArea.
//
// Pixels of a rectangle that lie outside the preview read as level 0: they
// are counted arithmetically, never read.

#include <algorithm>
#include <cmath>
#include <new>

#include "DocTypePixels.h"
#include "windows.h"

using namespace doctype;

namespace {

// Pixels of hist whose level lies within centre +- spread, clipped to 0..255.
long CountNear(const long *hist, int centre, int spread) {
    long n = 0;
    for (int v = std::max(centre - spread, 0); v <= std::min(centre + spread, 255); ++v) n += hist[v];
    return n;
}

// A band profile of which only the part on the preview, [from, to), is
// stored; off the preview every entry has the same value.
struct Profile {
    long length;
    long from, to;
    long outside;
    long *inside;
    long operator[](long j) const { return j >= from && j < to ? inside[j - from] : outside; }
};

// The falls of a band profile, each after a rise (the first needs none).
// Where the profile is constant nothing happens, so only the stretch that
// touches the stored part is scanned.
long CountEvents(const Profile &p) {
    long events = 0;
    bool armed = true;
    const long end = std::min(p.length - 2, p.to);
    for (long j = std::max(0L, p.from - 2); j < end; ++j) {
        const long d = p[j] - p[j + 2];
        if (d < -5) {
            armed = true;
        } else if (d >= 6 && armed) {
            ++events;
            armed = false;
        }
    }
    return events;
}

}  // namespace

int32_t ReflectiveCheck::CheckWhiteArea(Wrapper &w, MYRECT r, unsigned char *white, unsigned char *black,
                                     long maxWhite, long minWhite, long &result) {
    result = -1;
    if (!w.m_bReadable) return 2;
    // Green levels of the whole rectangle; levels 100 to 255 make the white
    // histogram, 0 to 40 the black one.
    long *hist = static_cast<long *>(GlobalAlloc(GHND, 256 * sizeof(long)));
    if (!hist) return 1;
    const long area = AreaOf(r);
    if (area > 0) {
        const long inside = AddHistogram(w, r.lTop, r.lBottom, r.lLeft, r.lRight, Level::Green, hist);
        hist[0] += area - inside;
    }
    int whiteLevel = 100, blackLevel = 0;
    for (int v = 100; v <= 255; ++v)
        if (hist[v] > hist[whiteLevel]) whiteLevel = v;
    for (int v = 0; v <= 40; ++v)
        if (hist[v] > hist[blackLevel]) blackLevel = v;
    if (white) *white = static_cast<unsigned char>(whiteLevel);
    if (black) *black = static_cast<unsigned char>(blackLevel);
    const long c1 = CountNear(hist, whiteLevel, 15);
    const long c2 = CountNear(hist, blackLevel, 15);
    GlobalFree(hist);

    const double a = static_cast<double>(area);
    const double v1 = static_cast<double>(c1), v2 = static_cast<double>(c2);
    if (minWhite <= c1 && c1 <= maxWhite && std::trunc(0.8 * (a - static_cast<double>(maxWhite))) <= v2 &&
        v2 <= std::trunc(1.2 * (a - static_cast<double>(minWhite)))) {
        result = 1;
    } else {
        const double lo = std::trunc(0.3 * a), hi = std::trunc(0.7 * a);
        result = (lo < v1 && v1 < hi && lo < v2 && v2 < hi) ? -1 : 0;
    }
    return 0;
}

int32_t ReflectiveCheck::CheckWhiteAreaEdge(Wrapper &w, MYRECT r, unsigned char level, long &result) {
    result = -1;
    if (!w.m_bReadable) return 2;
    if (AreaOf(r) == 0) return 0;
    const long W = r.lRight - r.lLeft, H = r.lBottom - r.lTop;
    if (W < 2 || H < 2) return 0;
    const int lo = std::max(level - 15, 0), hi = std::min(level + 15, 255);
    // Outside pixels read 0, which lies in the band only near black.
    const long zero = lo == 0 ? 1 : 0;

    // Band pixels per row in the left and right halves, per column in the
    // top and bottom halves; stored for the rows and columns on the preview.
    const Span rows = ClampSpan(r.lTop, r.lBottom, w.m_lHeight);
    const Span cols = ClampSpan(r.lLeft, r.lRight, w.m_lWidth);
    const long nRows = std::max(rows.Size(), 1L), nCols = std::max(cols.Size(), 1L);
    long *rowLeft = new (std::nothrow) long[nRows];
    long *rowRight = new (std::nothrow) long[nRows];
    long *colTop = new (std::nothrow) long[nCols];
    long *colBottom = new (std::nothrow) long[nCols];
    int32_t status = 1;
    if (rowLeft && rowRight && colTop && colBottom) {
        const long halfW = W / 2, halfH = H / 2;
        std::fill(rowLeft, rowLeft + nRows, zero * halfW);
        std::fill(rowRight, rowRight + nRows, zero * halfW);
        std::fill(colTop, colTop + nCols, zero * halfH);
        std::fill(colBottom, colBottom + nCols, zero * halfH);
        for (long y = rows.from; y < rows.to; ++y) {
            const uint8_t *row = RowOf(w, y);
            const long j = y - r.lTop;
            const bool top = j < halfH, bottom = j >= H - halfH;
            for (long x = cols.from; x < cols.to; ++x) {
                const int g = GreenAt(w, row, x);
                // Each inside pixel replaces the level-0 reading assumed above.
                const long add = (g >= lo && g <= hi ? 1 : 0) - zero;
                if (add == 0) continue;
                const long i = x - r.lLeft;
                if (i < halfW) rowLeft[y - rows.from] += add;
                if (i >= W - halfW) rowRight[y - rows.from] += add;
                if (top) colTop[x - cols.from] += add;
                if (bottom) colBottom[x - cols.from] += add;
            }
        }
        const long rowFrom = rows.from - r.lTop, rowTo = rows.to - r.lTop;
        const long colFrom = cols.from - r.lLeft, colTo = cols.to - r.lLeft;
        const long R = std::max(CountEvents({H, rowFrom, rowTo, zero * halfW, rowLeft}),
                                CountEvents({H, rowFrom, rowTo, zero * halfW, rowRight}));
        const long C = std::max(CountEvents({W, colFrom, colTo, zero * halfH, colTop}),
                                CountEvents({W, colFrom, colTo, zero * halfH, colBottom}));
        if (C == 2)
            result = (W > H && R == 1) ? 1 : (R < 2 ? 0 : -1);
        else if (C == 1 && W <= H && R == 2)
            result = 1;
        else
            result = (R < 2 || C < 2) ? 0 : -1;
        status = 0;
    }
    delete[] rowLeft;
    delete[] rowRight;
    delete[] colTop;
    delete[] colBottom;
    return status;
}

int32_t ReflectiveCheck::CheckBlackArea(Wrapper &w, MYRECT r, unsigned char level, long &result) {
    result = 0;
    if (!w.m_bReadable) return 2;
    const long area = AreaOf(r);
    if (area == 0) return 0;
    long hist[256] = {};
    const long inside = AddHistogram(w, r.lTop, r.lBottom, r.lLeft, r.lRight, Level::Luma, hist);
    hist[0] += area - inside;
    const long n = CountNear(hist, level, 10);
    result = static_cast<double>(n) > std::trunc(0.9 * static_cast<double>(area)) ? 1 : 0;
    return 0;
}
