// CImgDetect2.h - the second-generation reflective-preview detector, which
// the newer models (the two document scanners among them) use: one grey
// threshold per pixel lowered in the border zones, outer bands and erase
// area; a simpler page type with the location work as a second step; and
// photos found on a local-dispersion image whose outlines are traced with a
// Hough transform.
//
// Entry points: CImgDetect2 (constructors, GetImageType2,
// AnalysisImageType2, AnalysisImageArea, AnalysisDocArea, TransTwoValueData2,
// SetAreaThreshold, GetThreshold, SetEraseInfo, AnalysisPhotoArea and the
// photo-search steps, every shared operation of Reflective.h), Compare.
//
// Source files: CImgDetect2.cpp (the shared stages instantiated for it,
// binarisation, page type, document area), PhotoSearch2.cpp (dispersion,
// median, outline images and the second labelling), HoughLines2.cpp (the
// outline window, its Hough sides and corners, the rectangle from them).
#ifndef KV_ANALYSIS_REFLECTIVE_CIMGDETECT2_H
#define KV_ANALYSIS_REFLECTIVE_CIMGDETECT2_H

#include "Reflective.h"

class CImgDetect2 : public CImgDetectBase<CImgDetect2> {
public:
    CImgDetect2(DETECT_DATA *data, TIP_THRE zones, long model, long mode, TIP_THRE *outer)
        : CImgDetectBase(data, zones, model, mode, outer) {}
    CImgDetect2(DETECT_DATA *data, TIP_THRE zones) : CImgDetectBase(data, zones) {}

    // --- drivers, page type, document area (CImgDetect2.cpp)
    IPCError GetImageType2(IMGTYPE_DATA *t);
    IPCError AnalysisImageType2(short *pageType);
    IPCError AnalysisImageArea(short pageType, short *count);
    IPCError AnalysisDocArea(short pageType);

    // --- per-pixel binarisation (CImgDetect2.cpp). Rectangles are four
    // longs: left, top, right, bottom.
    IPCError TransTwoValueData2(unsigned char *grey, long *out, DPOSITION *window, long orientation, long mode);
    void SetAreaThreshold(DPOSITION *window, long orientation, long *inner, long *outer) const;
    void GetThreshold(long *threshold, const long *inner, const long *outer, long eraseThreshold,
                      const long *eraseRect, bool erase, long y, long x) const;
    void SetEraseInfo(DPOSITION *window, long orientation, const ERASE_INFO *info, long *threshold,
                      long *rect) const;

    // The hooks the shared stages call through self().
    IPCError BinariseWholePreview();
    short LowSatColour(const long *histogram, long count, long low) const;

    // --- photo search (PhotoSearch2.cpp)
    IPCError AnalysisPhotoArea();
    IPCError TransDespersionData(unsigned char *grey, long *out, long window, long step, long margin);
    IPCError TransPluseData(long *out, long *in) const;
    IPCError TransMedianSmoothData(unsigned char *in, unsigned char *out, long size) const;
    IPCError TransEdgeData(long *in, unsigned char *smooth, long *out, long size) const;
    bool CheckEdge(unsigned char *image, long size, long y, long x) const;
    IPCError AnalysisDespEdgeData(long margin);
    IPCError EdgeInverseDetection2(LOCATION_DATA *location, long margin, bool &accepted);

    // --- outline window and Hough sides (HoughLines2.cpp)
    IPCError MakeClipData(unsigned char *window, long *labels, long *edges, LOCATION_DATA *location, long W, long H,
                          long border) const;
    void CorrectTipArea(LOCATION_DATA *location, long *corrections, long margin) const;
    IPCError WriteHoughLine(unsigned char *window, long W, long H, LOCATION_DATA *location, long *corrections,
                            POINT32 *corners, long margin, long border) const;
    static void DecideCrossPosition(const long *corners, long *left, long *top, long *right, long *bottom, long W,
                                    long H);
    static void MakeHoughDataToLocData(POINT32 *corners, long *angles, long *distances, LOCATION_DATA *location,
                                       bool upright, long angleCount, long W, long H);
    static bool CheckPoint(long W, long H, const POINT32 *corners);
    IPCError MakeFillDataToLocData(LOCATION_DATA *location, unsigned char *window, long W, long H);

private:
    IPCError GrowLocationsTo(long n);
};

// Orders two longs for qsort, ascending.
int Compare(const void *a, const void *b);

extern template class CImgDetectBase<CImgDetect2>;

#endif
