// ModelValues.h - per-model values that the reflective detectors and
// film-area recognition take from the loaded hardware data in libkvdtr2 and
// from built-in values in libkvdtr.
//
// Entry points: ModelWindowOuterBand, ModelPhotoEdgeLimit,
// ModelDispersionFactor, ModelFilmRatioLimit, ModelMatFiveFrameOrder,
// ModelBrownieRotationOffset, ModelHolderThreshold, ModelNoFilmThreshold,
// ModelFilmBaseThreshold, ModelDeltaFilmBaseThreshold.
//
// Variant functions: libkvdtr2 links ModelFileValues.cpp (g_DTRInfo while
// the last load was valid, else the built-in default), libkvdtr its
// built-in forms. The common analysis code calls only these declarations.
#ifndef KV_ANALYSIS_MODEL_MODEL_VALUES_H
#define KV_ANALYSIS_MODEL_MODEL_VALUES_H

#include <cstdint>

#include "AnalysisRecords.h"

// Binarisation inside a search window. True: one outer band of this width
// (mm) and threshold stands for all four sides (written to *band when it is
// given). False: each side's outer band ends where that side's border zone
// ends and keeps the detector's own outer-band threshold of the side; the
// model's outer bands are not asked for.
bool ModelWindowOuterBand(long model, TIP_SET *band);

// Edge-sum limit and dispersion factor of the second-generation photo
// search.
long ModelPhotoEdgeLimit();
double ModelDispersionFactor();

// Film-kind recognition: the ratio limit of the film test.
double ModelFilmRatioLimit(long model);

// Frame order with mat type 5: true with *order set when a value of its own
// replaces the holder's order byte, false when the order byte stands.
bool ModelMatFiveFrameOrder(long model, uint8_t *order);

// Frame rotation offset of a film size in the medium-format holder
// (degrees).
long ModelBrownieRotationOffset(long filmSize);

// Thresholds of the 35 mm strip analysis.
long ModelHolderThreshold();
long ModelNoFilmThreshold();
long ModelFilmBaseThreshold(FilmKind kind);
// 0 with *delta set for film kinds 1, 2 and 3; 5 for any other kind or a
// null delta.
int16_t ModelDeltaFilmBaseThreshold(FilmKind kind, double *delta);

#endif
