// ScannerBuiltIn.cpp - libkvdtr's forms of the per-model CScanner members
// that libkvdtr2 reads from the hardware data.
//
// Entry points: CScanner::IsCISScanner, Get_TIP_Threshold,
// Get_TIP_ThresholdOut, GetSatFilterThreshold, GetRotationRefrect,
// GetHoloderRotation, GetNoFilmThreshold, GetMountThreshold,
// FuncFilmHolderSkew.
//
// NOT BUILT YET: the built-in per-model tables of the first-generation
// models. Until they exist each member answers the built-in value the
// analysis core falls back to without hardware data.

#include "CScanner.h"
#include "ScannerFallbacks.h"

uint8_t CScanner::FuncFilmHolderSkew(long) { return 0; }

uint8_t CScanner::IsCISScanner(long) { return kScannerFallbackIsCIS; }

void CScanner::Get_TIP_Threshold(TIP_THRE *zones, long model) {
    if (!zones || !Upper413Version(model)) return;
    FillTipZones(zones, kScannerFallbackTipDistanceMm, kScannerFallbackTipThreshold);
}

uint8_t CScanner::Get_TIP_ThresholdOut(TIP_THRE *bands, long model) {
    if (!bands || !Upper413Version(model)) return 0;
    FillTipZones(bands, kScannerFallbackTipOutDistanceMm, kScannerFallbackTipOutThreshold);
    return 1;
}

float CScanner::GetSatFilterThreshold(long) { return kScannerFallbackSatFilterThreshold; }

long CScanner::GetRotationRefrect(long) { return kScannerFallbackRotationRefrect; }

long CScanner::GetHoloderRotation(long, ImgMatType mat, IPC_HolderId holder, long) {
    if (mat == 5) return MatHolderRotation(holder);
    return BuiltInHolderRotation(holder);
}

uint16_t CScanner::GetNoFilmThreshold(long) { return kScannerFallbackNoFilmThreshold; }

uint8_t CScanner::GetMountThreshold(long, long *first, long *second) {
    if (!first || !second) return 0;
    *first = kScannerFallbackMountThreshold1;
    *second = kScannerFallbackMountThreshold2;
    return 1;
}
