// DTRMgr.cpp - the logic both detection managers share: image detection on
// reflective and film previews with the detection array they fill, the
// negative simulation, auto-location, film-holder detection, margins with
// the maximum-scan-size clamp, and the preview resolution lists.
//
// Entry points: see DTRMgr.h.

#include "DTRMgr.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "DtrExports.h"
#include "windows.h"

namespace {

void SetCc(uint16_t *cc, uint16_t v) {
    if (cc) *cc = v;
}

// Returns the failure value itself, so that a caller can set the condition code, mark the record
// with -1 and leave in one statement.
uint16_t Refuse(uint16_t *cc, long *result) {
    SetCc(cc, DTR_CC_BAD_VALUE);
    if (result) *result = -1;
    return 1;
}

// Clamped before it is converted: a curve entry can be infinite (a
// negative exponent at 0) or beyond any integer, which no conversion holds.
uint8_t ClampLevel(double v) {
    // The conversion cuts off the fraction, so callers that want rounding add 0.5 first: 64.25
    // becomes 64.75 and then 64.
    if (v >= 255.0) return 255;
    // The negated test also sends a NaN to 0.
    if (!(v >= 0.0)) return 0;
    return static_cast<uint8_t>(v);
}

// Maps level i through a power curve that keeps 255 at 255 whatever the exponent. With gamma 2,
// level 128 gives 128 * 128 / 255, about 64.25.
double Curve(int i, double gamma) { return std::pow(static_cast<double>(i) / 255.0, gamma) * 255.0; }

}  // namespace

// Releases results that were detected but never fetched through GetImageLocation.
CDTRMgr::~CDTRMgr() { Free_DetectionInfoMemory(); }

// The old array goes first, so a refused or failed allocation leaves no results rather than stale
// ones.
bool CDTRMgr::Allocate_DetectionInfoMemory(long n) {
    Free_DetectionInfoMemory();
    // Counts come from the analysis; the size is checked before allocating.
    if (n < 1 || static_cast<unsigned long>(n) > (1ul << 32) / sizeof(TWKQ_DETECTIONINFO)) return false;
    m_pDetectionInfo = static_cast<TWKQ_DETECTIONINFO *>(std::calloc(static_cast<size_t>(n), sizeof(TWKQ_DETECTIONINFO)));
    if (!m_pDetectionInfo) return false;
    // Set only once the array exists, so a non-zero count implies a valid pointer.
    m_lDetectionCount = n;
    return true;
}

void CDTRMgr::Free_DetectionInfoMemory() {
    std::free(m_pDetectionInfo);
    m_pDetectionInfo = nullptr;
    m_lDetectionCount = 0;
}

// Stores a copy of the entry; an index outside the allocated array is refused, not written.
bool CDTRMgr::Save_DetectionInfoData(const TWKQ_DETECTIONINFO &entry, long i) {
    if (!m_pDetectionInfo || i < 0 || i >= m_lDetectionCount) return false;
    m_pDetectionInfo[i] = entry;
    return true;
}

// Entry for both light paths: 0 is reflective and ignores gamma, 1 is film and needs it. rec must
// not be null. Results stay in the detection array until GetImageLocation takes them or another
// detection replaces them.
uint16_t CDTRMgr::DetectImageInfo(uint16_t *cc, TWKQ_DETECTIMAGEINFO *rec, const double *gamma, long *count) {
    SetCc(cc, 0);
    rec->lResult = 0;
    if (!count || (rec->wLightPath != 0 && rec->wLightPath != 1)) {
        // A refused request ends the earlier detection too: its results must
        // not be handed out as this one's.
        Free_DetectionInfoMemory();
        return Refuse(cc, &rec->lResult);
    }
    *count = 0;
    if (rec->wLightPath == 0) return DetectImageInfo_Ref(cc, rec, count);
    // The negative simulation reads the gamma exponents: a film request
    // without them is refused before anything runs.
    if (!gamma) {
        Free_DetectionInfoMemory();
        return Refuse(cc, &rec->lResult);
    }
    // The caller's array is only borrowed for this call. Clearing the pointer afterwards keeps a
    // later call from reading an array that may be gone.
    m_pGamma = gamma;
    uint16_t r = DetectImageInfo_Film(cc, rec, count);
    m_pGamma = nullptr;
    return r;
}

// Hands the results over once: success frees the array, so a second call fails. n must equal the
// stored count exactly; on a mismatch the array is kept and the caller can ask again.
uint16_t CDTRMgr::GetImageLocation(uint16_t *cc, long n, TWKQ_DETECTIONINFO *out) {
    SetCc(cc, 0);
    // Written before the count is compared, so a non-null out needs room for at least one entry
    // even when the call then fails.
    if (out) out[0].lResult = 0;
    if (out && m_pDetectionInfo && n == m_lDetectionCount) {
        std::memcpy(out, m_pDetectionInfo, static_cast<size_t>(n) * sizeof(TWKQ_DETECTIONINFO));
        Free_DetectionInfoMemory();
        return 0;
    }
    SetCc(cc, DTR_CC_FAILURE);
    return 1;
}

// Reads the details of each found image into the detection array. The library must still be
// between Initialize and Close, because the images are asked for by number from the analysis just
// made.
uint16_t CDTRMgr::GetDetectionInfo(const IpcCalls &ipc, const CDtr1Util &util, uint16_t *cc, long *result,
                                   DOCUMENT_SOURCE source, long count, uint16_t dataType, bool fromOne) {
    if (count <= 0) {
        Free_DetectionInfoMemory();
        return 0;
    }
    if (!Allocate_DetectionInfoMemory(count)) {
        SetCc(cc, DTR_CC_NO_MEMORY);
        if (result) *result = -1;
        return 1;
    }
    // With fromOne and a count of 3, images 1, 2 and 3 go to entries 0, 1 and 2. Without it only
    // image 0 is read, into entry 0.
    const long first = fromOne ? 1 : 0;
    const long last = fromOne ? count : 0;
    const int16_t bits = static_cast<int16_t>(8 * CTwParam::Get_BytePerPixel(dataType));
    for (long k = first; k <= last; ++k) {
        long rotation = 0;
        IMAGE_DATA_INFO info{};
        const IPCError e = ipc.GetImageInfoEx(source, k, &info, 0, 0, &rotation);
        // Local codes keep a successful image from overwriting the caller's cc and result. The
        // image's own result goes into its entry, and only a failure is passed up.
        uint16_t ret = 0, localCc = 0;
        long localResult = 0;
        util.ExchangeReturnCode(e, &ret, &localCc, &localResult);
        if (ret != 0) {
            SetCc(cc, localCc);
            if (result) *result = localResult;
            // One failed image drops the whole array, so a partly filled one is never handed out.
            Free_DetectionInfoMemory();
            return ret;
        }
        TWKQ_DETECTIONINFO entry{};
        util.CopyLocationData(&entry.LocationData, info.Location, bits);
        // The record has 16-bit fields here, so just the low words of the kind and the rotation
        // are kept.
        entry.wImageKind = LOWORD(static_cast<DWORD>(info.lKind));
        entry.wRotation = static_cast<uint16_t>(rotation & 0xFFFF);
        entry.lResult = localResult;
        entry.lReserved = 0;
        Save_DetectionInfoData(entry, k - first);
    }
    return 0;
}

// Runs Initialize, GetImageCountEx, GetImageInfoEx for each image and Close, in that order. Once
// Initialize has been called, each way out goes through Close, also when Initialize itself failed.
uint16_t CDTRMgr::RunDetectRef(const IpcCalls &ipc, const CDtr1Util &util, uint16_t *cc, TWKQ_DETECTIMAGEINFO *rec,
                               long *count) {
    SetCc(cc, 0);
    rec->lResult = 0;
    Free_DetectionInfoMemory();
    *count = 0;
    // Reflective previews are checked against this single resolution, the value RunResolutionList
    // reports for capability 0x8041.
    static const long kRefResolutions[] = {50};
    if (m_TwParam.CK_Param_DetectRefData(rec, kRefResolutions, 1) != 0 || rec->DetectionData.wDataType == 0)
        return Refuse(cc, &rec->lResult);
    PREVIEW_DATA preview{};
    util.CopyPreviewData(&preview, rec->DetectionData);

    uint16_t ret = 0;
    short filmType = -1;
    IPCError e = ipc.Initialize(&preview, DOCUMENT_SOURCE_REFLECTIVE, &filmType, rec->dwModelID,
                                static_cast<IPC_HolderId>(rec->wHolderType), IPC_FILMSIZE_NONE, rec->wUnitType);
    util.ExchangeReturnCode(e, &ret, cc, &rec->lResult);
    if (ret != 0) {
        ipc.Close();
        return ret;
    }
    filmType = 0;
    ImgFilmType pageType = 0;
    long n = 0, list0 = 0, list1 = 0;
    e = ipc.GetImageCountEx(&preview, &filmType, &pageType, &n, &list0, &list1);
    util.ExchangeReturnCode(e, &ret, cc, &rec->lResult);
    // Result 2 stands for nothing found, the same value set below for a count of 0. *count is
    // still 0 from the reset above.
    if (ret != 0 || rec->lResult == 2) {
        ipc.Close();
        return ret;
    }
    *count = n;
    // Only a type left at -1 is filled in from the analysis; one the caller chose is kept.
    if (rec->sFilmType == -1) rec->sFilmType = static_cast<int16_t>(util.GetTWKQ_RIT_XXXX(pageType));
    if (n == 0)
        rec->lResult = 2;
    else
        ret = GetDetectionInfo(ipc, util, cc, &rec->lResult, DOCUMENT_SOURCE_REFLECTIVE, n,
                               rec->DetectionData.wDataType, pageType == 1);
    e = ipc.Close();
    // The outcome of Close is reported only if nothing came before it, so that it cannot hide an
    // earlier error or a result of 2.
    if (ret == 0 && rec->lResult == 0) util.ExchangeReturnCode(e, &ret, cc, &rec->lResult);
    return ret;
}

// The film counterpart of RunDetectRef, with three extra steps: recognising the holder, choosing
// the film size and, for negatives, rewriting the preview before the images are counted.
uint16_t CDTRMgr::RunDetectFilm(const IpcCalls &ipc, const CDtr1Util &util, uint16_t *cc, TWKQ_DETECTIMAGEINFO *rec,
                                long *count) {
    SetCc(cc, 0);
    rec->lResult = 0;
    Free_DetectionInfoMemory();
    *count = 0;
    DOCUMENT_SOURCE source = util.Get_DocumentSourceID(rec->wLampType);
    IPC_ScanUnitID unit = rec->wUnitType;
    uint16_t holder = rec->wHolderType;
    short filmType = -1;
    uint16_t filmSize = 0;
    static const long kFilmResolutions[] = {300};
    if (m_TwParam.CK_Param_DetectFilmData(rec, kFilmResolutions, 1) != 0 || rec->DetectionData.wDataType == 0)
        return Refuse(cc, &rec->lResult);
    PREVIEW_DATA preview{};
    util.CopyPreviewData(&preview, rec->DetectionData);
    // For this model and unit type the height of the preview decides the scan unit; GetMarginSize
    // applies the same rule to the image height.
    if (rec->dwModelID == 104 && rec->wUnitType == 5) unit = util.JudgeAFLScanUnitType(rec->DetectionData.lHeight);

    uint16_t ret = 0;
    uint16_t foundHolder = holder;
    // Holder 0 asks for recognition, which runs before Initialize; a failure here therefore
    // returns without Close.
    if (holder == 0) {
        IPC_HolderId found = IPC_HOLDER_RECOGNISE;
        IPCError e = ipc.GetHolderID(&preview, source, rec->dwModelID, unit, &found);
        util.ExchangeReturnCode(e, &ret, cc, &rec->lResult);
        if (ret != 0) {
            Free_DetectionInfoMemory();
            *count = 0;
            return ret;
        }
        // Two values are kept apart: foundHolder is what the caller gets back, while holder, used
        // for the film size and Initialize, stays 0 unless 120 film was recognised, when it
        // becomes 3.
        foundHolder = static_cast<uint16_t>(found);
        if (found == IPC_HOLDER_120_FILM) holder = 3;
    }
    if (!m_TwParam.Get_FilmSizeID(&filmSize, holder, *rec)) return Refuse(cc, &rec->lResult);

    IPCError e = ipc.Initialize(&preview, source, &filmType, rec->dwModelID, static_cast<IPC_HolderId>(holder),
                                static_cast<IPC_FilmSize>(filmSize), unit);
    util.ExchangeReturnCode(e, &ret, cc, &rec->lResult);
    if (ret == 0 && rec->lResult != 2) {
        TPUFilmType tpuType;
        // The caller's film type is used for lamp type 2 or whenever one was given. Otherwise the
        // type that Initialize wrote to filmType counts, with 2 treated as 1.
        if (rec->wLampType == 2 || rec->sFilmType != -1)
            tpuType = util.GetTPUFilmType(rec->sFilmType);
        else
            tpuType = static_cast<TPUFilmType>(filmType == 2 ? 1 : filmType);
        const int16_t twType = util.GetTWKQ_TFT_XXXX(tpuType);
        bool go = true;
        // For lamp type 1 and film type 0 or 1 the caller's preview pixels are changed in place,
        // so a second detection on the same buffer would start from altered levels. The film type
        // also selects the curves: 0 colour, 1 monochrome.
        if (rec->wLampType == 1 && (twType == 0 || twType == 1)) {
            if (CreateNegaPreviewImage(cc, &rec->DetectionData, static_cast<uint16_t>(twType)) != 0) {
                // A failed simulation skips the counting but still falls through to the clean-up
                // and Close below.
                ret = 1;
                rec->lResult = -1;
                go = false;
            } else {
                source = DOCUMENT_SOURCE_NEGATIVE;
            }
        }
        if (go) {
            short queryType = static_cast<short>(tpuType);
            ImgFilmType pageType = 0;
            long n = 0, list0 = 0, list1 = 0;
            e = ipc.GetImageCountEx(&preview, &queryType, &pageType, &n, &list0, &list1);
            util.ExchangeReturnCode(e, &ret, cc, &rec->lResult);
            // The film count is the sum of the two lists, not n, and the images are then read by
            // number from 1.
            if (ret == 0 && rec->lResult != 2) {
                *count = list0 + list1;
                rec->wHolderType = foundHolder;
                // queryType was passed by pointer, so it is read again after the call instead of
                // reusing tpuType.
                rec->sFilmType = util.GetTWKQ_TFT_XXXX(static_cast<TPUFilmType>(queryType));
                if (*count == 0)
                    rec->lResult = 2;
                else
                    ret = GetDetectionInfo(ipc, util, cc, &rec->lResult, source, *count,
                                           rec->DetectionData.wDataType, true);
            }
        }
    }
    // Array and count are cleared together, so after a failure or an empty preview
    // GetImageLocation has nothing to hand out.
    if (ret != 0 || rec->lResult == 2) {
        Free_DetectionInfoMemory();
        *count = 0;
    }
    e = ipc.Close();
    if (ret == 0 && rec->lResult == 0) util.ExchangeReturnCode(e, &ret, cc, &rec->lResult);
    return ret;
}

// Reads entries 0, 4 and 8, so m_pGamma must be set and point to at least nine values. Rows 0, 1
// and 2 of the table serve red, green and blue.
void CDTRMgr::GetMonoNegaSimulateLUT(uint8_t lut[3][256]) const {
    const double g[3] = {m_pGamma[0], m_pGamma[4], m_pGamma[8]};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) lut[c][i] = ClampLevel(Curve(i, g[c]) + 0.5);
}

// Same exponents as the monochrome table, but green and blue are also stretched after the curve.
// The caller must have set m_pGamma.
void CDTRMgr::GetColorNegaSimulateLUT(uint8_t lut[3][256]) const {
    const double g[3] = {m_pGamma[0], m_pGamma[4], m_pGamma[8]};
    for (int i = 0; i < 256; ++i) {
        lut[0][i] = ClampLevel(Curve(i, g[0]) + 0.5);
        // With exponent 1, level 100 gives 147.235 and is stored as 147; from level 173 up the
        // result is clamped to 255.
        lut[1][i] = ClampLevel((Curve(i, g[1]) * 1.47 + 0.235) / 255.0 * 255.0 + 0.5);
        // With exponent 1, level 100 gives 184.521, which rounds to 185.
        lut[2][i] = ClampLevel((Curve(i, g[2]) * 1.841 + 0.421) / 255.0 * 255.0 + 0.5);
    }
}

// Makes all its checks before touching a pixel, so a refused image is left unchanged. It works in
// place, replacing each colour byte by its table entry.
uint16_t CDTRMgr::CreateNegaPreviewImage(uint16_t *cc, TWKQ_DETECTIONDATA *image, uint16_t kind) {
    SetCc(cc, 0);
    uint8_t lut[3][256];
    if (!m_pGamma || !image || !image->pImage) {
        SetCc(cc, DTR_CC_BAD_VALUE);
        return 1;
    }
    if (kind == 0)
        GetColorNegaSimulateLUT(lut);
    else if (kind == 1)
        GetMonoNegaSimulateLUT(lut);
    else {
        SetCc(cc, DTR_CC_BAD_VALUE);
        return 1;
    }
    int red, green, blue, step;
    // Sets the byte offset of each colour within a pixel. Type 2 has four bytes, of which byte 0
    // is never changed.
    switch (image->wDataType) {
    case 1: blue = 0, green = 1, red = 2, step = 3; break;
    case 2: red = 1, green = 2, blue = 3, step = 4; break;
    case 0: red = 0, green = 1, blue = 2, step = 3; break;
    default: SetCc(cc, DTR_CC_BAD_VALUE); return 1;
    }
    // The rows stay inside what the record declares: a row of lWidth
    // pixels must fit in lBytesPerLine.
    if (image->lWidth < 0 || image->lHeight < 0 || image->lBytesPerLine < image->lWidth * step) {
        SetCc(cc, DTR_CC_BAD_VALUE);
        return 1;
    }
    auto *base = static_cast<uint8_t *>(image->pImage);
    for (long y = 0; y < image->lHeight; ++y) {
        // Each row starts from the declared line length, so padding is skipped: 100 pixels of 3
        // bytes in a 304-byte line leave the last 4 bytes alone.
        uint8_t *p = base + y * image->lBytesPerLine;
        for (long x = 0; x < image->lWidth; ++x, p += step) {
            p[red] = lut[0][p[red]];
            p[green] = lut[1][p[green]];
            p[blue] = lut[2][p[blue]];
        }
    }
    return 0;
}

uint16_t CDTRMgr::RunAutoLocate(const IpcCalls &ipc, const CDtr1Util &util, uint16_t *cc, TWKQ_AUTOLOCATE *rec) {
    SetCc(cc, 0);
    rec->lResult = 0;
    if (m_TwParam.CK_Param_ALData(*rec) != 0 || rec->DetectionData.wDataType == 0 ||
        rec->DetectionData.lResolution <= 0)
        return Refuse(cc, &rec->lResult);
    ImgStartPos start = 1;
    util.GetImageStartPos(rec->lStartPos, &start);
    DETECT_DATA data{};
    util.CopyDetectDataImageInfo(&data, rec->DetectionData);
    MYRECT rect{};
    util.CopyRECT(&rect, rec->SearchArea);
    // Turns the window from pixels into inches: 150 at a resolution of 300 becomes 0.5. The check
    // above has ruled out a resolution of zero or less.
    const double dpi = static_cast<double>(rec->DetectionData.lResolution);
    DPOSITION window{static_cast<double>(rec->lWindowLeft) / dpi, static_cast<double>(rec->lWindowTop) / dpi,
                     static_cast<double>(rec->lWindowRight) / dpi, static_cast<double>(rec->lWindowBottom) / dpi};
    // Stays 0 unless the caller asked for the check, and is then passed on to the location call.
    long blackMat = 0;
    if (rec->wBlackMatCheck == 1) blackMat = ipc.IsBlackMat(&data, start, rec->dwModelID);
    const IPCError e = ipc.DoAutoLocation2(&data, &rect, start, &window, rec->wMode, 0, blackMat, rec->dwModelID);
    // rect went in as the search area and comes back as the result. On any other code the search
    // area is returned, so ResultArea is set whenever the location call was made.
    if (e == IPC_SUCCESS || e == IPC_LOCATION_ADJUSTED)
        util.CopyRECT(&rec->ResultArea, rect);
    else
        rec->ResultArea = rec->SearchArea;
    uint16_t ret = 0;
    util.ExchangeReturnCode(e, &ret, cc, &rec->lResult);
    return ret;
}

uint16_t CDTRMgr::RunDetectFilmHolder(const IpcCalls &ipc, const CDtr1Util &util, uint16_t *cc,
                                      TWKQ_DETECTFILMHOLDER *rec) {
    SetCc(cc, 0);
    rec->lResult = 0;
    IPC_ScanUnitID scanUnit = 0;
    // Holder detection accepts a resolution of 50 only. The unit lookup comes last and also fills
    // scanUnit for the call below.
    if (rec->DetectionData.wDataType == 0 || m_TwParam.CK_Param_DetectData(&rec->DetectionData) != 0 ||
        rec->DetectionData.lResolution != 50 || !util.Get_IPC_ScanUnitID(&scanUnit, static_cast<int16_t>(rec->wUnitType)))
        return Refuse(cc, &rec->lResult);
    // Unit types up to 2 are answered with no holder and success, without any analysis.
    if (rec->wUnitType <= 2) {
        rec->wFound = 0;
        return 0;
    }
    DETECT_DATA data{};
    util.CopyDetectDataImageInfo(&data, rec->DetectionData);
    int found = 0;
    uint16_t holderIndex = 0;
    const IPCError e = ipc.DetectDocumentTypeEx(&data, scanUnit, rec->dwModelID, &found, &holderIndex);
    // Stored before the code is translated; found starts at 0, so it is defined even if the call
    // fails without setting it.
    rec->wFound = static_cast<uint16_t>(found);
    uint16_t ret = 0;
    util.ExchangeReturnCode(e, &ret, cc, &rec->lResult);
    return ret;
}

bool CDTRMgr::GetMarginSize(const IpcCalls &ipc, const CDtr1Util &util, MYMARGINRECT *out,
                            const TWKQ_CALCMARGIN &rec) const {
    *out = {0, 0, 0, 0};
    // Size -1 means the caller's own margins. It is handled first, so such a request needs no
    // known unit type or document kind.
    if (rec.sMarginSizeID == -1) {
        util.CopyMarginRect(out, rec.CustomMargin);
        return true;
    }
    IPC_ScanUnitID scanUnit = 0;
    if (!util.Get_IPC_ScanUnitID(&scanUnit, static_cast<int16_t>(rec.wUnitType))) return false;
    if (rec.dwModelID == 104 && rec.wUnitType == 5) scanUnit = util.JudgeAFLScanUnitType(rec.lImageHeight);
    IPC_MarginDocID doc = 0;
    // On film the holder type takes part in choosing the document identifier; on the reflective
    // path the document kind is enough.
    const bool known = rec.wLightPath == 0
                           ? util.GetMarginDocID(&doc, rec.sDocKind)
                           : util.GetMarginDocID(&doc, rec.sDocKind, static_cast<int16_t>(rec.wHolderType));
    if (!known) return false;
    ipc.GetMarginSize(rec.dwModelID, scanUnit, doc, rec.sMarginSizeID, out);
    return true;
}

uint16_t CDTRMgr::RunCalcMargin(const IpcCalls &ipc, const CDtr1Util &util, uint16_t *cc, TWKQ_CALCMARGIN *rec) {
    SetCc(cc, 0);
    rec->lResult = 0;
    MYMARGINRECT margins{};
    if (m_TwParam.CK_ParamMarginData(*rec) != 0 || !GetMarginSize(ipc, util, &margins, *rec))
        return Refuse(cc, &rec->lResult);
    MYMARGINRECT effective{};
    // SetMargin works on a copy, so the caller's location changes only if the outcome is usable.
    LOCATION_DATA loc{};
    util.CopyLocationData(&loc, rec->LocationData);
    // Clipping is asked for only on the reflective path with document kind 1.
    const bool clip = rec->wLightPath == 0 && rec->sDocKind == 1;
    IPCError e = ipc.SetMargin(&loc, &margins, &effective, rec->lResolution, rec->lImageWidth, rec->lImageHeight, clip);
    // An adjusted location counts as plain success here, so the caller gets no separate notice of
    // it.
    if (e == IPC_LOCATION_ADJUSTED) e = IPC_SUCCESS;
    uint16_t ret = 0;
    util.ExchangeReturnCode(e, &ret, cc, &rec->lResult);
    // The size of the rectangle decides this, not the return code. An empty one leaves the
    // location as it was sent and sets the effective margins to zero.
    if (loc.lWidth > 0 && loc.lHeight > 0 && loc.lRectWidth >= 1 && loc.lRectHeight >= 1) {
        util.CopyLocationData(&rec->LocationData, loc, static_cast<int16_t>(rec->LocationData.wBitsPerPixel));
        util.CopyMarginRect(&rec->EffectiveMargin, effective);
    } else {
        rec->EffectiveMargin = TWKQ_FRECT{};
    }
    return ret;
}

// Cuts an oversized location down to the maximum, about equally from both sides, and corrects the
// margins by the same amounts. A location with a non-zero offset is left alone, and a maximum of 0
// means no limit on that axis.
void CDTRMgr::AdjustMaxScanSize(TWKQ_LOCATIONDATA *loc, TWKQ_FRECT *margin, long dpi, unsigned long maxWidth,
                                unsigned long maxHeight) {
    if (!loc || !margin || loc->lOffsetX != 0 || loc->lOffsetY != 0) return;
    // The millimetre conversion divides by the resolution.
    if (dpi <= 0) return;
    const double mmPerPixel = 2.54 * 10 / static_cast<double>(dpi);
    auto clamp = [&](long &size, long &rectSize, long &start, TW_FIX32 &before, TW_FIX32 &after, unsigned long max) {
        // A negative size turns into a huge unsigned value here and is then stopped by the range
        // check below.
        const unsigned long was = static_cast<unsigned long>(size);
        if (max == 0 || was <= max) return;
        // Beyond any image: the shift below would overflow the start.
        if (was > (1ul << 40) || start > (1L << 40) || start < -(1L << 40)) return;
        const unsigned long removed = was - max;
        // Half of the excess, rounded up: cutting 2551 to 2548 removes 3, and 3 * 0.5 + 0.9 = 2.4
        // gives 2. The start moves by 2 and the far side loses the remaining 1.
        const long d = static_cast<long>(static_cast<double>(removed) * 0.5 + 0.9);
        size = rectSize = static_cast<long>(max);
        start += d;
        // The pixels taken off become millimetres of margin: 2 pixels at 300 dpi add about 0.17
        // mm.
        FloatToFix32(Fix32ToDouble(before) + static_cast<double>(d) * mmPerPixel, &before);
        FloatToFix32(Fix32ToDouble(after) + static_cast<double>(static_cast<long>(removed) - d) * mmPerPixel, &after);
    };
    clamp(loc->lWidth, loc->lRectWidth, loc->lLeft, margin->fixLeft, margin->fixRight, maxWidth);
    clamp(loc->lHeight, loc->lRectHeight, loc->lTop, margin->fixTop, margin->fixBottom, maxHeight);
}

// Reports one resolution for each accepted capability; RunResolutionList then demands exactly that
// count.
uint16_t CDTRMgr::RunResolutionListNum(uint16_t *cc, uint16_t cap, unsigned long *count) const {
    if (m_TwParam.CK_Param_ResList(cc, cap, count) != 0) return 1;
    *count = 1;
    return 0;
}

uint16_t CDTRMgr::RunResolutionList(uint16_t *cc, uint16_t cap, unsigned long count, TW_FIX32 *list) const {
    if (m_TwParam.CK_Param_ResList(cc, cap, list) != 0) return 1;
    // Only the first element of list is written, so any count other than 1 is refused.
    if (count != 1) {
        SetCc(cc, DTR_CC_BAD_VALUE);
        return 1;
    }
    // These values must stay in step with the resolution lists that RunDetectRef and RunDetectFilm
    // check against, or a preview made at the reported resolution would not match them.
    FloatToFix32(cap == 0x8041 ? 50.0 : 300.0, list);
    return 0;
}
