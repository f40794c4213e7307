// TypicalNotBuilt.cpp - CFAR's hand-over to the typical standard (holder
// from printed marks), which is not built yet.
//
// Entry points: CFAR::DoTypicalFAR, CFAR::GetBrownieHolderID2.
//
// NOT BUILT YET: without the typical standard no preview has one, so
// DoTypicalFAR answers FAR_NO_TYPICAL and DoFAR takes the classic path; the
// holder query of the models other than 67 answers FAR_NO_SUCH_RESULT and
// leaves the holder as it was. This file goes when CTypicalStandard comes.

#include "CFAR.h"

FAR_RESULT CFAR::DoTypicalFAR(bool) { return FAR_NO_TYPICAL; }
FAR_RESULT CFAR::GetBrownieHolderID2(PREVIEW_DATA *, IPC_HolderId *) { return FAR_NO_SUCH_RESULT; }
