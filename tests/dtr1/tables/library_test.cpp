// libkvdtr as the service loads it: linked before libkvdtr2 inside a
// program that exports the portability layer. Its own exports answer with
// its built-in values, libkvdtr2 keeps its own, and libkvdtr2's DTR_*
// requests for a first-generation model reach libkvdtr's tables through
// the bound entry points.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include "DtrExports.h"
#include "IpcExports.h"
#include "windows.h"

namespace {

void *Library(const char *name) { return dlopen(name, RTLD_LAZY | RTLD_NOLOAD); }

template <class Fn>
Fn Entry(const char *library, const char *name) {
    void *handle = Library(library);
    return handle ? reinterpret_cast<Fn>(dlsym(handle, name)) : nullptr;
}

double Value(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }

TEST(FirstGenerationLibrary, EachLibraryAnswersItsOwnVersion) {
    const auto v1 = Entry<PFN_IPC_GetVersion>("libkvdtr.so", "IPC_GetVersion");
    const auto v2 = Entry<PFN_IPC_GetVersion>("libkvdtr2.so", "IPC_GetVersion");
    ASSERT_NE(v1, nullptr);
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v1(), 1074);
    EXPECT_EQ(v2(), 1063);
    // By name through the program's scope, as the service binds it: the
    // first library in the load order answers.
    HMODULE self = LoadLibrary("KVDTR.DLL");
    ASSERT_NE(self, nullptr);
    const auto byName = reinterpret_cast<PFN_IPC_GetVersion>(GetProcAddress(self, "IPC_GetVersion"));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName(), 1074);
    FreeLibrary(self);
}

TEST(FirstGenerationLibrary, MarginsByModelThroughEachLibrary) {
    const auto m1 = Entry<PFN_IPC_GetMarginSize>("libkvdtr.so", "IPC_GetMarginSize");
    const auto m2 = Entry<PFN_IPC_GetMarginSize>("libkvdtr2.so", "IPC_GetMarginSize");
    ASSERT_NE(m1, nullptr);
    ASSERT_NE(m2, nullptr);
    MYMARGINRECT m{9, 9, 9, 9};
    // Model 82 on scan unit 3 reads table I in libkvdtr.
    ASSERT_EQ(m1(82, 3, 0, 0, &m), IPC_SUCCESS);
    EXPECT_DOUBLE_EQ(m.dTop, -1.0);
    EXPECT_DOUBLE_EQ(m.dBottom, -1.0);
    EXPECT_DOUBLE_EQ(m.dLeft, -1.5);
    EXPECT_DOUBLE_EQ(m.dRight, -1.5);
    // libkvdtr2 ignores the model; before any load it reads the all-zero
    // record.
    m = {9, 9, 9, 9};
    ASSERT_EQ(m2(82, 3, 0, 0, &m), IPC_SUCCESS);
    EXPECT_DOUBLE_EQ(m.dTop, 0.0);
    EXPECT_DOUBLE_EQ(m.dLeft, 0.0);
    EXPECT_EQ(m1(82, 3, 0, 0, nullptr), IPC_BAD_PARAMETER);
}

TEST(FirstGenerationLibrary, MarginRequestOfAFirstGenerationModelEndToEnd) {
    // Model 82, reflective path, unit type 2 (scan unit 3), document kind 1
    // (document id 0), margin size 0: table I row 0, -1.0 mm top and
    // bottom and -1.5 mm left and right; at 254 dpi 10 and 15 pixels.
    TWKQ_CALCMARGIN rec{};
    rec.dwModelID = 82;
    rec.wUnitType = 2;
    rec.wHolderType = 0;
    rec.wLightPath = 0;
    rec.sDocKind = 1;
    rec.lImageWidth = 2000;
    rec.lImageHeight = 1000;
    rec.lResolution = 254;
    rec.sMarginSizeID = 0;
    rec.LocationData.wBitsPerPixel = 24;
    rec.LocationData.lTop = 100;
    rec.LocationData.lLeft = 200;
    rec.LocationData.lWidth = rec.LocationData.lRectWidth = 1000;
    rec.LocationData.lHeight = rec.LocationData.lRectHeight = 500;
    uint16_t cc = 99;
    ASSERT_EQ(DTR_CalcMargin(&cc, &rec, 0, 0), 0);
    EXPECT_EQ(cc, 0);
    EXPECT_EQ(rec.lResult, 0);
    EXPECT_EQ(rec.LocationData.lTop, 110);
    EXPECT_EQ(rec.LocationData.lLeft, 215);
    EXPECT_EQ(rec.LocationData.lWidth, 970);
    EXPECT_EQ(rec.LocationData.lHeight, 480);
    EXPECT_NEAR(Value(rec.EffectiveMargin.fixTop), -1.0, 1e-4);
    EXPECT_NEAR(Value(rec.EffectiveMargin.fixBottom), -1.0, 1e-4);
    EXPECT_NEAR(Value(rec.EffectiveMargin.fixLeft), -1.5, 1e-4);
    EXPECT_NEAR(Value(rec.EffectiveMargin.fixRight), -1.5, 1e-4);
}

}  // namespace
