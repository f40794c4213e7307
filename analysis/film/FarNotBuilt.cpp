// FarNotBuilt.cpp - the holder and frame analyses that the driver reaches
// and that are not built yet: the holder windows of the 4x5-inch holder,
// the slide-mount analyses, the classic frame path and the 120-film frames.
//
// Entry points: CFAR::Analys4x5inchFilmArea, CFAR::Analys4x5inchFilmPosition,
// CFAR::AnalysMountFilmArea, CFAR::AnalysMountHolderFilmArea,
// CFAR::AnalysMountFilmPosition, CFAR::AnalysFilmArea,
// CFAR::AnalysBrownieFilmArea.
//
// NOT BUILT YET: each of these answers FAR_NO_SUCH_RESULT (no frame) and
// finds nothing, so DoFAR reports that no frame exists. Each definition
// leaves this file when its stage is built in a file of its own.

#include "CFAR.h"

FAR_RESULT CFAR::Analys4x5inchFilmArea() { return FAR_NO_SUCH_RESULT; }
FAR_RESULT CFAR::Analys4x5inchFilmPosition() { return FAR_NO_SUCH_RESULT; }
FAR_RESULT CFAR::AnalysMountFilmArea() { return FAR_NO_SUCH_RESULT; }
FAR_RESULT CFAR::AnalysMountHolderFilmArea() { return FAR_NO_SUCH_RESULT; }
FAR_RESULT CFAR::AnalysMountFilmPosition() { return FAR_NO_SUCH_RESULT; }
FAR_RESULT CFAR::AnalysFilmArea() { return FAR_NO_SUCH_RESULT; }
FAR_RESULT CFAR::AnalysBrownieFilmArea() { return FAR_NO_SUCH_RESULT; }
