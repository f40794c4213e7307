// TypicalItems.h - reading the typical standard's parameter items (private
// to the CTypicalStandard sources).
//
// Entry points: ReadByteItem, ReadLongItem, ReadDoubleItem.
//
// The store copies a value by the type it holds for the key (one byte or
// eight), so every read lands in an eight-byte buffer first: a key whose type
// differs from the one expected can never write past the caller's variable.
#ifndef KV_ANALYSIS_FILM_TYPICAL_ITEMS_H
#define KV_ANALYSIS_FILM_TYPICAL_ITEMS_H

#include <cstdint>
#include <cstring>

#include "CScannerInfo.h"

namespace typical {

inline bool ReadItem(CScannerInfo *info, long category, long sub, long item, long index, void *out, size_t size) {
    if (!info) return false;
    alignas(8) unsigned char buffer[8] = {};
    if (!info->GetScannerInfo(buffer, category, sub, item, index)) return false;
    std::memcpy(out, buffer, size);
    return true;
}

inline bool ReadByteItem(CScannerInfo *info, long category, long sub, long item, long index, uint8_t *out) {
    return ReadItem(info, category, sub, item, index, out, sizeof *out);
}

inline bool ReadLongItem(CScannerInfo *info, long category, long sub, long item, long index, long *out) {
    return ReadItem(info, category, sub, item, index, out, sizeof *out);
}

inline bool ReadDoubleItem(CScannerInfo *info, long category, long sub, long item, long index, double *out) {
    return ReadItem(info, category, sub, item, index, out, sizeof *out);
}

}  // namespace typical

#endif
