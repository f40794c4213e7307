// labels_test.cpp - connected areas and their types on drawn previews:
// raster numbering, diagonal joins, combs, the size, ratio, dust and fill
// boundaries of the area types (254 dpi, so 0.1 mm is one pixel), sparse
// areas swallowing what lies inside them, and rotated rectangles reaching
// past the image.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "PreviewKit.h"
#include "Reflective.h"

namespace {

using kvtest::Preview;
using kvtest::Rgb;

const Rgb kInk{0, 0, 0};

std::unique_ptr<CImgDetect> Labelled(Preview &p) {
    DETECT_DATA d = p.Detect();
    auto detect = std::make_unique<CImgDetect>(&d, TIP_THRE{});
    EXPECT_EQ(detect->TransGrayData(), IPC_SUCCESS);
    EXPECT_EQ(detect->TransTwoValueData(nullptr, 1, 0), IPC_SUCCESS);
    EXPECT_EQ(detect->DoAreaLabeling(), IPC_SUCCESS);
    return detect;
}

long Label(const CImgDetect &d, long x, long y) { return d.m_plabData[y * d.m_DetectData.lWidth + x]; }

TEST(ReflectiveLabels, FirstRasterPixelGetsLabelTwo) {
    Preview p(30, 20, 50);
    p.FillRect(20, 1, 1, 3, kInk);  // starts in row 1
    p.FillRect(2, 2, 5, 5, kInk);   // leftmost, but starts in row 2
    auto d = Labelled(p);
    ASSERT_EQ(d->m_lAreaNum, 2);
    EXPECT_EQ(Label(*d, 20, 2), 2);
    EXPECT_EQ(Label(*d, 4, 4), 3);
    const AREA_INFO &a = d->m_pAreaInfo[0], &b = d->m_pAreaInfo[1];
    EXPECT_EQ(a.lTop, 1);
    EXPECT_EQ(a.lBottom, 3);
    EXPECT_EQ(a.lLeft, 20);
    EXPECT_EQ(a.lRight, 20);
    EXPECT_EQ(a.lCount, 3);
    EXPECT_EQ(b.lTop, 2);
    EXPECT_EQ(b.lBottom, 6);
    EXPECT_EQ(b.lLeft, 2);
    EXPECT_EQ(b.lRight, 6);
    EXPECT_EQ(b.lCount, 25);
}

// Shapes whose pixels form one area each; `pixels` of them in all.
TEST(ReflectiveLabels, DiagonalsAndCombsAreOneAreaEach) {
    struct Case {
        const char *name;
        std::function<void(Preview &)> draw;
        long areas;
        long firstAreaPixels;
    };
    const Case cases[] = {
        {"falling diagonal and rising diagonal",
         [](Preview &p) {
             for (long i = 0; i < 4; ++i) p.Set(2 + i, 2 + i, kInk);
             for (long i = 0; i < 3; ++i) p.Set(15 - i, 2 + i, kInk);
         },
         2, 4},
        {"comb with its spine at the bottom",
         [](Preview &p) {
             for (long x = 2; x <= 20; x += 2) p.FillRect(x, 2, 1, 7, kInk);
             p.FillRect(2, 9, 19, 1, kInk);
         },
         1, 10 * 7 + 19},
        {"comb whose teeth join through diagonal steps",
         [](Preview &p) {
             // Teeth of falling length hang from nothing; each tooth's foot
             // touches the next tooth diagonally, right to left.
             for (long k = 0; k < 8; ++k) {
                 const long x = 22 - 2 * k;
                 p.FillRect(x, 2, 1, 2 + k, kInk);
                 p.Set(x - 1, 2 + 2 + k, kInk);
             }
         },
         1, 8 * 2 + 28 + 8},
    };
    for (const Case &c : cases) {
        Preview p(30, 20, 50);
        c.draw(p);
        auto d = Labelled(p);
        EXPECT_EQ(d->m_lAreaNum, c.areas) << c.name;
        ASSERT_GE(d->m_lAreaNum, 1) << c.name;
        EXPECT_EQ(d->m_pAreaInfo[0].lCount, c.firstAreaPixels) << c.name;
        // Every set pixel carries a final label of 2 or more, and the
        // counts of all areas cover them.
        long set = 0, counted = 0;
        for (long y = 0; y < 20; ++y)
            for (long x = 0; x < 30; ++x)
                if (Label(*d, x, y) != 0) {
                    ++set;
                    EXPECT_GE(Label(*d, x, y), 2) << c.name;
                    EXPECT_LT(Label(*d, x, y), 2 + d->m_lAreaNum) << c.name;
                }
        for (long i = 0; i < d->m_lAreaNum; ++i) counted += d->m_pAreaInfo[i].lCount;
        EXPECT_EQ(set, counted) << c.name;
    }
}

TEST(ReflectiveLabels, BlankPageHasNoAreas) {
    Preview p(60, 40, 50);
    auto d = Labelled(p);
    EXPECT_EQ(d->m_lAreaNum, 0);
    ASSERT_EQ(d->AnalysisAreaType(), IPC_SUCCESS);
    EXPECT_EQ(d->LocationCount(), 1);
    EXPECT_EQ(d->GetAreaNumber(AREA_PHOTO) + d->GetAreaNumber(AREA_TEXT) + d->GetAreaNumber(AREA_SPARSE), 0);
    EXPECT_EQ(d->m_lTextPixels + d->m_lPhotoPixels + d->m_lSparsePixels, 0);
}

// A box 200 x 200 pixels (20 mm) whose outline is 7 pixels thick (5404
// pixels), with an inner bar of 3 rows of 186 pixels (558) and a fourth row
// of extra pixels: 38 make 6000 (fill 0.15), 34 make 5996 (fill 0.1499).
void FillBox(Preview &p, long extra) {
    p.Frame({140, 140, 200, 200, 0}, 7, kInk);
    p.FillRect(47, 47, 186, 3, kInk);
    p.FillRect(47, 50, extra, 1, kInk);
}

// At 254 dpi: minimum area 150 pixels (15 mm), dust 15 pixels (1.5 mm).
TEST(ReflectiveAreaTypes, SizeRatioDustAndFillBoundaries) {
    struct Case {
        const char *name;
        std::function<void(Preview &)> draw;
        short type;
        long probeX, probeY;  // a pixel of the shape
        long labelAfter;      // its value after typing: 2 kept, 1 text, 0 erased
        long photos, texts, sparse;
    };
    const Case cases[] = {
        {"15 x 15 mm solid is a photo", [](Preview &p) { p.FillRect(40, 40, 150, 150, kInk); }, AREA_PHOTO, 100, 100,
         2, 1, 0, 0},
        {"15 x 14.9 mm is text-like", [](Preview &p) { p.FillRect(40, 40, 150, 149, kInk); }, AREA_TEXT, 100, 100, 1,
         0, 1, 0},
        {"15 mm thin outline is large and sparse", [](Preview &p) { p.Frame({115, 115, 150, 150, 0}, 2, kInk); },
         AREA_SPARSE, 40, 100, 2, 0, 0, 1},
        {"fill 0.15 is a photo", [](Preview &p) { FillBox(p, 38); }, AREA_PHOTO, 40, 100, 2, 1, 0, 0},
        {"fill 0.1499 is sparse", [](Preview &p) { FillBox(p, 34); }, AREA_SPARSE, 40, 100, 2, 0, 0, 1},
        {"side ratio 30 is text-like", [](Preview &p) { p.FillRect(20, 100, 300, 10, kInk); }, AREA_TEXT, 100, 105,
         1, 0, 1, 0},
        {"side ratio 30.1 is a line", [](Preview &p) { p.FillRect(20, 100, 301, 10, kInk); }, AREA_LINE, 100, 105, 0,
         0, 0, 0},
        {"1.5 x 1.5 mm is dust", [](Preview &p) { p.FillRect(100, 100, 15, 15, kInk); }, AREA_NOISE, 105, 105, 0, 0,
         0, 0},
        {"1.6 x 1.5 mm is text-like", [](Preview &p) { p.FillRect(100, 100, 16, 15, kInk); }, AREA_TEXT, 105, 105, 1,
         0, 1, 0},
        {"2 x 1 mm is text-like", [](Preview &p) { p.FillRect(100, 100, 20, 10, kInk); }, AREA_TEXT, 105, 105, 1, 0,
         1, 0},
    };
    for (const Case &c : cases) {
        Preview p(340, 340, 254);
        c.draw(p);
        auto d = Labelled(p);
        ASSERT_EQ(d->m_lAreaNum, 1) << c.name;
        ASSERT_EQ(d->AnalysisAreaType(), IPC_SUCCESS) << c.name;
        EXPECT_EQ(d->m_plabInfo[0], c.type) << c.name;
        EXPECT_EQ(Label(*d, c.probeX, c.probeY), c.labelAfter) << c.name;
        EXPECT_EQ(d->GetAreaNumber(AREA_PHOTO), c.photos) << c.name;
        EXPECT_EQ(d->GetAreaNumber(AREA_TEXT), c.texts) << c.name;
        EXPECT_EQ(d->GetAreaNumber(AREA_SPARSE), c.sparse) << c.name;
        // A photo gets its location with its label; element 0 is kept for
        // the page.
        EXPECT_EQ(d->LocationCount(), 1 + c.photos) << c.name;
        if (c.photos) {
            EXPECT_EQ(d->m_pLocation[1].lLabel, 2) << c.name;
        }
    }
}

// A sparse outline of 200 x 200 pixels with a 20 x 20 blob inside. Alone,
// the blob is swallowed. With a 30 x 30 block touching the outline's frame
// (within 2 pixels), the blob stays an area of its own, and the block - a
// later label than both - is not mistaken for dust.
TEST(ReflectiveAreaTypes, SparseAreaSwallowsWhatLiesInsideUnlessItsFrameIsTouched) {
    for (bool touched : {false, true}) {
        Preview p(340, 340, 254);
        p.Frame({140, 140, 200, 200, 0}, 2, kInk);
        p.FillRect(100, 100, 20, 20, kInk);
        if (touched) p.FillRect(241, 100, 30, 30, kInk);
        auto d = Labelled(p);
        ASSERT_EQ(d->AnalysisAreaType(), IPC_SUCCESS);
        EXPECT_EQ(d->m_plabInfo[0], AREA_SPARSE) << touched;
        EXPECT_EQ(d->GetAreaNumber(AREA_SPARSE), 1) << touched;
        const long frame = 200 * 200 - 196 * 196;
        if (!touched) {
            EXPECT_EQ(Label(*d, 110, 110), 2);
            EXPECT_EQ(d->m_pAreaInfo[0].lCount, frame + 400);
            EXPECT_EQ(d->GetAreaNumber(AREA_TEXT), 0);
        } else {
            EXPECT_EQ(Label(*d, 110, 110), 1);  // text-like on its own
            EXPECT_EQ(Label(*d, 250, 110), 1);  // the block is kept
            EXPECT_EQ(d->m_pAreaInfo[0].lCount, frame);
            EXPECT_EQ(d->GetAreaNumber(AREA_TEXT), 2);
        }
    }
}

// A rectangle turned by 0.3 rad whose first corner lies 60 pixels above and
// left of the image: its whole frame and much of its inside fall outside the
// 120 x 120 image. The area inside it that is in the image is merged; the
// points outside are not read.
TEST(ReflectiveAreaTypes, RotatedRectangleReachingPastTheImageMergesOnlyInside) {
    Preview p(120, 120, 50);
    p.FillRect(5, 5, 5, 5, kInk);      // label 2
    p.FillRect(40, 40, 10, 10, kInk);  // label 3, inside the rectangle
    auto d = Labelled(p);
    ASSERT_EQ(d->m_lAreaNum, 2);
    LOCATION_DATA loc{};
    loc.dAngle = 0.3;
    loc.lTop = -60;
    loc.lLeft = -60;
    loc.lRectWidth = 300;
    loc.lRectHeight = 300;
    d->CorrectSkewedAreaLabel(loc, 2);
    EXPECT_EQ(Label(*d, 45, 45), 2);
    EXPECT_EQ(d->m_pAreaInfo[0].lCount, 25 + 100);
    EXPECT_EQ(d->m_pAreaInfo[1].lCount, 0);
    EXPECT_EQ(d->m_pAreaInfo[0].lRight, 49);
}

TEST(ReflectiveAreaTypes, ResetToTextKeepsTheRecord) {
    Preview p(40, 40, 50);
    p.FillRect(10, 12, 6, 4, kInk);
    auto d = Labelled(p);
    d->ResetAreaRect(2, 1);
    EXPECT_EQ(Label(*d, 12, 13), 1);
    EXPECT_EQ(d->m_pAreaInfo[0].lCount, 24);
    EXPECT_EQ(d->m_pAreaInfo[0].lLeft, 10);
    EXPECT_EQ(d->m_pAreaInfo[0].lBottom, 15);
    // Labels without a record are left alone.
    d->ResetAreaRect(1, 0);
    d->ResetAreaRect(9, 0);
    EXPECT_EQ(Label(*d, 12, 13), 1);
}

TEST(ReflectiveAreaTypes, OverlapWithinFivePixelsAndInclusion) {
    struct Case {
        MYRECT a, b;
        bool overlap, include;
    };
    const Case cases[] = {
        {{10, 50, 10, 50}, {10, 50, 10, 50}, true, true},
        {{15, 45, 15, 45}, {10, 50, 10, 50}, true, false},   // 5 short on every side
        {{16, 50, 10, 50}, {10, 50, 10, 50}, false, false},  // 6 short at the top
        {{0, 60, 0, 60}, {70, 80, 70, 80}, false, false},    // apart
        {{0, 60, 0, 60}, {10, 20, 10, 20}, true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CImgDetect::IsAreaOverlap(c.a, c.b), c.overlap) << c.a.lTop << " " << c.b.lTop;
        EXPECT_EQ(CImgDetect::AreaInclude(c.a, c.b), c.include) << c.a.lTop << " " << c.b.lTop;
    }
}

}  // namespace
