// FarBinarise.cpp - the three binarisations of the preview that the holder
// analyses work on: a level image of one byte per pixel, a reduced image of
// one 64-bit cell per block, and a level image of a rectangle.
//
// Entry points: CFAR::TransTwoValueData, CFAR::TransTwoValueDataSml,
// CFAR::TransTwoValueRectData.

#include <cstdint>

#include "CFAR.h"
#include "windows.h"

namespace {

// A work image of count elements of the given size; at least one element so
// that an empty preview still gets a block of its own.
void *AllocateWorkImage(long count, long elementSize) {
    const long elements = count > 0 ? count : 1;
    long bytes = 0;
    if (__builtin_mul_overflow(elements, elementSize, &bytes) || bytes > static_cast<long>(UINT32_MAX)) return nullptr;
    return GlobalAlloc(GHND, static_cast<SIZE_T>(bytes));
}

}  // namespace

FAR_RESULT CFAR::TransTwoValueData(short mode) {
    if (m_pLevelImage) m_pLevelImage = static_cast<unsigned char *>(GlobalFree(m_pLevelImage));
    const long width = m_FilmData.lWidth, height = m_FilmData.lHeight;
    m_pLevelImage = static_cast<unsigned char *>(AllocateWorkImage(width * height, 1));
    if (!m_pLevelImage) return FAR_NO_MEMORY;
    const long bytesPerPixel = GetBytePerPixel();
    const bool channels = mode != 1 && m_wFilmKind == FILM_KIND_POSITIVE;
    for (long y = 0; y < height; ++y) {
        unsigned char *level = m_pLevelImage + y * width;
        long offset = y * m_FilmData.lBytesPerRow;
        for (long x = 0; x < width; ++x, offset += bytesPerPixel) {
            const long grey = GetShadeValue(offset);
            if (mode == 1)
                level[x] = static_cast<unsigned char>(grey);
            else if (channels)
                level[x] = GetRedValue(offset) >= m_sLevelThreshold || GetGreenValue(offset) >= m_sLevelThreshold ||
                           GetBlueValue(offset) >= m_sLevelThreshold;
            else
                level[x] = grey >= m_sLevelThreshold;
        }
    }
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::TransTwoValueDataSml(short mode) {
    if (!SetReducedGrid()) return FAR_BAD_PARAMETER;
    if (m_plReducedImage) m_plReducedImage = static_cast<long *>(GlobalFree(m_plReducedImage));
    const long columns = m_sReducedWidth, rows = m_sReducedHeight;
    m_plReducedImage = static_cast<long *>(AllocateWorkImage(columns * rows, sizeof(long)));
    if (!m_plReducedImage) return FAR_NO_MEMORY;
    const long step = m_sReductionStep, pixels = step * step;
    const long bytesPerPixel = GetBytePerPixel();
    const bool needChannels = mode != 1 && mode != 2;
    for (long by = 0; by < rows; ++by) {
        for (long bx = 0; bx < columns; ++bx) {
            long sumGrey = 0, sumRed = 0, sumGreen = 0, sumBlue = 0;
            for (long y = by * step; y < (by + 1) * step; ++y) {
                long offset = y * m_FilmData.lBytesPerRow + bx * step * bytesPerPixel;
                for (long x = 0; x < step; ++x, offset += bytesPerPixel) {
                    sumGrey += GetShadeValue(offset);
                    if (needChannels) {
                        sumRed += GetRedValue(offset);
                        sumGreen += GetGreenValue(offset);
                        sumBlue += GetBlueValue(offset);
                    }
                }
            }
            const long grey = sumGrey / pixels;
            const bool channelBright = sumRed / pixels >= m_sLevelThreshold ||
                                       sumGreen / pixels >= m_sLevelThreshold ||
                                       sumBlue / pixels >= m_sLevelThreshold;
            long &cell = m_plReducedImage[by * columns + bx];
            switch (mode) {
            case 1: cell = grey >= m_sLevelThreshold; break;
            case 2: cell = grey; break;
            case 3: cell = channelBright; break;
            default: cell = channelBright && grey < m_lBrightLimit4; break;  // mode 0
            }
        }
    }
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::TransTwoValueRectData(MYRECT *rect, short mode) {
    if (!rect) return FAR_BAD_PARAMETER;
    // Only the part of the rectangle that lies on the preview is read: a
    // strip asked for below a short preview's last row ends there.
    const long top = rect->lTop > 0 ? rect->lTop : 0;
    const long left = rect->lLeft > 0 ? rect->lLeft : 0;
    const long bottom = rect->lBottom < m_FilmData.lHeight ? rect->lBottom : m_FilmData.lHeight - 1;
    const long right = rect->lRight < m_FilmData.lWidth ? rect->lRight : m_FilmData.lWidth - 1;
    const long height = bottom >= top ? bottom - top + 1 : 0;
    const long width = right >= left ? right - left + 1 : 0;
    // The rectangle's sides are 16-bit quantities.
    if (width > INT16_MAX || height > INT16_MAX) return FAR_BAD_PARAMETER;
    if (m_pLevelImage) m_pLevelImage = static_cast<unsigned char *>(GlobalFree(m_pLevelImage));
    m_pLevelImage = static_cast<unsigned char *>(AllocateWorkImage(width * height, 1));
    if (!m_pLevelImage) return FAR_NO_MEMORY;
    const long bytesPerPixel = GetBytePerPixel();
    for (long y = 0; y < height; ++y) {
        unsigned char *level = m_pLevelImage + y * width;
        long offset = (top + y) * m_FilmData.lBytesPerRow + left * bytesPerPixel;
        for (long x = 0; x < width; ++x, offset += bytesPerPixel) {
            const long grey = GetShadeValue(offset);
            level[x] = mode == 1 ? static_cast<unsigned char>(grey) : grey >= m_sLevelThreshold;
        }
    }
    m_FilmData.lWidth = width;
    m_FilmData.lHeight = height;
    return FAR_SUCCESS;
}
