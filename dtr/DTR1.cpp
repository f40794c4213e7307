// DTR1.cpp - first-generation detection: the shared logic over the entry
// points bound from the first-generation library.
//
// Entry points: the seven slots of CDTR1; CDTR1::BoundCalls.

#include "DTR1.h"

#include "DTR1Access.h"
#include "DtrExports.h"

// Covers just the ten functions that detection calls. The version, deskew and colour-reduction
// slots are left out, so a null there does not stop a detection request.
bool IpcCalls::Complete() const {
    return DetectDocumentTypeEx && GetHolderID && Initialize && Close && GetImageInfoEx && GetImageCountEx &&
           IsBlackMat && DoAutoLocation2 && GetMarginSize && SetMargin;
}

// Copies the slots out of the shared static table, giving each its real function type back. The
// casts are unchecked, so the slot number and the type on a line must belong together. On false,
// out is still written and may hold a mix of null and bound pointers.
bool CDTR1::BoundCalls(IpcCalls *out) {
    void *const *slot = CDTR1Access::m_fnDTR1;
    out->DetectDocumentTypeEx = reinterpret_cast<PFN_IPC_DetectDocumentTypeEx>(slot[DTR1_IPC_DetectDocumentTypeEx]);
    out->GetHolderID = reinterpret_cast<PFN_IPC_GetHolderID>(slot[DTR1_IPC_GetHolderID]);
    out->Initialize = reinterpret_cast<PFN_IPC_Initialize>(slot[DTR1_IPC_Initialize]);
    out->Close = reinterpret_cast<PFN_IPC_Close>(slot[DTR1_IPC_Close]);
    out->GetImageInfoEx = reinterpret_cast<PFN_IPC_GetImageInfoEx>(slot[DTR1_IPC_GetImageInfoEx]);
    out->GetImageCountEx = reinterpret_cast<PFN_IPC_GetImageCountEx>(slot[DTR1_IPC_GetImageCountEx]);
    out->IsBlackMat = reinterpret_cast<PFN_IPC_IsBlackMat>(slot[DTR1_IPC_IsBlackMat]);
    out->DoAutoLocation2 = reinterpret_cast<PFN_IPC_DoAutoLocation2>(slot[DTR1_IPC_DoAutoLocation2]);
    out->GetMarginSize = reinterpret_cast<PFN_IPC_GetMarginSize>(slot[DTR1_IPC_GetMarginSize]);
    out->SetMargin = reinterpret_cast<PFN_IPC_SetMargin>(slot[DTR1_IPC_SetMargin]);
    return out->Complete();
}

namespace {

// An emptied table (the binding was released) fails the request instead of
// calling through a null pointer.
template <class Fn>
uint16_t WithBinding(uint16_t *cc, long *result, Fn fn) {
    // Looked up anew for each request, so a table that was emptied or bound again since the last
    // one is noticed. fn runs before this returns, which keeps the reference to the local calls
    // valid.
    IpcCalls calls{};
    if (!CDTR1::BoundCalls(&calls)) {
        if (cc) *cc = DTR_CC_FAILURE;
        if (result) *result = -1;
        return 1;
    }
    return fn(calls);
}

}  // namespace

// rec must not be null, since the address of its lResult is formed before anything is checked.
// *this is handed on as the CDtr1Util helper that the shared routine takes beside the function
// table.
uint16_t CDTR1::DetectImageInfo_Ref(uint16_t *cc, TWKQ_DETECTIMAGEINFO *rec, long *count) {
    return WithBinding(cc, &rec->lResult, [&](const IpcCalls &c) { return RunDetectRef(c, *this, cc, rec, count); });
}
uint16_t CDTR1::DetectImageInfo_Film(uint16_t *cc, TWKQ_DETECTIMAGEINFO *rec, long *count) {
    return WithBinding(cc, &rec->lResult, [&](const IpcCalls &c) { return RunDetectFilm(c, *this, cc, rec, count); });
}
uint16_t CDTR1::CalcMargin(uint16_t *cc, TWKQ_CALCMARGIN *rec) {
    return WithBinding(cc, &rec->lResult, [&](const IpcCalls &c) { return RunCalcMargin(c, *this, cc, rec); });
}
// The two resolution requests skip WithBinding because they call nothing in the library; they
// answer even while the table is empty. The model number is not used.
uint16_t CDTR1::GetResolutionListNum(uint16_t *cc, unsigned long, uint16_t cap, unsigned long *count) {
    return RunResolutionListNum(cc, cap, count);
}
uint16_t CDTR1::GetResolutionList(uint16_t *cc, unsigned long, uint16_t cap, unsigned long count, TW_FIX32 *list) {
    return RunResolutionList(cc, cap, count, list);
}
uint16_t CDTR1::DetectFilmHolder(uint16_t *cc, TWKQ_DETECTFILMHOLDER *rec) {
    return WithBinding(cc, &rec->lResult,
                       [&](const IpcCalls &c) { return RunDetectFilmHolder(c, *this, cc, rec); });
}
uint16_t CDTR1::AutoLocate(uint16_t *cc, TWKQ_AUTOLOCATE *rec) {
    return WithBinding(cc, &rec->lResult, [&](const IpcCalls &c) { return RunAutoLocate(c, *this, cc, rec); });
}
