// DTR2.cpp - second-generation detection: the shared logic over libkvdtr2's
// own IPC_* functions (-Bsymbolic keeps these calls inside the library).
//
// Entry points: the seven slots of CDTR2.

#include "DTR2.h"

// Filled by position, so the order here must follow the members of IpcCalls; a member added or
// moved there has to be matched in this list.
const IpcCalls CDTR2::kOwnCalls = {
    IPC_DetectDocumentTypeEx, IPC_GetHolderID,  IPC_Initialize,      IPC_Close,         IPC_GetImageInfoEx,
    IPC_GetImageCountEx,      IPC_IsBlackMat,   IPC_DoAutoLocation2, IPC_GetMarginSize, IPC_SetMargin,
};

// Unlike CDTR1, no test for missing functions comes first: the table is constant and its entries
// are fixed when the library is linked and loaded.
uint16_t CDTR2::DetectImageInfo_Ref(uint16_t *cc, TWKQ_DETECTIMAGEINFO *rec, long *count) {
    return RunDetectRef(kOwnCalls, *this, cc, rec, count);
}
uint16_t CDTR2::DetectImageInfo_Film(uint16_t *cc, TWKQ_DETECTIMAGEINFO *rec, long *count) {
    return RunDetectFilm(kOwnCalls, *this, cc, rec, count);
}
uint16_t CDTR2::CalcMargin(uint16_t *cc, TWKQ_CALCMARGIN *rec) { return RunCalcMargin(kOwnCalls, *this, cc, rec); }
// The model argument is ignored, so each second-generation model gets the same list, from the
// routines CDTR1 also uses.
uint16_t CDTR2::GetResolutionListNum(uint16_t *cc, unsigned long, uint16_t cap, unsigned long *count) {
    return RunResolutionListNum(cc, cap, count);
}
uint16_t CDTR2::GetResolutionList(uint16_t *cc, unsigned long, uint16_t cap, unsigned long count, TW_FIX32 *list) {
    return RunResolutionList(cc, cap, count, list);
}
uint16_t CDTR2::DetectFilmHolder(uint16_t *cc, TWKQ_DETECTFILMHOLDER *rec) {
    return RunDetectFilmHolder(kOwnCalls, *this, cc, rec);
}
uint16_t CDTR2::AutoLocate(uint16_t *cc, TWKQ_AUTOLOCATE *rec) { return RunAutoLocate(kOwnCalls, *this, cc, rec); }
