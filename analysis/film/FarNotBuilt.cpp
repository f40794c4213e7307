// FarNotBuilt.cpp - the frame analysis that the driver reaches and that is
// not built yet: the 35 mm strip analysis.
//
// Entry point: CFAR::AnalysisStripFilm.
//
// NOT BUILT YET: each of these answers FAR_NO_SUCH_RESULT (no frame) and
// finds nothing, so DoFAR reports that no frame exists. Each definition
// leaves this file when its stage is built in a file of its own.

#include "CFAR.h"

FAR_RESULT CFAR::AnalysisStripFilm() { return FAR_NO_SUCH_RESULT; }
