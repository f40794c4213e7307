// CTypicalStandardHolder.cpp - the holder the marks stand for: the slots
// that hold a mark form a bit mask, which is compared with the model's four
// holder masks; then the holder's window count is read.
//
// Entry points: CTypicalStandard::AnalysHolderInfo, AnalysHolderType,
// LordWindowNumber.

#include "CScanner.h"
#include "CTypicalStandard.h"
#include "TypicalItems.h"

uint16_t CTypicalStandard::AnalysHolderInfo(CScannerInfo *info) {
    if (uint16_t r = AnalysHolderType(info)) return r;
    if (!CScanner::Upper420Version(m_lModel) && m_lHolderType == IPC_HOLDER_35MM_STRIP) return RESULT_OK;
    return LordWindowNumber(info);
}

uint16_t CTypicalStandard::AnalysHolderType(CScannerInfo *info) {
    // Items 3200 to 3203 in this order stand for these holders.
    static const long kHolders[4] = {IPC_HOLDER_35MM_STRIP, IPC_HOLDER_SLIDE_MOUNT, IPC_HOLDER_120_FILM,
                                     IPC_HOLDER_4X5_INCH};
    long pattern = 0;
    for (long i = 0; i < MARK_SLOTS; ++i)
        if (m_lMarkSlot[i] >= 0) pattern += 1L << i;
    m_lHolderType = IPC_HOLDER_35MM_STRIP;
    for (long k = 0; k < 4; ++k) {
        long mask = 0;
        if (!typical::ReadLongItem(info, 3, 8, 3200 + k, 0, &mask) || mask == 0) mask = -1;
        if (mask == pattern) {
            m_lHolderType = kHolders[k];
            break;
        }
    }
    return RESULT_OK;
}

uint16_t CTypicalStandard::LordWindowNumber(CScannerInfo *info) {
    long count = 0;
    if (!typical::ReadLongItem(info, 3, HolderSubId(), 3100, 0, &count)) return RESULT_BAD_PARAMETER;
    m_lWindowCount = count;
    return RESULT_OK;
}
