// The parameter store: its key table, where every item of a loaded file
// lands, the content rules a file must meet (one broken rule a row), and
// hostile counts that must stay inside the record's arrays.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "CScannerInfo.h"
#include "HrdFileBuilder.h"

namespace {

using namespace HrdLayout;

// Selects the type a value is fetched with: uint8_t for Byte, long for Long and double for Per100,
// which also divides the file's number by 100.
enum Kind { Byte, Long, Per100 };

// One store key and the file field that feeds it. All four key parts are needed: item 3117, for
// example, exists under four sub ids and with eight indexes each.
struct Expect {
    long category, sub, item, index;
    size_t offset;  // where the value sits in the file
    Kind kind;
};

// Every key of the store with the file field it is loaded from, written
// from the file's layout table and the item column of each block.
std::vector<Expect> StoreMap() {
    std::vector<Expect> m;
    m.push_back({2, 2, 2000, 0, kMarking, Byte});
    // Items 2001 to 2010 follow the ten levels in file order, eight bytes apart, so item 2010 is
    // the record count at offset 72.
    for (long k = 0; k < 10; ++k) m.push_back({2, 2, 2001 + k, 0, kHolderMarking + 8 * size_t(k), Long});
    for (long i = 0; i < 4; ++i) {
        size_t rec = kHolderMarking + kMarkingRecords + kMarkingRecordSize * size_t(i);
        // The index is the record number. Item numbers do not follow the file order: the three
        // flags are 2012, 2017 and 2022, each numbered just before the four edges of its area,
        // while in the file they are found through their own offset constants.
        m.push_back({2, 2, 2011, i, rec + kMarkUnit, Long});
        m.push_back({2, 2, 2012, i, rec + kMarkFlag1, Byte});
        m.push_back({2, 2, 2017, i, rec + kMarkFlag2, Byte});
        m.push_back({2, 2, 2022, i, rec + kMarkFlag3, Byte});
        m.push_back({2, 2, 2013, i, rec + kMarkRect1 + kRectLeft, Long});
        m.push_back({2, 2, 2014, i, rec + kMarkRect1 + kRectTop, Long});
        m.push_back({2, 2, 2015, i, rec + kMarkRect1 + kRectRight, Long});
        m.push_back({2, 2, 2016, i, rec + kMarkRect1 + kRectBottom, Long});
        // Record 3's second rectangle is its holder area.
        long first = i < 3 ? 2018 : 2023;
        // The same file position feeds different items: 2018 to 2021 for records 0 to 2, and 2023
        // to 2026 for record 3. Those numbers therefore never share an index.
        m.push_back({2, 2, first, i, rec + kMarkRect2 + kRectLeft, Long});
        m.push_back({2, 2, first + 1, i, rec + kMarkRect2 + kRectTop, Long});
        m.push_back({2, 2, first + 2, i, rec + kMarkRect2 + kRectRight, Long});
        m.push_back({2, 2, first + 3, i, rec + kMarkRect2 + kRectBottom, Long});
    }
    m.push_back({3, 3, 3000, 0, kDetectHolderFlag, Byte});
    // The item numbers skip from 3003 to 3008, although the seven file numbers are contiguous, so
    // they have to be listed and cannot be computed from k.
    const long pattern[7] = {3001, 3002, 3003, 3008, 3009, 3010, 3011};
    for (size_t k = 0; k < 7; ++k) m.push_back({3, 3, pattern[k], 0, kDetectHolder + 8 * k, Per100});
    for (long k = 0; k < 4; ++k) m.push_back({3, 8, 3200 + k, 0, kHolderCode + 8 * size_t(k), Long});
    // The sub id tells the four holders apart; their item numbers are the same. Each holder gets
    // 13 single items and 8 * 8 indexed ones, 77 in all.
    const std::pair<long, size_t> holders[] = {{4, kStripHolder}, {5, kMountHolder}, {6, kBrownieHolder}, {7, kHolder4x5}};
    for (auto [sub, base] : holders) {
        m.push_back({3, sub, 3100, 0, base + kHWindowCount, Long});
        m.push_back({3, sub, 3116, 0, base + kHPresetCount, Long});
        m.push_back({3, sub, 3106, 0, base + kHDetectWidth, Per100});
        m.push_back({3, sub, 3107, 0, base + kHDetectHeight, Per100});
        m.push_back({3, sub, 3119, 0, base + kHColCount, Long});
        m.push_back({3, sub, 3123, 0, base + kHRowCount, Long});
        m.push_back({3, sub, 3127, 0, base + kHCenterFlag, Byte});
        m.push_back({3, sub, 3110, 0, base + kHWindowWidth, Per100});
        m.push_back({3, sub, 3111, 0, base + kHWindowHeight, Per100});
        m.push_back({3, sub, 3113, 0, base + kHMargin + kMarginTop, Per100});
        m.push_back({3, sub, 3115, 0, base + kHMargin + kMarginBottom, Per100});
        m.push_back({3, sub, 3112, 0, base + kHMargin + kMarginLeft, Per100});
        m.push_back({3, sub, 3114, 0, base + kHMargin + kMarginRight, Per100});
        for (long i = 0; i < 8; ++i) {
            // Each index yields eight keys. Presets and windows are pairs 16 bytes apart, centre
            // holes single numbers 8 bytes apart, so index 7 reads its preset at 112 and 120 but
            // its centre hole at 56.
            size_t s = size_t(i);
            m.push_back({3, sub, 3117, i, base + kHPresets + 16 * s, Per100});
            m.push_back({3, sub, 3118, i, base + kHPresets + 16 * s + 8, Per100});
            m.push_back({3, sub, 3120, i, base + kHColWin + 16 * s, Long});
            m.push_back({3, sub, 3121, i, base + kHColWin + 16 * s + 8, Per100});
            m.push_back({3, sub, 3124, i, base + kHRowWin + 16 * s, Long});
            m.push_back({3, sub, 3125, i, base + kHRowWin + 16 * s + 8, Per100});
            m.push_back({3, sub, 3122, i, base + kHColCenterHole + 8 * s, Long});
            m.push_back({3, sub, 3126, i, base + kHRowCenterHole + 8 * s, Long});
        }
    }
    // Two holders, sub ids 4 and 6, have this extra item, which brings their groups to 78 keys
    // against 77 for sub ids 5 and 7.
    m.push_back({3, 4, 3101, 0, kStripOrientation, Byte});
    m.push_back({1, 4, 4000, 0, kFrameOrder, Byte});
    m.push_back({1, 5, 4000, 0, kMountFrameOrder, Byte});
    m.push_back({1, 5, 4001, 0, kMountOrientation, Long});
    m.push_back({3, 6, 3101, 0, kBrownieOrientation, Byte});
    return m;
}

// A valid file with a distinct value in every field the store takes. Flag j
// of the map is set when bit `pass` of j + 1 is. Values that the rules
// limit are set inside their limits.
struct StoreFile {
    HrdFileBuilder file;
    // What the store is expected to hold, keyed by file offset. It is kept in step by Num; an edit
    // made directly on the builder does not reach it.
    std::map<size_t, uint32_t> raw;
    std::map<size_t, uint8_t> flag;

    // The pass chooses which flags are set and the salt shifts the numbers, so two files can be
    // told apart by their values. Fields without a store key keep whatever the builder gives them.
    explicit StoreFile(int pass, uint32_t salt = 0) {
        size_t j = 0;
        for (const Expect &e : StoreMap()) {
            if (e.kind == Byte) {
                flag[e.offset] = ((j + 1) >> pass) & 1;
                // The set bit lies in the high byte, so the flag has to be judged on the whole
                // word.
                file.Flag(e.offset, flag[e.offset] ? 0x0100 : 0);
                ++j;
            } else {
                Num(e.offset, static_cast<uint32_t>(0x20000 + e.offset * 8 + pass) + salt);
            }
        }
        // The general values above are far beyond what the rules allow here, so they are replaced.
        // These levels must be at most 255; salt % 50 keeps this one between 201 and 250 for any
        // salt.
        Num(kHolderMarking + 0, 201 + salt % 50);   // 2001
        Num(kHolderMarking + 8, 202 + salt % 50);   // 2002
        Num(kHolderMarking + 48, 207 + salt % 50);  // 2007
        Num(kHolderMarking + 72, 3);                // 2010: three records in use
        // Units may be 0, 1 or 2 in records that are in use. The fourth record keeps its large
        // value on purpose: with a count of 3 it is not checked, but it is still stored and
        // compared.
        for (uint32_t i = 0; i < 3; ++i) Num(kHolderMarking + kMarkingRecords + kMarkingRecordSize * i, i);
        // Each place has its own permitted code, so the order matters: 67 is fine here in the
        // second place but is refused in the first.
        const uint32_t codes[4] = {19, 67, 11, 83};
        for (size_t k = 0; k < 4; ++k) Num(kHolderCode + 8 * k, codes[k]);
        Num(kMountOrientation, 1);
    }
    // A later call for the same offset replaces both the file's number and the expectation, which
    // is how the constructor overrides its general values. The high half is noise that the reader
    // must ignore.
    void Num(size_t offset, uint32_t value) {
        raw[offset] = value;
        file.Number(offset, value, 0x5A5A5A5Au);
    }
};

void ExpectStoreHolds(const StoreFile &f, const std::string &what) {
    // A fresh object, not the one that did the loading: the values must be visible through any
    // CScannerInfo, since the table behind them is the global g_HrdInfo.
    CScannerInfo store(149);
    for (const Expect &e : StoreMap()) {
        SCOPED_TRACE(what + ": key " + std::to_string(e.category) + "," + std::to_string(e.sub) + " " +
                     std::to_string(e.item) + "[" + std::to_string(e.index) + "]");
        if (e.kind == Byte) {
            // The starting values 0xEE and -7 occur in no test file, so a lookup that reports
            // success without writing is caught.
            uint8_t got = 0xEE;
            ASSERT_TRUE(store.GetScannerInfo(&got, e.category, e.sub, e.item, e.index));
            EXPECT_EQ(got, f.flag.at(e.offset));
        } else if (e.kind == Long) {
            long got = -7;
            ASSERT_TRUE(store.GetScannerInfo(&got, e.category, e.sub, e.item, e.index));
            // The raw number is unsigned, so it is widened to a long without a sign.
            EXPECT_EQ(got, static_cast<long>(f.raw.at(e.offset)));
        } else {
            double got = -7;
            ASSERT_TRUE(store.GetScannerInfo(&got, e.category, e.sub, e.item, e.index));
            EXPECT_DOUBLE_EQ(got, f.raw.at(e.offset) / 100.0);
        }
    }
}

TEST(ParameterStore, KeyTableGroups) {
    std::map<std::pair<long, long>, int> perGroup;
    // A set drops repeated keys, so its size equals the table's number of entries only if no key
    // occurs twice.
    std::set<std::tuple<long, long, long, long>> keys;
    for (const HRD_ITEM &item : g_HrdInfo) {
        ++perGroup[{item.lCategory, item.lSubId}];
        keys.insert({item.lCategory, item.lSubId, item.lItemId, item.lIndex});
        EXPECT_TRUE(item.lValueType >= 0 && item.lValueType <= 2);
    }
    EXPECT_EQ(keys.size(), 384u);  // no key twice
    // The counts follow from the layout: 59 is one flag, ten levels and four records of twelve
    // items; 78 is a holder's 77 items and its orientation. Together the groups make 384.
    std::map<std::pair<long, long>, int> expected = {{{2, 2}, 59}, {{3, 3}, 8},  {{3, 8}, 4},  {{3, 4}, 78}, {{3, 6}, 78},
                                                     {{3, 5}, 77}, {{3, 7}, 77}, {{1, 4}, 1},  {{1, 5}, 2}};
    EXPECT_EQ(perGroup, expected);
    // The load map names every key of the table, each once.
    std::set<std::tuple<long, long, long, long>> mapped;
    for (const Expect &e : StoreMap()) mapped.insert({e.category, e.sub, e.item, e.index});
    EXPECT_EQ(mapped, keys);
}

TEST(ParameterStore, ValueTypeDecidesHowManyBytesAreCopied) {
    CScannerInfo store(149);
    struct Row {
        long category, sub, item, index;
        size_t bytes;
    } rows[] = {{2, 2, 2000, 0, 1}, {2, 2, 2012, 3, 1}, {2, 2, 2011, 3, 8}, {3, 3, 3001, 0, 8},
                {3, 4, 3117, 7, 8}, {3, 4, 3120, 7, 8}, {3, 6, 3101, 0, 1}, {1, 5, 4001, 0, 8}};
    for (const Row &row : rows) {
        // Larger than any value, so the bytes behind it can be watched. A Byte item may touch one
        // byte and the others eight; a larger copy would overwrite whatever lies next to the
        // caller's variable.
        unsigned char out[16];
        std::memset(out, 0xEE, sizeof out);
        ASSERT_TRUE(store.GetScannerInfo(out, row.category, row.sub, row.item, row.index)) << row.item;
        // Both a zero long and a zero double consist of zero bytes, so one check fits both
        // eight-byte types as long as the store still holds zeros.
        for (size_t k = 0; k < sizeof out; ++k) EXPECT_EQ(out[k], k < row.bytes ? 0 : 0xEE) << row.item << " byte " << k;
    }
}

TEST(ParameterStore, BeforeAnyLoadEveryKeyAnswersZero) {
    CScannerInfo store(149);
    // Starts at -1 so that the zero must have been written by the lookup.
    long count = -1;
    ASSERT_TRUE(store.GetScannerInfo(&count, 3, 4, 3116, 0));
    EXPECT_EQ(count, 0);
    for (const HRD_ITEM &item : g_HrdInfo) {
        EXPECT_EQ(item.byValue, 0);
        EXPECT_EQ(item.lValue, 0);
        EXPECT_EQ(item.dValue, 0.0);
    }
}

TEST(ParameterStore, KeysTheStoreDoesNotHold) {
    CScannerInfo store(149);
    struct Key {
        long category, sub, item, index;
    };
    // Besides unknown items, the list has keys that miss in one part: index 8 is one past the
    // presets' last, index 4 one past the last marking record, -1 is below the first, and 3101
    // exists under other sub ids.
    std::vector<Key> absent = {{1, 1, 1000, 0}, {1, 1, 1001, 0}, {1, 4, 4002, 0}, {1, 4, 4003, 0},
                               {3, 5, 3101, 0}, {3, 7, 3101, 0}, {3, 4, 3117, 8}, {2, 2, 2011, 4},
                               {2, 2, 2013, -1}, {9, 9, 2000, 0}};
    for (long sub = 4; sub <= 7; ++sub)
        for (long item : {3102L, 3103L, 3104L, 3105L, 3108L, 3109L}) absent.push_back({3, sub, item, 0});
    // Record 3 has no second-area items and records 0 to 2 have no holder-area items; these two
    // loops check the exclusion from both sides.
    for (long item = 2018; item <= 2021; ++item) absent.push_back({2, 2, item, 3});
    for (long item = 2023; item <= 2026; ++item)
        for (long index = 0; index <= 2; ++index) absent.push_back({2, 2, item, index});
    for (const Key &k : absent) {
        long out = 12345;
        EXPECT_FALSE(store.GetScannerInfo(&out, k.category, k.sub, k.item, k.index)) << k.item << "[" << k.index << "]";
        // A failed lookup must leave the caller's variable alone, so a default set beforehand
        // survives.
        EXPECT_EQ(out, 12345);
    }
}

// The two methods disagree on argument order: SetScannerInfo takes index then item, GetScannerInfo
// item then index. All of them are longs, so the compiler cannot catch a swap; it shows up as a
// false result when the swapped key does not exist.
TEST(ParameterStore, SetScannerInfoTakesIndexBeforeItem) {
    CScannerInfo store(149);
    long v = 77;
    EXPECT_FALSE(store.SetScannerInfo(&v, 2, 2, 2013, 1));  // index 2013, item 1: no such key
    EXPECT_TRUE(store.SetScannerInfo(&v, 2, 2, 1, 2013));
    long got = 0;
    ASSERT_TRUE(store.GetScannerInfo(&got, 2, 2, 2013, 1));
    EXPECT_EQ(got, 77);
    EXPECT_FALSE(store.SetScannerInfo(nullptr, 2, 2, 1, 2013));
    // Item 3101 is a Byte item, so the pointer passed must refer to a single byte. The same call
    // fails for sub id 5, which has no such key.
    uint8_t flag = 1;
    EXPECT_TRUE(store.SetScannerInfo(&flag, 3, 6, 0, 3101));
    EXPECT_FALSE(store.SetScannerInfo(&flag, 3, 5, 0, 3101));
}

TEST(ParameterStore, ValidLoadSpreadsEveryItem) {
    HrdTempDir dir;
    // Five loads, so that each flag item is seen set and clear in a pattern
    // no other flag item shares.
    for (int pass = 0; pass < 5; ++pass) {
        StoreFile f(pass);
        CScannerInfo store(149);
        ASSERT_TRUE(store.GetHrdInfo(f.file.WriteTo(dir.File("store.dti")).c_str())) << "pass " << pass;
        EXPECT_EQ(g_LastHrdFileError, 0);
        // The preset counts in these files are far above 8, so all eight presets of each holder
        // are stored and can be compared.
        ExpectStoreHolds(f, "pass " + std::to_string(pass));
    }
    // Record 3's second area never reaches the second-area items.
    CScannerInfo store(149);
    long out = -9;
    EXPECT_FALSE(store.GetScannerInfo(&out, 2, 2, 2018, 3));
    EXPECT_EQ(out, -9);
}

// The count limits how many presets a load writes and is itself capped at 8 for that purpose.
// Presets beyond the count keep what the previous load left, so the store can hold presets from
// two files.
TEST(ParameterStore, PresetCountDecidesWhichPresetsAreStored) {
    HrdTempDir dir;
    CScannerInfo store(149);
    StoreFile first(0);
    // A count of 8 makes this file fill every preset, which gives the later checks a known old
    // value in each place.
    first.Num(kStripHolder + kHPresetCount, 8);
    ASSERT_TRUE(store.GetHrdInfo(first.file.WriteTo(dir.File("a.dti")).c_str()));

    struct Row {
        uint32_t count;
        uint32_t high;  // the number's ignored high half
        long stored;    // presets 0 to stored - 1 come from the new file
    } rows[] = {{3, 0, 3}, {0, 0, 0}, {12, 0, 8}, {8, 0, 8}, {0xFFFFFFFFu, 0xFFFFFFFFu, 8}, {1, 0x7FFFFFFFu, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE("count " + std::to_string(row.count));
        // Loaded again for each row, because the row before has overwritten some or all of the
        // presets.
        ASSERT_TRUE(store.GetHrdInfo(first.file.WriteTo(dir.File("a.dti")).c_str()));
        // The salt of 1000 moves the presets by 10.00 against the first file, so the source of
        // each one can be read from its value.
        StoreFile second(0, 1000);
        second.file.Number(kStripHolder + kHPresetCount, row.count, row.high);
        ASSERT_TRUE(store.GetHrdInfo(second.file.WriteTo(dir.File("b.dti")).c_str()));
        long count = 0;
        ASSERT_TRUE(store.GetScannerInfo(&count, 3, 4, 3116, 0));
        // The stored count is the file's number, not the capped one: after a count of 12 the store
        // answers 12 although eight presets exist. Code that loops over presets has to apply its
        // own limit.
        EXPECT_EQ(count, static_cast<long>(row.count));
        for (long i = 0; i < 8; ++i) {
            // With a count of 3, presets 0 to 2 come from the new file and 3 to 7 are still those
            // of the first.
            const StoreFile &from = i < row.stored ? second : first;
            double x = 0, y = 0;
            ASSERT_TRUE(store.GetScannerInfo(&x, 3, 4, 3117, i));
            ASSERT_TRUE(store.GetScannerInfo(&y, 3, 4, 3118, i));
            EXPECT_DOUBLE_EQ(x, from.raw.at(kStripHolder + kHPresets + 16 * size_t(i)) / 100.0) << "preset " << i;
            EXPECT_DOUBLE_EQ(y, from.raw.at(kStripHolder + kHPresets + 16 * size_t(i) + 8) / 100.0) << "preset " << i;
        }
    }
}

TEST(ParameterStore, RefusedFilesChangeNeitherTheStoreNorTheRecord) {
    using Edit = std::function<void(HrdFileBuilder &)>;
    const size_t mark = kHolderMarking + kMarkingRecords;
    // The unit is the field the record rule checks. Record 2 is the last one in use with the usual
    // count of 3, and record 3 is reached only when the count is larger.
    auto unit = [mark](size_t record) { return mark + kMarkingRecordSize * record + kMarkUnit; };
    // The number that opens each text is the rule being tested, and the edit is the one change to
    // an otherwise valid file. Values such as 65536 + 90 would look valid if cut to 16 bits, so
    // they show that the whole number is compared. The huge record counts show that the check
    // stops at the four records in the array.
    struct Row {
        const char *what;
        Edit edit;
        bool accepted;
    } rows[] = {
        {"1 saturation limit 100 is the largest", [](HrdFileBuilder &f) { f.Number(kSatThreshold, 100); }, true},
        {"1 saturation limit 101", [](HrdFileBuilder &f) { f.Number(kSatThreshold, 101); }, false},
        {"2 dispersion 100 is the largest", [](HrdFileBuilder &f) { f.Number(kDispersion, 100); }, true},
        {"2 dispersion 101", [](HrdFileBuilder &f) { f.Number(kDispersion, 101); }, false},
        {"3 flatbed rotation 270", [](HrdFileBuilder &f) { f.Number(kRefRotation, 270); }, true},
        {"3 flatbed rotation 45", [](HrdFileBuilder &f) { f.Number(kRefRotation, 45); }, false},
        {"3 flatbed rotation 65536 + 90", [](HrdFileBuilder &f) { f.Number(kRefRotation, 65536 + 90); }, false},
        {"4 bright level 255", [](HrdFileBuilder &f) { f.Number(kHolderMarking + 0, 255); }, true},
        {"4 bright level 256", [](HrdFileBuilder &f) { f.Number(kHolderMarking + 0, 256); }, false},
        {"4 dark level 256", [](HrdFileBuilder &f) { f.Number(kHolderMarking + 8, 256); }, false},
        {"4 holder level 65536 + 7", [](HrdFileBuilder &f) { f.Number(kHolderMarking + 48, 65536 + 7); }, false},
        {"4 unit 3 in a record in use", [unit](HrdFileBuilder &f) { f.Number(unit(2), 3); }, false},
        {"4 unit 3 beyond the records in use", [unit](HrdFileBuilder &f) { f.Number(unit(3), 3); }, true},
        {"4 count far beyond the block, fourth unit bad",
         [unit](HrdFileBuilder &f) { f.Number(kHolderMarking + 72, 0xFFFFFFFFu, 0xFFFFFFFFu).Number(unit(3), 3); },
         false},
        {"4 count far beyond the block, all four units good",
         [unit](HrdFileBuilder &f) { f.Number(kHolderMarking + 72, 0xFFFFFFFFu).Number(unit(3), 2); }, true},
        {"5 codes 19, 0, 11, 0",
         [](HrdFileBuilder &f) {
             // Zeros in the second and fourth places are accepted, so those codes may be absent.
             f.Number(kHolderCode, 19).Number(kHolderCode + 8, 0).Number(kHolderCode + 16, 11).Number(kHolderCode + 24, 0);
         },
         true},
        {"5 code 20 first", [](HrdFileBuilder &f) { f.Number(kHolderCode, 20); }, false},
        {"5 code 67 in the first place", [](HrdFileBuilder &f) { f.Number(kHolderCode, 67); }, false},
        {"5 code 65536 + 83 last", [](HrdFileBuilder &f) { f.Number(kHolderCode + 24, 65536 + 83); }, false},
        {"6 no-film threshold 256", [](HrdFileBuilder &f) { f.Number(kNoFilmThreshold, 256); }, false},
        {"6 holder threshold 256", [](HrdFileBuilder &f) { f.Number(kHolderThreshold, 256); }, false},
        {"7 strip rotation 45", [](HrdFileBuilder &f) { f.Number(kStripHolder + kHRotation, 45); }, false},
        {"8 positive film base 256", [](HrdFileBuilder &f) { f.Number(kPosiFilmBase, 256); }, false},
        {"8 negative film base 256", [](HrdFileBuilder &f) { f.Number(kNegaFilmBase, 256); }, false},
        {"9 mount rotation 91", [](HrdFileBuilder &f) { f.Number(kMountHolder + kHRotation, 91); }, false},
        {"10 mount orientation 2", [](HrdFileBuilder &f) { f.Number(kMountOrientation, 2); }, false},
        {"10 first mount threshold 256", [](HrdFileBuilder &f) { f.Number(kMountThreshold1, 256); }, false},
        {"10 second mount threshold 256", [](HrdFileBuilder &f) { f.Number(kMountThreshold2, 256); }, false},
        {"11 medium-format rotation 360", [](HrdFileBuilder &f) { f.Number(kBrownieHolder + kHRotation, 360); }, false},
        {"12 fifth film-size rotation 181", [](HrdFileBuilder &f) { f.Number(kFilmSizeRotation + 32, 181); }, false},
        {"12 film-size rotations 0, 90, 180, 270, 0",
         [](HrdFileBuilder &f) {
             // k runs to 4, where 90 * 4 = 360 wraps to 0, giving the five angles 0, 90, 180, 270
             // and 0.
             for (uint32_t k = 0; k < 5; ++k) f.Number(kFilmSizeRotation + 8 * k, (90 * k) % 360);
         },
         true},
        {"13 4x5-inch rotation 4294967295",
         [](HrdFileBuilder &f) { f.Number(kHolder4x5 + kHRotation, 0xFFFFFFFFu); }, false},
    };
    HrdTempDir dir;
    StoreFile good(1);
    std::string goodPath = good.file.WriteTo(dir.File("good.dti"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        CScannerInfo store(149);
        ASSERT_TRUE(store.GetHrdInfo(goodPath.c_str()));
        // Both snapshots are copies taken after the good load. A refused file must leave the full
        // record and the key table as they were, so the checks have to finish before anything is
        // installed.
        const DTR_INFO before = g_DTRInfo;
        const auto storeBefore = g_HrdInfo;

        // Another model's file: every stored value differs from the good
        // one, so a wrongly installed file would show.
        StoreFile other(2, 500);
        // Applied last, straight on the builder, so that it replaces the valid value written by
        // the constructor.
        row.edit(other.file);
        bool loaded = store.GetHrdInfo(other.file.WriteTo(dir.File("edited.dti")).c_str());
        EXPECT_EQ(loaded, row.accepted);
        // A file refused for its content gives the same code, 2, as one with a bad size or
        // version.
        EXPECT_EQ(g_LastHrdFileError, row.accepted ? 0 : 2);
        // An accepted file has rightly replaced the record and the store, so there is nothing left
        // to compare.
        if (row.accepted) continue;
        EXPECT_EQ(std::memcmp(&before, &g_DTRInfo, sizeof before), 0);
        // All three value members are compared for each key, whatever its type, so a write to the
        // wrong member is noticed too.
        for (size_t k = 0; k < storeBefore.size(); ++k) {
            EXPECT_EQ(g_HrdInfo[k].byValue, storeBefore[k].byValue) << k;
            EXPECT_EQ(g_HrdInfo[k].lValue, storeBefore[k].lValue) << k;
            EXPECT_EQ(g_HrdInfo[k].dValue, storeBefore[k].dValue) << k;
        }
    }
}

TEST(ParameterStore, SmallPredicates) {
    CScannerInfo v(149);
    // Both ends belong to the range, so 5 passes with an upper limit of 5.
    EXPECT_TRUE(v.IsRangeValid(5L, 0L, 5L));
    EXPECT_FALSE(v.IsRangeValid(6L, 0L, 5L));
    EXPECT_FALSE(v.IsRangeValid(3L, 5L, 0L));  // min above max refuses everything
    EXPECT_FALSE(v.IsRangeValid(0.5, 1.0, 0.0));
    EXPECT_TRUE(v.IsRangeValid(0.01, 0.0, 0.01));
    // Valid means exactly 0 or 1 here, unlike a flag in the file, where any non-zero word counts
    // as set.
    EXPECT_TRUE(v.IsBoolValid(1));
    EXPECT_FALSE(v.IsBoolValid(2));
    EXPECT_FALSE(v.IsBoolValid(-1));
    EXPECT_FALSE(v.IsRotationValid(-90));
    // 360 is refused although it is the same turn as 0; a rotation has to be given in its reduced
    // form.
    EXPECT_FALSE(v.IsRotationValid(360));
    EXPECT_TRUE(v.IsLessThanZero(-0.001));
    EXPECT_FALSE(v.IsLessThanZero(0.0));
    // A single negative member is enough to refuse a rectangle.
    EXPECT_FALSE(v.IsRectValid(MYRECT{0, 0, -1, 0}));
    EXPECT_FALSE(v.IsTipSetValid(TIP_SET{-1.0, 0, {}}));
    // A zero-filled block passes, so distances of zero are allowed and just negative ones, as in
    // the line above, are refused.
    EXPECT_TRUE(v.IsTipThreValid(TIP_THRE{}));
}

}  // namespace
