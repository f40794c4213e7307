// LibsTestSupport.h - what the link-model tests share: the two libraries'
// exports as kvdip sees them, and small record builders.
#ifndef KV_TESTS_LIBS_SUPPORT_H
#define KV_TESTS_LIBS_SUPPORT_H

#include <dlfcn.h>

#include "DtrExports.h"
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
