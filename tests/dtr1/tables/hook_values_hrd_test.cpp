// libkvdtr2's side of the model hooks that libkvdtr answers from built-in
// values: the loaded hardware data while the last load was valid, the same
// defaults libkvdtr uses after a failed one.

#include <gtest/gtest.h>

#include "DtrExports.h"
#include "HardwareData.h"
#include "IpcVariants.h"
#include "ModelValues.h"

namespace {

// The load result and g_DTRInfo are globals that outlive a test, so each test here that depends on
// them sets the error code itself. Any nonzero code stands for a failed load.
TEST(HookValuesHrd, DefaultsAfterAFailedLoad) {
    g_LastHrdFileError = 1;
    g_DTRInfo.lEdgeLimit = 77;  // stale values of an earlier load are not read
    g_DTRInfo.dFilmRatio = 9.0;
    EXPECT_EQ(ModelPhotoEdgeLimit(), 5);
    EXPECT_DOUBLE_EQ(ModelDispersionFactor(), 0.4);
    EXPECT_DOUBLE_EQ(ModelFilmRatioLimit(82), 1.3);
    // The 9 is a marker: when the hook answers false, it must leave the caller's value untouched.
    uint8_t order = 9;
    EXPECT_FALSE(ModelMatFiveFrameOrder(149, &order));
    EXPECT_EQ(order, 9);
    // Without a valid file, sizes 3 to 5 turn by 270 and the others by 0.
    const long offsets[8] = {0, 0, 0, 270, 270, 270, 0, 0};
    for (long size = 0; size < 8; ++size) EXPECT_EQ(ModelBrownieRotationOffset(size), offsets[size]) << size;
    EXPECT_EQ(ModelHolderThreshold(), 25);
    EXPECT_EQ(ModelNoFilmThreshold(), 225);
    // Film kind 3 takes the positive film base, kind 1 the negative one; the valid load below
    // shows the same split with 40 and 140.
    EXPECT_EQ(ModelFilmBaseThreshold(3), 25);
    EXPECT_EQ(ModelFilmBaseThreshold(1), 120);
    double delta = -1;
    EXPECT_EQ(ModelDeltaFilmBaseThreshold(2, &delta), 0);
    EXPECT_DOUBLE_EQ(delta, 10.0);
    EXPECT_EQ(ModelDeltaFilmBaseThreshold(3, &delta), 0);
    EXPECT_DOUBLE_EQ(delta, 5.0);
    // Kind 4 is answered with code 5 instead of 0, the same code a null output gets.
    EXPECT_EQ(ModelDeltaFilmBaseThreshold(4, &delta), 5);
}

TEST(HookValuesHrd, ValuesOfAValidLoad) {
    // Every field set below differs from its default, so a hook that ignored the loaded data would
    // fail its check.
    g_LastHrdFileError = 0;
    g_DTRInfo.lEdgeLimit = 12;
    g_DTRInfo.dDispersion = 0.75;
    g_DTRInfo.dFilmRatio = 1.45;
    g_DTRInfo.bReverseOrder = 1;
    // Gives the entries 0, 90, 180, 270 and 360. Size s reads entry s - 1, so size 5 yields 360
    // and size 1 yields 0.
    for (int k = 0; k < 5; ++k) g_DTRInfo.lFilmSizeRotation[k] = 90 * k;
    g_DTRInfo.lHolderThreshold = 31;
    g_DTRInfo.lNoFilmThreshold = 233;
    g_DTRInfo.lPosiFilmBase = 40;
    g_DTRInfo.lNegaFilmBase = 140;
    g_DTRInfo.dPosiFilmBaseDelta = 6.5;
    g_DTRInfo.dNegaFilmBaseDelta = 12.25;
    EXPECT_EQ(ModelPhotoEdgeLimit(), 12);
    EXPECT_DOUBLE_EQ(ModelDispersionFactor(), 0.75);
    EXPECT_DOUBLE_EQ(ModelFilmRatioLimit(82), 1.45);
    uint8_t order = 9;
    EXPECT_TRUE(ModelMatFiveFrameOrder(91, &order));
    EXPECT_EQ(order, 1);
    // Sizes 1 to 5 read their entry; any other size keeps offset 0.
    const long offsets[8] = {0, 0, 90, 180, 270, 360, 0, 0};
    for (long size = 0; size < 8; ++size) EXPECT_EQ(ModelBrownieRotationOffset(size), offsets[size]) << size;
    EXPECT_EQ(ModelBrownieRotationOffset(-4), 0);
    EXPECT_EQ(ModelHolderThreshold(), 31);
    EXPECT_EQ(ModelNoFilmThreshold(), 233);
    EXPECT_EQ(ModelFilmBaseThreshold(3), 40);
    // Kind 0 reads the negative film base, just as kind 1 does after a failed load.
    EXPECT_EQ(ModelFilmBaseThreshold(0), 140);
    double delta = -1;
    EXPECT_EQ(ModelDeltaFilmBaseThreshold(1, &delta), 0);
    EXPECT_DOUBLE_EQ(delta, 12.25);
    EXPECT_EQ(ModelDeltaFilmBaseThreshold(3, &delta), 0);
    EXPECT_DOUBLE_EQ(delta, 6.5);
    EXPECT_EQ(ModelDeltaFilmBaseThreshold(3, nullptr), 5);
}

TEST(HookValuesHrd, WindowBandIsTheLeftOuterBand) {
    g_LastHrdFileError = 0;
    g_DTRInfo.TipThreOut = TIP_THRE{};
    g_DTRInfo.TipThreOut.left = {4.5, 30, {}};
    // A different top band makes a mix-up of sides visible: 8.0 or 99 in the result would mean the
    // wrong side was read.
    g_DTRInfo.TipThreOut.top = {8.0, 99, {}};
    TIP_SET band{};
    EXPECT_TRUE(ModelWindowOuterBand(64, &band));
    EXPECT_DOUBLE_EQ(band.dDistance, 4.5);
    EXPECT_EQ(band.byThreshold, 30);
    // Without a valid file, and for models without outer bands: 3.0 mm at 0.
    g_LastHrdFileError = 2;
    // The band still holds 4.5 and 30 from the call before, so the defaults must really be written
    // for the checks to pass.
    EXPECT_TRUE(ModelWindowOuterBand(64, &band));
    EXPECT_DOUBLE_EQ(band.dDistance, 3.0);
    EXPECT_EQ(band.byThreshold, 0);
    g_LastHrdFileError = 0;
    // Cleared because the previous call left the same defaults behind, which would hide a call
    // that writes nothing.
    band = {};
    EXPECT_TRUE(ModelWindowOuterBand(63, &band));
    EXPECT_DOUBLE_EQ(band.dDistance, 3.0);
    EXPECT_EQ(band.byThreshold, 0);
    // A null output is accepted and the answer is still true.
    EXPECT_TRUE(ModelWindowOuterBand(64, nullptr));
}

// PrepareAutoLocationZones fills both records and returns the pointer to the bands it was given.
// The error code and the model together decide whether defaults or loaded values go in.
TEST(HookValuesHrd, AutoLocationZonesFollowTheModel) {
    g_LastHrdFileError = 1;
    TIP_THRE zones{}, bands{};
    EXPECT_EQ(PrepareAutoLocationZones(64, &zones, &bands), &bands);
    EXPECT_DOUBLE_EQ(zones.top.dDistance, 25.0);
    EXPECT_EQ(zones.right.byThreshold, 160);
    EXPECT_DOUBLE_EQ(bands.left.dDistance, 3.0);
    // A valid file replaces both records of a later-version model.
    g_LastHrdFileError = 0;
    g_DTRInfo.TipThre = TIP_THRE{};
    g_DTRInfo.TipThre.top = {12.0, 150, {}};
    g_DTRInfo.TipThreOut = TIP_THRE{};
    g_DTRInfo.TipThreOut.bottom = {2.0, 10, {}};
    EXPECT_EQ(PrepareAutoLocationZones(64, &zones, &bands), &bands);
    EXPECT_DOUBLE_EQ(zones.top.dDistance, 12.0);
    EXPECT_EQ(zones.top.byThreshold, 150);
    EXPECT_DOUBLE_EQ(bands.bottom.dDistance, 2.0);
    // An earlier model keeps the defaults whatever the file says.
    EXPECT_EQ(PrepareAutoLocationZones(52, &zones, &bands), &bands);
    // The zones held 12.0 from the model 64 call, so 25.0 shows that the defaults were written
    // again even though the last load counts as valid.
    EXPECT_DOUBLE_EQ(zones.top.dDistance, 25.0);
    EXPECT_DOUBLE_EQ(bands.bottom.dDistance, 3.0);
    // Without a zones record the result is null, although the bands pointer is valid.
    EXPECT_EQ(PrepareAutoLocationZones(64, nullptr, &bands), nullptr);
}

// The first check needs a process in which DllMain has not yet kept a module, so no earlier test
// in the same run may call it.
TEST(HookValuesHrd, ResourcesComeFromTheModuleDllMainKept) {
    EXPECT_EQ(GetIpcResourceModule(), nullptr);
    int self = 0;
    // Reason 1 is process attach. The address of a local serves as a recognizable module handle.
    DllMain(&self, 1, nullptr);
    EXPECT_EQ(GetIpcResourceModule(), &self);
}

}  // namespace
