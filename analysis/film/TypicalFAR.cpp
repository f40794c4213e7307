// TypicalFAR.cpp - film-area recognition's hand-over to the typical
// standard: the holder is read from the marks and its windows become the
// window list of the frame analyses; the holder query answers the holder
// alone.
//
// Entry points: CFAR::DoTypicalFAR, CFAR::GetBrownieHolderID2.

#include <cstdlib>

#include "CFAR.h"
#include "CTypicalStandard.h"
#include "AnalysisRecords.h"

// The typical standard answers the codes of film-area recognition.
static_assert(FAR_RESULT(CTypicalStandard::RESULT_OK) == FAR_SUCCESS);
static_assert(FAR_RESULT(CTypicalStandard::RESULT_NO_MEMORY) == FAR_NO_MEMORY);
static_assert(FAR_RESULT(CTypicalStandard::RESULT_BAD_PARAMETER) == FAR_BAD_PARAMETER);
static_assert(FAR_RESULT(CTypicalStandard::RESULT_NO_FIT) == FAR_WINDOW_MISMATCH);

FAR_RESULT CFAR::DoTypicalFAR(bool holderOnly) {
    CTypicalStandard typical(static_cast<long>(m_dwModelId));
    CImageData preview(static_cast<short>(m_FilmData.wPixelLayout), m_pImage, m_FilmData.lWidth, m_FilmData.lHeight,
                       m_FilmData.lResolution, m_FilmData.lBytesPerRow, 0);

    bool enabled = false;
    if (FAR_RESULT r = typical.EnableTypicalStandard(&m_ScannerInfo, &enabled)) return r;
    if (!enabled || m_lMatType == 5) return FAR_NO_TYPICAL;

    FAR_RESULT r = typical.AnalysTypicalArea(&m_ScannerInfo, &preview);
    if (r == FAR_SUCCESS) r = typical.AnalysHolderInfo(&m_ScannerInfo);
    if (r == FAR_SUCCESS) {
        m_HolderId = static_cast<IPC_HolderId>(typical.GetHolderType());
        if (holderOnly) return FAR_SUCCESS;
        if (m_dwModelId == 82 && m_wFilmKind != FILM_KIND_POSITIVE && m_wFilmKind != FILM_KIND_POSITIVE_MOUNTED)
            m_HolderId = IPC_HOLDER_35MM_STRIP;
        m_dwMountFlag = typical.GetMountFlag() ? 1 : 0;

        const long windows = typical.GetWindowNumber();
        if (CScanner::Upper420Version(static_cast<long>(m_dwModelId))) {
            if (windows < 1) return FAR_BAD_PARAMETER;
            r = typical.AnalysWindowData2(&m_ScannerInfo);
        } else if (m_HolderId == IPC_HOLDER_35MM_STRIP) {
            m_lStripDiff = typical.GetStripDiff();
            return FAR_SUCCESS;
        } else {
            if (windows < 1) return FAR_BAD_PARAMETER;
            r = typical.AnalysWindowData(&m_ScannerInfo);
        }

        if (r == FAR_SUCCESS) {
            // The window list replaces any earlier one, and its count goes
            // with it.
            std::free(m_pStripList);
            m_pStripList = nullptr;
            m_lStripCount = 0;
            void *list = std::calloc(static_cast<size_t>(windows), sizeof(LOCATION_DATA));
            if (!list) return FAR_NO_MEMORY;
            m_pStripList = static_cast<LOCATION_DATA *>(list);
            m_lStripCount = windows;
            r = typical.GetWindowArea(m_pStripList);
        }
    }
    if (r == FAR_WINDOW_MISMATCH) {
        // What was found fits no holder: a 35 mm strip holder, without the
        // strip analysis.
        m_HolderId = IPC_HOLDER_35MM_STRIP;
        m_bStripPathAllowed = false;
        return FAR_SUCCESS;
    }
    return r;
}

FAR_RESULT CFAR::GetBrownieHolderID2(PREVIEW_DATA *preview, IPC_HolderId *holder) {
    if (!preview || !holder) return FAR_BAD_PARAMETER;
    m_FilmData.lWidth = preview->lWidth;
    m_FilmData.lHeight = preview->lHeight;
    m_FilmData.lBytesPerRow = preview->lBytesPerLine;
    m_FilmData.lResolution = preview->lResolution;
    m_FilmData.wPixelLayout = preview->wPixelOrder;
    m_pImage = static_cast<unsigned char *>(preview->pImage);
    FAR_RESULT r = DoTypicalFAR(true);
    if (r == FAR_SUCCESS) *holder = m_HolderId;
    if (r == FAR_NO_TYPICAL) return FAR_SUCCESS;
    return r;
}
