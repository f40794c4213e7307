// ScannerModelValues.cpp - libkvdtr's forms of the per-model CScanner
// members that libkvdtr2 reads from the hardware data: every answer comes
// from values built in per model id.
//
// Entry points: CScanner::GetSatFilterThreshold, IsCISScanner,
// GetRotationRefrect, FuncFilmHolderSkew, GetNoFilmThreshold,
// GetMountThreshold, Get_TIP_Threshold, Get_TIP_ThresholdOut,
// GetHoloderRotation.

#include <initializer_list>

#include "CScanner.h"
#include "ScannerFallbacks.h"

namespace {

bool IsOneOf(long model, std::initializer_list<long> ids) {
    for (long id : ids)
        if (id == model) return true;
    return false;
}

bool InRange(long model, long lo, long hi) { return model >= lo && model <= hi; }

// The contact-image-sensor models.
bool HasCIS(long model) {
    return model == 55 || InRange(model, 70, 74) || InRange(model, 87, 91) || model == 93 ||
           InRange(model, 106, 110) || IsOneOf(model, {112, 119, 126});
}

// Sets the distance and threshold alone; whatever else the zone holds stays as it was.
void SetTip(TIP_SET *tip, double distance, uint8_t threshold) {
    tip->dDistance = distance;
    tip->byThreshold = threshold;
}

}  // namespace

float CScanner::GetSatFilterThreshold(long model) {
    if (model == 70 || model == 71) return 0.002f;
    // This is not the HasCIS list: models 55 and 73 count as contact-image-sensor models there but
    // fall through to 0.005 here, so the two tests can't be merged.
    if (model == 72 || model == 74 || InRange(model, 87, 91) || model == 93 || InRange(model, 106, 110) ||
        IsOneOf(model, {112, 119, 126}))
        return 0.003f;
    return 0.005f;
}

uint8_t CScanner::IsCISScanner(long model) { return HasCIS(model) ? 1 : 0; }

long CScanner::GetRotationRefrect(long model) { return model == 60 ? 270 : 0; }

uint8_t CScanner::FuncFilmHolderSkew(long model) {
    // The list names the models that answer 0, so an id missing from it, even an unknown one,
    // answers 1.
    return IsOneOf(model, {48, 52, 56, 58, 60, 65, 67, 75, 77, 79, 82, 84, 91, 93, 95, 97, 99, 102, 104, 113, 115,
                           117})
               ? 0
               : 1;
}

uint16_t CScanner::GetNoFilmThreshold(long model) {
    if (IsOneOf(model, {60, 63, 99})) return 240;
    if (model == 104) return 225;
    return 200;
}

uint8_t CScanner::GetMountThreshold(long model, long *first, long *second) {
    // Both pointers are needed; if either is null, neither value is written.
    if (!first || !second) return 0;
    if (IsOneOf(model, {77, 99, 115, 117})) {
        *first = 25;
        *second = 200;
    } else {
        *first = 10;
        *second = 255;
    }
    return 1;
}

void CScanner::Get_TIP_Threshold(TIP_THRE *zones, long model) {
    if (!zones) return;
    // The common values go in first because the cases below replace only some sides, and filling
    // later would wipe them out. Model 52 ends with its own top (10.0, 190) and left (5.0, 110),
    // while bottom and right keep the common values.
    FillTipZones(zones, kScannerFallbackTipDistanceMm, kScannerFallbackTipThreshold);
    if (Upper413Version(model)) return;
    switch (model) {
    case 52:
        SetTip(&zones->top, 10.0, 190);
        SetTip(&zones->left, 5.0, 110);
        break;
    case 79:
        SetTip(&zones->top, 10.0, 190);
        SetTip(&zones->left, 10.0, 110);
        break;
    case 84:
        SetTip(&zones->top, 10.0, 180);
        break;
    case 63:
    case 86:
        SetTip(&zones->top, 15.0, 200);
        break;
    case 0:
    case 27:
    case 33:
        SetTip(&zones->top, 3.0, 0);
        SetTip(&zones->left, 3.0, 0);
        break;
    default:
        SetTip(&zones->top, 3.0, 0);
        break;
    }
}

uint8_t CScanner::Get_TIP_ThresholdOut(TIP_THRE *bands, long model) {
    // A result of 0 means the bands were left untouched.
    if (!bands || !Upper413Version(model)) return 0;
    FillTipZones(bands, kScannerFallbackTipOutDistanceMm, kScannerFallbackTipOutThreshold);
    return 1;
}

long CScanner::GetHoloderRotation(long model, ImgMatType mat, IPC_HolderId holder, long filmCode) {
    // This test comes before the model range check, so material 5 gets its rotation from the
    // holder alone, whatever the model.
    if (mat == 5) return MatHolderRotation(holder);
    // A case added below for a model outside 29 to 117 is reached only if these bounds are widened
    // too.
    if (model < 29 || model > 117) return -1;
    switch (model) {
    case 29:
    case 35:
        return 0;
    case 48:
    case 65:
        // For these two models a 35 mm strip turns only with film code 10 or 11; with another code
        // it falls through to -1.
        if (holder == IPC_HOLDER_35MM_STRIP && filmCode == 10) return 90;
        if (holder == IPC_HOLDER_35MM_STRIP && filmCode == 11) return 270;
        return holder == IPC_HOLDER_SLIDE_MOUNT ? 180 : -1;
    case 60:
        if (holder == IPC_HOLDER_35MM_STRIP || holder == IPC_HOLDER_120_FILM || holder == IPC_HOLDER_4X5_INCH)
            return 270;
        return holder == IPC_HOLDER_SLIDE_MOUNT ? 0 : -1;
    case 67:
    case 84:
        return holder == IPC_HOLDER_120_FILM ? 270 : -1;
    case 75:
    case 77:
        return holder == IPC_HOLDER_35MM_STRIP ? 90 : -1;
    case 82:
        // Unlike models 48 and 65, this model has no -1 result: a strip with a film code other
        // than 10, and every holder but the slide mount, gets 270.
        if (holder == IPC_HOLDER_35MM_STRIP && filmCode == 10) return 90;
        return holder == IPC_HOLDER_SLIDE_MOUNT ? 90 : 270;
    case 91: case 93: case 95: case 97: case 102: case 104: case 113: case 115: case 117:
        return 90;
    case 99:
        return holder == IPC_HOLDER_SLIDE_MOUNT || holder == IPC_HOLDER_4X5_INCH ? 0 : 270;
    default:
        return -1;
    }
}
