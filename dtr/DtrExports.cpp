// DtrExports.cpp - the DTR_* functions: each clears the condition code,
// switches the manager set when the request's model id differs from the
// current one, forwards to its manager and keeps every exception inside
// the library.
//
// Entry points: see DtrExports.h.

#include "DtrExports.h"

#include "CRMgr.h"
#include "DTR1Access.h"
#include "DTRMgr.h"
#include "DTRMgrCtrl.h"
#include "HardwareData.h"
#include "PDocMgr.h"
#include "SkewMgr.h"

extern "C" {
// Serves the exported calls from one process-wide set of managers that belongs to the current
// model id. A typical request passes through Guarded, has its model compared in DLL_Check, which
// may tear down and rebuild the set, and then reaches the manager that does the work. Calls that
// carry no model id use whichever set is current, so they must come before a request for another
// model. The globals are shared without a lock, so the calls rely on being made one at a time.
unsigned long g_dwModelID = 0;
CDTRMgr *g_pCDtr = nullptr;
CSkewMgr *g_pCSkew = nullptr;
CCRMgr *g_pCCr = nullptr;
CPDocMgr *g_pCPDoc = nullptr;
CDTR1Access *gDTR1Lib = nullptr;
void *g_hInstance = nullptr;
}

namespace {

// Accepts a null cc, so callers that want no condition code can pass none; the return value still
// reports failure.
void SetCc(uint16_t *cc, uint16_t v) {
    if (cc) *cc = v;
}

// The result pointer is null for calls that have no record to mark; otherwise -1 tells the caller
// that no detection took place.
uint16_t NoManager(uint16_t *cc, long *result) {
    SetCc(cc, DTR_CC_FAILURE);
    if (result) *result = -1;
    return 1;
}

// A caller's record that is not there cannot be served; it is refused
// like a record that fails its checks, before its model id is read.
uint16_t NoRecord(uint16_t *cc) {
    SetCc(cc, DTR_CC_BAD_VALUE);
    return 1;
}

// Runs fn at once, so lambdas may capture the caller's arguments by reference. On an exception the
// return is 1; with setCcOnException false, cc keeps the last value written before the throw.
template <class Fn>
uint16_t Guarded(uint16_t *cc, bool setCcOnException, Fn fn) {
    try {
        return fn();
    } catch (...) {
        if (setCcOnException) SetCc(cc, DTR_CC_FAILURE);
        return 1;
    }
}

}  // namespace

extern "C" {

uint16_t DLL_Check(uint16_t *cc, unsigned long model, long *result) {
    try {
        SetCc(cc, 0);
        // An equal id skips the set-up, so a return of 0 does not prove that the managers exist.
        // That is why the forwarding functions still test their manager pointer afterwards.
        if (model == g_dwModelID) return 0;
        DLL_Terminate();
        g_dwModelID = model;
        const uint16_t r = DTR_Initialize(cc, model);
        // Only a failed set-up writes -1; on success the record's result is left for the manager
        // to fill.
        if (r != 0 && result) *result = -1;
        return r;
    } catch (...) {
        return 1;
    }
}

void DLL_Terminate() {
    try {
        // The binding goes first, so gDTR1Lib is already null while the managers' destructors run,
        // and they must not rely on it. Each pointer is nulled after its delete, which makes a
        // repeated call find nothing to do.
        if (gDTR1Lib) {
            gDTR1Lib->Terminate();
            delete gDTR1Lib;
            gDTR1Lib = nullptr;
        }
        if (g_pCDtr) {
            delete g_pCDtr;
            g_pCDtr = nullptr;
        }
        delete g_pCCr;
        g_pCCr = nullptr;
        delete g_pCSkew;
        g_pCSkew = nullptr;
        if (g_pCPDoc) {
            delete g_pCPDoc;
            g_pCPDoc = nullptr;
        }
    } catch (...) {
    }
}

uint16_t DTR_Initialize(uint16_t *cc, unsigned long model) {
    try {
        SetCc(cc, 0);
        // CreateAllModule overwrites the global pointers without freeing them, so the old set has
        // to go first. When called from DLL_Check this is the second teardown and does nothing.
        DLL_Terminate();
        CDTRMgrCtrl factory;
        // The factory lives only for this call, but the managers it makes stay in the globals.
        // After a failure a partly built set remains there until the next DLL_Terminate.
        const uint16_t code = factory.CreateAllModule(model, 0, &g_pCDtr, &g_pCSkew, &g_pCCr, &g_pCPDoc);
        SetCc(cc, code);
        // The detailed code travels through cc; the return value is reduced to 0 or 1.
        return code != 0 ? 1 : 0;
    } catch (...) {
        return 1;
    }
}

uint16_t DTR_DetectImageInfo(uint16_t *cc, TWKQ_DETECTIMAGEINFO *rec, const double *gamma, long *count) {
    return Guarded(cc, false, [&]() -> uint16_t {
        SetCc(cc, 0);
        if (!rec) return NoRecord(cc);
        if (uint16_t r = DLL_Check(cc, rec->dwModelID, &rec->lResult)) return r;
        // Must follow DLL_Check, because a model switch there is what runs the hardware-data load.
        // Requests with another light path go on despite these two error values.
        if (rec->wLightPath == 1 && (g_LastHrdFileError == 1 || g_LastHrdFileError == 2)) {
            SetCc(cc, DTR_CC_NO_LIBRARY_OR_DATA);
            return 1;
        }
        if (!g_pCDtr) return NoManager(cc, &rec->lResult);
        return g_pCDtr->DetectImageInfo(cc, rec, gamma, count);
    });
}

uint16_t DTR_GetImageLocation(uint16_t *cc, long n, TWKQ_DETECTIONINFO *out) {
    return Guarded(cc, false, [&]() -> uint16_t {
        SetCc(cc, 0);
        // There is no model id to check, so this reads from the manager that is current. Without
        // one, only the first entry of out is marked with -1.
        if (!g_pCDtr) return NoManager(cc, out ? &out[0].lResult : nullptr);
        return g_pCDtr->GetImageLocation(cc, n, out);
    });
}

uint16_t DTR_AutoLocate(uint16_t *cc, TWKQ_AUTOLOCATE *rec) {
    return Guarded(cc, false, [&]() -> uint16_t {
        SetCc(cc, 0);
        if (!rec) return NoRecord(cc);
        if (uint16_t r = DLL_Check(cc, rec->dwModelID, &rec->lResult)) return r;
        if (!g_pCDtr) return NoManager(cc, &rec->lResult);
        return g_pCDtr->AutoLocate(cc, rec);
    });
}

uint16_t DTR_CalcMargin(uint16_t *cc, TWKQ_CALCMARGIN *rec, unsigned long maxWidth, unsigned long maxHeight) {
    return Guarded(cc, false, [&]() -> uint16_t {
        SetCc(cc, 0);
        if (!rec) return NoRecord(cc);
        if (uint16_t r = DLL_Check(cc, rec->dwModelID, &rec->lResult)) return r;
        if (!g_pCDtr) return NoManager(cc, &rec->lResult);
        const uint16_t r = g_pCDtr->CalcMargin(cc, rec);
        // Adjusts the same record after the manager has succeeded, passing lResolution as the dpi.
        // For other unit types maxWidth and maxHeight have no effect.
        if (r == 0 && rec->wUnitType == 5)
            CDTRMgr::AdjustMaxScanSize(&rec->LocationData, &rec->EffectiveMargin, rec->lResolution, maxWidth,
                                       maxHeight);
        return r;
    });
}

uint16_t DTR_DetectFilmHolder(uint16_t *cc, TWKQ_DETECTFILMHOLDER *rec) {
    return Guarded(cc, false, [&]() -> uint16_t {
        SetCc(cc, 0);
        if (!rec) return NoRecord(cc);
        if (uint16_t r = DLL_Check(cc, rec->dwModelID, &rec->lResult)) {
            // DLL_Check writes -1 itself when set-up fails, but not when it returns through its
            // catch; this write covers both cases.
            rec->lResult = -1;
            return r;
        }
        if (!g_pCDtr) return NoManager(cc, &rec->lResult);
        return g_pCDtr->DetectFilmHolder(cc, rec);
    });
}

uint16_t DTR_GetResolutionListNum(uint16_t *cc, unsigned long model, uint16_t capability, unsigned long *count) {
    return Guarded(cc, false, [&]() -> uint16_t {
        SetCc(cc, 0);
        if (uint16_t r = DLL_Check(cc, model, nullptr)) return r;
        if (!g_pCDtr) return NoManager(cc, nullptr);
        return g_pCDtr->GetResolutionListNum(cc, model, capability, count);
    });
}

// Takes no model and uses g_dwModelID, so the preceding DTR_GetResolutionListNum call decides
// whose list is returned. That call also supplies the count.
uint16_t DTR_GetResolutionList(uint16_t *cc, uint16_t capability, unsigned long count, TW_FIX32 *list) {
    return Guarded(cc, false, [&]() -> uint16_t {
        SetCc(cc, 0);
        if (!g_pCDtr) return NoManager(cc, nullptr);
        return g_pCDtr->GetResolutionList(cc, g_dwModelID, capability, count, list);
    });
}

uint16_t DTR_SkewInit(uint16_t *cc, unsigned long model, unsigned long mode, TWKQ_LOCATIONDATA *loc, ISkew **out) {
    return Guarded(cc, false, [&]() -> uint16_t {
        SetCc(cc, 0);
        if (uint16_t r = DLL_Check(cc, model, nullptr)) return r;
        if (!g_pCSkew) return NoManager(cc, nullptr);
        return g_pCSkew->Init(cc, model, mode, loc, out);
    });
}

// The handle goes to the current skew manager. Close it before requesting another model, since the
// switch deletes the manager that was current at DTR_SkewInit.
uint16_t DTR_SkewClose(uint16_t *cc, ISkew *handle) {
    return Guarded(cc, false, [&]() -> uint16_t {
        SetCc(cc, 0);
        if (!g_pCSkew) return NoManager(cc, nullptr);
        return g_pCSkew->Close(cc, handle);
    });
}

uint16_t DTR_ColorSmoothingInit(uint16_t *cc, unsigned long model, long colours, long darkLimit, long lightLimit,
                                double minSharePercent, double radius, IColReduction **out) {
    return Guarded(cc, false, [&]() -> uint16_t {
        SetCc(cc, 0);
        if (uint16_t r = DLL_Check(cc, model, nullptr)) return r;
        if (!g_pCCr) return NoManager(cc, nullptr);
        return g_pCCr->Init(cc, model, colours, darkLimit, lightLimit, minSharePercent, radius, out);
    });
}

// The same order applies as for skew handles: close before a model switch replaces the manager.
uint16_t DTR_ColorSmoothingClose(uint16_t *cc, IColReduction *handle) {
    return Guarded(cc, false, [&]() -> uint16_t {
        SetCc(cc, 0);
        if (!g_pCCr) return NoManager(cc, nullptr);
        return g_pCCr->Close(cc, handle);
    });
}

uint16_t DTR_GetDocumentLocation(uint16_t *cc, TWKQ_DOCLOTATION *rec, TWKQ_GAMMASTRUCT *gamma) {
    // The calls served by g_pCPDoc pass true, so an exception also shows up in cc as
    // DTR_CC_FAILURE rather than only in the return value.
    return Guarded(cc, true, [&]() -> uint16_t {
        SetCc(cc, 0);
        if (!rec) return NoRecord(cc);
        if (uint16_t r = DLL_Check(cc, rec->dwModelID, &rec->lResult)) return r;
        if (!g_pCPDoc) return NoManager(cc, &rec->lResult);
        return g_pCPDoc->GetDocumentLocation(cc, rec, gamma);
    });
}

uint16_t DTR_JudgeBlankPage(uint16_t *cc, TWKQ_BLANKPAGE *rec) {
    return Guarded(cc, true, [&]() -> uint16_t {
        SetCc(cc, 0);
        if (!rec) return NoRecord(cc);
        if (uint16_t r = DLL_Check(cc, rec->dwModelID, &rec->lResult)) return r;
        if (!g_pCPDoc) return NoManager(cc, &rec->lResult);
        return g_pCPDoc->JudgeBlankPageSkip(cc, rec);
    });
}

uint16_t DTR_PunchedHoleClearness(uint16_t *cc, TWKQ_HOLECLEARNESS *rec, TWKQ_GAMMASTRUCT *gamma) {
    return Guarded(cc, true, [&]() -> uint16_t {
        SetCc(cc, 0);
        if (!rec) return NoRecord(cc);
        if (uint16_t r = DLL_Check(cc, rec->dwModelID, &rec->lResult)) return r;
        if (!g_pCPDoc) return NoManager(cc, &rec->lResult);
        return g_pCPDoc->PunchedHoleClearness(cc, rec, gamma);
    });
}

uint16_t DTR_JudgeImageType(uint16_t *cc, TWKQ_JUDGEIMAGETYPE *rec) {
    return Guarded(cc, true, [&]() -> uint16_t {
        SetCc(cc, 0);
        if (!rec) return NoRecord(cc);
        if (uint16_t r = DLL_Check(cc, rec->dwModelID, &rec->lResult)) return r;
        if (!g_pCPDoc) return NoManager(cc, &rec->lResult);
        return g_pCPDoc->JudgeImageType(cc, rec);
    });
}

// Nothing is built at load time; the first request whose model id differs from g_dwModelID creates
// the managers.
void BundleInitialize() {}

void BundleTerminate() { DLL_Terminate(); }

int DllMain(void *handle, unsigned long reason, void *) {
    // Reason 1 is process attach and 0 is process detach. Thread notifications fall through, as
    // the managers are not kept per thread.
    if (reason == 1) g_hInstance = handle;
    if (reason == 0) DLL_Terminate();
    return 1;
}

}  // extern "C"
