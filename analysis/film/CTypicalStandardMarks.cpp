// CTypicalStandardMarks.cpp - finding the holder's marks: the preview's
// bright cells in the mark search area become regions, and a chain of marks
// at the model's pitches fills the seven mark slots; the centre of the mark
// in slot 0 is the reference point of everything that follows.
//
// Entry points: CTypicalStandard::AnalysTypicalArea, TransTwoValueDataG,
// LordTypicalArea, AnalysTypicalLabel, AnalysTypicalLabel_HOV11.
//
// Model 82 has a pattern of its own: two marks found by their corners
// instead of a chain by their centres.

#include <algorithm>
#include <cstdlib>

#include "CTypicalStandard.h"
#include "TypicalItems.h"

namespace {

constexpr long kModelHov11 = 82;

// Regions sorted by centre x, so that a step looks only at the candidates
// whose x lies within the tolerance of its target.
struct CentreIndex {
    POINT32 *centre = nullptr;  // by region
    long *byX = nullptr;        // region indexes, centre x ascending
    long count = 0;

    ~CentreIndex() {
        std::free(centre);
        std::free(byX);
    }

    bool Build(const CTypicalStandard &ts) {
        count = ts.m_lLabelCount;
        centre = static_cast<POINT32 *>(std::malloc(static_cast<size_t>(count) * sizeof(POINT32)));
        byX = static_cast<long *>(std::malloc(static_cast<size_t>(count) * sizeof(long)));
        if (!centre || !byX) return false;
        for (long k = 0; k < count; ++k) {
            centre[k] = ts.LabelCentre(k);
            byX[k] = k;
        }
        std::stable_sort(byX, byX + count, [this](long a, long b) { return centre[a].lX < centre[b].lX; });
        return true;
    }

    // The live region of lowest index other than a whose centre lies within
    // t of a's centre moved by (dx, dy); -1 when none.
    long Step(const CTypicalStandard &ts, long a, long dx, long dy, long t) const {
        const long tx = centre[a].lX + dx, ty = centre[a].lY + dy;
        const long *first = std::lower_bound(byX, byX + count, tx - t,
                                             [this](long k, long x) { return centre[k].lX < x; });
        long best = -1;
        for (const long *p = first; p < byX + count && centre[*p].lX <= tx + t; ++p) {
            long b = *p;
            if (b == a || std::labs(centre[b].lY - ty) > t || !ts.IsLive(b)) continue;
            if (best < 0 || b < best) best = b;
        }
        return best;
    }
};

enum Step { kRight, kTopRight, kBottomRight };

// The right walk's state table: the new state and the slot a step writes,
// or -1 where a step leaves both alone.
struct Transition {
    int state, slot;
};
constexpr Transition kNoWrite{-1, -1};
constexpr Transition kTransitions[7][3] = {
    /* 0 */ {{1, 1}, {2, 2}, {3, 3}},
    /* 1 */ {{4, 4}, {5, 5}, {6, 6}},
    /* 2 */ {{5, 5}, kNoWrite, {1, 1}},
    /* 3 */ {{6, 6}, {1, 1}, kNoWrite},
    /* 4 */ {kNoWrite, kNoWrite, kNoWrite},
    /* 5 */ {kNoWrite, kNoWrite, {4, 4}},
    /* 6 */ {kNoWrite, {4, 4}, kNoWrite},
};

}  // namespace

uint16_t CTypicalStandard::AnalysTypicalArea(CScannerInfo *info, CImageData *preview) {
    for (long &slot : m_lMarkSlot) slot = -1;
    m_lRefX = m_lRefY = 0;
    if (!preview || !preview->GetDataAddress()) return RESULT_NO_MEMORY;
    if (preview->m_lWidth > kCoordinateLimit || preview->m_lHeight > kCoordinateLimit) return RESULT_BAD_PARAMETER;
    FreeLabels();
    if (uint16_t r = m_LabelImage.CreateImageDataMem(5, preview->m_lWidth, preview->m_lHeight,
                                                     preview->m_lResolution, 0))
        return r;
    const bool hov11 = m_lModel == kModelHov11;
    if (uint16_t r = TransTwoValueDataG(hov11 ? 240 : 200, preview)) return r;
    MYMARGINRECT area;
    if (uint16_t r = LordTypicalArea(info, &area)) return r;
    if (uint16_t r = DoTypicalDataLabeling(hov11 ? 2 : 3, area)) return r;
    if (!hov11) RemoveTipLabel(area);
    if (uint16_t r = CombineTypicalLabel(5, area)) return r;
    if (hov11)
        ExtractTypicalLabel(8, 20);
    else
        ExtractTypicalLabel(5, 15);
    if (uint16_t r = hov11 ? AnalysTypicalLabel_HOV11(info) : AnalysTypicalLabel(info)) return r;
    if (m_lMarkSlot[0] >= 0) {
        POINT32 c = LabelCentre(m_lMarkSlot[0]);
        m_lRefX = c.lX;
        m_lRefY = c.lY;
    }
    return RESULT_OK;
}

uint16_t CTypicalStandard::TransTwoValueDataG(long level, CImageData *preview) {
    long *cells = static_cast<long *>(m_LabelImage.GetDataAddress());
    if (!preview || !preview->GetDataAddress() || !cells) return RESULT_NO_MEMORY;
    const long width = m_LabelImage.m_lWidth, height = m_LabelImage.m_lHeight;
    if (preview->m_lWidth != width || preview->m_lHeight != height) return RESULT_BAD_PARAMETER;
    const long bytesPerPixel = BytesPerPixelOf(preview->m_wType);
    const long green = preview->m_wType == 2 ? 2 : 1;
    // A row must hold its pixels; otherwise the rows would overlap or run
    // past the caller's buffer.
    if (preview->m_lBytesPerLine < width * bytesPerPixel) return RESULT_BAD_PARAMETER;
    const unsigned char *image = static_cast<const unsigned char *>(preview->GetDataAddress());
    for (long y = 0; y < height; ++y) {
        const unsigned char *pixel = image + y * preview->m_lBytesPerLine + green;
        long *row = cells + y * width;
        for (long x = 0; x < width; ++x, pixel += bytesPerPixel) row[x] = *pixel >= level ? 1 : 0;
    }
    return RESULT_OK;
}

uint16_t CTypicalStandard::LordTypicalArea(CScannerInfo *info, MYMARGINRECT *area) {
    double left, top, right, bottom;
    if (!typical::ReadDoubleItem(info, 3, 3, 3008, 0, &left) || !typical::ReadDoubleItem(info, 3, 3, 3009, 0, &top) ||
        !typical::ReadDoubleItem(info, 3, 3, 3010, 0, &right) || !typical::ReadDoubleItem(info, 3, 3, 3011, 0, &bottom))
        return RESULT_BAD_PARAMETER;
    // The area comes from the model's data: it is kept on the preview.
    const long lastColumn = m_LabelImage.m_lWidth - 1, lastRow = m_LabelImage.m_lHeight - 1;
    area->dLeft = static_cast<double>(std::max(MmToPixel(left), 0L));
    area->dTop = static_cast<double>(std::max(MmToPixel(top), 0L));
    area->dRight = static_cast<double>(std::min(MmToPixel(right), lastColumn));
    area->dBottom = static_cast<double>(std::min(MmToPixel(bottom), lastRow));
    return RESULT_OK;
}

uint16_t CTypicalStandard::AnalysTypicalLabel(CScannerInfo *info) {
    double mm1, mm2, mm3;
    if (!typical::ReadDoubleItem(info, 3, 3, 3001, 0, &mm1) || !typical::ReadDoubleItem(info, 3, 3, 3002, 0, &mm2) ||
        !typical::ReadDoubleItem(info, 3, 3, 3003, 0, &mm3))
        return RESULT_BAD_PARAMETER;
    if (m_lLabelCount < 3) return RESULT_NO_FIT;
    const long d1 = MmToPixel(mm1), d2 = MmToPixel(mm2), d3 = MmToPixel(mm3), t1 = MmToPixel(1.0);

    CentreIndex index;
    long *visited = static_cast<long *>(std::calloc(static_cast<size_t>(m_lLabelCount), sizeof(long)));
    if (!visited || !index.Build(*this)) {
        std::free(visited);
        return RESULT_NO_MEMORY;
    }

    uint16_t result = RESULT_NO_FIT;
    for (long s = 0; s < m_lLabelCount && result != RESULT_OK; ++s) {
        if (!IsLive(s)) continue;
        // Walk left to the first mark of the chain. A walk that comes back to
        // a region it passed would go round for ever: that start is no chain.
        const long walk = s + 1;
        long current = s;
        visited[current] = walk;
        bool cycle = false;
        for (;;) {
            long b = index.Step(*this, current, -d1, 0, t1);
            if (b < 0) b = index.Step(*this, current, -d3, d2, t1);
            if (b < 0) b = index.Step(*this, current, -d3, -d2, t1);
            if (b < 0) break;
            if (visited[b] == walk) {
                cycle = true;
                break;
            }
            visited[b] = walk;
            current = b;
        }
        if (cycle) continue;
        m_lMarkSlot[0] = current;

        // Walk right through the pattern. Five marks already fail, so the
        // walk ends there; it cannot go on for ever either.
        int state = 0;
        long marks = 1;
        while (marks < 5) {
            Step step = kTopRight;
            long b = index.Step(*this, current, d3, -d2, t1);
            if (b < 0) {
                step = kBottomRight;
                b = index.Step(*this, current, d3, d2, t1);
            }
            if (b < 0) {
                step = kRight;
                b = index.Step(*this, current, d1, 0, t1);
            }
            if (b < 0) break;
            current = b;
            ++marks;
            const Transition t = kTransitions[state][step];
            if (t.state >= 0) {
                state = t.state;
                m_lMarkSlot[t.slot] = b;
            }
        }
        if (marks == 3 || marks == 4) {
            result = RESULT_OK;
            break;
        }
        for (long &slot : m_lMarkSlot) {
            if (slot >= 0) TakeOut(slot);
            slot = -1;
        }
    }
    std::free(visited);
    return result;
}

uint16_t CTypicalStandard::AnalysTypicalLabel_HOV11(CScannerInfo *info) {
    double mm1, mm2, mm3;
    if (!typical::ReadDoubleItem(info, 3, 3, 3001, 0, &mm1) || !typical::ReadDoubleItem(info, 3, 3, 3002, 0, &mm2) ||
        !typical::ReadDoubleItem(info, 3, 3, 3003, 0, &mm3))
        return RESULT_BAD_PARAMETER;
    const long d1 = MmToPixel(mm1), d2 = MmToPixel(mm2), t3 = MmToPixel(3.0);
    for (long s = 0; s < m_lLabelCount; ++s) {
        if (!IsLive(s)) continue;
        const LABEL_AREA &a = m_pLabelArea[s];
        for (long j = 0; j < m_lLabelCount; ++j) {
            if (!IsLive(j)) continue;
            const LABEL_AREA &b = m_pLabelArea[j];
            if (std::labs(b.lLeft - (a.lLeft + d1)) <= t3 && std::labs(b.lTop - (a.lTop + d2)) <= t3) {
                m_lMarkSlot[0] = s;
                m_lMarkSlot[1] = j;
                return RESULT_OK;
            }
        }
    }
    return RESULT_OK;
}
