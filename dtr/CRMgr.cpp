// CRMgr.cpp - colour-reduction requests through the first-generation
// library.
//
// Entry points: CCRMgr::CK_Param_CRData, CCR1::Init, CCR1::Close.

#include "CRMgr.h"

#include "DTR1Access.h"
#include "DtrExports.h"

// A limit of -1 passes as well as 0 to 255, and the two limits are not compared with each other.
bool CCRMgr::CK_Param_CRData(long colours, long darkLimit, long lightLimit, double minSharePercent, double radius,
                             IColReduction **out) const {
    if (colours < 1) return false;
    if (darkLimit < -1 || darkLimit > 255 || lightLimit < -1 || lightLimit > 255) return false;
    // Written as a negated range so that a NaN, which fails both comparisons, is refused; the
    // radius test below works the same way.
    if (!(minSharePercent >= 0 && minSharePercent <= 100)) return false;
    if (!(radius >= 0)) return false;
    return out != nullptr;
}

uint16_t CCR1::Init(uint16_t *cc, unsigned long, long colours, long darkLimit, long lightLimit,
                    double minSharePercent, double radius, IColReduction **out) {
    if (cc) *cc = 0;
    if (!CK_Param_CRData(colours, darkLimit, lightLimit, minSharePercent, radius, out)) {
        if (cc) *cc = DTR_CC_BAD_VALUE;
        return 1;
    }
    // The slot is null before the library is bound and after CDTR1Win::Terminate, so it is read
    // and tested on each request rather than kept.
    auto crInit = reinterpret_cast<PFN_DTR1_CRInit>(CDTR1Access::m_fnDTR1[DTR1_IPC_CRInit]);
    if (!crInit) {
        if (cc) *cc = DTR_CC_FAILURE;
        return 1;
    }
    uint16_t ret = 0;
    ExchangeReturnCode(crInit(colours, darkLimit, lightLimit, minSharePercent, radius, out), &ret, cc, nullptr);
    return ret;
}

// Takes no parameter check: the handle goes to the library as it came, and only an unbound slot is
// refused here.
uint16_t CCR1::Close(uint16_t *cc, IColReduction *handle) {
    if (cc) *cc = 0;
    auto crClose = reinterpret_cast<PFN_DTR1_CRClose>(CDTR1Access::m_fnDTR1[DTR1_IPC_CRClose]);
    if (!crClose) {
        if (cc) *cc = DTR_CC_FAILURE;
        return 1;
    }
    uint16_t ret = 0;
    ExchangeReturnCode(crClose(handle), &ret, cc, nullptr);
    return ret;
}
