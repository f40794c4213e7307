// CRMgr.h - the colour-reduction manager: checks a request and forwards it
// to the first-generation library's IPC_CRInit and IPC_CRClose through the
// bound entry-point table.
//
// Entry points: CCRMgr (Init, Close, CK_Param_CRData), CCR1.
#ifndef KV_DTR_CRMGR_H
#define KV_DTR_CRMGR_H

#include "CDtr1Util.h"

class IColReduction;

class KV_DTR_INTERNAL CCRMgr {
public:
    virtual ~CCRMgr() = default;
    virtual uint16_t Init(uint16_t *cc, unsigned long model, long colours, long darkLimit, long lightLimit,
                          double minSharePercent, double radius, IColReduction **out) = 0;
    virtual uint16_t Close(uint16_t *cc, IColReduction *handle) = 0;
    // true when the request is accepted.
    bool CK_Param_CRData(long colours, long darkLimit, long lightLimit, double minSharePercent, double radius,
                         IColReduction **out) const;
};

class KV_DTR_INTERNAL CCR1 : public CCRMgr, public CDtr1Util {
public:
    uint16_t Init(uint16_t *cc, unsigned long model, long colours, long darkLimit, long lightLimit,
                  double minSharePercent, double radius, IColReduction **out) override;
    uint16_t Close(uint16_t *cc, IColReduction *handle) override;
};

#endif
