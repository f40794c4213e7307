// DoPDoc.cpp - the page-processing manager's four page operations and its
// conversions between the request records and the workers' records.
//
// Entry points: see DoPDoc.h.

#include "DoPDoc.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "BindingHole.h"
#include "BlankPageSkip.h"
#include "CDtr1Util.h"
#include "DetectDoc.h"
#include "JudgeImgType.h"
#include "TwFix32.h"

namespace {

// Both codes reach the caller through cc only; the return value is 1 in either case.
constexpr uint16_t kBadValue = 10;
constexpr uint16_t kNoMemory = 2;

// Either pointer may be null and is then skipped, so a caller that passes no condition code still
// learns of the refusal from the return value.
void Refuse(uint16_t *cc, long *result, uint16_t code) {
    if (cc) *cc = code;
    if (result) *result = -1;
}

// Weighs one entry of each of the three tables by 0.2, 0.6 and 0.2 and drops the fraction: entries
// 101, 110 and 120 give 20.2 + 66 + 24 = 110.2, so 110, or 95 in mode 1. The lower clamp matters
// when mode 1 takes 15 from a smaller sum. The result stays a grey level, 0 to 255, because the
// base class builds its grey bands around it.
long BaseFrom(const TWKQ_GAMMASTRUCT *g, unsigned short mode) {
    long base = static_cast<long>(0.2 * g->byTable[0][98] + 0.6 * g->byTable[1][103] + 0.2 * g->byTable[2][112]);
    if (mode == 1) base -= 15;
    if (base < 0) base = 0;
    if (base > 255) base = 255;
    return base;
}

// The request's mode as the grey derivation takes it: 0 ordinary, 1 the
// lowered base, anything else CS without lowering.
unsigned short GreyMode(long mode) { return mode == 0 ? 0 : mode == 1 ? 1 : 2; }

// The shape of every page request. A missing record is a bad value; the
// condition code and the record's result start at 0. A record that the
// checks refuse and grey information that cannot be derived (prepare) are
// bad values, a worker that cannot be made is out of memory, each with
// result -1. Otherwise the worker runs on the request's page, its result
// maps to the return code, and finish writes the answer into the record.
template <class Worker, class Record, class Refuses, class Prepare, class Run, class Finish>
uint16_t ServeRequest(const CDoPDoc &doc, uint16_t *cc, Record *rec, Refuses refuses, Prepare prepare, Run run,
                      Finish finish) {
    if (!rec) {
        if (cc) *cc = kBadValue;
        return 1;
    }
    if (cc) *cc = 0;
    rec->lResult = 0;
    // The order counts: prepare runs only after the checks have accepted the record.
    if (refuses() || !prepare()) {
        Refuse(cc, &rec->lResult, kBadValue);
        return 1;
    }
    // A worker lives for one request, so no image or threshold carries over to the next, and its
    // destructor frees the work images on every way out. The nothrow form gives a null pointer on
    // failure, which the test below relies on.
    std::unique_ptr<Worker> worker(new (std::nothrow) Worker);
    if (!worker) {
        Refuse(cc, &rec->lResult, kNoMemory);
        return 1;
    }
    PREVIEW_DATA preview;
    doc.ChangeScanImgData(&rec->DetectionData, &preview);
    const IPCError e = run(*worker, preview);
    unsigned short ret = 1;
    doc.ExchangeReturnCode(e, &ret, cc, &rec->lResult);
    // This also runs when the worker failed, so a finish that cares must look at ret. The early
    // returns above skip it.
    finish(ret);
    return ret;
}

}  // namespace

// Only the pointer to the pixels is copied, so the caller's buffer has to stay in place while the
// worker runs. ServeRequest passes a record it has not filled; the clearing makes every field not
// set here read 0.
void CDoPDoc::ChangeScanImgData(const TWKQ_DETECTIONDATA *in, PREVIEW_DATA *out) const {
    std::memset(out, 0, sizeof(*out));
    out->pImage = in->pImage;
    out->lWidth = in->lWidth;
    out->lHeight = in->lHeight;
    out->lBytesPerLine = in->lBytesPerLine;
    out->lResolution = in->lResolution;
    out->wPixelOrder = in->wDataType;
}

uint16_t CDoPDoc::SetGrayThresholdBase(GRAY_BG_INFO *info, const TWKQ_GAMMASTRUCT *gamma, unsigned short mode) const {
    if (!info || !gamma) return 1;
    if (mode == 0) {
        info->lRef0 = gamma->byTable[0][98];
        info->lRef1 = gamma->byTable[1][103];
        info->lRef2 = gamma->byTable[2][112];
    } else {
        // The references become the table indices themselves, as a table mapping every level to
        // itself would give; the base below still follows the gamma. CorrectTwoValueDataForCustom
        // measures each channel's distance from these references.
        info->lRef0 = 98;
        info->lRef1 = 103;
        info->lRef2 = 112;
    }
    info->lGrayBase = BaseFrom(gamma, mode);
    return 0;
}

// The form for a worker that needs the base alone. Without a table, base keeps its value and the 1
// returned makes ServeRequest refuse the request.
uint16_t CDoPDoc::SetGrayThresholdBase(unsigned long &base, const TWKQ_GAMMASTRUCT *gamma, unsigned short mode) const {
    if (!gamma) return 1;
    base = static_cast<unsigned long>(BaseFrom(gamma, mode));
    return 0;
}

void CDoPDoc::ExchangeReturnCode(IPCError e, unsigned short *returnCode, unsigned short *cc, long *result) const {
    CDtr1Util().ExchangeReturnCode(e, returnCode, cc, result);
}

void CDoPDoc::ChangeLocationData(const TWKQ_LOCATIONDATA &in, LOCATION_DATA *out) const {
    std::memset(out, 0, sizeof(*out));
    // The fraction counts in 65536ths and is added upwards even to a negative whole part: 1 and
    // 16384 give 1.25, -2 and 16384 give -1.75.
    out->dAngle = in.fixAngle.Whole + in.fixAngle.Frac / 65536.0;
    CopyLocationWords(*out, in);
}

void CDoPDoc::ChangeLocationData(const LOCATION_DATA &in, TWKQ_LOCATIONDATA *out) const {
    std::memset(out, 0, sizeof(*out));
    CopyLocationWords(*out, in);
    FloatToFix32(in.dAngle, &out->fixAngle);
}

void CDoPDoc::SetBitsPerPixel(short &bits, unsigned short dataType) const {
    bits = dataType == 2 ? 32 : dataType == 3 ? 8 : 24;
}

void CDoPDoc::SetResultDocLocation(const LOCATION_DATA *found, TWKQ_LOCATIONDATA *out, const TWKQ_DETECTIONDATA *image,
                                   unsigned short returnCode) const {
    // Without a usable result the whole scanned image stands as the document: a 1700 x 2200 image
    // gives 1700 x 2200 for both sizes, with angle and position 0.
    if (returnCode != 0 || !found) {
        std::memset(out, 0, sizeof(*out));
        out->lWidth = out->lRectWidth = image->lWidth;
        out->lHeight = out->lRectHeight = image->lHeight;
    } else {
        ChangeLocationData(*found, out);
    }
    short bits = 0;
    SetBitsPerPixel(bits, image->wDataType);
    // Written last, because both branches above clear the whole record first.
    out->wBitsPerPixel = static_cast<uint16_t>(bits);
}

uint16_t CDoPDoc::GetDocumentLocation(uint16_t *cc, TWKQ_DOCLOTATION *rec, TWKQ_GAMMASTRUCT *gamma) {
    LOCATION_DATA loc;
    std::memset(&loc, 0, sizeof(loc));
    // This runs ahead of the null check in ServeRequest and so needs its own. loc takes a supplied
    // location to the worker and brings the found one back; when none is supplied, the record's
    // old location is cleared even if the request is then refused.
    if (rec) {
        if (rec->wUseLocation) ChangeLocationData(rec->LocationData, &loc);
        else std::memset(&rec->LocationData, 0, sizeof(rec->LocationData));
    }
    GRAY_BG_INFO grey{};
    return ServeRequest<CDetectDoc>(
        *this, cc, rec, [&] { return m_TwParam.CK_Param_GetDocumentLocation(rec, gamma) != 0; },
        [&] { return SetGrayThresholdBase(&grey, gamma, GreyMode(rec->lMode)) == 0; },
        [&](CDetectDoc &worker, PREVIEW_DATA &preview) {
            // Any nonzero lMode selects CS, though only 1 also lowers the grey base. The grey
            // record was filled by the prepare step just before.
            return worker.GetLocationData(&preview, &loc, rec->dwModelID, &grey, rec->DetectionData.wDataType != 3,
                                          rec->lMode != 0, rec->wUseLocation != 0);
        },
        [&](unsigned short ret) { SetResultDocLocation(&loc, &rec->LocationData, &rec->DetectionData, ret); });
}

uint16_t CDoPDoc::JudgeBlankPageSkip(uint16_t *cc, TWKQ_BLANKPAGE *rec) {
    return ServeRequest<CBlankPageSkip>(
        *this, cc, rec, [&] { return m_TwParam.CK_Param_JudgeBlankPageSkip(rec) != 0; }, [] { return true; },
        [&](CBlankPageSkip &worker, PREVIEW_DATA &preview) {
            // The worker writes its answer straight into wBlank, which leaves the finish step
            // nothing to do.
            return worker.JudgeBlankPage(&preview, rec->dwModelID, rec->DetectionData.wDataType != 3, &rec->wBlank,
                                         rec->lLevel);
        },
        [](unsigned short) {});
}

uint16_t CDoPDoc::PunchedHoleClearness(uint16_t *cc, TWKQ_HOLECLEARNESS *rec, TWKQ_GAMMASTRUCT *gamma) {
    unsigned long base = 0;
    return ServeRequest<CBindingHole>(
        *this, cc, rec, [&] { return m_TwParam.CK_Param_PunchedHoleClearness(rec, gamma) != 0; },
        [&] { return SetGrayThresholdBase(base, gamma, GreyMode(rec->lMode)) == 0; },
        [&](CBindingHole &worker, PREVIEW_DATA &preview) {
            // No answer field is handed over: the outcome reaches the caller only as the mapped
            // return code, cc and lResult.
            return worker.BindingHoleMain(&preview, base, rec->DetectionData.wDataType != 3);
        },
        [](unsigned short) {});
}

uint16_t CDoPDoc::JudgeImageType(uint16_t *cc, TWKQ_JUDGEIMAGETYPE *rec) {
    // A failure before the judgement reports colour.
    bool colourFlag = true;
    return ServeRequest<CJudgeImgType>(
        *this, cc, rec, [&] { return m_TwParam.CK_Param_JudgeImageType(rec) != 0; }, [] { return true; },
        [&](CJudgeImgType &worker, PREVIEW_DATA &preview) {
            // The flag is copied into bResult even after a failed run; the worker sets it only in
            // its last step, so running out of memory there gives 1.
            return worker.DoJudgeImageType(&preview, rec->dwModelID, rec->lMode == 1, &colourFlag);
        },
        [&](unsigned short) { rec->bResult = colourFlag ? 1 : 0; });
}
