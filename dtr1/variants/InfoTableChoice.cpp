// InfoTableChoice.cpp - which built-in item table each model id reads, and
// the table of every model without one of its own.
//
// Entry points: GetBuiltInInfoTable, g_DefaultInfo, g_DefaultInfoCount.

#include "BuiltInTables.h"

using namespace builtin_items;

// Models without a table of their own: the film-code test, the scan-type
// marking check and the holder-pattern detection are off, and every other
// key is absent.
const HRD_ITEM g_DefaultInfo[] = {
    Byte(1, 1, 0, 1000, 0),
    Byte(2, 2, 0, 2000, 0),
    Byte(3, 3, 0, 3000, 0),
};
const size_t g_DefaultInfoCount = std::size(g_DefaultInfo);

BUILTIN_INFO_TABLE GetBuiltInInfoTable(long model) {
    switch (model) {
    case 82: return {g_HOV11Info, g_HOV11InfoCount};
    case 84: return {g_HOV22Info, g_HOV22InfoCount};
    case 91:
    case 93: return {g_HOV41Info, g_HOV41InfoCount};
    case 95: return {g_HOV51Info, g_HOV51InfoCount};
    case 97: return {g_HOV53Info, g_HOV53InfoCount};
    case 99: return {g_HOV23Info, g_HOV23InfoCount};
    case 102: return {g_HOV12Info, g_HOV12InfoCount};
    case 104: return {g_HOV13Info, g_HOV13InfoCount};
    case 113: return {g_HOV52Info, g_HOV52InfoCount};
    case 115:
    case 117: return {g_HOV54Info, g_HOV54InfoCount};
    default: return {g_DefaultInfo, g_DefaultInfoCount};
    }
}
