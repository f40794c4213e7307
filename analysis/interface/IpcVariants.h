// IpcVariants.h - the steps of the common IPC_* functions that differ
// between the two detection libraries.
//
// Entry points: PrepareAutoLocationZones, GetIpcResourceModule.
//
// Variant functions: libkvdtr2 links dtr/IpcVariants2.cpp, libkvdtr
// dtr1/variants/IpcVariants1.cpp.
#ifndef KV_ANALYSIS_INTERFACE_IPC_VARIANTS_H
#define KV_ANALYSIS_INTERFACE_IPC_VARIANTS_H

#include "AnalysisRecords.h"
#include "windows.h"

// Auto-location's border zones and outer bands for a model. Fills *zones
// (and *bands where the library makes them) and returns the outer-band
// record to hand to the detector, or null when there is none.
TIP_THRE *PrepareAutoLocationZones(unsigned long model, TIP_THRE *zones, TIP_THRE *bands);

// The module whose resources IPC_MakeTPUInfo looks up.
HMODULE GetIpcResourceModule();

#endif
