// CFAR.cpp - construction and destruction of the film-area recogniser: the
// state an object starts from and the buffers it owns.
//
// Entry points: CFAR::CFAR, CFAR::~CFAR.

#include "CFAR.h"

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
