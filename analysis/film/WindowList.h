// WindowList.h - small helpers the holder-window and slide-mount stages
// share: an upright window record, replacing the window list, appending to
// a result list, and the checked sizes of their work buffers.
//
// Entry points: UprightWindow, ReplaceStripList, AppendResult,
// WorkBufferBytes.
#ifndef KV_ANALYSIS_FILM_WINDOW_LIST_H
#define KV_ANALYSIS_FILM_WINDOW_LIST_H

#include <cstdint>
#include <cstdlib>

#include "CFAR.h"

// An upright window: angle 0, no corner offsets, the rotated size equal to
// the box.
inline LOCATION_DATA UprightWindow(long top, long left, long width, long height) {
    LOCATION_DATA w{};
    w.lTop = top;
    w.lLeft = left;
    w.lWidth = w.lRectWidth = width;
    w.lHeight = w.lRectHeight = height;
    return w;
}

// Bytes of count elements of size bytes each, or 0 when that cannot be
// allocated: no count, an overflow, or more than a 32-bit block.
inline size_t WorkBufferBytes(long count, long size) {
    long bytes = 0;
    if (count <= 0 || size <= 0 || __builtin_mul_overflow(count, size, &bytes) || bytes > static_cast<long>(UINT32_MAX))
        return 0;
    return static_cast<size_t>(bytes);
}

// StripList replaced by count zeroed windows (count 0 leaves an empty
// list). False when the array cannot be made; the old list is gone then.
inline bool ReplaceStripList(CFAR &far, long count) {
    std::free(far.m_pStripList);
    far.m_pStripList = nullptr;
    far.m_lStripCount = 0;
    if (count <= 0) return true;
    const size_t bytes = WorkBufferBytes(count, sizeof(LOCATION_DATA));
    if (!bytes) return false;
    far.m_pStripList = static_cast<LOCATION_DATA *>(std::calloc(1, bytes));
    if (!far.m_pStripList) return false;
    far.m_lStripCount = count;
    return true;
}

// One more record at the end of a result list. False when the list cannot
// grow; it keeps what it held.
inline bool AppendResult(FAR_LIST &list, const LOCATION_DATA &record) {
    const size_t bytes = WorkBufferBytes(list.lCount + 1, sizeof(LOCATION_DATA));
    if (!bytes) return false;
    auto *grown = static_cast<LOCATION_DATA *>(std::realloc(list.pData, bytes));
    if (!grown) return false;
    list.pData = grown;
    list.pData[list.lCount++] = record;
    return true;
}

#endif
