// Film4x5.cpp - the 4x5-inch holder: its windows are the frames, and a
// window holds film unless it is almost all as bright as the bare lamp.
//
// Entry points: CFAR::Analys4x5inchFilmArea, CFAR::Analys4x5inchFilmPosition,
// CFAR::CheckFilmSetting.

#include <cstdlib>

#include "CFAR.h"
#include "WindowList.h"

// Finds the holder's windows for the model, then copies the ones that hold film into a result list
// as frames. Any non-zero code from the window search is returned at once, so the film test runs
// only after FAR_SUCCESS. Both steps share m_pStripList and m_lStripCount, and the test reads
// shades straight from the preview.
FAR_RESULT CFAR::Analys4x5inchFilmArea() {
    if (FAR_RESULT result = GetHolderWindowArea(static_cast<long>(m_dwModelId))) return result;
    return Analys4x5inchFilmPosition();
}

FAR_RESULT CFAR::Analys4x5inchFilmPosition() {
    FAR_LIST &list = m_ResultList[m_wFilmKind == FILM_KIND_POSITIVE ? 1 : 0];
    std::free(list.pData);
    list.pData = nullptr;
    list.lCount = 0;
    // Room for every window, and at least one, is reserved up front, so the copy loop never has to
    // grow the list.
    const size_t bytes = WorkBufferBytes(m_lStripCount > 0 ? m_lStripCount : 1, sizeof(LOCATION_DATA));
    if (!bytes || !(list.pData = static_cast<LOCATION_DATA *>(std::malloc(bytes)))) return FAR_NO_MEMORY;
    for (long i = 0; i < m_lStripCount && m_pStripList; ++i)
        if (i <= INT16_MAX && CheckFilmSetting(static_cast<short>(i))) list.pData[list.lCount++] = m_pStripList[i];
    return list.lCount == 0 ? FAR_NOT_FOUND : FAR_SUCCESS;
}

bool CFAR::CheckFilmSetting(short window) {
    if (!m_pStripList || !m_pImage || window < 0 || window >= m_lStripCount) return false;
    const LOCATION_DATA &w = m_pStripList[window];
    // The rows and columns of the window that lie on the preview.
    const long top = w.lTop > 0 ? w.lTop : 0, left = w.lLeft > 0 ? w.lLeft : 0;
    if (w.lRectHeight <= 0 || w.lRectWidth <= 0) return false;
    const long height = m_FilmData.lHeight, width = m_FilmData.lWidth;
    // Comparing against height minus extent clips without forming an oversized sum: with height
    // 1000, top 900 and extent 200, 900 > 800 gives bottom 1000.
    const long bottom = w.lTop > height - w.lRectHeight ? height : w.lTop + w.lRectHeight;  // exclusive
    const long right = w.lLeft > width - w.lRectWidth ? width : w.lLeft + w.lRectWidth;
    long histogram[256] = {};
    long pixels = 0;
    const long bytesPerPixel = GetBytePerPixel();
    for (long y = top; y < bottom; ++y) {
        long offset = y * m_FilmData.lBytesPerRow + left * bytesPerPixel;
        for (long x = left; x < right; ++x, offset += bytesPerPixel) ++histogram[GetShadeValue(offset)];
        if (right > left) pixels += right - left;
    }
    // A window wholly off the preview counts no pixels; leaving here also avoids dividing by zero
    // below.
    if (pixels == 0) return false;
    const int16_t threshold = static_cast<int16_t>(CScanner::GetNoFilmThreshold(static_cast<long>(m_dwModelId)));
    if (threshold > 255) return true;
    long bright = 0;
    for (long level = threshold > 0 ? threshold : 0; level < 256; ++level) bright += histogram[level];
    // Exactly 95 % bright still counts as film: 9500 of 10000 pixels passes, 9501 does not.
    return static_cast<double>(bright) / static_cast<double>(pixels) <= 0.95;
}
