// standin_lacking.cpp - a stand-in first-generation library for the tests:
// it exports three of the four imaging entry points and lacks IPC_CRClose,
// so a binding of the fifteen names must fail.

#include "ImagingInterfaces.h"

extern "C" {
KV_EXPORT IPCError IPC_SKInit(SKDataType, uint8_t, LOCATION_DATA *, ISkew **) { return IPC_FAILED; }
KV_EXPORT IPCError IPC_SKClose(ISkew *) { return IPC_SUCCESS; }
KV_EXPORT IPCError IPC_CRInit(long, long, long, double, double, IColReduction **) { return IPC_FAILED; }
}
