// ModuleName.h - the file name of libkvdtr2's module, the base of the
// hardware-data path and of the first-generation library's name.
//
// Entry point: GetDtrModuleFileName.
#ifndef KV_DTR_MODULENAME_H
#define KV_DTR_MODULENAME_H

#include "TwkqRecords.h"
#include "windows.h"

// GetModuleFileName of g_hInstance; 0 when it fails.
KV_DTR_INTERNAL DWORD GetDtrModuleFileName(char *out, DWORD size);

#endif
