// Kvdtr1Module.h - libkvdtr's module entry and the module handle it keeps.
//
// Entry points: DllMain, GetKvdtrModuleHandle.
//
// DllMain stays inside the library: exporting it would shadow libkvdtr2's
// DllMain for every caller that binds the name in a process that loads
// libkvdtr first.
#ifndef KV_DTR1_VARIANTS_KVDTR1_MODULE_H
#define KV_DTR1_VARIANTS_KVDTR1_MODULE_H

#include "windows.h"

extern "C" int DllMain(void *handle, unsigned long reason, void *reserved);

// The handle DllMain was attached with; null when it never ran.
HMODULE GetKvdtrModuleHandle();

#endif
