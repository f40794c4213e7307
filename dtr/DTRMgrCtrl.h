// DTRMgrCtrl.h - the module factory: which generation serves a model id,
// the model's hardware-data path and load, and the order in which the
// first-generation binding and the four managers are made.
//
// Entry points: CDTRData (InitializeData, GetHrdFilePath, LoadData,
// IsDtr1Model), CDTRMgrCtrl (CreateAllModule, CreateDtrMgr, CreateSkewMgr,
// CreateCRMgr, CreatePDocMgr), g_Dtr1ModelList, the loader seam
// CDTRData::s_pfnLoadHrd and the directory seam kHrdDirectoryVariable.
#ifndef KV_DTR_DTRMGRCTRL_H
#define KV_DTR_DTRMGRCTRL_H

#include <cstddef>
#include <cstdint>

#include "TwkqRecords.h"

class CDTRMgr;
class CSkewMgr;
class CCRMgr;
class CPDocMgr;

KV_DTR_INTERNAL extern const unsigned long g_Dtr1ModelList[73];

// Where the hardware-data files lie, and the environment variable through
// which a test run names a directory of its own instead.
inline constexpr const char *kHrdDirectory = "/usr/share/ravik";
inline constexpr const char *kHrdDirectoryVariable = "KV_HARDWARE_DATA_DIR";
// The bytes of a path: the module's name (256) and the file name.
inline constexpr size_t kHrdPathCapacity = 256 + 64;

class KV_DTR_INTERNAL CDTRData {
public:
    void InitializeData();
    bool GetHrdFilePath(char *out, unsigned long model) const;
    uint16_t LoadData(unsigned long model, long reserved);
    static bool IsDtr1Model(unsigned long model);

    // How the hardware data of a path is loaded into the parameter store.
    // Tests replace it to observe the path without a file in the system's
    // data directory.
    typedef bool (*LoadHrdFn)(unsigned long model, const char *path);
    static LoadHrdFn s_pfnLoadHrd;

    unsigned long m_dwModelID = 0;
    long m_lSkewKind = 0;
    long m_lCRKind = 0;
    long m_lDtrKind = 0;
    long m_lPDocKind = 0;
    long m_lHrdFlag = 0;
};

class KV_DTR_INTERNAL CDTRMgrCtrl : public CDTRData {
public:
    uint16_t CreateAllModule(unsigned long model, long reserved, CDTRMgr **dtr, CSkewMgr **skew, CCRMgr **cr,
                             CPDocMgr **pdoc);
    uint16_t CreateDtrMgr(CDTRMgr **out);
    uint16_t CreateSkewMgr(CSkewMgr **out);
    uint16_t CreateCRMgr(CCRMgr **out);
    uint16_t CreatePDocMgr(CPDocMgr **out);
};

#endif
