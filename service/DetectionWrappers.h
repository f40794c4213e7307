// DetectionWrappers.h - how kvdip reaches the two detection libraries: it
// imports none of their functions and binds each entry point by name at run
// time through the portability layer, so IPC_* names resolve to libkvdtr and
// DTR_* names to libkvdtr2 (the order in which kvdip lists them).
//
//   CKvDTR / CKvExtDTR    libkvdtr: IPC_GetVersion, skew and colour reduction
//   CKvDTR2 / CKvExtDTR2  libkvdtr2: the DTR_* family
//   g_hInst               the service's module handle, set per page operation
#ifndef KV_SERVICE_DETECTION_WRAPPERS_H
#define KV_SERVICE_DETECTION_WRAPPERS_H

#include <cstdint>

#include "DetectionEntryPoints.h"
#include "windows.h"

// Declares two pairs of classes, each an abstract base that callers use and a final class that
// owns the loaded module. In the first pair the base holds the function pointers and calls them
// itself, while the derived class fills and clears them. In the second pair the public methods
// hand over to protected Do methods, which the derived class answers by looking the function up.
// The first pair is loaded explicitly through Init or Load, the second by Initialize, which relies
// on this handle.
extern "C" HINSTANCE g_hInst;

// Base of the skew and colour reduction wrapper. Its calls work on pointers that start null, so
// before a Load they return 5, or 0 for the version, instead of crashing.
class CKvDTR {
public:
    // Does not unload anything: the module handle belongs to the derived class, whose destructor
    // releases it.
    virtual ~CKvDTR() = default;
    virtual IPCError CRClose(IColReduction *object);
    virtual IPCError CRInit(long colours, long darkLimit, long lightLimit, double minSharePercent, double radius,
                            IColReduction **out);
    virtual long GetVersion();
    virtual IPCError SKClose(ISkew *object);
    virtual IPCError SKInit(SKDataType type, long bitsPerPixel, LOCATION_DATA *location, ISkew **out);
    // The handle given here is that of a module whose directory holds the library, not of the
    // library itself.
    virtual bool Init(HINSTANCE instance) = 0;
    virtual bool Load(HINSTANCE instance) = 0;
    // Also closes the remembered skew and reduction objects, so pointers to them that a caller
    // still holds are dead afterwards.
    virtual void Unload() = 0;

protected:
    // The five pointers are set together by Load and are valid only while the module is loaded.
    IPC_CRClose_t m_pfnCRClose = nullptr;
    IPC_CRInit_t m_pfnCRInit = nullptr;
    IPC_GetVersion_t m_pfnGetVersion = nullptr;
    IPC_SKClose_t m_pfnSKClose = nullptr;
    IPC_SKInit_t m_pfnSKInit = nullptr;
    // The object last returned by SKInit and not yet closed, or null. It belongs to the library
    // and is given back through SKClose, not deleted.
    ISkew *m_pSkew = nullptr;
    // The same for CRInit and CRClose. The two are tracked apart, so one skew and one reduction
    // object can be open at once.
    IColReduction *m_pColReduction = nullptr;
};

// Copying is not disabled, but a copy would hold the same module handle and objects and release
// them a second time, so pass it by reference.
class CKvExtDTR final : public CKvDTR {
public:
    ~CKvExtDTR() override;
    bool Init(HINSTANCE instance) override;
    bool Load(HINSTANCE instance) override;
    void Unload() override;

private:
    // Null while nothing is loaded. Unload tests it to decide whether there is anything to close
    // and free.
    HMODULE m_hModule = nullptr;
};

// Base of the wrapper for the DTR functions. Wherever the wrapper itself refuses a call it returns
// 1, and other results are the library's own.
class CKvDTR2 {
public:
    virtual ~CKvDTR2() = default;
    // With `loadOnly` set it stops after loading the library, which is enough for the other
    // methods to find their functions.
    virtual uint16_t Initialize(uint16_t *condition, unsigned long modelId, bool loadOnly);
    virtual uint16_t GetResolutionListNum(uint16_t *condition, unsigned long modelId, unsigned long capability,
                                          unsigned long *count);
    virtual uint16_t GetResolutionList(uint16_t *condition, unsigned long capability, unsigned long count,
                                       TW_FIX32 *list);
    virtual uint16_t DetectFilmHolder(uint16_t *condition, TWKQ_DETECTFILMHOLDER *request);
    virtual uint16_t DetectImageInfo(uint16_t *condition, TWKQ_DETECTIMAGEINFO *request, const double *gamma,
                                     long *count);
    virtual uint16_t GetImageLocation(uint16_t *condition, long count, TWKQ_DETECTIONINFO *infos);
    virtual uint16_t CalcMargin(uint16_t *condition, TWKQ_CALCMARGIN *request, unsigned long maxWidth,
                                unsigned long maxHeight);
    virtual uint16_t AutoLocate(uint16_t *condition, TWKQ_AUTOLOCATE *request);
    virtual uint16_t GetDocumentLocation(uint16_t *condition, TWKQ_DOCLOTATION *request, TWKQ_GAMMASTRUCT *gamma);
    virtual uint16_t PunchedHoleClearness(uint16_t *condition, TWKQ_HOLECLEARNESS *request, TWKQ_GAMMASTRUCT *gamma);
    virtual uint16_t JudgeBlankPage(uint16_t *condition, TWKQ_BLANKPAGE *request);
    virtual uint16_t JudgeImageType(uint16_t *condition, TWKQ_JUDGEIMAGETYPE *request);

protected:
    // The Do methods take the arguments in the widths the library uses, so the narrowing of a
    // capability to 16 bits is done once, in the public methods.
    virtual uint16_t DoInitialize(uint16_t *condition, unsigned long modelId) = 0;
    virtual uint16_t DoGetResolutionListNum(uint16_t *condition, unsigned long modelId, uint16_t capability,
                                            unsigned long *count) = 0;
    virtual uint16_t DoGetResolutionList(uint16_t *condition, uint16_t capability, unsigned long count,
                                         TW_FIX32 *list) = 0;
    virtual uint16_t DoDetectFilmHolder(uint16_t *condition, TWKQ_DETECTFILMHOLDER *request) = 0;
    virtual uint16_t DoDetectImageInfo(uint16_t *condition, TWKQ_DETECTIMAGEINFO *request, const double *gamma,
                                       long *count) = 0;
    virtual uint16_t DoGetImageLocation(uint16_t *condition, long count, TWKQ_DETECTIONINFO *infos) = 0;
    virtual uint16_t DoCalcMargin(uint16_t *condition, TWKQ_CALCMARGIN *request, unsigned long maxWidth,
                                  unsigned long maxHeight) = 0;
    virtual uint16_t DoAutoLocate(uint16_t *condition, TWKQ_AUTOLOCATE *request) = 0;
    virtual uint16_t DoGetDocumentLocation(uint16_t *condition, TWKQ_DOCLOTATION *request,
                                           TWKQ_GAMMASTRUCT *gamma) = 0;
    virtual uint16_t DoPunchedHoleClearness(uint16_t *condition, TWKQ_HOLECLEARNESS *request,
                                            TWKQ_GAMMASTRUCT *gamma) = 0;
    virtual uint16_t DoJudgeBlankPage(uint16_t *condition, TWKQ_BLANKPAGE *request) = 0;
    virtual uint16_t DoJudgeImageType(uint16_t *condition, TWKQ_JUDGEIMAGETYPE *request) = 0;
    // Protected, so callers load through Initialize. An implementation has to accept being called
    // again while loaded, since each Initialize calls it.
    virtual bool Load() = 0;
    // Not open to callers either: the library stays loaded until the wrapper is destroyed.
    virtual void Unload() = 0;
};

// Keeps no function pointers, so a function missing from the library fails only the call that
// needs it, with condition 2, and not the loading.
class CKvExtDTR2 final : public CKvDTR2 {
public:
    ~CKvExtDTR2() override;

protected:
    uint16_t DoInitialize(uint16_t *condition, unsigned long modelId) override;
    uint16_t DoGetResolutionListNum(uint16_t *condition, unsigned long modelId, uint16_t capability,
                                    unsigned long *count) override;
    uint16_t DoGetResolutionList(uint16_t *condition, uint16_t capability, unsigned long count,
                                 TW_FIX32 *list) override;
    uint16_t DoDetectFilmHolder(uint16_t *condition, TWKQ_DETECTFILMHOLDER *request) override;
    uint16_t DoDetectImageInfo(uint16_t *condition, TWKQ_DETECTIMAGEINFO *request, const double *gamma,
                               long *count) override;
    uint16_t DoGetImageLocation(uint16_t *condition, long count, TWKQ_DETECTIONINFO *infos) override;
    uint16_t DoCalcMargin(uint16_t *condition, TWKQ_CALCMARGIN *request, unsigned long maxWidth,
                          unsigned long maxHeight) override;
    uint16_t DoAutoLocate(uint16_t *condition, TWKQ_AUTOLOCATE *request) override;
    uint16_t DoGetDocumentLocation(uint16_t *condition, TWKQ_DOCLOTATION *request, TWKQ_GAMMASTRUCT *gamma) override;
    uint16_t DoPunchedHoleClearness(uint16_t *condition, TWKQ_HOLECLEARNESS *request,
                                    TWKQ_GAMMASTRUCT *gamma) override;
    uint16_t DoJudgeBlankPage(uint16_t *condition, TWKQ_BLANKPAGE *request) override;
    uint16_t DoJudgeImageType(uint16_t *condition, TWKQ_JUDGEIMAGETYPE *request) override;
    bool Load() override;
    void Unload() override;

private:
    // Fn is named by the caller and Args are deduced from what is passed. The body is in the
    // source file, so it can be used only there.
    template <typename Fn, typename... Args>
    uint16_t Call(const char *name, uint16_t *condition, Args... args);

    // Set by the first successful Load and reused by later ones. Copies of the wrapper would share
    // it and each free it, so it should have one owner.
    HMODULE m_hModule = nullptr;
};

#endif
