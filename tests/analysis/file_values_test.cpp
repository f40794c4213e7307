// The CScanner members that read the loaded hardware data, in their three
// states: no load yet (the all-zero record), a valid file, and a failed
// load after a valid one (built-in fallbacks, while the parameter store
// keeps the valid file's values).

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CScanner.h"
#include "CScannerInfo.h"
#include "HrdFileBuilder.h"

namespace {

using namespace HrdLayout;

// Each state is set up through the globals g_DTRInfo and g_LastHrdFileError, directly or by
// loading a built file with CScannerInfo. Observe then calls the static CScanner members and
// gathers their results in one Answers, which ExpectAnswers compares with a hand-written
// expectation. Output records are filled with a marker value beforehand, so a member that leaves
// its output alone can be told from one that writes zeros. The globals outlive a test, so the
// tests that compare full answers set their own state first.
struct Tip {
    double distance;
    int threshold;
    bool operator==(const Tip &) const = default;
};
struct Zones {
    Tip top, bottom, left, right;
    bool operator==(const Zones &) const = default;
};
// Keeps just the distance and threshold of each border, in the order top, bottom, left, right that
// the expectations below use; the file order is different. The defaulted comparison of the
// distances is exact.
Zones Of(const TIP_THRE &t) {
    return {{t.top.dDistance, t.top.byThreshold},
            {t.bottom.dDistance, t.bottom.byThreshold},
            {t.left.dDistance, t.left.byThreshold},
            {t.right.dDistance, t.right.byThreshold}};
}
// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, so it must
// stay in the same namespace as Zones.
void PrintTo(const Zones &z, std::ostream *os) {
    for (const Tip &t : {z.top, z.bottom, z.left, z.right}) *os << "{" << t.distance << "," << t.threshold << "}";
}

// The marker differs from every zone value expected of a member that writes, in all three states.
TIP_THRE Garbage() {
    TIP_THRE t{};
    for (TIP_SET *s : {&t.top, &t.bottom, &t.left, &t.right}) {
        s->dDistance = 7.0;
        s->byThreshold = 7;
    }
    return t;
}
// Expected wherever a member must not touch the caller's record, as for scanner 63.
const Zones kGarbage{{7.0, 7}, {7.0, 7}, {7.0, 7}, {7.0, 7}};

// What the (file) members answer for the scanner 149 (border zones on) and
// for 63 (border zones off).
struct Answers {
    int cis;
    Zones zones149, zones63;
    // 1 when the bands were written, 0 when the record was left as it came.
    int bandsResult149, bandsResult63;
    Zones bands149, bands63;
    float saturation;
    long refRotation;
    long holderRotation[7];  // holders 0 to 6, mat type 0
    long mat5Rotation[7];    // holders 0 to 6, mat type 5
    unsigned noFilm;
    long mount1, mount2;
    int holderSkew;
};

// Must run after the state is set up, since it takes whatever the globals hold at that moment. The
// record is refilled with the marker before each zone call, so no result can leak from one call
// into the next.
Answers Observe() {
    Answers a{};
    a.cis = CScanner::IsCISScanner(149);
    TIP_THRE z = Garbage();
    CScanner::Get_TIP_Threshold(&z, 149);
    a.zones149 = Of(z);
    z = Garbage();
    CScanner::Get_TIP_Threshold(&z, 63);
    a.zones63 = Of(z);
    z = Garbage();
    a.bandsResult149 = CScanner::Get_TIP_ThresholdOut(&z, 149);
    a.bands149 = Of(z);
    z = Garbage();
    a.bandsResult63 = CScanner::Get_TIP_ThresholdOut(&z, 63);
    a.bands63 = Of(z);
    a.saturation = CScanner::GetSatFilterThreshold(149);
    a.refRotation = CScanner::GetRotationRefrect(149);
    for (int h = 0; h < 7; ++h) {
        a.holderRotation[h] = CScanner::GetHoloderRotation(149, 0, static_cast<IPC_HolderId>(h), 0);
        a.mat5Rotation[h] = CScanner::GetHoloderRotation(149, 5, static_cast<IPC_HolderId>(h), 0);
    }
    a.noFilm = CScanner::GetNoFilmThreshold(149);
    // Neither value is expected in any state, so a call that reports success without writing its
    // outputs would show up.
    a.mount1 = a.mount2 = -5;
    EXPECT_EQ(CScanner::GetMountThreshold(149, &a.mount1, &a.mount2), 1);
    long dummy = 0;
    // Both outputs are required: with either pointer null the member must return 0. This is
    // checked in every state that Observe is used for.
    EXPECT_EQ(CScanner::GetMountThreshold(149, &dummy, nullptr), 0);
    EXPECT_EQ(CScanner::GetMountThreshold(149, nullptr, &dummy), 0);
    a.holderSkew = CScanner::FuncFilmHolderSkew(149);
    return a;
}

// Uses non-fatal checks, so one run lists all the fields that differ. The saturation is compared
// with a float tolerance, the zones exactly.
void ExpectAnswers(const Answers &got, const Answers &want) {
    EXPECT_EQ(got.cis, want.cis);
    EXPECT_EQ(got.zones149, want.zones149);
    EXPECT_EQ(got.zones63, want.zones63);
    EXPECT_EQ(got.bandsResult149, want.bandsResult149);
    EXPECT_EQ(got.bandsResult63, want.bandsResult63);
    EXPECT_EQ(got.bands149, want.bands149);
    EXPECT_EQ(got.bands63, want.bands63);
    EXPECT_FLOAT_EQ(got.saturation, want.saturation);
    EXPECT_EQ(got.refRotation, want.refRotation);
    for (int h = 0; h < 7; ++h) {
        EXPECT_EQ(got.holderRotation[h], want.holderRotation[h]) << "holder " << h;
        EXPECT_EQ(got.mat5Rotation[h], want.mat5Rotation[h]) << "holder " << h << ", mat type 5";
    }
    EXPECT_EQ(got.noFilm, want.noFilm);
    EXPECT_EQ(got.mount1, want.mount1);
    EXPECT_EQ(got.mount2, want.mount2);
    EXPECT_EQ(got.holderSkew, want.holderSkew);
}

// Expected in all three states alike: for mat type 5 the rotation does not depend on the loaded
// file.
const long kMat5[7] = {-1, -1, 270, -1, 90, -1, -1};

// A valid file with a value of its own in every field these members read.
HrdFileBuilder ModelFile() {
    HrdFileBuilder f;
    f.Flag(kNoCIS, 1);
    f.Number(kSatThreshold, 75);  // 0.0075
    f.Number(kRefRotation, 90);
    // Border zones stored left, top, right, bottom.
    const uint32_t zones[4] = {2000, 2500, 2100, 2200};
    // The high byte is set on purpose: just the low byte may come back, so 0x0141 is expected as
    // 0x41.
    const uint16_t thresholds[4] = {0x0141, 0x0142, 0x0143, 0x0144};
    const size_t at[4] = {kTipLeft, kTipTop, kTipRight, kTipBottom};
    for (int k = 0; k < 4; ++k) {
        // Distances are stored in hundredths. For k = 0 the left zone gets 2000, read back as
        // 20.0, and the left band gets 100 with threshold 1, read back as 1.00.
        f.Number(kTipThre + at[k], zones[k]).Word(kTipThre + at[k] + kTipThreshold, thresholds[k]);
        f.Number(kTipThreOut + at[k], 100 + k).Word(kTipThreOut + at[k] + kTipThreshold, static_cast<uint16_t>(k + 1));
    }
    f.Number(kStripHolder + kHRotation, 90);
    f.Number(kMountHolder + kHRotation, 180);
    f.Number(kBrownieHolder + kHRotation, 270);
    f.Number(kHolder4x5 + kHRotation, 0);
    f.Number(kNoFilmThreshold, 123, 0xFFFF0000u);
    f.Number(kMountThreshold1, 33).Number(kMountThreshold2, 44);
    f.Number(kStripHolder + kHWindowCount, 6);  // a store value to follow
    return f;
}

Answers FromModelFile() {
    Answers a{};
    // The stored flag has the opposite sense: 1 in the file gives 0 here, and the zero record
    // gives 1.
    a.cis = 0;
    // Reordered from the file's left, top, right, bottom: the top zone is the second one stored,
    // 2500 with 0x0142, giving 25.0 and 0x42.
    a.zones149 = {{25.0, 0x42}, {22.0, 0x44}, {20.0, 0x41}, {21.0, 0x43}};
    a.zones63 = kGarbage;
    a.bandsResult149 = 1;
    a.bandsResult63 = 0;
    a.bands149 = {{1.01, 2}, {1.03, 4}, {1.00, 1}, {1.02, 3}};
    a.bands63 = kGarbage;
    a.saturation = 0.0075f;
    a.refRotation = 90;
    // Holder 3 takes the brownie entry, 4 the mount entry and 5 the 4x5 entry; the other holders
    // all take the strip entry's 90.
    const long rotations[7] = {90, 90, 90, 270, 180, 0, 90};
    std::memcpy(a.holderRotation, rotations, sizeof rotations);
    std::memcpy(a.mat5Rotation, kMat5, sizeof kMat5);
    a.noFilm = 123;
    a.mount1 = 33;
    a.mount2 = 44;
    return a;
}

TEST(FileValues, BeforeAnyLoadTheyReadTheZeroRecord) {
    // The state of a fresh process; set again so that the test also holds
    // when the whole executable runs in one process.
    g_LastHrdFileError = 0;
    g_DTRInfo = DTR_INFO{};
    // Fields not set below stay zero and are expected to be zero, among them the rotations for mat
    // type 0 and the mount thresholds.
    Answers want{};
    want.cis = 1;
    want.zones149 = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    want.zones63 = kGarbage;
    want.bandsResult149 = 1;
    want.bands149 = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    want.bands63 = kGarbage;
    std::memcpy(want.mat5Rotation, kMat5, sizeof kMat5);
    ExpectAnswers(Observe(), want);
}

TEST(FileValues, ValidFile) {
    HrdTempDir dir;
    CScannerInfo store(149);
    ASSERT_TRUE(store.GetHrdInfo(ModelFile().WriteTo(dir.File("model.dti")).c_str()));
    ExpectAnswers(Observe(), FromModelFile());
}

TEST(FileValues, FailedLoadAfterAValidOneFallsBackWhileTheStoreKeepsTheValidFile) {
    HrdTempDir dir;
    std::string good = ModelFile().WriteTo(dir.File("model.dti"));
    // This file sets nothing but a reference rotation of 45, and the load is expected to turn it
    // down.
    std::string refused = HrdFileBuilder().Number(kRefRotation, 45).WriteTo(dir.File("refused.dti"));
    std::string shortFile = HrdFileBuilder().Resize(4098).WriteTo(dir.File("short.dti"));
    Answers fallback{};
    fallback.cis = 1;
    // These constants match nothing in the model file, so an answer still taken from the valid
    // record would fail the comparison.
    fallback.zones149 = {{25.0, 160}, {25.0, 160}, {25.0, 160}, {25.0, 160}};
    fallback.zones63 = kGarbage;
    fallback.bandsResult149 = 1;
    fallback.bands149 = {{3.0, 0}, {3.0, 0}, {3.0, 0}, {3.0, 0}};
    fallback.bands63 = kGarbage;
    fallback.saturation = 0.003f;
    fallback.refRotation = 0;
    const long rotations[7] = {-1, -1, 270, 270, 90, 0, -1};
    std::memcpy(fallback.holderRotation, rotations, sizeof rotations);
    std::memcpy(fallback.mat5Rotation, kMat5, sizeof kMat5);
    fallback.noFilm = 200;
    fallback.mount1 = 10;
    fallback.mount2 = 255;

    struct Row {
        const char *what;
        std::string path;
        // Expected g_LastHrdFileError: 1 when the file is absent, 2 when it is there but not
        // accepted.
        int32_t state;
    } rows[] = {{"missing", dir.File("absent.dti"), 1}, {"refused", refused, 2}, {"short", shortFile, 2}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        CScannerInfo store(149);
        // Loaded anew in each round, so that every failure directly follows a successful load.
        ASSERT_TRUE(store.GetHrdInfo(good.c_str()));
        DTR_INFO kept = g_DTRInfo;
        EXPECT_FALSE(store.GetHrdInfo(row.path.c_str()));
        EXPECT_EQ(g_LastHrdFileError, row.state);
        ExpectAnswers(Observe(), fallback);
        // The record must be unchanged byte for byte although the answers above have switched to
        // the fallbacks. Comparing after Observe also shows that the members do not write to it.
        EXPECT_EQ(std::memcmp(&kept, &g_DTRInfo, sizeof kept), 0);
        long windows = 0;
        ASSERT_TRUE(store.GetScannerInfo(&windows, 3, 4, 3100, 0));
        // 6 is the strip holder's window count from the model file, so the store still answers
        // from the valid load.
        EXPECT_EQ(windows, 6);
    }
    // The next valid load is used again.
    CScannerInfo store(149);
    // A failure must not stick: after this load the answers come from the file again.
    ASSERT_TRUE(store.GetHrdInfo(good.c_str()));
    ExpectAnswers(Observe(), FromModelFile());
}

TEST(FileValues, NoFilmThresholdIsTheLow16Bits) {
    g_DTRInfo.lNoFilmThreshold = 0x12345;  // only a record not from a valid file can hold this
    // 0x12345 & 0xFFFF = 0x2345. A non-fatal check lets the test go on to the reset below, which
    // keeps the odd record from later tests in the same process.
    EXPECT_EQ(CScanner::GetNoFilmThreshold(149), 0x2345);
    g_DTRInfo = DTR_INFO{};
}

TEST(FileValues, NullRecordsAreLeftAlone) {
    // Passes if it returns without writing through the null pointer; the second call must also
    // report 0, as it does for a scanner without border zones.
    CScanner::Get_TIP_Threshold(nullptr, 149);
    EXPECT_EQ(CScanner::Get_TIP_ThresholdOut(nullptr, 149), 0);
}

}  // namespace
