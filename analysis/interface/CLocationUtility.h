// CLocationUtility.h - margins in millimetres applied to a possibly rotated
// location so that the result stays on the scanned image.
//
// Entry points: CLocationUtility::SetMarginSize (IPC_SetMargin's work),
// SetMargin, LocationToRectangle, CheckOutOfPaper, FitSize, GetEquation,
// GetCrossPoint, GetDistance; MarginPlus (IPC_MarginPlus's work).
#ifndef KV_ANALYSIS_INTERFACE_CLOCATION_UTILITY_H
#define KV_ANALYSIS_INTERFACE_CLOCATION_UTILITY_H

#include "AnalysisRecords.h"

struct T_DPoint {
    double x;
    double y;
};

// Corners P0 to P3 of a location (see LocationToRectangle).
struct T_D4Rect {
    T_DPoint P[4];
};

// The line c*y = a*x + b; a vertical line x = k is {1, -k, 0}.
struct T_EQUATION {
    double a;
    double b;
    double c;
};

struct T_PAPER_OUT {
    uint8_t bOut;
    uint8_t bLeft;
    uint8_t bTop;
    uint8_t bRight;
    uint8_t bBottom;
};
static_assert(sizeof(T_PAPER_OUT) == 5);

class CLocationUtility {
public:
    CLocationUtility() = default;
    virtual ~CLocationUtility() = default;

    IPCError SetMarginSize(LOCATION_DATA *loc, const MYMARGINRECT *margins, MYMARGINRECT *effective, long dpi,
                           long width, long height, bool clip);

    void SetMargin(LOCATION_DATA *loc, const MYMARGINRECT *margins, bool clip) const;
    static void LocationToRectangle(T_D4Rect *out, const LOCATION_DATA *loc);
    void CheckOutOfPaper(T_PAPER_OUT *out, const T_D4Rect *corners) const;
    void FitSize(T_DPoint *cross, double *first, double *second, const T_D4Rect *corners, T_DPoint grown,
                 T_EQUATION edge) const;

    static T_EQUATION GetEquation(T_DPoint p, T_DPoint q);
    static T_EQUATION GetEquation(double slope, double c, T_DPoint p);
    static bool GetCrossPoint(T_DPoint *out, T_EQUATION first, T_EQUATION second);
    static double GetDistance(T_DPoint p, T_DPoint q);

    long m_lDpi = 0;
    long m_lWidth = 0;
    long m_lHeight = 0;
    long m_lRoundUp = 0;
    long m_lDirection = 0;  // 0 upright, 1 angle > 0, 2 angle < 0

private:
    double MmToPixels(double mm) const;
    double PixelsToMm(double pixels) const;
};

// The older margin form with clipping always on; returns 0.
IPCError MarginPlus(LOCATION_DATA *loc, long dpi, long width, long height, bool roundUp, MYMARGINRECT margins);

#endif
