// CTypicalStandardGrid.cpp - the holder's windows as a grid: the holes are
// found by index around the reference point, every column takes its x and
// every row its y from one of the holes, and windows may be centred between
// their reference and a second hole.
//
// Entry points: CTypicalStandard::AnalysWindowData2, AnalysDetectHole2,
// LordDetectArea2, AnalysWindowArea2, SetWindowInfo, CorrectRectWindowCenter2.
//
// Counts and hole indexes come from the model's data: a hole index outside
// the holes found, a window count beyond the grid, or a count beyond any
// holder's, is refused (5) instead of reading outside the arrays.

#include <cstdlib>

#include "CTypicalStandard.h"
#include "TypicalItems.h"

namespace {

// rows x columns, or 0 when that overflows.
size_t GridRecords(long rows, long columns) {
    size_t n = 0;
    // Zero is never a usable grid size, so it doubles as the refusal that AnalysWindowArea2 tests
    // before it allocates. The signs are checked first because a negative long cast to size_t
    // would become a huge count.
    if (rows < 1 || columns < 1 ||
        __builtin_mul_overflow(static_cast<size_t>(rows), static_cast<size_t>(columns), &n))
        return 0;
    return n;
}

}  // namespace

// Item 3116 gives the number of holes. The array made here is lent to the later steps and freed on
// each path out. Windows hang on hole centres, so detection has to succeed before
// AnalysWindowArea2 runs, and its failure code is passed on unchanged.
uint16_t CTypicalStandard::AnalysWindowData2(CScannerInfo *info) {
    long count = 0;
    if (!typical::ReadLongItem(info, 3, HolderSubId(), 3116, 0, &count)) return RESULT_BAD_PARAMETER;
    if (count > kCountLimit) return RESULT_BAD_PARAMETER;
    POINT32 *holes = nullptr;
    if (count > 0) {
        holes = static_cast<POINT32 *>(std::calloc(static_cast<size_t>(count), sizeof(POINT32)));
        if (!holes) return RESULT_NO_MEMORY;
        // SetWindowInfo and CorrectRectWindowCenter2 check hole indexes against this member, so it
        // has to equal the number of records in holes.
        m_lHoleCount = count;
        if (uint16_t r = AnalysDetectHole2(info, holes, count)) {
            std::free(holes);
            return r;
        }
    } else if (count == 0 && m_lHolderType == IPC_HOLDER_35MM_STRIP) {
        // A strip holder without holes hangs its windows on one hole at (0, 0).
        holes = static_cast<POINT32 *>(std::calloc(1, sizeof(POINT32)));
        if (!holes) return RESULT_NO_MEMORY;
        m_lHoleCount = 1;
    } else {
        // A negative count ends here, as does a count of zero for a holder other than the strip.
        return RESULT_BAD_PARAMETER;
    }
    uint16_t r = AnalysWindowArea2(info, holes);
    std::free(holes);
    return r;
}

// One hole is finished before the next begins, because each labelling replaces the region list
// that AnalysHoleCenter reads. The regions of the marks are lost in the same way, so the reference
// point has to be in m_lRefX and m_lRefY by now.
uint16_t CTypicalStandard::AnalysDetectHole2(CScannerInfo *info, POINT32 *holes, long count) {
    if (count < 1) return RESULT_BAD_PARAMETER;
    DPOSITION *areas = static_cast<DPOSITION *>(std::calloc(static_cast<size_t>(count), sizeof(DPOSITION)));
    if (!areas) return RESULT_NO_MEMORY;
    uint16_t r = RESULT_OK;
    for (long i = 0; i < count && r == RESULT_OK; ++i) {
        r = LordDetectArea2(info, areas, i);
        // With a minimum of 1, an area without a single foreground cell gives RESULT_NO_FIT, which
        // stops the loop and with it the whole window analysis.
        if (r == RESULT_OK) r = DoTypicalDataLabeling(1, DetectRect(areas[i], true));
        if (r == RESULT_OK) r = AnalysHoleCenter(areas, i, holes);
    }
    std::free(areas);
    return r;
}

uint16_t CTypicalStandard::LordDetectArea2(CScannerInfo *info, DPOSITION *areas, long i) {
    const long sub = HolderSubId();
    double x, y, w, h;
    if (!typical::ReadDoubleItem(info, 3, sub, 3117, i, &x) || !typical::ReadDoubleItem(info, 3, sub, 3118, i, &y) ||
        !typical::ReadDoubleItem(info, 3, sub, 3106, 0, &w) || !typical::ReadDoubleItem(info, 3, sub, 3107, 0, &h))
        return RESULT_BAD_PARAMETER;
    // The position is read per hole, the size once for all of them. Positions are relative to the
    // reference point: with the reference at (200, 300), offsets of 40 and -10 pixels give (240,
    // 290). AnalysHoleCenter takes that point as the expected centre of the hole, not as a corner.
    areas[i] = DPOSITION{static_cast<double>(MmToPixel(x) + m_lRefX), static_cast<double>(MmToPixel(y) + m_lRefY),
                         static_cast<double>(MmToPixel(w)), static_cast<double>(MmToPixel(h))};
    return RESULT_OK;
}

uint16_t CTypicalStandard::AnalysWindowArea2(CScannerInfo *info, POINT32 *holes) {
    const long sub = HolderSubId();
    long rows = 0, columns = 0;
    if (!typical::ReadLongItem(info, 3, sub, 3123, 0, &rows) ||
        !typical::ReadLongItem(info, 3, sub, 3119, 0, &columns) || rows < 1 || columns < 1)
        return RESULT_BAD_PARAMETER;
    const size_t records = GridRecords(rows, columns);
    // The limit applies to the product, since two modest factors can still make too large a grid.
    if (records == 0 || records > static_cast<size_t>(kCountLimit)) return RESULT_BAD_PARAMETER;
    // Only the grid's windows exist to be handed out.
    if (m_lWindowCount < 1 || static_cast<size_t>(m_lWindowCount) > records) return RESULT_BAD_PARAMETER;

    WINDOW_PRESET_INFO *presets = static_cast<WINDOW_PRESET_INFO *>(std::calloc(records, sizeof(WINDOW_PRESET_INFO)));
    if (!presets) return RESULT_NO_MEMORY;
    uint16_t r = SetWindowInfo(info, holes, presets, rows, columns);
    // The list has to be replaced before the conversion, which writes straight into m_pWindowArea.
    // Centring comes last because it needs the widths and heights that the conversion sets.
    if (r == RESULT_OK) r = ReplaceWindowList(static_cast<long>(records));
    if (r == RESULT_OK) {
        ConvertPresetToRectWindow(presets);
        uint8_t centre = 0;
        // A missing item 3127 counts as zero: the windows keep their preset places and the call
        // still succeeds.
        if (typical::ReadByteItem(info, 3, sub, 3127, 0, &centre) && centre)
            CorrectRectWindowCenter2(info, holes, presets, rows, columns);
    }
    std::free(presets);
    return r;
}

uint16_t CTypicalStandard::SetWindowInfo(CScannerInfo *info, POINT32 *holes, WINDOW_PRESET_INFO *presets, long rows,
                                         long columns) {
    const long sub = HolderSubId();
    double width, height, left, top, right, bottom;
    // These six items are read at index 0 only, so all windows share one size and one set of
    // margins; just the hole and the offset vary by column and row.
    if (!typical::ReadDoubleItem(info, 3, sub, 3110, 0, &width) ||
        !typical::ReadDoubleItem(info, 3, sub, 3111, 0, &height) ||
        !typical::ReadDoubleItem(info, 3, sub, 3112, 0, &left) ||
        !typical::ReadDoubleItem(info, 3, sub, 3113, 0, &top) ||
        !typical::ReadDoubleItem(info, 3, sub, 3114, 0, &right) ||
        !typical::ReadDoubleItem(info, 3, sub, 3115, 0, &bottom))
        return RESULT_BAD_PARAMETER;
    for (long c = 0; c < columns; ++c) {
        long hc = 0;
        double offsetX = 0;
        if (!typical::ReadLongItem(info, 3, sub, 3120, c, &hc) ||
            !typical::ReadDoubleItem(info, 3, sub, 3121, c, &offsetX))
            return RESULT_BAD_PARAMETER;
        if (hc < 0 || hc >= m_lHoleCount) return RESULT_BAD_PARAMETER;
        for (long r = 0; r < rows; ++r) {
            long hr = 0;
            double offsetY = 0;
            if (!typical::ReadLongItem(info, 3, sub, 3124, r, &hr) ||
                !typical::ReadDoubleItem(info, 3, sub, 3125, r, &offsetY))
                return RESULT_BAD_PARAMETER;
            if (hr < 0 || hr >= m_lHoleCount) return RESULT_BAD_PARAMETER;
            // Records run down one column before the next begins: with 6 rows, column 1 and row 2
            // give record 8. The same index picks the window in m_pWindowArea, so
            // CorrectRectWindowCenter2 must use the same formula. The x and the y may come from
            // different holes.
            presets[c * rows + r] = WINDOW_PRESET_INFO{static_cast<double>(holes[hc].lX),
                                                       static_cast<double>(holes[hr].lY),
                                                       static_cast<double>(MmToPixel(offsetX)),
                                                       static_cast<double>(MmToPixel(offsetY)),
                                                       static_cast<double>(MmToPixel(width)),
                                                       static_cast<double>(MmToPixel(height)),
                                                       static_cast<double>(MmToPixel(top)),
                                                       static_cast<double>(MmToPixel(bottom)),
                                                       static_cast<double>(MmToPixel(left)),
                                                       static_cast<double>(MmToPixel(right))};
        }
    }
    return RESULT_OK;
}

void CTypicalStandard::CorrectRectWindowCenter2(CScannerInfo *info, POINT32 *holes, WINDOW_PRESET_INFO *presets,
                                                long rows, long columns) {
    const long sub = HolderSubId();
    const long windows = m_lWindowCount < m_lWindowCapacity ? m_lWindowCount : m_lWindowCapacity;
    // An index the holes do not have centres nothing, like an absent one:
    // the file cannot even store -1.
    auto centreHole = [&](long item, long index) {
        long hole = -1;
        if (!typical::ReadLongItem(info, 3, sub, item, index, &hole) || hole >= m_lHoleCount) hole = -1;
        return hole;
    };
    for (long c = 0; c < columns; ++c) {
        const long hc = centreHole(3122, c);
        for (long r = 0; r < rows; ++r) {
            const long hr = centreHole(3126, r);
            const long w = c * rows + r;
            // The grid may hold more records than there are windows: 2 rows by 3 columns with a
            // window count of 5 leave record 5 without one.
            if (w >= windows) continue;
            LOCATION_DATA &window = m_pWindowArea[w];
            if (hc >= 0) {
                const long x0 = Trunc(presets[w].dRefX);
                const long s = std::labs(x0 - holes[hc].lX) + 1;
                // This replaces the left edge made from offset and margin, while the width stays.
                // With the reference at 100, the second hole at 140 and a width of 30, s is 41 and
                // the edge becomes 100 + 20 - 15 - 1 = 104. Rows are handled alike but
                // independently, so a window can be centred on one axis only.
                window.lLeft = x0 + s / 2 - window.lWidth / 2 - 1;
            }
            if (hr >= 0) {
                const long y0 = Trunc(presets[w].dRefY);
                const long s = std::labs(y0 - holes[hr].lY) + 1;
                window.lTop = y0 + s / 2 - window.lHeight / 2 - 1;
            }
            // The clip in ConvertPresetToRectWindow applied to the old position, so it is repeated
            // after the move.
            ClipWindow(window);
        }
    }
}
