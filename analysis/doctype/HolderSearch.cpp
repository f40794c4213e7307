// HolderSearch.cpp - the holder search by profile jumps: the pixels of a
// search rectangle whose brightness lies in a band are counted per column
// and per row, and a holder shows as one rise and one fall in each profile,
// far enough apart.
//
// Entry points: ReflectiveCheck::ContainsHolder.

#include <new>

#include "DocTypePixels.h"

using namespace doctype;

namespace {

// One rise and one fall of profile entries lDistance apart; -1 unset, -2
// when a second one came.
void FindJumps(const long *p, long length, long distance, long jump, long &rise, long &fall) {
    rise = fall = -1;
    if (distance < 0) return;
    long i = 0;
    while (i < length - distance) {
        const long d = p[i] - p[i + distance];
        long *edge = d > jump ? &fall : (d < -jump ? &rise : nullptr);
        if (!edge) {
            ++i;
            continue;
        }
        if (*edge != -1) {
            *edge = -2;
            return;
        }
        *edge = i;
        i += distance + 1;
    }
}

}  // namespace

long ReflectiveCheck::ContainsHolder(DETECT_DATA &data, HOLDER_PARA &p, int &found) {
    found = 0;
    Wrapper w(data);
    if (!w.m_bReadable) return 2;
    const MYRECT &r = p.rcSearch;
    if (AreaOf(r) == 0) return 0;
    const long H = r.lBottom - r.lTop, W = r.lRight - r.lLeft;
    long *rows = new (std::nothrow) long[H]();
    if (!rows) return 1;
    long *cols = new (std::nothrow) long[W]();
    if (!cols) {
        delete[] rows;
        return 1;
    }
    const int low = static_cast<uint8_t>(p.cLowLevel), high = p.cHighLevel;
    const Span ys = ClampSpan(r.lTop, r.lBottom, w.m_lHeight);
    const Span xs = ClampSpan(r.lLeft, r.lRight, w.m_lWidth);
    for (long y = ys.from; y < ys.to; ++y) {
        const uint8_t *row = RowOf(w, y);
        for (long x = xs.from; x < xs.to; ++x) {
            const int v = LumaAt(w, row, x);
            if (v > low && v < high) {
                ++rows[y - r.lTop];
                ++cols[x - r.lLeft];
            }
        }
    }
    long rise, fall, rowRise, rowFall;
    FindJumps(cols, W, p.lDistance, p.lColumnJump, rise, fall);
    FindJumps(rows, H, p.lDistance, p.lRowJump, rowRise, rowFall);
    // A holder that reaches the first row shows no rise.
    if (rowRise == -1) rowRise = 0;
    found = rise >= 0 && fall >= 0 && rowRise >= 0 && rowFall >= 0 && fall - rise > p.lRowJump &&
                    rowFall - rowRise > p.lColumnJump
                ? 1
                : 0;
    delete[] rows;
    delete[] cols;
    return 0;
}
