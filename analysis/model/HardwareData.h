// HardwareData.h - the in-memory form of a model's hardware-data file: the
// record DTR_INFO with its sub-records, the loaded copy g_DTRInfo and the
// state of the last load g_LastHrdFileError.
//
// Only libkvdtr2 has these: the first-generation library answers the same
// questions from built-in tables and defines none of the names below.
//
// Every function that reads g_DTRInfo directly tests g_LastHrdFileError
// first and uses its own built-in value when it is not 0.
#ifndef KV_ANALYSIS_MODEL_HARDWARE_DATA_H
#define KV_ANALYSIS_MODEL_HARDWARE_DATA_H

#include <cstddef>
#include <cstdint>

#include "AnalysisRecords.h"

// Sizes of the file forms; the in-memory forms are wider (aligned, and
// every number widened to a long or a double).
enum : long {
    HRD_FILE_SIZE = 4099,
    HRD_MIN_VERSION = 256,
    HRD_PRESET_SLOTS = 8,   // preset entries a holder block holds
    HRD_WINDOW_SLOTS = 8,   // column and row windows a holder block holds
    HRD_MARKING_SLOTS = 4,  // marking records the marking block holds
    HRD_MARGIN_TABLES = 9,
};

// Centre of one hole's detection area from the reference point, mm.
struct PRESET_INFO {
    double dX;
    double dY;
};
static_assert(sizeof(PRESET_INFO) == 16);

// A column of holder windows: the hole that gives its reference x, and the
// x offset from it (mm).
struct COL_WIN {
    long lHole;
    double dOffset;
};
static_assert(sizeof(COL_WIN) == 16);

// A row of holder windows: the hole that gives its reference y, and the
// y offset from it (mm).
struct ROW_WIN {
    long lHole;
    double dOffset;
};
static_assert(sizeof(ROW_WIN) == 16);

// Three margin rows, for margin size ids 0, 1 and 2.
struct MARTAB {
    MYMARGINRECT Margin[3];
};
static_assert(sizeof(MARTAB) == 96);

// One scan-type marking record. The second rectangle is the second marking
// area for records 0 to 2 and the holder area for record 3.
struct MARKING_INFO {
    long lUnit;
    uint8_t bArea1;
    uint8_t bArea2;
    uint8_t bArea3;
    MYRECT rcArea1;
    MYRECT rcArea2;
};
static_assert(sizeof(MARKING_INFO) == 80);
static_assert(offsetof(MARKING_INFO, bArea1) == 8);
static_assert(offsetof(MARKING_INFO, rcArea1) == 16);
static_assert(offsetof(MARKING_INFO, rcArea2) == 48);

struct HOLDER_MARKING_INFO {
    long lLowLevel;       // 2001
    long lHighLevel;      // 2002
    long lBrightMax;      // 2003
    long lBrightMin;      // 2004
    long lDarkMax;        // 2005
    long lDarkMin;        // 2006
    long lHolderLevel;    // 2007
    long lHolderDarkMax;  // 2008
    long lHolderDarkMin;  // 2009
    long lRecordCount;    // 2010; may exceed the four records the block holds
    MARKING_INFO Marking[HRD_MARKING_SLOTS];
};
static_assert(sizeof(HOLDER_MARKING_INFO) == 400);
static_assert(offsetof(HOLDER_MARKING_INFO, lRecordCount) == 72);
static_assert(offsetof(HOLDER_MARKING_INFO, Marking) == 80);

// One film holder's block. Counts say how many of the fixed slots are in
// use; they come from the file and may say more than the block holds.
struct HOLDER_INFO_EX {
    long lWindowCount;                    // 3100
    long lPresetCount;                    // 3116
    PRESET_INFO Preset[HRD_PRESET_SLOTS]; // 3117, 3118
    double dDetectWidth;                  // 3106
    double dDetectHeight;                 // 3107
    long lColWinCount;                    // 3119
    long lRowWinCount;                    // 3123
    COL_WIN ColWin[HRD_WINDOW_SLOTS];     // 3120, 3121
    ROW_WIN RowWin[HRD_WINDOW_SLOTS];     // 3124, 3125
    uint8_t bCenterWindow;                // 3127
    long lColCenterHole[HRD_WINDOW_SLOTS];  // 3122
    long lRowCenterHole[HRD_WINDOW_SLOTS];  // 3126
    double dWindowWidth;                  // 3110
    double dWindowHeight;                 // 3111
    MYMARGINRECT Margin;                  // top 3113, bottom 3115, left 3112, right 3114
    long lRotation;                       // frame rotation in degrees; not in the store
};
static_assert(sizeof(HOLDER_INFO_EX) == 624);
static_assert(offsetof(HOLDER_INFO_EX, Preset) == 16);
static_assert(offsetof(HOLDER_INFO_EX, dDetectWidth) == 144);
static_assert(offsetof(HOLDER_INFO_EX, ColWin) == 176);
static_assert(offsetof(HOLDER_INFO_EX, RowWin) == 304);
static_assert(offsetof(HOLDER_INFO_EX, bCenterWindow) == 432);
static_assert(offsetof(HOLDER_INFO_EX, lColCenterHole) == 440);
static_assert(offsetof(HOLDER_INFO_EX, lRowCenterHole) == 504);
static_assert(offsetof(HOLDER_INFO_EX, dWindowWidth) == 568);
static_assert(offsetof(HOLDER_INFO_EX, Margin) == 584);
static_assert(offsetof(HOLDER_INFO_EX, lRotation) == 616);

struct DTR_INFO {
    char szIdent[33];
    int16_t sVersion;
    uint8_t bNoCIS;
    double dSatThreshold;
    long lEdgeLimit;
    double dDispersion;
    long lRefRotation;
    TIP_THRE TipThreOut;
    TIP_THRE TipThre;
    uint8_t bMarking;
    HOLDER_MARKING_INFO HolderMarking;
    uint8_t bDetectHolder;
    double dDetectHolder[7];
    long lHolderCode[4];
    long lNoFilmThreshold;
    long lHolderThreshold;
    double dFilmRatio;
    HOLDER_INFO_EX StripHolder;
    uint8_t bStripOrientation;
    uint8_t bFrameOrder;
    uint8_t bReverseOrder;
    long lPosiFilmBase;
    long lNegaFilmBase;
    double dPosiFilmBaseDelta;
    double dNegaFilmBaseDelta;
    HOLDER_INFO_EX MountHolder;
    uint8_t bMountFrameOrder;
    long lMountOrientation;
    long lMountThreshold1;
    long lMountThreshold2;
    HOLDER_INFO_EX BrownieHolder;
    long lFilmSizeRotation[5];
    uint8_t bBrownieOrientation;
    HOLDER_INFO_EX Holder4x5;
    MARTAB MarginTable[HRD_MARGIN_TABLES];
};
static_assert(sizeof(DTR_INFO) == 4208);
static_assert(offsetof(DTR_INFO, sVersion) == 34);
static_assert(offsetof(DTR_INFO, bNoCIS) == 36);
static_assert(offsetof(DTR_INFO, dSatThreshold) == 40);
static_assert(offsetof(DTR_INFO, TipThreOut) == 72);
static_assert(offsetof(DTR_INFO, TipThre) == 136);
static_assert(offsetof(DTR_INFO, HolderMarking) == 208);
static_assert(offsetof(DTR_INFO, dDetectHolder) == 616);
static_assert(offsetof(DTR_INFO, lHolderCode) == 672);
static_assert(offsetof(DTR_INFO, StripHolder) == 728);
static_assert(offsetof(DTR_INFO, bStripOrientation) == 1352);
static_assert(offsetof(DTR_INFO, lPosiFilmBase) == 1360);
static_assert(offsetof(DTR_INFO, MountHolder) == 1392);
static_assert(offsetof(DTR_INFO, lMountOrientation) == 2024);
static_assert(offsetof(DTR_INFO, BrownieHolder) == 2048);
static_assert(offsetof(DTR_INFO, lFilmSizeRotation) == 2672);
static_assert(offsetof(DTR_INFO, Holder4x5) == 2720);
static_assert(offsetof(DTR_INFO, MarginTable) == 3344);

// The last valid load (all zeros before any load).
extern DTR_INFO g_DTRInfo;
// 0 the last load was valid or none has happened, 1 the file did not open,
// 2 it was short, older than version 256, or failed validation.
extern int32_t g_LastHrdFileError;

#endif
