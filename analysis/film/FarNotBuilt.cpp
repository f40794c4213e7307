// FarNotBuilt.cpp - the frame analyses that the driver reaches and that are
// not built yet: the classic frame path, the 120-film frames and the 35 mm
// strip analysis.
//
// Entry points: CFAR::AnalysFilmArea, CFAR::AnalysBrownieFilmArea,
// CFAR::AnalysisStripFilm.
//
// NOT BUILT YET: each of these answers FAR_NO_SUCH_RESULT (no frame) and
// finds nothing, so DoFAR reports that no frame exists. Each definition
// leaves this file when its stage is built in a file of its own.

#include "CFAR.h"

FAR_RESULT CFAR::AnalysFilmArea() { return FAR_NO_SUCH_RESULT; }
FAR_RESULT CFAR::AnalysBrownieFilmArea() { return FAR_NO_SUCH_RESULT; }
FAR_RESULT CFAR::AnalysisStripFilm() { return FAR_NO_SUCH_RESULT; }
