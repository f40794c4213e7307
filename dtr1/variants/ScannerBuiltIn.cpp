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

#include <initializer_list>

#include "CScanner.h"

namespace {

void FillTips(TIP_THRE *tips, double distance, uint8_t threshold) {
    for (TIP_SET *tip : {&tips->top, &tips->bottom, &tips->left, &tips->right}) {
        tip->dDistance = distance;
        tip->byThreshold = threshold;
    }
}

}  // namespace

uint8_t CScanner::FuncFilmHolderSkew(long) { return 0; }

uint8_t CScanner::IsCISScanner(long) { return 1; }

void CScanner::Get_TIP_Threshold(TIP_THRE *zones, long model) {
    if (!zones || !Upper413Version(model)) return;
    FillTips(zones, 25.0, 160);
}

uint8_t CScanner::Get_TIP_ThresholdOut(TIP_THRE *bands, long model) {
    if (!bands || !Upper413Version(model)) return 0;
    FillTips(bands, 3.0, 0);
    return 1;
}

float CScanner::GetSatFilterThreshold(long) { return 0.003f; }

long CScanner::GetRotationRefrect(long) { return 0; }

long CScanner::GetHoloderRotation(long, ImgMatType mat, IPC_HolderId holder, long) {
    if (mat == 5) {
        if (holder == IPC_HOLDER_35MM_STRIP) return 270;
        if (holder == IPC_HOLDER_SLIDE_MOUNT) return 90;
        return -1;
    }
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

uint16_t CScanner::GetNoFilmThreshold(long) { return 200; }

uint8_t CScanner::GetMountThreshold(long, long *first, long *second) {
    if (!first || !second) return 0;
    *first = 10;
    *second = 255;
    return 1;
}
