// IPCClass.cpp - the analysis object of the IPC_* family: its initialisers,
// the count and image queries, holder recognition, and the size rules that
// pick a transparency unit's area class.
//
// Entry points: see IPCClass.h.

#include "IPCClass.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "CFAR.h"
#include "CImgDetect2.h"
#include "CScanner.h"
#include "Reflective.h"
#include "windows.h"

// Chooses an analysis engine for a preview and routes later queries to it. A reflective source
// gets one of two image detectors and a film source gets the film recogniser. The count and
// location calls then look at which engine pointer is set. Counting comes before reading images
// out: on the reflective path a positive index is refused until a count has stored its total. Film
// images are kept in two lists, list 0 for negatives and list 1 for positives, and are numbered
// from 1 by callers but from 0 by the recogniser. The file naming and row flipping helpers at the
// end share no state with the object.
IPCClass *g_pIPCClass = nullptr;

// The object owns its engines. The destructor is defined here because the header only
// forward-declares the engine classes, and a delete needs their full definitions to run their
// destructors. Pointers that were never set are null, which delete accepts.
IPCClass::~IPCClass() {
    delete m_pDetect;
    delete m_pFar;
    delete m_pDetect2;
}

namespace {

// The film geometry of a preview as every film call hands it to CFAR; the
// reference lengths are always 22, 18 and 34 mm.
FILM_DATA FilmDataOf(const PREVIEW_DATA &preview, bool positive, uint16_t areaClass) {
    // Zeroing first gives any field not assigned below a defined value.
    FILM_DATA film{};
    film.lWidth = preview.lWidth;
    film.lHeight = preview.lHeight;
    film.lBytesPerRow = preview.lBytesPerLine;
    film.lResolution = preview.lResolution;
    film.lRefLength1 = 22;
    film.lRefLength2 = 18;
    film.lRefLength3 = 34;
    film.wPixelLayout = preview.wPixelOrder;
    film.wPositiveFlag = positive ? 1 : 0;
    film.wTpuAreaClass = areaClass;
    return film;
}

// Makes the object's film recogniser for a preview and decides the film
// kind, which goes back through the film-type pointer.
IPCError StartFilmRecognition(CFAR *&recogniser, const PREVIEW_DATA &preview, DOCUMENT_SOURCE source,
                              short *filmType, unsigned long model, IPC_HolderId holder, IPC_FilmSize size,
                              long option, uint16_t areaClass) {
    // The reference is the object's own member, so the old recogniser goes and the new one is
    // owned at once. If the allocation fails the member is null, and later queries do not see a
    // stale engine.
    delete recogniser;
    recogniser = new (std::nothrow) CFAR(model, holder, size, option);
    if (!recogniser) return IPC_NO_MEMORY;
    // The film type works in both directions: the caller's incoming value is given to the
    // recogniser first, then the same pointer receives the decision.
    recogniser->SetFilmType(*filmType);
    FILM_DATA film = FilmDataOf(preview, source == DOCUMENT_SOURCE_POSITIVE, areaClass);
    // The film record is local, so anything the decision changes in it is dropped here;
    // IPC_JudgeNegaPosiEx is the caller that reads its positive flag back. The recogniser stays in
    // the object even when this step fails.
    return recogniser->DecideFilmType(&film, static_cast<unsigned char *>(preview.pImage), filmType);
}

}  // namespace

// Only the pixel pointer is copied, so the record still refers to the caller's image. The skew
// parameter is the one constant that varies between callers: 15 or 21.
DETECT_DATA MakeDefaultDetectData(const PREVIEW_DATA &preview, long skewParam) {
    DETECT_DATA data{};
    data.dDensity = 0.15;
    data.dFraction1 = 0.3;
    data.dFraction2 = 0.2;
    data.dDustSize = 1.5;
    data.pImage = preview.pImage;
    data.lWidth = preview.lWidth;
    data.lHeight = preview.lHeight;
    data.lBytesPerLine = preview.lBytesPerLine;
    data.lResolution = preview.lResolution;
    data.lMinAreaWidth = 15;
    data.lMinAreaHeight = 15;
    data.lPhotoPercent = 90;
    data.lEdgeThreshold = 28;
    data.lSkewParam = skewParam;
    data.wPixelOrder = preview.wPixelOrder;
    return data;
}

// Pairs each holder with the film sizes it allows. Roll film needs an explicit size from the 120
// range, which relies on those enum values being consecutive, while strips and mounts accept
// either no size or their own.
IPCError IPCClass::CheckHolderAndFilmSizeParam(IPC_HolderId holder, IPC_FilmSize size) {
    switch (holder) {
    case IPC_HOLDER_RECOGNISE:
    case IPC_HOLDER_REFLECTIVE:
    case IPC_HOLDER_4X5_INCH:
        return size == IPC_FILMSIZE_NONE ? IPC_SUCCESS : IPC_BAD_PARAMETER;
    case IPC_HOLDER_35MM_STRIP:
    case IPC_HOLDER_SLIDE_MOUNT:
        return size == IPC_FILMSIZE_NONE || size == IPC_FILMSIZE_STRIP_OR_MOUNT ? IPC_SUCCESS : IPC_BAD_PARAMETER;
    case IPC_HOLDER_120_FILM:
        return size >= IPC_FILMSIZE_120_1 && size <= IPC_FILMSIZE_120_5 ? IPC_SUCCESS : IPC_BAD_PARAMETER;
    default:
        // Holder values above the last named one pass with any film size; other unlisted values
        // are refused.
        return holder > IPC_HOLDER_4X5_INCH ? IPC_SUCCESS : IPC_BAD_PARAMETER;
    }
}

// The reflective holder demands a reflective source, and the range from strip to 4x5 demands a
// film source. The range test depends on the enum order, so a holder inserted between those two
// inherits the film rule. Holders outside both cases go with any source.
IPCError IPCClass::CheckHolderAndDocument(DOCUMENT_SOURCE source, IPC_HolderId holder) {
    if (holder == IPC_HOLDER_REFLECTIVE) return source == DOCUMENT_SOURCE_REFLECTIVE ? IPC_SUCCESS : IPC_BAD_PARAMETER;
    if (holder >= IPC_HOLDER_35MM_STRIP && holder <= IPC_HOLDER_4X5_INCH)
        return source == DOCUMENT_SOURCE_NEGATIVE || source == DOCUMENT_SOURCE_POSITIVE ? IPC_SUCCESS
                                                                                       : IPC_BAD_PARAMETER;
    return IPC_SUCCESS;
}

// Both checks run before InitEx, so a refused combination leaves the members of this object
// untouched.
IPCError IPCClass::Initialize(PREVIEW_DATA *preview, DOCUMENT_SOURCE source, short *filmType, unsigned long model,
                              IPC_HolderId holder, IPC_FilmSize size, long option) {
    if (IPCError e = CheckHolderAndFilmSizeParam(holder, size)) return e;
    if (IPCError e = CheckHolderAndDocument(source, holder)) return e;
    return InitEx(preview, source, filmType, model, holder, size, option);
}

// Sets up one engine by source. The engine pointers for reflective sources are assigned without
// looking at an earlier value, so this expects a fresh object, which the IPC_ initialisers supply
// by replacing the global one each time.
IPCError IPCClass::InitEx(PREVIEW_DATA *preview, DOCUMENT_SOURCE source, short *filmType, unsigned long model,
                          IPC_HolderId holder, IPC_FilmSize size, long option) {
    // The model and option are kept because GetImageCount and GetImageInfoEx need them again long
    // after this call: the option picks the counting method, the model picks the area class and
    // the rotation rule.
    m_Source = source;
    m_dwModel = model;
    m_lOption = option;
    if (source != DOCUMENT_SOURCE_REFLECTIVE && source != DOCUMENT_SOURCE_NEGATIVE &&
        source != DOCUMENT_SOURCE_POSITIVE)
        return IPC_BAD_PARAMETER;
    // A caller's record: without a preview there is nothing to analyse.
    if (!preview || !filmType) return IPC_BAD_PARAMETER;
    const long lModel = static_cast<long>(model);
    if (source == DOCUMENT_SOURCE_REFLECTIVE) {
        DETECT_DATA data = MakeDefaultDetectData(*preview, CScanner::Upper413Version(lModel) ? 21 : 15);
        TIP_THRE zones{}, bands{};
        CScanner::Get_TIP_Threshold(&zones, lModel);
        CScanner::Get_TIP_ThresholdOut(&bands, lModel);
        // Just one of the two detectors is created. The query methods test both pointers, so this
        // choice decides which overload of ReflectiveAnalysis runs later.
        if (CScanner::Upper420Version(lModel)) {
            m_pDetect2 = new (std::nothrow) CImgDetect2(&data, zones, lModel, option, &bands);
            return m_pDetect2 ? IPC_SUCCESS : IPC_NO_MEMORY;
        }
        m_pDetect = new (std::nothrow) CImgDetect(&data, zones, lModel, option, &bands);
        return m_pDetect ? IPC_SUCCESS : IPC_NO_MEMORY;
    }
    // The area class divides by the resolution.
    if (preview->lResolution <= 0) return IPC_BAD_PARAMETER;
    // Pixels divided by dots per inch give inches: 1200 x 1500 pixels at 300 dpi is 4 x 5 inches,
    // which GetImgSize turns into class 2 for model 31.
    const uint16_t areaClass =
        GetImgSize(model, static_cast<double>(preview->lWidth) / static_cast<double>(preview->lResolution),
                   static_cast<double>(preview->lHeight) / static_cast<double>(preview->lResolution));
    return StartFilmRecognition(m_pFar, *preview, source, filmType, model, holder, size, option, areaClass);
}

// Picks an area class from the size in inches alone, for Init, which has no model. Each size is
// tried in both orientations and all bounds are exclusive. For example 8.5 x 11.7 gives 0, 5 x 4
// gives 2, and a size that fits no window gives 4.
uint16_t IPCClass::GetInitAreaClass(double w, double h) {
    auto in = [](double v, double lo, double hi) { return v > lo && v < hi; };
    if (w > 8.0 && h > 11.0) return 0;
    if (w > 11.0 && h > 8.0) return 0;
    if (in(w, 3.8, 4.2) && in(h, 4.8, 5.2)) return 2;
    if (in(h, 3.8, 4.2) && in(w, 4.8, 5.2)) return 2;
    if (in(h, 3.8, 4.2) && in(w, 8.9, 9.3)) return 3;
    if (in(w, 3.8, 4.2) && in(h, 8.9, 9.3)) return 3;
    if (in(h, 1.8, 2.0) && in(w, 1.7, 1.8)) return 5;
    if (in(w, 1.8, 2.0) && in(h, 1.7, 1.8)) return 5;
    return 4;
}

// The form without model, holder or option. The stored option stays 0, so a reflective count goes
// through the image type analysis and not the GetMPFInfo path.
IPCError IPCClass::Init(DOCUMENT_SOURCE source, short *filmType, const PREVIEW_DATA &preview) {
    m_Source = source;
    if (source == DOCUMENT_SOURCE_REFLECTIVE) {
        DETECT_DATA data = MakeDefaultDetectData(preview, 15);
        TIP_THRE zones{};
        zones.top = {3.0, 0, {}};
        // The chained assignment gives the bottom, left and right zones identical values; only the
        // top differs.
        zones.bottom = zones.left = zones.right = {25.0, 160, {}};
        m_pDetect = new (std::nothrow) CImgDetect(&data, zones);
        return m_pDetect ? IPC_SUCCESS : IPC_NO_MEMORY;
    }
    if (source != DOCUMENT_SOURCE_NEGATIVE && source != DOCUMENT_SOURCE_POSITIVE) return IPC_BAD_PARAMETER;
    // The preview is a reference and needs no null test, but the resolution is a divisor below and
    // must be positive.
    if (!filmType || preview.lResolution <= 0) return IPC_BAD_PARAMETER;
    const double dpi = static_cast<double>(preview.lResolution);
    const uint16_t areaClass =
        GetInitAreaClass(static_cast<double>(preview.lWidth) / dpi, static_cast<double>(preview.lHeight) / dpi);
    return StartFilmRecognition(m_pFar, preview, source, filmType, 0, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0,
                                areaClass);
}

// Maps a model to its area class, with 100 as the answer for a model in none of the lists. No
// model is in two lists, so the order of the tests does not affect the result.
uint16_t IPCClass::GetImgSize(unsigned long model, double w, double h) {
    if (model > 84) return 100;
    auto inAny = [&](std::initializer_list<unsigned long> ids) {
        for (unsigned long id : ids)
            if (id == model) return true;
        return false;
    };
    if (inAny({0, 7, 10, 17, 22, 24})) return 2;
    if (inAny({3, 13, 27})) return 1;
    if (inAny({5, 9, 15, 26, 43, 63})) return 0;
    if (inAny({29, 35})) return 5;
    // These models are the only ones whose class depends on the size: 2 for about 4 x 5 inches in
    // either orientation, otherwise 4.
    if (inAny({31, 37, 39})) {
        auto in = [](double v, double lo, double hi) { return v > lo && v < hi; };
        if ((in(w, 3.8, 4.2) && in(h, 4.8, 5.2)) || (in(h, 3.8, 4.2) && in(w, 4.8, 5.2))) return 2;
        return 4;
    }
    if (inAny({33, 41, 50, 67, 84})) return 3;
    if (inAny({48, 65, 82})) return 4;
    return 100;
}

// Compares the preview width with 39 mm at its resolution, rounded to the nearest pixel. At 300
// dpi that is 300 * 39 / 25.4 = 460.6, so 461 pixels: a width of 460 gives 5 and a width of 461
// gives 4.
long IPCClass::GetOptionType(const PREVIEW_DATA &preview) {
    // The caller's resolution is unbounded: the product saturates before
    // it is converted.
    const double limit = static_cast<double>(preview.lResolution) * 39.0 / 25.4 + 0.5;
    // Slightly below the largest 64-bit long, about 9.223e18. Converting a double outside the
    // range of the target type is undefined, so values beyond this bound must not reach the cast.
    constexpr double kLongRange = 9.2e18;
    const long pixels = limit >= kLongRange    ? LONG_MAX
                        : limit <= -kLongRange ? LONG_MIN
                                               : static_cast<long>(limit);
    return pixels > preview.lWidth ? 5 : 4;
}

// The reflective count: the page type and, on a photo page, the number of
// photos, from the detector's own analysis steps.
static IPCError ReflectiveAnalysis(CImgDetect &detect, long option, IMGTYPE_DATA *record) {
    return option == 2 ? detect.GetMPFInfo(record) : detect.GetImageType(record);
}

// This detector needs two steps in this order: the page type comes first because the area analysis
// takes it as input and then writes the number of areas into sIndex.
static IPCError ReflectiveAnalysis(CImgDetect2 &detect, long option, IMGTYPE_DATA *record) {
    if (option == 2) return detect.GetMPFInfo(record);
    if (IPCError e = detect.GetImageType2(record)) return e;
    return detect.AnalysisImageArea(record->sPageType, &record->sIndex);
}

// Shared by both detector classes; overload resolution on ReflectiveAnalysis supplies the part
// that differs. Outputs and stored counts change only on success, so a failed count keeps the
// previous total.
template <class Detector>
IPCError IPCClass::ReflectiveCount(Detector &detect, ImgFilmType *pageType, long *count, long *list0, long *list1) {
    if (!pageType || !count || !list0 || !list1) return IPC_BAD_PARAMETER;
    // GHND asks for zeroed memory, so the analysis starts from an empty record.
    auto *record = static_cast<IMGTYPE_DATA *>(GlobalAlloc(GHND, sizeof(IMGTYPE_DATA)));
    if (!record) return IPC_NO_MEMORY;
    const IPCError e = ReflectiveAnalysis(detect, m_lOption, record);
    // A page counts as one image unless its type is 1, in which case the analysis supplies the
    // number.
    long found = 1;
    if (e == IPC_SUCCESS && record->sPageType == 1) found = record->sIndex;
    // Copied out before the record is freed, because the caller's page type is written after that.
    const short page = record->sPageType;
    GlobalFree(record);
    if (e != IPC_SUCCESS) return e;
    if (found == 0) return IPC_NOT_FOUND;
    m_lImageCount = *count = found;
    m_lList0Count = m_lList1Count = *list0 = *list1 = 0;
    *pageType = page;
    return IPC_SUCCESS;
}

// Dispatches on the engine that initialisation left behind. The film branch reports its images per
// list and leaves the total count at 0, so film callers must read the two list counts.
IPCError IPCClass::GetImageCount(PREVIEW_DATA *preview, short *filmType, ImgFilmType *pageType, long *count,
                                 long *list0, long *list1) {
    if (m_pDetect) return ReflectiveCount(*m_pDetect, pageType, count, list0, list1);
    if (m_pDetect2) return ReflectiveCount(*m_pDetect2, pageType, count, list0, list1);
    if (m_pFar) {
        if (!preview || !filmType || !pageType || !count || !list0 || !list1) return IPC_BAD_PARAMETER;
        // The area class divides by the resolution.
        if (preview->lResolution <= 0) return IPC_BAD_PARAMETER;
        const double dpi = static_cast<double>(preview->lResolution);
        const uint16_t areaClass = GetImgSize(m_dwModel, static_cast<double>(preview->lWidth) / dpi,
                                              static_cast<double>(preview->lHeight) / dpi);
        // The positive flag comes from the film type and not from the stored source: a film type
        // of 1 means negative here, any other value positive.
        const FILM_DATA film = FilmDataOf(*preview, *filmType != 1, areaClass);
        const IPCError result = m_pFar->DoFAR(film, static_cast<unsigned char *>(preview->pImage), filmType);
        *pageType = 1;
        *count = 0;
        // The page type and total are already written at this point; clearing the lists as well
        // leaves no output undefined on failure.
        if (result != IPC_SUCCESS) {
            *list0 = *list1 = 0;
            return result;
        }
        *list0 = m_lList0Count = m_pFar->GetImageNumber(0);
        *list1 = m_lList1Count = m_pFar->GetImageNumber(1);
        return m_lList0Count == 0 && m_lList1Count == 0 ? IPC_NOT_FOUND : IPC_SUCCESS;
    }
    return IPC_SUCCESS;
}

// The colour type and the location of reflective area number index.
template <class Detector>
static IPCError ReflectiveImageInfo(Detector &detect, long option, long index, IMAGE_DATA_INFO *info) {
    if (!info) return IPC_BAD_PARAMETER;
    // With option 2 the detector is asked for area 1 whatever index the caller gave.
    const long number = option == 2 ? 1 : index;
    // The detector takes a short, so a number outside 0 to 32767 is refused before the narrowing
    // could turn it into a different one.
    if (number < 0 || number > 32767) return IPC_FAILED;
    IMGTYPE_DATA colour{};
    colour.sIndex = static_cast<short>(number);
    // A colour type that could not be judged is reported as the failure
    // it is, not as the last one judged.
    if (IPCError e = detect.GetImageColor(&colour)) return e;
    info->lKind = colour.sColorType;
    return detect.GetImageLocation(static_cast<short>(number), &info->Location);
}

// Adds the rotation to the location. It is optional on the reflective path but required on the
// film path.
IPCError IPCClass::GetImageInfoEx(DOCUMENT_SOURCE source, long index, IMAGE_DATA_INFO *info, long *rotation) {
    if (source == DOCUMENT_SOURCE_REFLECTIVE && m_pDetect) {
        // The limit is the total stored by the last successful count, so asking for image 1 before
        // counting fails here.
        if (index > m_lImageCount) return IPC_FAILED;
        const IPCError e = ReflectiveImageInfo(*m_pDetect, m_lOption, index, info);
        if (e == IPC_SUCCESS && rotation) *rotation = m_pDetect->GetImgRotation();
        return e;
    }
    if (source == DOCUMENT_SOURCE_REFLECTIVE && m_pDetect2) {
        if (index > m_lImageCount) return IPC_FAILED;
        const IPCError e = ReflectiveImageInfo(*m_pDetect2, m_lOption, index, info);
        if (e == IPC_SUCCESS && rotation) *rotation = m_pDetect2->GetImgRotation();
        return e;
    }
    if (m_pFar && (source == DOCUMENT_SOURCE_NEGATIVE || source == DOCUMENT_SOURCE_POSITIVE)) {
        if (!info || !rotation) return IPC_BAD_PARAMETER;
        // The film code settles the frame order of some models.
        m_pFar->GetFilmType();
        long colour = 0;
        // Callers count from 1 and the recogniser from 0, so index 1 asks for element 0 of the
        // list chosen by the source.
        const IPCError result =
            m_pFar->GetImageLocation(source == DOCUMENT_SOURCE_NEGATIVE ? 0 : 1, index - 1, &info->Location, &colour);
        if (result != IPC_SUCCESS) return result;
        info->lKind = static_cast<int32_t>(colour);
        // Needs the location just filled in, so it must follow the successful lookup.
        m_pFar->GetImgRotation(rotation, m_dwModel, &info->Location);
        return IPC_SUCCESS;
    }
    return IPC_BAD_PARAMETER;
}

// The form without rotation. It serves the first detector and the film recogniser; an object
// holding the second detector gets IPC_BAD_PARAMETER here and is read through GetImageInfoEx.
IPCError IPCClass::GetImageInfo(DOCUMENT_SOURCE source, long index, IMAGE_DATA_INFO *info) {
    if (source == DOCUMENT_SOURCE_REFLECTIVE && m_pDetect) {
        if (index > m_lImageCount) return IPC_FAILED;
        return ReflectiveImageInfo(*m_pDetect, m_lOption, index, info);
    }
    if (m_pFar && (source == DOCUMENT_SOURCE_NEGATIVE || source == DOCUMENT_SOURCE_POSITIVE)) {
        if (!info) return IPC_BAD_PARAMETER;
        long colour = 0;
        const IPCError result =
            m_pFar->GetImageLocation(source == DOCUMENT_SOURCE_NEGATIVE ? 0 : 1, index - 1, &info->Location, &colour);
        if (result == IPC_SUCCESS) info->lKind = static_cast<int32_t>(colour);
        return result;
    }
    return IPC_BAD_PARAMETER;
}

// Recognition runs only when the caller asks for it with the recognise value, option 4 and a film
// source. Otherwise the call succeeds and the caller's holder stays as it was.
IPCError IPCClass::GetHolderID(PREVIEW_DATA *preview, DOCUMENT_SOURCE source, unsigned long model, long option,
                               IPC_HolderId *holder) {
    m_Source = source;
    m_dwModel = model;
    if (!holder) return IPC_BAD_PARAMETER;
    if (*holder == IPC_HOLDER_RECOGNISE && option == 4 &&
        (source == DOCUMENT_SOURCE_NEGATIVE || source == DOCUMENT_SOURCE_POSITIVE)) {
        // A temporary recogniser is enough, since the answer goes straight into the holder and
        // nothing is queried later.
        CFAR recogniser(model, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, -1);
        const FAR_RESULT result = model == 67 ? recogniser.GetBrownieHolderID(preview, holder)
                                              : recogniser.GetBrownieHolderID2(preview, holder);
        return static_cast<int16_t>(result);
    }
    return IPC_SUCCESS;
}

// Works for reflective objects only; one that holds a film recogniser is refused.
IPCError IPCClass::DoAutoLocation(MYRECT *rect) {
    if (m_pDetect) return m_pDetect->DoAutoLocation(rect);
    if (m_pDetect2) return m_pDetect2->DoAutoLocation(rect);
    return IPC_BAD_PARAMETER;
}

// Finds an unused numbered name and writes it over the path. With "scan.bmp" and start 7 it tries
// scan007.bmp, then scan008.bmp, up to 999. It returns 1 when a name was written and 0 otherwise,
// with the path unchanged.
short FindFileName(char *path, size_t pathSize, short start) {
    if (!path || pathSize == 0 || start > 999 || start < 0) return 0;
    char stem[256], extension[256];
    // The split is at the first dot of the whole path, directories included; without a dot the
    // number goes at the end.
    const char *dot = std::strchr(path, '.');
    const size_t stemLength = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
    if (stemLength >= sizeof stem || (dot && std::strlen(dot) >= sizeof extension)) return 0;
    std::memcpy(stem, path, stemLength);
    stem[stemLength] = '\0';
    std::snprintf(extension, sizeof extension, "%s", dot ? dot : "");
    for (int n = start; n <= 999; ++n) {
        // Large enough for the longest parts: 255 characters of stem, 3 digits, 255 of extension
        // and the terminator make 514.
        char name[520];
        std::snprintf(name, sizeof name, "%s%03d%s", stem, n, extension);
        // Opening for reading serves as the existence test, so a name that cannot be opened counts
        // as free.
        if (FILE *f = std::fopen(name, "rb")) {
            std::fclose(f);
            continue;
        }
        // The new name is three digits longer than the caller's: it is
        // written only when the caller's buffer holds it.
        if (std::strlen(name) >= pathSize) return 0;
        std::memcpy(path, name, std::strlen(name) + 1);
        return 1;
    }
    return 0;
}

// Reverses the row order in place by swapping rows from both ends. The row length must be the full
// stride including padding. Returns 0 only when the row buffer cannot be allocated; an empty image
// or a single row needs no work and gives 1.
short UpsideDown(uint8_t *image, long bytesPerRow, long rows) {
    if (!image || bytesPerRow <= 0 || rows <= 1) return 1;
    HGLOBAL line = GlobalAlloc(GHND, static_cast<SIZE_T>(bytesPerRow));
    if (!line) return 0;
    uint8_t *tmp = static_cast<uint8_t *>(line);
    // Half the rows, rounded down: with 5 rows, 0 swaps with 4 and 1 with 3, while the middle row
    // stays.
    for (long i = 0; i < rows / 2; ++i) {
        uint8_t *a = image + i * bytesPerRow;
        uint8_t *b = image + (rows - 1 - i) * bytesPerRow;
        CopyMemory(tmp, a, static_cast<SIZE_T>(bytesPerRow));
        CopyMemory(a, b, static_cast<SIZE_T>(bytesPerRow));
        CopyMemory(b, tmp, static_cast<SIZE_T>(bytesPerRow));
    }
    GlobalFree(line);
    return 1;
}
