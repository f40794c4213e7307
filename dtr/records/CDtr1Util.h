// CDtr1Util.h - conversions between the DTR_* request records and the
// analysis core's own records, the id mappers, and the table that turns an
// IPCError into a DTR_* return code, condition code and record result.
//
// Entry points: ExchangeReturnCode, CopyPreviewData, CopyDetectDataImageInfo,
// CopyRECT, CopyMarginRect, CopyLocationData, Get_DocumentSourceID,
// GetTPUFilmType, GetTWKQ_TFT_XXXX, GetTWKQ_RIT_XXXX, ConvertHolderID,
// Get_IPC_ScanUnitID, GetMarginDocID, GetImageStartPos, JudgeAFLScanUnitType.
#ifndef KV_DTR_RECORDS_CDTR1UTIL_H
#define KV_DTR_RECORDS_CDTR1UTIL_H

#include "TwFix32.h"

class KV_DTR_INTERNAL CDtr1Util {
public:
    void ExchangeReturnCode(IPCError e, uint16_t *ret, uint16_t *cc, long *result) const;

    void CopyPreviewData(PREVIEW_DATA *out, const TWKQ_DETECTIONDATA &in) const;
    void CopyDetectDataImageInfo(DETECT_DATA *out, const TWKQ_DETECTIONDATA &in) const;
    void CopyRECT(MYRECT *out, const TWKQ_LRECT &in) const;
    void CopyRECT(TWKQ_LRECT *out, const MYRECT &in) const;
    void CopyMarginRect(MYMARGINRECT *out, const TWKQ_FRECT &in) const;
    void CopyMarginRect(TWKQ_FRECT *out, const MYMARGINRECT &in) const;
    void CopyLocationData(LOCATION_DATA *out, const TWKQ_LOCATIONDATA &in) const;
    void CopyLocationData(TWKQ_LOCATIONDATA *out, const LOCATION_DATA &in, int16_t bits) const;

    DOCUMENT_SOURCE Get_DocumentSourceID(uint16_t lamp) const;
    TPUFilmType GetTPUFilmType(int16_t type) const;
    int16_t GetTWKQ_TFT_XXXX(TPUFilmType type) const;
    uint16_t GetTWKQ_RIT_XXXX(ImgFilmType type) const;
    void ConvertHolderID(uint16_t *holder, IPC_HolderId id, TPUFilmType type) const;
    bool Get_IPC_ScanUnitID(IPC_ScanUnitID *out, int16_t unit) const;
    bool GetMarginDocID(IPC_MarginDocID *out, int16_t kind) const;
    bool GetMarginDocID(IPC_MarginDocID *out, int16_t kind, int16_t holder) const;
    bool GetImageStartPos(long start, ImgStartPos *out) const;
    IPC_ScanUnitID JudgeAFLScanUnitType(long height) const;
};

#endif
