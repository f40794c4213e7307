// ToBinaryDIB.h - CToBinaryDIB turns a 4-, 8- or 24-bit bitmap (also an
// RLE-compressed one) into a new 1-bit bitmap of the same size, with one
// level for the page or one level per block (Otsu), optionally sharpened by
// a comparison with the pixels two steps away.
//
// Entry points: CToBinaryDIB::SetMode, Convert; the level rules
//   SingleLevel, BlockLevel, SpreadLevels (static, for the tests too);
//   DIBToBinaryGrey, DIBToBinaryColor, DIBToBinary.
#ifndef KV_SERVICE_IMAGING_TO_BINARY_DIB_H
#define KV_SERVICE_IMAGING_TO_BINARY_DIB_H

#include <cstdint>
#include <vector>

#include "BinaryProgress.h"
#include "DecodeRLE.h"
#include "TempImage.h"

class CToBinaryDIB : public CDecodeRLE {
public:
    static constexpr BYTE kFlatBlock = 255;

    explicit CToBinaryDIB(CToBinaryDIBProgress *progress) : m_pProgress(progress) {}

    void SetMode(int mode, int level, int adjoin_difference, int bw_level);
    // A new 1-bit bitmap (entry 0 black, 1 white) or NULL; error 1 when
    // memory runs out or the bitmap cannot be converted.
    HGLOBAL Convert(HGLOBAL dib, bool grey_only, int *error);

    // The page level from a 16-bin histogram (fixed 0: automatic).
    static int SingleLevel(const uint64_t histogram[16], int fixed_level, int level_offset);
    // A block's level from its 16-bin histogram, kFlatBlock for a flat one.
    static BYTE BlockLevel(const uint64_t histogram[16]);
    // Spreads block levels (row-major, rows × columns) over the grid.
    static std::vector<BYTE> SpreadLevels(const std::vector<BYTE> &levels, uint32_t columns, uint32_t rows);

private:
    bool load_levels(const BYTE *source, const DibLayout &layout, bool grey_only, CTempImage &temp) const;
    void apply_level(const CTempImage &temp, BYTE *bits, uint64_t stride, uint32_t x0, uint32_t x1, uint32_t y0,
                     uint32_t y1, int level) const;
    void single_level(const CTempImage &temp, BYTE *bits, uint64_t stride) const;
    bool block_adaptive(const CTempImage &temp, BYTE *bits, uint64_t stride);
    void report(int percent) {
        if (m_pProgress) m_pProgress->SetPercent(percent);
    }

    bool m_bNeighbourTest = true;
    int m_nAdjoinDiffLevel = 8;
    int m_nBWLevel = 5;
    bool m_bBlockAdaptive = true;
    int m_nFixedLevel = 0;
    int m_nLevelOffset = 0;
    CToBinaryDIBProgress *m_pProgress;
    bool m_bThirdMode = false;
};

// Settings of the binarisation: always their defaults, no file is read.
int BinaryAdjoinDiffLevel();
int BinaryBWLevel();

// Mode 2 on a grey bitmap / on a colour bitmap; error 101 when the
// conversion failed for memory or an unusable bitmap, else 0.
HGLOBAL DIBToBinaryGrey(HGLOBAL dib, ProgressCallback callback, HWND window, int *error);
HGLOBAL DIBToBinaryColor(HGLOBAL dib, ProgressCallback callback, HWND window, int *error);
// Any mode and level; a 1-bit bitmap comes back as a copy. The result
// carries the source's resolution fields.
HGLOBAL DIBToBinary(HGLOBAL dib, int mode, int level, ProgressCallback callback, HWND window, int *error);

#endif
