// AnalysisRecords.h - the plain records and codes that the analysis core,
// the detection interfaces, the first-generation library and the service
// exchange by address: located areas, previews (PREVIEW_DATA, and with the
// detection constants DETECT_DATA), border zones, rectangles, margins,
// search windows, the erase area, the image-type reply, the image buffer
// CImageData, and the IPC result and id codes. Layouts that cross a library boundary are pinned by static_assert.
#ifndef KV_ANALYSIS_MODEL_ANALYSIS_RECORDS_H
#define KV_ANALYSIS_MODEL_ANALYSIS_RECORDS_H

#include <cstddef>
#include <cstdint>

struct LOCATION_DATA {
    double dAngle;     // radians, 0 for an upright rectangle
    long lLabel;       // region number inside a detector's area list
    long lTop;         // bounding box, preview pixels
    long lLeft;
    long lWidth;
    long lHeight;
    long lRectWidth;   // the rotated rectangle itself
    long lRectHeight;
    long lOffsetX;     // first corner, from the box's left edge
    long lOffsetY;     // first corner, from the box's top edge
    long lReserved;
};
static_assert(sizeof(LOCATION_DATA) == 88);
static_assert(offsetof(LOCATION_DATA, lLabel) == 8);
static_assert(offsetof(LOCATION_DATA, lTop) == 16);
static_assert(offsetof(LOCATION_DATA, lLeft) == 24);
static_assert(offsetof(LOCATION_DATA, lWidth) == 32);
static_assert(offsetof(LOCATION_DATA, lHeight) == 40);
static_assert(offsetof(LOCATION_DATA, lRectWidth) == 48);
static_assert(offsetof(LOCATION_DATA, lRectHeight) == 56);
static_assert(offsetof(LOCATION_DATA, lOffsetX) == 64);
static_assert(offsetof(LOCATION_DATA, lOffsetY) == 72);
static_assert(offsetof(LOCATION_DATA, lReserved) == 80);

// The eight words from lTop to lOffsetY, which LOCATION_DATA and the wire
// form of a location (TWKQ_LOCATIONDATA) both carry under these names; the
// angle, label, reserved and bits-per-pixel fields are each caller's.
template <class To, class From>
inline void CopyLocationWords(To &to, const From &from) {
    to.lTop = from.lTop;
    to.lLeft = from.lLeft;
    to.lWidth = from.lWidth;
    to.lHeight = from.lHeight;
    to.lRectWidth = from.lRectWidth;
    to.lRectHeight = from.lRectHeight;
    to.lOffsetX = from.lOffsetX;
    to.lOffsetY = from.lOffsetY;
}

// Copies what a detector hands out of an area: the angle and the eight words;
// the caller's lLabel and lReserved stay.
inline void CopyLocationOut(LOCATION_DATA &to, const LOCATION_DATA &from) {
    to.dAngle = from.dAngle;
    CopyLocationWords(to, from);
}

struct DETECT_DATA {
    double dDensity;      // 0.15
    double dFraction1;    // 0.3, never read
    double dFraction2;    // 0.2, never read
    double dDustSize;     // 1.5 mm
    void *pImage;
    long lWidth;
    long lHeight;
    long lBytesPerLine;
    long lResolution;
    long lMinAreaWidth;   // 15 mm
    long lMinAreaHeight;  // 15 mm
    long lPhotoPercent;   // 90
    long lEdgeThreshold;  // 28
    long lSkewParam;      // 15, or 21 for Upper413Version models
    uint16_t wPixelOrder; // 0 RGB, 1 BGR, 2 four bytes with RGB in bytes 1..3
    uint8_t reserved_[6];
};
static_assert(sizeof(DETECT_DATA) == 120);
static_assert(offsetof(DETECT_DATA, dFraction1) == 8);
static_assert(offsetof(DETECT_DATA, dFraction2) == 16);
static_assert(offsetof(DETECT_DATA, dDustSize) == 24);
static_assert(offsetof(DETECT_DATA, pImage) == 32);
static_assert(offsetof(DETECT_DATA, lWidth) == 40);
static_assert(offsetof(DETECT_DATA, lHeight) == 48);
static_assert(offsetof(DETECT_DATA, lBytesPerLine) == 56);
static_assert(offsetof(DETECT_DATA, lResolution) == 64);
static_assert(offsetof(DETECT_DATA, lMinAreaWidth) == 72);
static_assert(offsetof(DETECT_DATA, lMinAreaHeight) == 80);
static_assert(offsetof(DETECT_DATA, lPhotoPercent) == 88);
static_assert(offsetof(DETECT_DATA, lEdgeThreshold) == 96);
static_assert(offsetof(DETECT_DATA, lSkewParam) == 104);
static_assert(offsetof(DETECT_DATA, wPixelOrder) == 112);

inline long BytesPerPixelOf(uint16_t pixelOrder) { return pixelOrder == 2 ? 4 : 3; }

// The preview as the IPC_* interface and film-area recognition take it;
// the DTR_* conversions fill it from a request's detection data.
struct PREVIEW_DATA {
    void *pImage;
    long lWidth;
    long lHeight;
    long lBytesPerLine;
    long lResolution;
    uint16_t wPixelOrder;
    uint16_t wReserved;
    uint8_t reserved1_[4];
};
static_assert(sizeof(PREVIEW_DATA) == 48);
static_assert(offsetof(PREVIEW_DATA, lWidth) == 8);
static_assert(offsetof(PREVIEW_DATA, lHeight) == 16);
static_assert(offsetof(PREVIEW_DATA, lBytesPerLine) == 24);
static_assert(offsetof(PREVIEW_DATA, lResolution) == 32);
static_assert(offsetof(PREVIEW_DATA, wPixelOrder) == 40);
static_assert(offsetof(PREVIEW_DATA, wReserved) == 42);
static_assert(offsetof(PREVIEW_DATA, reserved1_) == 44);

struct TIP_SET {
    double dDistance;     // mm inward from the preview's edge
    uint8_t byThreshold;
    uint8_t reserved_[7];
};
static_assert(sizeof(TIP_SET) == 16);
static_assert(offsetof(TIP_SET, byThreshold) == 8);

struct TIP_THRE {
    TIP_SET top;
    TIP_SET bottom;
    TIP_SET left;
    TIP_SET right;
};
static_assert(sizeof(TIP_THRE) == 64);
static_assert(offsetof(TIP_THRE, bottom) == 16);
static_assert(offsetof(TIP_THRE, left) == 32);
static_assert(offsetof(TIP_THRE, right) == 48);

// Inclusive or end-exclusive depending on the user; each user says which.
struct MYRECT {
    long lTop;
    long lBottom;
    long lLeft;
    long lRight;
};
static_assert(sizeof(MYRECT) == 32);
static_assert(offsetof(MYRECT, lBottom) == 8);
static_assert(offsetof(MYRECT, lLeft) == 16);
static_assert(offsetof(MYRECT, lRight) == 24);

struct MYMARGINRECT {
    double dTop;
    double dBottom;
    double dLeft;
    double dRight;
};
static_assert(sizeof(MYMARGINRECT) == 32);
static_assert(offsetof(MYMARGINRECT, dBottom) == 8);
static_assert(offsetof(MYMARGINRECT, dLeft) == 16);
static_assert(offsetof(MYMARGINRECT, dRight) == 24);

struct POINT32 {
    long lX;
    long lY;
};
static_assert(sizeof(POINT32) == 16);
static_assert(offsetof(POINT32, lY) == 8);

inline bool IsPointSet(const POINT32 &p) { return p.lX != -1 || p.lY != -1; }

struct DPOSITION {
    double dLeft;
    double dTop;
    double dRight;
    double dBottom;
};
static_assert(sizeof(DPOSITION) == 32);
static_assert(offsetof(DPOSITION, dTop) == 8);
static_assert(offsetof(DPOSITION, dRight) == 16);
static_assert(offsetof(DPOSITION, dBottom) == 24);

struct ERASE_INFO {
    long lThreshold;      // whole preview binarised (70)
    long lAreaThreshold;  // search window binarised (65)
    float fKernel[9];     // 3x3 edge kernel, row by row
    double dTop;          // inches from the glass origin
    double dLeft;
    double dBottom;
    double dRight;
};
static_assert(offsetof(ERASE_INFO, fKernel) == 16);
static_assert(offsetof(ERASE_INFO, dTop) == 56);
static_assert(sizeof(ERASE_INFO) == 88);

struct IMGTYPE_DATA {
    short sIndex;
    short sPageType;   // 0 mixed, 1 photo, 2 drawing, 3 text
    short sColorType;  // 1 colour, 0 not colour
    short sSpare;
};
static_assert(sizeof(IMGTYPE_DATA) == 8);
static_assert(offsetof(IMGTYPE_DATA, sPageType) == 2);
static_assert(offsetof(IMGTYPE_DATA, sColorType) == 4);

// The analyses' codes are small, but the exported IPC_* functions hand them
// to C callers as a 32-bit integer, so that is the type's width throughout.
typedef int32_t IPCError;
static_assert(sizeof(IPCError) == 4);
enum : IPCError {
    IPC_SUCCESS = 0,
    IPC_FAILED = 1,
    IPC_NO_MEMORY = 2,
    IPC_NOT_FOUND = 3,
    IPC_BAD_PARAMETER = 5,
    IPC_LOCATION_ADJUSTED = 7,
};

enum IPC_HolderId : int32_t {
    IPC_HOLDER_RECOGNISE = 0,
    IPC_HOLDER_REFLECTIVE = 1,
    IPC_HOLDER_35MM_STRIP = 2,
    IPC_HOLDER_120_FILM = 3,
    IPC_HOLDER_SLIDE_MOUNT = 4,
    IPC_HOLDER_4X5_INCH = 5,
};
static_assert(sizeof(IPC_HolderId) == 4);

enum IPC_FilmSize : int32_t {
    IPC_FILMSIZE_NONE = 0,
    IPC_FILMSIZE_120_1 = 1,
    IPC_FILMSIZE_120_2 = 2,
    IPC_FILMSIZE_120_3 = 3,
    IPC_FILMSIZE_120_4 = 4,
    IPC_FILMSIZE_120_5 = 5,
    IPC_FILMSIZE_STRIP_OR_MOUNT = 6,
};
static_assert(sizeof(IPC_FilmSize) == 4);

enum DOCUMENT_SOURCE : int32_t {
    DOCUMENT_SOURCE_REFLECTIVE = 0,
    DOCUMENT_SOURCE_NEGATIVE = 1,
    DOCUMENT_SOURCE_POSITIVE = 2,
};
static_assert(sizeof(DOCUMENT_SOURCE) == 4);

typedef uint16_t FilmKind;
enum : FilmKind {
    FILM_KIND_NONE = 0,
    FILM_KIND_COLOUR_NEGATIVE = 1,
    FILM_KIND_MONO_NEGATIVE = 2,
    FILM_KIND_POSITIVE = 3,
    FILM_KIND_POSITIVE_MOUNTED = 4,
};

static_assert(sizeof(FilmKind) == 2);

typedef long ImgMatType;
static_assert(sizeof(ImgMatType) == 8);

// Ids the IPC_* interface takes and hands out.
typedef long IPC_MarginDocID;
typedef short IPC_MarginSizeID;
typedef long ImgFilmType;  // page type: 1, 2, 3

// An image buffer record: wraps a caller's buffer, or owns a label image of
// one long per pixel that it allocated itself.
class CImageData {
public:
    CImageData();
    CImageData(short type, void *data, long width, long height, long resolution, long bytesPerLine, short format);
    ~CImageData();
    CImageData(const CImageData &) = delete;
    CImageData &operator=(const CImageData &) = delete;

    void SetData(short type, void *data, long width, long height, long resolution, long bytesPerLine, short format);
    void *GetDataAddress() const { return m_pData; }
    IPCError CreateImageDataMem(short type, long width, long height, long resolution, short format);

    uint16_t m_wType;
    long m_lWidth;
    long m_lHeight;
    long m_lResolution;
    long m_lBytesPerLine;
    uint16_t m_wFormat;
    bool m_bOwns;
    void *m_pData;

private:
    void Reset();
};

#endif
