// CTwParam.cpp - field-by-field checks of the DTR_* request records.
//
// Entry points: see CTwParam.h.

#include "CTwParam.h"

namespace {
// Zero means accepted, so callers below chain the checks by truth value: a nonzero
// CK_Param_DetectData result makes them refuse. The Is* predicates answer the other way round, and
// mixing the two conventions would invert a check.
constexpr uint16_t kAccept = 0;
constexpr uint16_t kRefuse = 1;
// Goes out through the condition code pointer of CK_Param_ResList and is not a return value of the
// checks.
constexpr uint16_t kBadValue = 10;
}  // namespace

long CTwParam::Get_BytePerPixel(uint16_t dataType) {
    switch (dataType) {
    case 0:
    case 1: return 3;
    case 2: return 4;
    case 3: return 1;
    // An unknown layout gives 0 bytes. CheckImage must therefore test the type before the row
    // length, or a needed length of 0 would let nearly any row length pass.
    default: return 0;
    }
}

bool CTwParam::IsResCapability(uint16_t cap) const { return cap == 0x8041 || cap == 0x8042; }
bool CTwParam::IsImageDataType(uint16_t type) const { return type <= 2; }
// Page checks take 0 and 3, the preview checks 0 to 2, so layout 3 passes here and fails in
// IsImageDataType.
bool CTwParam::IsImageDataType2(uint16_t type) const { return type == 0 || type == 3; }
bool CTwParam::IsLightPath(uint16_t path) const { return path <= 1; }
bool CTwParam::IsMarginSizeID(int16_t id) const { return id >= -1 && id <= 2; }

bool CTwParam::IsFilmType(int16_t type, int16_t path) const {
    // The value -1 depends on the path, while 0 to 2 pass on any path.
    if (type == -1) return path == 1;
    return type >= 0 && type <= 2;
}

bool CTwParam::IsImageType(int16_t type, int16_t path) const { return IsFilmType(type, path); }

bool CTwParam::IsFilmSize1(uint16_t size, bool byDefault) const {
    // Size 0 has no fixed answer; the caller decides through byDefault whether it is acceptable.
    if (size == 0) return byDefault;
    return size >= 1 && size <= 5;
}

bool CTwParam::IsFilmSize2(uint16_t size, bool byDefault) const {
    if (size == 0) return byDefault;
    return size == 6;
}

// Path 0 takes units 0 to 2, path 1 takes 3 to 5, and -1 takes both groups. Unit 3 thus passes
// with path 1 or -1 and fails with path 0.
bool CTwParam::IsUnitType(uint16_t unit, int16_t path) const {
    if (unit > 5) return false;
    switch (path) {
    case -1: return true;
    case 0: return unit <= 2;
    case 1: return unit >= 3;
    default: return false;
    }
}

// Unlike the unit and holder predicates, this one has no -1 wildcard: path -1 is refused for every
// lamp.
bool CTwParam::IsLampType(uint16_t lamp, int16_t path) const {
    if (lamp > 2) return false;
    switch (path) {
    case 0: return lamp == 0;
    case 1: return lamp == 1 || lamp == 2;
    default: return false;
    }
}

bool CTwParam::IsFilmHolderType(uint16_t holder, int16_t path, bool allowRecognise) const {
    if (holder > 5) return false;
    // This comes before the allowRecognise test, so with path -1 holder 0 passes whatever the flag
    // says.
    if (path == -1) return true;
    if (allowRecognise && holder == 0) return true;
    if (path == 0) return holder == 1;
    if (path == 1) return holder >= 2;
    return false;
}

// The output is written only when the answer is true; after false it keeps its former value.
bool CTwParam::Get_FilmSizeID(uint16_t *out, uint16_t holder, TWKQ_DETECTIMAGEINFO info) const {
    if (!out) return false;
    switch (holder) {
    case 0:
    case 1:
    case 5: *out = 0; return true;
    case 2:
        // Holder 2 has no fallback: a size other than 6 fails the call instead of being replaced.
        if (info.wFilmSize2 != 6) return false;
        *out = 6;
        return true;
    // An out-of-range size falls back to 1: 4 stays 4, while 0 or 7 becomes 1.
    case 3: *out = (info.wFilmSize1 >= 1 && info.wFilmSize1 <= 5) ? info.wFilmSize1 : 1; return true;
    case 4: *out = 6; return true;
    default: return false;
    }
}

uint16_t CTwParam::CheckImage(const TWKQ_DETECTIONDATA *d, bool pageTypes) const {
    if (!d) return kRefuse;
    if (d->lWidth < 1 || d->lHeight < 1) return kRefuse;
    if (pageTypes ? !IsImageDataType2(d->wDataType) : !IsImageDataType(d->wDataType)) return kRefuse;
    if (!d->pImage) return kRefuse;
    // The row length is compared in 128 bits: a width near the top of the
    // long range would otherwise wrap and pass.
    const __int128 need = static_cast<__int128>(Get_BytePerPixel(d->wDataType)) * d->lWidth;
    // Rows may be longer than the pixels need, but not shorter. A width of 100 in layout 2 needs
    // 400 bytes, so 400 or 416 passes and 399 is refused. A negative row length fails too, since
    // the need is at least 1.
    return need <= d->lBytesPerLine ? kAccept : kRefuse;
}

uint16_t CTwParam::CK_Param_DetectData(const TWKQ_DETECTIONDATA *data) const { return CheckImage(data, false); }
uint16_t CTwParam::CK_Param_DetectData2(const TWKQ_DETECTIONDATA *data) const { return CheckImage(data, true); }

// Only an exact match counts. An empty list refuses every resolution, and the list must hold at
// least count entries.
uint16_t CTwParam::CK_Param_Resolution(long dpi, const long *list, unsigned long count) const {
    if (!list) return kRefuse;
    for (unsigned long i = 0; i < count; ++i)
        if (list[i] == dpi) return kAccept;
    return kRefuse;
}

uint16_t CTwParam::CK_Param_ResList(uint16_t *cc, uint16_t cap, const void *out) const {
    // Cleared first so that an accepted call leaves 0 behind; the pointer itself is optional.
    if (cc) *cc = 0;
    if (IsResCapability(cap) && out) return kAccept;
    if (cc) *cc = kBadValue;
    return kRefuse;
}

uint16_t CTwParam::CK_Param_DetectRefData(const TWKQ_DETECTIMAGEINFO *rec, const long *list, unsigned long count) const {
    if (!rec || CK_Param_DetectData(&rec->DetectionData)) return kRefuse;
    // The list applies to path unit 0 alone. Units 1 and 2 pass with a resolution outside it, and
    // the next line refuses units above 2.
    if (rec->wPathUnitType == 0 && CK_Param_Resolution(rec->DetectionData.lResolution, list, count)) return kRefuse;
    if (!IsUnitType(rec->wUnitType, -1) || !IsUnitType(rec->wPathUnitType, 0)) return kRefuse;
    if (!IsLampType(rec->wLampType, 0)) return kRefuse;
    if (!IsFilmHolderType(rec->wHolderType, 0, true)) return kRefuse;
    // Path 1 is passed here although the neighbouring checks use 0, which lets a type of -1
    // through.
    if (!IsImageType(rec->sFilmType, 1)) return kRefuse;
    return kAccept;
}

uint16_t CTwParam::CK_Param_DetectFilmData(const TWKQ_DETECTIMAGEINFO *rec, const long *list, unsigned long count) const {
    if (!rec || CK_Param_DetectData(&rec->DetectionData)) return kRefuse;
    if (CK_Param_Resolution(rec->DetectionData.lResolution, list, count)) return kRefuse;
    if (!IsUnitType(rec->wUnitType, -1) || !IsUnitType(rec->wPathUnitType, 1)) return kRefuse;
    if (!IsLampType(rec->wLampType, 1)) return kRefuse;
    if (!IsFilmHolderType(rec->wHolderType, 1, true)) return kRefuse;
    if (!IsFilmType(rec->sFilmType, 1)) return kRefuse;
    // The type predicate has already let -1 pass, so these two lines narrow it: -1 remains valid
    // with lamp 1 and holder 0, 2 or 4.
    if (rec->wLampType == 2 && rec->sFilmType == -1) return kRefuse;
    if ((rec->wHolderType == 3 || rec->wHolderType == 5) && rec->sFilmType == -1) return kRefuse;
    return kAccept;
}

uint16_t CTwParam::CK_Param_ALData(TWKQ_AUTOLOCATE rec) const {
    if (CK_Param_DetectData(&rec.DetectionData)) return kRefuse;
    if (rec.wBlackMatCheck > 1 || rec.lStartPos != 0 || rec.wFlag > 1) return kRefuse;
    if (rec.lWindowRight <= 0 || rec.lWindowBottom <= 0) return kRefuse;
    // Left and top may be negative as long as they lie before right and bottom: -5 to 10 is
    // accepted.
    if (rec.lWindowLeft >= rec.lWindowRight || rec.lWindowTop >= rec.lWindowBottom) return kRefuse;
    const TWKQ_LRECT &a = rec.SearchArea;
    if (a.lLeft < 0 || a.lTop < 0 || a.lRight <= 0 || a.lBottom <= 0) return kRefuse;
    if (a.lRight <= a.lLeft || a.lBottom <= a.lTop) return kRefuse;
    // Right and bottom must stay below the image size: with a width of 100, lRight may be 99 at
    // most.
    if (a.lRight >= rec.DetectionData.lWidth || a.lBottom >= rec.DetectionData.lHeight) return kRefuse;
    if (!IsUnitType(rec.wMode, -1)) return kRefuse;
    return kAccept;
}

uint16_t CTwParam::CK_ParamMarginData(TWKQ_CALCMARGIN rec) const {
    if (!IsLightPath(rec.wLightPath)) return kRefuse;
    if (rec.lImageWidth < 1 || rec.lImageHeight < 1 || rec.lResolution < 1) return kRefuse;
    if (!IsMarginSizeID(rec.sMarginSizeID)) return kRefuse;
    const TWKQ_LOCATIONDATA &l = rec.LocationData;
    if (l.lWidth < 1 || l.lHeight < 1 || l.lRectWidth < 1 || l.lRectHeight < 1) return kRefuse;
    // Light path 0 goes with holders 0 and 1 and units 0 to 2; light path 1 takes any holder up to
    // 5 but only units 3 to 5.
    if (rec.wLightPath == 0) {
        if (!IsFilmHolderType(rec.wHolderType, 0, true) || !IsUnitType(rec.wUnitType, 0)) return kRefuse;
    } else {
        if (!IsFilmHolderType(rec.wHolderType, -1, true) || !IsUnitType(rec.wUnitType, 1)) return kRefuse;
    }
    return kAccept;
}

uint16_t CTwParam::CK_Param_DetectFrontSideData(TWKQ_LOCATIONDATA l) const {
    if (l.lTop < 0 || l.lLeft < 0) return kRefuse;
    if (l.lWidth < 1 || l.lHeight < 1 || l.lRectWidth < 1 || l.lRectHeight < 1) return kRefuse;
    return kAccept;
}

uint16_t CTwParam::CK_Param_GetDocumentLocation(const TWKQ_DOCLOTATION *rec, const TWKQ_GAMMASTRUCT *gamma) const {
    if (!rec || CK_Param_DetectData2(&rec->DetectionData)) return kRefuse;
    if (!gamma || rec->DetectionData.lResolution < 25) return kRefuse;
    // The location is examined only when wUseLocation is nonzero, so a caller that leaves the flag
    // at 0 need not fill it in.
    if (rec->wUseLocation && CK_Param_DetectFrontSideData(rec->LocationData)) return kRefuse;
    return kAccept;
}

uint16_t CTwParam::CK_Param_JudgeBlankPageSkip(const TWKQ_BLANKPAGE *rec) const {
    if (!rec || CK_Param_DetectData2(&rec->DetectionData)) return kRefuse;
    if (rec->lLevel < 0 || rec->lLevel > 3 || rec->DetectionData.lResolution < 25) return kRefuse;
    return kAccept;
}

uint16_t CTwParam::CK_Param_PunchedHoleClearness(const TWKQ_HOLECLEARNESS *rec, const TWKQ_GAMMASTRUCT *gamma) const {
    if (!rec || CK_Param_DetectData2(&rec->DetectionData)) return kRefuse;
    if (!gamma || rec->lMode < 0 || rec->lMode > 1 || rec->DetectionData.lResolution < 25) return kRefuse;
    return kAccept;
}

uint16_t CTwParam::CK_Param_JudgeImageType(const TWKQ_JUDGEIMAGETYPE *rec) const {
    if (!rec || CK_Param_DetectData2(&rec->DetectionData)) return kRefuse;
    // CK_Param_DetectData2 also accepts layout 3; this line narrows the choice to layout 0.
    if (rec->DetectionData.wDataType != 0) return kRefuse;
    if (rec->lMode < 0 || rec->lMode > 1 || rec->DetectionData.lResolution < 25) return kRefuse;
    return kAccept;
}
