// DTRMgr.h - the detection manager: preview analyses of the DTR_* family
// (image detection and read-out, auto-location, film-holder detection,
// margins, resolution lists), driven through one table of IPC_* functions.
// CDTR1 fills the table from the first-generation binding, CDTR2 with
// libkvdtr2's own functions; the logic is the same and lives here.
//
// Entry points: CDTRMgr (DetectImageInfo, GetImageLocation,
// AdjustMaxScanSize, CreateNegaPreviewImage, Get*NegaSimulateLUT, the
// detection array) and the seven virtual slots; IpcCalls.
#ifndef KV_DTR_DTRMGR_H
#define KV_DTR_DTRMGR_H

#include "CDtr1Util.h"
#include "CTwParam.h"
#include "IpcExports.h"

// The IPC_* functions a detection manager calls.
struct KV_DTR_INTERNAL IpcCalls {
    PFN_IPC_DetectDocumentTypeEx DetectDocumentTypeEx;
    PFN_IPC_GetHolderID GetHolderID;
    PFN_IPC_Initialize Initialize;
    PFN_IPC_Close Close;
    PFN_IPC_GetImageInfoEx GetImageInfoEx;
    PFN_IPC_GetImageCountEx GetImageCountEx;
    PFN_IPC_IsBlackMat IsBlackMat;
    PFN_IPC_DoAutoLocation2 DoAutoLocation2;
    PFN_IPC_GetMarginSize GetMarginSize;
    PFN_IPC_SetMargin SetMargin;

    bool Complete() const;
};

class KV_DTR_INTERNAL CDTRMgr {
public:
    virtual ~CDTRMgr();

    virtual uint16_t DetectImageInfo_Ref(uint16_t *cc, TWKQ_DETECTIMAGEINFO *rec, long *count) = 0;
    virtual uint16_t DetectImageInfo_Film(uint16_t *cc, TWKQ_DETECTIMAGEINFO *rec, long *count) = 0;
    virtual uint16_t CalcMargin(uint16_t *cc, TWKQ_CALCMARGIN *rec) = 0;
    virtual uint16_t GetResolutionListNum(uint16_t *cc, unsigned long model, uint16_t cap,
                                          unsigned long *count) = 0;
    virtual uint16_t GetResolutionList(uint16_t *cc, unsigned long model, uint16_t cap, unsigned long count,
                                       TW_FIX32 *list) = 0;
    virtual uint16_t DetectFilmHolder(uint16_t *cc, TWKQ_DETECTFILMHOLDER *rec) = 0;
    virtual uint16_t AutoLocate(uint16_t *cc, TWKQ_AUTOLOCATE *rec) = 0;

    uint16_t DetectImageInfo(uint16_t *cc, TWKQ_DETECTIMAGEINFO *rec, const double *gamma, long *count);
    uint16_t GetImageLocation(uint16_t *cc, long n, TWKQ_DETECTIONINFO *out);
    static void AdjustMaxScanSize(TWKQ_LOCATIONDATA *loc, TWKQ_FRECT *margin, long dpi, unsigned long maxWidth,
                                  unsigned long maxHeight);
    uint16_t CreateNegaPreviewImage(uint16_t *cc, TWKQ_DETECTIONDATA *image, uint16_t kind);
    void GetMonoNegaSimulateLUT(uint8_t lut[3][256]) const;
    void GetColorNegaSimulateLUT(uint8_t lut[3][256]) const;

    bool Allocate_DetectionInfoMemory(long n);
    void Free_DetectionInfoMemory();
    bool Save_DetectionInfoData(const TWKQ_DETECTIONINFO &entry, long i);

    long DetectionCount() const { return m_lDetectionCount; }

protected:
    // The shared logic of both generations, over the given IPC_* table.
    uint16_t RunDetectRef(const IpcCalls &ipc, const CDtr1Util &util, uint16_t *cc, TWKQ_DETECTIMAGEINFO *rec,
                          long *count);
    uint16_t RunDetectFilm(const IpcCalls &ipc, const CDtr1Util &util, uint16_t *cc, TWKQ_DETECTIMAGEINFO *rec,
                           long *count);
    uint16_t RunCalcMargin(const IpcCalls &ipc, const CDtr1Util &util, uint16_t *cc, TWKQ_CALCMARGIN *rec);
    uint16_t RunDetectFilmHolder(const IpcCalls &ipc, const CDtr1Util &util, uint16_t *cc,
                                 TWKQ_DETECTFILMHOLDER *rec);
    uint16_t RunAutoLocate(const IpcCalls &ipc, const CDtr1Util &util, uint16_t *cc, TWKQ_AUTOLOCATE *rec);
    uint16_t RunResolutionListNum(uint16_t *cc, uint16_t cap, unsigned long *count) const;
    uint16_t RunResolutionList(uint16_t *cc, uint16_t cap, unsigned long count, TW_FIX32 *list) const;
    uint16_t GetDetectionInfo(const IpcCalls &ipc, const CDtr1Util &util, uint16_t *cc, long *result,
                              DOCUMENT_SOURCE source, long count, uint16_t dataType, bool fromOne);
    bool GetMarginSize(const IpcCalls &ipc, const CDtr1Util &util, MYMARGINRECT *out,
                       const TWKQ_CALCMARGIN &rec) const;

    CTwParam m_TwParam;
    TWKQ_DETECTIONINFO *m_pDetectionInfo = nullptr;
    long m_lDetectionCount = 0;
    const double *m_pGamma = nullptr;
};

#endif
