// IpcExports.h - the IPC_* export family of both detection libraries: the C
// interface of the analysis core, with the function-pointer types that the
// first-generation binding and the service use to bind them by name.
//
// Entry points: IPC_GetVersion, IPC_Initialize, IPC_InitEx, IPC_Init,
// IPC_Close, IPC_GetImageCountEx, IPC_GetImageCount, IPC_GetImageInfoEx,
// IPC_GetImageInfo, IPC_GetHolderID, IPC_DoAutoLocation2,
// IPC_DoAutoLocationEx, IPC_DoAutoLocation, IPC_IsBlackMat,
// IPC_JudgeNegaPosiEx, IPC_JudgeNegaPosi, IPC_DetectDocumentTypeEx,
// IPC_DetectDocumentType, IPC_ContainsHolderEx, IPC_ContainsHolder,
// IPC_ContainsTPUEx, IPC_ContainsTPU, IPC_MakeTPUInfo, IPC_GetMarginSize,
// IPC_SetMargin, IPC_MarginPlusEx, IPC_MarginPlus.
//
// IPC_GetVersion is each library's own (1063 in libkvdtr2, 1074 in
// libkvdtr); everything else is one source built into both.
#ifndef KV_ANALYSIS_INTERFACE_IPC_EXPORTS_H
#define KV_ANALYSIS_INTERFACE_IPC_EXPORTS_H

#include "AnalysisRecords.h"

#ifndef KV_EXPORT
#define KV_EXPORT __attribute__((visibility("default")))
#endif

// One image as the image queries hand it out.
struct IMAGE_DATA_INFO {
    LOCATION_DATA Location;
    int32_t lKind;  // colour type of a reflective area, colour flag of a frame
    uint8_t reserved_[4];
};
static_assert(sizeof(IMAGE_DATA_INFO) == 96);
static_assert(offsetof(IMAGE_DATA_INFO, lKind) == 88);

// The transparency-pattern record of the document-type checks; its layout
// belongs to those checks.
struct TPU_INFO;

extern "C" {
KV_EXPORT IPCError IPC_GetVersion();
KV_EXPORT IPCError IPC_Initialize(PREVIEW_DATA *preview, DOCUMENT_SOURCE source, short *filmType,
                                  unsigned long model, IPC_HolderId holder, IPC_FilmSize filmSize, long option);
KV_EXPORT IPCError IPC_InitEx(PREVIEW_DATA *preview, DOCUMENT_SOURCE source, short *filmType, unsigned long model);
KV_EXPORT IPCError IPC_Init(DOCUMENT_SOURCE source, short *filmType, PREVIEW_DATA preview);
KV_EXPORT IPCError IPC_Close();
KV_EXPORT IPCError IPC_GetImageCountEx(PREVIEW_DATA *preview, short *filmType, ImgFilmType *pageType, long *count,
                                       long *list0, long *list1);
KV_EXPORT IPCError IPC_GetImageCount(short *filmType, ImgFilmType *pageType, long *count, long *list0, long *list1,
                                     PREVIEW_DATA preview);
KV_EXPORT IPCError IPC_GetImageInfoEx(DOCUMENT_SOURCE source, long index, IMAGE_DATA_INFO *info, long, long,
                                      long *rotation);
KV_EXPORT IPCError IPC_GetImageInfo(DOCUMENT_SOURCE source, long index, IMAGE_DATA_INFO *info);
KV_EXPORT IPCError IPC_GetHolderID(PREVIEW_DATA *preview, DOCUMENT_SOURCE source, unsigned long model, long option,
                                   IPC_HolderId *holder);
KV_EXPORT IPCError IPC_DoAutoLocation2(DETECT_DATA *data, MYRECT *rect, long start, DPOSITION *window, long mode,
                                       long flag, long blackMat, unsigned long model);
KV_EXPORT IPCError IPC_DoAutoLocationEx(DETECT_DATA *data, TIP_THRE *zones, MYRECT *rect);
KV_EXPORT IPCError IPC_DoAutoLocation(DETECT_DATA *data, MYRECT *rect, TIP_THRE zones);
KV_EXPORT IPCError IPC_IsBlackMat(DETECT_DATA *data, long start, unsigned long model);
KV_EXPORT IPCError IPC_JudgeNegaPosiEx(PREVIEW_DATA *preview, DOCUMENT_SOURCE *source, short *kind);
KV_EXPORT IPCError IPC_JudgeNegaPosi(DOCUMENT_SOURCE *source, short *kind, PREVIEW_DATA preview);
KV_EXPORT IPCError IPC_DetectDocumentTypeEx(DETECT_DATA *data, long unit, unsigned long model, int *found,
                                            uint16_t *holderIndex);
KV_EXPORT IPCError IPC_DetectDocumentType(DETECT_DATA *data, long unit, unsigned long model, int *found);
KV_EXPORT IPCError IPC_ContainsHolderEx(DETECT_DATA *data, unsigned long model, int *found);
KV_EXPORT IPCError IPC_ContainsHolder(char kind, int *found, DETECT_DATA data);
KV_EXPORT IPCError IPC_ContainsTPUEx(DETECT_DATA *data, TPU_INFO *tpu, int *found);
KV_EXPORT IPCError IPC_ContainsTPU(int *found, DETECT_DATA data, TPU_INFO tpu);
KV_EXPORT IPCError IPC_MakeTPUInfo(TPU_INFO *tpu);
KV_EXPORT IPCError IPC_GetMarginSize(unsigned long model, long scanUnit, IPC_MarginDocID doc, IPC_MarginSizeID size,
                                     MYMARGINRECT *out);
KV_EXPORT IPCError IPC_SetMargin(LOCATION_DATA *loc, MYMARGINRECT *margins, MYMARGINRECT *effective, long dpi,
                                 long width, long height, bool clip);
KV_EXPORT IPCError IPC_MarginPlusEx(LOCATION_DATA *loc, MYMARGINRECT *margins, long dpi, long width, long height,
                                    bool clip);
KV_EXPORT IPCError IPC_MarginPlus(LOCATION_DATA *loc, long dpi, long width, long height, bool roundUp,
                                  MYMARGINRECT margins);
}

// The types under which callers bind the functions by name.
typedef IPCError (*PFN_IPC_GetVersion)();
typedef IPCError (*PFN_IPC_DetectDocumentTypeEx)(DETECT_DATA *, long, unsigned long, int *, uint16_t *);
typedef IPCError (*PFN_IPC_GetHolderID)(PREVIEW_DATA *, DOCUMENT_SOURCE, unsigned long, long, IPC_HolderId *);
typedef IPCError (*PFN_IPC_Initialize)(PREVIEW_DATA *, DOCUMENT_SOURCE, short *, unsigned long, IPC_HolderId,
                                       IPC_FilmSize, long);
typedef IPCError (*PFN_IPC_Close)();
typedef IPCError (*PFN_IPC_GetImageInfoEx)(DOCUMENT_SOURCE, long, IMAGE_DATA_INFO *, long, long, long *);
typedef IPCError (*PFN_IPC_GetImageCountEx)(PREVIEW_DATA *, short *, ImgFilmType *, long *, long *, long *);
typedef IPCError (*PFN_IPC_IsBlackMat)(DETECT_DATA *, long, unsigned long);
typedef IPCError (*PFN_IPC_DoAutoLocation2)(DETECT_DATA *, MYRECT *, long, DPOSITION *, long, long, long,
                                            unsigned long);
typedef IPCError (*PFN_IPC_GetMarginSize)(unsigned long, long, IPC_MarginDocID, IPC_MarginSizeID, MYMARGINRECT *);
typedef IPCError (*PFN_IPC_SetMargin)(LOCATION_DATA *, MYMARGINRECT *, MYMARGINRECT *, long, long, long, bool);

#endif
