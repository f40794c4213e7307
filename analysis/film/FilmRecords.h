// FilmRecords.h - the records of film-area recognition: the preview geometry
// FILM_DATA, the result codes every film analysis answers, the result lists,
// holder-hole runs, the strip and gap records of the frame analyses and the
// size records of the 35 mm strip analysis.
//
//   FILM_DATA          preview geometry handed from IPCClass to CFAR
//   FAR_RESULT         16-bit result code, FAR_SUCCESS ... FAR_NO_TYPICAL
//   FAR_LIST           one result list: count and malloc'ed LOCATION_DATA
//   HOLE_DATA          one run of holder-hole pixels in a row
//   HOLDER_PRESET_INFO a holder's window grid (declared with CScanner, which
//                      answers the built-in presets)
//   WIN_INFO           one processed strip of the classic frame path
//   SLIT_DATA          a growing list of ranges along a strip
//   SLIT_AREA_INFO     one gap between two frames with its candidates
//   FRAMESEP_SIZE      minimum, nominal and maximum frame extent
//   LENGTH             an inclusive span of values
//   LABEL_AREA         one labelled region: bounds, size and pixel count
//
// None of these leaves the library; the layouts are pinned all the same
// because the analyses address some of them by word.
#ifndef KV_ANALYSIS_FILM_FILM_RECORDS_H
#define KV_ANALYSIS_FILM_FILM_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "AnalysisRecords.h"
#include "CScanner.h"

// The preview as film-area recognition sees it. The three reference lengths
// are always 22, 18 and 34 mm (smallest film area, shortest frame, longest
// frame).
struct FILM_DATA {
    long lWidth;           // pixels
    long lHeight;          // rows
    long lBytesPerRow;     // stride of the pixel buffer
    long lResolution;      // dots per inch
    long lRefLength1;      // 22 mm
    long lRefLength2;      // 18 mm
    long lRefLength3;      // 34 mm
    uint16_t wPixelLayout; // 0 R,G,B; 1 B,G,R; 2 four bytes with R,G,B in bytes 1..3
    uint16_t wPositiveFlag;  // in: positive film expected; out: kind 3 found
    uint16_t wTpuAreaClass;  // size class of the transparency-unit area; 0 and 1 large
    uint16_t wReserved;
    long lReserved;
};
static_assert(sizeof(FILM_DATA) == 72);
static_assert(offsetof(FILM_DATA, lHeight) == 8);
static_assert(offsetof(FILM_DATA, lBytesPerRow) == 16);
static_assert(offsetof(FILM_DATA, lResolution) == 24);
static_assert(offsetof(FILM_DATA, lRefLength1) == 32);
static_assert(offsetof(FILM_DATA, lRefLength2) == 40);
static_assert(offsetof(FILM_DATA, lRefLength3) == 48);
static_assert(offsetof(FILM_DATA, wPixelLayout) == 56);
static_assert(offsetof(FILM_DATA, wPositiveFlag) == 58);
static_assert(offsetof(FILM_DATA, wTpuAreaClass) == 60);
static_assert(offsetof(FILM_DATA, lReserved) == 64);

// The result of every film analysis. 6 and 8 stay inside the subsystem: the
// typical standard turns 6 into holder 2, and 8 sends DoFAR down the
// classic path.
typedef uint16_t FAR_RESULT;
enum : FAR_RESULT {
    FAR_SUCCESS = 0,
    FAR_NO_SUCH_RESULT = 1,  // no such result list or frame
    FAR_NO_MEMORY = 2,
    FAR_NOT_FOUND = 3,       // no film, no frame
    FAR_BAD_PARAMETER = 5,   // item missing, holder refuses the operation, no windows
    FAR_WINDOW_MISMATCH = 6, // windows found do not fit the recognised holder
    FAR_NO_TYPICAL = 8,      // no typical standard applies to this preview
};

// One result list; the array is malloc'ed and owned by the CFAR object.
struct FAR_LIST {
    long lCount;
    LOCATION_DATA *pData;
};

// One run of bright holder-hole pixels in a row of the level image.
struct HOLE_DATA {
    long lFirstX;  // the dark pixel just before the bright run
    long lLastX;   // the dark pixel just after it
    long lRow;     // -1: no hole
};
static_assert(sizeof(HOLE_DATA) == 24);
static_assert(offsetof(HOLE_DATA, lLastX) == 8);
static_assert(offsetof(HOLE_DATA, lRow) == 16);

enum : long { FAR_HOLE_SLOTS = 10 };

static_assert(offsetof(HOLDER_PRESET_INFO, lRows) == 24);
static_assert(offsetof(HOLDER_PRESET_INFO, lHoleOffset) == 64);
static_assert(offsetof(HOLDER_PRESET_INFO, lMarginRight) == 96);

// One strip that the classic frame analysis has processed (nine words).
struct WIN_INFO {
    long lWidth;        // columns of the strip's deskewed analysis image
    long lHeight;       // rows of it
    double dAngle;      // skew of the frames inside the strip, radians
    long lUnused;       // word 3, never set
    long lOffsetX;      // shift of a rotated column back into the strip image (0 or negative)
    long lOffsetY;      // shift of a rotated row (0 or negative)
    uint16_t sFrameCount;  // frames of this strip in the frame-rectangle array
    uint8_t reserved_[6];
    long lCenter;       // row on which the strip's frames are centred
    long lStripIndex;   // index of the strip in StripList
};
static_assert(sizeof(WIN_INFO) == 72);
static_assert(offsetof(WIN_INFO, dAngle) == 16);
static_assert(offsetof(WIN_INFO, lOffsetX) == 32);
static_assert(offsetof(WIN_INFO, lOffsetY) == 40);
static_assert(offsetof(WIN_INFO, sFrameCount) == 48);
static_assert(offsetof(WIN_INFO, lCenter) == 56);
static_assert(offsetof(WIN_INFO, lStripIndex) == 64);

// Ranges of positions along a strip; the three arrays always hold lCount
// elements, grow one at a time with realloc and are freed by the owner.
struct SLIT_DATA {
    long *plStart;
    long *plEnd;
    long *plWidth;  // end minus start
    long lCount;
};
static_assert(sizeof(SLIT_DATA) == 32);
static_assert(offsetof(SLIT_DATA, plEnd) == 8);
static_assert(offsetof(SLIT_DATA, plWidth) == 16);
static_assert(offsetof(SLIT_DATA, lCount) == 24);

// The gap between two neighbouring frames of a strip piece, with the
// candidates for its exact position tiling the search area left to right.
struct SLIT_AREA_INFO {
    long lCandidates;         // N = ceiling(px(10 mm) / lStep)
    long lStep;               // candidate width in pixels
    long lChosen;             // candidate taken as the gap; -1 until chosen
    long lEdgeLevel;          // extreme shade level in the chosen candidate
    MYRECT rcArea;            // search area in the strip image, inclusive
    MYRECT *pCandidateRect;   // N rectangles (malloc)
    double *pCandidateShade;  // N mean shades (malloc), -1.0 at first
    double dLeftShade;        // zone left of the chosen candidate
    double dRightShade;       // zone right of it
};
static_assert(sizeof(SLIT_AREA_INFO) == 96);
static_assert(offsetof(SLIT_AREA_INFO, rcArea) == 32);
static_assert(offsetof(SLIT_AREA_INFO, pCandidateRect) == 64);
static_assert(offsetof(SLIT_AREA_INFO, pCandidateShade) == 72);
static_assert(offsetof(SLIT_AREA_INFO, dLeftShade) == 80);
static_assert(offsetof(SLIT_AREA_INFO, dRightShade) == 88);

// A frame's extent across the strip in pixels; the last three are never
// read. Filled with all-ones bytes before use.
struct FRAMESEP_SIZE {
    double dMin;
    double dNominal;
    double dMax;
    double dUnused[3];
};
static_assert(sizeof(FRAMESEP_SIZE) == 48);
static_assert(offsetof(FRAMESEP_SIZE, dNominal) == 8);
static_assert(offsetof(FRAMESEP_SIZE, dMax) == 16);

// The first and the last value of an inclusive span (a level range).
struct LENGTH {
    long lFirst;
    long lLast;
};
static_assert(sizeof(LENGTH) == 16);
static_assert(offsetof(LENGTH, lLast) == 8);

// One labelled region; bounds are inclusive. A negative count takes the
// region out of further analysis (the count is negated, never cleared).
// Region k carries the value k + 2 in its label image.
struct LABEL_AREA {
    long lTop;
    long lBottom;
    long lLeft;
    long lRight;
    long lWidth;
    long lHeight;
    long lCount;
};
static_assert(sizeof(LABEL_AREA) == 56);
static_assert(offsetof(LABEL_AREA, lWidth) == 32);
static_assert(offsetof(LABEL_AREA, lCount) == 48);

#endif
