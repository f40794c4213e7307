// libkvdtr's built-in parameter items: which table each model reads, the
// exact key set and value type of every table, the values given with the
// models' switches, and the rules the loaded data would have to meet (file
// validation, and what the holder and marking analyses take on trust).

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "BuiltInTables.h"
#include "CScannerInfo.h"

namespace {

// (category, sub id, item id, index)
using Key = std::tuple<long, long, long, long>;

// A run of keys: items first..last at indexes lo..hi.
struct KeyRun {
    long cat, sub, first, last, lo, hi;
};

std::multiset<Key> Expand(std::initializer_list<KeyRun> runs) {
    std::multiset<Key> keys;
    for (const KeyRun &r : runs)
        for (long item = r.first; item <= r.last; ++item)
            for (long index = r.lo; index <= r.hi; ++index) keys.insert({r.cat, r.sub, item, index});
    return keys;
}

std::multiset<Key> KeysOf(const BUILTIN_INFO_TABLE &t) {
    std::multiset<Key> keys;
    for (size_t k = 0; k < t.nCount; ++k)
        keys.insert({t.pItems[k].lCategory, t.pItems[k].lSubId, t.pItems[k].lItemId, t.pItems[k].lIndex});
    return keys;
}

// The value type every item has: the store's key types, plus those of the
// keys only the built-in tables hold.
long TypeOf(long cat, long sub, long item) {
    if (cat == 1) return (item == 1001) ? HRD_TYPE_DOUBLE : (item == 4001 || item == 4002) ? HRD_TYPE_LONG : HRD_TYPE_BYTE;
    if (cat == 2) return (item == 2000 || item == 2012 || item == 2017 || item == 2022) ? HRD_TYPE_BYTE : HRD_TYPE_LONG;
    if (sub == 3) return item == 3000 ? HRD_TYPE_BYTE : HRD_TYPE_DOUBLE;
    if (sub == 8) return HRD_TYPE_LONG;
    switch (item) {
    case 3100: case 3116: case 3119: case 3123: case 3120: case 3122: case 3124: case 3126: return HRD_TYPE_LONG;
    case 3101: case 3127: return HRD_TYPE_BYTE;
    default: return HRD_TYPE_DOUBLE;
    }
}

// The marking block, holder pattern and masks shared by the tables of
// models 91 to 117.
const std::initializer_list<KeyRun> kMarking2 = {
    {2, 2, 2000, 2006, 0, 0}, {2, 2, 2010, 2010, 0, 0}, {2, 2, 2011, 2022, 0, 1}};
const KeyRun kPattern1{3, 3, 3000, 3003, 0, 0}, kPattern2{3, 3, 3008, 3011, 0, 0};

std::multiset<Key> Join(std::initializer_list<std::multiset<Key>> parts) {
    std::multiset<Key> all;
    for (const auto &p : parts) all.insert(p.begin(), p.end());
    return all;
}

struct TableCase {
    const char *name;
    long model;
    size_t count;
    std::multiset<Key> keys;
};

std::vector<TableCase> TableCases() {
    const auto marking2 = Expand(kMarking2);
    const auto marking1 = Expand({{2, 2, 2000, 2006, 0, 0}, {2, 2, 2010, 2010, 0, 0}, {2, 2, 2011, 2022, 0, 0}});
    const auto pattern = Expand({kPattern1, kPattern2});
    const auto mount4 = Expand({{3, 5, 3100, 3100, 0, 0}, {3, 5, 3102, 3103, 0, 3}, {3, 5, 3106, 3115, 0, 3}});
    const auto strip = Expand({{3, 4, 3101, 3101, 0, 0}});
    auto gridStrip = Expand({{3, 4, 3100, 3101, 0, 0}, {3, 4, 3106, 3107, 0, 0}, {3, 4, 3110, 3121, 0, 0},
                             {3, 4, 3123, 3125, 0, 0}});
    auto gridMount = [](long hi) {
        return Expand({{3, 5, 3100, 3100, 0, 0}, {3, 5, 3106, 3107, 0, 0}, {3, 5, 3110, 3116, 0, 0},
                       {3, 5, 3119, 3121, 0, 0}, {3, 5, 3123, 3123, 0, 0}, {3, 5, 3117, 3118, 0, hi},
                       {3, 5, 3124, 3125, 0, hi}});
    };
    const auto grid12 = Join({Expand({{1, 4, 4000, 4000, 0, 0}, {1, 5, 4000, 4001, 0, 0}}), marking2, pattern,
                              gridStrip, gridMount(3), Expand({{3, 8, 3200, 3201, 0, 0}})});
    return {
        {"HOV11", 82, 109,
         Join({Expand({{1, 1, 1000, 1001, 0, 0}, {2, 2, 2000, 2010, 0, 0}, {2, 2, 2011, 2017, 0, 3},
                       {2, 2, 2022, 2022, 0, 3}, {2, 2, 2018, 2021, 0, 2}, {2, 2, 2023, 2026, 3, 3}}),
               pattern, strip,
               Expand({{3, 5, 3100, 3100, 0, 0}, {3, 5, 3102, 3103, 0, 2}, {3, 5, 3106, 3115, 0, 2},
                       {3, 8, 3200, 3201, 0, 0}})})},
        {"HOV22", 84, 106,
         Join({Expand({{1, 1, 1000, 1000, 0, 0}}), marking1, pattern, strip,
               Expand({{3, 5, 3100, 3100, 0, 0}, {3, 5, 3102, 3115, 0, 3}, {3, 6, 3100, 3115, 0, 0},
                       {3, 8, 3200, 3202, 0, 0}})})},
        {"HOV41", 91, 96,
         Join({Expand({{1, 4, 4000, 4000, 0, 0}, {1, 4, 4002, 4002, 0, 0}, {1, 5, 4000, 4001, 0, 0}}), marking2,
               pattern, strip, mount4, Expand({{3, 8, 3200, 3201, 0, 0}})})},
        {"HOV51", 95, 97,
         Join({Expand({{1, 4, 4000, 4000, 0, 0}, {1, 4, 4002, 4003, 0, 0}, {1, 5, 4000, 4001, 0, 0}}), marking2,
               pattern, strip, mount4, Expand({{3, 8, 3200, 3201, 0, 0}})})},
        {"HOV53", 97, 94,
         Join({Expand({{1, 4, 4000, 4000, 0, 0}, {1, 4, 4002, 4002, 0, 0}, {1, 5, 4000, 4000, 0, 0}}), marking2,
               pattern, strip, mount4, Expand({{3, 8, 3201, 3201, 0, 0}})})},
        {"HOV23", 99, 237,
         Join({marking1, pattern, strip,
               Expand({{3, 5, 3100, 3100, 0, 0}, {3, 5, 3102, 3103, 0, 11}, {3, 5, 3106, 3115, 0, 11},
                       {3, 6, 3100, 3101, 0, 0}, {3, 6, 3102, 3115, 0, 1}, {3, 7, 3100, 3100, 0, 0},
                       {3, 7, 3102, 3115, 0, 1}, {3, 8, 3200, 3203, 0, 0}})})},
        {"HOV12", 102, 94, grid12},
        {"HOV13", 104, 83,
         Join({Expand({{1, 4, 4000, 4000, 0, 0}, {1, 4, 4002, 4003, 0, 0}, {1, 5, 4000, 4001, 0, 0}}), marking2,
               pattern,
               Expand({{3, 4, 3100, 3101, 0, 0}, {3, 4, 3110, 3116, 0, 0}, {3, 4, 3119, 3121, 0, 0},
                       {3, 4, 3123, 3125, 0, 0}}),
               gridMount(1), Expand({{3, 8, 3201, 3201, 0, 0}})})},
        {"HOV52", 113, 94, grid12},
        {"HOV54", 115, 94, grid12},
        {"Default", 5, 3, Expand({{1, 1, 1000, 1000, 0, 0}, {2, 2, 2000, 2000, 0, 0}, {3, 3, 3000, 3000, 0, 0}})},
    };
}

TEST(BuiltInInfoTables, EveryTableHoldsExactlyItsKeysOnceWithTheirTypes) {
    for (const TableCase &c : TableCases()) {
        SCOPED_TRACE(c.name);
        const BUILTIN_INFO_TABLE t = GetBuiltInInfoTable(c.model);
        EXPECT_EQ(t.nCount, c.count);
        EXPECT_EQ(c.keys.size(), c.count) << "the expected key runs themselves";
        const std::multiset<Key> actual = KeysOf(t);
        EXPECT_EQ(std::set<Key>(actual.begin(), actual.end()).size(), actual.size()) << "a key occurs twice";
        EXPECT_EQ(actual, c.keys);
        for (size_t k = 0; k < t.nCount; ++k) {
            const HRD_ITEM &i = t.pItems[k];
            EXPECT_EQ(i.lValueType, TypeOf(i.lCategory, i.lSubId, i.lItemId))
                << i.lCategory << "," << i.lSubId << " item " << i.lItemId << "[" << i.lIndex << "]";
        }
    }
}

TEST(BuiltInInfoTables, EachModelIdReadsItsTable) {
    const struct {
        long model;
        const HRD_ITEM *table;
    } cases[] = {
        {82, g_HOV11Info},  {84, g_HOV22Info},  {91, g_HOV41Info},   {93, g_HOV41Info},     {95, g_HOV51Info},
        {97, g_HOV53Info},  {99, g_HOV23Info},  {102, g_HOV12Info},  {104, g_HOV13Info},    {113, g_HOV52Info},
        {115, g_HOV54Info}, {117, g_HOV54Info}, {0, g_DefaultInfo},  {5, g_DefaultInfo},    {83, g_DefaultInfo},
        {92, g_DefaultInfo}, {116, g_DefaultInfo}, {148, g_DefaultInfo}, {149, g_DefaultInfo}, {-1, g_DefaultInfo},
        {LONG_MIN, g_DefaultInfo}, {LONG_MAX, g_DefaultInfo},
    };
    for (const auto &c : cases) EXPECT_EQ(GetBuiltInInfoTable(c.model).pItems, c.table) << "model " << c.model;
}

// Reads a key through the store of a model into a buffer of 0xEE bytes;
// returns the value as a double, or nothing when the store answers false.
// Fails the test when more bytes change than the item's type holds.
std::optional<double> Read(long model, long cat, long sub, long item, long index) {
    unsigned char buffer[16];
    std::memset(buffer, 0xEE, sizeof buffer);
    CScannerInfo store(model);
    const bool found = store.GetScannerInfo(buffer, cat, sub, item, index);
    size_t width = 0;
    if (found) width = TypeOf(cat, sub, item) == HRD_TYPE_BYTE ? 1 : 8;
    for (size_t k = width; k < sizeof buffer; ++k)
        if (buffer[k] != 0xEE) {
            ADD_FAILURE() << "byte " << k << " written for item " << item;
            break;
        }
    if (!found) return std::nullopt;
    switch (TypeOf(cat, sub, item)) {
    case HRD_TYPE_BYTE: return buffer[0];
    case HRD_TYPE_LONG: {
        long v;
        std::memcpy(&v, buffer, sizeof v);
        return static_cast<double>(v);
    }
    default: {
        double v;
        std::memcpy(&v, buffer, sizeof v);
        return v;
    }
    }
}

constexpr double kAbsent = -99999;
const long kModels[10] = {82, 84, 91, 95, 97, 99, 102, 104, 113, 115};

// The switches and counts, model by model in the order of kModels, then the
// default table (model 5); kAbsent where a table lacks the key.
struct SwitchRow {
    long cat, sub, item;
    double values[11];
};
const SwitchRow kSwitches[] = {
    {1, 1, 1000, {1, 0, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, 0}},
    {1, 1, 1001, {61.55, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent}},
    {1, 4, 4000, {kAbsent, kAbsent, 1, 1, 1, kAbsent, 1, 1, 1, 1, kAbsent}},
    {1, 4, 4002, {kAbsent, kAbsent, 1, 1, 1, kAbsent, kAbsent, 1, kAbsent, kAbsent, kAbsent}},
    {1, 4, 4003, {kAbsent, kAbsent, kAbsent, 1, kAbsent, kAbsent, kAbsent, 1, kAbsent, kAbsent, kAbsent}},
    {1, 5, 4000, {kAbsent, kAbsent, 1, 1, 1, kAbsent, 1, 1, 1, 1, kAbsent}},
    {1, 5, 4001, {kAbsent, kAbsent, 1, 1, kAbsent, kAbsent, 1, 1, 1, 1, kAbsent}},
    {2, 2, 2000, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
    {2, 2, 2010, {4, 1, 2, 2, 2, 1, 2, 2, 2, 2, kAbsent}},
    {3, 3, 3000, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
    {3, 4, 3100, {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, 1, 1, 1, 1, kAbsent}},
    {3, 4, 3101, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, kAbsent}},
    {3, 4, 3116, {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, 1, 0, 1, 1, kAbsent}},
    {3, 4, 3119, {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, 1, 1, 1, 1, kAbsent}},
    {3, 4, 3123, {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, 1, 1, 1, 1, kAbsent}},
    {3, 5, 3100, {3, 4, 4, 4, 4, 12, 4, 2, 4, 4, kAbsent}},
    {3, 5, 3116, {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, 4, 2, 4, 4, kAbsent}},
    {3, 5, 3119, {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, 1, 1, 1, 1, kAbsent}},
    {3, 5, 3123, {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, 4, 2, 4, 4, kAbsent}},
    {3, 6, 3100, {kAbsent, 1, kAbsent, kAbsent, kAbsent, 2, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent}},
    {3, 6, 3101, {kAbsent, 1, kAbsent, kAbsent, kAbsent, 1, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent}},
    {3, 7, 3100, {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, 2, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent}},
    {3, 8, 3200, {0, 19, 19, 19, kAbsent, 19, 19, kAbsent, 19, 19, kAbsent}},
    {3, 8, 3201, {3, 67, 67, 67, 67, 67, 67, 67, 67, 67, kAbsent}},
    {3, 8, 3202, {kAbsent, 11, kAbsent, kAbsent, kAbsent, 11, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent}},
    {3, 8, 3203, {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, 83, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent}},
};

TEST(BuiltInInfoTables, SwitchesAndCountsOfEveryModel) {
    for (const SwitchRow &row : kSwitches)
        for (int m = 0; m < 11; ++m) {
            const long model = m < 10 ? kModels[m] : 5;
            SCOPED_TRACE(testing::Message() << "model " << model << " item " << row.cat << "," << row.sub << ","
                                            << row.item);
            const std::optional<double> v = Read(model, row.cat, row.sub, row.item, 0);
            if (row.values[m] == kAbsent) {
                EXPECT_FALSE(v.has_value());
                continue;
            }
            ASSERT_TRUE(v.has_value());
            EXPECT_DOUBLE_EQ(*v, row.values[m]);
        }
}

struct ValueCase {
    long model, cat, sub, item, index;
    double value;
};

TEST(BuiltInInfoTables, ListedCalibrationRows) {
    const ValueCase cases[] = {
        // holder pattern of models 91 and 93
        {91, 3, 3, 3000, 0, 1}, {93, 3, 3, 3001, 0, 4.0}, {91, 3, 3, 3002, 0, 2.0}, {91, 3, 3, 3003, 0, 2.0},
        {91, 3, 3, 3008, 0, 4.0815}, {91, 3, 3, 3009, 0, 0.0}, {91, 3, 3, 3010, 0, 23.0815}, {91, 3, 3, 3011, 0, 8.5},
        // slide-mount window 1 of models 91 and 93
        {91, 3, 5, 3102, 1, 6.0}, {91, 3, 5, 3103, 1, 63.0}, {91, 3, 5, 3106, 1, 6.0}, {91, 3, 5, 3107, 1, 6.0},
        {91, 3, 5, 3108, 1, -27.2}, {91, 3, 5, 3109, 1, 3.5}, {91, 3, 5, 3110, 1, 51.0}, {91, 3, 5, 3111, 1, 51.0},
        {91, 3, 5, 3112, 1, 4.0}, {91, 3, 5, 3113, 1, 4.0}, {91, 3, 5, 3114, 1, 4.0}, {91, 3, 5, 3115, 1, 4.0},
        // windows 2 and 3 differ from it only in 3103; window 0 in four items
        {93, 3, 5, 3103, 2, 121.0}, {93, 3, 5, 3103, 3, 179.0}, {93, 3, 5, 3102, 3, 6.0}, {93, 3, 5, 3108, 2, -27.2},
        {93, 3, 5, 3109, 3, 3.5}, {93, 3, 5, 3111, 3, 51.0}, {93, 3, 5, 3115, 2, 4.0},
        {91, 3, 5, 3102, 0, 0.0}, {91, 3, 5, 3103, 0, 0.0}, {91, 3, 5, 3108, 0, -21.2}, {91, 3, 5, 3109, 0, 8.5},
        {91, 3, 5, 3106, 0, 6.0}, {91, 3, 5, 3110, 0, 51.0}, {91, 3, 5, 3113, 0, 4.0},
        // marking record 0 of model 82
        {82, 2, 2, 2011, 0, 1}, {82, 2, 2, 2012, 0, 1}, {82, 2, 2, 2013, 0, 65}, {82, 2, 2, 2014, 0, 520},
        {82, 2, 2, 2015, 0, 103}, {82, 2, 2, 2016, 0, 552}, {82, 2, 2, 2017, 0, 1}, {82, 2, 2, 2018, 0, 267},
        {82, 2, 2, 2019, 0, 78}, {82, 2, 2, 2020, 0, 305}, {82, 2, 2, 2021, 0, 110}, {82, 2, 2, 2022, 0, 0},
        // the keyed reads of the edge cases
        {91, 1, 4, 4002, 0, 1}, {5, 1, 1, 1000, 0, 0}, {82, 1, 1, 1001, 0, 61.55},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " item " << c.item << "[" << c.index << "]");
        const std::optional<double> v = Read(c.model, c.cat, c.sub, c.item, c.index);
        ASSERT_TRUE(v.has_value());
        EXPECT_DOUBLE_EQ(*v, c.value);
    }
}

TEST(BuiltInInfoTables, AbsentKeysAnswerFalseAndLeaveTheOutputAlone) {
    const struct {
        long model, cat, sub, item, index;
    } cases[] = {
        {5, 1, 4, 4002, 0},          // a model without a table of its own
        {148, 2, 2, 2010, 0},        // a second-generation model id
        {91, 3, 5, 3102, 4},         // one window beyond the four
        {91, 3, 5, 3102, -1},        // a negative index
        {99, 3, 5, 3110, 12},        // one beyond the twelve
        {99, 3, 5, 3110, LONG_MAX},  // far beyond
        {82, 2, 2, 2018, 3},         // record 3 has no second area
        {82, 2, 2, 2023, 0},         // records 0 to 2 have no holder area
        {91, 2, 2, 0, 2013},         // index and item id swapped
        {91, 3, 4, 3100, 0},         // the per-window models have no strip windows
        {104, 3, 4, 3106, 0},        // model 104's strip holder has no hole area
        {91, 4, 5, 3100, 0},         // no category 4
        {-1, 2, 2, 2000, 1},         // a detector without a model: default table, index 0 only
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " item " << c.item << "[" << c.index << "]");
        EXPECT_FALSE(Read(c.model, c.cat, c.sub, c.item, c.index).has_value());
    }
    // A found key with nowhere to write is refused, not written through.
    CScannerInfo store(91);
    EXPECT_FALSE(store.GetScannerInfo(nullptr, 3, 3, 3000, 0));
}

// All items of one table, by key.
std::map<Key, const HRD_ITEM *> ByKey(const BUILTIN_INFO_TABLE &t) {
    std::map<Key, const HRD_ITEM *> m;
    for (size_t k = 0; k < t.nCount; ++k)
        m[{t.pItems[k].lCategory, t.pItems[k].lSubId, t.pItems[k].lItemId, t.pItems[k].lIndex}] = &t.pItems[k];
    return m;
}

double Num(const HRD_ITEM &i) {
    switch (i.lValueType) {
    case HRD_TYPE_BYTE: return i.byValue;
    case HRD_TYPE_LONG: return static_cast<double>(i.lValue);
    default: return i.dValue;
    }
}

// What a valid hardware-data file could carry: flags 0 or 1, no negative
// number, the marking levels and units in range, the holder masks 0 or the
// fixed code of their place, the mount orientation 0 or 1. The window
// offsets 3108 and 3109 are signed lengths no file carries. Model 82's
// slide-mount mask 3 is its listed value, outside the file rule.
TEST(BuiltInInfoTables, EveryValueInsideTheValidationRules) {
    const long codes[4] = {19, 67, 11, 83};
    for (const TableCase &c : TableCases()) {
        SCOPED_TRACE(c.name);
        const BUILTIN_INFO_TABLE t = GetBuiltInInfoTable(c.model);
        const auto items = ByKey(t);
        for (size_t k = 0; k < t.nCount; ++k) {
            const HRD_ITEM &i = t.pItems[k];
            SCOPED_TRACE(testing::Message() << i.lCategory << "," << i.lSubId << " item " << i.lItemId << "["
                                            << i.lIndex << "]");
            if (i.lValueType == HRD_TYPE_BYTE) {
                EXPECT_LE(i.byValue, 1);
            }
            if (i.lItemId != 3108 && i.lItemId != 3109) {
                EXPECT_GE(Num(i), 0.0);
            }
            if (i.lCategory == 2 && (i.lItemId == 2001 || i.lItemId == 2002 || i.lItemId == 2007)) {
                EXPECT_LE(i.lValue, 255);
            }
            if (i.lCategory == 1 && i.lItemId == 4001) {
                EXPECT_LE(i.lValue, 1);
            }
            if (i.lSubId == 8 && i.lCategory == 3) {
                const long code = codes[i.lItemId - 3200];
                if (c.model == 82 && i.lItemId == 3201) {
                    EXPECT_EQ(i.lValue, 3);
                } else {
                    EXPECT_TRUE(i.lValue == 0 || i.lValue == code) << i.lValue;
                }
            }
        }
        const auto count = items.find({2, 2, 2010, 0});
        if (count == items.end()) continue;
        for (long r = 0; r < count->second->lValue; ++r) {
            const auto unit = items.find({2, 2, 2011, r});
            ASSERT_NE(unit, items.end()) << "record " << r;
            EXPECT_LE(unit->second->lValue, 2) << "record " << r;
        }
    }
}

// The marking check, the per-window and the grid analyses read these items
// without testing their consistency; a table must not send them to an item
// that is missing or a hole that does not exist.
TEST(BuiltInInfoTables, HolderAndMarkingDataIsConsistent) {
    for (const TableCase &c : TableCases()) {
        SCOPED_TRACE(c.name);
        const auto items = ByKey(GetBuiltInInfoTable(c.model));
        const auto has = [&](long cat, long sub, long item, long index) {
            return items.count({cat, sub, item, index}) == 1;
        };
        const auto value = [&](long cat, long sub, long item, long index) {
            const auto it = items.find({cat, sub, item, index});
            return it == items.end() ? -1.0 : Num(*it->second);
        };
        // Marking records: every area whose flag is set has its rectangle,
        // counted from 1 and not inverted.
        const long records = static_cast<long>(value(2, 2, 2010, 0));
        for (long r = 0; r < records; ++r) {
            SCOPED_TRACE(testing::Message() << "marking record " << r);
            for (long item : {2011L, 2012L, 2017L, 2022L}) EXPECT_TRUE(has(2, 2, item, r)) << item;
            const long flags[3] = {2012, 2017, 2022}, firsts[3] = {2013, 2018, 2023};
            for (int a = 0; a < 3; ++a) {
                if (value(2, 2, flags[a], r) != 1) continue;
                const double left = value(2, 2, firsts[a], r), top = value(2, 2, firsts[a] + 1, r);
                const double right = value(2, 2, firsts[a] + 2, r), bottom = value(2, 2, firsts[a] + 3, r);
                EXPECT_GE(left, 1) << "area " << a + 1;
                EXPECT_GE(top, 1) << "area " << a + 1;
                EXPECT_LE(left, right) << "area " << a + 1;
                EXPECT_LE(top, bottom) << "area " << a + 1;
            }
        }
        for (long sub = 4; sub <= 7; ++sub) {
            SCOPED_TRACE(testing::Message() << "holder " << sub);
            if (!has(3, sub, 3100, 0)) continue;
            const long windows = static_cast<long>(value(3, sub, 3100, 0));
            EXPECT_GE(windows, 1);
            if (has(3, sub, 3116, 0)) {
                // Grid: windows by column and row, each anchored at an
                // existing hole (a count of 0 is the single hole of a strip).
                const long holes = static_cast<long>(value(3, sub, 3116, 0));
                const long cols = static_cast<long>(value(3, sub, 3119, 0));
                const long rows = static_cast<long>(value(3, sub, 3123, 0));
                EXPECT_LE(windows, cols * rows);
                EXPECT_TRUE(holes > 0 || sub == 4);
                const double usable = holes > 0 ? holes : 1;
                for (long col = 0; col < cols; ++col) {
                    EXPECT_TRUE(has(3, sub, 3121, col));
                    EXPECT_GE(value(3, sub, 3120, col), 0);
                    EXPECT_LT(value(3, sub, 3120, col), usable);
                }
                for (long row = 0; row < rows; ++row) {
                    EXPECT_TRUE(has(3, sub, 3125, row));
                    EXPECT_GE(value(3, sub, 3124, row), 0);
                    EXPECT_LT(value(3, sub, 3124, row), usable);
                }
                for (long h = 0; h < holes; ++h) EXPECT_TRUE(has(3, sub, 3117, h) && has(3, sub, 3118, h));
                if (holes > 0) {
                    EXPECT_TRUE(has(3, sub, 3106, 0) && has(3, sub, 3107, 0));
                }
                for (long item = 3110; item <= 3115; ++item) EXPECT_TRUE(has(3, sub, item, 0)) << item;
                EXPECT_GT(value(3, sub, 3110, 0), 0);
                EXPECT_GT(value(3, sub, 3111, 0), 0);
            } else if (has(3, sub, 3102, 0)) {
                // Per window: every window has its hole area and preset.
                for (long w = 0; w < windows; ++w) {
                    for (long item : {3102L, 3103L, 3106L, 3107L, 3108L, 3109L, 3110L, 3111L, 3112L, 3113L, 3114L,
                                      3115L})
                        EXPECT_TRUE(has(3, sub, item, w)) << "window " << w << " item " << item;
                    EXPECT_GT(value(3, sub, 3110, w), 0);
                    EXPECT_GT(value(3, sub, 3111, w), 0);
                }
                EXPECT_FALSE(has(3, sub, 3102, windows)) << "a window beyond the count";
            }
        }
    }
}

// Over every model id that matters and keys around every table's, the
// store answers exactly for the keys its model's table holds.
TEST(BuiltInInfoTables, LookupFindsExactlyTheTablesKeys) {
    std::vector<long> models;
    for (long id = -2; id <= 130; ++id) models.push_back(id);
    for (long id : {148L, 149L, LONG_MIN, LONG_MAX}) models.push_back(id);
    std::set<long> items;
    for (const TableCase &c : TableCases())
        for (const Key &k : c.keys) items.insert(std::get<2>(k));
    items.insert({0, 999, 3104, 3126, 3127, 4004, LONG_MIN});
    const long indexes[] = {LONG_MIN, -1, 0, 1, 2, 3, 4, 11, 12, LONG_MAX};
    for (long model : models) {
        const auto table = ByKey(GetBuiltInInfoTable(model));
        for (long cat = 0; cat <= 4; ++cat)
            for (long sub = 0; sub <= 9; ++sub)
                for (long item : items) {
                    // Only item ids of the category's own range can be found.
                    if (cat != 0 && cat != 4 && item / 1000 != cat && !(cat == 1 && item / 1000 == 4)) continue;
                    for (long index : indexes) {
                        const bool expected = table.count({cat, sub, item, index}) == 1;
                        unsigned char out[8] = {0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A};
                        CScannerInfo store(model);
                        ASSERT_EQ(store.GetScannerInfo(out, cat, sub, item, index), expected)
                            << "model " << model << " key " << cat << "," << sub << "," << item << "[" << index << "]";
                        if (!expected) {
                            for (unsigned char b : out) ASSERT_EQ(b, 0x5A);
                        }
                    }
                }
    }
}

}  // namespace
