// Model switching as the DTR_* functions drive it: the first call with a
// model id builds the set and records the id, DTR_Initialize builds without
// recording it, another id switches, DLL_Terminate leaves no managers.
//
// A mark written into the skew manager's record tells whether the set was
// rebuilt (a new manager starts with a cleared record).

#include <gtest/gtest.h>

#include "LibsTestSupport.h"
#include "SkewMgr.h"

namespace {

using ModelSwitch = FreshLibraries;

void Mark() { static_cast<CSkew1 *>(SkewMgr())->m_Location.lReserved = 4242; }
bool Marked() { return SkewMgr() && static_cast<CSkew1 *>(SkewMgr())->m_Location.lReserved == 4242; }

uint16_t CallWithModel(uint16_t *cc, unsigned long model) {
    unsigned long count = 0;
    return DTR_GetResolutionListNum(cc, model, 0x8041, &count);
}

TEST_F(ModelSwitch, FirstCallBuildsOnceAndRecordsTheModel) {
    ASSERT_EQ(ModelID(), 0u);
    uint16_t cc = 99;
    ASSERT_EQ(CallWithModel(&cc, 149), 0);
    EXPECT_EQ(cc, 0);
    EXPECT_EQ(ModelID(), 149u);
    ASSERT_NE(SkewMgr(), nullptr);
    Mark();
    ASSERT_EQ(CallWithModel(&cc, 149), 0);
    EXPECT_TRUE(Marked()) << "a second call with the same model rebuilt the set";
}

TEST_F(ModelSwitch, InitializeThenACallBuildsTwice) {
    uint16_t cc = 99;
    ASSERT_EQ(DTR_Initialize(&cc, 149), 0);
    EXPECT_EQ(ModelID(), 0u);
    ASSERT_NE(SkewMgr(), nullptr);
    Mark();
    ASSERT_EQ(CallWithModel(&cc, 149), 0);
    EXPECT_FALSE(Marked()) << "the call did not build the set again";
    EXPECT_EQ(ModelID(), 149u);
}

TEST_F(ModelSwitch, AnotherModelSwitches) {
    uint16_t cc = 99;
    ASSERT_EQ(CallWithModel(&cc, 149), 0);
    Mark();
    ASSERT_EQ(CallWithModel(&cc, 148), 0);
    EXPECT_EQ(ModelID(), 148u);
    EXPECT_FALSE(Marked());
}

TEST_F(ModelSwitch, AfterTerminateACallFailsWithConditionCodeOne) {
    uint16_t cc = 99;
    ASSERT_EQ(CallWithModel(&cc, 148), 0);
    DLL_Terminate();
    EXPECT_EQ(ModelID(), 148u);
    EXPECT_EQ(DtrMgr(), nullptr);
    EXPECT_EQ(CallWithModel(&cc, 148), 1);
    EXPECT_EQ(cc, DTR_CC_FAILURE);
    ISkew *skew = nullptr;
    TWKQ_LOCATIONDATA loc = UprightLocation(0, 0, 10, 10, 8);
    EXPECT_EQ(DTR_SkewInit(&cc, 148, 0, &loc, &skew), 1);
    EXPECT_EQ(cc, DTR_CC_FAILURE);
    // BundleTerminate is the same release.
    ASSERT_EQ(DTR_Initialize(&cc, 148), 0);
    BundleTerminate();
    EXPECT_EQ(SkewMgr(), nullptr);
}

TEST_F(ModelSwitch, FunctionsWithoutAModelFailBeforeAnyInitialisation) {
    uint16_t cc = 99;
    TWKQ_DETECTIONINFO out[1]{};
    EXPECT_EQ(DTR_GetImageLocation(&cc, 1, out), 1);
    EXPECT_EQ(cc, DTR_CC_FAILURE);
    EXPECT_EQ(out[0].lResult, -1);
    TW_FIX32 list[1]{};
    EXPECT_EQ(DTR_GetResolutionList(&cc, 0x8041, 1, list), 1);
    EXPECT_EQ(cc, DTR_CC_FAILURE);
    EXPECT_EQ(DTR_SkewClose(&cc, nullptr), 1);
    EXPECT_EQ(DTR_ColorSmoothingClose(&cc, nullptr), 1);
    EXPECT_EQ(cc, DTR_CC_FAILURE);
}

}  // namespace
