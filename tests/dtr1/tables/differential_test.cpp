// The same parameter items both ways: each built-in table of libkvdtr is
// written into a hardware-data file, which libkvdtr2's reader validates and
// spreads into its parameter store. Every item the store holds then
// answers the table's value; the items only the built-in tables carry are
// the keys the store lacks, and they alone differ.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>

#include "BuiltInTables.h"
#include "CScannerInfo.h"
#include "HrdFileBuilder.h"

namespace {

using namespace HrdLayout;

using Key = std::tuple<long, long, long, long>;  // category, sub id, item, index

// Collects the keys of g_HrdInfo, the store itself, so Differential learns which items the store
// can answer from the store and not from a list kept here.
std::set<Key> StoreKeys() {
    std::set<Key> keys;
    for (const HRD_ITEM &i : g_HrdInfo) keys.insert({i.lCategory, i.lSubId, i.lItemId, i.lIndex});
    return keys;
}

// Put settles sub ids 3 and 8 before it asks for a block, so among the holders 4 to 7 the default
// serves holder 7.
size_t HolderBlock(long sub) {
    switch (sub) {
    case 4: return kStripHolder;
    case 5: return kMountHolder;
    case 6: return kBrownieHolder;
    default: return kHolder4x5;
    }
}

// Rounds to the nearest hundredth instead of cutting off: 4.0815 mm becomes 408, read back as
// 4.08. The result is unsigned, so a negative length would wrap; the signed offsets 3108 and 3109
// have no place in the file, and Put returns false for them before converting.
uint32_t Hundredths(double mm) { return static_cast<uint32_t>(std::lround(mm * 100)); }

// Writes one item at its place in the file; false when the file has no
// place for it.
bool Put(HrdFileBuilder &file, const HRD_ITEM &i) {
    // Returns true so that a call site can write and report success in one return statement.
    // Doubles go in as hundredths, other numbers unchanged.
    const auto number = [&](size_t offset) {
        if (i.lValueType == HRD_TYPE_DOUBLE)
            file.Number(offset, Hundredths(i.dValue));
        else
            file.Number(offset, static_cast<uint32_t>(i.lValue));
        return true;
    };
    const auto flag = [&](size_t offset) {
        file.Flag(offset, i.byValue);
        return true;
    };
    const long item = i.lItemId, index = i.lIndex;
    if (i.lCategory == 1) {
        if (i.lSubId == 4 && item == 4000 && index == 0) return flag(kFrameOrder);
        if (i.lSubId == 5 && item == 4000 && index == 0) return flag(kMountFrameOrder);
        if (i.lSubId == 5 && item == 4001 && index == 0) return number(kMountOrientation);
        return false;
    }
    if (i.lCategory == 2) {
        if (item == 2000 && index == 0) return flag(kMarking);
        // Ten consecutive items, 8 bytes apart: 2001 lies at the start of the block and 2010 at
        // +72.
        if (item >= 2001 && item <= 2010 && index == 0) return number(kHolderMarking + 8 * (item - 2001));
        // This check must precede the record offset: a negative index would wrap in the size_t
        // arithmetic, and an index above 3 would point past the four records.
        if (index < 0 || index > 3) return false;
        const size_t record = kHolderMarking + kMarkingRecords + kMarkingRecordSize * index;
        if (item == 2011) return number(record + kMarkUnit);
        if (item == 2012) return flag(record + kMarkFlag1);
        if (item == 2017) return flag(record + kMarkFlag2);
        if (item == 2022) return flag(record + kMarkFlag3);
        if (item >= 2013 && item <= 2016) return number(record + kMarkRect1 + 8 * (item - 2013));
        // Items 2018 to 2021 and 2023 to 2026 share the second rectangle of a record. Records 0 to
        // 2 use it under the first ids, record 3 under the second, so 2019[1] and 2024[3] both
        // land at kMarkRect2 + 8 of their own record.
        if (item >= 2018 && item <= 2021 && index < 3) return number(record + kMarkRect2 + 8 * (item - 2018));
        if (item >= 2023 && item <= 2026 && index == 3) return number(record + kMarkRect2 + 8 * (item - 2023));
        return false;
    }
    if (i.lSubId == 3) {
        // The ids skip 3004 to 3007, so the place comes from the position in this list and not
        // from the id: 3008 is entry 3 and goes to kDetectHolder + 24.
        static const long kItems[7] = {3001, 3002, 3003, 3008, 3009, 3010, 3011};
        if (index != 0) return false;
        if (item == 3000) return flag(kDetectHolderFlag);
        for (size_t k = 0; k < 7; ++k)
            if (kItems[k] == item) return number(kDetectHolder + 8 * k);
        return false;
    }
    // The && chain writes only when index and id are both in range; otherwise number is not called
    // and the result is false.
    if (i.lSubId == 8) return index == 0 && item >= 3200 && item <= 3203 && number(kHolderCode + 8 * (item - 3200));
    const size_t block = HolderBlock(i.lSubId);
    // Only the strip and brownie holders have a place for their orientation here; the mount's
    // orientation is item 4001 of category 1.
    if (item == 3101 && index == 0) {
        if (i.lSubId == 4) return flag(kStripOrientation);
        if (i.lSubId == 6) return flag(kBrownieOrientation);
        return false;
    }
    // Paired items interleave in 16-byte entries, the second of the pair at +8, so 3118[2] goes to
    // kHPresets + 40. The center holes are single 8-byte values, so 3122[2] goes to
    // kHColCenterHole + 16.
    if (index >= 0 && index < 8) {
        switch (item) {
        case 3117: return number(block + kHPresets + 16 * index);
        case 3118: return number(block + kHPresets + 16 * index + 8);
        case 3120: return number(block + kHColWin + 16 * index);
        case 3121: return number(block + kHColWin + 16 * index + 8);
        case 3124: return number(block + kHRowWin + 16 * index);
        case 3125: return number(block + kHRowWin + 16 * index + 8);
        case 3122: return number(block + kHColCenterHole + 8 * index);
        case 3126: return number(block + kHRowCenterHole + 8 * index);
        }
    }
    // Everything below has one place per holder. A size or margin of window 1 or later ends here
    // with false, in line with OnlyBuiltIn.
    if (index != 0) return false;
    switch (item) {
    case 3100: return number(block + kHWindowCount);
    case 3116: return number(block + kHPresetCount);
    case 3106: return number(block + kHDetectWidth);
    case 3107: return number(block + kHDetectHeight);
    case 3119: return number(block + kHColCount);
    case 3123: return number(block + kHRowCount);
    case 3127: return flag(block + kHCenterFlag);
    case 3110: return number(block + kHWindowWidth);
    case 3111: return number(block + kHWindowHeight);
    case 3113: return number(block + kHMargin + kMarginTop);
    case 3115: return number(block + kHMargin + kMarginBottom);
    case 3112: return number(block + kHMargin + kMarginLeft);
    case 3114: return number(block + kHMargin + kMarginRight);
    default: return false;
    }
}

// The keys the store lacks: the film-code items, the strip items 4002 and
// 4003, every holder's hole areas and window offsets of the per-window
// path, and per-window sizes and margins beyond window 0.
bool OnlyBuiltIn(const HRD_ITEM &i) {
    const long item = i.lItemId;
    if (i.lCategory == 1) return item == 1000 || item == 1001 || item == 4002 || item == 4003;
    if (i.lCategory != 3 || i.lSubId < 4 || i.lSubId > 7) return false;
    // These have no key in the store at any index, window 0 included, while the sizes and margins
    // below lack one only from window 1 on.
    if ((item >= 3102 && item <= 3105) || item == 3108 || item == 3109) return true;
    return i.lIndex > 0 && (item == 3106 || item == 3107 || (item >= 3110 && item <= 3115));
}

// Fills the file from the model's table, loads it, then reads every table item back through the
// store. The first loop also checks that three separate descriptions agree on each item: the
// store's keys, OnlyBuiltIn and the places known to Put.
void Differential(long model) {
    const BUILTIN_INFO_TABLE table = GetBuiltInInfoTable(model);
    const std::set<Key> store = StoreKeys();
    HrdFileBuilder file;
    for (size_t k = 0; k < table.nCount; ++k) {
        const HRD_ITEM &i = table.pItems[k];
        const bool held = store.count({i.lCategory, i.lSubId, i.lItemId, i.lIndex}) == 1;
        SCOPED_TRACE(testing::Message() << i.lCategory << "," << i.lSubId << " item " << i.lItemId << "[" << i.lIndex
                                        << "]");
        EXPECT_EQ(held, !OnlyBuiltIn(i));
        // Put is called for its effect too: this line is what fills the file.
        EXPECT_EQ(Put(file, i), held) << "the file's place and the store's key disagree";
    }
    // Model 82's slide-mount mask 3 is no code a file may carry: such a file
    // is refused whole, so the mask goes as 0.
    if (model == 82) {
        HrdTempDir refusedDir;
        CScannerInfo probe(model);
        EXPECT_FALSE(probe.GetHrdInfo(file.WriteTo(refusedDir.File("mask.dti")).c_str()));
        EXPECT_EQ(g_LastHrdFileError, 2);
        // Overwrites the slot of item 3201, the second holder code, in the same builder, so the
        // file loaded below differs from the refused one in this value alone.
        file.Number(kHolderCode + 8, 0);
    }
    HrdTempDir dir;
    CScannerInfo loaded(model);
    // Stops here on failure, because comparing items after a refused load would only bury the
    // cause under further failures.
    ASSERT_TRUE(loaded.GetHrdInfo(file.WriteTo(dir.File("model.dti")).c_str())) << "the file is not valid";
    for (size_t k = 0; k < table.nCount; ++k) {
        const HRD_ITEM &i = table.pItems[k];
        SCOPED_TRACE(testing::Message() << i.lCategory << "," << i.lSubId << " item " << i.lItemId << "[" << i.lIndex
                                        << "]");
        // Eight bytes hold the widest value type; GetScannerInfo writes raw bytes, which are
        // copied out below according to the item's type.
        unsigned char out[8] = {};
        const bool found = loaded.GetScannerInfo(out, i.lCategory, i.lSubId, i.lItemId, i.lIndex);
        if (OnlyBuiltIn(i)) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        // The file carries 0 here in place of the table's 3, so only the presence of the item is
        // checked.
        if (model == 82 && i.lSubId == 8 && i.lItemId == 3201) continue;
        if (i.lValueType == HRD_TYPE_BYTE) {
            EXPECT_EQ(out[0], i.byValue);
        } else if (i.lValueType == HRD_TYPE_LONG) {
            long v;
            std::memcpy(&v, out, sizeof v);
            EXPECT_EQ(v, i.lValue);
        } else {
            // The file carries hundredths of a millimetre.
            double v;
            std::memcpy(&v, out, sizeof v);
            // Rounding to a hundredth moves a value by at most half of one, hence 0.005; 4.0815
            // comes back as 4.08, off by 0.0015.
            EXPECT_NEAR(v, i.dValue, 0.005);
        }
    }
}

class BothLibrariesParameters : public testing::TestWithParam<long> {};

TEST_P(BothLibrariesParameters, AgreeOnEveryItemTheStoreHolds) { Differential(GetParam()); }

// Models 93 and 117 read the same tables as 91 and 115, so listing them would only repeat items.
// The name generator keeps to letters, digits and underscores, as GoogleTest requires, giving
// names such as model_82.
INSTANTIATE_TEST_SUITE_P(FirstGenerationModels, BothLibrariesParameters,
                         testing::Values(82, 84, 91, 95, 97, 99, 102, 104, 113, 115),
                         [](const testing::TestParamInfo<long> &p) { return "model_" + std::to_string(p.param); });

}  // namespace
