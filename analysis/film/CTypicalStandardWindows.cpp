// CTypicalStandardWindows.cpp - the holder's windows one at a time: every
// window has its own detection areas for a first and a second hole, hangs on
// its first hole and, when the holder has second holes, is centred between
// the two.
//
// Entry points: CTypicalStandard::AnalysWindowData, AnalysDetectHole,
// LordDetectArea, AnalysWindowArea, LordWindowPreset, CorrectWindowPreset,
// CorrectRectWindowCenter.
//
// Every array here has one entry a window (the window count, refused
// beyond any holder's); each loop stops there.

#include <cstdlib>

#include "CTypicalStandard.h"
#include "TypicalItems.h"

namespace {

// Returns null for a count below 1, so callers must test the result before use. Otherwise calloc
// zeroes every entry, and the caller owns the block and releases it with std::free.
template <typename T>
T *Records(long count) {
    return count < 1 ? nullptr : static_cast<T *>(std::calloc(static_cast<size_t>(count), sizeof(T)));
}

}  // namespace

// Finds the holes first, because the windows are placed from the hole centres. Both hole arrays
// live only for this call and are freed on success and failure alike; freeing a null one does
// nothing.
uint16_t CTypicalStandard::AnalysWindowData(CScannerInfo *info) {
    const long n = m_lWindowCount;
    if (n < 1 || n > kCountLimit) return RESULT_BAD_PARAMETER;
    POINT32 *first = Records<POINT32>(n), *second = Records<POINT32>(n);
    uint16_t r = RESULT_NO_MEMORY;
    if (first && second) r = AnalysDetectHole(info, first, second);
    if (r == RESULT_OK) {
        // Window 0 speaks for all: AnalysDetectHole either fills every second hole or sets them
        // all to (0, 0), which stands for "no second hole". The null passed on then skips the
        // centring.
        const bool hasSecond = second[0].lX != 0 || second[0].lY != 0;
        r = AnalysWindowArea(info, first, hasSecond ? second : nullptr);
    }
    std::free(first);
    std::free(second);
    return r;
}

uint16_t CTypicalStandard::LordDetectArea(CScannerInfo *info, DPOSITION *areas, bool first) {
    const long n = m_lWindowCount, sub = HolderSubId();
    const long itemX = first ? 3102 : 3104, itemY = first ? 3103 : 3105;
    // These defaults matter when items are missing: a left and top of 0 make AnalysDetectHole take
    // the holder as having no second holes.
    for (long i = 0; i < n; ++i) areas[i] = DPOSITION{0, 0, 1, 1};
    // Read everything first: a missing item leaves the areas as read so far.
    for (long i = 0; i < n; ++i) {
        DPOSITION &a = areas[i];
        if (!typical::ReadDoubleItem(info, 3, sub, itemX, i, &a.dLeft) ||
            !typical::ReadDoubleItem(info, 3, sub, itemY, i, &a.dTop) ||
            !typical::ReadDoubleItem(info, 3, sub, 3106, i, &a.dRight) ||
            !typical::ReadDoubleItem(info, 3, sub, 3107, i, &a.dBottom))
            return RESULT_OK;
    }
    // Runs only once every item of every window has been read. Left and top are shifted by the
    // reference point; the other two values are converted without it, and both holes share them
    // (items 3106 and 3107).
    for (long i = 0; i < n; ++i) {
        DPOSITION &a = areas[i];
        a = DPOSITION{static_cast<double>(MmToPixel(a.dLeft) + m_lRefX),
                      static_cast<double>(MmToPixel(a.dTop) + m_lRefY), static_cast<double>(MmToPixel(a.dRight)),
                      static_cast<double>(MmToPixel(a.dBottom))};
    }
    return RESULT_OK;
}

uint16_t CTypicalStandard::AnalysDetectHole(CScannerInfo *info, POINT32 *first, POINT32 *second) {
    const long n = m_lWindowCount;
    DPOSITION *firstAreas = Records<DPOSITION>(n), *secondAreas = Records<DPOSITION>(n);
    uint16_t r = firstAreas && secondAreas ? RESULT_OK : RESULT_NO_MEMORY;
    if (r == RESULT_OK) r = LordDetectArea(info, firstAreas, true);
    if (r == RESULT_OK) r = LordDetectArea(info, secondAreas, false);
    // Each area is labelled just before its own centre is worked out, and the first failure ends
    // the loop with its code.
    for (long i = 0; i < n && r == RESULT_OK; ++i) {
        r = DoTypicalDataLabeling(1, DetectRect(firstAreas[i], true));
        if (r == RESULT_OK) r = AnalysHoleCenter(firstAreas, i, first);
    }
    // The first window's area decides whether second holes are searched for in any window.
    if (r == RESULT_OK && secondAreas[0].dLeft > 0 && secondAreas[0].dTop > 0) {
        for (long i = 0; i < n && r == RESULT_OK; ++i) {
            r = DoTypicalDataLabeling(1, DetectRect(secondAreas[i], true));
            if (r == RESULT_OK) r = AnalysHoleCenter(secondAreas, i, second);
        }
    } else if (r == RESULT_OK) {
        for (long i = 0; i < n; ++i) second[i] = POINT32{0, 0};
    }
    std::free(firstAreas);
    std::free(secondAreas);
    return r;
}

uint16_t CTypicalStandard::AnalysWindowArea(CScannerInfo *info, POINT32 *first, POINT32 *second) {
    const long n = m_lWindowCount;
    WINDOW_PRESET_INFO *presets = Records<WINDOW_PRESET_INFO>(n);
    // Null has two causes here, told apart by the count: no windows, or no memory.
    if (!presets) return n < 1 ? RESULT_BAD_PARAMETER : RESULT_NO_MEMORY;
    uint16_t r = LordWindowPreset(info, presets);
    if (r == RESULT_OK) {
        CorrectWindowPreset(first, presets);
        // Runs only after all presets have been read, so a missing item returns before the window
        // list is replaced. The conversion and the centring follow it, as the centring works on
        // m_pWindowArea.
        r = ReplaceWindowList(n);
    }
    if (r == RESULT_OK) {
        ConvertPresetToRectWindow(presets);
        if (second) CorrectRectWindowCenter(first, second);
    }
    std::free(presets);
    return r;
}

// Unlike the detection areas, a preset has no defaults: one missing item fails the whole call. The
// reference fields are left for CorrectWindowPreset.
uint16_t CTypicalStandard::LordWindowPreset(CScannerInfo *info, WINDOW_PRESET_INFO *presets) {
    const long n = m_lWindowCount, sub = HolderSubId();
    if (n < 1) return RESULT_BAD_PARAMETER;
    for (long i = 0; i < n; ++i) {
        double v[8];
        static const long kItems[8] = {3108, 3109, 3110, 3111, 3112, 3113, 3114, 3115};
        for (long k = 0; k < 8; ++k)
            if (!typical::ReadDoubleItem(info, 3, sub, kItems[k], i, &v[k])) return RESULT_BAD_PARAMETER;
        // Items: x and y offset, width, height, then left, top, right and
        // bottom margin.
        WINDOW_PRESET_INFO &p = presets[i];
        p.dOffsetX = static_cast<double>(MmToPixel(v[0]));
        p.dOffsetY = static_cast<double>(MmToPixel(v[1]));
        p.dWidth = static_cast<double>(MmToPixel(v[2]));
        p.dHeight = static_cast<double>(MmToPixel(v[3]));
        p.dMarginLeft = static_cast<double>(MmToPixel(v[4]));
        p.dMarginTop = static_cast<double>(MmToPixel(v[5]));
        p.dMarginRight = static_cast<double>(MmToPixel(v[6]));
        p.dMarginBottom = static_cast<double>(MmToPixel(v[7]));
    }
    return RESULT_OK;
}

// Must run before ConvertPresetToRectWindow, since the presets come from LordWindowPreset without
// their reference point.
void CTypicalStandard::CorrectWindowPreset(POINT32 *first, WINDOW_PRESET_INFO *presets) {
    for (long i = 0; i < m_lWindowCount; ++i) {
        presets[i].dRefX = static_cast<double>(first[i].lX);
        presets[i].dRefY = static_cast<double>(first[i].lY);
    }
}

void CTypicalStandard::CorrectRectWindowCenter(POINT32 *first, POINT32 *second) {
    // Bounded by the capacity too, so that no entry past the end of m_pWindowArea is written.
    const long n = m_lWindowCount < m_lWindowCapacity ? m_lWindowCount : m_lWindowCapacity;
    for (long i = 0; i < n; ++i) {
        const POINT32 &p = first[i], &q = second[i];
        LOCATION_DATA &w = m_pWindowArea[i];
        const long dx = std::labs(p.lX - q.lX), dy = std::labs(p.lY - q.lY);
        // The axis with the larger distance is the one the holes are spread along, and only that
        // coordinate moves; a tie goes to the vertical. The distance is unsigned and added to the
        // first hole, so the formula presumes that hole has the smaller coordinate. With holes at
        // y 100 and 301 and a height of 80, the top is 100 + 101 - 40 - 1 = 160.
        if (dx <= dy)
            w.lTop = p.lY + (dy + 1) / 2 - w.lHeight / 2 - 1;
        else
            w.lLeft = p.lX + (dx + 1) / 2 - w.lWidth / 2 - 1;
        // Clipped last, because the move may have carried the window past an edge.
        ClipWindow(w);
    }
}
