// Default margins: the rows by document id, scan unit and margin size, from
// the built-in tables without hardware data and from the loaded tables
// with it.

#include <gtest/gtest.h>

#include "HardwareData.h"
#include "IpcExports.h"

namespace {

// Arguments follow the order top, bottom, left, right, as the case rows list them. EXPECT rather
// than ASSERT lets one failing side still report the other three.
void ExpectMargins(const MYMARGINRECT &m, double top, double bottom, double left, double right) {
    EXPECT_DOUBLE_EQ(m.dTop, top);
    EXPECT_DOUBLE_EQ(m.dBottom, bottom);
    EXPECT_DOUBLE_EQ(m.dLeft, left);
    EXPECT_DOUBLE_EQ(m.dRight, right);
}

// Sizes -1 and 9 in the rows below share one expected result, which pins the fallback for a size
// outside the table.
struct BuiltInCase {
    long doc, unit, size;
    double top, bottom, left, right;
};

TEST(MarginTables, BuiltInRowsWithoutHardwareData) {
    // A nonzero value selects the built-in tables, zero the loaded ones. Each table test sets it
    // itself, so neither depends on run order.
    g_LastHrdFileError = 1;
    const BuiltInCase cases[] = {
        {0, 0, 2, 5.0, 5.0, 5.0, 5.0},     {0, 0, -1, -1.5, -0.5, -0.8, -0.8}, {0, 0, 9, -1.5, -0.5, -0.8, -0.8},
        {7, 3, 0, -1.0, -1.0, -1.0, -1.0}, {7, 4, 0, 2.0, 2.0, 2.0, 2.0},       {8, 4, 2, 8.0, 8.0, 8.0, 8.0},
        {1, 2, 2, 1.0, 1.0, 1.0, 1.0},     {4, 0, 0, -1.3, -1.3, -2.0, -2.0},   {6, 1, 2, 3.0, 3.0, 3.0, 3.0},
        {9, 0, 2, 0, 0, 0, 0},
    };
    for (const BuiltInCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "doc " << c.doc << " unit " << c.unit << " size " << c.size);
        // The 9s are markers: document 9 expects four zeros, which pass only if the call really
        // writes them.
        MYMARGINRECT m{9, 9, 9, 9};
        ASSERT_EQ(IPC_GetMarginSize(149, c.unit, c.doc, static_cast<IPC_MarginSizeID>(c.size), &m), IPC_SUCCESS);
        ExpectMargins(m, c.top, c.bottom, c.left, c.right);
    }
}

TEST(MarginTables, LoadedTablesByDocumentAndUnit) {
    g_LastHrdFileError = 0;
    // The top margin encodes its origin as table * 10 + row, so row 1 of table 8 holds 81 and a
    // wrong lookup shows which row was read. The other sides are exact binary fractions.
    for (int t = 0; t < HRD_MARGIN_TABLES; ++t)
        for (int r = 0; r < 3; ++r) g_DTRInfo.MarginTable[t].Margin[r] = {t * 10.0 + r, 0.5, 0.25, 0.125};
    struct Case {
        long doc, unit, size, table;
    } const cases[] = {
        {0, 4, 1, 0}, {7, 3, 2, 0}, {8, 4, 0, 1}, {2, 0, 1, 2}, {1, 4, 2, 3}, {1, 2, 1, 7},
        {2, 2, 0, 7}, {3, 0, 2, 4}, {3, 2, 1, 8}, {5, 1, 0, 5}, {6, 2, 2, 5}, {4, 3, 1, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "doc " << c.doc << " unit " << c.unit);
        MYMARGINRECT m{};
        ASSERT_EQ(IPC_GetMarginSize(149, c.unit, c.doc, static_cast<IPC_MarginSizeID>(c.size), &m), IPC_SUCCESS);
        ExpectMargins(m, c.table * 10.0 + c.size, 0.5, 0.25, 0.125);
    }
}

TEST(MarginTables, NullOutputIsRefused) {
    EXPECT_EQ(IPC_GetMarginSize(149, 0, 0, 0, nullptr), IPC_BAD_PARAMETER);
}

}  // namespace
