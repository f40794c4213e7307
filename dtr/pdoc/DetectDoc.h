// DetectDoc.h - the document-location worker: finds the document on one
// scanned page (its bounding box, skew angle and upright size), for the
// front side of a sheet, or for the back side from the front's location.
//
// Entry point: CDetectDoc::GetLocationData. The steps it runs are public
// methods under their own names, so that each can be checked on its own.
#ifndef KV_DTR_PDOC_DETECTDOC_H
#define KV_DTR_PDOC_DETECTDOC_H

#include "PDocBase.h"

class KV_DTR_INTERNAL CDetectDoc : public CPDocBase {
public:
    CDetectDoc();
    ~CDetectDoc() override = default;

    IPCError GetLocationData(PREVIEW_DATA *page, LOCATION_DATA *loc, unsigned long modelId, const GRAY_BG_INFO *grey,
                             bool colour, bool csMode, bool frontSide);

    // Front data of a back-side request.
    struct FrontData {
        double dAngle;
        long lWidth;
        long lHeight;
        long lRectWidth;
        long lRectHeight;
    };

    void GetFrontSideData(const LOCATION_DATA &loc, FrontData &front) const;
    IPCError CorrectTwoValueDataForCS();
    bool IsCsBorderFound(long rows) const;
    IPCError AnalysisDocumentArea(LOCATION_DATA *loc, const FrontData &front, const PREVIEW_DATA *page);
    void GetRctPosition(MYRECT &rect);

    // Skew search.
    IPCError DoFindSkewAngle(const MYRECT &rect, double &angle);
    long GetPosiForSkew(const MYRECT &rect, POINT32 *points, long capacity, long &end1, long &end2) const;
    void GetPortSamplingData(const MYRECT &rect, long step, POINT32 *points, long capacity, long &end1, long &end2) const;
    void GetLandSamplingData(const MYRECT &rect, long step, POINT32 *points, long capacity, long &end1, long &end2) const;
    void MakeSkewHist(const POINT32 *points, long begin, long end, long *hist) const;
    double CalAngleFromTwoPoints(const POINT32 &p1, const POINT32 &p2) const;
    void GetCandidateAngle(const long *hist, double *candidates) const;
    void SelectSkewAngle(const MYRECT &rect, double *candidates, double &angle) const;
    double RotationRctAreaSize(const MYRECT &rect, double &candidate) const;
    double FittingAreaSize(const MYRECT &rect, double a) const;

    // Rectangle of the document.
    IPCError SetSkewAreaInfo(const MYRECT &rect, double a, LOCATION_DATA *loc);
    void CorrectRotationPosition(const long *projX, const long *projY, long M, MYMARGINRECT &extent) const;
    void EvaluateAreaInformation(LOCATION_DATA *loc) const;

    // Shadow at the leading edge.
    IPCError RemovalShadow(double a, MYMARGINRECT &extent, const MYRECT &box, LOCATION_DATA *loc);
    void MakeRotationImage(double a, const MYMARGINRECT &extent, const LOCATION_DATA *loc, unsigned char *strip,
                           long sw, long sh) const;
    long GetRemovalShadePosition(const unsigned char *strip, long sw, long sh) const;
    void CorrectRemovalShadowPosition(double a, long d, const MYMARGINRECT &extent, const MYRECT &box,
                                      LOCATION_DATA *loc) const;

    // Back to the page.
    void ChangeOutLocationData(LOCATION_DATA *loc) const;
    void SetMarginToAreaInfo(LOCATION_DATA *loc, const PREVIEW_DATA *page) const;
    void CorrectLocationSize(LOCATION_DATA *loc, long W, long H) const;
    void SetBackSideLocation(LOCATION_DATA *loc, const FrontData &front) const;
    void GetBackSideLocation(const LOCATION_DATA &found, const FrontData &front, LOCATION_DATA *out) const;

    bool m_bFrontSide;
    double m_dMaxAngle;
    double m_dAngleStep;
    long m_lNoDocument;

    static constexpr double kEmptyCandidate = 57.3;
    static constexpr int kCandidates = 20;
};

#endif
