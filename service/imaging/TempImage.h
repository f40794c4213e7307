// TempImage.h - CTempImage, the 16-level grey image the binarisation works
// on: one byte a pixel (0 to 15), a zeroed border of 2 pixels on every
// side, lines in the source bitmap's order.
//
// Entry points: CTempImage::Create, Line, Level, GreyLevelOfColour.
#ifndef KV_SERVICE_IMAGING_TEMP_IMAGE_H
#define KV_SERVICE_IMAGING_TEMP_IMAGE_H

#include <cstdint>

#include "DecodeRLE.h"

class CTempImage : public CDIBImage {
public:
    static constexpr int kBorder = 2;

    CTempImage() = default;
    CTempImage(const CTempImage &) = delete;
    CTempImage &operator=(const CTempImage &) = delete;
    ~CTempImage() override;

    // Zeroed levels for width × height pixels with their border; false
    // when the size does not fit or memory runs out. Without `zeroed` only
    // the border is zeroed, here and by ClearLineBorders: the caller writes
    // every pixel.
    bool Create(uint32_t width, uint32_t height, const BITMAPINFOHEADER &source, bool zeroed = true);
    // Zeroes the two border pixels on each side of lines [first, end).
    void ClearLineBorders(int64_t first, int64_t end);
    void Free();

    // Pixel 0 of line y; x from -2 to width + 1 and y from -2 to height + 1
    // stay inside the block.
    BYTE *Line(int64_t y) { return m_pLevels + (y + kBorder) * int64_t(m_nPitch) + kBorder; }
    const BYTE *Line(int64_t y) const { return m_pLevels + (y + kBorder) * int64_t(m_nPitch) + kBorder; }
    BYTE Level(int64_t x, int64_t y) const { return Line(y)[x]; }

    uint32_t Width() const { return m_nWidth; }
    uint32_t Height() const { return m_nHeight; }
    const BITMAPINFOHEADER &SourceHeader() const { return m_Header; }

    // The level of a colour: ((R + G + B) × 349525 + 1024) >> 20, then (m + 9) / 17.
    static BYTE GreyLevelOfColour(BYTE red, BYTE green, BYTE blue);

private:
    HGLOBAL m_hLevels = nullptr;
    BYTE *m_pLevels = nullptr;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    uint64_t m_nPitch = 0;
    BITMAPINFOHEADER m_Header{};
};

#endif
