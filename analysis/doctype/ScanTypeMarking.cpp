// ScanTypeMarking.cpp - scan-type markings: printed dark or light patches at
// fixed places of the preview that tell what lies on the glass, described
// by marking records of the parameter store (category 2, sub id 2).
//
// Entry points: CAnalysisScanTypeMarking::CAnalysisScanTypeMarking,
// ~CAnalysisScanTypeMarking, MarkingCheck, GetMarkingInfo, CountArea.
//
// The record count comes from the hardware-data file: records are read one
// by one and the table grows only as far as the store really has them, so
// a count that the store cannot back fails with 5 without a huge allocation.

#include <cstdlib>
#include <cstring>

#include "DocTypeChecks.h"

namespace {

// Each read in this file goes to this one category and sub id; only the item id and the record
// index vary.
constexpr long kCategory = 2, kSubId = 2;

// Byte and long items alike land in a cleared eight-byte word.
bool ReadItem(CScannerInfo *info, long item, long index, long &out) {
    // The word must start at zero because a byte item fills only part of it: a stored byte 255
    // then reads as 255, with no leftover bits above it.
    uint64_t word = 0;
    if (!info->GetScannerInfo(&word, kCategory, kSubId, item, index)) return false;
    out = static_cast<long>(word);
    return true;
}

// On failure the output keeps its old value, as in ReadItem.
bool ReadFlag(CScannerInfo *info, long item, long index, bool &out) {
    long v = 0;
    if (!ReadItem(info, item, index, v)) return false;
    out = v != 0;
    return true;
}

// Items left, top, right, bottom from the first item id on.
bool ReadRect(CScannerInfo *info, long firstItem, long index, MYRECT &r) {
    // Reading stops at the first item that fails, so the rectangle may be half filled; ReadRecord
    // then fails and its caller drops the whole record.
    return ReadItem(info, firstItem, index, r.lLeft) && ReadItem(info, firstItem + 1, index, r.lTop) &&
           ReadItem(info, firstItem + 2, index, r.lRight) && ReadItem(info, firstItem + 3, index, r.lBottom);
}

// Each area takes five consecutive items, a flag and four sides: 2012 with 2013 to 2016, 2017 with
// 2018 to 2021, 2022 with 2023 to 2026. The sides are read only when the flag is set, so a store
// without them for an unused area still loads.
bool ReadRecord(CScannerInfo *info, long i, MARKING_RECORD &rec) {
    if (!ReadItem(info, 2011, i, rec.lUnit) || !ReadFlag(info, 2012, i, rec.bArea1)) return false;
    if (rec.bArea1 && !ReadRect(info, 2013, i, rec.rcArea1)) return false;
    if (!ReadFlag(info, 2017, i, rec.bArea2)) return false;
    if (rec.bArea2 && !ReadRect(info, 2018, i, rec.rcArea2)) return false;
    if (!ReadFlag(info, 2022, i, rec.bArea3)) return false;
    if (rec.bArea3 && !ReadRect(info, 2023, i, rec.rcArea3)) return false;
    return true;
}

bool InRange(unsigned long count, long min, long max) {
    // Counts never exceed the image's pixels, which fit in a long.
    const long c = static_cast<long>(count);
    // Both limits belong to the range, so limits 0 and 0 accept only a count of zero, and a
    // minimum above the maximum accepts nothing.
    return min <= c && c <= max;
}

}  // namespace

// The table pointer must start as null, because GetMarkingInfo frees the old table before it reads
// a new one.
CAnalysisScanTypeMarking::CAnalysisScanTypeMarking()
    : lLowLevel(0), lHighLevel(0), lBrightMax(0), lBrightMin(0), lDarkMax(0), lDarkMin(0), lHolderLevel(0),
      lHolderDarkMax(0), lHolderDarkMin(0), lRecordCount(0), pRecords(nullptr), bFound(false), bLog(false),
      lStatistics{}, lRecordFilter(-1) {}

CAnalysisScanTypeMarking::~CAnalysisScanTypeMarking() { FreeRecords(); }

// Resetting pointer and count together keeps them in step and makes a second call harmless. The
// table comes from realloc, so it has to go back through free.
void CAnalysisScanTypeMarking::FreeRecords() {
    std::free(pRecords);
    pRecords = nullptr;
    lRecordCount = 0;
}

// The new table is attached only after every record has been read, so a failure leaves the object
// with no records. Levels and limits read before the failure stay changed.
IPCError CAnalysisScanTypeMarking::GetMarkingInfo(CScannerInfo *info) {
    FreeRecords();
    if (!info) return IPC_BAD_PARAMETER;
    long count = 0;
    if (!ReadItem(info, 2010, 0, count) || count < 0) return IPC_BAD_PARAMETER;
    if (!ReadItem(info, 2001, 0, lLowLevel) || !ReadItem(info, 2002, 0, lHighLevel) ||
        !ReadItem(info, 2003, 0, lBrightMax) || !ReadItem(info, 2004, 0, lBrightMin) ||
        !ReadItem(info, 2005, 0, lDarkMax) || !ReadItem(info, 2006, 0, lDarkMin))
        return IPC_BAD_PARAMETER;
    // These three results are ignored on purpose of the flow: a missing holder item does not fail
    // the load, and its field keeps the value it had, 0 after construction.
    ReadItem(info, 2007, 0, lHolderLevel);
    ReadItem(info, 2008, 0, lHolderDarkMax);
    ReadItem(info, 2009, 0, lHolderDarkMin);

    MARKING_RECORD *records = nullptr;
    long capacity = 0;
    for (long i = 0; i < count; ++i) {
        // Clearing the record gives the rectangles of unused areas defined zeros.
        MARKING_RECORD rec{};
        if (!ReadRecord(info, i, rec)) {
            std::free(records);
            return IPC_BAD_PARAMETER;
        }
        if (i == capacity) {
            // Capacity runs 4, 8, 16 and so on: five records take two allocations, at i = 0 and i
            // = 4.
            const long grown = capacity < 4 ? 4 : capacity * 2;
            const size_t bytes = static_cast<size_t>(grown) * sizeof(MARKING_RECORD);
            // The result goes into a separate pointer because a failed realloc leaves the old
            // block allocated, and it must still be freed.
            void *more = std::realloc(records, bytes);
            if (!more) {
                std::free(records);
                return IPC_NO_MEMORY;
            }
            records = static_cast<MARKING_RECORD *>(more);
            capacity = grown;
        }
        records[i] = rec;
    }
    // A count of 0 ends here with a null table and success.
    pRecords = records;
    lRecordCount = count;
    return IPC_SUCCESS;
}

// Judges the green byte alone. A pixel can count as both bright and dark when low is not above
// high, and -1 switches off either count. An empty image succeeds with both counts 0.
bool CAnalysisScanTypeMarking::CountArea(CImageData *image, MYRECT *area, long low, long high,
                                         unsigned long *bright, unsigned long *dark) {
    if (!image || !area || !bright || !dark) return false;
    *bright = *dark = 0;
    const uint16_t type = image->m_wType;
    if (type > 2) return false;
    const long width = image->m_lWidth, height = image->m_lHeight;
    if (width <= 0 || height <= 0) return true;
    const long bpp = type == 2 ? 4 : 3, green = type == 2 ? 2 : 1;
    // Only the overflow test matters here; the value is not used again. It keeps the row offset in
    // the loop below within a long.
    long last = 0;
    if (!image->m_pData || width > kDocTypeMaxSide || height > kDocTypeMaxSide ||
        image->m_lBytesPerLine < width * bpp ||
        __builtin_mul_overflow(height - 1, image->m_lBytesPerLine, &last))
        return false;
    // Counted from 1 with the last row and column included.
    const long y0 = area->lTop <= 0 ? 0 : area->lTop - 1, y1 = area->lBottom > height ? height : area->lBottom;
    // Left 1 and right 3 give x0 = 0 and x1 = 3, which visits columns 0, 1 and 2. On a width of
    // 10, left 11 gives x0 = 10, so the loop has nothing to visit.
    const long x0 = area->lLeft <= 0 ? 0 : area->lLeft - 1, x1 = area->lRight > width ? width : area->lRight;
    const uint8_t *base = static_cast<const uint8_t *>(image->m_pData);
    unsigned long b = 0, d = 0;
    for (long y = y0; y < y1; ++y) {
        const uint8_t *px = base + y * image->m_lBytesPerLine + x0 * bpp + green;
        for (long x = x0; x < x1; ++x, px += bpp) {
            const long g = *px;
            // Without the -1 test every pixel would count as bright, since no byte is below -1.
            if (low != -1 && g >= low) ++b;
            if (high != -1 && g <= high) ++d;
        }
    }
    *bright = b;
    *dark = d;
    return true;
}

// Reloads the records on each call, then stops at the first record of the given unit whose areas
// all pass. A failed area count ends the whole check instead of moving on to the next record.
IPCError CAnalysisScanTypeMarking::MarkingCheck(CScannerInfo *info, CImageData *image, long unit, bool *found) {
    if (!info || !image || !found) return IPC_BAD_PARAMETER;
    *found = false;
    bFound = false;
    if (IPCError e = GetMarkingInfo(info)) return e;
    for (long i = 0; i < lRecordCount; ++i) {
        MARKING_RECORD &rec = pRecords[i];
        if (rec.lUnit != unit) continue;
        unsigned long bright = 0, dark = 0;
        bool r1 = false, r2 = false, r3 = false;
        if (rec.bArea1) {
            if (!CountArea(image, &rec.rcArea1, lLowLevel, lHighLevel, &bright, &dark)) return IPC_NO_MEMORY;
            r1 = InRange(bright, lBrightMin, lBrightMax) && InRange(dark, lDarkMin, lDarkMax);
        }
        if (rec.bArea2) {
            if (!CountArea(image, &rec.rcArea2, lLowLevel, lHighLevel, &bright, &dark)) return IPC_NO_MEMORY;
            r2 = InRange(bright, lBrightMin, lBrightMax) && InRange(dark, lDarkMin, lDarkMax);
        }
        if (rec.bArea3) {
            // The holder area has its own level and limits, and the low level of -1 leaves only
            // the dark count to judge.
            if (!CountArea(image, &rec.rcArea3, -1, lHolderLevel, &bright, &dark)) return IPC_NO_MEMORY;
            r3 = InRange(dark, lHolderDarkMin, lHolderDarkMax);
        }
        // An unused area has both flag and result false, so it agrees by itself, while a used one
        // must have passed. The last term rejects a record that uses no area, which would
        // otherwise match any image.
        if (r1 == rec.bArea1 && r2 == rec.bArea2 && r3 == rec.bArea3 && (r1 || r2 || r3)) {
            bFound = true;
            *found = true;
            break;
        }
    }
    return IPC_SUCCESS;
}
