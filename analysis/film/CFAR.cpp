// CFAR.cpp - construction and destruction of the film-area recogniser: the
// state an object starts from and the buffers it owns.
//
// Entry points: CFAR::CFAR, CFAR::~CFAR, and the input guards
// CFAR::IsUsablePreview, CFAR::SetReducedGrid, CFAR::SetClassicReductionStep.

#include "CFAR.h"

#include <cstdint>
#include <cstdlib>

#include "windows.h"

CFAR::CFAR(unsigned long model, IPC_HolderId holder, IPC_FilmSize size, long option)
    : m_dwModelId(model), m_HolderId(holder), m_FilmSize(size), m_lMatType(option),
      m_ScannerInfo(static_cast<long>(model)) {
    for (HOLE_DATA &hole : m_HoleList) hole = {0, 0, -1};
    if (model == 39) m_lBrightLimit1 = m_lBrightLimit2 = m_lBrightLimit3 = m_lBrightLimit4 = 190;
}

CFAR::~CFAR() {
    if (m_plReducedImage) GlobalFree(m_plReducedImage);
    if (m_pLevelImage) GlobalFree(m_pLevelImage);
    if (m_pMountRecords) GlobalFree(m_pMountRecords);
    std::free(m_pStripList);
    std::free(m_ResultList[0].pData);
    std::free(m_ResultList[1].pData);
    std::free(m_pSlitBuffer);
    std::free(m_plMountSpanStart);
    std::free(m_plMountSpanEnd);
    std::free(m_pStripPieceList);
}

namespace {

// The classic path's block side is a tenth of an inch in 16 bits; beyond
// this resolution it would not fit.
constexpr long kMaxResolution = 32767;

}  // namespace

bool CFAR::IsUsablePreview(const FILM_DATA &film, const unsigned char *image) {
    if (film.lWidth < 0 || film.lHeight < 0 || film.wPixelLayout > 2) return false;
    if (film.lResolution < 1 || film.lResolution > kMaxResolution) return false;
    if (film.lWidth == 0 || film.lHeight == 0) return true;
    if (!image || film.lBytesPerRow < 0) return false;
    const long bytesPerPixel = film.wPixelLayout == 2 ? 4 : 3;
    long rowBytes = 0, lastRowStart = 0, total = 0;
    if (__builtin_mul_overflow(film.lWidth, bytesPerPixel, &rowBytes) || rowBytes > film.lBytesPerRow) return false;
    if (__builtin_mul_overflow(film.lHeight - 1, film.lBytesPerRow, &lastRowStart)) return false;
    return !__builtin_add_overflow(lastRowStart, rowBytes, &total);
}

bool CFAR::SetReducedGrid() {
    if (m_sReductionStep < 1) return false;
    const long columns = m_FilmData.lWidth / m_sReductionStep;
    const long rows = m_FilmData.lHeight / m_sReductionStep;
    if (columns > INT16_MAX || rows > INT16_MAX) return false;
    m_sReducedWidth = static_cast<int16_t>(columns);
    m_sReducedHeight = static_cast<int16_t>(rows);
    return true;
}

void CFAR::SetClassicReductionStep() {
    // Callers refuse previews below 100 dpi, whose tenth of an inch is no
    // block at all; the fallback keeps the division below defined anyway.
    m_sReductionStep = static_cast<int16_t>((m_FilmData.lResolution / 100) * 10);
    if (m_sReductionStep < 1 || m_FilmData.lHeight / m_sReductionStep < 50) m_sReductionStep = 10;
}
