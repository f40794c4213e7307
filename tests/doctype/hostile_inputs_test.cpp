// Degenerate and hostile previews and records for every check: tiny, long
// and empty previews, every pixel order, padded and impossible strides,
// pixel orders the checks do not know, and rectangles and parameters at the
// ends of their range. Each must give a defined code and read nothing
// outside its buffer (the buffers end at the last pixel).

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "FakeParameterStore.h"
#include "HolderFixtures.h"

namespace {

// One preview that can be read, described by the arguments PreviewCanvas takes. The padding is the
// number of extra bytes between rows, so 3 x 2 in order 1 with padding 7 has a stride of 16 and a
// buffer of 16 + 9 = 25 bytes.
struct PreviewCase {
    const char *what;
    long width, height;
    uint16_t order;
    long padding;
};

const PreviewCase kReadable[] = {
    {"1 x 1", 1, 1, 0, 0},         {"1 x 1, four bytes", 1, 1, 2, 0}, {"3 x 2 padded", 3, 2, 1, 7},
    {"one long row", 700, 1, 0, 0}, {"one long column", 1, 700, 2, 1}, {"2 x 600", 2, 600, 1, 0},
    {"640 x 3", 640, 3, 2, 3},
};

// Records and rectangles that reach far beyond any preview.
const MYRECT kFar[] = {
    {0, 0, 0, 0},
    {-5, 5, -5, 5},
    {0, 1L << 29, 0, 1L << 29},
    {-(1L << 30), 1L << 30, -(1L << 30), 1L << 30},
    {LONG_MIN, LONG_MAX, LONG_MIN, LONG_MAX},
    {LONG_MAX, LONG_MIN, 5, 3},
};

// Runs the checks one after another on a single preview and expects the same code from each: 0
// where the preview can be read or is empty, 2 where it cannot. Nothing is drawn that counts as a
// holder or pattern, so found has to be 0 as well.
void EveryCheck(DETECT_DATA data, long expected) {
    ReflectiveCheck check;
    // Starts at -1 so that the first check has to write the 0 itself.
    int found = -1;
    // The count of 3 fits the table of model 48. Models 50, 52, 56 and 77 have fewer variants, so
    // this also asks for more than their tables hold.
    for (unsigned long model : {48ul, 50ul, 52ul, 56ul, 77ul}) {
        EXPECT_EQ(check.CheckHolderRoot(data, found, 0, model, 3), expected) << model;
        EXPECT_EQ(found, 0);
    }
    EXPECT_EQ(check.CheckHolderRoot(data, found, 2, 65, 1), expected);
    for (const MYRECT &r : kFar) {
        HOLDER_PARA p{r, 5, 10, 80, 'F', 160};
        EXPECT_EQ(check.ContainsHolder(data, p, found), expected);
        EXPECT_EQ(found, 0);
    }
    // The values run from 0 to 6 and repeat, so the pattern is not flat. The vector has to outlive
    // t, which only points at its data.
    std::vector<double> pattern(16 * 16);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = double(i % 7);
    TPU_INFO t{0.8, pattern.data(), 16, 10, 0, {0, 48, 0, 48}};
    EXPECT_EQ(check.ContainsTPU(data, t, found), expected);
    EXPECT_EQ(found, 0);
    // The record stays the same but its rectangle is now 2^31 pixels on a side, far past any
    // preview here; the code must not change.
    t.rcPattern = {-(1L << 30), 1L << 30, -(1L << 30), 1L << 30};
    EXPECT_EQ(check.ContainsTPU(data, t, found), expected);
    NoMatInfo peaks;
    peaks.AddPeek({0, 255, LONG_MAX, 0});
    EXPECT_EQ(check.ContainsMat(data, peaks, found), expected);
    // One wrapper serves all the edge checks below, which run after its MakeEdgeData whether or
    // not that succeeded.
    ReflectiveCheck::Wrapper w(data);
    EXPECT_EQ(w.MakeEdgeData(), expected);
    for (uint8_t mode = 0; mode < 6; ++mode) {
        HOLDER_INFO h{0.1, 0.9, 0, 1, 0, 1, 10, mode};
        long position = 0;
        EXPECT_EQ(check.CheckHolderEdge(w, h, found, position), expected);
        // The row counts cover a negative one, one that fits some previews, one above the tallest
        // preview (700 rows) and the largest long.
        for (long rows : {-1L, 3L, 5000L, LONG_MAX}) EXPECT_EQ(check.CheckHolderL(w, h, found, rows), expected);
        // In C++ the result of converting NaN, an infinity or 1e300 to an integer is undefined,
        // which makes these fractions a hard case for code that turns them into rows and columns.
        HOLDER_INFO wild{-1e300, 1e300, NAN, INFINITY, -0.0, 2, 255, mode};
        EXPECT_EQ(check.CheckHolderEdge(w, wild, found, position), expected);
        EXPECT_EQ(check.CheckHolderL(w, wild, found, 10), expected);
    }
    PatternMatching grid;
    for (MYRECT r : kFar) {
        // A readable preview may still have its rectangle refused, so both 0 and 2 are accepted
        // here. An unreadable preview leaves only 2.
        const long e = grid.SetData(data, r, 8);
        EXPECT_TRUE(e == 0 || e == 2) << e;
        if (expected == 2) {
            EXPECT_EQ(e, 2);
        }
        // The grid is reused for all rectangles, so this also runs after a SetData that failed.
        // Correlating the grid with itself must still return 0.
        double c = 0;
        EXPECT_EQ(grid.Correlation(grid, c, 0), 0);
    }
}

// The previews are filled with a light grey, so the checks get bright pixels to count and not just
// an empty background, yet must find nothing.
TEST(HostileInputs, TinyAndLongPreviewsInEveryOrder) {
    for (const PreviewCase &k : kReadable) {
        SCOPED_TRACE(k.what);
        PreviewCanvas c(k.width, k.height, Grey(230), k.order, k.padding);
        EveryCheck(c.Data(), 0);
    }
}

TEST(HostileInputs, EmptyPreviewsReadNothing) {
    // The pixel pointer stays null here. With a zero width or height that is an empty preview and
    // gives 0, while a null pointer with a real size gives 2 in the next test. The first pair
    // fixes the element type for the other two.
    for (const auto &[w, h] : {std::pair{0L, 0L}, {0L, 10L}, {10L, 0L}}) {
        DETECT_DATA data{};
        data.lWidth = w;
        data.lHeight = h;
        data.lBytesPerLine = 0;
        EveryCheck(data, 0);
    }
}

TEST(HostileInputs, PreviewsThatCannotBeRead) {
    PreviewCanvas c(8, 8, Grey(100));
    const DETECT_DATA good = c.Data();
    // Each entry spoils the 8 x 8 preview in one way. A row needs 8 x 3 = 24 bytes, so a stride of
    // 23 is one short, and 2^30 rows of 2^62 bytes do not fit in 64 bits.
    struct Case {
        const char *what;
        std::function<void(DETECT_DATA &)> spoil;
    } const cases[] = {
        {"pixel order 3", [](DETECT_DATA &d) { d.wPixelOrder = 3; }},
        {"pixel order 0xFFFF", [](DETECT_DATA &d) { d.wPixelOrder = 0xFFFF; }},
        {"no pixels", [](DETECT_DATA &d) { d.pImage = nullptr; }},
        {"rows shorter than a row of pixels", [](DETECT_DATA &d) { d.lBytesPerLine = 23; }},
        {"rows going up", [](DETECT_DATA &d) { d.lBytesPerLine = -24; }},
        {"negative width", [](DETECT_DATA &d) { d.lWidth = -8; }},
        {"negative height", [](DETECT_DATA &d) { d.lHeight = -1; }},
        {"a width beyond any preview", [](DETECT_DATA &d) { d.lWidth = 1L << 40; }},
        {"a height whose rows overflow", [](DETECT_DATA &d) { d.lHeight = 1L << 30, d.lBytesPerLine = 1L << 62; }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh copy for each case, so that one fault does not carry over into the next.
        DETECT_DATA data = good;
        k.spoil(data);
        EveryCheck(data, 2);
    }
}

// The marking check reads its counts and rectangles from the store.
TEST(HostileInputs, MarkingRecordsAtTheirLimits) {
    // The fake store is static and shared by all tests in the program, so old items go first.
    FakeStore::Clear();
    // Items 2003 to 2006, 2008 and 2009 are upper and lower limits in turn, the upper one first,
    // so these values open each range fully.
    const long limits[] = {LONG_MIN, LONG_MAX, LONG_MAX, LONG_MIN, LONG_MAX, LONG_MIN, -1, LONG_MAX, LONG_MIN};
    for (long i = 0; i < 9; ++i) FakeStore::SetLong(2001 + i, 0, limits[i]);
    FakeStore::SetLong(2010, 0, 6);
    for (long i = 0; i < 6; ++i) {
        const MYRECT r = kFar[i];
        FakeStore::SetLong(2011, i, 1);
        // Each flag item starts a block of five: the flag, then left, top, right and bottom.
        // MYRECT itself is ordered top, bottom, left, right, so the fields are stored by name.
        for (long flag : {2012L, 2017L, 2022L}) {
            FakeStore::SetByte(flag, i, 1);
            FakeStore::SetLong(flag + 1, i, r.lLeft);
            FakeStore::SetLong(flag + 2, i, r.lTop);
            FakeStore::SetLong(flag + 3, i, r.lRight);
            FakeStore::SetLong(flag + 4, i, r.lBottom);
        }
    }
    for (const PreviewCase &k : kReadable) {
        PreviewCanvas c(k.width, k.height, Grey(230), k.order, k.padding);
        CImageData image(static_cast<short>(k.order), c.bytes(), k.width, k.height, 50, c.stride(), 0);
        CScannerInfo store(149);
        CAnalysisScanTypeMarking marking;
        // Ranges from LONG_MIN to LONG_MAX take any count, even of an
        // area that lies wholly off the image: record 0 matches.
        bool found = false;
        EXPECT_EQ(marking.MarkingCheck(&store, &image, 1, &found), IPC_SUCCESS) << k.what;
        EXPECT_TRUE(found);
        CImageData empty(0, nullptr, 0, 0, 50, 0, 0);
        found = false;
        EXPECT_EQ(marking.MarkingCheck(&store, &empty, 1, &found), IPC_SUCCESS) << k.what;
        EXPECT_TRUE(found);
        // The claimed size of 2^40 columns has no such buffer behind it, so the check must give up
        // with IPC_NO_MEMORY before it reads pixels.
        CImageData huge(1, c.bytes(), 1L << 40, 2, 50, 1L << 42, 0);
        EXPECT_EQ(marking.MarkingCheck(&store, &huge, 1, &found), IPC_NO_MEMORY) << k.what;
    }
}

TEST(HostileInputs, PeakListIndexes) {
    NoMatInfo peaks;
    PEEK_RANGE out{};
    // With an empty list index 0 is out of range too. After one AddPeek it becomes valid and is
    // left out of the second loop, where 1 is the first index past the end.
    for (long i : {LONG_MIN, -1L, 0L, 1L, LONG_MAX}) EXPECT_EQ(peaks.GetPeekAt(i, out), 2) << i;
    peaks.AddPeek({1, 2, 3, 4});
    for (long i : {LONG_MIN, -1L, 1L, LONG_MAX}) EXPECT_EQ(peaks.GetPeekAt(i, out), 2) << i;
}

}  // namespace
