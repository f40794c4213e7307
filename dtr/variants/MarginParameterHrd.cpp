// MarginParameterHrd.cpp - libkvdtr2's default margins: the loaded model's
// hardware-data margin tables while the last load was valid, else the
// built-in rows.
//
// Entry points: GetMarginSize, GetMarginParameter.

#include "HardwareData.h"
#include "MarginTables.h"

MYMARGINRECT GetMarginParameter(long docId, long row, long scanUnit, short, short, short, short) {
    const long table = GetHrdMarginTableIndex(docId, scanUnit);
    if (table < 0 || row < 0 || row > 2) return {0, 0, 0, 0};
    if (g_LastHrdFileError == 0 && table < HRD_MARGIN_TABLES) return g_DTRInfo.MarginTable[table].Margin[row];
    return GetBuiltInMarginRow(docId, row, scanUnit);
}

// The model and the four selectors choose nothing here.
IPCError GetMarginSize(unsigned long, long scanUnit, long docId, long sizeId, MYMARGINRECT *out) {
    if (!out) return IPC_BAD_PARAMETER;
    *out = GetMarginParameter(docId, GetSizeID(sizeId), scanUnit, 2, 0, 0, 1);
    return IPC_SUCCESS;
}
