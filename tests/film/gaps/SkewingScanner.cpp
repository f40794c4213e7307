// SkewingScanner.cpp - the per-model CScanner members that the two
// libraries answer in their own ways, for a model that measures the skew of
// its film holder (as the built-in tables give for most first-generation
// models); every other member answers the value the analysis core falls
// back to without hardware data.
//
// Entry points: CScanner::FuncFilmHolderSkew, IsCISScanner,
// Get_TIP_Threshold, Get_TIP_ThresholdOut, GetSatFilterThreshold,
// GetRotationRefrect, GetHoloderRotation, GetNoFilmThreshold,
// GetMountThreshold.

#include "CScanner.h"

uint8_t CScanner::FuncFilmHolderSkew(long) { return 1; }
uint8_t CScanner::IsCISScanner(long) { return 1; }
void CScanner::Get_TIP_Threshold(TIP_THRE *, long) {}
uint8_t CScanner::Get_TIP_ThresholdOut(TIP_THRE *, long) { return 0; }
float CScanner::GetSatFilterThreshold(long) { return 0.003f; }
long CScanner::GetRotationRefrect(long) { return 0; }
long CScanner::GetHoloderRotation(long, ImgMatType, IPC_HolderId, long) { return -1; }
uint16_t CScanner::GetNoFilmThreshold(long) { return 200; }
uint8_t CScanner::GetMountThreshold(long, long *first, long *second) {
    if (!first || !second) return 0;
    *first = 10;
    *second = 255;
    return 1;
}
