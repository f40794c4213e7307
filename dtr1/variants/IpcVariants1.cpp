// IpcVariants1.cpp - libkvdtr's module entry and its forms of the IPC_*
// steps that differ between the libraries.
//
// Entry points: DllMain, GetKvdtrModuleHandle, PrepareAutoLocationZones,
// GetIpcResourceModule.

#include <initializer_list>

#include "IpcVariants.h"
#include "Kvdtr1Module.h"

namespace {

void *g_hKvdtrModule = nullptr;

}  // namespace

// Attach keeps the handle; nothing is released at detach.
extern "C" int DllMain(void *handle, unsigned long reason, void *) {
    if (reason == 1) g_hKvdtrModule = handle;
    return 1;
}

HMODULE GetKvdtrModuleHandle() { return static_cast<HMODULE>(g_hKvdtrModule); }

// Four zones of 25.0 mm at 160, whatever the model; no outer bands, so the
// detector makes its own from the zones.
TIP_THRE *PrepareAutoLocationZones(unsigned long, TIP_THRE *zones, TIP_THRE *) {
    if (!zones) return nullptr;
    *zones = TIP_THRE{};
    for (TIP_SET *zone : {&zones->top, &zones->bottom, &zones->left, &zones->right}) *zone = {25.0, 160, {}};
    return nullptr;
}

HMODULE GetIpcResourceModule() { return GetKvdtrModuleHandle(); }
