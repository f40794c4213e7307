// Against a stand-in first-generation library that lacks IPC_CRClose:
// initialisation fails with condition code 18, binds nothing and makes no
// manager.

#include <gtest/gtest.h>

#include "DTR1Access.h"
#include "LibsTestSupport.h"

namespace {

using LackingBinding = FreshLibraries;

TEST_F(LackingBinding, InitializeFailsWithEighteenAndMakesNoManager) {
    uint16_t cc = 99;
    EXPECT_EQ(DTR_Initialize(&cc, 149), 1);
    EXPECT_EQ(cc, DTR_CC_NO_LIBRARY_OR_DATA);
    ASSERT_NE(Dtr1Lib(), nullptr);
    EXPECT_FALSE(Dtr1Lib()->CheckEntryPoint());
    EXPECT_EQ(DtrMgr(), nullptr);
    EXPECT_EQ(SkewMgr(), nullptr);
    EXPECT_EQ(CrMgr(), nullptr);
    EXPECT_EQ(PDocMgr(), nullptr);
}

TEST_F(LackingBinding, ACallWithAModelReportsTheFailedInitialisation) {
    uint16_t cc = 99;
    TWKQ_CALCMARGIN rec{};
    rec.dwModelID = 13;
    EXPECT_EQ(DTR_CalcMargin(&cc, &rec, 0, 0), 1);
    EXPECT_EQ(cc, DTR_CC_NO_LIBRARY_OR_DATA);
    EXPECT_EQ(rec.lResult, -1);
    EXPECT_EQ(ModelID(), 13u);
    // The next call with the same model finds no manager.
    EXPECT_EQ(DTR_CalcMargin(&cc, &rec, 0, 0), 1);
    EXPECT_EQ(cc, DTR_CC_FAILURE);
}

}  // namespace
