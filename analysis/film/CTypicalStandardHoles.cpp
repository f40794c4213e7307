// CTypicalStandardHoles.cpp - what both window paths share: the centre of a
// positioning hole inside its detection area, and windows placed on the
// preview from their presets.
//
// Entry points: CTypicalStandard::AnalysHoleCenter, ConvertPresetToRectWindow.

#include <algorithm>

#include "CTypicalStandard.h"

uint16_t CTypicalStandard::AnalysHoleCenter(DPOSITION *areas, long i, POINT32 *holes) {
    const DPOSITION &area = areas[i];
    // Pieces are joined before the size filter, which could otherwise drop them singly: parts 3
    // and 4 cells wide both fail a minimum of 5.
    if (uint16_t r = CombineTypicalLabel(5, DetectRect(area, false))) return r;
    if (m_lModel == 82)
        ExtractTypicalLabel(8, 20);
    else
        ExtractTypicalLabel(5, 15);

    const POINT32 centre{Trunc(area.dLeft), Trunc(area.dTop)};
    // A hole expected exactly on the reference point takes that point, whatever regions the area
    // holds.
    if (centre.lX == m_lRefX && centre.lY == m_lRefY) {
        holes[i] = POINT32{m_lRefX, m_lRefY};
        return RESULT_OK;
    }
    long live = 0, only = -1;
    for (long k = 0; k < m_lLabelCount; ++k)
        if (IsLive(k)) {
            ++live;
            only = k;
        }
    // The expected centre stands when no region survives the filter, so that case is not an error.
    holes[i] = centre;
    if (live == 1) {
        holes[i] = LabelCentre(only);
    } else if (live > 1) {
        const long w = Trunc(area.dRight), h = Trunc(area.dBottom);
        // This is the squared diagonal: 30 by 40 gives 2500, so only centres less than 50 pixels
        // away compete. The comparison is strict, so on a tie the lower region index wins.
        long limit = w * w + h * h;
        for (long k = 0; k < m_lLabelCount; ++k) {
            if (!IsLive(k)) continue;
            const POINT32 c = LabelCentre(k);
            const long dx = c.lX - centre.lX, dy = c.lY - centre.lY;
            const long distance = dx * dx + dy * dy;
            if (distance < limit) {
                holes[i] = c;
                limit = distance;
            }
        }
    }
    return RESULT_OK;
}

void CTypicalStandard::ConvertPresetToRectWindow(WINDOW_PRESET_INFO *presets) {
    const long n = std::min(m_lWindowCount, m_lWindowCapacity);
    for (long i = 0; i < n; ++i) {
        const WINDOW_PRESET_INFO &p = presets[i];
        LOCATION_DATA &w = m_pWindowArea[i];
        const long x = Trunc(p.dRefX + p.dOffsetX), y = Trunc(p.dRefY + p.dOffsetY);
        w = LOCATION_DATA{};
        w.lLeft = x + Trunc(p.dMarginLeft);
        w.lTop = y + Trunc(p.dMarginTop);
        // Margins cut into both sides: a width of 50 with margins 3 and 2 starts 3 pixels further
        // right and leaves 45.
        w.lWidth = Trunc(p.dWidth) - Trunc(p.dMarginLeft + p.dMarginRight);
        w.lHeight = Trunc(p.dHeight) - Trunc(p.dMarginTop + p.dMarginBottom);
        ClipWindow(w);
    }
}
