// ModuleName.cpp - the module's file name through the portability layer.
//
// Entry point: GetDtrModuleFileName.
//
// With no module handle of its own (DllMain never runs on this system) the
// library asks for the running program through the handle that
// LoadLibrary gives, which names the same module; that LoadLibrary is
// balanced by its FreeLibrary.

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
