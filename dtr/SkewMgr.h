// SkewMgr.h - the skew manager: checks a deskew request and forwards it to
// the first-generation library's IPC_SKInit and IPC_SKClose through the
// bound entry-point table.
//
// Entry points: CSkewMgr (Init, Close, CK_Param_SkewData), CSkew1.
#ifndef KV_DTR_SKEWMGR_H
#define KV_DTR_SKEWMGR_H

#include "CDtr1Util.h"

class ISkew;

class KV_DTR_INTERNAL CSkewMgr {
public:
    virtual ~CSkewMgr() = default;
    virtual uint16_t Init(uint16_t *cc, unsigned long model, unsigned long mode, TWKQ_LOCATIONDATA *loc,
                          ISkew **out) = 0;
    virtual uint16_t Close(uint16_t *cc, ISkew *handle) = 0;
    // true when the request is accepted.
    bool CK_Param_SkewData(unsigned long mode, const TWKQ_LOCATIONDATA *loc, ISkew **out) const;
};

class KV_DTR_INTERNAL CSkew1 : public CSkewMgr, public CDtr1Util {
public:
    uint16_t Init(uint16_t *cc, unsigned long model, unsigned long mode, TWKQ_LOCATIONDATA *loc,
                  ISkew **out) override;
    uint16_t Close(uint16_t *cc, ISkew *handle) override;

    // Read by the deskew handle for as long as it lives.
    LOCATION_DATA m_Location{};
};

#endif
