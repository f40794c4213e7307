// Holder type on the classic path of holder recognition (holder 0, positive
// film): whether a slide-mount holder lies there, by the rule of the model
// and the transparency unit's area class. One fixture with and one without
// mounts for each rule. All previews are 100 dpi, so the classic path's
// blocks are 10 pixels and its level threshold is 225.

#include <gtest/gtest.h>

#include <functional>

#include "FilmTestSupport.h"

namespace {

constexpr Rgb kMountFrame{128, 128, 128};

struct Drawing {
    long width, height;
    std::function<void(FilmPreview &)> draw;
};

// Sets a recogniser up as the driver's classic path does for holder 0 with
// positive film and runs the holder type alone: the mount analyses after it
// may drop the flag again, and they are not what is tested here.
void RunHolderType(CFAR &far, FilmPreview &p, uint16_t areaClass) {
    far.m_FilmData = FilmDataOf(p, areaClass, true);
    far.m_pImage = p.pixels();
    far.m_wFilmKind = FILM_KIND_POSITIVE;
    far.SetClassicReductionStep();
    far.m_sLevelThreshold = static_cast<int16_t>(far.m_lBrightLimit4);
    ASSERT_EQ(far.AnalysHolderType(), FAR_SUCCESS);
}

// The mount flag that the holder type leaves.
uint32_t MountFlagOf(unsigned long model, long matType, uint16_t areaClass, const Drawing &d,
                     uint16_t order = kOrderRGB) {
    FilmPreview p(d.width, d.height, 100, order, order == kOrderXRGB ? 0 : 2);
    d.draw(p);
    CFAR far(model, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, matType);
    RunHolderType(far, p, areaClass);
    return far.m_dwMountFlag;
}

TEST(HolderType, MatType5BySizeAlone) {
    // 100 mm are 394 pixels: a preview of 90 x 120 mm (354 x 472) is larger
    // in one direction, one of 90 x 95 mm (354 x 374) is not.
    EXPECT_EQ(MountFlagOf(149, 5, 4, {354, 472, [](FilmPreview &) {}}), 0u);
    EXPECT_EQ(MountFlagOf(149, 5, 4, {354, 374, [](FilmPreview &) {}}), 1u);
}

TEST(HolderType, LargeAreaByPartlyBrightRowsAndColumns) {
    // 800 x 1000 pixels are 80 x 100 blocks. Sixteen mounts of 200 x 250
    // pixels with openings of 140 x 90: the columns through openings have
    // 36 of 100 bright blocks, the rows through openings 56 of 80; 56
    // columns and 36 rows are partly bright, more than 0.17 of each.
    const Drawing mounts{800, 1000, [](FilmPreview &p) {
                             draw_slide_mounts(p, 0, 0, 4, 4, 200, 250, 140, 90, kMountFrame, kLight);
                         }};
    // An empty unit: every block bright, nothing partly bright.
    const Drawing empty{800, 1000, [](FilmPreview &p) { draw_patch(p, 0, 0, 800, 1000, kLight); }};
    // Two bright strips across the whole width: every column partly bright,
    // but every row all or nothing.
    const Drawing strips{800, 1000, [](FilmPreview &p) {
                             draw_patch(p, 0, 200, 800, 340, kLight);
                             draw_patch(p, 0, 600, 800, 740, kLight);
                         }};
    for (uint16_t order : kAllOrders) {
        EXPECT_EQ(MountFlagOf(149, 0, 0, mounts, order), 1u) << "order " << order;
        EXPECT_EQ(MountFlagOf(149, 0, 1, empty, order), 0u) << "order " << order;
        EXPECT_EQ(MountFlagOf(149, 0, 0, strips, order), 0u) << "order " << order;
    }
}

TEST(HolderType, LargeAreaKeepsTheFilmRange) {
    // A dark left margin of 100 pixels (10 blocks) beside an empty unit
    // with a grey patch in it.
    FilmPreview p(800, 1000, 100, kOrderRGB, 0);
    draw_patch(p, 100, 0, 800, 1000, kLight);
    draw_patch(p, 300, 400, 500, 600, kMountFrame);
    CFAR far(149, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    RunHolderType(far, p, 0);
    // Block columns 0..9 are dark and 30..49 hold the grey patch: the last
    // column below 90 bright blocks is 49. Every row has 70 or 50 of 80,
    // all below 72: the rows span the grid. Inside the range 20 columns
    // (30..49, 80 bright) and all 100 rows (40 or 20 of 50) are partly
    // bright: many mount-like openings.
    EXPECT_EQ(far.m_AnalysisRange.lLeft, 0);
    EXPECT_EQ(far.m_AnalysisRange.lRight, 49);
    EXPECT_EQ(far.m_AnalysisRange.lTop, 0);
    EXPECT_EQ(far.m_AnalysisRange.lBottom, 99);
    EXPECT_EQ(far.m_dwMountFlag, 1u);
}

TEST(HolderType, SmallAreaByBrightRowsAndTheMiddleColumn) {
    struct Case {
        const char *what;
        unsigned long model;
        uint16_t areaClass;
        Drawing drawing;
        uint32_t mount;
    } const cases[] = {
        // 100 of 500 rows all bright, nothing dark.
        {"bright rows", 149, 2,
         {400, 500,
          [](FilmPreview &p) {
              draw_patch(p, 0, 0, 400, 500, kMountFrame);
              draw_patch(p, 0, 0, 400, 100, kLight);
          }},
         1},
        // Dark holder around one film patch: more than half dark.
        {"film on the holder", 149, 2,
         {400, 500, [](FilmPreview &p) { draw_patch(p, 100, 100, 300, 300, kPositive); }}, 0},
        // Class 3: two openings 200 rows (50.8 mm, between 48 and 55 mm)
        // down the middle column, 200 pixels wide (below 65 mm).
        {"two mount openings", 149, 3,
         {400, 900,
          [](FilmPreview &p) {
              draw_patch(p, 100, 100, 300, 300, kLight);
              draw_patch(p, 100, 400, 300, 600, kLight);
          }},
         1},
        {"one mount opening", 149, 3,
         {400, 900, [](FilmPreview &p) { draw_patch(p, 100, 100, 300, 300, kLight); }}, 0},
        // Openings 360 pixels wide: over 10 rows of the middle band hold
        // more than 255 lit pixels, so these are no mounts...
        {"wide openings", 149, 3,
         {400, 900,
          [](FilmPreview &p) {
              draw_patch(p, 20, 100, 380, 300, kLight);
              draw_patch(p, 20, 400, 380, 600, kLight);
          }},
         0},
        // ...except on the models that skip that test.
        {"wide openings, model 67", 67, 3,
         {400, 900,
          [](FilmPreview &p) {
              draw_patch(p, 20, 100, 380, 300, kLight);
              draw_patch(p, 20, 400, 380, 600, kLight);
          }},
         1},
        // A dark gap of 5 rows (below 1.5 mm = 6) joins two halves into one
        // run of 200 rows; with a second opening that makes two runs.
        {"bridged gap", 149, 3,
         {400, 900,
          [](FilmPreview &p) {
              draw_patch(p, 100, 100, 300, 198, kLight);
              draw_patch(p, 100, 203, 300, 300, kLight);
              draw_patch(p, 100, 400, 300, 600, kLight);
          }},
         1},
        // Class 5 is always a mount holder; class 4 by more than 4 rows
        // bright over three quarters of the width.
        {"class 5", 149, 5, {400, 500, [](FilmPreview &) {}}, 1},
        {"class 4, five bright rows", 149, 4,
         {400, 500, [](FilmPreview &p) { draw_patch(p, 0, 10, 320, 15, kLight); }}, 1},
        {"class 4, four bright rows", 149, 4,
         {400, 500, [](FilmPreview &p) { draw_patch(p, 0, 10, 320, 14, kLight); }}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MountFlagOf(c.model, 0, c.areaClass, c.drawing), c.mount) << c.what;
}

TEST(HolderType, BrightRowsOf40mmForTheHOV42Models) {
    // 40 mm are 157 pixels, 0.8 mm 3 rows.
    struct Case {
        long bandWidth, bandRows;
        uint32_t mount;
    } const cases[] = {{200, 5, 1}, {157, 3, 1}, {156, 5, 0}, {200, 2, 0}};
    for (unsigned long model : {56UL, 58UL, 75UL, 77UL}) {
        for (const Case &c : cases) {
            const Drawing band{300, 200, [&c](FilmPreview &p) {
                                   draw_patch(p, 20, 50, 20 + c.bandWidth, 50 + c.bandRows, kLight);
                               }};
            EXPECT_EQ(MountFlagOf(model, 0, 2, band), c.mount)
                << "model " << model << " band " << c.bandWidth << "x" << c.bandRows;
        }
    }
}

TEST(HolderType, OpenColumnsAt34And109mmForTheHOV21Models) {
    // Mount positions: columns 134 and 429, each give or take 4.
    struct Case {
        const char *what;
        long width;
        long bandLeft;  // a lit band of 5 columns, full height
        uint32_t mount;
    } const cases[] = {
        {"open at 34 mm", 500, 132, 1},
        {"open at the edge of 34 mm", 500, 126, 1},  // columns 126..130
        {"open at 109 mm", 500, 427, 1},
        {"open elsewhere", 500, 200, 0},
        {"open just beside 34 mm", 500, 139, 0},
        {"narrow preview, open at 34 mm", 200, 132, 1},
        {"narrow preview, closed", 200, -10, 0},
    };
    for (unsigned long model : {52UL, 79UL}) {
        for (const Case &c : cases) {
            const Drawing d{c.width, 300, [&c](FilmPreview &p) {
                                draw_patch(p, c.bandLeft, 0, c.bandLeft + 5, p.height, kMountFrame);
                            }};
            EXPECT_EQ(MountFlagOf(model, 0, 2, d), c.mount) << "model " << model << ": " << c.what;
        }
    }
}

TEST(HolderType, NegativeFilmIsNeverAskedForAMountHolder) {
    FilmPreview p(800, 1000, 100, kOrderRGB, 0);
    draw_slide_mounts(p, 0, 0, 4, 4, 200, 250, 140, 90, kMountFrame, kLight);
    CFAR far(149, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    short kind = FILM_KIND_COLOUR_NEGATIVE;
    far.DoFAR(FilmDataOf(p, 0, false), p.pixels(), &kind);
    EXPECT_EQ(far.m_dwMountFlag, 0u);
}

TEST(HolderType, LevelImageIsKeptOnlyForAMountHolder) {
    // The small-area rule leaves its grey image for the mount analysis and
    // frees it otherwise.
    for (uint32_t mount : {1u, 0u}) {
        FilmPreview p(400, 500, 100, kOrderRGB, 0);
        if (mount) {
            draw_patch(p, 0, 0, 400, 500, kMountFrame);
            draw_patch(p, 0, 0, 400, 100, kLight);
        }
        CFAR far(149, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
        Attach(far, p);
        far.m_wFilmKind = FILM_KIND_POSITIVE;
        ASSERT_EQ(far.AnalysHolderType(), FAR_SUCCESS);
        EXPECT_EQ(far.m_dwMountFlag, mount);
        EXPECT_EQ(far.m_pLevelImage != nullptr, mount == 1);
        EXPECT_EQ(far.m_lBrightLimit4, 225);
    }
}

}  // namespace
