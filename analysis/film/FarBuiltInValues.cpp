// FarBuiltInValues.cpp - libkvdtr's built-in film-area values, in place of
// those that libkvdtr2 takes from the hardware data.
//
// Entry points: CFAR::GetFilmRatioLimit, CFAR::GetMatTypeOrderByte,
// CFAR::GetRotationBrownieOffset.

#include "CFAR.h"

double CFAR::GetFilmRatioLimit() const {
    switch (m_dwModelId) {
    case 48: case 65: case 82: case 102: case 104: return 1.2;
    default: return 1.3;
    }
}

bool CFAR::GetMatTypeOrderByte(uint8_t *order) const {
    if (m_lMatType != 5 || !CScanner::Upper420Version(static_cast<long>(m_dwModelId))) return false;
    *order = 0;
    return true;
}

long CFAR::GetRotationBrownieOffset() const {
    if (m_FilmSize < IPC_FILMSIZE_120_1 || m_FilmSize > IPC_FILMSIZE_120_5) return 0;
    return m_FilmSize <= IPC_FILMSIZE_120_2 ? 0 : 270;
}
