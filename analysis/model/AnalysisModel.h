// AnalysisModel.h - the whole surface of the analysis core's model area in
// one place: the shared records and codes, the per-model properties and the
// parameter store.
//
//   AnalysisRecords.h  LOCATION_DATA, DETECT_DATA, TIP_SET, TIP_THRE, MYRECT,
//                      MYMARGINRECT, POINT32, DPOSITION, ERASE_INFO,
//                      IMGTYPE_DATA, CImageData, IPCError, IPC_HolderId,
//                      IPC_FilmSize, DOCUMENT_SOURCE, FilmKind, ImgMatType
//   CScanner.h         CScanner (model properties), HOLDER_PRESET_INFO
//   CScannerInfo.h     CScannerInfo (parameter store), HRD_ITEM
//
// libkvdtr2 only (target kvanalysis_hrd):
//   HardwareData.h     DTR_INFO and its sub-records, g_DTRInfo,
//                      g_LastHrdFileError
//   CFileIoBase.h, CFileIoHRD.h   the hardware-data file reader
#ifndef KV_ANALYSIS_MODEL_ANALYSIS_MODEL_H
#define KV_ANALYSIS_MODEL_ANALYSIS_MODEL_H

#include "AnalysisRecords.h"
#include "CScanner.h"
#include "CScannerInfo.h"

#endif
