// ScannerFileValues.cpp - libkvdtr2's forms of the CScanner members marked
// (file): values from the loaded hardware data g_DTRInfo, or built-in ones
// when the last load failed (g_LastHrdFileError not 0). Also libkvdtr2's
// FuncFilmHolderSkew.
//
// Entry points: CScanner::IsCISScanner, Get_TIP_Threshold,
// Get_TIP_ThresholdOut, GetSatFilterThreshold, GetRotationRefrect,
// GetHoloderRotation, GetNoFilmThreshold, GetMountThreshold,
// FuncFilmHolderSkew.
//
// Before any load the state is 0 and g_DTRInfo all zeros, so these answer
// from the zero record until a file has been read.
//
// The first-generation library links its own built-in forms of exactly
// these members in place of this file.

#include "CScanner.h"
#include "HardwareData.h"
#include "ScannerFallbacks.h"

namespace {

bool FileValuesUsable() { return g_LastHrdFileError == 0; }

}  // namespace

uint8_t CScanner::FuncFilmHolderSkew(long) { return 0; }

uint8_t CScanner::IsCISScanner(long) {
    if (!FileValuesUsable()) return kScannerFallbackIsCIS;
    return g_DTRInfo.bNoCIS ? 0 : 1;
}

void CScanner::Get_TIP_Threshold(TIP_THRE *zones, long model) {
    if (!zones || !Upper413Version(model)) return;
    FillTipZones(zones, kScannerFallbackTipDistanceMm, kScannerFallbackTipThreshold);
    if (FileValuesUsable()) *zones = g_DTRInfo.TipThre;
}

uint8_t CScanner::Get_TIP_ThresholdOut(TIP_THRE *bands, long model) {
    if (!bands || !Upper413Version(model)) return 0;
    FillTipZones(bands, kScannerFallbackTipOutDistanceMm, kScannerFallbackTipOutThreshold);
    if (FileValuesUsable()) *bands = g_DTRInfo.TipThreOut;
    return 1;
}

float CScanner::GetSatFilterThreshold(long) {
    return FileValuesUsable() ? static_cast<float>(g_DTRInfo.dSatThreshold) : kScannerFallbackSatFilterThreshold;
}

long CScanner::GetRotationRefrect(long) {
    return FileValuesUsable() ? g_DTRInfo.lRefRotation : kScannerFallbackRotationRefrect;
}

long CScanner::GetHoloderRotation(long, ImgMatType mat, IPC_HolderId holder, long) {
    if (mat == 5) return MatHolderRotation(holder);
    if (FileValuesUsable()) {
        switch (holder) {
        case IPC_HOLDER_SLIDE_MOUNT:
            return g_DTRInfo.MountHolder.lRotation;
        case IPC_HOLDER_4X5_INCH:
            return g_DTRInfo.Holder4x5.lRotation;
        case IPC_HOLDER_120_FILM:
            return g_DTRInfo.BrownieHolder.lRotation;
        default:
            return g_DTRInfo.StripHolder.lRotation;
        }
    }
    return BuiltInHolderRotation(holder);
}

uint16_t CScanner::GetNoFilmThreshold(long) {
    if (!FileValuesUsable()) return kScannerFallbackNoFilmThreshold;
    return static_cast<uint16_t>(static_cast<unsigned long>(g_DTRInfo.lNoFilmThreshold) & 0xFFFFu);
}

uint8_t CScanner::GetMountThreshold(long, long *first, long *second) {
    if (!first || !second) return 0;
    *first = kScannerFallbackMountThreshold1;
    *second = kScannerFallbackMountThreshold2;
    if (FileValuesUsable()) {
        *first = g_DTRInfo.lMountThreshold1;
        *second = g_DTRInfo.lMountThreshold2;
    }
    return 1;
}
