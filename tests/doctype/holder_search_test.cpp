// The holder search by profile jumps: a band-level holder drawn in the
// search rectangle of each parameter set, at and beside the limits of its
// size, its band and its place.

#include <gtest/gtest.h>

#include <string>

#include "HolderFixtures.h"

namespace {

// The four parameter sets of the interface.
const HOLDER_PARA kSetA{{75, 125, 140, 280}, 5, 10, 80, 'F', 160};
const HOLDER_PARA kSetB{{0, 30, 140, 280}, 5, 10, 70, 'P', 140};
const HOLDER_PARA kSetC{{0, 30, 90, 340}, 5, 10, 170, 'P', 140};
const HOLDER_PARA kSetD{{0, 30, 140, 280}, 5, 10, 70, 'F', 140};

int Search(PreviewCanvas &c, HOLDER_PARA p, long *result = nullptr) {
    ReflectiveCheck check;
    DETECT_DATA data = c.Data();
    int found = -3;
    const long r = check.ContainsHolder(data, p, found);
    if (result) *result = r;
    return found;
}

// Set A searches rows 75 to 124 and columns 140 to 279 for luminance
// strictly between 70 and 160. A holder needs more than 10 rows (column
// jumps above 10) and more than 80 columns (row jumps above 80).
TEST(HolderSearch, HolderShapesAgainstSetA) {
    struct Case {
        const char *what;
        MYRECT holder;
        Rgb tone;
        int found;
    } const cases[] = {
        {"holder in the middle", Rect(85, 115, 160, 260), kHolderTone, 1},
        {"from the first row: no rise, starts at row 0", Rect(75, 105, 160, 260), kHolderTone, 1},
        {"from above the rectangle", Rect(40, 105, 160, 260), kHolderTone, 1},
        {"11 rows", Rect(85, 96, 160, 260), kHolderTone, 1},
        {"10 rows: column jumps of 10", Rect(85, 95, 160, 260), kHolderTone, 0},
        {"81 columns", Rect(85, 115, 160, 241), kHolderTone, 1},
        {"80 columns", Rect(85, 115, 160, 240), kHolderTone, 0},
        {"two holders: a second rise", Rect(85, 115, 145, 196), kHolderTone, 0},
        {"above the rectangle", Rect(0, 60, 160, 260), kHolderTone, 0},
        {"luminance 70, the band's lower end", Rect(85, 115, 160, 260), Grey(70), 0},
        {"luminance 71", Rect(85, 115, 160, 260), Grey(71), 1},
        {"luminance 159", Rect(85, 115, 160, 260), Grey(159), 1},
        {"luminance 160, the band's upper end", Rect(85, 115, 160, 260), Rgb{151, 160, 190}, 0},
    };
    for (const Case &k : cases) {
        PreviewCanvas c(300, 150, Grey(200));
        c.Fill(k.holder, k.tone);
        if (k.holder.lLeft == 145) c.Fill(Rect(85, 115, 215, 276), k.tone);
        long result = -1;
        EXPECT_EQ(Search(c, kSetA, &result), k.found) << k.what;
        EXPECT_EQ(result, 0) << k.what;
    }
}

TEST(HolderSearch, EveryPixelOrderAndStride) {
    for (const Layout &layout : kLayouts) {
        PreviewCanvas c(300, 150, Grey(200), layout.order, layout.padding);
        c.Fill(Rect(85, 115, 160, 260), kHolderTone);
        EXPECT_EQ(Search(c, kSetA), 1) << "order " << layout.order << " padding " << layout.padding;
    }
}

// Sets B and D search rows 0 to 29 over columns 140 to 279, set C rows 0
// to 29 over columns 90 to 339 and wants more than 170 columns. B and D
// share their rectangle and both bands hold the tone; C's wide holder
// covers every column of B's rectangle, so B sees no column edge in it.
TEST(HolderSearch, EachSetFindsItsOwnHolder) {
    struct Case {
        const char *set;
        HOLDER_PARA para;
        MYRECT holder;
        const char *foundBy;
    } const cases[] = {
        {"A", kSetA, Rect(85, 115, 160, 260), "A"},
        {"B", kSetB, Rect(5, 25, 160, 260), "BD"},
        {"C", kSetC, Rect(5, 25, 100, 300), "C"},
        {"D", kSetD, Rect(5, 25, 160, 260), "BD"},
    };
    for (const Case &holder : cases) {
        PreviewCanvas c(360, 150, Grey(200));
        c.Fill(holder.holder, kHolderTone);
        for (const Case &search : cases) {
            const bool expected = std::string(holder.foundBy).find(search.set[0]) != std::string::npos;
            EXPECT_EQ(Search(c, search.para), expected ? 1 : 0)
                << "holder " << holder.set << " searched with " << search.set;
        }
    }
}

TEST(HolderSearch, DegenerateParameters) {
    PreviewCanvas c(300, 150, Grey(200));
    c.Fill(Rect(85, 115, 160, 260), kHolderTone);
    struct Case {
        const char *what;
        HOLDER_PARA para;
    } const cases[] = {
        {"empty rectangle", {{75, 75, 140, 280}, 5, 10, 80, 'F', 160}},
        {"upside-down rectangle", {{125, 75, 280, 140}, 5, 10, 80, 'F', 160}},
        {"negative distance", {{75, 125, 140, 280}, -5, 10, 80, 'F', 160}},
        {"distance beyond the rectangle", {{75, 125, 140, 280}, 1L << 62, 10, 80, 'F', 160}},
        {"rectangle far off the preview", {{1L << 40, (1L << 40) + 50, 0, 140}, 5, 10, 80, 'F', 160}},
    };
    for (const Case &k : cases) {
        long result = -1;
        EXPECT_EQ(Search(c, k.para, &result), 0) << k.what;
        EXPECT_EQ(result, 0) << k.what;
    }
}

}  // namespace
