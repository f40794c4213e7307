// HrdItemTable.cpp - the keys of libkvdtr2's parameter store g_HrdInfo,
// expanded at build time from group rows (category, sub id, item ids, value
// type, index range); every value starts at 0.
//
// Entry point: g_HrdInfo.
//
// The build fails when the rows do not give exactly 384 distinct keys.

#include <array>
#include <initializer_list>

#include "CScannerInfo.h"

namespace {

struct GroupRow {
    long lCategory;
    long lSubId;
    long lValueType;
    long lFirstIndex;
    long lLastIndex;
    long lItems[12];  // too many items in a row fails the build
    int nItems;
};

constexpr GroupRow Row(long category, long subId, long type, long firstIndex, long lastIndex,
                       std::initializer_list<long> items) {
    GroupRow row{category, subId, type, firstIndex, lastIndex, {}, 0};
    for (long item : items) row.lItems[row.nItems++] = item;
    return row;
}

constexpr long B = HRD_TYPE_BYTE, L = HRD_TYPE_LONG, D = HRD_TYPE_DOUBLE;

// One holder's rows; the strip and medium-format holders also carry the
// orientation byte 3101.
template <typename Add>
constexpr void HolderRows(Add add, long subId, bool withOrientation) {
    add(Row(3, subId, L, 0, 0, {3100, 3116, 3119, 3123}));
    add(Row(3, subId, D, 0, 0, {3106, 3107, 3110, 3111, 3112, 3113, 3114, 3115}));
    add(Row(3, subId, D, 0, 7, {3117, 3118, 3121, 3125}));
    add(Row(3, subId, L, 0, 7, {3120, 3122, 3124, 3126}));
    if (withOrientation)
        add(Row(3, subId, B, 0, 0, {3127, 3101}));
    else
        add(Row(3, subId, B, 0, 0, {3127}));
}

template <typename Add>
constexpr void AllRows(Add add) {
    add(Row(2, 2, B, 0, 0, {2000}));
    add(Row(2, 2, L, 0, 0, {2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010}));
    add(Row(2, 2, L, 0, 3, {2011, 2013, 2014, 2015, 2016}));
    add(Row(2, 2, B, 0, 3, {2012, 2017, 2022}));
    add(Row(2, 2, L, 0, 2, {2018, 2019, 2020, 2021}));
    add(Row(2, 2, L, 3, 3, {2023, 2024, 2025, 2026}));
    add(Row(3, 3, B, 0, 0, {3000}));
    add(Row(3, 3, D, 0, 0, {3001, 3002, 3003, 3008, 3009, 3010, 3011}));
    add(Row(3, 8, L, 0, 0, {3200, 3201, 3202, 3203}));
    HolderRows(add, 4, true);
    add(Row(1, 4, B, 0, 0, {4000}));
    HolderRows(add, 5, false);
    add(Row(1, 5, B, 0, 0, {4000}));
    add(Row(1, 5, L, 0, 0, {4001}));
    HolderRows(add, 6, true);
    HolderRows(add, 7, false);
}

struct Expanded {
    std::array<HRD_ITEM, HRD_ITEM_COUNT> items{};
    long count = 0;  // keys the rows gave, even beyond the table
};

constexpr Expanded Expand() {
    Expanded out;
    AllRows([&out](const GroupRow &row) {
        for (int k = 0; k < row.nItems; ++k)
            for (long index = row.lFirstIndex; index <= row.lLastIndex; ++index) {
                if (out.count < HRD_ITEM_COUNT)
                    out.items[out.count] = HRD_ITEM{row.lCategory, row.lSubId, index, row.lItems[k], row.lValueType,
                                                    0, 0, 0.0};
                ++out.count;
            }
    });
    return out;
}

constexpr Expanded kKeys = Expand();

constexpr bool KeysDistinct() {
    for (long i = 0; i < HRD_ITEM_COUNT; ++i)
        for (long j = i + 1; j < HRD_ITEM_COUNT; ++j) {
            const HRD_ITEM &a = kKeys.items[i], &b = kKeys.items[j];
            if (a.lCategory == b.lCategory && a.lSubId == b.lSubId && a.lIndex == b.lIndex && a.lItemId == b.lItemId)
                return false;
        }
    return true;
}

static_assert(kKeys.count == HRD_ITEM_COUNT, "the group rows must give 384 keys");
static_assert(KeysDistinct(), "no key may occur twice");

}  // namespace

// Constant-initialised from the expanded rows, so the keys are in place
// before any code of the library runs.
std::array<HRD_ITEM, HRD_ITEM_COUNT> g_HrdInfo = kKeys.items;
