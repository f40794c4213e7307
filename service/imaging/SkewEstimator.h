// SkewEstimator.h - the service's skew estimator: a work area of movable
// blocks holding a black-and-white work image and a segment table, and the
// estimate of a page's skew in tenths of a degree (clockwise as seen on the
// page positive: lines that fall to the right).
//
// Entry points: create_work_area, binarise_into_work_area,
//   set_analysis_window, work_area_image, estimate_skew, free_work_area;
//   ProgressReport and the module globals (C names, exported by kvdip).
#ifndef KV_SERVICE_IMAGING_SKEW_ESTIMATOR_H
#define KV_SERVICE_IMAGING_SKEW_ESTIMATOR_H

#include <cstddef>
#include <cstdint>

#include "windows.h"

// The handles the work area block holds, in order.
struct SkewWorkArea {
    HGLOBAL hParameters;   // kSkewParameterBytes
    HGLOBAL hImageRecord;  // SkewImageRecord
    HGLOBAL hSegments;     // kSkewSegmentCapacity entries of 8 words
    HGLOBAL hScratch;      // kSkewScratchBytes, becomes hOcrWork
    HGLOBAL hScratch2;     // kSkewScratch2Bytes, becomes hOcrWork2
};

// The black-and-white work image: one bit a pixel, set = black, most
// significant bit first, lines top-down.
struct SkewImageRecord {
    HGLOBAL hBits;
    WORD wStride;  // ((width + 15) >> 3) & ~1
    WORD wWidth;
    WORD wHeight;
    WORD wPad;
    DWORD dwBufferSize;
    WORD wxResolution;
    WORD wyResolution;
    HGLOBAL hSource;  // the bitmap a grey or colour image was made from
    WORD wKind;       // 1 black and white, 3 grey or colour
    WORD wFlags[3];
};

static_assert(sizeof(SkewWorkArea) == 40);
static_assert(sizeof(SkewImageRecord) == 40);
static_assert(offsetof(SkewImageRecord, dwBufferSize) == 16);
static_assert(offsetof(SkewImageRecord, hSource) == 24);
static_assert(offsetof(SkewImageRecord, wKind) == 32);

constexpr size_t kSkewParameterBytes = 1256;
constexpr uint16_t kSkewSegmentCapacity = 60000;
constexpr size_t kSkewScratchBytes = 65536;
constexpr size_t kSkewScratch2Bytes = 524288;

// The estimate when the segments gave none.
constexpr int16_t kNoSkewEstimate = 3600;
constexpr int kSkewOutOfMemory = 101;

bool create_work_area(HGLOBAL *work_area, int *error);
// Makes the work image from a 1-, 4-, 8- or 24-bit bitmap; false for any
// other depth, a bitmap whose header does not fit its block, a width or
// height beyond 65535, or when memory runs out.
bool binarise_into_work_area(HGLOBAL bitmap, HGLOBAL work_area);
// The analysis window (inclusive pixel bounds) in the parameters.
void set_analysis_window(HGLOBAL work_area, WORD left, WORD right, WORD top, WORD bottom);
// A copy of the work image's record (zeroed when there is none).
SkewImageRecord work_area_image(HGLOBAL work_area);
bool estimate_skew(HGLOBAL work_area, int16_t *tenths, HWND window, int *error);
void free_work_area(HGLOBAL work_area);

extern "C" {
void ProgressReport(int percent);

extern BYTE prmdata[kSkewParameterBytes];
extern HGLOBAL hOcrWork;
extern HGLOBAL hOcrWork2;
extern HWND hwndAppInf;
extern HGLOBAL hCommon;
extern WORD wxResolution;
extern WORD wyResolution;
extern WORD wCurStatusRate;
extern double vsin;
extern double vcos;
extern int nxOffset;
extern int nyOffset;
extern WORD wxSgmStart;
extern WORD wxSgmEnd;
extern WORD wySgmStart;
extern WORD wySgmEnd;
}

#endif
