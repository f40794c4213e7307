// PDocMgr.h - the page-processing manager's interface and the grey
// information every page worker gets from the caller's gamma tables.
//
// Entry points: CPDocMgr (GetDocumentLocation, JudgeBlankPageSkip,
// PunchedHoleClearness, JudgeImageType), GRAY_BG_INFO.
#ifndef KV_DTR_PDOC_PDOCMGR_H
#define KV_DTR_PDOC_PDOCMGR_H

#include "TwkqRecords.h"

// The backing behind the paper: the grey base the background band is built
// on, and one reference level per colour channel.
struct GRAY_BG_INFO {
    long lGrayBase;
    long lRef0;
    long lRef1;
    long lRef2;
};
static_assert(sizeof(GRAY_BG_INFO) == 32);

class KV_DTR_INTERNAL CPDocMgr {
public:
    virtual ~CPDocMgr() = default;
    virtual uint16_t GetDocumentLocation(uint16_t *cc, TWKQ_DOCLOTATION *rec, TWKQ_GAMMASTRUCT *gamma) = 0;
    virtual uint16_t JudgeBlankPageSkip(uint16_t *cc, TWKQ_BLANKPAGE *rec) = 0;
    virtual uint16_t PunchedHoleClearness(uint16_t *cc, TWKQ_HOLECLEARNESS *rec, TWKQ_GAMMASTRUCT *gamma) = 0;
    virtual uint16_t JudgeImageType(uint16_t *cc, TWKQ_JUDGEIMAGETYPE *rec) = 0;
};

#endif
