// Model properties that both libraries answer alike: the version chain over
// model ids -1 to 200, kernels, erase area, rotations, presets and the fixed
// film thresholds. Expected sets are the published summary sets, written
// out by hand.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>

#include "CScanner.h"

namespace {

// Membership in a hand-written list. The order of the ids and any repeats in the list make no
// difference.
bool In(long id, std::initializer_list<long> ids) { return std::set<long>(ids).count(id) != 0; }

// Every id from -1 to 200 whose answer differs from the expected set.
std::string Mismatches(const std::function<uint8_t(long)> &predicate, const std::function<bool(long)> &expected) {
    // Collects the differing ids instead of stopping at the first, so a failure prints a list such
    // as " 54->1", with the id and the answer it got. An empty string means full agreement.
    std::string wrong;
    for (long id = -1; id <= 200; ++id) {
        uint8_t got = predicate(id);
        // An answer above 1 counts as wrong even where true is expected, so a predicate may not
        // return an arbitrary non-zero byte.
        if (got > 1 || (got == 1) != expected(id)) wrong += " " + std::to_string(id) + "->" + std::to_string(got);
    }
    return wrong;
}

// The narrowest set of the chain; the three below build on it by adding ids. Id 0 is outside it,
// while -1 and everything from 102 up are inside.
bool InUpper420(long id) {
    return id == -1 || id >= 102 ||
           In(id, {1,  2,  4,  8,  11, 12, 14, 16, 18, 20, 23, 25, 28, 30, 32, 34, 36, 38, 40, 42, 47,
                   49, 51, 53, 57, 59, 61, 64, 66, 68, 69, 76, 78, 80, 83, 85, 92, 94, 96, 98, 100});
}
// With 99 and 101 added, the set has no holes from 98 upwards.
bool InUpper415(long id) { return InUpper420(id) || id == 99 || id == 101; }
// The four odd ids close the remaining holes above 90, so from 91 on every id belongs.
bool InUpper413(long id) { return InUpper415(id) || In(id, {91, 93, 95, 97}); }
// These ids fill the range 63 to 90 completely. Below 63 nothing is added, so there the four sets
// of the chain are identical.
bool InUpper381(long id) {
    return InUpper413(id) || In(id, {63, 65, 67, 70, 71, 72, 73, 74, 75, 77, 79, 81, 82, 84, 86, 87, 88, 89, 90});
}
// Worked out by hand from the two windows: 0-44 for the first, 35-62 for
// the second, which also needs the first.
bool InFunc360(long id) {
    // Ids outside 0 to 44 belong without being listed, so the list matters inside that window
    // alone. 44 itself is in the window and not listed, which makes it a false answer.
    return id < 0 || id > 44 ||
           In(id, {1, 2, 4, 8, 11, 12, 14, 16, 18, 20, 23, 25, 28, 30, 32, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43});
}
bool InFunc370(long id) {
    // The list covers both windows. 35, 37, 39, 41 and 43 pass the first window but fail here, and
    // 44 drops out because it already failed the first.
    return id < 0 || id >= 63 ||
           In(id, {1,  2,  4,  8,  11, 12, 14, 16, 18, 20, 23, 25, 28, 30, 32, 34, 36,
                   38, 40, 42, 47, 49, 51, 52, 53, 55, 56, 57, 58, 59, 60, 61});
}

TEST(VersionPredicates, AgreeWithTheSummarySetsFromMinusOneTo200) {
    // Predicate and expected set sit side by side, and the name is printed on failure because the
    // mismatch list alone does not say which predicate it came from.
    struct Row {
        const char *name;
        std::function<uint8_t(long)> predicate;
        std::function<bool(long)> expected;
    } rows[] = {
        {"Func360Support", CScanner::Func360Support, InFunc360},
        {"Func370Support", CScanner::Func370Support, InFunc370},
        {"Upper381Version", CScanner::Upper381Version, InUpper381},
        {"Upper413Version", CScanner::Upper413Version, InUpper413},
        {"Upper415Version", CScanner::Upper415Version, InUpper415},
        {"Upper420Version", CScanner::Upper420Version, InUpper420},
        {"FuncFilmAreaSkew", CScanner::FuncFilmAreaSkew,
         [](long id) { return !In(id, {52, 56, 58, 60, 75, 77, 79}); }},
        {"IsFugFixMonoNega", CScanner::IsFugFixMonoNega, [](long id) { return In(id, {52, 56, 58}); }},
        {"IsNegaLamp", CScanner::IsNegaLamp, [](long id) { return InUpper381(id) || id == 60; }},
        {"HasHolderHole", CScanner::HasHolderHole, [](long id) { return id == 60; }},
    };
    for (const Row &row : rows) EXPECT_EQ(Mismatches(row.predicate, row.expected), "") << row.name;
}

TEST(VersionPredicates, ChainOverridesTheWindowByte) {
    EXPECT_EQ(CScanner::Upper381Version(54), 0);  // byte 1, but Func370Support(54) fails
    EXPECT_EQ(CScanner::Func370Support(44), 0);   // byte 1, but Func360Support(44) fails
    EXPECT_EQ(CScanner::Upper420Version(149), 1);
    EXPECT_EQ(CScanner::Upper420Version(148), 1);
    // Ids far from every window, either side, including ones whose
    // distance to a window does not fit a signed subtraction.
    for (long id : {LONG_MIN, LONG_MIN + 1, -1000L, LONG_MAX})
        EXPECT_EQ(CScanner::Upper420Version(id), 1) << id;
    // An id far below the window must come out as no for a predicate that names a few models, just
    // as it comes out as yes for the version chain above.
    EXPECT_EQ(CScanner::IsFugFixMonoNega(LONG_MIN), 0);
}

// The three kernels differ in how they weigh the neighbours, but each sums to zero, so a flat area
// gives no edge response. The choice is not a simple range: 91 and 93 get the six kernel, while 92
// between them gets the eight.
TEST(EdgeMatrix, KernelByModel) {
    const float four[9] = {0, -1, 0, -1, 4, -1, 0, -1, 0};
    const float six[9] = {0, -1, 0, -2, 6, -2, 0, -1, 0};
    const float eight[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
    struct Row {
        long model;
        const float *kernel;
    } rows[] = {{0, four},  {3, four},  {10, four},  {27, four},   {70, six},   {71, six}, {72, six},
                {74, six},  {87, six},  {88, six},   {89, six},    {90, six},   {91, six}, {93, six},
                {-1, eight}, {1, eight}, {73, eight}, {92, eight}, {94, eight}, {149, eight}};
    for (const Row &row : rows) {
        float got[9];
        // 99 occurs in no kernel, so an entry the call leaves unwritten fails the comparison.
        // Exact comparison is fine because the entries are small whole numbers.
        for (float &v : got) v = 99.0f;
        ASSERT_EQ(CScanner::GetEdgeMatrix(row.model, got), 1);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(got[k], row.kernel[k]) << "model " << row.model << " entry " << k;
    }
    EXPECT_EQ(CScanner::GetEdgeMatrix(0, nullptr), 0);
}

TEST(EraseInfo, OnlyModel69InMode1HasAnAreaInInches) {
    ERASE_INFO info;
    // Fills the struct with junk first, so a member that the call does not set cannot pass by
    // luck.
    std::memset(&info, 0x5A, sizeof info);
    ASSERT_EQ(CScanner::GetEraseInfo(69, 1, &info), 1);
    EXPECT_EQ(info.lThreshold, 70);
    EXPECT_EQ(info.lAreaThreshold, 65);
    const float kernel[9] = {0, 0, 0, -1, 2, -1, 0, 0, 0};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(info.fKernel[k], kernel[k]) << k;
    // The sizes are whole millimetres divided by 25.4: 20 mm is about 0.787 inch, 50 mm about
    // 1.969 and 220 mm about 8.661.
    EXPECT_DOUBLE_EQ(info.dTop, 20.0 / 25.4);
    EXPECT_DOUBLE_EQ(info.dLeft, 0.0);
    EXPECT_DOUBLE_EQ(info.dBottom, 50.0 / 25.4);
    EXPECT_DOUBLE_EQ(info.dRight, 220.0 / 25.4);

    // Two rows have the right model with a wrong mode and one has the right mode with a wrong
    // model, so both must match. The call returns 0 here, yet it must clear the struct, since
    // callers would otherwise see the junk put in before.
    for (auto [model, mode] : {std::pair{69L, 0L}, {69L, 2L}, {70L, 1L}, {-1L, 1L}}) {
        std::memset(&info, 0x5A, sizeof info);
        EXPECT_EQ(CScanner::GetEraseInfo(model, mode, &info), 0);
        EXPECT_EQ(info.lThreshold, 0);
        EXPECT_EQ(info.lAreaThreshold, 0);
        EXPECT_EQ(info.fKernel[4], 0.0f);
        EXPECT_EQ(info.dTop, 0.0);
        EXPECT_EQ(info.dRight, 0.0);
    }
    EXPECT_EQ(CScanner::GetEraseInfo(69, 1, nullptr), 0);
}

TEST(HolderRotation, ByHolderAndFilmSize) {
    struct Row {
        // Plain integers, so that rows can also hold holder numbers such as -1 that are not meant
        // to have a rotation.
        int holder, size;
        int32_t rotation;
    } rows[] = {{1, 0, 270}, {2, 6, 270}, {5, 0, 270}, {4, 0, 0},  {3, 1, 0},   {3, 2, 0},  {3, 3, 270},
                {3, 4, 270}, {3, 5, 270}, {3, 0, -1},  {3, 6, -1}, {0, 0, -1},  {6, 0, -1}, {-1, 0, -1}};
    // The film size matters for holder 3: sizes 1 and 2 give 0, sizes 3 to 5 give 270, and
    // anything else gives -1. Holder 2 still gives 270 with size 6, which holder 3 refuses. -1
    // means that no rotation is known, so it must not be used as an angle.
    for (const Row &row : rows)
        EXPECT_EQ(CScanner::GetRotatInfo_HOV31(static_cast<IPC_HolderId>(row.holder),
                                               static_cast<IPC_FilmSize>(row.size)),
                  row.rotation)
            << row.holder << "/" << row.size;
    EXPECT_EQ(CScanner::GetRotationInfo(149, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE), -1);
    EXPECT_EQ(CScanner::GetRotationInfo(149, IPC_HOLDER_120_FILM, IPC_FILMSIZE_120_3), 270);
    EXPECT_EQ(CScanner::GetRotationInfo(149, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE), 0);
}

// Compares by position, in the order of the array below: top, left, columns, rows, gaps, size,
// hole offset, then the margins top, bottom, left, right. The list may hold at most 13 values; a
// shorter one checks just the leading members.
void ExpectPreset(const HOLDER_PRESET_INFO &p, std::initializer_list<long> values, const std::string &what) {
    const long got[13] = {p.lTop,        p.lLeft,     p.lColumns,      p.lRows,       p.lGapX,
                          p.lGapY,       p.lWidth,    p.lHeight,       p.lHoleOffset, p.lMarginTop,
                          p.lMarginBottom, p.lMarginLeft, p.lMarginRight};
    int k = 0;
    for (long v : values) {
        EXPECT_EQ(got[k], v) << what << " value " << k;
        ++k;
    }
}

TEST(HolderPresets, ByModel) {
    ExpectPreset(CScanner::GetMountPreset(52), {24, 162, 2, 4, 80, 70, 512, 510, 0, 40, 40, 40, 40}, "mount 52");
    ExpectPreset(CScanner::GetMountPreset(56), {37, 0, 1, 4, 0, 70, 480, 510, 0, 30, 50, 20, 50}, "mount 56");
    ExpectPreset(CScanner::GetMountPreset(58), {37, 0, 1, 4, 0, 70, 480, 510, 0, 30, 50, 20, 50}, "mount 58");
    // The margins of model 60 are negative, so code that uses them cannot assume that a margin is
    // zero or more.
    ExpectPreset(CScanner::GetMountPreset(60), {298, 40, 2, 4, 284, 395, 356, 246, 266, -35, -25, -30, -35},
                 "mount 60");
    ExpectPreset(CScanner::GetMountPreset(65), {85, 0, 1, 2, 0, 71, 490, 510, 0, 60, 60, 60, 60}, "mount 65");
    ExpectPreset(CScanner::GetMountPreset(67), {27, 0, 1, 4, 0, 70, 470, 509, 0, 43, 34, 5, 38}, "mount 67");
    // Models without a mount preset get all zeros, including zero rows and columns, and not a
    // default layout.
    for (long model : {-1L, 0L, 57L, 149L})
        ExpectPreset(CScanner::GetMountPreset(model), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                     "mount " + std::to_string(model));
    for (long model : {67L, 84L})
        ExpectPreset(CScanner::GetBrowniePreset(model), {657, 45, 1, 1, 0, 0, 560, 1218, 598, 0, 0, 0, 0},
                     "brownie " + std::to_string(model));
    // Here the fallback is a usable default and not zeros: ids with no preset of their own, even
    // -1, share this one.
    for (long model : {-1L, 60L, 83L, 149L})
        ExpectPreset(CScanner::GetBrowniePreset(model), {304, 236, 1, 1, 0, 0, 560, 2150, 275, 0, 0, 0, 0},
                     "brownie " + std::to_string(model));
    for (long model : {-1L, 67L, 149L})
        ExpectPreset(CScanner::Get4x5inchPreset(model), {542, 37, 1, 1, 0, 0, 955, 1190, 495, 0, 0, 0, 0},
                     "4x5 " + std::to_string(model));
}

TEST(FilmValues, FixedThresholdsAndDistances) {
    EXPECT_EQ(CScanner::Get35mmHolderHoleDiff(60), 145);
    // -1 marks a model without this distance, so the result has to be tested before it is used in
    // a sum.
    EXPECT_EQ(CScanner::Get35mmHolderHoleDiff(61), -1);
    EXPECT_EQ(CScanner::GetPosiMinThreshold(60), 5);
    EXPECT_EQ(CScanner::GetPosiMinThreshold(149), 0);
    EXPECT_EQ(CScanner::GetPosiIDThreshold(60), 0);
    EXPECT_EQ(CScanner::GetNoFilmThre_forAnalysHolder(149), 225);
    MYRECT shrink = CScanner::GetMPFMarginData(82);
    EXPECT_EQ(shrink.lTop, -1);
    EXPECT_EQ(shrink.lBottom, -1);
    EXPECT_EQ(shrink.lLeft, -1);
    EXPECT_EQ(shrink.lRight, -1);
    MYRECT none = CScanner::GetMPFMarginData(81);
    // The OR of four values is zero exactly when all four are zero, so one check covers every
    // edge.
    EXPECT_EQ(none.lTop | none.lBottom | none.lLeft | none.lRight, 0);
}

TEST(FilmValues, BlackAndWhiteThresholdIsCappedAt25ForMostModels) {
    struct Row {
        long model;
        // The cap works from above alone: 30 becomes 25 for model 200, while -5 and 25 pass
        // unchanged. Models 0, 52, 60 and 67 keep even larger values, and 68 is capped again.
        short in, out;
    } rows[] = {{200, 30, 25}, {60, 30, 30}, {1, -5, -5}, {52, 30, 30}, {67, 100, 100}, {68, 26, 25},
                {1, 25, 25},   {0, 300, 300}, {149, 255, 25}, {-1, 26, 25}};
    for (const Row &row : rows) EXPECT_EQ(CScanner::GetBWFilmThreshold(row.model, row.in), row.out) << row.model;
}

// The call either replaces both sizes with fixed ones or rounds them to two decimals, as with
// 1.236, which becomes 1.24. Model 67 shows the border: its 3.0 by 1.0 comes back unchanged, while
// 70 gets the fixed pair.
TEST(FilmValues, MountFilmSizeRoundsOrReplaces) {
    struct Row {
        long model;
        double inW, inH, outW, outH;
    } rows[] = {
        {70, 0.5, 0.7, 1.35, 1.35},    // every id above 67
        {52, 0.5, 0.7, 1.35, 1.35},    // 52 is not among the keepers here
        {60, 0.5, 0.7, 1.56, 1.13},
        {10, 1.234, 2.0, 1.23, 2.0},
        {0, 1.236, 0.994, 1.24, 0.99},
        {67, 3.0, 1.0, 3.0, 1.0},
    };
    for (const Row &row : rows) {
        // The function changes its arguments in place, so it works on copies and the row keeps its
        // inputs.
        double w = row.inW, h = row.inH;
        ASSERT_EQ(CScanner::GetAnalysMountFilmSize(row.model, 0, &w, &h), 1);
        EXPECT_NEAR(w, row.outW, 1e-12) << row.model;
        EXPECT_NEAR(h, row.outH, 1e-12) << row.model;
    }
    double w = 1.0;
    // A null on either side makes the call fail before it writes, so the value behind the valid
    // pointer stays 1.0.
    EXPECT_EQ(CScanner::GetAnalysMountFilmSize(10, 0, &w, nullptr), 0);
    EXPECT_EQ(CScanner::GetAnalysMountFilmSize(10, 0, nullptr, &w), 0);
    EXPECT_EQ(w, 1.0);
    // A value no integer holds is rounded without overflowing one.
    double big = 1e300, nan = std::nan("");
    ASSERT_EQ(CScanner::GetAnalysMountFilmSize(10, 0, &big, &nan), 1);
    // Compared as a ratio, because an absolute tolerance has no meaning next to 1e300, where
    // neighbouring doubles lie vastly further apart than 1e-9.
    EXPECT_NEAR(big / 1e300, 1.0, 1e-9);
    EXPECT_TRUE(std::isnan(nan));
}

}  // namespace
