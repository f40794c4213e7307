// CDtr1Util.cpp - record conversions and id mappers between the DTR_*
// records and the analysis core.
//
// Entry points: see CDtr1Util.h.

#include "CDtr1Util.h"

#include <cstring>

// Several core codes collapse into one triple: 1, 5 and 6 all give ret 1, cc 10, result -1. Codes
// 3 and 7 count as success and differ from 0 only in the result, 2 and 1. A null output is
// skipped, so callers may ask for just the parts they need.
void CDtr1Util::ExchangeReturnCode(IPCError e, uint16_t *ret, uint16_t *cc, long *result) const {
    uint16_t r = 1, c = 1;
    long res = -1;
    switch (e) {
    case 0: r = 0; c = 0; res = 0; break;
    case 1:
    case 5:
    case 6: r = 1; c = 10; res = -1; break;
    case 2: r = 1; c = 2; res = -1; break;
    case 3: r = 0; c = 0; res = 2; break;
    case 7: r = 0; c = 0; res = 1; break;
    default: break;  // 4 and everything from 8 up: general failure
    }
    if (ret) *ret = r;
    if (cc) *cc = c;
    if (result) *result = res;
}

// Only the pointer to the pixels is copied, so both records refer to the same image and the buffer
// must outlive the copy.
void CDtr1Util::CopyPreviewData(PREVIEW_DATA *out, const TWKQ_DETECTIONDATA &in) const {
    out->pImage = in.pImage;
    out->lWidth = in.lWidth;
    out->lHeight = in.lHeight;
    out->lBytesPerLine = in.lBytesPerLine;
    out->lResolution = in.lResolution;
    out->wPixelOrder = in.wDataType;
    out->wReserved = 0;
}

// The record is not cleared first; whatever these six assignments do not cover keeps the value the
// caller left there.
void CDtr1Util::CopyDetectDataImageInfo(DETECT_DATA *out, const TWKQ_DETECTIONDATA &in) const {
    out->pImage = in.pImage;
    out->lWidth = in.lWidth;
    out->lHeight = in.lHeight;
    out->lBytesPerLine = in.lBytesPerLine;
    out->lResolution = in.lResolution;
    out->wPixelOrder = in.wDataType;
}

void CDtr1Util::CopyRECT(MYRECT *out, const TWKQ_LRECT &in) const {
    out->lTop = in.lTop;
    out->lBottom = in.lBottom;
    out->lLeft = in.lLeft;
    out->lRight = in.lRight;
}

void CDtr1Util::CopyRECT(TWKQ_LRECT *out, const MYRECT &in) const {
    out->lTop = in.lTop;
    out->lBottom = in.lBottom;
    out->lLeft = in.lLeft;
    out->lRight = in.lRight;
}

void CDtr1Util::CopyMarginRect(MYMARGINRECT *out, const TWKQ_FRECT &in) const {
    out->dTop = Fix32ToDouble(in.fixTop);
    out->dBottom = Fix32ToDouble(in.fixBottom);
    out->dLeft = Fix32ToDouble(in.fixLeft);
    out->dRight = Fix32ToDouble(in.fixRight);
}

void CDtr1Util::CopyMarginRect(TWKQ_FRECT *out, const MYMARGINRECT &in) const {
    FloatToFix32(in.dTop, &out->fixTop);
    FloatToFix32(in.dBottom, &out->fixBottom);
    FloatToFix32(in.dLeft, &out->fixLeft);
    FloatToFix32(in.dRight, &out->fixRight);
}

void CDtr1Util::CopyLocationData(LOCATION_DATA *out, const TWKQ_LOCATIONDATA &in) const {
    // Clearing has to come first, since it would wipe the angle and words filled in below.
    std::memset(out, 0, sizeof(*out));
    out->dAngle = Fix32ToDouble(in.fixAngle);
    CopyLocationWords(*out, in);
}

void CDtr1Util::CopyLocationData(TWKQ_LOCATIONDATA *out, const LOCATION_DATA &in, int16_t bits) const {
    std::memset(out, 0, sizeof(*out));
    // The depth comes from the caller's argument, not from the source record.
    out->wBitsPerPixel = static_cast<uint16_t>(bits);
    CopyLocationWords(*out, in);
    FloatToFix32(in.dAngle, &out->fixAngle);
}

DOCUMENT_SOURCE CDtr1Util::Get_DocumentSourceID(uint16_t lamp) const {
    if (lamp == 1) return DOCUMENT_SOURCE_POSITIVE;
    if (lamp == 2) return DOCUMENT_SOURCE_NEGATIVE;
    // Every lamp value other than 1 and 2, zero included, counts as reflective.
    return DOCUMENT_SOURCE_REFLECTIVE;
}

TPUFilmType CDtr1Util::GetTPUFilmType(int16_t type) const {
    switch (type) {
    case 0: return FILM_KIND_COLOUR_NEGATIVE;
    case 1: return FILM_KIND_MONO_NEGATIVE;
    case 2: return FILM_KIND_POSITIVE;
    default: return FILM_KIND_NONE;
    }
}

int16_t CDtr1Util::GetTWKQ_TFT_XXXX(TPUFilmType type) const {
    switch (type) {
    case 1: return 0;
    case 2: return 1;
    case 3:
    // Two core kinds share one id, so the mapping cannot be reversed: 3 and 4 both come back as 2.
    case 4: return 2;
    default: return -1;
    }
}

uint16_t CDtr1Util::GetTWKQ_RIT_XXXX(ImgFilmType type) const {
    switch (type) {
    case 1: return 1;
    case 2: return 0;
    case 3: return 2;
    // An unknown type gives the same 0 as type 2, so the caller cannot tell them apart.
    default: return 0;
    }
}

void CDtr1Util::ConvertHolderID(uint16_t *holder, IPC_HolderId id, TPUFilmType type) const {
    // Only a holder still at 0 is filled in; an id already set is kept.
    if (!holder || *holder != 0) return;
    // The 120 holder is tested before the film type, so with type 4 the result is 3, not 4.
    if (id == IPC_HOLDER_120_FILM) *holder = 3;
    else if (type >= 1 && type <= 3) *holder = 2;
    else if (type == 4) *holder = 4;
}

bool CDtr1Util::Get_IPC_ScanUnitID(IPC_ScanUnitID *out, int16_t unit) const {
    static const IPC_ScanUnitID kIds[] = {4, 4, 3, 0, 1, 2};
    // This check keeps the table index within its six entries; on failure the output is left
    // untouched. Units 0 and 1 both map to 4.
    if (unit < 0 || unit > 5) return false;
    *out = kIds[unit];
    return true;
}

bool CDtr1Util::GetMarginDocID(IPC_MarginDocID *out, int16_t kind) const {
    switch (kind) {
    case 0: *out = 7; return true;
    case 1:
    case -1: *out = 0; return true;
    case 2: *out = 8; return true;
    default: return false;
    }
}

bool CDtr1Util::GetMarginDocID(IPC_MarginDocID *out, int16_t kind, int16_t holder) const {
    // Kinds -1, 0 and 1 are treated alike here, whereas the overload without a holder separates 0
    // from the other two.
    if (kind >= -1 && kind <= 1) {
        *out = holder == 3 ? 6 : holder == 5 ? 4 : 1;
        return true;
    }
    // Holder 4 matters only for this kind: it gives 3 here but the default 1 above. Holder 5 gives
    // 4 in both branches.
    if (kind == 2) {
        *out = holder == 4 ? 3 : holder == 5 ? 4 : holder == 3 ? 5 : 2;
        return true;
    }
    return false;
}

bool CDtr1Util::GetImageStartPos(long start, ImgStartPos *out) const {
    // Zero is the only start accepted; any other leaves the output unwritten.
    if (start != 0) return false;
    *out = 1;
    return true;
}

// The limit is exclusive: 2200 gives 4 and 2201 gives 5.
IPC_ScanUnitID CDtr1Util::JudgeAFLScanUnitType(long height) const { return height < 2201 ? 4 : 5; }
