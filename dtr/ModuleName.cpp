// ModuleName.cpp - the module's file name through the portability layer.
//
// Entry point: GetDtrModuleFileName.
//
// SEAM: the portability layer's GetModuleFileName opens the program's own
// scope through libltdl without initialising libltdl (and keeps that
// handle open), which crashes in a process where nothing initialised it
// first. The lookup is therefore bracketed by a balanced LoadLibrary and
// FreeLibrary, and with no module handle of its own (DllMain never runs on
// this system) the library asks for the running program through the handle
// LoadLibrary gave, which names the same module.

#include "ModuleName.h"

#include "DtrExports.h"

DWORD GetDtrModuleFileName(char *out, DWORD size) {
    if (!out || size == 0) return 0;
    HMODULE self = LoadLibrary(nullptr);
    if (!self) return 0;
    HMODULE module = g_hInstance ? static_cast<HMODULE>(g_hInstance) : self;
    const DWORD length = GetModuleFileName(module, out, size);
    FreeLibrary(self);
    return length;
}
