// BindingHole.h - the punched-hole worker: finds the binding holes in the
// 20 mm band along a page's edges on the 50-dpi analysis image and paints
// them over in the caller's page with the colour of the paper around them.
//
// Entry point: CBindingHole::BindingHoleMain. Its steps are public under
// their own names (SetBindHolePrameter, RemoveNoiseFromShadeData, AddShade,
// RemoveNoise, JudgeBindHole, PercentageOfArea, IsHoleCandidacy, IsHole,
// GetCenter, GetBorder, GetCount, RemoveFromImage, SetRectArea,
// GetDesideRemovalColor, JudgmentHistgram, Remove1Hole, MakeRandomNumber),
// so that each can be checked on its own.
#ifndef KV_DTR_PDOC_BINDINGHOLE_H
#define KV_DTR_PDOC_BINDINGHOLE_H

#include "PDocBase.h"

// Left, top, right, bottom, inclusive.
struct BH_RECT {
    long lLeft;
    long lTop;
    long lRight;
    long lBottom;
};

class KV_DTR_INTERNAL CBindingHole : public CPDocBase {
public:
    CBindingHole();
    ~CBindingHole() override = default;

    // Edits the page in place; a page without holes is left as it came.
    IPCError BindingHoleMain(PREVIEW_DATA *page, unsigned long greyBase, bool colour);

    // Hole limits at the analysis resolution and the page's extent.
    void SetBindHolePrameter(const PREVIEW_DATA *page);
    // Erases specks of at most 4 x 4 pixels from the shade image.
    void RemoveNoiseFromShadeData();
    // Joins the shadows next to each candidate area to the two-value image.
    IPCError AddShade();
    // Keeps only areas of a hole's size.
    IPCError RemoveNoise();
    // One flag a labelled area: 1 for a hole.
    void JudgeBindHole(unsigned char *flags) const;
    static double PercentageOfArea(const AREA_RECT &area);
    bool IsHoleCandidacy(const AREA_RECT &area) const;
    bool IsHole(const POINT32 &probe, const AREA_RECT &area) const;
    static void GetCenter(int probe, const AREA_RECT &area, POINT32 &point);
    // First and last labelled pixel of a row (byRow) or column between two
    // positions; false when there is none.
    bool GetBorder(bool byRow, long line, long from, long to, long &first, long &last) const;
    // Unlabelled pixels between two positions of a row or column.
    long GetCount(bool byRow, long line, long first, long last) const;

    // Paints every flagged hole.
    IPCError RemoveFromImage(PREVIEW_DATA *page, bool colour, const unsigned char *flags);
    // Fill rectangle r1 (2 mm around the hole) and sample rectangle r3
    // (4 mm), both clipped to the page.
    void SetRectArea(const MYRECT &hole, long pageDpi, MYRECT &r1, MYRECT &r3) const;
    // Fill value(s) from the ring inside r3 and outside r1; `sampled` is
    // false when the ring holds no pixel.
    IPCError GetDesideRemovalColor(const PREVIEW_DATA *page, const MYRECT &r1, const MYRECT &r3, long &fill,
                                   bool &sampled);
    IPCError GetDesideRemovalColor(const PREVIEW_DATA *page, const MYRECT &r1, const MYRECT &r3, long fill[3],
                                   bool &sampled);
    // The peak outside from..to (255, 0: none excluded) and the levels
    // around it; from and to become the range's ends, sum its count.
    // Returns the half-width, 0 when no level outside has a count.
    static long JudgmentHistgram(const long *hist, long &from, long &to, long &sum);
    void Remove1Hole(PREVIEW_DATA *page, const MYRECT &r1, long fill);
    void Remove1Hole(PREVIEW_DATA *page, const MYRECT &r1, const long fill[3]);
    long MakeRandomNumber() const;

    double m_dMinHoleHeight;
    double m_dMaxHoleHeight;
    double m_dMinHoleWidth;
    double m_dMaxHoleWidth;
    long m_lMinHoleArea;
    long m_lMaxHoleArea;
    long m_lPeakWidth[3];
    long m_lPeakWidth2[3];
    long m_lNoiseWidth;
    long m_lPeakWidthGrey2;
    long m_lWorkWidth;
    long m_lWorkHeight;
    BH_RECT m_rcCenter;
    long m_lPageRight;
    long m_lPageBottom;

private:
    // One histogram of the ring per channel offset (one for grey).
    IPCError RingHistograms(const PREVIEW_DATA *page, const MYRECT &r1, const MYRECT &r3, int channels, long *hists,
                            long &pixels) const;
    // Chooses the stronger of the two peaks of one histogram.
    void ChoosePeak(const long *hist, long &fill, long &halfWidth, long &secondHalfWidth) const;
};

#endif
