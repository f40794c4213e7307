// FarModelValues.cpp - the film-area values that differ between the two
// libraries, asked of the model values each library links (libkvdtr2's from
// the loaded hardware data, libkvdtr's built in).
//
// Entry points: CFAR::GetFilmRatioLimit, CFAR::GetMatTypeOrderByte,
// CFAR::GetRotationBrownieOffset.

#include "CFAR.h"
#include "ModelValues.h"

double CFAR::GetFilmRatioLimit() const { return ModelFilmRatioLimit(static_cast<long>(m_dwModelId)); }

bool CFAR::GetMatTypeOrderByte(uint8_t *order) const {
    if (m_lMatType != 5) return false;
    return ModelMatFiveFrameOrder(static_cast<long>(m_dwModelId), order);
}

long CFAR::GetRotationBrownieOffset() const { return ModelBrownieRotationOffset(m_FilmSize); }
