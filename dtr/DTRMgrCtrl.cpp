// DTRMgrCtrl.cpp - choosing a model's generation, finding and loading its
// hardware data, and building the binding and the manager set.
//
// Entry points: CDTRData::InitializeData, GetHrdFilePath, LoadData,
// IsDtr1Model; CDTRMgrCtrl::CreateAllModule and the four Create*Mgr.

#include "DTRMgrCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "CRMgr.h"
#include "CScannerInfo.h"
#include "DTR1.h"
#include "DTR1Access.h"
#include "DTR2.h"
#include "DoPDoc.h"
#include "DtrExports.h"
#include "ModuleName.h"
#include "SkewMgr.h"
#include "windows.h"

// Turns a model id into a set of modules: it classifies the id, loads hardware data for models
// outside the first generation, then creates the first-generation binding and the four managers.
// CDTRData keeps the choice in its kind fields and CDTRMgrCtrl's factories read them, so LoadData
// must run before a Create*Mgr call. New managers go out through the caller's pointers, while the
// binding goes into the global gDTR1Lib.
const unsigned long g_Dtr1ModelList[73] = {
    0,  3,  5,  6,  7,  9,  15, 17, 19, 21, 22, 24, 26,  27,  29,  31,  33,  35,  37,  39,  41,  43,  44,  45,  46,
    48, 50, 52, 54, 55, 56, 58, 60, 62, 63, 65, 67, 70,  71,  72,  73,  74,  75,  77,  79,  81,  82,  84,  86,  87,
    88, 89, 90, 91, 93, 95, 97, 99, 101, 102, 104, 106, 107, 108, 110, 112, 113, 115, 117, 119, 120, 121, 126,
};

namespace {

bool LoadHrdIntoStore(unsigned long model, const char *path) {
    CScannerInfo store(static_cast<long>(model));
    return store.GetHrdInfo(path);
}

// The values overlap on purpose of use: each is compared only with its own m_l*Kind field, so 1
// means something different in each.
enum : long { KIND_DTR1 = 1, KIND_DTR2 = 2, KIND_SKEW1 = 1, KIND_CR1 = 1, KIND_DOPDOC = 2 };

}  // namespace

CDTRData::LoadHrdFn CDTRData::s_pfnLoadHrd = LoadHrdIntoStore;

bool CDTRData::IsDtr1Model(unsigned long model) {
    // The binary search needs g_Dtr1ModelList in ascending order, so insert new ids in place. Id
    // 13 is not in the list and is tested by itself.
    return model == 13 || std::binary_search(std::begin(g_Dtr1ModelList), std::end(g_Dtr1ModelList), model);
}

// Reads m_dwModelID, so that must be set first. Only the DTR kind and the load flag depend on the
// model: 13 gives KIND_DTR1 and flag 0, 18 gives KIND_DTR2 and flag 1.
void CDTRData::InitializeData() {
    m_lSkewKind = KIND_SKEW1;
    m_lCRKind = KIND_CR1;
    m_lDtrKind = KIND_DTR1;
    m_lPDocKind = KIND_DOPDOC;
    m_lHrdFlag = 1;
    if (IsDtr1Model(m_dwModelID))
        m_lHrdFlag = 0;
    else
        m_lDtrKind = KIND_DTR2;
}

bool CDTRData::GetHrdFilePath(char *out, unsigned long model) const {
    if (!out) return false;
    char name[256 + 1] = "";
    if (GetDtrModuleFileName(name, 256) == 0) return false;
    name[256] = '\0';
    // Cuts the module name after its last backslash; a name without one is dropped whole, leaving
    // just the directory below. Model 18 is hex 12, so the path then ends in /KV0012.dti.
    char *lastBackslash = std::strrchr(name, '\\');
    char *tail = lastBackslash ? lastBackslash + 1 : name;
    *tail = '\0';
    // Eight hex digits at most: the low 32 bits of the id.
    char hex[sizeof(int) * 2 + 2] = "";
    itoa(static_cast<int>(static_cast<uint32_t>(model)), hex, 16);
    // The directory is fixed; only a test run names another one, so that no
    // test reads the machine's hardware data. A name that would not fit the
    // caller's buffer gives no path rather than a shortened one.
    const char *directory = kHrdDirectory;
    if (const char *injected = std::getenv(kHrdDirectoryVariable); injected && *injected) directory = injected;
    // The sum leaves out the terminating zero, hence >= and not >. The check precedes the first
    // write, so a refused path leaves out untouched.
    if (std::strlen(name) + std::strlen(directory) + std::strlen("/KV00") + std::strlen(hex) + std::strlen(".dti") >=
        kHrdPathCapacity)
        return false;
    lstrcpy(out, name);
    lstrcat(out, directory);
    lstrcat(out, "/KV00");
    lstrcat(out, hex);
    lstrcat(out, ".dti");
    return true;
}

uint16_t CDTRData::LoadData(unsigned long model, long) {
    m_dwModelID = model;
    InitializeData();
    if (m_lHrdFlag == 1) {
        char path[kHrdPathCapacity] = "";
        // A path that cannot be built or a load that fails does not stop the set-up: LoadData
        // returns 0 regardless.
        if (GetHrdFilePath(path, model)) s_pfnLoadHrd(model, path);
    }
    return 0;
}

uint16_t CDTRMgrCtrl::CreateAllModule(unsigned long model, long reserved, CDTRMgr **dtr, CSkewMgr **skew,
                                      CCRMgr **cr, CPDocMgr **pdoc) {
    if (!dtr || !skew || !cr || !pdoc) return DTR_CC_FAILURE;
    LoadData(model, reserved);
    // InitializeData sets both kinds for every model, so second-generation models get the binding
    // too. The old gDTR1Lib is overwritten, not freed; DTR_Initialize calls DLL_Terminate
    // beforehand for that reason.
    if (m_lSkewKind == KIND_SKEW1 || m_lCRKind == KIND_CR1) {
        gDTR1Lib = new (std::nothrow) CDTR1Win;
        if (!gDTR1Lib) return DTR_CC_NO_MEMORY;
        if (!gDTR1Lib->Initialize()) return DTR_CC_NO_LIBRARY_OR_DATA;
    }
    // The first failure ends the sequence, and whatever was made so far stays in the caller's
    // pointers for the caller to delete.
    if (uint16_t code = CreateDtrMgr(dtr)) return code;
    if (uint16_t code = CreateSkewMgr(skew)) return code;
    if (uint16_t code = CreateCRMgr(cr)) return code;
    return CreatePDocMgr(pdoc);
}

uint16_t CDTRMgrCtrl::CreateDtrMgr(CDTRMgr **out) {
    if (!out) return DTR_CC_FAILURE;
    if (m_lDtrKind == KIND_DTR1)
        *out = new (std::nothrow) CDTR1;
    else if (m_lDtrKind == KIND_DTR2)
        *out = new (std::nothrow) CDTR2;
    // A kind that matches no branch leaves *out as it came in, so callers should pass a pointer
    // holding null.
    return *out ? 0 : DTR_CC_NO_MEMORY;
}

uint16_t CDTRMgrCtrl::CreateSkewMgr(CSkewMgr **out) {
    if (!out) return DTR_CC_FAILURE;
    if (m_lSkewKind == KIND_SKEW1) *out = new (std::nothrow) CSkew1;
    return *out ? 0 : DTR_CC_NO_MEMORY;
}

uint16_t CDTRMgrCtrl::CreateCRMgr(CCRMgr **out) {
    if (!out) return DTR_CC_FAILURE;
    if (m_lCRKind == KIND_CR1) *out = new (std::nothrow) CCR1;
    return *out ? 0 : DTR_CC_NO_MEMORY;
}

uint16_t CDTRMgrCtrl::CreatePDocMgr(CPDocMgr **out) {
    if (!out) return DTR_CC_FAILURE;
    if (m_lPDocKind == KIND_DOPDOC) *out = new (std::nothrow) CDoPDoc;
    return *out ? 0 : DTR_CC_NO_MEMORY;
}
