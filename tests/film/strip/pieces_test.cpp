// Strip pieces: the over-rectangle at the preview's edges, the holder edge
// in a profile, the level map, the holder tips on a drawn window, and the
// trimming and splitting at light columns without film.

#include <gtest/gtest.h>

#include <climits>
#include <array>
#include <vector>

#include "StripFixtures.h"

namespace {

TEST(StripPieces, OverRectangleAtThePreviewEdges) {
    // 500 x 300 preview at 300 dpi; libkvdtr2's store holds the strip-holder
    // pattern item, so the margin is px(3 mm) = 35.
    struct Case {
        long left, top, width, height;
        FAR_RESULT result;
        long oLeft, oTop, oWidth, oHeight;
        MYRECT margins;  // top, bottom, left, right
    } const cases[] = {
        {100, 80, 200, 100, FAR_SUCCESS, 65, 45, 270, 170, {35, 35, 35, 35}},
        {0, 80, 200, 100, FAR_SUCCESS, 0, 45, 235, 170, {35, 35, 0, 35}},     // at column 0: no left margin
        {20, 80, 200, 100, FAR_SUCCESS, 0, 45, 255, 170, {35, 35, 20, 35}},
        {280, 80, 200, 100, FAR_SUCCESS, 245, 45, 255, 170, {35, 35, 35, 20}},
        {300, 80, 200, 100, FAR_SUCCESS, 265, 45, 235, 170, {35, 35, 35, 0}},  // ends at the right edge
        {100, 10, 200, 100, FAR_SUCCESS, 65, 0, 270, 145, {10, 35, 35, 35}},
        {100, 180, 200, 100, FAR_SUCCESS, 65, 145, 270, 155, {35, 20, 35, 35}},
        {0, 0, 500, 300, FAR_SUCCESS, 0, 0, 500, 300, {0, 0, 0, 0}},
        {-5, 80, 200, 100, FAR_BAD_PARAMETER, 0, 0, 0, 0, {}},  // starts before the preview
        {320, 80, 200, 100, FAR_BAD_PARAMETER, 0, 0, 0, 0, {}},  // ends past it
        {100, 250, 200, 100, FAR_BAD_PARAMETER, 0, 0, 0, 0, {}},
        {100, 80, 0, 100, FAR_BAD_PARAMETER, 0, 0, 0, 0, {}},
        {100, 80, 200, -3, FAR_BAD_PARAMETER, 0, 0, 0, 0, {}},
        {LONG_MAX, LONG_MAX, LONG_MAX, LONG_MAX, FAR_BAD_PARAMETER, 0, 0, 0, 0, {}},
    };
    FilmPreview p(500, 300, 300, kOrderRGB, 0);
    for (const Case &c : cases) {
        CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        Attach(far, p);
        LOCATION_DATA window{};
        window.lLeft = c.left, window.lTop = c.top;
        window.lWidth = window.lRectWidth = c.width;
        window.lHeight = window.lRectHeight = c.height;
        LOCATION_DATA over{};
        MYRECT m{};
        ASSERT_EQ(far.SetOverRctWindow(&window, &over, &m), c.result) << c.left << "," << c.top;
        if (c.result != FAR_SUCCESS) continue;
        EXPECT_EQ(over.lLeft, c.oLeft) << c.left << "," << c.top;
        EXPECT_EQ(over.lTop, c.oTop) << c.left << "," << c.top;
        EXPECT_EQ(over.lWidth, c.oWidth) << c.left << "," << c.top;
        EXPECT_EQ(over.lRectWidth, c.oWidth) << c.left << "," << c.top;
        EXPECT_EQ(over.lHeight, c.oHeight) << c.left << "," << c.top;
        EXPECT_EQ(over.lRectHeight, c.oHeight) << c.left << "," << c.top;
        EXPECT_EQ(m.lTop, c.margins.lTop) << c.left << "," << c.top;
        EXPECT_EQ(m.lBottom, c.margins.lBottom) << c.left << "," << c.top;
        EXPECT_EQ(m.lLeft, c.margins.lLeft) << c.left << "," << c.top;
        EXPECT_EQ(m.lRight, c.margins.lRight) << c.left << "," << c.top;
    }
    for (IPC_HolderId holder : {IPC_HOLDER_120_FILM, IPC_HOLDER_SLIDE_MOUNT, IPC_HOLDER_4X5_INCH}) {
        CFAR far(149, holder, IPC_FILMSIZE_NONE, 0);
        Attach(far, p);
        LOCATION_DATA window{}, over{};
        window.lLeft = 100, window.lTop = 80, window.lWidth = 200, window.lHeight = 100;
        MYRECT m{};
        EXPECT_EQ(far.SetOverRctWindow(&window, &over, &m), FAR_BAD_PARAMETER) << holder;
        EXPECT_EQ(far.SetOverRctWindow(nullptr, &over, &m), FAR_NO_MEMORY);
    }
}

TEST(StripPieces, HolderEdgeInAProfile) {
    // Profiles run from inside the strip outward; at 300 dpi a plateau of
    // more than px(1 mm) = 12 samples is long.
    auto run = [](std::initializer_list<std::pair<long, long>> parts) {
        std::vector<long> p;
        for (auto [value, count] : parts) p.insert(p.end(), count, value);
        return p;
    };
    struct Case {
        const char *what;
        std::vector<long> profile;
        long position;
    } const cases[] = {
        {"outermost sample still light", {200, 180, 150, 251}, 3},
        {"light to the end of a long profile", run({{40, 9}, {255, 1}}), 9},
        {"no drop at all", run({{200, 10}}), 9},
        {"rising only", run({{10, 6}, {200, 6}}), 11},
        {"four samples falling", {100, 50, 20, 10}, 3},
        // Drop 190 over a plateau of 8: t = 95; first i with a drop above
        // it is 4, the position its middle.
        {"sharp edge after a short plateau", run({{200, 8}, {10, 8}}), 6},
        // Plateau of 14 with a drop of 10: t = 3, first i is 10.
        {"faint edge after a long plateau", run({{100, 14}, {90, 6}}), 12},
        // Plateau of 8 with a drop of 10: t = 25, no i passes: the drop's end.
        {"faint edge after a short plateau", run({{100, 8}, {90, 12}}), 8},
        // Film 36 samples of 255, holder 35 of its level map: the drop of
        // the first four-sample window reaching the holder is at 32.
        {"window into the holder", run({{255, 36}, {61, 35}}), 34},
    };
    FilmPreview p(1, 1, 300, kOrderRGB, 0);
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    for (const Case &c : cases) {
        std::vector<long> profile = c.profile;
        long position = -1;
        ASSERT_EQ(far.DetectStripHolderTip(profile.data(), static_cast<long>(profile.size()), &position), FAR_SUCCESS);
        EXPECT_EQ(position, c.position) << c.what;
    }
    long one = 100, position = -1;
    EXPECT_EQ(far.DetectStripHolderTip(&one, 0, &position), FAR_BAD_PARAMETER);
    EXPECT_EQ(far.DetectStripHolderTip(nullptr, 4, &position), FAR_NO_MEMORY);
}

TEST(StripPieces, LevelMapValues) {
    struct Case {
        Rgb c;
        LENGTH levels;
        long negative, positive;
    } const cases[] = {
        // R', G', B' = c x 255 / 25: 102, 204, 51.
        {{10, 20, 5}, {0, 25}, 156, 202},
        // R at the limit is 255, B at 0 is 0.
        {{30, 20, 0}, {0, 25}, 196, 220},
        {{6, 7, 8}, {0, 25}, 69, 119},
        {{200, 0, 200}, {0, 25}, 0, 0},       // green at the low level: holder
        {{0, 25, 0}, {0, 25}, 255, 255},      // green at the high level: light
        {{10, 20, 5}, {10, 25}, 120, 143},    // red and blue at the low level
    };
    for (uint16_t order : kAllOrders) {
        for (const Case &c : cases) {
            FilmPreview img = StripImage(3, 2, order, {255, 255, 255});
            img.set(1, 1, c.c);
            for (FilmKind kind : {FILM_KIND_COLOUR_NEGATIVE, FILM_KIND_POSITIVE}) {
                CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
                far.m_FilmData.wPixelLayout = order;
                far.m_wFilmKind = kind;
                long out[3] = {-1, -1, -1};
                ASSERT_EQ(far.MakeLUT(img.pixels(), 3, 2, {1, 1, 1, 2}, c.levels, out), FAR_SUCCESS);
                EXPECT_EQ(out[0], kind == FILM_KIND_POSITIVE ? c.positive : c.negative)
                    << "order " << order << " kind " << kind << " colour " << int(c.c.r) << "," << int(c.c.g) << ","
                    << int(c.c.b);
                EXPECT_EQ(out[1], 255);
                EXPECT_EQ(out[2], -1);
            }
        }
    }
    FilmPreview img = StripImage(3, 2, kOrderRGB, {255, 255, 255});
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    long out[6] = {-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(far.MakeLUT(img.pixels(), 3, 2, {0, 1, 0, 2}, {0, 0}, out), FAR_BAD_PARAMETER);
    EXPECT_EQ(far.MakeLUT(img.pixels(), 3, 2, {1, 0, 0, 2}, {0, 25}, out), FAR_SUCCESS);
    EXPECT_EQ(out[0], -1) << "a zone without rows writes nothing";
    EXPECT_EQ(far.MakeLUT(img.pixels(), 3, 2, {0, 2, 0, 2}, {0, 25}, out), FAR_BAD_PARAMETER);
    EXPECT_EQ(far.MakeLUT(nullptr, 3, 2, {0, 1, 0, 2}, {0, 25}, out), FAR_NO_MEMORY);
}

// The strip image of a window's over-rectangle: holder all round a window
// of along x 300 whose film begins where the margin ends.
struct OverImage {
    FilmPreview img;
    MYRECT margins;
    OverImage(long along, MYRECT m, uint16_t order)
        : img(StripImage(along + m.lLeft + m.lRight, 300 + m.lTop + m.lBottom, order, kHolder)), margins(m) {
        draw_patch(img, m.lLeft, m.lTop, m.lLeft + along, m.lTop + 300, kNegaBase);
    }
};

TEST(StripPieces, HolderTipsOfADrawnWindow) {
    UseDefaultThresholds();
    for (uint16_t order : kAllOrders) {
        OverImage o(470, {35, 35, 35, 35}, order);
        const long w = o.img.width, h = o.img.height;  // 540 x 370
        CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        far.m_FilmData.wPixelLayout = order;
        far.m_FilmData.lResolution = 300;
        far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
        std::vector<MYRECT> pieces(3);
        long count = -1;
        // Along: the tips lie one column inside the window at each end
        // (profile position 34 counted from column 70 and from w - 71).
        ASSERT_EQ(far.DetectStripFilmTip(o.img.pixels(), w, h, {111, 258, 0, w - 1}, o.margins, true, 3,
                                         pieces.data(), &count),
                  FAR_SUCCESS);
        ASSERT_EQ(count, 1) << order;
        EXPECT_EQ(pieces[0].lLeft, 36);
        EXPECT_EQ(pieces[0].lRight, 503);
        EXPECT_EQ(pieces[0].lTop, 111);
        EXPECT_EQ(pieces[0].lBottom, 258);
        EXPECT_EQ(pieces[1].lLeft, -1) << "unused records stay all-ones";

        // Across: the piece's own record would lose its ends, which is why
        // the stage hands this pass a record of its own.
        MYRECT edges{};
        long untouched = 7;
        ASSERT_EQ(far.DetectStripFilmTip(o.img.pixels(), w, h, {0, h - 1, 82, 457}, o.margins, false, 1, &edges,
                                         &untouched),
                  FAR_SUCCESS);
        EXPECT_EQ(edges.lTop, 36);
        EXPECT_EQ(edges.lBottom, 333);
        EXPECT_EQ(edges.lLeft, -1);
        EXPECT_EQ(untouched, 7);
    }
}

TEST(StripPieces, WindowAtTheImageEdgeHasTheTipAtTheEdge) {
    UseDefaultThresholds();
    // No margin on the left: the zone is the window's first column alone,
    // whose light level ends the search there.
    OverImage o(470, {35, 35, 0, 35}, kOrderBGR);
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    far.m_FilmData.wPixelLayout = kOrderBGR;
    far.m_FilmData.lResolution = 300;
    far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
    MYRECT pieces[1];
    long count = 0;
    ASSERT_EQ(far.DetectStripFilmTip(o.img.pixels(), o.img.width, o.img.height, {111, 258, 0, o.img.width - 1},
                                     o.margins, true, 1, pieces, &count),
              FAR_SUCCESS);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(pieces[0].lLeft, 0);
    EXPECT_EQ(pieces[0].lRight, 468);
}

// A strip image of 200 x 100 with film base, the stretch rows 30..69 and
// margins of 5: light counts over rows 35..64, more than 23 of them.
struct LightCase {
    const char *what;
    std::vector<std::array<long, 4>> light;  // columns x0..x1-1, rows y0..y1-1
    long maxPieces;
    std::vector<std::pair<long, long>> pieces;
};

void CheckLight(const LightCase &c, FilmKind kind, unsigned long model, Rgb film, uint16_t order) {
    UseDefaultThresholds();
    FilmPreview img = StripImage(200, 100, order, film);
    for (const auto &l : c.light) draw_patch(img, l[0], l[2], l[1], l[3], kLight);
    CFAR far(model, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    far.m_FilmData.wPixelLayout = order;
    far.m_FilmData.lResolution = 300;
    far.m_wFilmKind = kind;
    std::vector<MYRECT> pieces(static_cast<size_t>(c.maxPieces) + 1);
    for (MYRECT &r : pieces) r = {-1, -1, -1, -1};
    pieces[0] = {30, 69, 0, 199};
    long count = -1;
    ASSERT_EQ(far.RemoveNoFilmArea(img.pixels(), 200, 100, pieces.data(), {5, 5, 5, 5}, c.maxPieces, &count),
              FAR_SUCCESS);
    ASSERT_EQ(count, static_cast<long>(c.pieces.size())) << c.what;
    for (long i = 0; i < count; ++i) {
        EXPECT_EQ(pieces[i].lLeft, c.pieces[i].first) << c.what << ", piece " << i;
        EXPECT_EQ(pieces[i].lRight, c.pieces[i].second) << c.what << ", piece " << i;
        EXPECT_EQ(pieces[i].lTop, 30) << c.what;
        EXPECT_EQ(pieces[i].lBottom, 69) << c.what;
    }
    EXPECT_EQ(pieces[c.maxPieces].lLeft, -1) << c.what << ": nothing written past maxPieces";
}

TEST(StripPieces, LightColumnsTrimTheEndsAndSplitTheStretch) {
    // px(2 mm) = 24: a light column before column 24 trims the left end.
    const LightCase cases[] = {
        {"film everywhere", {}, 3, {{0, 199}}},
        {"light at the start", {{0, 10, 0, 100}}, 3, {{10, 199}}},
        {"light at both ends", {{0, 10, 0, 100}, {190, 200, 0, 100}}, 3, {{10, 189}}},
        {"light starting at column 20", {{20, 30, 0, 100}}, 3, {{30, 199}}},
        {"light starting at column 24: a gap", {{24, 30, 0, 100}}, 3, {{0, 23}, {30, 199}}},
        {"a gap in the middle", {{80, 120, 0, 100}}, 3, {{0, 79}, {120, 199}}},
        {"two gaps", {{30, 50, 0, 100}, {100, 120, 0, 100}}, 3, {{0, 29}, {50, 99}, {120, 199}}},
        {"two gaps, room for two pieces", {{30, 50, 0, 100}, {100, 120, 0, 100}}, 2, {{0, 29}, {50, 199}}},
        {"one piece only", {{80, 120, 0, 100}}, 1, {{0, 199}}},
        {"light in 23 rows of the range", {{0, 10, 35, 58}}, 3, {{0, 199}}},
        {"light in 24 rows of the range", {{0, 10, 35, 59}}, 3, {{10, 199}}},
        {"light outside the rows looked at", {{0, 10, 0, 35}, {0, 10, 65, 100}}, 3, {{0, 199}}},
        {"no film at all", {{0, 200, 0, 100}}, 3, {}},
    };
    for (uint16_t order : kAllOrders)
        for (const LightCase &c : cases) CheckLight(c, FILM_KIND_COLOUR_NEGATIVE, 149, kNegaBase, order);
}

TEST(StripPieces, PositiveFilmNearTheNoFilmThresholdOnModel102) {
    // Film of shade and green 228 fills the stretch but for a light gap: on
    // model 102 the threshold moves above that population (229) and the
    // film stays; elsewhere 228 is above 225 and counts as light.
    const Rgb pale{229, 228, 227};
    const LightCase kept{"model 102", {{80, 120, 0, 100}}, 3, {{0, 79}, {120, 199}}};
    const LightCase lost{"others", {{80, 120, 0, 100}}, 3, {}};
    CheckLight(kept, FILM_KIND_POSITIVE, 102, pale, kOrderRGB);
    CheckLight(lost, FILM_KIND_POSITIVE, 149, pale, kOrderRGB);
    CheckLight(lost, FILM_KIND_COLOUR_NEGATIVE, 102, pale, kOrderRGB);
}

}  // namespace
