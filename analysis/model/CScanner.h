// CScanner.h - per-model properties of the analysis core: version and
// capability predicates over the numeric model id, the edge kernel, border
// zones, film-holder presets, rotations and thresholds.
//
// Entry points: the static members of CScanner, and HOLDER_PRESET_INFO.
//
// Where the values come from: CScanner.cpp holds what both libraries answer
// alike. The members marked (file) and FuncFilmHolderSkew are variant
// functions: libkvdtr2 links dtr/variants/ScannerFileValues.cpp (the loaded
// hardware data, with built-in fallbacks after a failed load); libkvdtr
// links its per-model forms, dtr1/variants/ScannerModelValues.cpp, instead.
// The values both share sit in ScannerFallbacks.h.
#ifndef KV_ANALYSIS_MODEL_CSCANNER_H
#define KV_ANALYSIS_MODEL_CSCANNER_H

#include <cstdint>

#include "AnalysisRecords.h"

// A film holder's window grid, 0.1 mm from the preview's top-left corner.
struct HOLDER_PRESET_INFO {
    long lTop;         // first window
    long lLeft;
    long lColumns;     // windows along x
    long lRows;        // windows along y
    long lGapX;
    long lGapY;
    long lWidth;       // window size
    long lHeight;
    long lHoleOffset;  // first window's top from the holder-hole row
    long lMarginTop;
    long lMarginBottom;
    long lMarginLeft;
    long lMarginRight;
};
static_assert(sizeof(HOLDER_PRESET_INFO) == 13 * 8);

class CScanner {
public:
    CScanner() = delete;

    // Version chain: each holds only where the one before it holds; outside
    // its own id window a predicate holds.
    static uint8_t Func360Support(long model);
    static uint8_t Func370Support(long model);
    static uint8_t Upper381Version(long model);
    static uint8_t Upper413Version(long model);
    static uint8_t Upper415Version(long model);
    static uint8_t Upper420Version(long model);
    static uint8_t FuncFilmAreaSkew(long model);
    static uint8_t IsFugFixMonoNega(long model);
    static uint8_t FuncFilmHolderSkew(long model);  // variant
    static uint8_t IsNegaLamp(long model);
    static uint8_t HasHolderHole(long model);
    static uint8_t IsCISScanner(long model);  // (file)

    static uint8_t GetEdgeMatrix(long model, float *kernel);

    static void Get_TIP_Threshold(TIP_THRE *zones, long model);       // (file)
    static uint8_t Get_TIP_ThresholdOut(TIP_THRE *bands, long model);  // (file)

    static float GetSatFilterThreshold(long model);  // (file)
    static long GetRotationRefrect(long model);      // (file)
    static MYRECT GetMPFMarginData(long model);
    static uint8_t GetEraseInfo(long model, long mode, ERASE_INFO *info);

    static long GetHoloderRotation(long model, ImgMatType mat, IPC_HolderId holder, long);  // (file)
    static int32_t GetRotatInfo_HOV31(IPC_HolderId holder, IPC_FilmSize size);
    static int32_t GetRotationInfo(long model, IPC_HolderId holder, IPC_FilmSize size);
    static HOLDER_PRESET_INFO GetMountPreset(long model);
    static HOLDER_PRESET_INFO GetBrowniePreset(long model);
    static HOLDER_PRESET_INFO Get4x5inchPreset(long model);
    static long Get35mmHolderHoleDiff(long model);
    static long GetNoFilmThre_forAnalysHolder(long model);
    static uint16_t GetNoFilmThreshold(long model);  // (file)
    static long GetPosiMinThreshold(long model);
    static long GetPosiIDThreshold(long model);
    static int16_t GetBWFilmThreshold(long model, short threshold);
    static uint8_t GetAnalysMountFilmSize(long model, long, double *width, double *height);
    static uint8_t GetMountThreshold(long model, long *first, long *second);  // (file)
};

#endif
