// ScannerFallbacks.h - the built-in per-model values that the CScanner
// variant members answer without hardware data: libkvdtr2 after a failed
// load; libkvdtr's per-model tables start from the same border values and
// share the mat-type rotation. Internal to the two variant sources; one
// place so that the libraries cannot drift apart.
//
// Entry points: kScannerFallback* constants, FillTipZones,
// MatHolderRotation, BuiltInHolderRotation.
#ifndef KV_ANALYSIS_MODEL_SCANNER_FALLBACKS_H
#define KV_ANALYSIS_MODEL_SCANNER_FALLBACKS_H

#include <cstdint>
#include <initializer_list>

#include "AnalysisRecords.h"

inline constexpr uint8_t kScannerFallbackIsCIS = 1;
inline constexpr double kScannerFallbackTipDistanceMm = 25.0;     // border zones, inward
inline constexpr uint8_t kScannerFallbackTipThreshold = 160;
inline constexpr double kScannerFallbackTipOutDistanceMm = 3.0;   // outer bands
inline constexpr uint8_t kScannerFallbackTipOutThreshold = 0;
inline constexpr float kScannerFallbackSatFilterThreshold = 0.003f;
inline constexpr long kScannerFallbackRotationRefrect = 0;
inline constexpr uint16_t kScannerFallbackNoFilmThreshold = 200;
inline constexpr long kScannerFallbackMountThreshold1 = 10;
inline constexpr long kScannerFallbackMountThreshold2 = 255;

// All four zones of a border record alike.
inline void FillTipZones(TIP_THRE *tips, double distance, uint8_t threshold) {
    for (TIP_SET *tip : {&tips->top, &tips->bottom, &tips->left, &tips->right}) {
        tip->dDistance = distance;
        tip->byThreshold = threshold;
    }
}

// A holder's rotation when the mat type is 5: the same in both libraries,
// whatever the hardware data says.
inline long MatHolderRotation(IPC_HolderId holder) {
    if (holder == IPC_HOLDER_35MM_STRIP) return 270;
    if (holder == IPC_HOLDER_SLIDE_MOUNT) return 90;
    return -1;
}

// A holder's rotation without hardware data.
inline long BuiltInHolderRotation(IPC_HolderId holder) {
    switch (holder) {
    case IPC_HOLDER_35MM_STRIP:
    case IPC_HOLDER_120_FILM:
        return 270;
    case IPC_HOLDER_SLIDE_MOUNT:
        return 90;
    case IPC_HOLDER_4X5_INCH:
        return 0;
    default:
        return -1;
    }
}

#endif
