// FarFileValues.cpp - libkvdtr2's film-area values that come from the loaded
// hardware data (g_DTRInfo), each with its built-in value when the last
// load failed.
//
// Entry points: CFAR::GetFilmRatioLimit, CFAR::GetMatTypeOrderByte,
// CFAR::GetRotationBrownieOffset.
//
// libkvdtr has no hardware data and links FarBuiltInValues.cpp instead.

#include "CFAR.h"
#include "HardwareData.h"

double CFAR::GetFilmRatioLimit() const { return g_LastHrdFileError == 0 ? g_DTRInfo.dFilmRatio : 1.3; }

bool CFAR::GetMatTypeOrderByte(uint8_t *order) const {
    if (m_lMatType != 5 || g_LastHrdFileError != 0) return false;
    *order = g_DTRInfo.bReverseOrder;
    return true;
}

long CFAR::GetRotationBrownieOffset() const {
    if (m_FilmSize < IPC_FILMSIZE_120_1 || m_FilmSize > IPC_FILMSIZE_120_5) return 0;
    if (g_LastHrdFileError == 0) return g_DTRInfo.lFilmSizeRotation[m_FilmSize - 1];
    return m_FilmSize <= IPC_FILMSIZE_120_2 ? 0 : 270;
}
