// The link model seen from a program linked like kvdip: name lookup through
// the portability layer finds libkvdtr's IPC_* functions first, while
// libkvdtr2 keeps calling its own; DTR_Initialize binds all fifteen
// first-generation names.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "DTR1Access.h"
#include "LibsTestSupport.h"

namespace {

using LinkModel = FreshLibraries;

// The version numbers 1074 and 1063 tell which library answered a lookup of the same exported
// name. The tests check that lookup first, then that the library binding and its managers are
// created together and dropped together.
TEST_F(LinkModel, EachLibraryAnswersItsOwnVersion) {
    HMODULE self = LoadLibrary("KVDTR.DLL");
    ASSERT_NE(self, nullptr);
    auto byName = reinterpret_cast<PFN_IPC_GetVersion>(GetProcAddress(self, "IPC_GetVersion"));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName(), 1074);
    FreeLibrary(self);

    // RTLD_NOLOAD returns a handle only for a library already in the process, so a non-null result
    // also shows that libkvdtr2 is loaded. It still takes a reference, which dlclose gives back.
    void *second = dlopen("libkvdtr2.so", RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(second, nullptr);
    auto own = reinterpret_cast<PFN_IPC_GetVersion>(dlsym(second, "IPC_GetVersion"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own(), 1063);
    dlclose(second);
}

TEST_F(LinkModel, InitializeBindsAllFifteenNamesToTheFirstGenerationLibrary) {
    uint16_t cc = 99;
    ASSERT_EQ(DTR_Initialize(&cc, 149), 0);
    EXPECT_EQ(cc, 0);
    ASSERT_NE(Dtr1Lib(), nullptr);
    EXPECT_TRUE(Dtr1Lib()->CheckEntryPoint());
    EXPECT_NE(DtrMgr(), nullptr);
    EXPECT_NE(SkewMgr(), nullptr);
    EXPECT_NE(CrMgr(), nullptr);
    EXPECT_NE(PDocMgr(), nullptr);
    DLL_Terminate();
    EXPECT_EQ(Dtr1Lib(), nullptr);
    EXPECT_EQ(DtrMgr(), nullptr);
}

}  // namespace

namespace {

TEST_F(LinkModel, ColourReductionThroughTheBoundEntryPoints) {
    uint16_t cc = 99;
    IColReduction *cr = nullptr;
    EXPECT_EQ(DTR_ColorSmoothingInit(&cc, 149, 16, 300, 255, 5.0, 1.0, &cr), 1);
    EXPECT_EQ(cc, DTR_CC_BAD_VALUE);
    EXPECT_EQ(cr, nullptr);
    // This call reaches the entry points although the test does not call DTR_Initialize itself.
    // The object it returns has to go back through DTR_ColorSmoothingClose.
    ASSERT_EQ(DTR_ColorSmoothingInit(&cc, 149, 16, -1, 255, 100.0, 0.0, &cr), 0);
    EXPECT_EQ(cc, 0);
    ASSERT_NE(cr, nullptr);
    EXPECT_EQ(DTR_ColorSmoothingClose(&cc, cr), 0);
    EXPECT_EQ(cc, 0);
}

TEST_F(LinkModel, DllMainDetachReleasesTheSet) {
    uint16_t cc = 99;
    ASSERT_EQ(DTR_Initialize(&cc, 148), 0);
    ASSERT_NE(DtrMgr(), nullptr);
    // Reason 0 is process detach on Windows and drops the binding and managers as DLL_Terminate
    // does; reason 2, thread attach, is also answered with 1.
    EXPECT_EQ(DllMain(nullptr, 0, nullptr), 1);
    EXPECT_EQ(DtrMgr(), nullptr);
    EXPECT_EQ(Dtr1Lib(), nullptr);
    EXPECT_EQ(DllMain(nullptr, 2, nullptr), 1);
    // Must not bring back the manager the detach released.
    BundleInitialize();
    EXPECT_EQ(DtrMgr(), nullptr);
}

}  // namespace
