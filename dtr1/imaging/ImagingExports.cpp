// ImagingExports.cpp - the exported C entry points that make and release
// the deskew and colour-reduction objects. They are bound by name from
// other libraries and the service, so no exception may cross them.
//
// Entry points: IPC_SKInit, IPC_SKClose, IPC_CRInit, IPC_CRClose.
#include <new>

#include "CColReduction.h"
#include "CSkew.h"
#include "ImagingInterfaces.h"

extern "C" {

KV_EXPORT IPCError IPC_SKInit(SKDataType type, uint8_t bits, LOCATION_DATA *loc, ISkew **out) {
    if (!out) return IPC_BAD_PARAMETER;
    try {
        *out = new CSkew(type, bits, loc);
        return IPC_SUCCESS;
    } catch (...) {
        return IPC_NO_MEMORY;
    }
}

KV_EXPORT IPCError IPC_SKClose(ISkew *handle) {
    if (!handle) return IPC_SUCCESS;
    try {
        // Every ISkew this library hands out is a CSkew.
        delete static_cast<CSkew *>(handle);
        return IPC_SUCCESS;
    } catch (...) {
        return IPC_NO_MEMORY;
    }
}

KV_EXPORT IPCError IPC_CRInit(long colours, long darkLimit, long lightLimit, double minSharePercent, double radius,
                              IColReduction **out) {
    if (!out) return IPC_BAD_PARAMETER;
    try {
        *out = new CColReduction(colours, darkLimit, lightLimit, minSharePercent, radius);
        return IPC_SUCCESS;
    } catch (...) {
        return IPC_NO_MEMORY;
    }
}

KV_EXPORT IPCError IPC_CRClose(IColReduction *handle) {
    if (!handle) return IPC_SUCCESS;
    try {
        delete static_cast<CColReduction *>(handle);
        return IPC_SUCCESS;
    } catch (...) {
        return IPC_NO_MEMORY;
    }
}

}  // extern "C"
