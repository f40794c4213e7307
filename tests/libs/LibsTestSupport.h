// LibsTestSupport.h - what the link-model tests share: the two libraries'
// exports as kvdip sees them, the fixture that starts each test from a
// freshly loaded library, and small record builders.
#ifndef KV_TESTS_LIBS_SUPPORT_H
#define KV_TESTS_LIBS_SUPPORT_H

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "DtrExports.h"
#include "HrdFileBuilder.h"
#include "IpcExports.h"
#include "windows.h"

// libkvdtr2's module globals, read where the library keeps them. A direct
// reference from the program would get a copy relocation, which the
// library (bound to itself by -Bsymbolic) never writes.
template <class T>
T &DtrGlobal(const char *name) {
    static void *library = dlopen("libkvdtr2.so", RTLD_LAZY | RTLD_NOLOAD);
    return *static_cast<T *>(dlsym(library, name));
}
inline unsigned long ModelID() { return DtrGlobal<unsigned long>("g_dwModelID"); }
inline CDTRMgr *DtrMgr() { return DtrGlobal<CDTRMgr *>("g_pCDtr"); }
inline CSkewMgr *SkewMgr() { return DtrGlobal<CSkewMgr *>("g_pCSkew"); }
inline CCRMgr *CrMgr() { return DtrGlobal<CCRMgr *>("g_pCCr"); }
inline CPDocMgr *PDocMgr() { return DtrGlobal<CPDocMgr *>("g_pCPDoc"); }
inline CDTR1Access *Dtr1Lib() { return DtrGlobal<CDTR1Access *>("gDTR1Lib"); }

// libkvdtr2 as a fresh process loads it: no managers, no first-generation
// binding, the current model id 0, and hardware data that no load has
// failed, all zeros (a zero file loaded for model 149 from the test
// program's data directory, then removed). The module state lives as long
// as the process, so without this a test would inherit the one before it
// when the executable runs whole.
inline void ResetDetectionLibrary() {
    const char *directory = std::getenv("KV_HARDWARE_DATA_DIR");
    ASSERT_NE(directory, nullptr) << "the test program has no hardware-data directory of its own";
    const std::string zeroFile = HrdFileBuilder().WriteTo(std::string(directory) + "/KV0095.dti");
    uint16_t cc = 0;
    DTR_Initialize(&cc, 149);
    std::remove(zeroFile.c_str());
    DLL_Terminate();
    DtrGlobal<unsigned long>("g_dwModelID") = 0;
}

class FreshLibraries : public ::testing::Test {
protected:
    void SetUp() override { ResetDetectionLibrary(); }
    void TearDown() override { ResetDetectionLibrary(); }
};

inline TWKQ_LOCATIONDATA UprightLocation(long top, long left, long width, long height, uint16_t bits) {
    TWKQ_LOCATIONDATA l{};
    l.wBitsPerPixel = bits;
    l.lTop = top;
    l.lLeft = left;
    l.lWidth = l.lRectWidth = width;
    l.lHeight = l.lRectHeight = height;
    return l;
}

#endif
