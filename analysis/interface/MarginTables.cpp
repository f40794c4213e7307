// MarginTables.cpp - the built-in default margins (tables A to G) and the
// map from document id and scan unit to a table, shared by both libraries.
//
// Entry points: GetSizeID, GetBuiltInMarginRow, GetHrdMarginTableIndex.

#include "MarginTables.h"

namespace {

constexpr MYMARGINRECT Each(double v) { return {v, v, v, v}; }

struct BuiltInTable {
    MYMARGINRECT rows[3];
};

// Rows are top, bottom, left, right in mm for margin sizes 0, 1, 2.
constexpr BuiltInTable kTableA{{{-1.5, -0.5, -0.8, -0.8}, Each(0), Each(5.0)}};
constexpr BuiltInTable kTableB{{Each(-1.0), Each(0), Each(5.0)}};
constexpr BuiltInTable kTableC{{Each(2.0), Each(4.0), Each(8.0)}};
constexpr BuiltInTable kTableD{{Each(-0.5), Each(0), Each(1.0)}};
constexpr BuiltInTable kTableE{{Each(-0.5), Each(0), Each(1.0)}};
constexpr BuiltInTable kTableF{{Each(-1.0), Each(0), Each(3.0)}};
constexpr BuiltInTable kTableG{{{-1.3, -1.3, -2.0, -2.0}, Each(0), Each(2.0)}};

const BuiltInTable *BuiltInTableFor(long docId, long scanUnit) {
    switch (docId) {
    case 0: return &kTableA;
    case 7:
    case 8: return scanUnit == 3 ? &kTableB : &kTableC;
    case 1:
    case 2: return &kTableD;
    case 3: return &kTableE;
    case 5:
    case 6: return &kTableF;
    case 4: return &kTableG;
    default: return nullptr;
    }
}

}  // namespace

long GetSizeID(long sizeId) {
    static const long kSizeIds[] = {0, 1, 2, -10000};
    for (long row = 0; kSizeIds[row] != -10000; ++row) {
        if (kSizeIds[row] == sizeId) return row;
    }
    return 0;
}

MYMARGINRECT GetBuiltInMarginRow(long docId, long row, long scanUnit) {
    const BuiltInTable *table = BuiltInTableFor(docId, scanUnit);
    if (!table || row < 0 || row > 2) return Each(0);
    return table->rows[row];
}

long GetHrdMarginTableIndex(long docId, long scanUnit) {
    switch (docId) {
    case 0: return 0;
    case 7:
    case 8: return scanUnit == 3 ? 0 : 1;
    case 2: return scanUnit == 2 ? 7 : 2;
    case 1: return scanUnit == 2 ? 7 : 3;
    case 3: return scanUnit == 2 ? 8 : 4;
    case 5:
    case 6: return 5;
    case 4: return 6;
    default: return -1;
    }
}
