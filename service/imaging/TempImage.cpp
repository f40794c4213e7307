// TempImage.cpp - the bordered 16-level grey image of the binarisation.
//
// Entry points: CTempImage::Create, ClearLineBorders, Free, GreyLevelOfColour.

#include "TempImage.h"

#include "NativeImage.h"

#include <algorithm>
#include <cstring>

// Holds one grey level a pixel in a single block with a zeroed border, so that neighbour tests can
// read past the edges. Create must succeed before lines are used; without zeroing,
// ClearLineBorders and the caller's pixels complete it.
CTempImage::~CTempImage() { Free(); }

bool CTempImage::Create(uint32_t width, uint32_t height, const BITMAPINFOHEADER &source, bool zeroed) {
    Free();
    const uint64_t pitch = uint64_t(width) + 2 * kBorder;
    const uint64_t rows = uint64_t(height) + 2 * kBorder;
    // Keeps the block's size within 32 bits, dividing so that the test itself cannot overflow.
    if (rows > 0xFFFFFFFFull / pitch) return false;
    m_hLevels = GlobalAlloc(zeroed ? GHND : GMEM_MOVEABLE, pitch * rows);
    if (!m_hLevels) return false;
    m_pLevels = static_cast<BYTE *>(GlobalLock(m_hLevels));
    if (!zeroed) AdviseLargePages(m_pLevels, pitch * rows);
    m_nWidth = width;
    m_nHeight = height;
    m_nPitch = pitch;
    m_Header = source;
    if (!zeroed) {
        // The border lines above and below; the ends of the others go with
        // their pixels.
        std::memset(m_pLevels, 0, kBorder * pitch);
        std::memset(m_pLevels + (rows - kBorder) * pitch, 0, kBorder * pitch);
    }
    return true;
}

void CTempImage::ClearLineBorders(int64_t first, int64_t end) {
    // Ranges reaching beyond the border lines are cut to the block.
    const int64_t last = std::min<int64_t>(end, int64_t(m_nHeight) + kBorder);
    for (int64_t y = std::max<int64_t>(first, -kBorder); y < last; ++y) {
        BYTE *line = Line(y);
        line[-2] = line[-1] = 0;
        line[m_nWidth] = line[m_nWidth + 1] = 0;
    }
}

void CTempImage::Free() {
    if (!m_hLevels) return;
    GlobalUnlock(m_hLevels);
    GlobalFree(m_hLevels);
    m_hLevels = nullptr;
    m_pLevels = nullptr;
    m_nWidth = m_nHeight = 0;
    m_nPitch = 0;
}

BYTE CTempImage::GreyLevelOfColour(BYTE red, BYTE green, BYTE blue) {
    // Division by three in fixed point; the 1024 makes exact multiples come out whole, so 765
    // gives 255, not 254.
    const uint32_t mean = ((uint32_t(red) + green + blue) * 349525u + 1024u) >> 20;
    return static_cast<BYTE>((mean + 9) / 17);
}
