// CColReduction.h - the colour-reduction object behind IColReduction: it
// counts the colours inside a quadrilateral of a 24-bit image on a
// 32 x 32 x 32 grid of 5-bit cells, builds a small palette of typical
// colours with an inverse map from cell to entry, and replaces every pixel
// of an image by its entry's colour.
//
// Entry points: CColReduction::CColReduction, CreateColorPalette,
//               DoColorReduction, FindNearestColor (and the steps of the
//               palette: DefineInsideArea, AnalysisInsideArea, MakeHistgram,
//               SetTypicalColor, CorrectTypicalColor, ResetTypicalColor).
#ifndef KV_DTR1_IMAGING_CCOLREDUCTION_H
#define KV_DTR1_IMAGING_CCOLREDUCTION_H

#include <cstdint>

#include "ImagingInterfaces.h"
#include "windows.h"

class CColReduction final : public IColReduction {
public:
    static constexpr long kCells = 32768;

    CColReduction(long colours, long darkLimit, long lightLimit, double minSharePercent, double radius);
    ~CColReduction();
    CColReduction(const CColReduction &) = delete;
    CColReduction &operator=(const CColReduction &) = delete;

    long CreateColorPalette(tagCS_IMAGE_INFO *image, short channelOrder, tagDEC_AREA area) override;
    long DoColorReduction(tagCS_IMAGE_INFO *image, short channelOrder) override;

    // Nearest palette entry (1-based) to a cell: mode 5 compares with the
    // palette values as they are, mode 8 with each value shifted right by 3.
    long FindNearestColor(int mode, long r, long g, long b) const;

    // Read by the tests.
    long Colours() const { return m_lColors; }
    const long *PaletteEntry(long k) const;  // 1-based, null when absent
    uint16_t MapEntry(long cell) const;      // 0 when there is no map
    double Radius() const { return m_dRadius; }
    long PixelCount() const { return m_lPixelCount; }

private:
    struct PaletteEntryRec {
        long r, g, b, spare;
    };

    int GetRedValue() const;
    int GetGreenValue() const;
    int GetBlueValue() const;
    int GetBytePerPixel() const;
    void DefineInsideArea(const tagDEC_AREA &area);
    bool AnalysisInsideArea(long x, long y) const;
    long MakeHistgram(const tagCS_IMAGE_INFO &image);
    long SetTypicalColor();
    long CorrectTypicalColor();
    long ResetTypicalColor(const tagCS_IMAGE_INFO &image);
    void MapUnmappedToNearest();
    void FreeHistogram();
    void FreeMapAndPalette();
    // Visits every inside pixel of the image: fn(cell, r, g, b).
    template <class Fn> void ForEachInsidePixel(const tagCS_IMAGE_INFO &image, Fn fn) const;

    long m_lColors;
    long m_lLightLimit;
    long m_lDarkLimit;
    double m_dMinShare;
    long m_lChannelOrder;
    HGLOBAL m_hHistogram;  // kCells uint64 counts
    HGLOBAL m_hInverseMap; // kCells uint16 entries, 1-based, 0 unassigned
    HGLOBAL m_hPalette;    // m_lPaletteCapacity entries
    long m_lPaletteCapacity;
    long m_lReserved;      // entries reserved for black and white
    long m_lPixelCount;
    // The counted area, kept as its corners: the inside test works on them
    // directly, so a vertical side needs no slope.
    tagDEC_AREA m_Area;
    bool m_bWholeRectangle;
    double m_dRadius;
};

#endif
