// The white-area holder check: windows drawn inside and beside every
// model's variant rectangles, the uncertain variant whose black rectangle
// decides, the ambiguous edge test, and rectangles partly off the preview.

#include <gtest/gtest.h>

#include "HolderFixtures.h"

namespace {

// How many variants each model's table has.
long VariantsOf(long model, long unit) {
    if (unit == 2) return 1;
    switch (model) {
    case 48: case 65: return 3;
    case 56: case 58: case 75: case 77: return 2;
    default: return 1;
    }
}

int RootFound(DETECT_DATA data, const VariantCase &v, long *result = nullptr) {
    ReflectiveCheck check;
    int found = -7;
    const long r = check.CheckHolderRoot(data, found, v.unit, v.model, VariantsOf(v.model, v.unit));
    if (result) *result = r;
    return found;
}

TEST(HolderRoot, WindowsInsideTheVariantRectangleAreAHolder) {
    for (const Layout &layout : kLayouts) {
        for (const VariantCase &v : kVariantCases) {
            PreviewCanvas c(kHolderPreviewWidth, kHolderPreviewHeight, kBlack, layout.order, layout.padding);
            DrawWindows(c, v.white, v.w, v.h, 0);
            long result = -1;
            EXPECT_EQ(RootFound(c.Data(), v, &result), 1)
                << "model " << v.model << " variant " << v.index << " order " << layout.order;
            EXPECT_EQ(result, 0);

            // The variant that decided is the one the windows were drawn in.
            WHITE_AREA_HOLDER_PARA p{};
            MYRECT white[3]{}, black[3]{};
            p.pWhite = white;
            p.pBlack = black;
            ReflectiveCheck check;
            ASSERT_EQ(v.unit == 2 ? check.SetParamAAFL(p, v.model, 3) : check.SetParamA(p, v.model, 3), 0);
            DETECT_DATA data = c.Data();
            int found = 0;
            short index = -5;
            EXPECT_EQ(check.CheckHolderA(data, p, found, index), 0);
            EXPECT_EQ(index, v.index) << "model " << v.model;
        }
    }
}

TEST(HolderRoot, WindowsBesideTheRectangleAreNone) {
    for (const Layout &layout : {kLayouts[0], kLayouts[5]}) {
        for (const VariantCase &v : kVariantCases) {
            PreviewCanvas c(kHolderPreviewWidth, kHolderPreviewHeight, kBlack, layout.order, layout.padding);
            // Below the rectangle, clear of every rectangle of the model.
            DrawWindows(c, v.white, v.w, v.h, v.white.lBottom - v.white.lTop + 10);
            EXPECT_EQ(RootFound(c.Data(), v), 0) << "model " << v.model << " variant " << v.index;
        }
    }
}

TEST(HolderRoot, OneWindowOrTooLittleWhiteIsNone) {
    const VariantCase &v = kVariantCases[4];  // model 50, {15, 60, 20, 105}
    struct Case {
        const char *what;
        MYRECT a, b;
    } const cases[] = {
        // 600 white pixels, but one edge across the columns.
        {"one window", Rect(17, 37, 25, 55), Rect(0, 0, 0, 0)},
        // Two windows of 10 x 15 each: 300 white pixels, below 474.
        {"too little white", Rect(17, 32, 24, 34), Rect(17, 32, 91, 101)},
    };
    for (const Case &k : cases) {
        PreviewCanvas c(kHolderPreviewWidth, kHolderPreviewHeight, kBlack);
        c.Fill(k.a, kWhite);
        c.Fill(k.b, kWhite);
        EXPECT_EQ(RootFound(c.Data(), v), 0) << k.what;
    }
}

// Four windows make two edges both ways: the edge test is ambiguous and
// the variant's black rectangle {100, 200, 40, 80} decides.
TEST(HolderRoot, AmbiguousEdgesLeaveItToTheBlackRectangle) {
    const VariantCase &v = kVariantCases[4];
    for (const bool darkBlack : {true, false}) {
        PreviewCanvas c(kHolderPreviewWidth, kHolderPreviewHeight, kBlack, 1);
        for (long top : {17L, 48L})
            for (long left : {24L, 89L}) c.Fill(Rect(top, top + 10, left, left + 12), kWhite);
        if (!darkBlack) c.Fill(Rect(100, 200, 40, 80), Grey(120));
        EXPECT_EQ(RootFound(c.Data(), v), darkBlack ? 1 : 0);
    }
}

// Model 48: variant 1 black, variant 2 half white and half black
// (uncertain), variant 3 black. Variant 2's black rectangle
// {110, 160, 305, 365} decides, with the black level variant 3 measured.
TEST(HolderRoot, UncertainVariantIsDecidedByItsBlackRectangle) {
    const VariantCase v{48, 0, {}, 0, 0, 0};
    struct Case {
        long lightRows;  // rows of the black rectangle drawn light
        int found;
    } const cases[] = {{0, 1}, {4, 1}, {25, 0}};
    for (const Case &k : cases) {
        PreviewCanvas c(kHolderPreviewWidth, kHolderPreviewHeight, kBlack, 2, 3);
        c.Fill(Rect(0, 31, 307, 348), kWhite);  // 1271 white, 1271 black of 2542
        // 4 of 50 rows keep 92% of it black; 25 rows only half.
        c.Fill(Rect(110, 110 + k.lightRows, 305, 365), Grey(200));
        EXPECT_EQ(RootFound(c.Data(), v), k.found) << k.lightRows << " light rows";
    }
}

// Variant 2 of model 48 on a preview 340 wide: its columns 340 to 388 lie
// outside and count as black (1519 pixels, within 1352..2481); the rest of
// the preview is a grey that counts as neither.
TEST(HolderRoot, PixelsOffThePreviewCountAsBlack) {
    const VariantCase v{48, 0, {}, 0, 0, 0};
    for (const long width : {340L, 420L}) {
        PreviewCanvas c(width, 100, Grey(60));
        c.Fill(Rect(2, 28, 309, 319), kWhite);
        c.Fill(Rect(2, 28, 325, 335), kWhite);
        EXPECT_EQ(RootFound(c.Data(), v), width == 340 ? 1 : 0) << "width " << width;
    }
}

TEST(HolderRoot, ModelsWithoutATableAndBadPreviews) {
    PreviewCanvas c(kHolderPreviewWidth, kHolderPreviewHeight, kBlack);
    ReflectiveCheck check;
    DETECT_DATA data = c.Data();
    int found = 9;
    for (const unsigned long model : {0ul, 49ul, 149ul, ~0ul}) {
        EXPECT_EQ(check.CheckHolderRoot(data, found, 0, model, 3), 2) << model;
        EXPECT_EQ(found, 0);
    }
    // The second scan unit has a table for model 65 only.
    EXPECT_EQ(check.CheckHolderRoot(data, found, 2, 48, 1), 2);
    // Fewer variants than the table has: only those are tried, and no
    // more than the arrays hold are ever written.
    DrawWindows(c, kVariantCases[2].white, 24, 12, 0);  // model 48, variant 3
    data = c.Data();
    EXPECT_EQ(check.CheckHolderRoot(data, found, 0, 48, 2), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(check.CheckHolderRoot(data, found, 0, 48, 3), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(check.CheckHolderRoot(data, found, 0, 48, 1L << 40), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(check.CheckHolderRoot(data, found, 0, 48, -4), 0);
    EXPECT_EQ(found, 0);

    DETECT_DATA bad = data;
    bad.wPixelOrder = 3;
    EXPECT_EQ(check.CheckHolderRoot(bad, found, 0, 48, 3), 2);
    bad = data;
    bad.lBytesPerLine = data.lWidth * 3 - 1;
    EXPECT_EQ(check.CheckHolderRoot(bad, found, 0, 48, 3), 2);
    bad = data;
    bad.pImage = nullptr;
    EXPECT_EQ(check.CheckHolderRoot(bad, found, 0, 48, 3), 2);
    EXPECT_EQ(found, 0);
}

// The white and black levels are the most common green levels above 99
// and below 41, the lower one on a tie.
TEST(HolderRoot, LevelsAreTheMostCommonFirstOnTies) {
    PreviewCanvas c(40, 40, Grey(60));
    c.Fill(Rect(0, 10, 0, 30), Rgb{0, 216, 0});   // 300 at 216
    c.Fill(Rect(10, 20, 0, 30), Rgb{0, 200, 0});  // 300 at 200
    c.Fill(Rect(20, 25, 0, 20), Rgb{0, 30, 0});   // 100 at 30
    c.Fill(Rect(25, 30, 0, 20), Rgb{0, 5, 0});    // 100 at 5
    c.Fill(Rect(30, 32, 0, 20), Rgb{0, 120, 0});  // 40 at 120
    DETECT_DATA data = c.Data();
    ReflectiveCheck::Wrapper w(data);
    ReflectiveCheck check;
    unsigned char white = 0, black = 0;
    long result = 9;
    ASSERT_EQ(check.CheckWhiteArea(w, Rect(0, 40, 0, 40), &white, &black, 851, 474, result), 0);
    EXPECT_EQ(white, 200);
    EXPECT_EQ(black, 5);
    // Nothing light at all: the white level is 100.
    ASSERT_EQ(check.CheckWhiteArea(w, Rect(20, 30, 0, 20), &white, &black, 851, 474, result), 0);
    EXPECT_EQ(white, 100);
    EXPECT_EQ(result, 0);
}

}  // namespace
