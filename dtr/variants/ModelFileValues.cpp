// ModelFileValues.cpp - libkvdtr2's forms of the per-model values of the
// reflective detectors and film-area recognition: fields of g_DTRInfo while
// the last load was valid (g_LastHrdFileError 0), else built-in defaults.
//
// Entry points: the functions of ModelValues.h.
//
// The first-generation library links its own built-in forms instead.

#include <initializer_list>

#include "CScanner.h"
#include "HardwareData.h"
#include "ModelValues.h"

namespace {

bool FileValuesUsable() { return g_LastHrdFileError == 0; }

}  // namespace

bool ModelWindowOuterBand(long model, TIP_SET *band) {
    TIP_THRE bands{};
    for (TIP_SET *side : {&bands.top, &bands.bottom, &bands.left, &bands.right}) side->dDistance = 3.0;
    CScanner::Get_TIP_ThresholdOut(&bands, model);
    if (band) *band = bands.left;
    return true;
}

long ModelPhotoEdgeLimit() { return FileValuesUsable() ? g_DTRInfo.lEdgeLimit : 5; }

double ModelDispersionFactor() { return FileValuesUsable() ? g_DTRInfo.dDispersion : 0.4; }

double ModelFilmRatioLimit(long) { return FileValuesUsable() ? g_DTRInfo.dFilmRatio : 1.3; }

bool ModelMatFiveFrameOrder(long, uint8_t *order) {
    if (!FileValuesUsable()) return false;
    if (order) *order = g_DTRInfo.bReverseOrder;
    return true;
}

long ModelBrownieRotationOffset(long filmSize) {
    if (filmSize >= 1 && filmSize <= 5) {
        if (FileValuesUsable()) return g_DTRInfo.lFilmSizeRotation[filmSize - 1];
        return filmSize <= 2 ? 0 : 270;
    }
    return 0;
}

long ModelHolderThreshold() { return FileValuesUsable() ? g_DTRInfo.lHolderThreshold : 25; }

long ModelNoFilmThreshold() { return FileValuesUsable() ? g_DTRInfo.lNoFilmThreshold : 225; }

long ModelFilmBaseThreshold(FilmKind kind) {
    if (kind == 3) return FileValuesUsable() ? g_DTRInfo.lPosiFilmBase : 25;
    return FileValuesUsable() ? g_DTRInfo.lNegaFilmBase : 120;
}

int16_t ModelDeltaFilmBaseThreshold(FilmKind kind, double *delta) {
    if (!delta) return 5;
    if (kind == 1 || kind == 2) {
        *delta = FileValuesUsable() ? g_DTRInfo.dNegaFilmBaseDelta : 10.0;
        return 0;
    }
    if (kind == 3) {
        *delta = FileValuesUsable() ? g_DTRInfo.dPosiFilmBaseDelta : 5.0;
        return 0;
    }
    return 5;
}
