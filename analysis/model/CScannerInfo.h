// CScannerInfo.h - the parameter store: keyed model parameters (HRD_ITEM)
// that the film-holder, document-type and marking analyses read by key
// (category, sub id, item id, index) instead of knowing a record layout.
//
// Entry points: GetScannerInfo (both libraries); GetHrdInfo, SetScannerInfo,
// SetHrdInfo and its parts, and the validation predicates (libkvdtr2 only,
// where the store is filled from the hardware-data file).
//
// libkvdtr2 builds CScannerInfo.cpp, HrdItemTable.cpp and HrdValidation.cpp;
// the first-generation library links its own CScannerInfo constructor,
// destructor and GetScannerInfo over built-in tables instead, and leaves the
// file-only members undefined.
#ifndef KV_ANALYSIS_MODEL_CSCANNERINFO_H
#define KV_ANALYSIS_MODEL_CSCANNERINFO_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "AnalysisRecords.h"
#include "HardwareData.h"

enum : long { HRD_TYPE_BYTE = 0, HRD_TYPE_LONG = 1, HRD_TYPE_DOUBLE = 2 };

struct HRD_ITEM {
    long lCategory;
    long lSubId;      // holder items: IPC_HolderId plus 2
    long lIndex;      // preset, window or marking record number, else 0
    long lItemId;
    long lValueType;  // HRD_TYPE_BYTE, HRD_TYPE_LONG or HRD_TYPE_DOUBLE
    uint8_t byValue;
    long lValue;
    double dValue;
};
static_assert(sizeof(HRD_ITEM) == 64);
static_assert(offsetof(HRD_ITEM, lValueType) == 32);
static_assert(offsetof(HRD_ITEM, byValue) == 40);
static_assert(offsetof(HRD_ITEM, lValue) == 48);
static_assert(offsetof(HRD_ITEM, dValue) == 56);

enum : long { HRD_ITEM_COUNT = 384 };

// The store of libkvdtr2: keys fixed at build time, values written only by
// SetHrdInfo after a valid load and never cleared.
extern std::array<HRD_ITEM, HRD_ITEM_COUNT> g_HrdInfo;

class CScannerInfo {
public:
    explicit CScannerInfo(long model);
    virtual ~CScannerInfo();

    bool GetHrdInfo(const char *path);
    // Note the orders: item id before index here, index before item id in
    // SetScannerInfo.
    bool GetScannerInfo(void *out, long category, long subId, long itemId, long index);
    bool SetScannerInfo(void *value, long category, long subId, long index, long itemId);

    void SetHrdInfo();
    void SetTransmisiveInfo();
    void SetMarkingInfo();
    void SetDetectHolderPattern();
    void SetStripHolderInfo();
    void SetMountHolderInfo();
    void SetBrownieHolderInfo();
    void Set4x5HolderInfo();
    void SetHolderInfoEx(HOLDER_INFO_EX holder, long subId);

    bool IsHrdInfoValid(DTR_INFO info);
    bool IsHolderExValid(HOLDER_INFO_EX holder);
    bool IsHolderMarkingInfoValid(HOLDER_MARKING_INFO marking);
    bool IsMarkingInfoValid(MARKING_INFO mark);
    bool IsTipThreValid(TIP_THRE tips);
    bool IsTipSetValid(TIP_SET tip);
    bool IsRectValid(MYRECT rect);
    bool IsRotationValid(long rotation);
    bool IsBoolValid(short flag);
    bool IsRangeValid(long value, long min, long max);
    bool IsRangeValid(double value, double min, double max);
    bool IsLessThanZero(double value);

protected:
    long m_lModel;
};

#endif
