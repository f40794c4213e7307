// Scan-type markings against a parameter store filled item by item: the
// records of a unit, the three kinds of area, the counted rectangles
// (from 1, last row and column included) and every item that can be
// missing.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "FakeParameterStore.h"
#include "PreviewCanvas.h"

namespace {

// Green 230 and 20; read from the wrong byte they would be 10 and 250.
constexpr Rgb kBright{10, 230, 10}, kDark{250, 20, 250};

// A 40 x 30 grey image with a 10 x 10 bright patch at marking rectangle
// {5, 14, 5, 14} and a 10 x 10 dark one at {20, 29, 5, 14}.
PreviewCanvas MarkedImage(const Layout &layout = kLayouts[0]) {
    PreviewCanvas c(40, 30, Grey(120), layout.order, layout.padding);
    c.Fill(Rect(4, 14, 4, 14), kBright);
    c.Fill(Rect(19, 29, 4, 14), kDark);
    return c;
}

struct ImageOf {
    explicit ImageOf(PreviewCanvas &c)
        : image(static_cast<short>(c.Data().wPixelOrder), c.bytes(), c.width(), c.height(), 50, c.stride(), 0) {}
    CImageData image;
};

// Marking rectangles as the store holds them: top, bottom, left, right
// counted from 1.
struct Record {
    long unit;
    bool a1;
    MYRECT r1;
    bool a2;
    MYRECT r2;
    bool a3;
    MYRECT r3;
};

constexpr MYRECT kOnBright{5, 14, 5, 14}, kOnDark{20, 29, 5, 14}, kOnGrey{5, 14, 20, 29};

// Bright: green 200 or more; dark: 50 or less. A marking area matches with
// 80 to 100 bright and 0 to 20 dark pixels, the holder area with 90 to 100
// pixels of 50 or less.
void Store(const std::vector<Record> &records) {
    FakeStore::Clear();
    FakeStore::SetByte(2000, 0, 1);
    const long limits[] = {200, 50, 100, 80, 20, 0, 50, 100, 90};
    for (long i = 0; i < 9; ++i) FakeStore::SetLong(2001 + i, 0, limits[i]);
    FakeStore::SetLong(2010, 0, static_cast<long>(records.size()));
    for (long i = 0; i < static_cast<long>(records.size()); ++i) {
        const Record &r = records[i];
        FakeStore::SetLong(2011, i, r.unit);
        const struct {
            long flagItem;
            bool on;
            MYRECT rect;
        } areas[] = {{2012, r.a1, r.r1}, {2017, r.a2, r.r2}, {2022, r.a3, r.r3}};
        for (const auto &a : areas) {
            FakeStore::SetByte(a.flagItem, i, a.on);
            if (!a.on) continue;
            FakeStore::SetLong(a.flagItem + 1, i, a.rect.lLeft);
            FakeStore::SetLong(a.flagItem + 2, i, a.rect.lTop);
            FakeStore::SetLong(a.flagItem + 3, i, a.rect.lRight);
            FakeStore::SetLong(a.flagItem + 4, i, a.rect.lBottom);
        }
    }
}

IPCError Check(PreviewCanvas &c, long unit, bool &found) {
    ImageOf img(c);
    CScannerInfo store(149);
    CAnalysisScanTypeMarking marking;
    found = true;
    return marking.MarkingCheck(&store, &img.image, unit, &found);
}

TEST(Marking, RecordsOfTheUnitAndTheirAreas) {
    struct Case {
        const char *what;
        std::vector<Record> records;
        long unit;
        bool found;
    } const cases[] = {
        {"a bright marking", {{1, true, kOnBright, false, {}, false, {}}}, 1, true},
        {"a record of another unit", {{1, true, kOnBright, false, {}, false, {}}}, 0, false},
        {"another unit's record that would match is skipped",
         {{0, true, kOnBright, false, {}, false, {}}, {1, true, kOnGrey, false, {}, false, {}}}, 1, false},
        {"a later record of the unit",
         {{1, true, kOnGrey, false, {}, false, {}}, {1, true, kOnBright, false, {}, false, {}}}, 1, true},
        {"no area enabled", {{1, false, {}, false, {}, false, {}}}, 1, false},
        {"the second area over grey", {{1, true, kOnBright, true, kOnGrey, false, {}}}, 1, false},
        {"both areas bright", {{1, true, kOnBright, true, kOnBright, false, {}}}, 1, true},
        {"a dark patch is no bright marking", {{1, true, kOnDark, false, {}, false, {}}}, 1, false},
        {"the holder area over the dark patch", {{1, false, {}, false, {}, true, kOnDark}}, 1, true},
        {"the holder area with 90 dark pixels", {{1, false, {}, false, {}, true, {20, 28, 5, 14}}}, 1, true},
        {"the holder area with 80 dark pixels", {{1, false, {}, false, {}, true, {20, 27, 5, 14}}}, 1, false},
        {"a marking and its holder area", {{1, true, kOnBright, false, {}, true, kOnDark}}, 1, true},
        {"a marking whose holder area is grey", {{1, true, kOnBright, false, {}, true, kOnGrey}}, 1, false},
    };
    for (const Layout &layout : kLayouts) {
        for (const Case &k : cases) {
            Store(k.records);
            PreviewCanvas c = MarkedImage(layout);
            bool found = !k.found;
            EXPECT_EQ(Check(c, k.unit, found), IPC_SUCCESS) << k.what;
            EXPECT_EQ(found, k.found) << k.what << ", order " << layout.order;
        }
    }
}

TEST(Marking, CountedRectanglesStartAtOneAndIncludeTheirEnd) {
    struct Case {
        MYRECT area;
        long low, high;
        unsigned long bright, dark;
    } const cases[] = {
        {{1, 10, 1, 10}, 0, -1, 100, 0},  // the 10 x 10 pixels at the top-left corner
        {{0, 10, 0, 10}, 0, -1, 100, 0},
        {{1, 1, 1, 1}, 0, -1, 1, 0},
        {{2, 1, 1, 1}, 0, -1, 0, 0},
        {{25, 100, 35, 100}, 0, -1, 36, 0},  // rows 24 to 29, columns 34 to 39
        {{-5, -1, 1, 10}, 0, -1, 0, 0},
        {{LONG_MIN, LONG_MAX, LONG_MIN, LONG_MAX}, 0, -1, 1200, 0},
        {kOnBright, 200, 50, 100, 0},
        {kOnDark, 200, 50, 0, 100},
        {kOnBright, -1, 255, 0, 100},  // low -1 counts no bright pixel
        {kOnDark, 0, -1, 100, 0},      // high -1 no dark one
    };
    for (const Layout &layout : kLayouts) {
        PreviewCanvas c = MarkedImage(layout);
        ImageOf img(c);
        CAnalysisScanTypeMarking marking;
        for (Case k : cases) {
            unsigned long bright = 7, dark = 7;
            ASSERT_TRUE(marking.CountArea(&img.image, &k.area, k.low, k.high, &bright, &dark));
            EXPECT_EQ(bright, k.bright) << k.area.lTop << ", " << k.area.lLeft << " order " << layout.order;
            EXPECT_EQ(dark, k.dark) << k.area.lTop << ", " << k.area.lLeft << " order " << layout.order;
        }
    }
}

TEST(Marking, ImagesThatCannotBeCounted) {
    PreviewCanvas c = MarkedImage();
    CAnalysisScanTypeMarking marking;
    MYRECT area = kOnBright;
    unsigned long bright = 0, dark = 0;
    struct Case {
        const char *what;
        short type;
        void *data;
        long bytesPerLine;
    } const cases[] = {
        {"type 3", 3, c.bytes(), c.stride()},
        {"a label image", 5, c.bytes(), c.stride()},
        {"no pixels", 0, nullptr, c.stride()},
        {"rows shorter than the pixels", 0, c.bytes(), 40 * 3 - 1},
        {"rows going up", 0, c.bytes(), -c.stride()},
    };
    for (const Case &k : cases) {
        CImageData image(k.type, k.data, 40, 30, 50, k.bytesPerLine, 0);
        EXPECT_FALSE(marking.CountArea(&image, &area, 0, 0, &bright, &dark)) << k.what;
        // The check fails with 2 once a record of the unit has an area.
        Store({{1, true, kOnBright, false, {}, false, {}}});
        CScannerInfo store(149);
        bool found = true;
        EXPECT_EQ(marking.MarkingCheck(&store, &image, 1, &found), IPC_NO_MEMORY) << k.what;
        EXPECT_FALSE(found);
        EXPECT_EQ(marking.MarkingCheck(&store, &image, 2, &found), IPC_SUCCESS) << k.what;
    }
    CImageData image(0, c.bytes(), 40, 30, 50, c.stride(), 0);
    EXPECT_FALSE(marking.CountArea(nullptr, &area, 0, 0, &bright, &dark));
    EXPECT_FALSE(marking.CountArea(&image, nullptr, 0, 0, &bright, &dark));
    EXPECT_FALSE(marking.CountArea(&image, &area, 0, 0, nullptr, &dark));
    EXPECT_FALSE(marking.CountArea(&image, &area, 0, 0, &bright, nullptr));
}

TEST(Marking, EveryRequiredItemMustBeThere) {
    // One record with all three areas, so that every item is asked for.
    const std::vector<Record> full = {{1, true, kOnBright, true, kOnBright, true, kOnDark}};
    std::vector<std::pair<long, long>> required = {{2010, 0}};
    for (long item = 2001; item <= 2006; ++item) required.push_back({item, 0});
    for (long item = 2011; item <= 2026; ++item) required.push_back({item, 0});
    PreviewCanvas c = MarkedImage();
    for (const auto &[item, index] : required) {
        Store(full);
        FakeStore::Erase(item, index);
        bool found = true;
        EXPECT_EQ(Check(c, 1, found), IPC_BAD_PARAMETER) << "item " << item;
        EXPECT_FALSE(found) << "item " << item;
    }
    // The holder-area limits are optional.
    for (long item : {2007L, 2008L, 2009L}) {
        Store({{1, true, kOnBright, false, {}, false, {}}});
        FakeStore::Erase(item, 0);
        bool found = false;
        EXPECT_EQ(Check(c, 1, found), IPC_SUCCESS) << "item " << item;
        EXPECT_TRUE(found);
    }
    // A record without areas needs no rectangles.
    Store({{1, false, {}, false, {}, false, {}}});
    for (long item = 2013; item <= 2016; ++item) FakeStore::Erase(item, 0);
    bool found = true;
    EXPECT_EQ(Check(c, 1, found), IPC_SUCCESS);
    EXPECT_FALSE(found);
}

TEST(Marking, RecordCountsTheStoreCannotBack) {
    PreviewCanvas c = MarkedImage();
    struct Case {
        long count;
        IPCError result;
        bool found;
    } const cases[] = {
        {0, IPC_SUCCESS, false},
        {1, IPC_SUCCESS, true},
        {2, IPC_BAD_PARAMETER, false},       // record 1 is not in the store
        {1L << 40, IPC_BAD_PARAMETER, false},  // nor are the many after it
        {LONG_MAX, IPC_BAD_PARAMETER, false},
        {-1, IPC_BAD_PARAMETER, false},
        {LONG_MIN, IPC_BAD_PARAMETER, false},
    };
    for (const Case &k : cases) {
        Store({{1, true, kOnBright, false, {}, false, {}}});
        FakeStore::SetLong(2010, 0, k.count);
        bool found = !k.found;
        EXPECT_EQ(Check(c, 1, found), k.result) << "count " << k.count;
        EXPECT_EQ(found, k.found) << "count " << k.count;
    }
}

TEST(Marking, NullArgumentsAndRepeatedChecks) {
    Store({{1, true, kOnBright, false, {}, false, {}}});
    PreviewCanvas c = MarkedImage();
    ImageOf img(c);
    CScannerInfo store(149);
    CAnalysisScanTypeMarking marking;
    bool found = false;
    EXPECT_EQ(marking.MarkingCheck(nullptr, &img.image, 1, &found), IPC_BAD_PARAMETER);
    EXPECT_EQ(marking.MarkingCheck(&store, nullptr, 1, &found), IPC_BAD_PARAMETER);
    EXPECT_EQ(marking.MarkingCheck(&store, &img.image, 1, nullptr), IPC_BAD_PARAMETER);
    EXPECT_EQ(marking.GetMarkingInfo(nullptr), IPC_BAD_PARAMETER);
    // One object checks again and again; the leak checker sees the records
    // of every round freed.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(marking.MarkingCheck(&store, &img.image, 1, &found), IPC_SUCCESS);
        EXPECT_TRUE(found);
        EXPECT_TRUE(marking.bFound);
        EXPECT_EQ(marking.lRecordCount, 1);
    }
    EXPECT_EQ(marking.lRecordFilter, -1);
    EXPECT_FALSE(marking.bLog);
}

}  // namespace
