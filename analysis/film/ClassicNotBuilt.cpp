// ClassicNotBuilt.cpp - the stages that the classic frame path hands over to
// and that are not built yet: the holder windows of the 120-film holder,
// the film-strip search, the general frame analysis and the frame analysis
// of the upside-left layout.
//
// Entry points: CFAR::GetHolderWindowArea, CFAR::AnalysFilmHolderPL,
// CFAR::AnalysPhotoPosition, CFAR::AnalysBrownieHL.
//
// NOT BUILT YET: each of these answers FAR_NO_SUCH_RESULT (no frame) and
// finds nothing, so AnalysFilmArea, having decided the level threshold, the
// reduction step and the orientation, reports that no frame exists. Each
// definition leaves this file when its stage is built in a file of its own.

#include "CFAR.h"

FAR_RESULT CFAR::GetHolderWindowArea(long) { return FAR_NO_SUCH_RESULT; }
FAR_RESULT CFAR::AnalysFilmHolderPL() { return FAR_NO_SUCH_RESULT; }
FAR_RESULT CFAR::AnalysPhotoPosition() { return FAR_NO_SUCH_RESULT; }
FAR_RESULT CFAR::AnalysBrownieHL() { return FAR_NO_SUCH_RESULT; }
