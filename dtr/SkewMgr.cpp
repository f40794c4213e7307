// SkewMgr.cpp - deskew requests through the first-generation library.
//
// Entry points: CSkewMgr::CK_Param_SkewData, CSkew1::Init, CSkew1::Close.

#include "SkewMgr.h"

#include "DTR1Access.h"
#include "DtrExports.h"

// Validates a deskew request, then passes it through a table of function pointers and translates
// the library's IPCError into a return value and a condition code. Init and Close both look up
// their pointer at call time, so an emptied table yields a failure instead of a jump through null.
bool CSkewMgr::CK_Param_SkewData(unsigned long mode, const TWKQ_LOCATIONDATA *loc, ISkew **out) const {
    if (!loc || !out) return false;
    if (loc->lRectWidth < 1 || loc->lRectHeight < 1) return false;
    switch (loc->wBitsPerPixel) {
    case 1: case 8: case 12: case 24: case 36: break;
    default: return false;
    }
    return mode == 0 || mode == 1;
}

uint16_t CSkew1::Init(uint16_t *cc, unsigned long, unsigned long mode, TWKQ_LOCATIONDATA *loc, ISkew **out) {
    if (cc) *cc = 0;
    if (!CK_Param_SkewData(mode, loc, out)) {
        if (cc) *cc = DTR_CC_BAD_VALUE;
        return 1;
    }
    // The library receives the address of this member copy, not the caller's record, so the copy
    // must stay in place while the handle lives.
    CopyLocationData(&m_Location, *loc);
    auto skInit = reinterpret_cast<PFN_DTR1_SKInit>(CDTR1Access::m_fnDTR1[DTR1_IPC_SKInit]);
    // The table is emptied when the binding goes; a call then fails.
    if (!skInit) {
        if (cc) *cc = DTR_CC_FAILURE;
        return 1;
    }
    const IPCError e = skInit(static_cast<SKDataType>(static_cast<int32_t>(mode)),
                              static_cast<uint8_t>(loc->wBitsPerPixel & 0xFF), &m_Location, out);
    uint16_t ret = 0;
    // The null last argument means that no further detail is requested.
    ExchangeReturnCode(e, &ret, cc, nullptr);
    return ret;
}

uint16_t CSkew1::Close(uint16_t *cc, ISkew *handle) {
    if (cc) *cc = 0;
    auto skClose = reinterpret_cast<PFN_DTR1_SKClose>(CDTR1Access::m_fnDTR1[DTR1_IPC_SKClose]);
    if (!skClose) {
        if (cc) *cc = DTR_CC_FAILURE;
        return 1;
    }
    uint16_t ret = 0;
    ExchangeReturnCode(skClose(handle), &ret, cc, nullptr);
    return ret;
}
