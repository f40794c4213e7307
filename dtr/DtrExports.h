// DtrExports.h - the DTR_* export family of libkvdtr2, its module-wide
// state and the condition codes every function reports.
//
// Entry points: DTR_Initialize, DTR_DetectImageInfo, DTR_GetImageLocation,
// DTR_AutoLocate, DTR_CalcMargin, DTR_DetectFilmHolder,
// DTR_GetResolutionListNum, DTR_GetResolutionList, DTR_SkewInit,
// DTR_SkewClose, DTR_ColorSmoothingInit, DTR_ColorSmoothingClose,
// DTR_GetDocumentLocation, DTR_JudgeBlankPage, DTR_PunchedHoleClearness,
// DTR_JudgeImageType; DLL_Check, DLL_Terminate, BundleInitialize,
// BundleTerminate, DllMain; the globals g_dwModelID, g_pCDtr, g_pCSkew,
// g_pCCr, g_pCPDoc, gDTR1Lib, g_hInstance.
#ifndef KV_DTR_DTREXPORTS_H
#define KV_DTR_DTREXPORTS_H

#include <cstdint>

#include "TwkqRecords.h"

#ifndef KV_EXPORT
// Declares a flat C interface to C++ managers: the names stay unmangled, and results travel
// through pointer arguments rather than exceptions. The DTR_ functions and DLL_Check return a
// 16-bit status and take a separate cc pointer for the condition code. Skew and colour smoothing
// work in pairs, the Init call handing out an object through its last argument and the Close call
// taking it back. The globals are one set for the whole process, so callers in different threads
// share them.
#define KV_EXPORT __attribute__((visibility("default")))
#endif

// Pointers to incomplete types are enough for these declarations. A source that calls a member or
// deletes an object must include the class's own header.
class CDTRMgr;
class CSkewMgr;
class CCRMgr;
class CPDocMgr;
class CDTR1Access;
class ISkew;
class IColReduction;

// The fixed underlying type gives the codes the width of the cc argument. The skew code shows the
// split: a rejected request returns 1 and puts 10 in cc, while an unbound entry point returns 1
// with code 1.
enum : uint16_t {
    DTR_CC_SUCCESS = 0,
    DTR_CC_FAILURE = 1,
    DTR_CC_NO_MEMORY = 2,
    DTR_CC_BAD_VALUE = 10,
    DTR_CC_NO_LIBRARY_OR_DATA = 18,
};

extern "C" {
KV_EXPORT extern unsigned long g_dwModelID;
KV_EXPORT extern CDTRMgr *g_pCDtr;
KV_EXPORT extern CSkewMgr *g_pCSkew;
KV_EXPORT extern CCRMgr *g_pCCr;
KV_EXPORT extern CPDocMgr *g_pCPDoc;
KV_EXPORT extern CDTR1Access *gDTR1Lib;
// May be null: GetDtrModuleFileName then uses the handle it gets from LoadLibrary.
KV_EXPORT extern void *g_hInstance;

KV_EXPORT uint16_t DTR_Initialize(uint16_t *cc, unsigned long model);
KV_EXPORT uint16_t DTR_DetectImageInfo(uint16_t *cc, TWKQ_DETECTIMAGEINFO *rec, const double *gamma, long *count);
KV_EXPORT uint16_t DTR_GetImageLocation(uint16_t *cc, long n, TWKQ_DETECTIONINFO *out);
KV_EXPORT uint16_t DTR_AutoLocate(uint16_t *cc, TWKQ_AUTOLOCATE *rec);
KV_EXPORT uint16_t DTR_CalcMargin(uint16_t *cc, TWKQ_CALCMARGIN *rec, unsigned long maxWidth,
                                  unsigned long maxHeight);
KV_EXPORT uint16_t DTR_DetectFilmHolder(uint16_t *cc, TWKQ_DETECTFILMHOLDER *rec);
KV_EXPORT uint16_t DTR_GetResolutionListNum(uint16_t *cc, unsigned long model, uint16_t capability,
                                            unsigned long *count);
KV_EXPORT uint16_t DTR_GetResolutionList(uint16_t *cc, uint16_t capability, unsigned long count, TW_FIX32 *list);
KV_EXPORT uint16_t DTR_SkewInit(uint16_t *cc, unsigned long model, unsigned long mode, TWKQ_LOCATIONDATA *loc,
                                ISkew **out);
KV_EXPORT uint16_t DTR_SkewClose(uint16_t *cc, ISkew *handle);
KV_EXPORT uint16_t DTR_ColorSmoothingInit(uint16_t *cc, unsigned long model, long colours, long darkLimit,
                                          long lightLimit, double minSharePercent, double radius,
                                          IColReduction **out);
KV_EXPORT uint16_t DTR_ColorSmoothingClose(uint16_t *cc, IColReduction *handle);
KV_EXPORT uint16_t DTR_GetDocumentLocation(uint16_t *cc, TWKQ_DOCLOTATION *rec, TWKQ_GAMMASTRUCT *gamma);
KV_EXPORT uint16_t DTR_JudgeBlankPage(uint16_t *cc, TWKQ_BLANKPAGE *rec);
KV_EXPORT uint16_t DTR_PunchedHoleClearness(uint16_t *cc, TWKQ_HOLECLEARNESS *rec, TWKQ_GAMMASTRUCT *gamma);
KV_EXPORT uint16_t DTR_JudgeImageType(uint16_t *cc, TWKQ_JUDGEIMAGETYPE *rec);

KV_EXPORT uint16_t DLL_Check(uint16_t *cc, unsigned long model, long *result);
KV_EXPORT void DLL_Terminate();
KV_EXPORT void BundleInitialize();
KV_EXPORT void BundleTerminate();
KV_EXPORT int DllMain(void *handle, unsigned long reason, void *reserved);
}

#endif
