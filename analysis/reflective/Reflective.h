// Reflective.h - the whole surface of the reflective-preview detectors: the
// data every detector holds, the operations its generations share, and the
// first-generation detector CImgDetect.
//
// CImgDetectBase<Derived> holds the fields and the shared operations. A
// shared operation that uses another operation a generation answers in its
// own way calls it through self(), so each detector runs its own version
// without a virtual call (the detectors have no virtual functions). The
// operations are defined one stage a file and instantiated for each
// detector in its own source file:
//
//   ImgDetectSetup.inl     set-up, setters, getters, result read-out
//   GreyImages.inl         grey, saturation and binary images
//   SkewRectangles.inl     skew angle and rotated rectangles of areas
//   AreaLabels.inl         area labelling and area types
//   AutoLocation.inl       auto-location, black mat, margins
//   ColourType.inl         colour type of an area
//   MultiPhoto.inl         multi-photo mode: one standard-size photo
//   PhotoOutline.inl       outline tracing tools of the photo refinement
//   CImgDetect.cpp         CImgDetect's own drivers, page type and photo
//                          refinement
//   CImgDetect2.h          the second-generation detector CImgDetect2
//
// Entry points: CImgDetect (constructors, GetImageType, GetMPFInfo,
// GetImageLocation, GetImageColor, DoAutoLocation, DoAutoPhotoLocation,
// DoMPFLocation, IsBlackMat, MarginPlus, the setters and getters).
//
// Every operation reads the caller's preview only through the geometry in
// m_DetectData, after PreviewUsable() has accepted it; a preview it refuses
// gets IPC_BAD_PARAMETER. Work images have width x height elements with the
// preview width as stride.
#ifndef KV_ANALYSIS_REFLECTIVE_REFLECTIVE_H
#define KV_ANALYSIS_REFLECTIVE_REFLECTIVE_H

#include <cstdint>

#include "AnalysisRecords.h"

// One labelled area: inclusive bounds, size and pixel count. The record of
// label L is element L - 2 of the detector's area table.
struct AREA_INFO {
    long lTop;
    long lBottom;
    long lLeft;
    long lRight;
    long lWidth;
    long lHeight;
    long lCount;
};
static_assert(sizeof(AREA_INFO) == 7 * 8);

// A border zone or band in pixels: width (whole pixels) and grey threshold.
struct TIP_ZONE {
    double dWidth;
    uint8_t byThreshold;
};

// Area types of m_plabInfo.
enum : short {
    AREA_PHOTO = 1,
    AREA_DRAWING = 2,
    AREA_TEXT = 4,
    AREA_SPARSE = 5,
    AREA_LINE = 6,
    AREA_NOISE = 7,
};

template <class Derived>
class CImgDetectBase {
public:
    CImgDetectBase(const CImgDetectBase &) = delete;
    CImgDetectBase &operator=(const CImgDetectBase &) = delete;

    // --- set-up, setters and getters (ImgDetectSetup.inl)
    void InitImgDetect(DETECT_DATA *data, TIP_THRE zones, TIP_THRE *outer);
    void SettwoThreshold(short threshold) { m_stwoThreshold = threshold; }
    void SetsatThreshold(double threshold) { m_dsatThreshold = threshold; }
    void SetDrawVal(long value) { m_lDrawVal = value; }
    void SetLineVal(long value) { m_lLineVal = value; }
    int GetThreshFlag() const { return m_nThreshFlag; }
    long GetAreaNumber(short type) const;
    long *GetlabDataPointer(long *size) const;
    short *GetlabInfoPointer(long *size) const;
    int GetMinusDetectSuccess(short index, int *) const;
    long GetBytePerPixel() const { return m_DetectData.wPixelOrder == 2 ? 4 : 3; }
    uint8_t GetRedValue(long offset) const;
    uint8_t GetGreenValue(long offset) const;
    uint8_t GetBlueValue(long offset) const;
    static long mmtoPixel(double mm, long dpi);
    long GetImgRotation() const;

    IPCError GetMPFInfo(IMGTYPE_DATA *t);
    IPCError GetImageLocation(short index, LOCATION_DATA *out) const;
    IPCError GetImageColor(IMGTYPE_DATA *t);
    IPCError DoMPFLocation(MYRECT *rect, long orientation);
    IPCError AnalysMPF(long orientation);
    IPCError GetMPFImgType(short *pageType);
    // --- the rest of the multi-photo mode (MultiPhoto.inl)
    IPCError MakeMPFData(long orientation);
    short CompareMPFSize(long *top, long *bottom, long *left, long *right, long *rows, long *columns);
    short CertainMPFSize(long *edge, long *profile, long n, long limit);
    short ReviseMPFSize(long *top, long *bottom, long *left, long *right, short kind);
    short AnalysisAreaTypeMPF();

    // --- grey, saturation and binary images (GreyImages.inl)
    IPCError TransGrayData();
    uint8_t TransShadeValue(long offset) const;
    IPCError TransHSVData();
    static int MakeLUTForJudgeSat(unsigned char *lut);
    IPCError SetAutoThreshold();
    IPCError TransTwoValueData(DPOSITION *window, long orientation, long inverse);
    IPCError TransTwoValueDataByBlock();
    bool Trans(long y, long x, const float *kernel) const;
    bool CheckBW(long centre, long topLeft, const float *kernel, long bytesPerPixel) const;

    // --- skew angle and rotated rectangles (SkewRectangles.inl)
    IPCError MakeBlockImage(MYRECT rect, long label, long blockSize);
    double FittingRoughAreaSize(double angle, double *width, double *height) const;
    double FittingAreaSize(MYRECT rect, long label, double angle, double *width, double *height) const;
    IPCError FindSkewAngle(LOCATION_DATA *location, MYRECT rect, long label);
    IPCError SetSkewAreaInformation(LOCATION_DATA *location, MYRECT rect, long label, double angle);
    void EvaluateAreaInformation(LOCATION_DATA *location) const;
    static double GetRotationX(double x, double y, double angle);
    static double GetRotationY(double x, double y, double angle);
    IPCError FindSkewAngleText(LOCATION_DATA *location, MYRECT rect);
    IPCError GlobalPPfunc(double *angle, short *direction);
    IPCError LocalPPfunc(MYRECT rect, double *angle, short *direction);

    // --- area labelling and area types (AreaLabels.inl)
    IPCError DoAreaLabeling();
    IPCError AnalysisAreaType();
    void ResetAreaRect(long label, long newLabel);
    int AnalysisNoiseArea(long label);
    void CorrectAreaLabel(long label);
    void CorrectSkewedAreaLabel(LOCATION_DATA location, long label);
    static bool IsAreaOverlap(MYRECT a, MYRECT b);
    static bool AreaInclude(MYRECT a, MYRECT b);

    // --- auto-location, black mat and margins (AutoLocation.inl)
    IPCError DoAutoLocation(MYRECT *rect);
    IPCError DoAutoPhotoLocation(MYRECT *rect, long orientation, DPOSITION *window, long, long inverse);
    bool DustOff(long width, long height, MYRECT *rect, long x, long y, long side, long *labels, long dpi) const;
    bool BlackPercentage(long width, long height, MYRECT area, long *) const;
    long IsBlackMat(long side) const;
    IPCError MarginPlus(LOCATION_DATA *location, long margin) const;

    // --- photo outline tools (PhotoOutline.inl)
    static long DecideLocation(long w, long h, long x, long y);
    static int CheckAroundPixels(const unsigned char *b, long w, long h, long x, long y, int n);
    static void ConnectTipEdge(unsigned char *b, long w, long h, const int *borders);
    static int Fill(unsigned char *b, long value, long newValue, long x, long y, long w, long h);
    static long RemoveSmallArea(unsigned char *b, long w, long h);
    int ReEdgeDetect(unsigned char *b, long w, long h, long margin, LOCATION_DATA *location);

    // --- colour type (ColourType.inl)
    IPCError AnalysColorType(LOCATION_DATA location, short *colour, short kind);
    IPCError AnalysisFilmColor(LOCATION_DATA location, short *colour, short kind);
    IPCError AnalysisFilmColorForCIS(LOCATION_DATA location, short *colour, short kind);
    void GetSatList(long *histogram, long &count, LOCATION_DATA location, short kind, const double *saturation) const;
    static bool CheckLowSatImage(const long *histogram, long count, long &low);
    void ColorFilterForCIS(double *out) const;
    static void GetMinMaxValue(double &min, double &max, double a, double b, double c);

    // --- the steps a generation answers in its own way, called through
    // self(): the binarisation of the whole preview that labelling and
    // auto-location fall back on when no label image exists, and the colour
    // type of an area whose saturation is low everywhere (0 or 1).
    IPCError BinariseWholePreview() { return TransTwoValueData(nullptr, 1, 0); }
    short LowSatColour(const long *histogram, long count, long low) const;

    // --- the preview check every preview-reading step starts with
    bool PreviewUsable() const;
    long ImageWidth() const { return m_DetectData.lWidth; }
    long ImageHeight() const { return m_DetectData.lHeight; }
    // Number of elements in m_pLocation.
    long LocationCount() const { return m_lLocationNum; }

    // Fields, in the detectors' order.
    long m_lPhotoPercent;
    long m_lEdgeThreshold;
    long m_lSkewParam;
    double m_dDensity;
    double m_dFraction1;
    double m_dFraction2;
    uint8_t m_bEdgeDetect;
    long m_lModel;
    DETECT_DATA m_DetectData;
    long *m_plabData;
    long *m_plDarkOrEdge;
    long *m_plEdge;
    short *m_plabInfo;
    long m_lTextCount;
    long m_lPhotoCount;
    long m_lDrawCount;
    long m_lSparseCount;
    int m_nThreshFlag;
    int m_nNoSkew;
    int m_nInverseEdge;
    LOCATION_DATA m_InverseLocation;
    uint8_t m_byInverseThreshold;
    short m_stwoThreshold;
    double m_dsatThreshold;
    TIP_ZONE m_TipZone[4];     // top, bottom, left, right
    TIP_ZONE m_TipZoneOut[4];  // outer bands, same order
    short m_sDustSize;
    short m_sMinAreaWidth;
    short m_sMinAreaHeight;
    double *m_pdSaturation;
    uint8_t *m_pbyGray;
    AREA_INFO *m_pAreaInfo;
    long m_lAreaNum;
    long m_lDrawVal;
    long m_lLineVal;
    long m_lTextPixels;
    long m_lPhotoPixels;
    long m_lDrawPixels;
    long m_lSparsePixels;
    float m_fEdgeMatrix[9];
    LOCATION_DATA *m_pLocation;
    int *m_pnBlock;
    short m_sBlockWidth;
    short m_sBlockHeight;
    short m_sMPFFound;
    long m_lMPFLongSide;
    long m_lMode;
    // Elements of m_pLocation, so that read-out and growth stay inside it.
    long m_lLocationNum;

protected:
    CImgDetectBase(DETECT_DATA *data, TIP_THRE zones, long model, long mode, TIP_THRE *outer);
    CImgDetectBase(DETECT_DATA *data, TIP_THRE zones);
    ~CImgDetectBase();

    Derived &self() { return static_cast<Derived &>(*this); }
    const Derived &self() const { return static_cast<const Derived &>(*this); }

    // Helpers of the stages.
    long PixelCount() const { return m_DetectData.lWidth * m_DetectData.lHeight; }
    IPCError AllocLongImage(long *&image);
    IPCError LabelConnectedAreas();
    IPCError AppendLocation(long label, long *index);
    AREA_INFO *AreaOf(long label) const;

    // Where the border zones, bands and the erase area of one binarisation
    // lie, in whole pixels of the preview (ends exclusive, starts inclusive).
    struct ZoneLimits {
        bool bTop;  // false for the models that ignore the top zone
        long lTopZoneEnd, lTopBandEnd, lBottomZoneStart, lBottomBandStart;
        long lLeftZoneEnd, lLeftBandEnd, lRightZoneStart, lRightBandStart;
        uint8_t byZone[4];  // top, bottom, left, right
        uint8_t byBand[4];
        bool bErase;
        long lEraseTop, lEraseBottom, lEraseLeft, lEraseRight;  // inclusive
        long lEraseThreshold;
        float fEraseKernel[9];
    };
    ZoneLimits MakeZoneLimits(const DPOSITION *window, long orientation) const;
    template <class BaseOf>
    IPCError Binarise(const ZoneLimits &zones, BaseOf baseOf, long inverse);
};

class CImgDetect : public CImgDetectBase<CImgDetect> {
public:
    CImgDetect(DETECT_DATA *data, TIP_THRE zones, long model, long mode, TIP_THRE *outer)
        : CImgDetectBase(data, zones, model, mode, outer) {}
    CImgDetect(DETECT_DATA *data, TIP_THRE zones) : CImgDetectBase(data, zones) {}

    // Drivers and page-type steps of the first generation (CImgDetect.cpp).
    IPCError GetImageType(IMGTYPE_DATA *t);
    IPCError AnalysisImageType(short *pageType);
    IPCError EdgeInverseDetection(LOCATION_DATA *location, int &accepted);

private:
    IPCError DocumentArea(short provisional, short *pageType);
    IPCError PhotoAreas();
};

extern template class CImgDetectBase<CImgDetect>;

#endif
