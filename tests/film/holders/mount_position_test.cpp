// The slide inside a mount window: the level stretch, empty windows, the
// inner edge of the mount's frame, the picture's edges and orientation,
// the default record of a window without edges, and the conversion back to
// preview coordinates. Lengths at the resolution drawn: at 100 dpi 21.5 mm
// is 85 px and 33.2 mm 131; at 300 dpi 0.5 mm is 6 px, 1.2 mm 14, 5 mm 59.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "FilmTestSupport.h"
#include "HardwareData.h"
#include "MountFixtures.h"

namespace {

constexpr Rgb kMountBoard{30, 30, 30};

TEST(MountPosition, LevelStretchOfTheWindow) {
    struct Case {
        const char *what;
        int loadState;
        long low, range;  // from the hardware data when it is loaded
        long level, count, filmPixels;
        std::vector<std::pair<int, int>> table;  // level, expected
    } const cases[] = {
        {"film at 100", 1, 0, 0, 100, 100, 100,
         {{5, 0}, {10, 0}, {11, 3}, {50, 113}, {100, 255}, {130, 255}, {161, 255}, {255, 255}}},
        {"most levels above 200", 1, 0, 0, 210, 1000, 1000, {{5, 5}, {100, 100}, {210, 210}}},
        {"no level above 5 %", 1, 0, 0, 30, 1, 1000, {{20, 85}, {39, 247}, {40, 255}, {200, 255}}},
        {"top at the low level", 0, 125, 255, 150, 100, 100, {{5, 5}, {126, 126}, {200, 200}}},
        {"file's own range", 0, 25, 200, 60, 100, 100, {{25, 0}, {30, 29}, {60, 200}, {255, 200}}},
    };
    for (const Case &c : cases) {
        g_LastHrdFileError = c.loadState;
        g_DTRInfo.lMountThreshold1 = c.low;
        g_DTRInfo.lMountThreshold2 = c.range;
        CFAR far(149, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
        long histogram[256] = {};
        histogram[c.level] = c.count;
        unsigned char table[256];
        for (int v = 0; v < 256; ++v) table[v] = static_cast<unsigned char>(v);
        far.MakeBestLUT(histogram, table, c.filmPixels);
        for (auto [level, expected] : c.table) EXPECT_EQ(table[level], expected) << c.what << " level " << level;
    }
}

TEST(MountPosition, EmptyWindowsBySize) {
    // Large areas: the top levels against half the window. Small areas: 200
    // and up against 0.8 x 24 mm x 36 mm (94 x 142 px at 100 dpi: 10678.4).
    struct Case {
        uint16_t areaClass;
        long level, count, pixels;
        uint16_t result;
    } const cases[] = {
        {0, 245, 500, 1000, 0},       {0, 255, 501, 1000, 0xFFFF}, {1, 244, 1000, 1000, 0},
        {2, 200, 10678, 20000, 0},    {2, 200, 10679, 20000, 0xFFFF}, {3, 199, 20000, 20000, 0},
    };
    for (const Case &c : cases) {
        FilmPreview p(10, 10, 100, kOrderRGB, 0);
        CFAR far(149, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
        Attach(far, p, c.areaClass);
        long histogram[256] = {};
        histogram[c.level] = c.count;
        EXPECT_EQ(far.SetBestThresholdMount(histogram, c.pixels), c.result) << c.areaClass << " " << c.count;
    }
}

TEST(MountPosition, InnerEdgeOfTheMountFrame) {
    // A strong line of t rows (from row 10, or ending at row 388 going
    // back), then nothing: a line of at most 0.5 mm (6 rows) moves the
    // opening 6 rows past it; a thicker line, or a strong row within 5 mm
    // after that, leaves the start.
    struct Case {
        long thickness;
        long strongRow;  // -1: none
        long forward, backward;
    } const cases[] = {
        {5, -1, 21, 377},  // 0.4 mm
        {6, -1, 22, 376},
        {7, -1, 1, 398},   // 0.6 mm
        {5, 60, 1, 398},   // a strong row inside the 5 mm
        {5, 80, 21, 377},  // one past them
    };
    FilmPreview p(10, 10, 300, kOrderRGB, 0);
    CFAR far(149, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    for (const Case &c : cases) {
        std::vector<long> forward(400, 0), backward(400, 0);
        for (long k = 0; k < c.thickness; ++k) forward[10 + k] = backward[388 - k] = 100;
        if (c.strongRow >= 0) forward[c.strongRow] = backward[398 - c.strongRow] = 20;
        EXPECT_EQ(far.CorrectMountArea(1, 200, forward.data()), c.forward) << c.thickness << " " << c.strongRow;
        EXPECT_EQ(far.CorrectMountArea(398, 200, backward.data()), c.backward) << c.thickness << " " << c.strongRow;
    }
    std::vector<long> flat(400, 100);
    EXPECT_EQ(far.CorrectMountArea(1, 200, flat.data()), 1);  // no end of the line before the limit
    EXPECT_EQ(far.CorrectMountArea(7, 7, flat.data()), 7);
    EXPECT_EQ(far.CorrectMountArea(7, 300, nullptr), 7);
}

TEST(MountPosition, SlideLocatedInItsMount) {
    // 300 dpi: a 36 x 24 mm slide (425 x 283 px), lying or upright, at the
    // middle of a dark mount window of 600 x 600 px at (20, 30).
    struct Case {
        long w, h;
    } const cases[] = {{425, 283}, {283, 425}};
    for (const Case &c : cases) {
        for (uint16_t order : kAllOrders) {
            FilmPreview p(700, 700, 300, order, 1, kLight);
            draw_patch(p, 30, 20, 630, 620, kMountBoard);
            const long x0 = 30 + (600 - c.w) / 2, y0 = 20 + (600 - c.h) / 2;
            draw_patch(p, x0, y0, x0 + c.w, y0 + c.h, kPositive);
            CFAR far(149, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
            Attach(far, p, 2);
            SetWindows(far, {Window(20, 30, 600, 600)});
            ASSERT_EQ(far.AnalysMountFilmPosition(), FAR_SUCCESS);
            ASSERT_EQ(far.GetImageNumber(1), 1);
            const LOCATION_DATA &f = far.m_ResultList[1].pData[0];
            const long mm = film_px(1.0, 300);
            EXPECT_NEAR(f.lLeft, x0, mm);
            EXPECT_NEAR(f.lTop, y0, mm);
            EXPECT_NEAR(f.lLeft + f.lWidth, x0 + c.w, mm);
            EXPECT_NEAR(f.lTop + f.lHeight, y0 + c.h, mm);
            EXPECT_EQ(f.lRectWidth, f.lWidth);
            EXPECT_EQ(f.lRectHeight, f.lHeight);
        }
    }
}

TEST(MountPosition, BlankWindowGivesTheCentredDefault) {
    // 100 dpi, a 177 x 177 window at (10, 12) without any edge: centred on
    // (88, 88) of the window, 21.5 mm high and 33.2 mm wide (85 x 131 px,
    // odd sides around the centre: 2 x 42 + 1, 2 x 65 + 1), or upright.
    struct Case {
        const char *what;
        unsigned long model;
        long matType;
        bool flag;
        long top, left, width, height;
    } const cases[] = {
        {"lying", 149, 0, false, 12 + 46, 10 + 23, 131, 85},
        {"mat type 5", 149, 5, false, 12 + 23, 10 + 46, 85, 131},
        {"model 82", 82, 0, false, 12 + 23, 10 + 46, 85, 131},
        {"orientation item", 149, 0, true, 12 + 23, 10 + 46, 85, 131},
    };
    for (const Case &c : cases) {
        if (c.flag) {
            CScannerInfo info(149);
            long one = 1;
            ASSERT_TRUE(info.SetScannerInfo(&one, 1, 5, 0, 4001));
        }
        FilmPreview p(200, 200, 100, kOrderRGB, 0, kMountBoard);
        CFAR far(c.model, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, c.matType);
        Attach(far, p, 2);
        SetWindows(far, {Window(12, 10, 177, 177)});
        ASSERT_EQ(far.AnalysMountFilmPosition(), FAR_SUCCESS) << c.what;
        ASSERT_EQ(far.GetImageNumber(1), 1) << c.what;
        const LOCATION_DATA &f = far.m_ResultList[1].pData[0];
        EXPECT_EQ(f.lTop, c.top) << c.what;
        EXPECT_EQ(f.lLeft, c.left) << c.what;
        EXPECT_EQ(f.lWidth, c.width) << c.what;
        EXPECT_EQ(f.lHeight, c.height) << c.what;
    }
}

TEST(MountPosition, EmptyAndDegenerateWindowsGiveNoRecord) {
    // The lamp through a window of a large area is an empty mount; windows
    // without two columns or three rows, or beyond any preview, are no
    // mount at all. The windows around them still give their records.
    FilmPreview p(300, 300, 100, kOrderXRGB, 0, kMountBoard);
    draw_patch(p, 200, 0, 300, 300, kLight);
    CFAR far(149, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
    Attach(far, p, 0);
    SetWindows(far, {Window(0, 200, 100, 300), Window(0, 0, 1, 100), Window(0, 0, 100, 2), Window(0, 0, 0, 0),
                     Window(0, 0, -5, -5), Window(LONG_MAX, LONG_MIN, 50, 50), Window(0, 0, 100, 100000),
                     Window(0, 0, 50, 50, NAN), Window(5, 5, 2, 3), Window(10, 10, 150, 150)});
    ASSERT_EQ(far.AnalysMountFilmPosition(), FAR_SUCCESS);
    EXPECT_EQ(far.GetImageNumber(1), 2);  // the 2 x 3 and the 150 x 150 windows
}

TEST(MountPosition, ConversionToThePreview) {
    LOCATION_DATA window = Window(100, 50, 400, 300);
    window.lOffsetX = 7;
    FilmPreview p(10, 10, 100, kOrderRGB, 0);
    CFAR far(149, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    // Upright: the rectangle moved by the window's corner.
    LOCATION_DATA r = far.ConvertLocalToGrovalMount(window, 10, 30, 20, 60, 0);
    EXPECT_EQ(r.lTop, 110);
    EXPECT_EQ(r.lLeft, 70);
    EXPECT_EQ(r.lWidth, 41);
    EXPECT_EQ(r.lHeight, 21);
    EXPECT_EQ(r.lRectWidth, 41);
    EXPECT_EQ(r.lRectHeight, 21);
    EXPECT_EQ(r.lOffsetX, 0);
    EXPECT_EQ(r.lOffsetY, 0);
    // Turned: every corner of the rectangle, turned about the window's
    // first corner (57, 100), lies in the box, and the record's first
    // corner is the rectangle's first corner.
    for (double a : {0.1, -0.1}) {
        r = far.ConvertLocalToGrovalMount(window, 10, 30, 20, 60, a);
        EXPECT_EQ(r.dAngle, a);
        EXPECT_EQ(r.lRectWidth, 41);
        EXPECT_EQ(r.lRectHeight, 21);
        for (auto [u, v] : {std::pair{20.0, 10.0}, {60.0, 10.0}, {20.0, 30.0}, {60.0, 30.0}}) {
            const double x = 57 + u * std::cos(a) - v * std::sin(a), y = 100 + u * std::sin(a) + v * std::cos(a);
            EXPECT_GE(x, r.lLeft - 1.0) << a;
            EXPECT_LE(x, r.lLeft + r.lWidth + 0.0) << a;
            EXPECT_GE(y, r.lTop - 1.0) << a;
            EXPECT_LE(y, r.lTop + r.lHeight + 0.0) << a;
        }
        const double fx = 57 + 20 * std::cos(a) - 10 * std::sin(a), fy = 100 + 20 * std::sin(a) + 10 * std::cos(a);
        EXPECT_NEAR(r.lLeft + r.lOffsetX, fx, 1.0) << a;
        EXPECT_NEAR(r.lTop + r.lOffsetY, fy, 1.0) << a;
        EXPECT_TRUE(a > 0 ? r.lOffsetY == 0 : r.lOffsetX == 0) << a;
    }
}

}  // namespace
