// BuiltInTables.h - libkvdtr's built-in per-model data: the parameter-item
// tables that stand in for the hardware-data file and its parameter store,
// and the 23 three-row margin tables with the selectors that choose them.
//
// Entry points: the tables g_HOV11Info ... g_HOV54Info, g_DefaultInfo and
// their counts; GetBuiltInInfoTable; GetBuiltInMarginTable;
// GetMarginSelectors; SelectMarginTable.
//
// Everything here is constant data; nothing writes it.
#ifndef KV_DTR1_VARIANTS_BUILTIN_TABLES_H
#define KV_DTR1_VARIANTS_BUILTIN_TABLES_H

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "AnalysisRecords.h"
#include "CScannerInfo.h"

// One item of a table, under its value type.
namespace builtin_items {

constexpr HRD_ITEM Byte(long category, long subId, long index, long itemId, uint8_t value) {
    return HRD_ITEM{category, subId, index, itemId, HRD_TYPE_BYTE, value, 0, 0.0};
}
constexpr HRD_ITEM Long(long category, long subId, long index, long itemId, long value) {
    return HRD_ITEM{category, subId, index, itemId, HRD_TYPE_LONG, 0, value, 0.0};
}
constexpr HRD_ITEM Dbl(long category, long subId, long index, long itemId, double value) {
    return HRD_ITEM{category, subId, index, itemId, HRD_TYPE_DOUBLE, 0, 0, value};
}

}  // namespace builtin_items

extern const HRD_ITEM g_HOV11Info[];  // model 82
extern const size_t g_HOV11InfoCount;
extern const HRD_ITEM g_HOV22Info[];  // model 84
extern const size_t g_HOV22InfoCount;
extern const HRD_ITEM g_HOV41Info[];  // models 91, 93
extern const size_t g_HOV41InfoCount;
extern const HRD_ITEM g_HOV51Info[];  // model 95
extern const size_t g_HOV51InfoCount;
extern const HRD_ITEM g_HOV53Info[];  // model 97
extern const size_t g_HOV53InfoCount;
extern const HRD_ITEM g_HOV23Info[];  // model 99
extern const size_t g_HOV23InfoCount;
extern const HRD_ITEM g_HOV12Info[];  // model 102
extern const size_t g_HOV12InfoCount;
extern const HRD_ITEM g_HOV13Info[];  // model 104
extern const size_t g_HOV13InfoCount;
extern const HRD_ITEM g_HOV52Info[];  // model 113
extern const size_t g_HOV52InfoCount;
extern const HRD_ITEM g_HOV54Info[];  // models 115, 117
extern const size_t g_HOV54InfoCount;
extern const HRD_ITEM g_DefaultInfo[];  // every other model
extern const size_t g_DefaultInfoCount;

struct BUILTIN_INFO_TABLE {
    const HRD_ITEM *pItems;
    size_t nCount;
};

// The table a model id reads its parameter items from.
BUILTIN_INFO_TABLE GetBuiltInInfoTable(long model);

// Margin tables 'A' to 'W': rows for margin sizes 0, 1, 2. Null for any
// other letter.
struct BUILTIN_MARGIN_TABLE {
    MYMARGINRECT rows[3];
};
const BUILTIN_MARGIN_TABLE *GetBuiltInMarginTable(char letter);

// What a model and scan unit hand to the margin lookup: four selectors and
// the scan unit passed on.
struct MARGIN_SELECTORS {
    uint16_t s1, s2, s3, s4;
    long lScanUnit;
};
MARGIN_SELECTORS GetMarginSelectors(unsigned long model, long scanUnit);

// The table letter for a document id, the scan unit passed on and the
// selectors; 0 when the document id chooses none (zero margins).
char SelectMarginTable(long docId, long scanUnit, uint16_t s1, uint16_t s2, uint16_t s3, uint16_t s4);

#endif
