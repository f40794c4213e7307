// DetectionWrappers.cpp - binding the detection libraries' entry points by
// name, per use; every LoadLibrary of a wrapper is matched by one FreeLibrary.
//
// Entry points: CKvDTR, CKvExtDTR, CKvDTR2, CKvExtDTR2 operations; g_hInst.

#include "DetectionWrappers.h"

#include <cstring>

extern "C" {
// Binds two libraries at run time and passes calls on to them. CKvExtDTR looks up its five
// functions once, in Load, and keeps the pointers for the methods of CKvDTR to call. CKvExtDTR2
// keeps just the module handle and looks a function up by name in every call. Both build the
// library's path from a module's own file name, the first from the handle it is given, the second
// from g_hInst, which therefore has to be set before CKvDTR2::Initialize. Both destructors unload,
// so a wrapper has to outlive the use of what its library handed out.
HINSTANCE g_hInst = nullptr;
}

namespace {

// The library name after the last backslash of the module's file name; a
// name without one is replaced whole. LoadLibrary ignores the name anyway.
void replace_file_part(char (&buffer)[256], const char *library) {
    // For "C:\kv\kvdip.exe" the last backslash is at index 5, so the new name starts at index 6
    // and 250 bytes of the buffer remain for it.
    char *slash = std::strrchr(buffer, '\\');
    char *start = slash ? slash + 1 : buffer;
    const std::size_t room = sizeof buffer - std::size_t(start - buffer);
    // strncpy writes no terminator when the name fills the room, so one byte is held back and set
    // to zero below.
    std::strncpy(start, library, room - 1);
    start[room - 1] = '\0';
}

}  // namespace

// Gives 5 when the function is not bound. The remembered pointer is cleared whatever the result,
// so that Unload does not close the same object again.
IPCError CKvDTR::CRClose(IColReduction *object) {
    IPCError result = m_pfnCRClose ? m_pfnCRClose(object) : IPCError(5);
    m_pColReduction = nullptr;
    return result;
}

IPCError CKvDTR::CRInit(long colours, long darkLimit, long lightLimit, double minSharePercent, double radius,
                        IColReduction **out) {
    // Returning here leaves both `out` and the remembered object as they were.
    if (!m_pfnCRInit) return 5;
    IPCError result = m_pfnCRInit(colours, darkLimit, lightLimit, minSharePercent, radius, out);
    // The object is remembered so that Unload can close it if the caller has not. One pointer is
    // kept: a second CRInit replaces it, and the earlier object is then the caller's to close.
    // With a null `out` nothing is remembered.
    if (out) m_pColReduction = *out;
    return result;
}

// 0 stands for a function that is not bound, since there is no separate error result.
long CKvDTR::GetVersion() { return m_pfnGetVersion ? long(m_pfnGetVersion()) : 0; }

// Works as CRClose does, for the skew object: 5 when unbound, and the remembered pointer is
// dropped in either case.
IPCError CKvDTR::SKClose(ISkew *object) {
    IPCError result = m_pfnSKClose ? m_pfnSKClose(object) : IPCError(5);
    m_pSkew = nullptr;
    return result;
}

IPCError CKvDTR::SKInit(SKDataType type, long bitsPerPixel, LOCATION_DATA *location, ISkew **out) {
    if (!m_pfnSKInit) return 5;
    // The library takes the depth as one byte: 24 passes unchanged, while 256 would arrive as 0.
    IPCError result = m_pfnSKInit(type, static_cast<uint8_t>(bitsPerPixel), location, out);
    // Read after the call even when it reports an error, so the caller's variable decides what
    // Unload will later try to close.
    if (out) m_pSkew = *out;
    return result;
}

// The class is final, so this call reaches the Unload below. It has to happen here because the
// base destructor knows nothing of the module handle.
CKvExtDTR::~CKvExtDTR() { Unload(); }

bool CKvExtDTR::Init(HINSTANCE instance) { return Load(instance); }

// Succeeds only when all five functions are found. If one is missing the module stays loaded and
// the pointers found so far stay set, until Unload or the destructor clears them.
bool CKvExtDTR::Load(HINSTANCE instance) {
    char buffer[256] = {};
    // A length of 0 means the path could not be had, and nothing has been loaded at that point.
    if (GetModuleFileName(static_cast<HMODULE>(instance), buffer, sizeof buffer) == 0) return false;
    replace_file_part(buffer, "KVDTR.dll");
    m_hModule = LoadLibrary(buffer);
    if (!m_hModule) return false;
    m_pfnGetVersion = reinterpret_cast<IPC_GetVersion_t>(GetProcAddress(m_hModule, "IPC_GetVersion"));
    m_pfnSKInit = reinterpret_cast<IPC_SKInit_t>(GetProcAddress(m_hModule, "IPC_SKInit"));
    m_pfnSKClose = reinterpret_cast<IPC_SKClose_t>(GetProcAddress(m_hModule, "IPC_SKClose"));
    m_pfnCRInit = reinterpret_cast<IPC_CRInit_t>(GetProcAddress(m_hModule, "IPC_CRInit"));
    m_pfnCRClose = reinterpret_cast<IPC_CRClose_t>(GetProcAddress(m_hModule, "IPC_CRClose"));
    return m_pfnGetVersion && m_pfnSKInit && m_pfnSKClose && m_pfnCRInit && m_pfnCRClose;
}

// May be called repeatedly, and after a Load that failed: without a module it only sets null
// pointers to null again.
void CKvExtDTR::Unload() {
    if (m_hModule) {
        // The objects go first, while the library's code is still mapped and the close pointers
        // are still set. After FreeLibrary these calls would jump into unmapped code.
        if (m_pColReduction) CRClose(m_pColReduction);
        if (m_pSkew) SKClose(m_pSkew);
        FreeLibrary(m_hModule);
    }
    m_hModule = nullptr;
    // Cleared so that later calls take the unbound path, giving 5 or version 0, instead of calling
    // into a library that is gone.
    m_pfnGetVersion = nullptr;
    m_pfnSKInit = nullptr;
    m_pfnSKClose = nullptr;
    m_pfnCRInit = nullptr;
    m_pfnCRClose = nullptr;
}

// Returns 0 on success and 1 on failure, with the reason in `condition`. A null `condition` is
// refused before anything is loaded. This is the one public method that calls Load, so it has to
// come before the others.
uint16_t CKvDTR2::Initialize(uint16_t *condition, unsigned long modelId, bool loadOnly) {
    if (!condition) return 1;
    if (!Load()) {
        *condition = 18;
        return 1;
    }
    // The library is now loaded but its own DTR_Initialize has not run, and `condition` is left
    // untouched.
    if (loadOnly) return 0;
    return DoInitialize(condition, modelId);
}

uint16_t CKvDTR2::GetResolutionListNum(uint16_t *condition, unsigned long modelId, unsigned long capability,
                                       unsigned long *count) {
    // The library takes a 16-bit capability, so only the low 16 bits go through: 0x11118 would
    // arrive as 0x1118.
    return DoGetResolutionListNum(condition, modelId, static_cast<uint16_t>(capability), count);
}

uint16_t CKvDTR2::GetResolutionList(uint16_t *condition, unsigned long capability, unsigned long count,
                                    TW_FIX32 *list) {
    return DoGetResolutionList(condition, static_cast<uint16_t>(capability), count, list);
}

uint16_t CKvDTR2::DetectFilmHolder(uint16_t *condition, TWKQ_DETECTFILMHOLDER *request) {
    return DoDetectFilmHolder(condition, request);
}

uint16_t CKvDTR2::DetectImageInfo(uint16_t *condition, TWKQ_DETECTIMAGEINFO *request, const double *gamma,
                                  long *count) {
    return DoDetectImageInfo(condition, request, gamma, count);
}

uint16_t CKvDTR2::GetImageLocation(uint16_t *condition, long count, TWKQ_DETECTIONINFO *infos) {
    return DoGetImageLocation(condition, count, infos);
}

uint16_t CKvDTR2::CalcMargin(uint16_t *condition, TWKQ_CALCMARGIN *request, unsigned long maxWidth,
                             unsigned long maxHeight) {
    return DoCalcMargin(condition, request, maxWidth, maxHeight);
}

uint16_t CKvDTR2::AutoLocate(uint16_t *condition, TWKQ_AUTOLOCATE *request) {
    return DoAutoLocate(condition, request);
}

uint16_t CKvDTR2::GetDocumentLocation(uint16_t *condition, TWKQ_DOCLOTATION *request, TWKQ_GAMMASTRUCT *gamma) {
    return DoGetDocumentLocation(condition, request, gamma);
}

uint16_t CKvDTR2::PunchedHoleClearness(uint16_t *condition, TWKQ_HOLECLEARNESS *request, TWKQ_GAMMASTRUCT *gamma) {
    return DoPunchedHoleClearness(condition, request, gamma);
}

uint16_t CKvDTR2::JudgeBlankPage(uint16_t *condition, TWKQ_BLANKPAGE *request) {
    return DoJudgeBlankPage(condition, request);
}

uint16_t CKvDTR2::JudgeImageType(uint16_t *condition, TWKQ_JUDGEIMAGETYPE *request) {
    return DoJudgeImageType(condition, request);
}

CKvExtDTR2::~CKvExtDTR2() { Unload(); }

bool CKvExtDTR2::Load() {
    // Repeated Initialize calls share one loaded module, which keeps a single FreeLibrary in
    // Unload enough.
    if (m_hModule) return true;
    // Without the service's handle there is no path to start from. Initialize reports this as
    // condition 18, like every other failure to load.
    if (!g_hInst) return false;
    char buffer[256] = {};
    if (GetModuleFileName(static_cast<HMODULE>(g_hInst), buffer, sizeof buffer) == 0) return false;
    replace_file_part(buffer, "kvdtr2.dll");
    m_hModule = LoadLibrary(buffer);
    return m_hModule != nullptr;
}

void CKvExtDTR2::Unload() {
    if (m_hModule) FreeLibrary(m_hModule);
    m_hModule = nullptr;
}

// The name is looked up at every call: a missing one is condition 2.
template <typename Fn, typename... Args>
uint16_t CKvExtDTR2::Call(const char *name, uint16_t *condition, Args... args) {
    // `condition` is where a missing function is reported, so without it the lookup is not even
    // tried.
    if (!condition) return 1;
    auto fn = reinterpret_cast<Fn>(GetProcAddress(m_hModule, name));
    if (!fn) {
        *condition = 2;
        return 1;
    }
    // Fn has to match the real signature of the named function, because the cast from
    // GetProcAddress hides any mismatch from the compiler.
    return fn(condition, args...);
}

uint16_t CKvExtDTR2::DoInitialize(uint16_t *condition, unsigned long modelId) {
    return Call<DTR_Initialize_t>("DTR_Initialize", condition, modelId);
}

uint16_t CKvExtDTR2::DoGetResolutionListNum(uint16_t *condition, unsigned long modelId, uint16_t capability,
                                            unsigned long *count) {
    return Call<DTR_GetResolutionListNum_t>("DTR_GetResolutionListNum", condition, modelId, capability, count);
}

uint16_t CKvExtDTR2::DoGetResolutionList(uint16_t *condition, uint16_t capability, unsigned long count,
                                         TW_FIX32 *list) {
    return Call<DTR_GetResolutionList_t>("DTR_GetResolutionList", condition, capability, count, list);
}

uint16_t CKvExtDTR2::DoDetectFilmHolder(uint16_t *condition, TWKQ_DETECTFILMHOLDER *request) {
    return Call<DTR_DetectFilmHolder_t>("DTR_DetectFilmHolder", condition, request);
}

uint16_t CKvExtDTR2::DoDetectImageInfo(uint16_t *condition, TWKQ_DETECTIMAGEINFO *request, const double *gamma,
                                       long *count) {
    return Call<DTR_DetectImageInfo_t>("DTR_DetectImageInfo", condition, request, gamma, count);
}

uint16_t CKvExtDTR2::DoGetImageLocation(uint16_t *condition, long count, TWKQ_DETECTIONINFO *infos) {
    return Call<DTR_GetImageLocation_t>("DTR_GetImageLocation", condition, count, infos);
}

uint16_t CKvExtDTR2::DoCalcMargin(uint16_t *condition, TWKQ_CALCMARGIN *request, unsigned long maxWidth,
                                  unsigned long maxHeight) {
    return Call<DTR_CalcMargin_t>("DTR_CalcMargin", condition, request, maxWidth, maxHeight);
}

uint16_t CKvExtDTR2::DoAutoLocate(uint16_t *condition, TWKQ_AUTOLOCATE *request) {
    return Call<DTR_AutoLocate_t>("DTR_AutoLocate", condition, request);
}

uint16_t CKvExtDTR2::DoGetDocumentLocation(uint16_t *condition, TWKQ_DOCLOTATION *request, TWKQ_GAMMASTRUCT *gamma) {
    // Stricter than its neighbours: a null request or gamma is refused before the lookup, and
    // `condition` is not written in that case.
    if (!condition || !request || !gamma) return 1;
    return Call<DTR_GetDocumentLocation_t>("DTR_GetDocumentLocation", condition, request, gamma);
}

uint16_t CKvExtDTR2::DoPunchedHoleClearness(uint16_t *condition, TWKQ_HOLECLEARNESS *request,
                                            TWKQ_GAMMASTRUCT *gamma) {
    return Call<DTR_PunchedHoleClearness_t>("DTR_PunchedHoleClearness", condition, request, gamma);
}

uint16_t CKvExtDTR2::DoJudgeBlankPage(uint16_t *condition, TWKQ_BLANKPAGE *request) {
    return Call<DTR_JudgeBlankPage_t>("DTR_JudgeBlankPage", condition, request);
}

// Does the lookup itself rather than through Call, because the request is to be changed between
// finding the function and calling it.
uint16_t CKvExtDTR2::DoJudgeImageType(uint16_t *condition, TWKQ_JUDGEIMAGETYPE *request) {
    if (!condition) return 1;
    auto fn = reinterpret_cast<DTR_JudgeImageType_t>(GetProcAddress(m_hModule, "DTR_JudgeImageType"));
    if (!fn) {
        *condition = 2;
        return 1;
    }
    // Cleared so that a result left from an earlier use of the record cannot pass for a new one.
    // If the function is missing the record stays as it was. A null request is passed on for the
    // library to judge.
    if (request) request->bResult = 0;
    return fn(condition, request);
}
