// Slide-mount windows by the model's rule: the whole preview for mat type
// 5, mount spans from brightness profiles (the 4x2 and 4x1N holders), and
// the border cut of every other model at 100 dpi (on the level image) and
// at 200 dpi (on blocks of a hundredth of an inch). Expected windows are
// worked out from the drawn mounts with the rules' lengths at the
// resolution drawn (e.g. at 100 dpi 3 mm is 12 px, 35 mm 138 px).

#include <gtest/gtest.h>

#include <vector>

#include "FilmTestSupport.h"
#include "MountFixtures.h"
#include "windows.h"

namespace {

constexpr Rgb kMountBoard{30, 30, 30};  // a mount's frame: neither dark nor film
constexpr Rgb kBrightMount{100, 100, 100};

struct Box {
    long top, left, width, height;
};

void ExpectWindows(const CFAR &far, const std::vector<Box> &boxes, const char *what) {
    ASSERT_EQ(far.m_lStripCount, static_cast<long>(boxes.size())) << what;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const LOCATION_DATA &w = far.m_pStripList[i];
        EXPECT_EQ(w.lTop, boxes[i].top) << what << " window " << i;
        EXPECT_EQ(w.lLeft, boxes[i].left) << what << " window " << i;
        EXPECT_EQ(w.lWidth, boxes[i].width) << what << " window " << i;
        EXPECT_EQ(w.lHeight, boxes[i].height) << what << " window " << i;
        EXPECT_EQ(w.lRectWidth, boxes[i].width) << what << " window " << i;
        EXPECT_EQ(w.lRectHeight, boxes[i].height) << what << " window " << i;
        EXPECT_EQ(w.dAngle, 0.0);
    }
}

TEST(MountWindows, MatType5IsOneWindowWhateverTheImage) {
    // 300 dpi: 0.5 mm is 6 px, 1.0 mm 12, 2.5 mm 30.
    for (uint16_t order : kAllOrders) {
        FilmPreview p(400, 300, 300, order, 2);
        draw_textured_patch(p, 0, 0, 400, 300, kPositive, 120, 7);
        CFAR far(149, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 5);
        Attach(far, p);
        ASSERT_EQ(far.AnalysMountAreaRoot(), FAR_SUCCESS);
        ExpectWindows(far, {{6, 6, 388, 270}}, "mat type 5");
    }
}

TEST(MountWindows, SpansOfPlainProfiles) {
    // 100 dpi with blocks of one pixel: 36 mm is 142 positions, 42 mm 165,
    // 53 mm 209. A span reaches 209 past its start and on to the next empty
    // position; it ends at the last filled position before the one it
    // stopped at (the profile's end is where the last span stops).
    struct Case {
        const char *what;
        std::vector<std::pair<long, long>> blocks;  // filled [from, to), value 50
        FAR_RESULT result;
        std::vector<std::pair<long, long>> spans;
    } const cases[] = {
        {"empty", {}, FAR_NOT_FOUND, {}},
        {"141 positions", {{100, 241}}, FAR_NOT_FOUND, {}},
        {"142 positions", {{100, 242}}, FAR_SUCCESS, {{100, 240}}},
        {"one mount of 76 mm", {{100, 400}}, FAR_SUCCESS, {{100, 398}}},
        {"two mounts with a gap", {{100, 300}, {320, 518}}, FAR_SUCCESS, {{100, 299}, {320, 516}}},
        {"418 positions without a gap", {{100, 518}}, FAR_BAD_PARAMETER, {}},  // the second span has no length
    };
    for (const Case &c : cases) {
        std::vector<long> profile(600, 0);
        for (auto [from, to] : c.blocks)
            for (long k = from; k < to; ++k) profile[k] = 50;
        FilmPreview p(600, 10, 100, kOrderRGB, 0);
        CFAR far(52, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
        Attach(far, p);
        far.m_sReductionStep = 1;
        short count = -1;
        ASSERT_EQ(far.AnalysMountHolderList(profile.data(), 599, &count), c.result) << c.what;
        if (c.result != FAR_SUCCESS) continue;
        ASSERT_EQ(count, static_cast<short>(c.spans.size())) << c.what;
        for (size_t k = 0; k < c.spans.size(); ++k) {
            EXPECT_EQ(far.m_plMountSpanStart[k], c.spans[k].first) << c.what;
            EXPECT_EQ(far.m_plMountSpanEnd[k], c.spans[k].second) << c.what;
        }
    }
}

TEST(MountWindows, LongSpanNarrowedToItsFullPart) {
    // 10 at 0..29 and 250..299, 100 between: the span 0..298 keeps only the
    // positions above 90 (0.9 of the highest), 30..249.
    std::vector<long> profile(300, 10);
    for (long k = 30; k < 250; ++k) profile[k] = 100;
    FilmPreview p(300, 10, 100, kOrderRGB, 0);
    CFAR far(52, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    far.m_sReductionStep = 1;
    short count = 0;
    ASSERT_EQ(far.AnalysMountHolderList(profile.data(), 299, &count), FAR_SUCCESS);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(far.m_plMountSpanStart[0], 30);
    EXPECT_EQ(far.m_plMountSpanEnd[0], 249);
    EXPECT_EQ(far.AnalysMountHolderList(profile.data(), 299, nullptr), FAR_BAD_PARAMETER);
    EXPECT_EQ(far.AnalysMountHolderList(nullptr, 299, &count), FAR_BAD_PARAMETER);
    EXPECT_EQ(far.AnalysMountHolderList(nullptr, -1, &count), FAR_NOT_FOUND);
}

TEST(MountWindows, FourByTwoHolderAt100dpi) {
    // Two columns and four rows of bright mounts, 200 x 200 px with 20 px
    // gaps from (30, 30). Column spans 30..229 and 250..448, row spans
    // 30..229, 250..449, 470..669 and 690..888; each window lies 3 mm
    // (12 px) inside its spans.
    for (unsigned long model : {52UL, 79UL}) {
        FilmPreview p(480, 920, 100, kOrderBGR, 1);
        for (long j = 0; j < 4; ++j)
            for (long i = 0; i < 2; ++i)
                draw_patch(p, 30 + 220 * i, 30 + 220 * j, 230 + 220 * i, 230 + 220 * j, kBrightMount);
        CFAR far(model, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
        Attach(far, p);
        far.m_sReductionStep = 10;
        far.m_sLevelThreshold = 225;
        ASSERT_EQ(far.AnalysMountAreaRoot(), FAR_SUCCESS);
        const long tops[4] = {42, 262, 482, 702}, heights[4] = {176, 176, 176, 175};
        std::vector<Box> boxes;
        for (long left : {42L, 262L})
            for (long r = 0; r < 4; ++r) boxes.push_back({tops[r], left, left == 42 ? 176 : 175, heights[r]});
        ExpectWindows(far, boxes, "4x2");
        EXPECT_EQ(far.m_sReductionStep, 10);
        EXPECT_EQ(far.m_sLevelThreshold, 225);
    }
}

TEST(MountWindows, FourByOneHolderByItsBrightLines) {
    // 100 dpi: 40 mm is 157 px, 5 mm 20, 50 mm 197. Two dark mounts closed
    // by lamp lines of 10 rows: bottoms at rows 199 and 409, windows from
    // 22 and 232, 157 rows high.
    struct Case {
        const char *what;
        unsigned long model;
        bool lampRight;  // the lamp beside the mounts from column 250
        long left, width;
    } const cases[] = {
        {"no edge, model 77", 77, false, 14, 282},    // 3.5 mm; 300 - 4.5 mm
        {"no edge, model 56", 56, false, 10, 279},    // 2.53 mm; 300 - 5.29 mm
        {"right edge", 58, true, 72, 157},            // 249 + 5 mm - 50 mm
    };
    for (const Case &c : cases) {
        FilmPreview p(300, 440, 100, kOrderRGB, 0);
        draw_patch(p, 0, 200, 300, 210, kLight);
        draw_patch(p, 0, 410, 300, 420, kLight);
        if (c.lampRight) draw_patch(p, 250, 0, 300, 440, kLight);
        CFAR far(c.model, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
        Attach(far, p);
        ASSERT_EQ(far.AnalysMountAreaRoot(), FAR_SUCCESS) << c.what;
        ExpectWindows(far, {{22, c.left, c.width, 157}, {232, c.left, c.width, 157}}, c.what);
    }
    FilmPreview dark(300, 440, 100, kOrderRGB, 0);
    CFAR far(77, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
    Attach(far, dark);
    EXPECT_EQ(far.AnalysMountAreaRoot(), FAR_NOT_FOUND);
}

// Two by two mounts of 200 x 200 px (at 100 dpi; scale 2 at 200 dpi) with
// lamp gaps of 20 px from (20, 20); openings of 140 x 94 px (35.6 x 23.9 mm)
// showing positive film, at (30, 53) inside each mount.
FilmPreview BorderCutMounts(long scale, uint16_t order) {
    FilmPreview p(460 * scale, 460 * scale, 100 * scale, order, order == kOrderXRGB ? 0 : 3, kLight);
    for (long j = 0; j < 2; ++j)
        for (long i = 0; i < 2; ++i)
            draw_slide_mounts(p, (20 + 220 * i) * scale, (20 + 220 * j) * scale, 1, 1, 200 * scale, 200 * scale,
                              140 * scale, 94 * scale, kMountBoard, kPositive);
    return p;
}

TEST(MountWindows, BorderCutAt100dpiOnTheLevelImage) {
    // Borders at columns 19, 219, 239, 439 (the opening edges have film
    // beside them): column cuts 0, 19, 219, 239, 439, 459; rows likewise at
    // 20, 220, 240, 440. Windows 3 mm (12 px) inside each cell of the cuts.
    for (uint16_t order : kAllOrders) {
        FilmPreview p = BorderCutMounts(1, order);
        CFAR far(149, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
        Attach(far, p);
        far.m_wFilmKind = FILM_KIND_POSITIVE;
        ASSERT_EQ(far.TransTwoValueData(1), FAR_SUCCESS);
        ASSERT_EQ(far.AnalysMountAreaRoot(), FAR_SUCCESS);
        ExpectWindows(far, {{32, 31, 177, 177}, {252, 31, 177, 177}, {32, 251, 177, 177}, {252, 251, 177, 177}},
                      "100 dpi");
        EXPECT_EQ(far.m_pLevelImage, nullptr);
    }
}

TEST(MountWindows, BorderCutAt200dpiOnBlocks) {
    // The same cuts in blocks of 2 px; windows 12 blocks inside them,
    // scaled back: (19 + 12) x 2 = 62 to (219 - 12) x 2 = 414.
    for (uint16_t order : kAllOrders) {
        FilmPreview p = BorderCutMounts(2, order);
        CFAR far(149, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
        Attach(far, p);
        ASSERT_EQ(far.AnalysMountAreaRoot(), FAR_SUCCESS);
        ExpectWindows(far, {{64, 62, 353, 353}, {504, 62, 353, 353}, {64, 502, 353, 353}, {504, 502, 353, 353}},
                      "200 dpi");
        EXPECT_EQ(far.m_sReductionStep, 2);
        EXPECT_EQ(far.m_plReducedImage, nullptr);
    }
}

TEST(MountWindows, BorderCutWithoutMountsFindsNothing) {
    // The bare lamp has no edge: one band of the whole width, whose 100
    // rows are fewer than a border's 138: no window.
    FilmPreview lamp(460, 100, 100, kOrderRGB, 0, kLight);
    CFAR far(149, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
    Attach(far, lamp);
    ASSERT_EQ(far.TransTwoValueData(1), FAR_SUCCESS);
    EXPECT_EQ(far.AnalysMountAreaDraft(), FAR_NOT_FOUND);
    EXPECT_EQ(far.AnalysMountAreaDraft(), FAR_BAD_PARAMETER);  // the level image is gone
}

TEST(MountWindows, LongSegmentSplitAtAWeakEdge) {
    // A level image of 400 x 200 at 100 dpi: lamp, a mount frame from
    // column 20, film (level 60) from 44 to 279, the frame to 299, lamp.
    // Borders at 19 and 299 leave 281 positions, more than one mount (52
    // mm, 205). A strip of 30 columns without film (level 10 in rows 0..99,
    // 45 below) makes a weak edge of 100 rows on its left; where it lies
    // 52 mm before the end (window 95..142) or 52 mm after the start
    // (200..247) the segment is cut there. The one band of at least 35 mm
    // is one window, 3 mm (12 px) inside it.
    struct Case {
        const char *what;
        long strip;  // first column of the strip
        long cut;    // the weak edge
    } const cases[] = {{"before the end", 100, 99}, {"after the start", 205, 204}};
    for (const Case &c : cases) {
        FilmPreview p(400, 200, 100, kOrderRGB, 0);
        CFAR far(149, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
        Attach(far, p);
        far.m_pLevelImage = static_cast<unsigned char *>(GlobalAlloc(GHND, 400 * 200));
        for (long y = 0; y < 200; ++y) {
            for (long x = 0; x < 400; ++x) {
                unsigned char v = 250;
                if (x >= 20 && x < 300) v = x >= 44 && x < 280 ? 60 : 30;
                if (x >= c.strip && x < c.strip + 30) v = y < 100 ? 10 : 45;
                far.m_pLevelImage[y * 400 + x] = v;
            }
        }
        ASSERT_EQ(far.AnalysMountAreaDraft(), FAR_SUCCESS) << c.what;
        const long c0 = c.cut == 99 ? 99 : 19, c1 = c.cut == 99 ? 299 : 204;
        ExpectWindows(far, {{12, c0 + 12, c1 - c0 + 1 - 24, 176}}, c.what);
    }
}

TEST(MountWindows, SlidesOfTheMountsLocatedWithin1mm) {
    // The whole road on holder 0: the holder type sees lamp rows and no dark
    // area (a mount holder), the border cut makes the windows, and each
    // slide is found inside its window; frames are mounted positives.
    for (long scale : {1L, 2L}) {
        for (uint16_t order : kAllOrders) {
            FilmPreview p = BorderCutMounts(scale, order);
            CFAR far(149, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
            short kind = FILM_KIND_POSITIVE;
            ASSERT_EQ(far.DoFAR(FilmDataOf(p, 2, true), p.pixels(), &kind), FAR_SUCCESS);
            EXPECT_EQ(kind, FILM_KIND_POSITIVE_MOUNTED);
            ASSERT_EQ(far.GetImageNumber(1), 4);
            const long mm = film_px(1.0, p.dpi);
            for (long k = 0; k < 4; ++k) {
                LOCATION_DATA f{};
                long colour = 0;
                ASSERT_EQ(far.GetImageLocation(1, k, &f, &colour), FAR_SUCCESS);
                const long i = k / 2, j = k % 2;  // band by band
                const long ox = (20 + 220 * i + 30) * scale, oy = (20 + 220 * j + 53) * scale;
                EXPECT_NEAR(f.lLeft, ox, mm) << scale << " " << k;
                EXPECT_NEAR(f.lTop, oy, mm) << scale << " " << k;
                EXPECT_NEAR(f.lLeft + f.lWidth, ox + 140 * scale, mm) << scale << " " << k;
                EXPECT_NEAR(f.lTop + f.lHeight, oy + 94 * scale, mm) << scale << " " << k;
                EXPECT_EQ(f.dAngle, 0.0);
                EXPECT_EQ(colour, 1);
            }
        }
    }
}

}  // namespace
