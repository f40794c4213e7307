// ReflectiveCheck.cpp - the preview under test: ReflectiveCheck::Wrapper
// checks the caller's DETECT_DATA once, so that the checks can read pixels
// without asking again, and owns the edge image.
//
// Entry points: ReflectiveCheck::~ReflectiveCheck, Wrapper::Wrapper,
// Wrapper::~Wrapper, Wrapper::DeleteData.
//
// The preview's buffer is the caller's: the record says how far it reaches
// (rows of lBytesPerLine bytes, lHeight of them), and nothing here reads
// beyond the last pixel of the last row.

#include "DocTypeChecks.h"

ReflectiveCheck::~ReflectiveCheck() = default;

ReflectiveCheck::Wrapper::Wrapper(DETECT_DATA &data) : m_pData(&data) {
    const uint16_t order = data.wPixelOrder;
    if (order > 2) return;
    static const int kR[3] = {0, 2, 1}, kG[3] = {1, 1, 2}, kB[3] = {2, 0, 3};
    m_nPixel = static_cast<int>(BytesPerPixelOf(order));
    m_nR = kR[order];
    m_nG = kG[order];
    m_nB = kB[order];
    if (data.lWidth < 0 || data.lHeight < 0 || data.lWidth > kDocTypeMaxSide || data.lHeight > kDocTypeMaxSide)
        return;
    if (data.lWidth == 0 || data.lHeight == 0) {
        // Every pixel lies outside and reads as level 0.
        m_bReadable = true;
        return;
    }
    if (!data.pImage || data.lBytesPerLine < data.lWidth * m_nPixel) return;
    long lastRow = 0;
    if (__builtin_mul_overflow(data.lHeight - 1, data.lBytesPerLine, &lastRow) ||
        __builtin_add_overflow(lastRow, data.lWidth * m_nPixel, &lastRow))
        return;
    m_pBase = static_cast<const uint8_t *>(data.pImage);
    m_lWidth = data.lWidth;
    m_lHeight = data.lHeight;
    m_lStride = data.lBytesPerLine;
    m_bReadable = true;
}

ReflectiveCheck::Wrapper::~Wrapper() { DeleteData(); }

void ReflectiveCheck::Wrapper::DeleteData() {
    delete[] m_pEdge;
    m_pEdge = nullptr;
}
