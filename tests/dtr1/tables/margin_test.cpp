// libkvdtr's default margins: the selectors each model and scan unit give,
// the table each document id and selector choose, the rows of the 23
// tables, and IPC_GetMarginSize over all of it.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "BuiltInTables.h"
#include "IpcExports.h"
#include "MarginTables.h"

namespace {

// Compares in the column order the tables use: top, bottom, left, right. The checks are EXPECT,
// not ASSERT, so one bad row reports all its wrong sides. A failure points into this helper and
// not at the case, which is why callers that loop set a SCOPED_TRACE first.
void ExpectRow(const MYMARGINRECT &m, double top, double bottom, double left, double right) {
    EXPECT_DOUBLE_EQ(m.dTop, top);
    EXPECT_DOUBLE_EQ(m.dBottom, bottom);
    EXPECT_DOUBLE_EQ(m.dLeft, left);
    EXPECT_DOUBLE_EQ(m.dRight, right);
}

// Checks the first lookup step alone: model and scan unit go in, four selectors and a scan unit
// come out. The unit matters as much as the model: model 82 expects s1 = 3 on unit 4, s2 = 8 and
// s3 = 6 on unit 2, and s2 = 5 and s3 = 4 on unit 1. Ids 1, 101, 127, 149 and ULONG_MAX share the
// fallback 1, 0, 0, 1.
TEST(BuiltInMargins, SelectorsByModelAndScanUnit) {
    const struct {
        unsigned long model;
        long unit;
        uint16_t s1, s2, s3, s4;
        // The scan unit handed to the table choice, which can differ from the one given. Unit 0
        // becomes 1 for models such as 3, 52 and 67 but stays 0 for 48, 50 and 55, and that
        // difference later decides between tables.
        long passedOn;
    } cases[] = {
        {3, 0, 1, 10, 5, 1, 1},   {13, 4, 1, 10, 5, 1, 4},  {27, 0, 1, 10, 5, 1, 1},  {9, 0, 1, 7, 5, 1, 1},
        {63, 2, 1, 7, 5, 1, 2},   {31, 1, 1, 9, 1, 1, 1},   {50, 0, 1, 6, 4, 1, 0},   {41, 3, 1, 6, 4, 1, 3},
        {39, 1, 1, 1, 1, 1, 1},   {39, 0, 1, 6, 4, 1, 0},   {48, 0, 1, 5, 4, 1, 0},   {52, 0, 1, 4, 2, 1, 1},
        {79, 3, 1, 4, 2, 1, 3},   {55, 0, 2, 0, 0, 1, 0},   {73, 0, 2, 0, 0, 1, 0},   {126, 1, 2, 0, 0, 1, 1},
        {56, 0, 1, 1, 1, 1, 1},   {117, 0, 1, 1, 1, 1, 1},  {60, 0, 1, 3, 3, 1, 1},   {65, 3, 4, 0, 0, 1, 3},
        {82, 4, 3, 0, 0, 1, 4},   {82, 2, 1, 8, 6, 1, 2},   {65, 0, 1, 5, 4, 1, 1},   {82, 1, 1, 5, 4, 1, 1},
        {67, 0, 1, 2, 1, 2, 1},   {84, 3, 1, 2, 1, 2, 3},   {81, 0, 6, 0, 0, 1, 0},   {91, 0, 2, 11, 1, 1, 0},
        {93, 1, 2, 11, 1, 1, 1},  {99, 0, 1, 4, 7, 2, 0},   {102, 0, 1, 1, 4, 1, 0},  {104, 2, 1, 8, 6, 1, 2},
        {104, 0, 1, 5, 4, 1, 0},  {0, 0, 1, 6, 4, 1, 0},    {62, 3, 1, 6, 4, 1, 3},   {1, 0, 1, 0, 0, 1, 0},
        {101, 0, 1, 0, 0, 1, 0},  {127, 0, 1, 0, 0, 1, 0},  {149, 2, 1, 0, 0, 1, 2},  {ULONG_MAX, 0, 1, 0, 0, 1, 0},
        // a scan unit id outside 0 to 4 is passed on unchanged
        {52, -5, 1, 4, 2, 1, -5}, {65, 99, 1, 5, 4, 1, 99},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " unit " << c.unit);
        const MARGIN_SELECTORS s = GetMarginSelectors(c.model, c.unit);
        EXPECT_EQ(s.s1, c.s1);
        EXPECT_EQ(s.s2, c.s2);
        EXPECT_EQ(s.s3, c.s3);
        EXPECT_EQ(s.s4, c.s4);
        EXPECT_EQ(s.lScanUnit, c.passedOn);
    }
}

// Checks the second step alone, with selectors written by hand. Each document id looks at its own
// input: id 0 at s1, ids 1 and 2 at s2, id 3 at s3, ids 5 and 6 at s4, ids 7 and 8 at the unit.
// For ids 1 and 2 the unit comes first: on unit 0 an s2 of 2 still gives D, on unit 1 it gives L.
// Only s2 = 11 tells the two ids apart, P for 1 and O for 2.
TEST(BuiltInMargins, TableByDocumentIdUnitAndSelectors) {
    const struct {
        long doc, unit;
        uint16_t s1, s2, s3, s4;
        // Zero, not the character '0', is expected for a document id that has no table, such as 9
        // or -1.
        char table;
    } cases[] = {
        {0, 1, 2, 0, 0, 1, 'A'},  {0, 1, 3, 0, 0, 1, 'H'},  {0, 1, 4, 0, 0, 1, 'I'},  {0, 1, 6, 0, 0, 1, 'J'},
        {0, 1, 1, 0, 0, 1, 'B'},  {0, 1, 5, 0, 0, 1, 'B'},  {0, 1, 0xFFFF, 0, 0, 1, 'B'},
        {7, 3, 2, 0, 0, 1, 'B'},  {8, 3, 1, 9, 9, 9, 'B'},  {7, 0, 2, 0, 0, 1, 'C'},  {8, 4, 1, 0, 0, 1, 'C'},
        {1, 0, 1, 2, 0, 1, 'D'},  {2, 1, 1, 12, 0, 1, 'D'}, {1, 1, 1, 0xFFFF, 0, 1, 'D'},
        {1, 1, 1, 0, 0, 1, 'D'},  {2, 1, 1, 6, 0, 1, 'D'},  {1, 1, 1, 1, 0, 1, 'K'},  {2, 2, 1, 5, 0, 1, 'K'},
        {1, 1, 1, 2, 0, 1, 'L'},  {1, 1, 1, 3, 0, 1, 'S'},  {2, 1, 1, 4, 0, 1, 'T'},  {1, 1, 1, 7, 0, 1, 'M'},
        {1, 1, 1, 8, 0, 1, 'N'},  {2, 1, 1, 9, 0, 1, 'R'},  {1, 1, 1, 10, 0, 1, 'Q'}, {1, 1, 1, 11, 0, 1, 'P'},
        {2, 1, 1, 11, 0, 1, 'O'},
        {3, 0, 1, 0, 1, 1, 'U'},  {3, 0, 1, 0, 2, 1, 'U'},  {3, 0, 1, 0, 3, 1, 'U'},  {3, 0, 1, 0, 6, 1, 'U'},
        {3, 0, 1, 0, 7, 1, 'U'},  {3, 0, 1, 0, 5, 1, 'V'},  {3, 0, 1, 0, 0, 1, 'E'},  {3, 0, 1, 0, 4, 1, 'E'},
        {3, 0, 1, 0, 8, 1, 'E'},  {5, 0, 1, 0, 0, 2, 'W'},  {6, 1, 1, 0, 0, 2, 'W'},  {6, 1, 1, 0, 0, 1, 'F'},
        {5, 1, 1, 0, 0, 0, 'F'},  {4, 3, 9, 9, 9, 9, 'G'},  {9, 0, 1, 0, 0, 1, 0},    {-1, 0, 1, 0, 0, 1, 0},
        {LONG_MAX, 0, 2, 0, 0, 1, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SelectMarginTable(c.doc, c.unit, c.s1, c.s2, c.s3, c.s4), c.table)
            << "doc " << c.doc << " unit " << c.unit << " s1..s4 " << c.s1 << " " << c.s2 << " " << c.s3 << " "
            << c.s4;
}

// Rows 0 and 2 of the tables besides A to G, and every row 1 that is not
// zero.
TEST(BuiltInMargins, RowsOfTheTablesOfTheFirstGenerationModels) {
    // The row number is the margin size. Table N row 0 has different top and bottom values, -2.0
    // and -1.0, so it also catches those two columns being swapped.
    const struct {
        char table;
        int row;
        double top, bottom, left, right;
    } cases[] = {
        {'H', 0, -2.0, -2.0, -2.0, -2.0}, {'H', 2, 5.0, 5.0, 5.0, 5.0},     {'I', 0, -1.0, -1.0, -1.5, -1.5},
        {'I', 2, 5.0, 5.0, 5.0, 5.0},     {'J', 0, -1.5, -1.5, -0.8, -0.8}, {'J', 2, 5.0, 5.0, 5.0, 5.0},
        {'K', 0, -0.5, -0.5, -1.0, -1.0}, {'K', 1, -0.2, -0.2, -0.5, -0.5}, {'K', 2, 1.0, 1.0, 1.0, 1.0},
        {'L', 0, -0.6, -0.6, -1.1, -1.1}, {'L', 1, -0.2, -0.2, -0.5, -0.5}, {'L', 2, 1.0, 1.0, 1.0, 1.0},
        {'M', 0, -0.8, -0.8, -0.8, -0.8}, {'M', 2, 1.0, 1.0, 1.0, 1.0},     {'N', 0, -2.0, -1.0, -1.2, -1.2},
        {'N', 1, -0.4, -0.4, -0.5, -0.5}, {'N', 2, 2.1, 2.1, 0.5, 0.5},     {'O', 0, -0.7, -0.7, -1.1, -1.1},
        {'O', 1, -0.2, -0.2, -0.5, -0.5}, {'O', 2, 1.0, 1.0, 1.0, 1.0},     {'P', 0, -0.5, -0.5, -1.1, -1.1},
        {'P', 1, -0.2, -0.2, -0.5, -0.5}, {'P', 2, 1.0, 1.0, 1.0, 1.0},     {'Q', 0, -1.5, -1.5, -1.5, -1.5},
        {'Q', 2, 1.0, 1.0, 1.0, 1.0},     {'R', 0, -0.5, -0.5, -1.5, -1.5}, {'R', 1, -0.2, -0.2, -0.5, -0.5},
        {'R', 2, 1.0, 1.0, 1.0, 1.0},     {'S', 0, -0.5, -0.5, -0.8, -0.8}, {'S', 2, 1.0, 1.0, 1.0, 1.0},
        {'T', 0, -0.5, -0.5, -1.7, -1.7}, {'T', 1, -0.2, -0.2, -0.5, -0.5}, {'T', 2, 1.0, 1.0, 1.0, 1.0},
        {'U', 0, -0.6, -0.6, -0.6, -0.6}, {'U', 2, 1.0, 1.0, 1.0, 1.0},     {'V', 0, -1.0, -1.0, -1.0, -1.0},
        {'V', 2, 1.0, 1.0, 1.0, 1.0},     {'W', 0, -1.6, -1.6, -1.6, -1.6}, {'W', 2, 3.0, 3.0, 3.0, 3.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.table << " row " << c.row);
        const BUILTIN_MARGIN_TABLE *t = GetBuiltInMarginTable(c.table);
        // Must be an ASSERT: the next line dereferences the pointer, so a missing table has to end
        // the test here.
        ASSERT_NE(t, nullptr);
        ExpectRow(t->rows[c.row], c.top, c.bottom, c.left, c.right);
    }
    // These nine tables have an all-zero row 1. With K, L, N, O, P, R and T, whose row 1 is listed
    // above, they cover H to W. The pointers are used unchecked because the loop above has already
    // asserted that each of these tables exists.
    for (char table : std::string("HIJMQSUVW")) {
        SCOPED_TRACE(table);
        ExpectRow(GetBuiltInMarginTable(table)->rows[1], 0, 0, 0, 0);
    }
    // '@' and 'X' are the ASCII neighbours of 'A' and 'W', so both ends of the letter range are
    // tested, and 'a' shows that lower case is not folded. '\0' is the letter the table choice
    // gives for no table. The unary plus prints the letter as a number, since some of these cannot
    // be printed.
    for (char letter : {'\0', '@', 'X', 'a', '\x7f'}) EXPECT_EQ(GetBuiltInMarginTable(letter), nullptr) << +letter;
}

// Tables A to G are the default tables libkvdtr2 has built in: the document
// id and scan unit that choose each there give the same rows here.
TEST(BuiltInMargins, TablesAToGEqualTheSharedDefaults) {
    // The shared lookup takes no selectors, so a document id and a unit are enough to reach each
    // table there. Only the rows are compared, not the choice: document id 0 leads to A there, but
    // here it leads to A only when s1 is 2.
    const struct {
        char table;
        long doc, unit;
    } cases[] = {{'A', 0, 0}, {'B', 7, 3}, {'C', 7, 4}, {'D', 1, 0}, {'E', 3, 0}, {'F', 5, 0}, {'G', 4, 0}};
    for (const auto &c : cases)
        for (long row = 0; row < 3; ++row) {
            SCOPED_TRACE(testing::Message() << c.table << " row " << row);
            const MYMARGINRECT shared = GetBuiltInMarginRow(c.doc, row, c.unit);
            const MYMARGINRECT &own = GetBuiltInMarginTable(c.table)->rows[row];
            ExpectRow(own, shared.dTop, shared.dBottom, shared.dLeft, shared.dRight);
        }
}

// Runs the whole chain. Model 67 on unit 0 gives selectors 1, 2, 1, 2 and passes the unit on as 1;
// document id 1 with s2 = 2 on unit 1 chooses table L; size 1 takes its row 1, -0.2 and -0.5.
// Model 48 keeps unit 0, so the same request ends in table D and zero margins.
TEST(BuiltInMargins, MarginSizeThroughTheExport) {
    const struct {
        unsigned long model;
        long unit, doc;
        // A size outside 0 to 2 is answered with row 0 by the export, whereas GetMarginParameter
        // answers such a row with zero margins. Keep the two apart when changing either.
        IPC_MarginSizeID size;
        double top, bottom, left, right;
    } cases[] = {
        {82, 3, 0, 0, -1.0, -1.0, -1.5, -1.5},  // table I
        {67, 0, 1, 1, -0.2, -0.2, -0.5, -0.5},  // unit 0 passed on as 1, table L
        {48, 0, 1, 1, 0, 0, 0, 0},              // unit 0 stays 0, table D
        {91, 1, 2, 0, -0.7, -0.7, -1.1, -1.1},  // table O
        {91, 1, 1, 0, -0.5, -0.5, -1.1, -1.1},  // table P
        {127, 0, 0, 0, -1.0, -1.0, -1.0, -1.0}, // table B
        {149, 1, 0, 2, 5.0, 5.0, 5.0, 5.0},     // table B row 2
        {73, 0, 0, 0, -1.5, -0.5, -0.8, -0.8},  // s1 2: table A
        {81, 1, 0, 0, -1.5, -1.5, -0.8, -0.8},  // s1 6: table J
        {65, 4, 0, 2, 5.0, 5.0, 5.0, 5.0},      // s1 3: table H row 2
        {104, 2, 1, 2, 2.1, 2.1, 0.5, 0.5},     // s2 8: table N row 2
        {99, 1, 5, 0, -1.6, -1.6, -1.6, -1.6},  // s4 2: table W
        {99, 1, 3, 2, 1.0, 1.0, 1.0, 1.0},      // s3 7: table U row 2
        {3, 0, 3, 0, -1.0, -1.0, -1.0, -1.0},   // s3 5: table V
        {3, 0, 1, 0, -1.5, -1.5, -1.5, -1.5},   // s2 10: table Q
        {60, 0, 2, 0, -0.5, -0.5, -0.8, -0.8},  // s2 3: table S
        {52, 0, 1, 0, -0.5, -0.5, -1.7, -1.7},  // s2 4: table T
        {9, 2, 2, 0, -0.8, -0.8, -0.8, -0.8},   // s2 7: table M
        {31, 1, 2, 0, -0.5, -0.5, -1.5, -1.5},  // s2 9: table R
        {31, 3, 1, 0, -0.5, -0.5, -0.5, -0.5},  // s2 6: table D
        {56, 0, 2, 0, -0.5, -0.5, -1.0, -1.0},  // s2 1: table K
        {48, 1, 2, 1, -0.2, -0.2, -0.5, -0.5},  // s2 5: table K row 1
        {82, 0, 4, 0, -1.3, -1.3, -2.0, -2.0},  // table G
        {82, 0, 8, 1, 4.0, 4.0, 4.0, 4.0},      // table C row 1
        {82, 0, 9, 2, 0, 0, 0, 0},              // no table
        {82, 3, 0, -1, -1.0, -1.0, -1.5, -1.5}, // size -1 is row 0
        {82, 3, 0, 7, -1.0, -1.0, -1.5, -1.5},  // size 7 is row 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " unit " << c.unit << " doc " << c.doc << " size "
                                        << c.size);
        // None of the cases expects a 9, so a side the call leaves unwritten shows up. This
        // matters most for document id 9, where zeros must really be stored.
        MYMARGINRECT m{9, 9, 9, 9};
        ASSERT_EQ(IPC_GetMarginSize(c.model, c.unit, c.doc, c.size, &m), IPC_SUCCESS);
        ExpectRow(m, c.top, c.bottom, c.left, c.right);
    }
    // The other arguments repeat the first case, which succeeds, so the refusal can only come from
    // the null output.
    EXPECT_EQ(IPC_GetMarginSize(82, 3, 0, 0, nullptr), IPC_BAD_PARAMETER);
}

TEST(BuiltInMargins, RowsOutsideATableGiveZeroMargins) {
    // -1 and 3 lie directly outside the valid rows 0 to 2; the two limits would expose a row used
    // as an index before it is checked.
    for (long row : {-1L, 3L, LONG_MIN, LONG_MAX}) {
        SCOPED_TRACE(row);
        // Document id 0 with s1 = 2 chooses table A, so a table does exist and the zeros come from
        // the row alone.
        ExpectRow(GetMarginParameter(0, row, 1, 2, 0, 0, 1), 0, 0, 0, 0);
    }
    // Selectors are compared unsigned: -1 is 65535, above 11.
    ExpectRow(GetMarginParameter(1, 0, 1, 1, -1, 0, 1), -0.5, -0.5, -0.5, -0.5);
}

// Every model, scan unit, document id and margin size, the hostile ones
// among them, gives success and either a row of one of the tables or zero
// margins.
TEST(BuiltInMargins, EveryRequestGivesARowOfATableOrZero) {
    // The list starts with a zero record because a document id without a table is answered with
    // zero margins, and that is a valid result here.
    std::vector<MYMARGINRECT> rows{{0, 0, 0, 0}};
    for (char letter = 'A'; letter <= 'W'; ++letter)
        for (const MYMARGINRECT &row : GetBuiltInMarginTable(letter)->rows) rows.push_back(row);
    // Compares with == and no tolerance, so a rounded margin does not count as a row. It proves
    // only that the margins belong to some table; whether it is the right one is left to the tests
    // above.
    const auto known = [&](const MYMARGINRECT &m) {
        for (const MYMARGINRECT &r : rows)
            if (r.dTop == m.dTop && r.dBottom == m.dBottom && r.dLeft == m.dLeft && r.dRight == m.dRight) return true;
        return false;
    };
    std::vector<unsigned long> models;
    for (unsigned long id = 0; id <= 130; ++id) models.push_back(id);
    // The cast wraps -5 to ULONG_MAX - 4, which is how a negative id looks once it reaches the
    // unsigned model parameter.
    for (unsigned long id : {148UL, 149UL, ULONG_MAX, static_cast<unsigned long>(-5L)}) models.push_back(id);
    // The three lists below hold the valid values, the nearest value outside on each side, and the
    // limits of the type. For units the valid range is 0 to 4, for documents 0 to 8, for sizes 0
    // to 2.
    const long units[] = {LONG_MIN, -1, 0, 1, 2, 3, 4, 5, LONG_MAX};
    const long docs[] = {LONG_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, LONG_MAX};
    const IPC_MarginSizeID sizes[] = {SHRT_MIN, -1, 0, 1, 2, 3, SHRT_MAX};
    // 135 models, 9 units, 13 documents and 7 sizes make 110,565 calls. The checks inside are
    // ASSERTs so that a broken lookup stops at its first failure instead of printing thousands.
    for (unsigned long model : models)
        for (long unit : units)
            for (long doc : docs)
                for (IPC_MarginSizeID size : sizes) {
                    // Reset for each call, so margins left by the previous request cannot pass for
                    // an answer to this one.
                    MYMARGINRECT m{99, 99, 99, 99};
                    ASSERT_EQ(IPC_GetMarginSize(model, unit, doc, size, &m), IPC_SUCCESS);
                    ASSERT_TRUE(known(m)) << "model " << model << " unit " << unit << " doc " << doc << " size "
                                          << size;
                }
}

}  // namespace
