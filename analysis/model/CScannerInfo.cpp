// CScannerInfo.cpp - libkvdtr2's parameter store: loading a hardware-data
// file into g_DTRInfo and spreading it into the keyed table g_HrdInfo, and
// the keyed reads and writes.
//
// Entry points: CScannerInfo::GetHrdInfo, GetScannerInfo, SetScannerInfo,
// SetHrdInfo, SetTransmisiveInfo, SetMarkingInfo, SetDetectHolderPattern,
// SetStripHolderInfo, SetMountHolderInfo, SetBrownieHolderInfo,
// Set4x5HolderInfo, SetHolderInfoEx.
//
// A failed load changes neither g_DTRInfo nor the store: the store keeps
// answering the last valid load, while the readers of g_DTRInfo see
// g_LastHrdFileError and fall back to their built-in values.

#include "CScannerInfo.h"

#include <cstring>

#include "CFileIoHRD.h"

namespace {

HRD_ITEM *FindItem(long category, long subId, long itemId, long index) {
    for (HRD_ITEM &item : g_HrdInfo)
        if (item.lCategory == category && item.lSubId == subId && item.lItemId == itemId && item.lIndex == index)
            return &item;
    return nullptr;
}

}  // namespace

CScannerInfo::CScannerInfo(long model) : m_lModel(model) {}

CScannerInfo::~CScannerInfo() = default;

bool CScannerInfo::GetScannerInfo(void *out, long category, long subId, long itemId, long index) {
    const HRD_ITEM *item = FindItem(category, subId, itemId, index);
    if (!item || !out) return false;
    switch (item->lValueType) {
    case HRD_TYPE_BYTE:
        std::memcpy(out, &item->byValue, sizeof item->byValue);
        return true;
    case HRD_TYPE_LONG:
        std::memcpy(out, &item->lValue, sizeof item->lValue);
        return true;
    case HRD_TYPE_DOUBLE:
        std::memcpy(out, &item->dValue, sizeof item->dValue);
        return true;
    default:
        return false;
    }
}

bool CScannerInfo::SetScannerInfo(void *value, long category, long subId, long index, long itemId) {
    if (!value) return false;
    HRD_ITEM *item = FindItem(category, subId, itemId, index);
    if (!item) return false;
    switch (item->lValueType) {
    case HRD_TYPE_BYTE:
        std::memcpy(&item->byValue, value, sizeof item->byValue);
        return true;
    case HRD_TYPE_LONG:
        std::memcpy(&item->lValue, value, sizeof item->lValue);
        return true;
    case HRD_TYPE_DOUBLE:
        std::memcpy(&item->dValue, value, sizeof item->dValue);
        return true;
    default:
        return false;
    }
}

bool CScannerInfo::GetHrdInfo(const char *path) {
    CFileIoHRD reader(path);
    g_LastHrdFileError = 0;
    if (!reader.ReadFile()) {
        g_LastHrdFileError = reader.GetState();
        reader.CloseFile();
        return false;
    }
    DTR_INFO info = reader.GetHRDInfo();
    if (!IsHrdInfoValid(info)) {
        g_LastHrdFileError = CFileIoHRD::STATE_BAD_FILE;
        return false;
    }
    g_DTRInfo = info;
    SetHrdInfo();
    return true;
}

// The writes below go through SetScannerInfo, which takes the value by the
// key's own type; each source field has that type already.

void CScannerInfo::SetHrdInfo() {
    SetTransmisiveInfo();
    SetDetectHolderPattern();
    SetStripHolderInfo();
    SetMountHolderInfo();
    SetBrownieHolderInfo();
    Set4x5HolderInfo();
}

void CScannerInfo::SetTransmisiveInfo() {
    HOLDER_MARKING_INFO &m = g_DTRInfo.HolderMarking;
    SetScannerInfo(&g_DTRInfo.bMarking, 2, 2, 0, 2000);
    long *levels[] = {&m.lLowLevel,  &m.lHighLevel,   &m.lBrightMax,     &m.lBrightMin,     &m.lDarkMax,
                      &m.lDarkMin,   &m.lHolderLevel, &m.lHolderDarkMax, &m.lHolderDarkMin, &m.lRecordCount};
    for (long k = 0; k < 10; ++k) SetScannerInfo(levels[k], 2, 2, 0, 2001 + k);
    SetMarkingInfo();
}

void CScannerInfo::SetMarkingInfo() {
    // Always the four records the block holds, whatever item 2010 says.
    for (long i = 0; i < HRD_MARKING_SLOTS; ++i) {
        MARKING_INFO &mark = g_DTRInfo.HolderMarking.Marking[i];
        SetScannerInfo(&mark.lUnit, 2, 2, i, 2011);
        SetScannerInfo(&mark.bArea1, 2, 2, i, 2012);
        SetScannerInfo(&mark.bArea2, 2, 2, i, 2017);
        SetScannerInfo(&mark.bArea3, 2, 2, i, 2022);
        SetScannerInfo(&mark.rcArea1.lLeft, 2, 2, i, 2013);
        SetScannerInfo(&mark.rcArea1.lTop, 2, 2, i, 2014);
        SetScannerInfo(&mark.rcArea1.lRight, 2, 2, i, 2015);
        SetScannerInfo(&mark.rcArea1.lBottom, 2, 2, i, 2016);
        // Records 0 to 2 have a second marking area (2018 to 2021); record 3
        // has the holder area instead (2023 to 2026), which the file carries
        // in the same place. Nothing else would ever fill 2023 to 2026.
        long first = i < 3 ? 2018 : 2023;
        SetScannerInfo(&mark.rcArea2.lLeft, 2, 2, i, first);
        SetScannerInfo(&mark.rcArea2.lTop, 2, 2, i, first + 1);
        SetScannerInfo(&mark.rcArea2.lRight, 2, 2, i, first + 2);
        SetScannerInfo(&mark.rcArea2.lBottom, 2, 2, i, first + 3);
    }
}

void CScannerInfo::SetDetectHolderPattern() {
    static const long kPatternItems[7] = {3001, 3002, 3003, 3008, 3009, 3010, 3011};
    SetScannerInfo(&g_DTRInfo.bDetectHolder, 3, 3, 0, 3000);
    for (long k = 0; k < 7; ++k) SetScannerInfo(&g_DTRInfo.dDetectHolder[k], 3, 3, 0, kPatternItems[k]);
    for (long k = 0; k < 4; ++k) SetScannerInfo(&g_DTRInfo.lHolderCode[k], 3, 8, 0, 3200 + k);
}

void CScannerInfo::SetStripHolderInfo() {
    SetHolderInfoEx(g_DTRInfo.StripHolder, 4);
    SetScannerInfo(&g_DTRInfo.bStripOrientation, 3, 4, 0, 3101);
    SetScannerInfo(&g_DTRInfo.bFrameOrder, 1, 4, 0, 4000);
}

void CScannerInfo::SetMountHolderInfo() {
    SetHolderInfoEx(g_DTRInfo.MountHolder, 5);
    SetScannerInfo(&g_DTRInfo.bMountFrameOrder, 1, 5, 0, 4000);
    SetScannerInfo(&g_DTRInfo.lMountOrientation, 1, 5, 0, 4001);
}

void CScannerInfo::SetBrownieHolderInfo() {
    SetHolderInfoEx(g_DTRInfo.BrownieHolder, 6);
    SetScannerInfo(&g_DTRInfo.bBrownieOrientation, 3, 6, 0, 3101);
}

void CScannerInfo::Set4x5HolderInfo() { SetHolderInfoEx(g_DTRInfo.Holder4x5, 7); }

void CScannerInfo::SetHolderInfoEx(HOLDER_INFO_EX h, long sub) {
    SetScannerInfo(&h.lWindowCount, 3, sub, 0, 3100);
    SetScannerInfo(&h.lPresetCount, 3, sub, 0, 3116);
    // The count comes from the file: clamp it to the eight entries the
    // block holds (a count of 0 stores none, one above 8 stores eight).
    long presets = h.lPresetCount < 0 ? 0 : h.lPresetCount > HRD_PRESET_SLOTS ? HRD_PRESET_SLOTS : h.lPresetCount;
    for (long i = 0; i < presets; ++i) {
        SetScannerInfo(&h.Preset[i].dX, 3, sub, i, 3117);
        SetScannerInfo(&h.Preset[i].dY, 3, sub, i, 3118);
    }
    SetScannerInfo(&h.dDetectWidth, 3, sub, 0, 3106);
    SetScannerInfo(&h.dDetectHeight, 3, sub, 0, 3107);
    SetScannerInfo(&h.lColWinCount, 3, sub, 0, 3119);
    SetScannerInfo(&h.lRowWinCount, 3, sub, 0, 3123);
    for (long i = 0; i < HRD_WINDOW_SLOTS; ++i) {
        SetScannerInfo(&h.ColWin[i].lHole, 3, sub, i, 3120);
        SetScannerInfo(&h.ColWin[i].dOffset, 3, sub, i, 3121);
    }
    for (long i = 0; i < HRD_WINDOW_SLOTS; ++i) {
        SetScannerInfo(&h.RowWin[i].lHole, 3, sub, i, 3124);
        SetScannerInfo(&h.RowWin[i].dOffset, 3, sub, i, 3125);
    }
    SetScannerInfo(&h.bCenterWindow, 3, sub, 0, 3127);
    for (long i = 0; i < HRD_WINDOW_SLOTS; ++i) SetScannerInfo(&h.lColCenterHole[i], 3, sub, i, 3122);
    for (long i = 0; i < HRD_WINDOW_SLOTS; ++i) SetScannerInfo(&h.lRowCenterHole[i], 3, sub, i, 3126);
    SetScannerInfo(&h.dWindowWidth, 3, sub, 0, 3110);
    SetScannerInfo(&h.dWindowHeight, 3, sub, 0, 3111);
    SetScannerInfo(&h.Margin.dLeft, 3, sub, 0, 3112);
    SetScannerInfo(&h.Margin.dTop, 3, sub, 0, 3113);
    SetScannerInfo(&h.Margin.dRight, 3, sub, 0, 3114);
    SetScannerInfo(&h.Margin.dBottom, 3, sub, 0, 3115);
}
