// ScriptedStore.cpp - the scripted parameter store: CScannerInfo's
// constructor, destructor and GetScannerInfo over a table that the tests
// fill.
//
// Entry points: CScannerInfo::CScannerInfo, ~CScannerInfo, GetScannerInfo,
// ScriptParameter, ClearParameters.

#include "ScriptedStore.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "CScannerInfo.h"

namespace {

struct Item {
    long category, sub, item, index, value;
    bool asLong;
};

std::vector<Item> &Items() {
    static std::vector<Item> items;
    return items;
}

}  // namespace

void ScriptParameter(long category, long sub, long item, long index, long value, bool asLong) {
    Items().push_back(Item{category, sub, item, index, value, asLong});
}

void ClearParameters() { Items().clear(); }

CScannerInfo::CScannerInfo(long model) : m_lModel(model) {}

CScannerInfo::~CScannerInfo() = default;

bool CScannerInfo::GetScannerInfo(void *out, long category, long subId, long itemId, long index) {
    for (const Item &i : Items()) {
        if (i.category != category || i.sub != subId || i.item != itemId || i.index != index) continue;
        if (i.asLong) {
            std::memcpy(out, &i.value, sizeof i.value);
        } else {
            const uint8_t byte = static_cast<uint8_t>(i.value);
            std::memcpy(out, &byte, 1);
        }
        return true;
    }
    return false;
}
