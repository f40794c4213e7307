// IpcVariants2.cpp - libkvdtr2's forms of the IPC_* steps that differ
// between the libraries.
//
// Entry points: PrepareAutoLocationZones, GetIpcResourceModule.

#include <initializer_list>

#include "CScanner.h"
#include "DtrExports.h"
#include "IpcVariants.h"

// Defaults of 25.0 mm at 160 and 3.0 mm at 0, then whatever the model's
// hardware data gives.
TIP_THRE *PrepareAutoLocationZones(unsigned long model, TIP_THRE *zones, TIP_THRE *bands) {
    if (!zones || !bands) return nullptr;
    *zones = TIP_THRE{};
    *bands = TIP_THRE{};
    for (TIP_SET *zone : {&zones->top, &zones->bottom, &zones->left, &zones->right}) *zone = {25.0, 160, {}};
    for (TIP_SET *band : {&bands->top, &bands->bottom, &bands->left, &bands->right}) *band = {3.0, 0, {}};
    CScanner::Get_TIP_Threshold(zones, static_cast<long>(model));
    CScanner::Get_TIP_ThresholdOut(bands, static_cast<long>(model));
    return bands;
}

HMODULE GetIpcResourceModule() { return static_cast<HMODULE>(g_hInstance); }
