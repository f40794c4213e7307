// DoPDoc.h - the page-processing manager: checks each page request, derives
// the grey information from the caller's gamma tables, runs one worker for
// the call, maps its result and writes the answer back.
//
// Entry points: CDoPDoc::GetDocumentLocation, JudgeBlankPageSkip,
// PunchedHoleClearness, JudgeImageType; SetGrayThresholdBase (both forms),
// SetResultDocLocation, ChangeLocationData, SetBitsPerPixel.
#ifndef KV_DTR_PDOC_DOPDOC_H
#define KV_DTR_PDOC_DOPDOC_H

#include "CTwParam.h"
#include "PDocMgr.h"

class KV_DTR_INTERNAL CDoPDoc : public CPDocMgr {
public:
    ~CDoPDoc() override = default;

    uint16_t GetDocumentLocation(uint16_t *cc, TWKQ_DOCLOTATION *rec, TWKQ_GAMMASTRUCT *gamma) override;
    uint16_t JudgeBlankPageSkip(uint16_t *cc, TWKQ_BLANKPAGE *rec) override;
    uint16_t PunchedHoleClearness(uint16_t *cc, TWKQ_HOLECLEARNESS *rec, TWKQ_GAMMASTRUCT *gamma) override;
    uint16_t JudgeImageType(uint16_t *cc, TWKQ_JUDGEIMAGETYPE *rec) override;

    void ChangeScanImgData(const TWKQ_DETECTIONDATA *in, PREVIEW_DATA *out) const;
    uint16_t SetGrayThresholdBase(GRAY_BG_INFO *info, const TWKQ_GAMMASTRUCT *gamma, unsigned short mode) const;
    uint16_t SetGrayThresholdBase(unsigned long &base, const TWKQ_GAMMASTRUCT *gamma, unsigned short mode) const;
    void ExchangeReturnCode(IPCError e, unsigned short *returnCode, unsigned short *cc, long *result) const;
    void ChangeLocationData(const TWKQ_LOCATIONDATA &in, LOCATION_DATA *out) const;
    void ChangeLocationData(const LOCATION_DATA &in, TWKQ_LOCATIONDATA *out) const;
    void SetResultDocLocation(const LOCATION_DATA *found, TWKQ_LOCATIONDATA *out, const TWKQ_DETECTIONDATA *image,
                              unsigned short returnCode) const;
    void SetBitsPerPixel(short &bits, unsigned short dataType) const;

private:
    CTwParam m_TwParam;
};

#endif
