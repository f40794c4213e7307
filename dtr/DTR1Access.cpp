// DTR1Access.cpp - binding the first-generation library's fifteen entry
// points through the portability layer's LoadLibrary and GetProcAddress.
// LoadLibrary opens the running program's global scope whatever the name,
// so each name resolves in the first loaded library that exports it: in
// kvdip that is libkvdtr, linked before libkvdtr2.
//
// Entry points: CDTR1Access::CheckEntryPoint, InitalizeEntryPoint;
// CDTR1Win::Initialize, Terminate.

#include "DTR1Access.h"

#include <cstring>

#include "DtrExports.h"
#include "ModuleName.h"

void *CDTR1Access::m_fnDTR1[DTR1_SLOT_COUNT] = {};
HMODULE CDTR1Win::m_hKVDTR = nullptr;

const char *const CDTR1Access::kSlotNames[DTR1_SLOT_COUNT] = {
    "IPC_GetVersion",   "IPC_DetectDocumentTypeEx", "IPC_GetHolderID",     "IPC_Initialize",
    "IPC_Close",        "IPC_GetImageInfoEx",       "IPC_GetImageCountEx", "IPC_IsBlackMat",
    "IPC_DoAutoLocation2", "IPC_GetMarginSize",     "IPC_SetMargin",       "IPC_SKInit",
    "IPC_SKClose",      "IPC_CRInit",               "IPC_CRClose",
};

CDTR1Access::CDTR1Access() { InitalizeEntryPoint(); }

void CDTR1Access::InitalizeEntryPoint() {
    for (void *&slot : m_fnDTR1) slot = nullptr;
}

bool CDTR1Access::CheckEntryPoint() {
    for (void *slot : m_fnDTR1)
        if (!slot) return false;
    return true;
}

CDTR1Win::CDTR1Win() { m_hKVDTR = nullptr; }

CDTR1Win::~CDTR1Win() { Terminate(); }

bool CDTR1Win::Initialize() {
    char name[256 + 16] = "";
    if (GetDtrModuleFileName(name, 256) == 0) return false;
    name[256] = '\0';
    char *lastBackslash = std::strrchr(name, '\\');
    char *tail = lastBackslash ? lastBackslash + 1 : name;
    *tail = '\0';
    lstrcat(name, "KVDTR.DLL");

    m_hKVDTR = LoadLibrary(name);
    if (!m_hKVDTR) return false;
    static const int kOrder[DTR1_SLOT_COUNT] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11, 14, 13};
    for (int slot : kOrder) m_fnDTR1[slot] = GetProcAddress(m_hKVDTR, kSlotNames[slot]);
    if (CheckEntryPoint()) return true;
    Terminate();
    return false;
}

void CDTR1Win::Terminate() {
    if (m_hKVDTR) FreeLibrary(m_hKVDTR);
    m_hKVDTR = nullptr;
    InitalizeEntryPoint();
}
