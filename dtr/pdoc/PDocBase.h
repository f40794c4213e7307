// PDocBase.h - the base of the page-processing workers: it reduces a page to
// an analysis image of about 50 dpi, derives grey, two-value, shade and
// chroma images from it, and labels connected areas.
//
// Entry points: SetAnalysisData, SetAnalysisData2, SetAnalysisData3,
// GetEffectiveAreaH, CalPaddingByte, SetSkipByte, GetFilter, MakeGrayData,
// MakeShadeData, MakeHSVDataS, MakeTwoValueData, MakeTwoValueDataForBH,
// MakeTwoValueRectDataForBH, MakeTwoValueDataForBPS,
// CorrectTwoValueDataForCustom, SetGrayValueThreshold,
// SetGrayValueThresholdBH, DoAreaLabeling, ResetAreaRect,
// RemoveSmallLabelArea.
//
// Every buffer is a GlobalAlloc block owned by the worker, zero-filled
// unless each of its bytes is written before it is read.
// Methods that take a width and height trust them to describe the worker's
// own buffers; the page image is checked against its own record.
#ifndef KV_DTR_PDOC_PDOCBASE_H
#define KV_DTR_PDOC_PDOCBASE_H

#include "PDocMgr.h"
#include "TwkqRecords.h"

// One labelled area; rows and columns inclusive.
struct AREA_RECT {
    long lTop;
    long lBottom;
    long lLeft;
    long lRight;
    long lWidth;
    long lHeight;
    long lCount;
};
static_assert(sizeof(AREA_RECT) == 56);

class KV_DTR_INTERNAL CPDocBase {
public:
    CPDocBase();
    virtual ~CPDocBase();
    CPDocBase(const CPDocBase &) = delete;
    CPDocBase &operator=(const CPDocBase &) = delete;

    // Reductions to the analysis image.
    IPCError SetAnalysisData(PREVIEW_DATA *page, bool colour, bool effectiveHeight);
    IPCError SetAnalysisData2(PREVIEW_DATA *page, bool colour, short filterKind);
    IPCError SetAnalysisData3(PREVIEW_DATA *page, bool colour);
    IPCError GetEffectiveAreaH(PREVIEW_DATA *page, bool colour, long &height);
    static long CalPaddingByte(long bytes);
    void SetSkipByte(uint16_t dataType);
    static void GetFilter(short kind, double weights[9]);

    // Derived images.
    IPCError MakeGrayData(long w, long h, long bytesPerLine, const unsigned char *src, unsigned char *dst, bool colour);
    IPCError MakeShadeData(long w, long h, long left, long top, long right, long bottom, long bytesPerLine,
                           const unsigned char *src, unsigned char *dst, bool colour);
    IPCError MakeHSVDataS(long w, long h, long bytesPerLine, const unsigned char *src, unsigned short *dst);
    IPCError MakeTwoValueData(long w, long h, const unsigned char *grey, long *out);
    IPCError MakeTwoValueDataForBH(long w, long h, const unsigned char *grey, long *out);
    IPCError MakeTwoValueRectDataForBH(const MYRECT *rect, long w, long h, const unsigned char *grey, long *out);
    IPCError MakeTwoValueDataForBPS(long w, long h, long left, long top, long right, long bottom,
                                    const unsigned char *grey, long *out);
    IPCError CorrectTwoValueDataForCustom(long w, long h, long *image, bool colour, const GRAY_BG_INFO *info);

    // Background band.
    void SetGrayValueThreshold(unsigned long base);
    void SetGrayValueThresholdBH(int kind, unsigned long base);

    // Connected areas.
    IPCError DoAreaLabeling(long w, long h, long *image);
    IPCError ResetAreaRect(long w, long h, long *image, long label, long newLabel);
    IPCError RemoveSmallLabelArea(bool flag);

    // Buffer helpers for the workers: a fresh zero-filled block of
    // count x size bytes, or null when the size is impossible or memory is
    // out; and the release of one block.
    static void *AllocWork(long count, long size);
    // The same without the zero fill, for a block whose every byte is
    // written before it is read.
    static void *AllocWorkUnfilled(long count, long size);
    static void FreeWork(void *&block);
    // Millimetres to pixels at a resolution, rounded.
    static long MmToPixel(double mm, long dpi);

    unsigned char *m_pImage;
    long m_lWidth;
    long m_lHeight;
    long m_lBytePerLine;
    long m_lResolution;
    uint16_t m_nDataType;
    unsigned char *m_pGray;
    unsigned char *m_pShade;
    unsigned short *m_pChroma;
    long *m_pTwoValue;
    double m_dScale;
    uint16_t m_nSkipR;
    uint16_t m_nSkipG;
    uint16_t m_nSkipB;
    unsigned long m_ulGrayLow;
    unsigned long m_ulGrayHigh;
    long m_lAreaNum;
    AREA_RECT *m_pAreaRect;

protected:
    // Checks a page record and fixes the analysis size for a reduction;
    // returns 5 when the page cannot be read as described.
    IPCError PrepareReduction(const PREVIEW_DATA *page, long height, bool threeBytes, bool colour);
};

#endif
