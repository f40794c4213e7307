// ModelBuiltInValues.cpp - libkvdtr's forms of the per-model values of the
// reflective detectors and film-area recognition, all built in.
//
// Entry points: the functions of ModelValues.h.

#include "CScanner.h"
#include "ModelValues.h"

// A windowed binarisation lets each outer band follow the border zone of
// its side; the model's outer bands are never asked for.
bool ModelWindowOuterBand(long, TIP_SET *) { return false; }

long ModelPhotoEdgeLimit() { return 5; }

double ModelDispersionFactor() { return 0.4; }

double ModelFilmRatioLimit(long model) {
    switch (model) {
    case 48: case 65: case 82: case 102: case 104: return 1.2;
    default: return 1.3;
    }
}

bool ModelMatFiveFrameOrder(long model, uint8_t *order) {
    if (!CScanner::Upper420Version(model)) return false;
    if (order) *order = 0;
    return true;
}

long ModelBrownieRotationOffset(long filmSize) {
    if (filmSize == 3 || filmSize == 4 || filmSize == 5) return 270;
    return 0;
}

long ModelHolderThreshold() { return 25; }

long ModelNoFilmThreshold() { return 225; }

long ModelFilmBaseThreshold(FilmKind kind) { return kind == 3 ? 25 : 120; }

int16_t ModelDeltaFilmBaseThreshold(FilmKind kind, double *delta) {
    if (!delta) return 5;
    if (kind == 1 || kind == 2) {
        *delta = 10.0;
        return 0;
    }
    if (kind == 3) {
        *delta = 5.0;
        return 0;
    }
    return 5;
}
