// standin_scripted.cpp - a stand-in first-generation library for the tests:
// its document-type check and its imaging entry points answer the result
// code the test sets, so each class of result can be driven through the
// DTR_* functions. The names it does not define resolve to libkvdtr2's.

#include "ImagingInterfaces.h"

namespace {
IPCError g_Result = IPC_SUCCESS;
int g_Calls = 0;
}  // namespace

extern "C" {
KV_EXPORT void StandIn_SetResult(IPCError e) { g_Result = e; }
KV_EXPORT int StandIn_Calls() { return g_Calls; }

KV_EXPORT IPCError IPC_DetectDocumentTypeEx(DETECT_DATA *, long, unsigned long, int *found, uint16_t *index) {
    ++g_Calls;
    if (found) *found = 1;
    if (index) *index = 0xFFFF;
    return g_Result;
}
KV_EXPORT IPCError IPC_SKInit(SKDataType, uint8_t, LOCATION_DATA *, ISkew **) {
    ++g_Calls;
    return g_Result;
}
KV_EXPORT IPCError IPC_SKClose(ISkew *) { return g_Result; }
KV_EXPORT IPCError IPC_CRInit(long, long, long, double, double, IColReduction **) { return g_Result; }
KV_EXPORT IPCError IPC_CRClose(IColReduction *) { return g_Result; }
}
