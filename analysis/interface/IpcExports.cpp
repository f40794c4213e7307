// IpcExports.cpp - the IPC_* functions both detection libraries export: the
// analysis object's lifetime, the count and image queries, holder
// recognition, auto-location, black mat, negative or positive judgement,
// the document-type checks and the margin functions.
//
// Entry points: every IPC_* function of IpcExports.h except IPC_GetVersion,
// which each library defines for itself.
//
// Functions without a handler in the interface's table still never let an
// exception leave the library: a C caller could not catch it.

#include <cstring>
#include <initializer_list>
#include <new>

#include "CFAR.h"
#include "CLocationUtility.h"
#include "CScanner.h"
#include "CScannerInfo.h"
#include "DocTypeChecks.h"
#include "IPCClass.h"
#include "IpcExports.h"
#include "IpcVariants.h"
#include "MarginTables.h"
#include "Reflective.h"
#include "windows.h"

namespace {

// Checks callers' arguments and hands the work to the analysis classes behind a plain C interface.
// Guarded runs a body and turns any C++ exception into the given code. The initialisers replace
// the one global object, the count and image queries read it, and IPC_Close drops it, so the order
// is initialise, count, read, close. The judging, locating, holder and margin calls build their
// own temporary objects and leave the running analysis alone. Forms that take records by value
// mostly forward to a pointer form.
template <class Fn>
IPCError Guarded(IPCError onException, Fn fn) {
    try {
        return fn();
    } catch (...) {
        return onException;
    }
}

// Ends the previous analysis before starting a new one. The global is cleared before the
// allocation, so a failure leaves null and not a dangling pointer. The new object is installed
// before it is initialised and stays there, even if that fails, until the next initialiser or
// IPC_Close.
IPCError ReplaceAnalysisObject(IPCClass *&out) {
    delete g_pIPCClass;
    g_pIPCClass = nullptr;
    out = new (std::nothrow) IPCClass;
    if (!out) return IPC_NO_MEMORY;
    g_pIPCClass = out;
    return IPC_SUCCESS;
}

// Holder-search parameter sets by model for IPC_ContainsHolderEx and by
// holder kind for IPC_ContainsHolder; null when there is none. Each call
// gets its own copy: the check takes the record by reference.
const HOLDER_PARA kHolderSetA{{75, 125, 140, 280}, 5, 10, 80, 'F', 160};
const HOLDER_PARA kHolderSetB{{0, 30, 140, 280}, 5, 10, 70, 'P', 140};
const HOLDER_PARA kHolderSetC{{0, 30, 90, 340}, 5, 10, 170, 'P', 140};
// Equal to set B except for the letter, 'F' in place of 'P'.
const HOLDER_PARA kHolderSetD{{0, 30, 140, 280}, 5, 10, 70, 'F', 140};

// Returns a pointer to the shared constant; callers copy it before the check. Null means that the
// model has no holder to look for, which callers report as not found and not as an error.
const HOLDER_PARA *HolderSetForModel(unsigned long model) {
    switch (model) {
    case 29: case 35: return &kHolderSetA;
    case 31: case 39: return &kHolderSetB;
    case 33: case 41: return &kHolderSetC;
    case 37: return &kHolderSetD;
    default: return nullptr;
    }
}

// The kind is the small number itself stored in a char, not a digit character: the value 2 finds a
// set, the character '2' does not.
const HOLDER_PARA *HolderSetForKind(char kind) {
    switch (kind) {
    case 2: case 4: return &kHolderSetA;
    case 1: case 6: return &kHolderSetB;
    case 3: return &kHolderSetC;
    case 5: return &kHolderSetD;
    default: return nullptr;
    }
}

// The checks' 1 (out of memory) is the interface's 2, their 2 its 5.
IPCError CheckResult(int32_t r) {
    // Any value other than 1 and 2 reads as success, so a further failure code in the checks needs
    // a case here.
    return r == 1 ? IPC_NO_MEMORY : (r == 2 ? IPC_BAD_PARAMETER : IPC_SUCCESS);
}

// The per-model holder-check entry of models 48 to 79.
long HolderRootEntry(unsigned long model) {
    // 0 means that the model has no such entry, and IPC_DetectDocumentTypeEx then falls back to
    // IPC_DetectDocumentType.
    switch (model) {
    case 48: case 65: return 3;
    case 50: case 52: case 67: case 79: return 1;
    case 56: case 58: case 75: case 77: return 2;
    default: return 0;
    }
}

}  // namespace

extern "C" {

// The old object is replaced before the arguments are checked, so even a refused call ends the
// previous analysis.
IPCError IPC_Initialize(PREVIEW_DATA *preview, DOCUMENT_SOURCE source, short *filmType, unsigned long model,
                        IPC_HolderId holder, IPC_FilmSize filmSize, long option) {
    return Guarded(IPC_NO_MEMORY, [&]() -> IPCError {
        IPCClass *object = nullptr;
        if (IPCError e = ReplaceAnalysisObject(object)) return e;
        return object->Initialize(preview, source, filmType, model, holder, filmSize, option);
    });
}

// Takes no holder or film size and goes directly to InitEx, so the holder checks of Initialize do
// not run.
IPCError IPC_InitEx(PREVIEW_DATA *preview, DOCUMENT_SOURCE source, short *filmType, unsigned long model) {
    return Guarded(IPC_NO_MEMORY, [&]() -> IPCError {
        IPCClass *object = nullptr;
        if (IPCError e = ReplaceAnalysisObject(object)) return e;
        // The option follows from the model: 69 gets 1, and 65 with a film source gets 4 or 5 from
        // the preview width. A null preview keeps 0 here and is refused by InitEx.
        long option = 0;
        if (model == 69)
            option = 1;
        else if (model == 65 && source != DOCUMENT_SOURCE_REFLECTIVE && preview)
            option = IPCClass::GetOptionType(*preview);
        return object->InitEx(preview, source, filmType, model, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, option);
    });
}

// The record arrives by value, but its image pointer still refers to the caller's pixels.
IPCError IPC_Init(DOCUMENT_SOURCE source, short *filmType, PREVIEW_DATA preview) {
    return Guarded(IPC_NO_MEMORY, [&]() -> IPCError {
        IPCClass *object = nullptr;
        if (IPCError e = ReplaceAnalysisObject(object)) return e;
        return object->Init(source, filmType, preview);
    });
}

// Clearing the pointer makes a second close harmless and lets later queries see that there is no
// analysis.
IPCError IPC_Close() {
    return Guarded(IPC_NO_MEMORY, []() -> IPCError {
        delete g_pIPCClass;
        g_pIPCClass = nullptr;
        return IPC_SUCCESS;
    });
}

// Only the presence of an object is tested here; GetImageCount checks the pointers itself because
// the engines need different ones.
IPCError IPC_GetImageCountEx(PREVIEW_DATA *preview, short *filmType, ImgFilmType *pageType, long *count, long *list0,
                             long *list1) {
    return Guarded(IPC_NO_MEMORY, [&]() -> IPCError {
        if (!g_pIPCClass) return IPC_BAD_PARAMETER;
        return g_pIPCClass->GetImageCount(preview, filmType, pageType, count, list0, list1);
    });
}

IPCError IPC_GetImageCount(short *filmType, ImgFilmType *pageType, long *count, long *list0, long *list1,
                           PREVIEW_DATA preview) {
    return IPC_GetImageCountEx(&preview, filmType, pageType, count, list0, list1);
}

// The two unnamed longs are accepted for the signature and ignored.
IPCError IPC_GetImageInfoEx(DOCUMENT_SOURCE source, long index, IMAGE_DATA_INFO *info, long, long, long *rotation) {
    return Guarded(IPC_NO_MEMORY, [&]() -> IPCError {
        // The rotation is required; a caller without one is refused.
        if (!rotation) return IPC_BAD_PARAMETER;
        *rotation = 0;
        // The rotation has been zeroed by now, so a caller refused from here on still finds a
        // defined value in it.
        if (!g_pIPCClass) return IPC_BAD_PARAMETER;
        if (!info) return IPC_BAD_PARAMETER;
        return g_pIPCClass->GetImageInfoEx(source, index, info, rotation);
    });
}

IPCError IPC_GetImageInfo(DOCUMENT_SOURCE source, long index, IMAGE_DATA_INFO *info) {
    return Guarded(IPC_NO_MEMORY, [&]() -> IPCError {
        if (!g_pIPCClass || !info) return IPC_BAD_PARAMETER;
        return g_pIPCClass->GetImageInfo(source, index, info);
    });
}

// Recognises the holder, then lets a setting in an ini file override the answer.
IPCError IPC_GetHolderID(PREVIEW_DATA *preview, DOCUMENT_SOURCE source, unsigned long model, long option,
                         IPC_HolderId *holder) {
    return Guarded(IPC_NO_MEMORY, [&]() -> IPCError {
        if (!holder) return IPC_BAD_PARAMETER;
        IPCError result;
        {
            // A local object keeps this call away from the global one, so a holder can be queried
            // in the middle of an analysis.
            IPCClass object;
            result = object.GetHolderID(preview, source, model, option, holder);
        }
        // The directory call may fill 260 bytes including the terminator, and the appended name
        // adds 17 characters, which makes at most 277 of the 300.
        char file[300] = "";
        int setting = -1;
        if (GetWindowsDirectory(file, 260) != 0) {
            lstrcat(file, "\\TWAIN_32\\DTR.ini");
            setting = static_cast<int>(GetPrivateProfileInt("DTR3", "SetHolderType", -1, file));
        }
        // The value -1 is the default passed to the lookup, so it stands for a missing setting. A
        // present setting replaces the holder even when recognition failed, while the result still
        // reports the recognition.
        if (setting != -1) *holder = static_cast<IPC_HolderId>(setting);
        return result;
    });
}

// Locates with zones prepared for the model, using a detector that lives only for this call.
IPCError IPC_DoAutoLocation2(DETECT_DATA *data, MYRECT *rect, long start, DPOSITION *window, long mode, long flag,
                             long blackMat, unsigned long model) {
    return Guarded(IPC_NO_MEMORY, [&]() -> IPCError {
        if (!data || !rect) return IPC_BAD_PARAMETER;
        TIP_THRE zones{}, bands{};
        TIP_THRE *outer = PrepareAutoLocationZones(model, &zones, &bands);
        CImgDetect detect(data, zones, static_cast<long>(model), mode, outer);
        // Both thresholds must be set before the location call that follows. The same pair is used
        // by IPC_DoAutoLocationEx and IPC_IsBlackMat.
        detect.SettwoThreshold(200);
        detect.SetsatThreshold(0.01);
        // Mode 2 goes to the MPF location, which takes only the rectangle and the start; the
        // window, flag and black mat arguments are then unused.
        const IPCError e = mode == 2 ? detect.DoMPFLocation(rect, start)
                                     : detect.DoAutoPhotoLocation(rect, start, window, flag, blackMat);
        // Keeps only the low 16 bits of the result, read as a signed number.
        return static_cast<IPCError>(static_cast<int16_t>(e));
    });
}

// Here the caller supplies the zones, and no model, mode or outer bands reach the detector.
IPCError IPC_DoAutoLocationEx(DETECT_DATA *data, TIP_THRE *zones, MYRECT *rect) {
    return Guarded(IPC_NO_MEMORY, [&]() -> IPCError {
        if (!data || !zones || !rect) return IPC_BAD_PARAMETER;
        CImgDetect detect(data, *zones);
        detect.SettwoThreshold(200);
        detect.SetsatThreshold(0.01);
        return detect.DoAutoLocation(rect);
    });
}

IPCError IPC_DoAutoLocation(DETECT_DATA *data, MYRECT *rect, TIP_THRE zones) {
    return IPC_DoAutoLocationEx(data, &zones, rect);
}

// Returns the detector's answer and not an error code, so a null record and an exception both give
// 0, the same as a negative answer. The last parameter is ignored.
IPCError IPC_IsBlackMat(DETECT_DATA *data, long start, unsigned long) {
    return Guarded(0, [&]() -> IPCError {
        if (!data) return 0;
        TIP_THRE zones{};
        CImgDetect detect(data, zones);
        detect.SettwoThreshold(200);
        detect.SetsatThreshold(0.01);
        return static_cast<IPCError>(detect.IsBlackMat(start));
    });
}

// Decides whether film given as positive is really negative. The source must arrive as positive
// and is changed only when the decision says otherwise.
IPCError IPC_JudgeNegaPosiEx(PREVIEW_DATA *preview, DOCUMENT_SOURCE *source, short *kind) {
    return Guarded(IPC_NO_MEMORY, [&]() -> IPCError {
        if (!source || *source != DOCUMENT_SOURCE_POSITIVE) return IPC_BAD_PARAMETER;
        if (!preview || !kind) return IPC_BAD_PARAMETER;
        FILM_DATA film{};
        film.lWidth = preview->lWidth;
        film.lHeight = preview->lHeight;
        film.lBytesPerRow = preview->lBytesPerLine;
        film.lResolution = preview->lResolution;
        film.lRefLength1 = 22;
        film.lRefLength2 = 18;
        film.lRefLength3 = 34;
        film.wPixelLayout = preview->wPixelOrder;
        // Starts as positive; DecideFilmType receives the record by pointer and can clear the
        // flag, which is how the verdict gets back.
        film.wPositiveFlag = 1;
        film.wTpuAreaClass = 2;
        CFAR recogniser(0, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
        const IPCError result =
            recogniser.DecideFilmType(&film, static_cast<unsigned char *>(preview->pImage), kind);
        // The source is touched only on success, so after a failure the caller still has the value
        // it passed.
        if (result == IPC_SUCCESS && film.wPositiveFlag == 0) *source = DOCUMENT_SOURCE_NEGATIVE;
        return result;
    });
}

IPCError IPC_JudgeNegaPosi(DOCUMENT_SOURCE *source, short *kind, PREVIEW_DATA preview) {
    return IPC_JudgeNegaPosiEx(&preview, source, kind);
}

// The model is looked up before the data is checked, so a model without a parameter set succeeds
// with 0 even for a null record.
IPCError IPC_ContainsHolderEx(DETECT_DATA *data, unsigned long model, int *found) {
    return Guarded(IPC_NO_MEMORY, [&]() -> IPCError {
        if (!found) return IPC_BAD_PARAMETER;
        *found = 0;
        const HOLDER_PARA *set = HolderSetForModel(model);
        if (!set) return IPC_SUCCESS;
        if (!data) return IPC_BAD_PARAMETER;
        HOLDER_PARA para = *set;
        ReflectiveCheck check;
        const IPCError e = CheckResult(check.ContainsHolder(*data, para, *found));
        // The check may have written a value before it failed; resetting it keeps an error from
        // being read as a holder found.
        if (e) *found = 0;
        return e;
    });
}

// Selects the parameters by holder kind instead of model. A kind without a set is a success with
// nothing found.
IPCError IPC_ContainsHolder(char kind, int *found, DETECT_DATA data) {
    return Guarded(IPC_NO_MEMORY, [&]() -> IPCError {
        if (!found) return IPC_BAD_PARAMETER;
        const HOLDER_PARA *set = HolderSetForKind(kind);
        if (!set) {
            *found = 0;
            return IPC_SUCCESS;
        }
        HOLDER_PARA para = *set;
        ReflectiveCheck check;
        return CheckResult(check.ContainsHolder(data, para, *found));
    });
}

// The record must already describe the pattern to look for, such as one filled by IPC_MakeTPUInfo.
IPCError IPC_ContainsTPUEx(DETECT_DATA *data, TPU_INFO *tpu, int *found) {
    return Guarded(IPC_NO_MEMORY, [&]() -> IPCError {
        if (!data || !tpu || !found) return IPC_BAD_PARAMETER;
        ReflectiveCheck check;
        return CheckResult(check.ContainsTPU(*data, *tpu, *found));
    });
}

IPCError IPC_ContainsTPU(int *found, DETECT_DATA data, TPU_INFO tpu) { return IPC_ContainsTPUEx(&data, &tpu, found); }

// Returns 1 on success and 0 on failure, the reverse of the error codes used around it. On success
// the caller owns the pattern and must release it with delete[], as IPC_DetectDocumentType does.
IPCError IPC_MakeTPUInfo(TPU_INFO *tpu) {
    if (!tpu) return 0;
    // Cleared first so that after any failure past this point the caller holds no stale pattern
    // pointer.
    tpu->pPattern = nullptr;
    // The portability layer has no resources, so in this package the
    // lookup always fails here and no pattern is ever made.
    HMODULE module = GetIpcResourceModule();
    HRSRC info = FindResource(module, MAKEINTRESOURCE(103), "TPUINFO");
    if (!info) return 0;
    HGLOBAL block = LoadResource(module, info);
    const void *bytes = block ? LockResource(block) : nullptr;
    if (!bytes) return 0;
    TPU_INFO header;
    std::memcpy(&header, bytes, sizeof header);
    long cells = 0;
    // The pattern is a square of doubles, so a side of 3 needs 9 cells or 72 bytes. Both the
    // squaring and the later multiplication by the element size must fit in a long before anything
    // is allocated.
    if (header.lSide < 1 || __builtin_mul_overflow(header.lSide, header.lSide, &cells) ||
        cells > static_cast<long>(__LONG_MAX__ / sizeof(double)))
        return 0;
    double *pattern = new (std::nothrow) double[cells];
    if (!pattern) return 0;
    // The cells follow directly after the header in the resource.
    std::memcpy(pattern, static_cast<const uint8_t *>(bytes) + sizeof header, static_cast<size_t>(cells) * sizeof(double));
    *tpu = header;
    // Must come after the header copy, which overwrites the whole record including this pointer.
    // The range and threshold below replace the header's values for the same reason.
    tpu->pPattern = pattern;
    tpu->lRange = 10;
    tpu->dThreshold = 0.8;
    return 1;
}

// Models 29 and 35 get the holder check whatever the unit is. For other models unit 0 looks for
// the pattern, unit 1 for a holder, and any other unit is refused.
IPCError IPC_DetectDocumentType(DETECT_DATA *data, long unit, unsigned long model, int *found) {
    if (!found) return IPC_BAD_PARAMETER;
    *found = 0;
    if (model == 29 || model == 35) return IPC_ContainsHolderEx(data, model, found);
    if (unit == 0) {
        // The pattern is a library resource, which this package never has,
        // so this answers 2 before the pattern check could run.
        TPU_INFO tpu{};
        if (IPC_MakeTPUInfo(&tpu) == 0) return IPC_NO_MEMORY;
        const IPCError e = IPC_ContainsTPUEx(data, &tpu, found);
        // Reached after a failed check too, since IPC_ContainsTPUEx returns exceptions as a code.
        delete[] tpu.pPattern;
        return e;
    }
    if (unit == 1) return IPC_ContainsHolderEx(data, model, found);
    return IPC_BAD_PARAMETER;
}

// Tries the most specific check first: stored marking data, then the holder root checks, then the
// general document check. The first that applies gives the final answer.
IPCError IPC_DetectDocumentTypeEx(DETECT_DATA *data, long unit, unsigned long model, int *found,
                                  uint16_t *holderIndex) {
    // The index is optional and receives just this value; none of the paths below sets another.
    if (holderIndex) *holderIndex = 0xFFFF;
    if (!found) return IPC_BAD_PARAMETER;
    *found = 0;
    uint8_t marking = 0;
    CScannerInfo store(static_cast<long>(model));
    // A failed read counts as no marking, whatever the read left in the variable, so the later
    // checks get their turn.
    if (!store.GetScannerInfo(&marking, 2, 2, 2000, 0)) marking = 0;
    if (marking != 0) {
        if (!data) return IPC_BAD_PARAMETER;
        CImageData image(static_cast<short>(data->wPixelOrder), data->pImage, data->lWidth, data->lHeight, 50,
                         data->lBytesPerLine, 0);
        CAnalysisScanTypeMarking check;
        bool marked = false;
        const IPCError e = check.MarkingCheck(&store, &image, unit, &marked);
        *found = marked ? 1 : 0;
        return e;
    }
    // Unit 2 exists only for model 65 and uses entry 1, while the other units of that model use
    // entry 3 from the table below.
    if (unit == 2) {
        if (model != 65) return IPC_BAD_PARAMETER;
        if (!data) return IPC_BAD_PARAMETER;
        ReflectiveCheck check;
        return CheckResult(check.CheckHolderRoot(*data, *found, unit, model, 1));
    }
    // Both conditions are needed because the range has gaps: model 50 has entry 1 and is checked
    // here, while model 49 has none and goes on to the general check.
    if (model >= 48 && model <= 79 && HolderRootEntry(model) != 0) {
        if (!data) return IPC_BAD_PARAMETER;
        ReflectiveCheck check;
        return CheckResult(check.CheckHolderRoot(*data, *found, unit, model, HolderRootEntry(model)));
    }
    return IPC_DetectDocumentType(data, unit, model, found);
}

IPCError IPC_GetMarginSize(unsigned long model, long scanUnit, IPC_MarginDocID doc, IPC_MarginSizeID size,
                           MYMARGINRECT *out) {
    return Guarded(IPC_NO_MEMORY, [&]() { return GetMarginSize(model, scanUnit, doc, size, out); });
}

// The utility keeps the resolution and image size as members, so a new one for each call lets
// nothing carry over from an earlier image.
IPCError IPC_SetMargin(LOCATION_DATA *loc, MYMARGINRECT *margins, MYMARGINRECT *effective, long dpi, long width,
                       long height, bool clip) {
    return Guarded(IPC_NO_MEMORY, [&]() -> IPCError {
        if (!loc || !effective) return IPC_BAD_PARAMETER;
        CLocationUtility util;
        return util.SetMarginSize(loc, margins, effective, dpi, width, height, clip);
    });
}

// For callers that do not want the effective margins: the local record satisfies the required
// output and is then dropped.
IPCError IPC_MarginPlusEx(LOCATION_DATA *loc, MYMARGINRECT *margins, long dpi, long width, long height, bool clip) {
    MYMARGINRECT effective{};
    return IPC_SetMargin(loc, margins, &effective, dpi, width, height, clip);
}

IPCError IPC_MarginPlus(LOCATION_DATA *loc, long dpi, long width, long height, bool roundUp, MYMARGINRECT margins) {
    return Guarded(IPC_NO_MEMORY, [&]() { return MarginPlus(loc, dpi, width, height, roundUp, margins); });
}

}  // extern "C"
