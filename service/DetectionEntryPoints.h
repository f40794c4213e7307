// DetectionEntryPoints.h - the records and the entry-point types of the two
// detection libraries as kvdip binds them by name. kvdip imports none of
// these functions; it only needs their types to call what GetProcAddress
// finds.
#ifndef KV_SERVICE_DETECTION_ENTRY_POINTS_H
#define KV_SERVICE_DETECTION_ENTRY_POINTS_H

#include <cstdint>

#include "AnalysisRecords.h"
#include "ImagingInterfaces.h"
#include "TwainImageInfo.h"
#include "TwkqRecords.h"

typedef PFN_IPC_SKInit IPC_SKInit_t;
typedef PFN_IPC_SKClose IPC_SKClose_t;
typedef PFN_IPC_CRInit IPC_CRInit_t;
typedef PFN_IPC_CRClose IPC_CRClose_t;
typedef IPCError (*IPC_GetVersion_t)();

typedef uint16_t (*DTR_Initialize_t)(uint16_t *, unsigned long);
typedef uint16_t (*DTR_GetResolutionListNum_t)(uint16_t *, unsigned long, uint16_t, unsigned long *);
typedef uint16_t (*DTR_GetResolutionList_t)(uint16_t *, uint16_t, unsigned long, TW_FIX32 *);
typedef uint16_t (*DTR_DetectFilmHolder_t)(uint16_t *, TWKQ_DETECTFILMHOLDER *);
typedef uint16_t (*DTR_DetectImageInfo_t)(uint16_t *, TWKQ_DETECTIMAGEINFO *, const double *, long *);
typedef uint16_t (*DTR_GetImageLocation_t)(uint16_t *, long, TWKQ_DETECTIONINFO *);
typedef uint16_t (*DTR_CalcMargin_t)(uint16_t *, TWKQ_CALCMARGIN *, unsigned long, unsigned long);
typedef uint16_t (*DTR_AutoLocate_t)(uint16_t *, TWKQ_AUTOLOCATE *);
typedef uint16_t (*DTR_GetDocumentLocation_t)(uint16_t *, TWKQ_DOCLOTATION *, TWKQ_GAMMASTRUCT *);
typedef uint16_t (*DTR_PunchedHoleClearness_t)(uint16_t *, TWKQ_HOLECLEARNESS *, TWKQ_GAMMASTRUCT *);
typedef uint16_t (*DTR_JudgeBlankPage_t)(uint16_t *, TWKQ_BLANKPAGE *);
typedef uint16_t (*DTR_JudgeImageType_t)(uint16_t *, TWKQ_JUDGEIMAGETYPE *);

#endif
