// CTypicalStandardLabels.cpp - the regions the typical standard works with:
// connected areas of bright cells in the label image, regions touching the
// search border, pieces of one mark joined again, and the size filter.
//
// Entry points: CTypicalStandard::DoTypicalDataLabeling, RemoveTipLabel,
// CombineTypicalLabel, ExtractTypicalLabel.
//
// The labelling is a union-find over the provisional labels of one raster
// pass (neighbours left, up, up-left, up-right), so every region is a true
// 8-connected area; the smaller label of a pair always becomes the root, so
// regions are numbered by where their first cell lies in raster order.

#include <algorithm>
#include <cstdlib>

#include "CTypicalStandard.h"

namespace {

struct Bounds {
    long top, bottom, left, right;
};

Bounds Truncated(const MYMARGINRECT &area) {
    return Bounds{CTypicalStandard::Trunc(area.dTop), CTypicalStandard::Trunc(area.dBottom),
                  CTypicalStandard::Trunc(area.dLeft), CTypicalStandard::Trunc(area.dRight)};
}

Bounds ClampedTo(Bounds b, long width, long height) {
    b.top = std::max(b.top, 0L);
    b.left = std::max(b.left, 0L);
    b.bottom = std::min(b.bottom, height - 1);
    b.right = std::min(b.right, width - 1);
    return b;
}

long FindRoot(long *table, long label) {
    while (table[label] != label) {
        table[label] = table[table[label]];
        label = table[label];
    }
    return label;
}

// The growing list of combined rectangles.
struct CombineList {
    MYRECT *rects = nullptr;
    long count = 0;
    long capacity = 0;
    unsigned long version = 0;  // changes whenever a rectangle does

    ~CombineList() { std::free(rects); }
};

bool Contains(const MYRECT &r, const LABEL_AREA &a) {
    return r.lLeft <= a.lLeft && r.lRight >= a.lRight && r.lTop <= a.lTop && r.lBottom >= a.lBottom;
}

void Widen(CombineList &list, MYRECT &r, const LABEL_AREA &a) {
    MYRECT before = r;
    r.lLeft = std::min(r.lLeft, a.lLeft);
    r.lRight = std::max(r.lRight, a.lRight);
    r.lTop = std::min(r.lTop, a.lTop);
    r.lBottom = std::max(r.lBottom, a.lBottom);
    if (before.lLeft != r.lLeft || before.lRight != r.lRight || before.lTop != r.lTop || before.lBottom != r.lBottom)
        ++list.version;
}

// A rectangle that already holds one of the two regions grows to hold the
// other; true when one did.
bool CheckCombineArea(CombineList &list, const LABEL_AREA &v, const LABEL_AREA &c) {
    for (long k = 0; k < list.count; ++k)
        if (Contains(list.rects[k], v)) {
            Widen(list, list.rects[k], c);
            return true;
        }
    for (long k = 0; k < list.count; ++k)
        if (Contains(list.rects[k], c)) {
            Widen(list, list.rects[k], v);
            return true;
        }
    return false;
}

bool SetCombineArea(CombineList &list, const LABEL_AREA &v, const LABEL_AREA &c) {
    if (list.count == list.capacity) {
        long capacity = list.capacity ? list.capacity * 2 : 8;
        void *grown = std::realloc(list.rects, static_cast<size_t>(capacity) * sizeof(MYRECT));
        if (!grown) return false;
        list.rects = static_cast<MYRECT *>(grown);
        list.capacity = capacity;
    }
    list.rects[list.count++] = MYRECT{std::min(v.lTop, c.lTop), std::max(v.lBottom, c.lBottom),
                                      std::min(v.lLeft, c.lLeft), std::max(v.lRight, c.lRight)};
    ++list.version;
    return true;
}

bool IsWide(const LABEL_AREA &a) { return a.lWidth > 4 || a.lHeight > 4; }

// The first live region met in a rectangle keeps its label and takes in
// every other live region met there; it then spans the rectangle.
void RenewCombineLabelInfo(CTypicalStandard &ts, const CombineList &list) {
    long *cells = static_cast<long *>(ts.m_LabelImage.GetDataAddress());
    const long width = ts.m_LabelImage.m_lWidth, height = ts.m_LabelImage.m_lHeight;
    const long lastLabel = ts.m_lLabelCount + 1;
    for (long r = 0; r < list.count; ++r) {
        const MYRECT &rect = list.rects[r];
        const Bounds rb = ClampedTo(Bounds{rect.lTop, rect.lBottom, rect.lLeft, rect.lRight}, width, height);
        long keeper = -1;
        for (long y = rb.top; y <= rb.bottom; ++y)
            for (long x = rb.left; x <= rb.right; ++x) {
                long c = cells[y * width + x];
                if (c < 2 || c > lastLabel) continue;
                long ck = c - 2;
                if (!ts.IsLive(ck) || ck == keeper) continue;
                if (keeper < 0) {
                    keeper = ck;
                    continue;
                }
                LABEL_AREA &other = ts.m_pLabelArea[ck];
                ts.m_pLabelArea[keeper].lCount += other.lCount;
                const Bounds ob =
                    ClampedTo(Bounds{other.lTop, other.lBottom, other.lLeft, other.lRight}, width, height);
                for (long oy = ob.top; oy <= ob.bottom; ++oy)
                    for (long ox = ob.left; ox <= ob.right; ++ox)
                        if (cells[oy * width + ox] == c) cells[oy * width + ox] = keeper + 2;
                ts.TakeOut(ck);
            }
        if (keeper < 0) continue;
        LABEL_AREA &k = ts.m_pLabelArea[keeper];
        k.lTop = rect.lTop;
        k.lBottom = rect.lBottom;
        k.lLeft = rect.lLeft;
        k.lRight = rect.lRight;
        k.lWidth = std::labs(rect.lRight - rect.lLeft) + 1;
        k.lHeight = std::labs(rect.lBottom - rect.lTop) + 1;
    }
}

}  // namespace

uint16_t CTypicalStandard::DoTypicalDataLabeling(long minimum, MYMARGINRECT area) {
    long *cells = static_cast<long *>(m_LabelImage.GetDataAddress());
    if (!cells || m_LabelImage.m_wType != 5) return RESULT_BAD_PARAMETER;
    const long width = m_LabelImage.m_lWidth, height = m_LabelImage.m_lHeight;
    const Bounds b = ClampedTo(Truncated(area), width, height);

    // Cells of an earlier labelling inside the area become plain foreground
    // again; this also holds after an earlier call that failed half-way.
    FreeLabels();
    if (b.top > b.bottom || b.left > b.right) return RESULT_NO_FIT;
    for (long y = b.top; y <= b.bottom; ++y)
        for (long *c = cells + y * width + b.left, *end = cells + y * width + b.right; c <= end; ++c)
            if (*c > 1) *c = 1;

    // No two new labels of one pass are 8-neighbours, so at most
    // ceil(w/2) x ceil(h/2) of them exist; labels start at 2.
    const long w = b.right - b.left + 1, h = b.bottom - b.top + 1;
    const size_t tableSize = static_cast<size_t>((w + 1) / 2) * static_cast<size_t>((h + 1) / 2) + 2;
    long *table = static_cast<long *>(std::malloc(tableSize * sizeof(long)));
    if (!table) return RESULT_NO_MEMORY;
    table[0] = 0;
    table[1] = 1;
    long next = 2;

    for (long y = b.top; y <= b.bottom; ++y) {
        long *row = cells + y * width;
        long *up = y > b.top ? row - width : nullptr;
        for (long x = b.left; x <= b.right; ++x) {
            if (row[x] != 1) continue;
            long n[4] = {x > b.left ? row[x - 1] : 0, up ? up[x] : 0, up && x > b.left ? up[x - 1] : 0,
                         up && x < b.right ? up[x + 1] : 0};
            long m = 0;
            for (long k = 0; k < 4; ++k)
                if (n[k] > 1) {
                    long r = FindRoot(table, n[k]);
                    if (m == 0 || r < m) m = r;
                }
            if (m == 0) {
                if (static_cast<size_t>(next) >= tableSize) {  // cannot happen, see above
                    std::free(table);
                    return RESULT_NO_MEMORY;
                }
                table[next] = next;
                row[x] = next++;
                continue;
            }
            for (long k = 0; k < 4; ++k)
                if (n[k] > 1) {
                    long r = FindRoot(table, n[k]);
                    if (r != m) table[r] = m;
                }
            row[x] = m;
        }
    }

    long roots = 0;
    for (long i = 2; i < next; ++i)
        if (table[i] == i) ++roots;
    if (roots == 0 || roots < minimum) {
        std::free(table);
        return RESULT_NO_FIT;
    }

    // Every parent is smaller than its child, so in increasing order a
    // label's parent already holds its final number.
    long renumbered = 2;
    for (long i = 2; i < next; ++i) table[i] = table[i] == i ? renumbered++ : table[table[i]];

    LABEL_AREA *list = static_cast<LABEL_AREA *>(std::malloc(static_cast<size_t>(roots) * sizeof(LABEL_AREA)));
    if (!list) {
        std::free(table);
        return RESULT_NO_MEMORY;
    }
    for (long k = 0; k < roots; ++k) list[k] = LABEL_AREA{height, -1, width, -1, 0, 0, 0};
    for (long y = b.top; y <= b.bottom; ++y) {
        long *row = cells + y * width;
        for (long x = b.left; x <= b.right; ++x) {
            if (row[x] <= 1) continue;
            long label = table[row[x]];
            row[x] = label;
            LABEL_AREA &a = list[label - 2];
            a.lTop = std::min(a.lTop, y);
            a.lBottom = std::max(a.lBottom, y);
            a.lLeft = std::min(a.lLeft, x);
            a.lRight = std::max(a.lRight, x);
            ++a.lCount;
        }
    }
    for (long k = 0; k < roots; ++k) {
        list[k].lWidth = list[k].lRight + 1 - list[k].lLeft;
        list[k].lHeight = list[k].lBottom + 1 - list[k].lTop;
    }
    std::free(table);
    m_pLabelArea = list;
    m_lLabelCount = roots;
    return RESULT_OK;
}

void CTypicalStandard::RemoveTipLabel(MYMARGINRECT area) {
    const Bounds b = Truncated(area);
    for (long k = 0; k < m_lLabelCount; ++k) {
        const LABEL_AREA &a = m_pLabelArea[k];
        if (a.lLeft == b.left || a.lTop == b.top || a.lRight == b.right || a.lBottom == b.bottom) TakeOut(k);
    }
}

uint16_t CTypicalStandard::CombineTypicalLabel(long distance, MYMARGINRECT area) {
    if (m_lLabelCount < 2) return RESULT_OK;
    long *cells = static_cast<long *>(m_LabelImage.GetDataAddress());
    if (!cells) return RESULT_BAD_PARAMETER;
    const long width = m_LabelImage.m_lWidth, height = m_LabelImage.m_lHeight;
    // The look-back window never leaves the image, whatever the area says.
    const Bounds b = ClampedTo(Truncated(area), width, height);
    const long d = std::max(distance, 0L);
    const long lastLabel = m_lLabelCount + 1;

    CombineList list;
    // Joining the same pair again while no rectangle changed changes
    // nothing, so each border cell does not redo it.
    struct Seen {
        long v;
        unsigned long version;
    };
    Seen *seen = static_cast<Seen *>(std::malloc(static_cast<size_t>(m_lLabelCount) * sizeof(Seen)));
    if (!seen) return RESULT_NO_MEMORY;
    for (long k = 0; k < m_lLabelCount; ++k) seen[k] = Seen{-1, 0};

    for (long vk = 0; vk < m_lLabelCount; ++vk) {
        if (!IsLive(vk)) continue;
        const long v = vk + 2;
        const Bounds rb = ClampedTo(Bounds{m_pLabelArea[vk].lTop, m_pLabelArea[vk].lBottom, m_pLabelArea[vk].lLeft,
                                           m_pLabelArea[vk].lRight},
                                    width, height);
        for (long y = rb.top; y <= rb.bottom; ++y)
            for (long x = rb.left; x <= rb.right; ++x) {
                const long *cell = cells + y * width + x;
                if (*cell != v) continue;
                bool inner = (x == 0 || cell[-1] == v) && (y == 0 || cell[-width] == v) &&
                             (x == width - 1 || cell[1] == v) && (y == height - 1 || cell[width] == v);
                if (inner) continue;
                for (long yy = std::max(b.top, y - d); yy <= y; ++yy) {
                    long xs = std::max(b.left, x - d);
                    long xe = yy == y ? x - 1 : std::min(b.right, x + d);
                    for (long xx = xs; xx <= xe; ++xx) {
                        long c = cells[yy * width + xx];
                        if (c < 2 || c > lastLabel || c == v) continue;
                        long ck = c - 2;
                        if (!IsLive(ck) || !IsLive(vk)) continue;
                        if (!IsWide(m_pLabelArea[vk]) && !IsWide(m_pLabelArea[ck])) continue;
                        if (seen[ck].v == v && seen[ck].version == list.version) continue;
                        if (!CheckCombineArea(list, m_pLabelArea[vk], m_pLabelArea[ck]) &&
                            !SetCombineArea(list, m_pLabelArea[vk], m_pLabelArea[ck])) {
                            std::free(seen);
                            return RESULT_NO_MEMORY;
                        }
                        seen[ck] = Seen{v, list.version};
                    }
                }
            }
    }
    std::free(seen);

    RenewCombineLabelInfo(*this, list);
    return RESULT_OK;
}

void CTypicalStandard::ExtractTypicalLabel(long low, long high) {
    for (long k = 0; k < m_lLabelCount; ++k) {
        const LABEL_AREA &a = m_pLabelArea[k];
        if (a.lWidth < low || a.lWidth > high || a.lHeight < low || a.lHeight > high) TakeOut(k);
    }
}
