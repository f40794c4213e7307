// The document-type checks behind the IPC_* functions: the per-model and
// per-kind parameter sets, the result codes the interface turns the
// checks' codes into, and the marking check through the real parameter
// store.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CScannerInfo.h"
#include "HolderFixtures.h"
#include "IpcExports.h"

namespace {

// ---- holder areas (IPC_DetectDocumentTypeEx) ------------------------------

TEST(IpcDocumentType, HolderAreasOfEveryModel) {
    // Each variant is drawn twice, in its rectangle and below it, so the result must follow the
    // windows and not just the model.
    for (const VariantCase &v : kVariantCases) {
        for (const bool inside : {true, false}) {
            PreviewCanvas c(kHolderPreviewWidth, kHolderPreviewHeight, kBlack, 2);
            // The shift is the rectangle's height plus 10. For model 50, with rows 15 to 60, that
            // is 55, which puts the windows in rows 72 to 86, clear of the rectangle.
            DrawWindows(c, v.white, v.w, v.h, inside ? 0 : v.white.lBottom - v.white.lTop + 10);
            DETECT_DATA data = c.Data();
            int found = -1;
            // Any value but 0xFFFF will do here: the call has to overwrite it, and it reports no
            // variant index even when a holder is found.
            uint16_t index = 3;
            EXPECT_EQ(IPC_DetectDocumentTypeEx(&data, v.unit, v.model, &found, &index), IPC_SUCCESS);
            EXPECT_EQ(found, inside ? 1 : 0) << "model " << v.model << " variant " << v.index;
            EXPECT_EQ(index, 0xFFFF);
        }
    }
}

TEST(IpcDocumentType, ModelsAndUnitsWithoutAHolderTable) {
    PreviewCanvas c(kHolderPreviewWidth, kHolderPreviewHeight, kBlack);
    DETECT_DATA data = c.Data();
    int found = -1;
    uint16_t index = 0;
    // The second scan unit belongs to model 65 only.
    EXPECT_EQ(IPC_DetectDocumentTypeEx(&data, 2, 48, &found, &index), IPC_BAD_PARAMETER);
    // Model 49 has no entry: the older checks answer, unit 0 by the
    // transparency pattern this package has no resource for.
    EXPECT_EQ(IPC_DetectDocumentTypeEx(&data, 0, 49, &found, &index), IPC_NO_MEMORY);
    // Unit 1 of the same model gets a regular answer, so the missing pattern affects only unit 0.
    EXPECT_EQ(IPC_DetectDocumentTypeEx(&data, 1, 49, &found, &index), IPC_SUCCESS);
    EXPECT_EQ(found, 0);
    // A preview the checks cannot read.
    data.wPixelOrder = 7;
    // The check's code 2 for an unreadable preview comes out as IPC_BAD_PARAMETER.
    EXPECT_EQ(IPC_DetectDocumentTypeEx(&data, 0, 48, &found, &index), IPC_BAD_PARAMETER);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(IPC_DetectDocumentTypeEx(nullptr, 0, 48, &found, &index), IPC_BAD_PARAMETER);
    EXPECT_EQ(IPC_DetectDocumentTypeEx(nullptr, 2, 65, &found, &index), IPC_BAD_PARAMETER);
}

// The pattern pointer starts at a real address so that the null afterwards shows the call cleared
// it. The return value is 0 for a null record as well.
TEST(IpcDocumentType, TransparencyPatternIsNeverMadeHere) {
    TPU_INFO t{};
    double dummy = 0;
    t.pPattern = &dummy;
    EXPECT_EQ(IPC_MakeTPUInfo(&t), 0);
    EXPECT_EQ(t.pPattern, nullptr);
    EXPECT_EQ(IPC_MakeTPUInfo(nullptr), 0);
}

// ---- holder search (IPC_ContainsHolderEx, IPC_ContainsHolder) -------------

struct SetFixture {
    const char *set;
    MYRECT holder;
};
// The C holder is 200 columns wide, above the 170 that set C asks for, and spans all the columns A
// and B search. The B holder fits set D too, so finding it does not tell those two sets apart.
const SetFixture kA{"A", Rect(85, 115, 160, 260)}, kB{"B", Rect(5, 25, 160, 260)},
    kC{"C", Rect(5, 25, 100, 300)};

// Each model is tried with all three holders. Only the one that belongs to its set may be found,
// which shows which set the model was given.
TEST(IpcHolderSearch, SetsByModel) {
    struct Case {
        unsigned long model;
        const SetFixture *holder;  // null: the model has no set
    } const cases[] = {
        {29, &kA}, {35, &kA}, {31, &kB}, {39, &kB}, {33, &kC}, {41, &kC}, {37, &kB},
        {30, nullptr}, {149, nullptr},
    };
    for (const Case &k : cases) {
        for (const SetFixture *drawn : {&kA, &kB, &kC}) {
            PreviewCanvas c(360, 150, Grey(200), 1, 2);
            c.Fill(drawn->holder, kHolderTone);
            DETECT_DATA data = c.Data();
            int found = -1;
            EXPECT_EQ(IPC_ContainsHolderEx(&data, k.model, &found), IPC_SUCCESS);
            // This compares pointers: a null holder equals none of the drawn ones, so a model
            // without a set must report success with nothing found.
            EXPECT_EQ(found, k.holder == drawn ? 1 : 0) << "model " << k.model << ", holder " << drawn->set;
            // IPC_DetectDocumentType sends models 29 and 35 here whatever the unit.
            if (k.model == 29 || k.model == 35) {
                // Reset so that the second function has to write its own answer.
                found = -1;
                EXPECT_EQ(IPC_DetectDocumentType(&data, 0, k.model, &found), IPC_SUCCESS);
                EXPECT_EQ(found, k.holder == drawn ? 1 : 0);
            }
        }
    }
}

// The same crosswise test for the older function, which picks its set by a kind from 1 to 6 and
// takes the preview by value. Kinds outside that range succeed and find nothing.
TEST(IpcHolderSearch, SetsByKind) {
    struct Case {
        char kind;
        const SetFixture *holder;
    } const cases[] = {
        {1, &kB}, {2, &kA}, {3, &kC}, {4, &kA}, {5, &kB}, {6, &kB}, {0, nullptr}, {7, nullptr}, {-1, nullptr},
    };
    for (const Case &k : cases) {
        for (const SetFixture *drawn : {&kA, &kB, &kC}) {
            PreviewCanvas c(360, 150, Grey(200), 2, 1);
            c.Fill(drawn->holder, kHolderTone);
            int found = -1;
            EXPECT_EQ(IPC_ContainsHolder(k.kind, &found, c.Data()), IPC_SUCCESS);
            // The cast prints the kind as a number; a char would be printed as a control
            // character.
            EXPECT_EQ(found, k.holder == drawn ? 1 : 0) << "kind " << int(k.kind) << ", holder " << drawn->set;
        }
    }
}

TEST(IpcHolderSearch, BadArgumentsAndPreviews) {
    PreviewCanvas c(360, 150, Grey(200));
    DETECT_DATA data = c.Data();
    int found = -1;
    EXPECT_EQ(IPC_ContainsHolderEx(nullptr, 29, &found), IPC_BAD_PARAMETER);
    EXPECT_EQ(IPC_ContainsHolderEx(&data, 29, nullptr), IPC_BAD_PARAMETER);
    EXPECT_EQ(IPC_ContainsHolder(2, nullptr, data), IPC_BAD_PARAMETER);
    // Rows going up are refused. Both functions must also set found to 0 on this failure, so it is
    // put back to -1 before each call.
    data.lBytesPerLine = -data.lBytesPerLine;
    found = -1;
    EXPECT_EQ(IPC_ContainsHolderEx(&data, 29, &found), IPC_BAD_PARAMETER);
    EXPECT_EQ(found, 0);
    found = -1;
    EXPECT_EQ(IPC_ContainsHolder(2, &found, data), IPC_BAD_PARAMETER);
    EXPECT_EQ(found, 0);
}

// ---- the transparency pattern (IPC_ContainsTPUEx, IPC_ContainsTPU) ---------

// A texture of 16 x 16 independent cells of 3 x 3 pixels, drawn where the
// record says it lies, shifted by (dy, dx).
struct TpuFixture {
    std::vector<double> pattern;
    PreviewCanvas canvas{100, 100, Grey(0)};
    // Holds a raw pointer into the pattern vector above, so a copied fixture would still point at
    // the data of the one it was copied from.
    TPU_INFO tpu{};

    TpuFixture(long dy, long dx) : pattern(256) {
        // A fixed seed gives the same texture on every run, and unsigned arithmetic wraps without
        // undefined behaviour.
        uint32_t seed = 21;
        for (long i = 0; i < 16; ++i)
            for (long j = 0; j < 16; ++j) {
                seed = seed * 1103515245u + 12345u;
                // Takes the upper bits, as the low bits of such a generator repeat quickly. Levels
                // run from 30 to 225, which fits a byte and stands out from the background of 0.
                const long level = 30 + (seed >> 16) % 196;
                pattern[i * 16 + j] = double(level);
                // The 16 cells of 3 pixels cover 48 rows and columns. Unshifted they fill 20 to
                // 67, exactly rcPattern; a shift moves the drawing but leaves the record where it
                // is.
                canvas.Fill(Rect(20 + dy + 3 * i, 23 + dy + 3 * i, 20 + dx + 3 * j, 23 + dx + 3 * j),
                            Grey(uint8_t(level)));
            }
        tpu.dThreshold = 0.8;
        tpu.pPattern = pattern.data();
        tpu.lSide = 16;
        tpu.lRange = 10;
        tpu.rcPattern = Rect(20, 68, 20, 68);
    }
};

TEST(IpcTransparencyPattern, FoundBadAndOutOfMemory) {
    // Both shifts are one cell in each direction, but only down and right is found; down and left
    // is not. Both functions must agree on that.
    for (const auto &[dy, dx, expected] : {std::tuple{3L, 3L, 1}, {3L, -3L, 0}}) {
        TpuFixture f(dy, dx);
        DETECT_DATA data = f.canvas.Data();
        int found = -1;
        EXPECT_EQ(IPC_ContainsTPUEx(&data, &f.tpu, &found), IPC_SUCCESS);
        EXPECT_EQ(found, expected) << dy << ", " << dx;
        found = -1;
        EXPECT_EQ(IPC_ContainsTPU(&found, data, f.tpu), IPC_SUCCESS);
        EXPECT_EQ(found, expected);
    }
    TpuFixture f(0, 0);
    DETECT_DATA data = f.canvas.Data();
    int found = -1;
    TPU_INFO bad = f.tpu;
    bad.lSide = 4;
    EXPECT_EQ(IPC_ContainsTPUEx(&data, &bad, &found), IPC_BAD_PARAMETER);
    EXPECT_EQ(found, 0);
    bad = f.tpu;
    // A grid of this side has 2^44 cells, or 2^47 bytes as doubles, and must end in IPC_NO_MEMORY.
    // The pattern still has just 256 values, so it must not be read to that size.
    bad.lSide = 1L << 22;
    bad.rcPattern = Rect(0, 1L << 22, 0, 1L << 22);
    EXPECT_EQ(IPC_ContainsTPUEx(&data, &bad, &found), IPC_NO_MEMORY);
    EXPECT_EQ(IPC_ContainsTPUEx(nullptr, &f.tpu, &found), IPC_BAD_PARAMETER);
    EXPECT_EQ(IPC_ContainsTPUEx(&data, nullptr, &found), IPC_BAD_PARAMETER);
    EXPECT_EQ(IPC_ContainsTPUEx(&data, &f.tpu, nullptr), IPC_BAD_PARAMETER);
}

// ---- scan-type markings through the parameter store -----------------------

void Put(long item, long index, long value) {
    // The store object lives only for this write, yet the later IPC call sees the value. Settings
    // therefore outlast a test, and each test has to write what it depends on.
    CScannerInfo store(149);
    // The index comes before the item here, the reverse of this helper's own parameters. A failed
    // ASSERT leaves only the helper; the calling test goes on.
    ASSERT_TRUE(store.SetScannerInfo(&value, 2, 2, index, item)) << item << "/" << index;
}
// Flags are single bytes in the store, so they need the address of a byte and not of a long.
void PutFlag(long item, long index, uint8_t value) {
    CScannerInfo store(149);
    ASSERT_TRUE(store.SetScannerInfo(&value, 2, 2, index, item)) << item << "/" << index;
}

// Marking levels: bright from 200, 80 to 100 bright and 0 to 20 dark pixels
// per area; holder area 90 to 100 pixels at 50 or below.
void StoreMarkingLimits(long count) {
    PutFlag(2000, 0, 1);
    // Stored as items 2001 to 2010: bright level, dark level, most and fewest bright pixels, most
    // and fewest dark pixels, holder level, most and fewest holder pixels, and the number of
    // records.
    const long limits[] = {200, 50, 100, 80, 20, 0, 50, 100, 90, count};
    for (long i = 0; i < 10; ++i) Put(2001 + i, 0, limits[i]);
}

// A 10 x 10 bright patch at marking rectangle {5, 14, 5, 14} and a dark one
// at {20, 29, 5, 14} of a 40 x 30 grey preview.
PreviewCanvas MarkedPreview() {
    PreviewCanvas c(40, 30, Grey(120), 2, 3);
    // Marking rectangles count from 1 and include their last row and column, while Rect counts
    // from 0 and excludes it: 5 to 14 becomes 4 to 14, 100 pixels, the top of the 80 to 100 range.
    // Red and blue are the reverse of green in both patches, so only the green level makes the
    // first bright and the second dark.
    c.Fill(Rect(4, 14, 4, 14), Rgb{10, 230, 10});
    c.Fill(Rect(19, 29, 4, 14), Rgb{250, 20, 250});
    return c;
}

// Takes a rectangle in MYRECT order, top, bottom, left, right, and stores it as left, top, right,
// bottom in the four items after the flag.
void StoreArea(long flagItem, long index, MYRECT r) {
    PutFlag(flagItem, index, 1);
    Put(flagItem + 1, index, r.lLeft);
    Put(flagItem + 2, index, r.lTop);
    Put(flagItem + 3, index, r.lRight);
    Put(flagItem + 4, index, r.lBottom);
}

TEST(IpcMarking, ABrightMarkingOfTheUnit) {
    StoreMarkingLimits(1);
    // Gives record 0 to unit 1, so the same preview must match for unit 1 and not for unit 0
    // below.
    Put(2011, 0, 1);
    StoreArea(2012, 0, {5, 14, 5, 14});
    PreviewCanvas c = MarkedPreview();
    DETECT_DATA data = c.Data();
    int found = -1;
    uint16_t index = 0;
    EXPECT_EQ(IPC_DetectDocumentTypeEx(&data, 1, 149, &found, &index), IPC_SUCCESS);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(index, 0xFFFF);
    EXPECT_EQ(IPC_DetectDocumentTypeEx(&data, 0, 149, &found, &index), IPC_SUCCESS);
    EXPECT_EQ(found, 0);
    // The marking check takes the place of the holder areas, even for a
    // model that has them.
    EXPECT_EQ(IPC_DetectDocumentTypeEx(&data, 1, 50, &found, &index), IPC_SUCCESS);
    EXPECT_EQ(found, 1);
    data.wPixelOrder = 5;
    // The marking check reports an unreadable preview as IPC_NO_MEMORY, where the holder areas
    // give IPC_BAD_PARAMETER. A null preview is still a bad parameter.
    EXPECT_EQ(IPC_DetectDocumentTypeEx(&data, 1, 149, &found, &index), IPC_NO_MEMORY);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(IPC_DetectDocumentTypeEx(nullptr, 1, 149, &found, &index), IPC_BAD_PARAMETER);
}

// The store has holder-area items for record 3 only and second-area items
// for records 0 to 2 only.
TEST(IpcMarking, AreasTheStoreHasNoItemsFor) {
    struct Case {
        const char *what;
        long record;
        long flagItem;
        IPCError result;
        int found;
    } const cases[] = {
        {"holder area of record 3", 3, 2022, IPC_SUCCESS, 1},
        {"holder area of record 0", 0, 2022, IPC_BAD_PARAMETER, 0},
        {"second area of record 2", 2, 2017, IPC_SUCCESS, 0},
        {"second area of record 3", 3, 2017, IPC_BAD_PARAMETER, 0},
    };
    for (const Case &k : cases) {
        StoreMarkingLimits(4);
        // All four records belong to the unit but start with no area switched on, so the one flag
        // set below decides the result.
        for (long i = 0; i < 4; ++i) {
            Put(2011, i, 1);
            for (long flag : {2012L, 2017L, 2022L}) PutFlag(flag, i, 0);
        }
        // The dark patch is a holder area; as a second area it has no
        // bright pixels.
        if (k.flagItem == 2022) {
            // Record 0 gets the flag without a rectangle, since the store has no items to put one
            // in. The check then fails to read it and returns IPC_BAD_PARAMETER.
            PutFlag(2022, k.record, 1);
            // The dark patch has 100 pixels of green 20, at or below the level of 50 and within 90
            // to 100, so it matches.
            if (k.record == 3) StoreArea(2022, 3, {20, 29, 5, 14});
        } else {
            PutFlag(2017, k.record, 1);
            // Here the patch is judged as a marking: 0 bright pixels is under the minimum of 80,
            // so the call succeeds and finds nothing.
            if (k.record < 3) StoreArea(2017, k.record, {20, 29, 5, 14});
        }
        PreviewCanvas c = MarkedPreview();
        DETECT_DATA data = c.Data();
        int found = -1;
        uint16_t index = 0;
        EXPECT_EQ(IPC_DetectDocumentTypeEx(&data, 1, 149, &found, &index), k.result) << k.what;
        EXPECT_EQ(found, k.found) << k.what;
    }
}

TEST(IpcMarking, MoreRecordsThanTheStoreHolds) {
    // One more than the four records, a huge count and a negative one. No area is switched on in
    // the four real records, so no match can end the check early and hide the bad count.
    for (const long count : {5L, 1L << 50, -3L}) {
        StoreMarkingLimits(count);
        for (long i = 0; i < 4; ++i) {
            Put(2011, i, 1);
            for (long flag : {2012L, 2017L, 2022L}) PutFlag(flag, i, 0);
        }
        PreviewCanvas c = MarkedPreview();
        DETECT_DATA data = c.Data();
        int found = -1;
        uint16_t index = 0;
        EXPECT_EQ(IPC_DetectDocumentTypeEx(&data, 1, 149, &found, &index), IPC_BAD_PARAMETER) << count;
        EXPECT_EQ(found, 0);
    }
}

}  // namespace
