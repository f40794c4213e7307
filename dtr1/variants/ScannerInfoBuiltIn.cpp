// ScannerInfoBuiltIn.cpp - libkvdtr's parameter store: keyed reads over the
// built-in item table of the object's model, in place of a hardware-data
// file. The library has no load step and no store that a model switch
// changes.
//
// Entry points: CScannerInfo::CScannerInfo, ~CScannerInfo, GetScannerInfo.

#include <cstring>

#include "BuiltInTables.h"
#include "CScannerInfo.h"

CScannerInfo::CScannerInfo(long model) : m_lModel(model) {}

CScannerInfo::~CScannerInfo() = default;

// The first entry in table order whose key matches; its value is copied by
// its type. A null out is refused rather than written through.
bool CScannerInfo::GetScannerInfo(void *out, long category, long subId, long itemId, long index) {
    const BUILTIN_INFO_TABLE table = GetBuiltInInfoTable(m_lModel);
    for (size_t k = 0; k < table.nCount; ++k) {
        const HRD_ITEM &item = table.pItems[k];
        if (item.lCategory != category || item.lSubId != subId || item.lIndex != index || item.lItemId != itemId)
            continue;
        if (!out) return false;
        switch (item.lValueType) {
        case HRD_TYPE_BYTE:
            std::memcpy(out, &item.byValue, sizeof item.byValue);
            return true;
        case HRD_TYPE_LONG:
            std::memcpy(out, &item.lValue, sizeof item.lValue);
            return true;
        case HRD_TYPE_DOUBLE:
            std::memcpy(out, &item.dValue, sizeof item.dValue);
            return true;
        default:
            return false;
        }
    }
    return false;
}
