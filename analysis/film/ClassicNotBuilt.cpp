// ClassicNotBuilt.cpp - the stage that the classic frame path hands over to
// and that is not built yet: the holder windows of the 120-film holder.
//
// Entry point: CFAR::GetHolderWindowArea.
//
// NOT BUILT YET: it answers FAR_NO_SUCH_RESULT (no frame) and finds
// nothing, so AnalysFilmArea, having decided the level threshold, the
// reduction step and the orientation, reports that no frame exists for the
// 120-film holder. The definition leaves this file when its stage is built
// in a file of its own.

#include "CFAR.h"

FAR_RESULT CFAR::GetHolderWindowArea(long) { return FAR_NO_SUCH_RESULT; }
