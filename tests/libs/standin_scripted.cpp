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

// The analysis entry points of the film and reflective detections, answered
// from the script the test fills.
#include <cstring>

#include "StandInScript.h"

namespace {
StandInScript g_Script{};
}  // namespace

extern "C" {
KV_EXPORT StandInScript *StandIn_Script() { return &g_Script; }

KV_EXPORT void StandIn_Reset() {
    g_Result = IPC_SUCCESS;
    g_Calls = 0;
    g_Script = StandInScript{};
}

KV_EXPORT IPCError IPC_GetHolderID(PREVIEW_DATA *, DOCUMENT_SOURCE, unsigned long, long, IPC_HolderId *holder) {
    ++g_Script.holderCalls;
    if (holder) *holder = g_Script.holderFound;
    return g_Script.holderResult;
}

KV_EXPORT IPCError IPC_Initialize(PREVIEW_DATA *, DOCUMENT_SOURCE source, short *filmType, unsigned long,
                                  IPC_HolderId holder, IPC_FilmSize size, long option) {
    ++g_Script.initCalls;
    g_Script.initSource = source;
    g_Script.initHolder = holder;
    g_Script.initFilmSize = size;
    g_Script.initOption = option;
    if (filmType) *filmType = g_Script.initFilmType;
    return g_Script.initResult;
}

KV_EXPORT IPCError IPC_GetImageCountEx(PREVIEW_DATA *preview, short *filmType, ImgFilmType *pageType, long *count,
                                       long *list0, long *list1) {
    ++g_Script.countCalls;
    g_Script.countFilmType = filmType ? *filmType : -99;
    if (preview && preview->pImage) std::memcpy(g_Script.firstPixelAtCount, preview->pImage, 3);
    *pageType = g_Script.pageType;
    *count = g_Script.count;
    *list0 = g_Script.list0;
    *list1 = g_Script.list1;
    return g_Script.countResult;
}

KV_EXPORT IPCError IPC_GetImageInfoEx(DOCUMENT_SOURCE source, long index, IMAGE_DATA_INFO *info, long, long,
                                      long *rotation) {
    if (g_Script.infoCalls < 8) g_Script.infoIndices[g_Script.infoCalls] = index;
    ++g_Script.infoCalls;
    g_Script.infoSource = source;
    info->Location = g_Script.location;
    info->Location.lTop += index;  // tells the entries apart
    info->lKind = g_Script.kind;
    *rotation = g_Script.rotation;
    return g_Script.infoResult;
}

KV_EXPORT IPCError IPC_Close() {
    ++g_Script.closeCalls;
    return IPC_SUCCESS;
}
}
