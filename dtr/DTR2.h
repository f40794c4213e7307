// DTR2.h - the detection manager of second-generation models: its IPC_*
// calls are libkvdtr2's own functions, bound at link time.
//
// Entry points: CDTR2 (the seven slots of CDTRMgr).
#ifndef KV_DTR_DTR2_H
#define KV_DTR_DTR2_H

#include "DTRMgr.h"

class KV_DTR_INTERNAL CDTR2 : public CDTRMgr, public CDtr1Util {
public:
    uint16_t DetectImageInfo_Ref(uint16_t *cc, TWKQ_DETECTIMAGEINFO *rec, long *count) override;
    uint16_t DetectImageInfo_Film(uint16_t *cc, TWKQ_DETECTIMAGEINFO *rec, long *count) override;
    uint16_t CalcMargin(uint16_t *cc, TWKQ_CALCMARGIN *rec) override;
    uint16_t GetResolutionListNum(uint16_t *cc, unsigned long model, uint16_t cap, unsigned long *count) override;
    uint16_t GetResolutionList(uint16_t *cc, unsigned long model, uint16_t cap, unsigned long count,
                               TW_FIX32 *list) override;
    uint16_t DetectFilmHolder(uint16_t *cc, TWKQ_DETECTFILMHOLDER *rec) override;
    uint16_t AutoLocate(uint16_t *cc, TWKQ_AUTOLOCATE *rec) override;

    static const IpcCalls kOwnCalls;
};

#endif
