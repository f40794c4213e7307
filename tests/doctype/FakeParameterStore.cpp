// FakeParameterStore.cpp - CScannerInfo over the items a test set (see
// FakeParameterStore.h); bytes are copied as one byte, longs as eight, as
// the real stores copy by an item's type.
//
// Entry points: CScannerInfo::CScannerInfo, ~CScannerInfo, GetScannerInfo;
// FakeStore::Items.

#include "FakeParameterStore.h"

#include <cstring>

#include "CScannerInfo.h"

std::map<std::tuple<long, long>, FakeStore::Item> &FakeStore::Items() {
    static std::map<std::tuple<long, long>, Item> items;
    return items;
}

CScannerInfo::CScannerInfo(long model) : m_lModel(model) {}

CScannerInfo::~CScannerInfo() = default;

bool CScannerInfo::GetScannerInfo(void *out, long category, long subId, long itemId, long index) {
    if (category != 2 || subId != 2) return false;
    auto it = FakeStore::Items().find({itemId, index});
    if (it == FakeStore::Items().end()) return false;
    if (it->second.isByte) {
        const unsigned char b = static_cast<unsigned char>(it->second.value);
        std::memcpy(out, &b, 1);
    } else {
        std::memcpy(out, &it->second.value, sizeof(long));
    }
    return true;
}
