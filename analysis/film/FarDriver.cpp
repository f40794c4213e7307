// FarDriver.cpp - the driver of film-area recognition: the typical standard
// first, then the classic path that picks the analysis by holder.
//
// Entry points: CFAR::DoFAR, CFAR::DoFAR2, CFAR::DetectFilmArea.
//
// A preview below 100 dpi has no block of a tenth of an inch, so the block
// arithmetic of every holder analysis has nothing to work on: DoFAR refuses
// it before any analysis runs.

#include "CFAR.h"

FAR_RESULT CFAR::DoFAR(FILM_DATA film, unsigned char *image, short *kind) {
    if (!kind) return FAR_BAD_PARAMETER;
    // A negative kind keeps the one the film-kind decision found.
    if (*kind >= 0) m_wFilmKind = static_cast<FilmKind>(*kind);
    if (m_wFilmKind == FILM_KIND_NONE) return FAR_NOT_FOUND;

    if (!IsUsablePreview(film, image) || film.lResolution < 100) return FAR_BAD_PARAMETER;
    m_FilmData = film;
    m_pImage = image;
    const double dpi = static_cast<double>(film.lResolution);
    m_lRefLength1 = static_cast<int32_t>(dpi * static_cast<double>(film.lRefLength1) / 25.4 + 0.5);
    m_lRefLength2 = static_cast<int32_t>(dpi * static_cast<double>(film.lRefLength2) / 25.4 + 0.5);
    m_lRefLength3 = static_cast<int32_t>(dpi * static_cast<double>(film.lRefLength3) / 25.4 + 0.5);

    FAR_RESULT result = DoFAR2(kind);
    if (result != FAR_NO_TYPICAL) return result;

    // The classic path.
    if ((result = AnalysHolePosition()) != FAR_SUCCESS) return result;
    SetClassicReductionStep();
    m_sLevelThreshold = static_cast<int16_t>(m_lBrightLimit4);
    switch (m_HolderId) {
    case IPC_HOLDER_SLIDE_MOUNT:
        m_dwMountFlag = 1;
        result = AnalysMountFilmArea();
        break;
    case IPC_HOLDER_4X5_INCH:
        m_dwMountFlag = 0;
        result = Analys4x5inchFilmArea();
        break;
    case IPC_HOLDER_35MM_STRIP:
    case IPC_HOLDER_120_FILM:
        m_dwMountFlag = 0;
        result = AnalysFilmArea();
        break;
    case IPC_HOLDER_RECOGNISE:
        if (m_wFilmKind != FILM_KIND_POSITIVE) {
            result = AnalysFilmArea();
            break;
        }
        if ((result = AnalysHolderType()) != FAR_SUCCESS) return result;
        if (!m_dwMountFlag) {
            result = AnalysFilmArea();
        } else if (m_FilmData.wTpuAreaClass > 1) {
            result = AnalysMountFilmArea();
        } else if ((result = AnalysMountHolderFilmArea()) == FAR_WINDOW_MISMATCH) {
            // The openings are no slide-mount holder after all: film strips.
            m_dwMountFlag = 0;
            m_sReductionStep = static_cast<int16_t>((m_FilmData.lResolution / 100) * 10);
            m_sLevelThreshold = static_cast<int16_t>(m_lBrightLimit4);
            if ((result = TransTwoValueDataSml(1)) != FAR_SUCCESS) return result;
            result = AnalysFilmArea();
        }
        break;
    default:  // no film holder, or a holder id beyond the known ones
        result = AnalysFilmArea();
        break;
    }
    if (result != FAR_SUCCESS) return result;
    if (m_dwMountFlag == 1) {
        *kind = FILM_KIND_POSITIVE_MOUNTED;
        m_wFilmKind = FILM_KIND_POSITIVE_MOUNTED;
    }
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::DoFAR2(short *kind) {
    FAR_RESULT result = DoTypicalFAR(false);
    if (result != FAR_SUCCESS) return result;
    SetClassicReductionStep();
    m_sLevelThreshold = static_cast<int16_t>(m_lBrightLimit4);
    result = DetectFilmArea();
    if (result == FAR_SUCCESS && m_dwMountFlag == 1) {
        if (kind) *kind = FILM_KIND_POSITIVE_MOUNTED;
        m_wFilmKind = FILM_KIND_POSITIVE_MOUNTED;
    }
    return result;
}

FAR_RESULT CFAR::DetectFilmArea() {
    switch (m_HolderId) {
    case IPC_HOLDER_SLIDE_MOUNT:
        return AnalysMountFilmPosition();
    case IPC_HOLDER_4X5_INCH:
        return Analys4x5inchFilmPosition();
    case IPC_HOLDER_120_FILM:
        return AnalysBrownieFilmArea();
    default:
        break;
    }
    const long model = static_cast<long>(m_dwModelId);
    if (CScanner::Upper420Version(model) && m_wFilmKind != FILM_KIND_MONO_NEGATIVE && m_dwModelId != 104 &&
        m_bStripPathAllowed)
        return AnalysisStripFilm();
    return AnalysFilmArea();
}
