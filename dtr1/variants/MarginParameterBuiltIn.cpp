// MarginParameterBuiltIn.cpp - libkvdtr's default margins: the model and
// the scan unit give four selectors, which with the document id choose one
// of the built-in tables A to W.
//
// Entry points: GetMarginSize, GetMarginParameter, GetMarginSelectors,
// SelectMarginTable.

#include "BuiltInTables.h"
#include "MarginTables.h"

// Each selector serves its own document ids in SelectMarginTable: s1 decides for id 0, s2 for 1
// and 2, s3 for 3, s4 for 5 and 6. Changing one number in a row therefore moves the margins of
// those ids alone; ids 4, 7 and 8 ignore all four.
MARGIN_SELECTORS GetMarginSelectors(unsigned long model, long scanUnit) {
    // Some models pass a scan unit id of 0 on as 1.
    const long zeroAsOne = scanUnit == 0 ? 1 : scanUnit;
    const auto As = [](uint16_t s1, uint16_t s2, uint16_t s3, uint16_t s4, long unit) {
        return MARGIN_SELECTORS{s1, s2, s3, s4, unit};
    };
    switch (model) {
    case 3: case 13: case 27:
        return As(1, 10, 5, 1, zeroAsOne);
    case 9: case 15: case 63:
        return As(1, 7, 5, 1, zeroAsOne);
    case 31: case 33: case 37: case 41: case 50:
        return scanUnit == 1 ? As(1, 9, 1, 1, scanUnit) : As(1, 6, 4, 1, scanUnit);
    case 39:
        return scanUnit == 1 ? As(1, 1, 1, 1, scanUnit) : As(1, 6, 4, 1, scanUnit);
    case 48:
        // The unit goes on unchanged here, so for document ids 1 and 2 unit 0 ends in table D
        // before s2 = 5 is looked at. Rows that pass zeroAsOne avoid this: model 95 with unit 0
        // goes on as unit 1 and reaches table K through s2 = 1.
        return As(1, 5, 4, 1, scanUnit);
    case 52: case 79:
        return As(1, 4, 2, 1, zeroAsOne);
    case 55: case 70: case 71: case 72: case 73: case 74: case 87: case 88: case 89: case 90:
    case 106: case 107: case 108: case 109: case 110: case 112: case 119: case 126:
        return As(2, 0, 0, 1, scanUnit);
    case 56: case 58: case 75: case 77: case 95: case 97: case 113: case 115: case 117:
        return As(1, 1, 1, 1, zeroAsOne);
    case 60:
        return As(1, 3, 3, 1, zeroAsOne);
    case 65: case 82:
        // Units and s1 values cross over: for document id 0, unit 3 gives s1 = 4 and table I,
        // while unit 4 gives s1 = 3 and table H.
        if (scanUnit == 3) return As(4, 0, 0, 1, scanUnit);
        if (scanUnit == 4) return As(3, 0, 0, 1, scanUnit);
        if (scanUnit == 2) return As(1, 8, 6, 1, scanUnit);
        return As(1, 5, 4, 1, zeroAsOne);
    case 67: case 84:
        return As(1, 2, 1, 2, zeroAsOne);
    case 81:
        return As(6, 0, 0, 1, scanUnit);
    case 91: case 93:
        return As(2, 11, 1, 1, scanUnit);
    case 99:
        return As(1, 4, 7, 2, scanUnit);
    case 102:
        return As(1, 1, 4, 1, scanUnit);
    case 104:
        return scanUnit == 2 ? As(1, 8, 6, 1, scanUnit) : As(1, 5, 4, 1, scanUnit);
    case 0: case 6: case 7: case 10: case 17: case 19: case 21: case 22: case 24: case 29: case 35:
    case 44: case 45: case 46: case 54: case 62:
        // An s2 of 6 and an s3 of 4 land in the same default branches as the zeros below, so these
        // models get the same tables as an unlisted one.
        return As(1, 6, 4, 1, scanUnit);
    default:
        return As(1, 0, 0, 1, scanUnit);
    }
}

char SelectMarginTable(long docId, long scanUnit, uint16_t s1, uint16_t s2, uint16_t s3, uint16_t s4) {
    switch (docId) {
    case 0:
        switch (s1) {
        case 2: return 'A';
        case 3: return 'H';
        case 4: return 'I';
        case 6: return 'J';
        default: return 'B';
        }
    case 7:
    case 8:
        return scanUnit == 3 ? 'B' : 'C';
    case 1:
    case 2:
        // A negative short arrives here as a large unsigned value, -1 as 65535, and so also ends
        // in D.
        if (scanUnit == 0 || s2 > 11) return 'D';
        switch (s2) {
        case 1: case 5: return 'K';
        case 2: return 'L';
        case 3: return 'S';
        case 4: return 'T';
        case 7: return 'M';
        case 8: return 'N';
        case 9: return 'R';
        case 10: return 'Q';
        case 11: return docId == 1 ? 'P' : 'O';
        default: return 'D';  // 0 and 6
        }
    case 3:
        switch (s3) {
        case 1: case 2: case 3: case 6: case 7: return 'U';
        case 5: return 'V';
        default: return 'E';
        }
    case 5:
    case 6:
        return s4 == 2 ? 'W' : 'F';
    case 4:
        return 'G';
    default:
        return 0;
    }
}

MYMARGINRECT GetMarginParameter(long docId, long row, long scanUnit, short s1, short s2, short s3, short s4) {
    const char letter = SelectMarginTable(docId, scanUnit, static_cast<uint16_t>(s1), static_cast<uint16_t>(s2),
                                          static_cast<uint16_t>(s3), static_cast<uint16_t>(s4));
    const BUILTIN_MARGIN_TABLE *table = GetBuiltInMarginTable(letter);
    // Letter 0 lies below 'A' and gives a null table. The row must be checked before it indexes
    // the three rows.
    if (!table || row < 0 || row > 2) return {0, 0, 0, 0};
    return table->rows[row];
}

IPCError GetMarginSize(unsigned long model, long scanUnit, long docId, long sizeId, MYMARGINRECT *out) {
    if (!out) return IPC_BAD_PARAMETER;
    // The lookup takes the unit from sel, since it may have changed from 0 to 1. Model 82, unit 2
    // and document id 1 give selectors 1, 8, 6, 1 and so table N. An unknown document id yields
    // zero margins and still reports success.
    const MARGIN_SELECTORS sel = GetMarginSelectors(model, scanUnit);
    *out = GetMarginParameter(docId, GetSizeID(sizeId), sel.lScanUnit, static_cast<short>(sel.s1),
                              static_cast<short>(sel.s2), static_cast<short>(sel.s3), static_cast<short>(sel.s4));
    return IPC_SUCCESS;
}
