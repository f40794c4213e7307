// HrdValidation.cpp - the content rules a hardware-data record must meet
// before it replaces g_DTRInfo and the parameter store.
//
// Entry points: CScannerInfo::IsHrdInfoValid and the predicates it is built
// from (IsHolderExValid, IsHolderMarkingInfoValid, IsMarkingInfoValid,
// IsTipThreValid, IsTipSetValid, IsRectValid, IsRotationValid, IsBoolValid,
// IsRangeValid, IsLessThanZero).
//
// The file form makes every number 0 to 4294967295 and every flag 0 or 1,
// so only upper limits, rotations and holder codes can fail. Every limit is
// compared on the full 64-bit long: a file value such as 65536 + 19 must not
// pass as 19.

#include "CScannerInfo.h"

bool CScannerInfo::IsRangeValid(long value, long min, long max) { return min <= max && min <= value && value <= max; }

bool CScannerInfo::IsRangeValid(double value, double min, double max) {
    return min <= max && min <= value && value <= max;
}

bool CScannerInfo::IsLessThanZero(double value) { return value < 0.0; }

bool CScannerInfo::IsBoolValid(short flag) { return flag == 0 || flag == 1; }

bool CScannerInfo::IsRotationValid(long rotation) {
    return rotation == 0 || rotation == 90 || rotation == 180 || rotation == 270;
}

// The three predicates below have nothing to refuse in a record read from
// the file (no number there is negative, a threshold is one byte); the
// record rules do not call them.
bool CScannerInfo::IsTipSetValid(TIP_SET tip) { return !IsLessThanZero(tip.dDistance); }

bool CScannerInfo::IsTipThreValid(TIP_THRE tips) {
    return IsTipSetValid(tips.top) && IsTipSetValid(tips.bottom) && IsTipSetValid(tips.left) &&
           IsTipSetValid(tips.right);
}

bool CScannerInfo::IsRectValid(MYRECT rect) {
    return rect.lTop >= 0 && rect.lBottom >= 0 && rect.lLeft >= 0 && rect.lRight >= 0;
}

bool CScannerInfo::IsMarkingInfoValid(MARKING_INFO mark) { return IsRangeValid(mark.lUnit, 0L, 2L); }

bool CScannerInfo::IsHolderMarkingInfoValid(HOLDER_MARKING_INFO m) {
    if (!IsRangeValid(m.lLowLevel, 0L, 255L) || !IsRangeValid(m.lHighLevel, 0L, 255L) ||
        !IsRangeValid(m.lHolderLevel, 0L, 255L))
        return false;
    // The record count comes from the file and may exceed the four records
    // the block holds; records beyond the fourth have nothing to test.
    long count = m.lRecordCount < 0 ? 0 : m.lRecordCount > HRD_MARKING_SLOTS ? HRD_MARKING_SLOTS : m.lRecordCount;
    for (long i = 0; i < count; ++i)
        if (!IsMarkingInfoValid(m.Marking[i])) return false;
    return true;
}

bool CScannerInfo::IsHolderExValid(HOLDER_INFO_EX holder) { return IsRotationValid(holder.lRotation); }

bool CScannerInfo::IsHrdInfoValid(DTR_INFO d) {
    static const long kHolderCodes[4] = {19, 67, 11, 83};
    if (!IsRangeValid(d.dSatThreshold, 0.0, 0.01)) return false;                   // 1
    if (!IsRangeValid(d.dDispersion, 0.0, 1.0)) return false;                      // 2
    if (!IsRotationValid(d.lRefRotation)) return false;                            // 3
    if (!IsHolderMarkingInfoValid(d.HolderMarking)) return false;                  // 4
    for (long k = 0; k < 4; ++k)                                                   // 5
        if (d.lHolderCode[k] != 0 && d.lHolderCode[k] != kHolderCodes[k]) return false;
    if (!IsRangeValid(d.lNoFilmThreshold, 0L, 255L) || !IsRangeValid(d.lHolderThreshold, 0L, 255L))  // 6
        return false;
    if (!IsHolderExValid(d.StripHolder)) return false;                             // 7
    if (!IsRangeValid(d.lPosiFilmBase, 0L, 255L) || !IsRangeValid(d.lNegaFilmBase, 0L, 255L))  // 8
        return false;
    if (!IsHolderExValid(d.MountHolder)) return false;                             // 9
    if (!IsRangeValid(d.lMountOrientation, 0L, 1L) || !IsRangeValid(d.lMountThreshold1, 0L, 255L) ||  // 10
        !IsRangeValid(d.lMountThreshold2, 0L, 255L))
        return false;
    if (!IsHolderExValid(d.BrownieHolder)) return false;                           // 11
    for (long rotation : d.lFilmSizeRotation)                                      // 12
        if (!IsRotationValid(rotation)) return false;
    return IsHolderExValid(d.Holder4x5);                                           // 13
}
