// Frames of a strip piece: edge candidates near the ends of a strip, the
// extent of a frame across it, one common extent for full frames, the
// single-frame rules, the film-base level, and the hand-over of frames in
// preview coordinates.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "StripFixtures.h"

namespace {

std::vector<long> Runs(std::initializer_list<std::pair<long, long>> parts, long repeat = 1) {
    std::vector<long> p;
    for (long k = 0; k < repeat; ++k)
        for (auto [value, count] : parts) p.insert(p.end(), count, value);
    return p;
}

// A recogniser on the strip holder at 300 dpi with the sizes in pixels.
struct Strip300 {
    CFAR far;
    explicit Strip300(IPC_HolderId holder = IPC_HOLDER_35MM_STRIP, IPC_FilmSize size = IPC_FILMSIZE_NONE,
                      FilmKind kind = FILM_KIND_COLOUR_NEGATIVE)
        : far(149, holder, size, 0) {
        far.m_FilmData.lResolution = 300;
        far.m_wFilmKind = kind;
        far.m_sLevelThreshold = 100;
        SetSizes300(far);
    }
};

TEST(StripFrames, EdgeCandidatesNearAnEnd) {
    // A band of 20 rows: a column with 19 base pixels or more is base.
    // Gap maximum 35, minimum 12.
    struct Case {
        const char *what;
        std::vector<long> profile;
        long left;
        bool fromLeft;
        long maxN;
        std::vector<long> positions;
        long run;
    } const cases[] = {
        {"base then picture", Runs({{20, 5}, {0, 25}}), 0, true, 10, {4}, 4},
        {"only the end zone counts as run", Runs({{20, 40}, {0, 10}}), 0, true, 10, {39}, 34},
        {"no base at all", Runs({{0, 30}}), 50, true, 10, {50}, 0},
        {"picture then base, no edge", Runs({{0, 5}, {20, 25}}), 0, true, 10, {5 + 12}, 23},
        {"base only", Runs({{20, 30}}), 0, true, 10, {}, 27},
        {"stops at maxN", Runs({{20, 2}, {0, 2}}, 8), 0, true, 2, {1, 5}, 3},
        {"from the right: picture then base", Runs({{0, 25}, {20, 5}}), 100, false, 10, {125}, 4},
        {"from the right: no base", Runs({{0, 30}}), 100, false, 10, {129}, 0},
        {"from the right: base then picture", Runs({{20, 25}, {0, 5}}), 100, false, 10, {100 + 24 - 12}, 23},
        {"from the right: stops at maxN", Runs({{0, 2}, {20, 2}}, 8), 0, false, 2, {30, 26}, 3},
        {"too short to search", {20, 20, 0}, 0, true, 10, {}, 0},
    };
    for (const Case &c : cases) {
        Strip300 s;
        std::vector<long> p = c.profile;
        const long L = static_cast<long>(p.size());
        std::vector<long> pos(static_cast<size_t>(c.maxN) + 1, -7);  // one guard entry
        long n = -1, run = -1;
        ASSERT_EQ(s.far.DetectStripSideH(p.data(), {0, 19, c.left, c.left + L - 1}, c.maxN, c.fromLeft, pos.data(),
                                         &n, &run),
                  FAR_SUCCESS)
            << c.what;
        ASSERT_EQ(n, static_cast<long>(c.positions.size())) << c.what;
        for (long i = 0; i < n; ++i) EXPECT_EQ(pos[i], c.positions[i]) << c.what << " " << i;
        EXPECT_EQ(run, c.run) << c.what;
        EXPECT_EQ(pos[c.maxN], -7) << c.what << ": nothing written past maxN";
    }
    Strip300 s;
    long p[8] = {}, pos[2], n, run;
    EXPECT_EQ(s.far.DetectStripSideH(p, {0, 19, 0, 7}, 0, true, pos, &n, &run), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.DetectStripSideH(nullptr, {0, 19, 0, 7}, 2, true, pos, &n, &run), FAR_NO_MEMORY);
}

TEST(StripFrames, EdgeCandidatesOfAShadeImageEnd) {
    // 200 x 50 shade: base 125 in columns 0..9 and 190..199, picture 44
    // between; the end zones are 118 columns (119 at the right end).
    std::vector<long> shade(200 * 50, 44);
    for (long y = 0; y < 50; ++y)
        for (long x : {0L, 1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L, 9L, 190L, 191L, 192L, 193L, 194L, 195L, 196L, 197L, 198L, 199L})
            shade[y * 200 + x] = 125;
    Strip300 s;
    long pos[10], n = -1;
    short state = 1;
    ASSERT_EQ(s.far.DetectStripSideFrame(shade.data(), 200, 50, true, 100, 10, &state, pos, &n), FAR_SUCCESS);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(pos[0], 9);
    EXPECT_EQ(state, 7);
    state = 3;
    ASSERT_EQ(s.far.DetectStripSideFrame(shade.data(), 200, 50, false, 100, 10, &state, pos, &n), FAR_SUCCESS);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(pos[0], 190);
    EXPECT_EQ(state, 7);
    state = 0;  // film base: not searched
    n = 4;
    EXPECT_EQ(s.far.DetectStripSideFrame(shade.data(), 200, 50, false, 100, 10, &state, pos, &n), FAR_SUCCESS);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(state, 0);
    // A strip shorter than the zone: the zone ends with the image.
    std::vector<long> shorter(60 * 50, 44);
    for (long y = 0; y < 50; ++y)
        for (long x = 0; x < 10; ++x) shorter[y * 60 + x] = 125;
    state = 1;
    ASSERT_EQ(s.far.DetectStripSideFrame(shorter.data(), 60, 50, true, 100, 10, &state, pos, &n), FAR_SUCCESS);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(pos[0], 9);
    EXPECT_EQ(s.far.DetectStripSideFrame(shorter.data(), 60, 0, true, 100, 10, &state, pos, &n), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.DetectStripSideFrame(shorter.data(), 60, 50, true, 100, 0, &state, pos, &n), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.DetectStripSideFrame(nullptr, 60, 50, true, 100, 10, &state, pos, &n), FAR_NO_MEMORY);
}

TEST(StripFrames, ExtentEdgesOfARowProfile) {
    // 20 columns: a row of 19 base pixels or more is base; at 300 dpi the
    // edge zones are 12 (start) and 24 (edge) samples.
    struct Case {
        const char *what;
        std::vector<long> profile;
        IPC_HolderId holder;
        IPC_FilmSize size;
        long top, bottom;
    } const cases[] = {
        {"narrow base bands", Runs({{20, 7}, {0, 86}, {20, 7}}), IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 7, 92},
        {"empty rows first", Runs({{0, 3}, {20, 5}, {0, 84}, {20, 5}, {0, 3}}), IPC_HOLDER_35MM_STRIP,
         IPC_FILMSIZE_NONE, 8, 91},
        {"wide base bands", Runs({{20, 30}, {0, 40}, {20, 30}}), IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 29, 70},
        {"wide base bands, medium format", Runs({{20, 30}, {0, 40}, {20, 30}}), IPC_HOLDER_120_FILM,
         IPC_FILMSIZE_120_1, 0, 99},
        {"no base", Runs({{0, 100}}), IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0, 99},
    };
    for (const Case &c : cases) {
        Strip300 s(c.holder, c.size);
        std::vector<long> p = c.profile;
        MYRECT area{0, static_cast<long>(p.size()) - 1, 0, 19};
        ASSERT_EQ(s.far.DetectStripSideV(p.data(), &area), FAR_SUCCESS) << c.what;
        EXPECT_EQ(area.lTop, c.top) << c.what;
        EXPECT_EQ(area.lBottom, c.bottom) << c.what;
    }
}

TEST(StripFrames, ExtentAcrossTheStrip) {
    // Shade images 50 wide: film base 125 with a picture of 44 over whole
    // rows. Full frame 248..307 (nominal 295), panorama 118..189; the
    // middle row c = h / 2; a tolerance of px(1.5 mm) = 18.
    struct Case {
        const char *what;
        long h, pictureTop, pictureRows;
        IPC_HolderId holder;
        IPC_FilmSize size;
        long top, height;
    } const cases[] = {
        // Wide base bands: the edges are the base rows next to the picture.
        {"12 mm panorama keeps its extent", 300, 79, 142, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 78, 144},
        {"18 mm becomes 25 mm on the middle row", 300, 44, 213, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 3, 295},
        // Top 59, bottom 279: 129 below the middle, 91 above; the top moves
        // to 150 - 129.
        {"reaching farther below is made symmetric", 300, 60, 220, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 21, 259},
        {"wider than a full frame", 360, 20, 320, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 33, 295},
        {"narrower than a panorama, short strip", 200, 50, 100, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0, 200},
        // 147 - 147 to 147 + 147 would reach row 294 of rows 0..293.
        {"nominal extent as tall as the strip", 294, 40, 213, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0, 294},
        // The medium-format extents list a minimum above the maximum: no
        // extent fits, and the nominal 661 exceeds the strip.
        {"medium format", 300, 44, 213, IPC_HOLDER_120_FILM, IPC_FILMSIZE_120_2, 0, 300},
    };
    for (const Case &c : cases) {
        std::vector<long> shade(static_cast<size_t>(50 * c.h), 125);
        for (long y = c.pictureTop; y < c.pictureTop + c.pictureRows; ++y)
            for (long x = 0; x < 50; ++x) shade[y * 50 + x] = 44;
        Strip300 s(c.holder, c.size);
        LOCATION_DATA frame[2];
        std::memset(frame, 0xFF, sizeof frame);
        frame[0].lLeft = 0, frame[0].lWidth = 50;
        ASSERT_EQ(s.far.DetectStrip_Vertical(shade.data(), 50, c.h, 1, frame), FAR_SUCCESS) << c.what;
        EXPECT_EQ(frame[0].lTop, c.top) << c.what;
        EXPECT_EQ(frame[0].lHeight, c.height) << c.what;
        EXPECT_EQ(frame[0].lRectHeight, c.height) << c.what;
        EXPECT_EQ(frame[0].dAngle, 0.0);
        EXPECT_EQ(frame[0].lLabel, 0);
        EXPECT_EQ(frame[0].lOffsetX, 0);
        EXPECT_EQ(frame[0].lOffsetY, 0);
        EXPECT_EQ(frame[1].lTop, -1) << "only the frames counted are set";
    }
    Strip300 mount(IPC_HOLDER_SLIDE_MOUNT);
    std::vector<long> shade(50 * 300, 125);
    LOCATION_DATA frame{};
    EXPECT_EQ(mount.far.DetectStrip_Vertical(shade.data(), 50, 300, 1, &frame), FAR_WINDOW_MISMATCH);
    Strip300 s;
    EXPECT_EQ(s.far.DetectStrip_Vertical(shade.data(), 50, 300, 0, &frame), FAR_SUCCESS);
    EXPECT_EQ(s.far.DetectStrip_Vertical(nullptr, 50, 300, 1, &frame), FAR_NO_MEMORY);
}

TEST(StripFrames, FullFramesShareOneExtent) {
    struct Frame {
        long top, height;
    };
    struct Case {
        const char *what;
        std::vector<Frame> in, out;
    } const cases[] = {
        {"three full frames", {{40, 261}, {42, 264}, {41, 259}}, {{40, 266}, {40, 266}, {40, 266}}},
        {"panorama and odd sizes keep theirs",
         {{40, 261}, {80, 150}, {42, 264}, {10, 320}},
         {{40, 266}, {80, 150}, {40, 266}, {10, 320}}},
        {"full frame limits 248 and 307 included", {{5, 248}, {60, 307}}, {{5, 362}, {5, 362}}},
        {"just outside them", {{5, 247}, {60, 308}}, {{5, 247}, {60, 308}}},
    };
    for (const Case &c : cases) {
        Strip300 s;
        std::vector<LOCATION_DATA> frames(c.in.size());
        for (size_t i = 0; i < c.in.size(); ++i) {
            frames[i].lTop = c.in[i].top;
            frames[i].lHeight = frames[i].lRectHeight = c.in[i].height;
            frames[i].lLeft = static_cast<long>(100 * i), frames[i].lWidth = 90;
        }
        ASSERT_EQ(s.far.UniteShortFrame(1000, 400, frames.data(), static_cast<long>(frames.size())), FAR_SUCCESS);
        for (size_t i = 0; i < c.out.size(); ++i) {
            EXPECT_EQ(frames[i].lTop, c.out[i].top) << c.what << " " << i;
            EXPECT_EQ(frames[i].lHeight, c.out[i].height) << c.what << " " << i;
            EXPECT_EQ(frames[i].lRectHeight, c.out[i].height) << c.what << " " << i;
            EXPECT_EQ(frames[i].lLeft, static_cast<long>(100 * i)) << c.what;
        }
    }
    Strip300 s, mount(IPC_HOLDER_4X5_INCH);
    LOCATION_DATA frame{};
    EXPECT_EQ(s.far.UniteShortFrame(10, 10, nullptr, 0), FAR_SUCCESS);
    EXPECT_EQ(s.far.UniteShortFrame(10, 10, nullptr, 1), FAR_NO_MEMORY);
    EXPECT_EQ(mount.far.UniteShortFrame(10, 10, &frame, 1), FAR_WINDOW_MISMATCH);
}

TEST(StripFrames, SingleFrameOfAPiece) {
    // Shade 470 x 300, the same in every row: base 125 and picture 44 in
    // column stretches. End zones of 118 columns; Fmin 402.
    struct Case {
        const char *what;
        std::vector<std::pair<long, long>> base;  // base columns from..to; the rest is picture
        long found, left, width;
    } const cases[] = {
        // Edges at 100 (left) and 400 (right): 301 columns, too short. The
        // start zone has 34 base columns, the end zone none: from column 0.
        {"short, more base at the start", {{0, 100}, {400, 420}}, 1, 0, 402},
        {"short, more base at the end", {{49, 69}, {369, 469}}, 1, 68, 402},
        {"one frame between base at both ends", {{0, 20}, {446, 469}}, 1, 20, 427},
        {"plain film base holds no picture", {{0, 469}}, 0, -1, -1},
    };
    for (const Case &c : cases) {
        std::vector<long> shade(470 * 300, 44);
        for (auto [from, to] : c.base)
            for (long y = 0; y < 300; ++y)
                for (long x = from; x <= to; ++x) shade[y * 470 + x] = 125;
        Strip300 s;
        LOCATION_DATA frames[2];
        std::memset(frames, 0xFF, sizeof frames);
        long found = -1;
        ASSERT_EQ(s.far.DetectStrip_Num1(shade.data(), 470, 300, 1, 1, frames, &found), FAR_SUCCESS) << c.what;
        ASSERT_EQ(found, c.found) << c.what;
        EXPECT_EQ(frames[0].lLeft, c.left) << c.what;
        EXPECT_EQ(frames[0].lWidth, c.width) << c.what;
        EXPECT_EQ(frames[0].lRectWidth, c.width) << c.what;
        // Every row alike: no base band across, so the extent is the whole
        // strip image, 300 rows, which a full frame may have.
        EXPECT_EQ(frames[0].lTop, c.found ? 0 : -1) << c.what;
        EXPECT_EQ(frames[0].lHeight, c.found ? 300 : -1) << c.what;
        EXPECT_EQ(frames[0].dAngle, 0.0) << c.what;
        EXPECT_EQ(frames[0].lLabel, 0) << c.what;
        EXPECT_EQ(frames[0].lOffsetX, 0) << c.what;
        EXPECT_EQ(frames[0].lReserved, -1) << c.what;
        EXPECT_EQ(frames[1].lLeft, -1) << c.what;
    }
    Strip300 s;
    std::vector<long> shade(470 * 300, 44);
    LOCATION_DATA frame;
    long found = 0;
    EXPECT_EQ(s.far.DetectStrip_Num1(shade.data(), 470, 300, 2, 1, &frame, &found), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.DetectStrip_Num1(shade.data(), 470, 300, 0, 1, &frame, &found), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.DetectStrip_Num1(shade.data(), 470, 300, 1, 0, &frame, &found), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.DetectStrip_Num1(nullptr, 470, 300, 1, 1, &frame, &found), FAR_NO_MEMORY);
}

// A piece of 450 x 100 on a preview of its own size, drawn in column
// stretches of the given colours, and the film-base level found in it.
struct LevelCase {
    const char *what;
    FilmKind kind;
    long n, maxFrames;
    std::vector<std::pair<long, Rgb>> stretches;  // first column of each colour
    long level;
};

void CheckLevel(const LevelCase &c) {
    FilmPreview p(450, 100, 300, kOrderBGR, 2, kNegaPicture);
    for (size_t i = 0; i < c.stretches.size(); ++i) {
        const long to = i + 1 < c.stretches.size() ? c.stretches[i + 1].first : 450;
        draw_patch(p, c.stretches[i].first, 0, to, 100, c.stretches[i].second);
    }
    Strip300 s(IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, c.kind);
    Attach(s.far, p);
    s.far.m_FilmData.lResolution = 300;
    LOCATION_DATA piece{};
    piece.lWidth = piece.lRectWidth = 450, piece.lHeight = piece.lRectHeight = 100;
    std::vector<LOCATION_DATA> frames(static_cast<size_t>(c.maxFrames));
    long found = -1;
    s.far.DetectStrip_Num1Up(&piece, c.n, c.maxFrames, frames.data(), &found);
    EXPECT_EQ(s.far.m_sLevelThreshold, c.level) << c.what;
}

TEST(StripFrames, FilmBaseLevelOfAPiece) {
    UseDefaultThresholds();
    // The film base of one minimum gap across the piece: 100 x 12 = 1200
    // pixels (2400 for two gaps).
    const LevelCase cases[] = {
        // Positives from level 0 upward: 1500 pixels at 0 reach it at once;
        // the peak is looked for in 0..10 (7 has 2000; 12, with 5000, lies
        // outside). 7 + 12.
        {"positive reaching the target at level 0", FILM_KIND_POSITIVE, 1, 1,
         {{0, {0, 0, 0}}, {15, {8, 7, 6}}, {35, {13, 12, 11}}, {85, kPosiPicture}}, 19},
        // Negatives from the no-film threshold 225 downward: level 230 does
        // not count; 150 (1000) and 140 (1000) reach 1200 at 140; the peak
        // in 125..150 is a tie won by the higher level. 150 - 25.
        {"negative gathered below the no-film threshold", FILM_KIND_COLOUR_NEGATIVE, 1, 1,
         {{0, {231, 230, 229}}, {50, {151, 150, 149}}, {60, {141, 140, 139}}, {70, kNegaPicture}}, 125},
        // Two gaps' worth is never gathered down to the film-base threshold
        // 120: the window 105..130 is empty, its highest level stands.
        {"negative short of the target", FILM_KIND_COLOUR_NEGATIVE, 2, 2,
         {{0, {231, 230, 229}}, {50, {151, 150, 149}}, {60, {141, 140, 139}}, {70, kNegaPicture}}, 105},
    };
    for (const LevelCase &c : cases) CheckLevel(c);
}

TEST(StripFrames, FilmBaseThresholdAboveTheNoFilmThreshold) {
    // Loaded data: film base 230 above no film 225, so the level is 230
    // itself; in 215..240, 235 and 220 tie (2000 each) and the higher wins;
    // 200 (41000) lies outside. 235 - 25.
    g_LastHrdFileError = 0;
    g_DTRInfo.lNegaFilmBase = 230;
    g_DTRInfo.lNoFilmThreshold = 225;
    CheckLevel({"film base above no film", FILM_KIND_COLOUR_NEGATIVE, 1, 1,
                {{0, {236, 235, 234}}, {20, {221, 220, 219}}, {40, {201, 200, 199}}},
                210});
}

TEST(StripFrames, FramesToPreviewCoordinates) {
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    LOCATION_DATA piece{};
    piece.lTop = 50, piece.lLeft = 60, piece.lWidth = 500, piece.lHeight = 900;
    struct Case {
        bool vertical;
        long top, left, width, height;
    } const cases[] = {
        // Turned strips: strip column 100, row 20, 300 x 400 lies at preview
        // row 50 + 100, column 60 + 500 - 20 - 400.
        {true, 150, 140, 400, 300},
        {false, 70, 160, 300, 400},
    };
    for (const Case &c : cases) {
        far.m_dwOrientationFlag = c.vertical;
        LOCATION_DATA frames[2]{};
        frames[0].lLeft = 100, frames[0].lTop = 20;
        frames[0].lWidth = frames[0].lRectWidth = 300;
        frames[0].lHeight = frames[0].lRectHeight = 400;
        frames[1] = frames[0];
        ASSERT_EQ(far.ConvertGlobalLocData2(&piece, frames, 1), FAR_SUCCESS);
        EXPECT_EQ(frames[0].lTop, c.top);
        EXPECT_EQ(frames[0].lLeft, c.left);
        EXPECT_EQ(frames[0].lWidth, c.width);
        EXPECT_EQ(frames[0].lRectWidth, c.width);
        EXPECT_EQ(frames[0].lHeight, c.height);
        EXPECT_EQ(frames[0].lRectHeight, c.height);
        EXPECT_EQ(frames[1].lLeft, 100) << "only the frames counted move";
        EXPECT_EQ(far.ConvertGlobalLocData2(&piece, frames + 1, -1), FAR_SUCCESS);
        EXPECT_EQ(frames[1].lLeft, 100);
    }
    EXPECT_EQ(far.ConvertGlobalLocData2(nullptr, &piece, 1), FAR_NO_MEMORY);
}

TEST(StripFrames, PieceShorterThanAFrame) {
    // px(10 mm) = 118 along the strip.
    struct Case {
        bool vertical;
        long width, height, found;
    } const cases[] = {
        {false, 300, 298, 1}, {false, 118, 298, 1}, {false, 117, 298, 0}, {true, 298, 117, 0}, {true, 117, 300, 1},
    };
    for (const Case &c : cases) {
        CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        far.m_FilmData.lResolution = 300;
        far.m_dwOrientationFlag = c.vertical;
        LOCATION_DATA piece{};
        piece.lTop = 7, piece.lLeft = 9, piece.lWidth = c.width, piece.lHeight = c.height;
        piece.lLabel = 5, piece.dAngle = 0.25;
        LOCATION_DATA out;
        std::memset(&out, 0xFF, sizeof out);
        long found = -1;
        ASSERT_EQ(far.DetectStrip_Num0(&piece, 0, &out, &found), FAR_SUCCESS);
        EXPECT_EQ(found, c.found) << c.width << " x " << c.height;
        EXPECT_EQ(out.lTop, 7);
        EXPECT_EQ(out.lLeft, 9);
        EXPECT_EQ(out.lWidth, c.width);
        EXPECT_EQ(out.lRectWidth, c.width);
        EXPECT_EQ(out.lHeight, c.height);
        EXPECT_EQ(out.lRectHeight, c.height);
        EXPECT_EQ(out.dAngle, 0.0);
        EXPECT_EQ(out.lLabel, 0);
        EXPECT_EQ(out.lOffsetX, 0);
        EXPECT_EQ(out.lOffsetY, 0);
        EXPECT_EQ(far.DetectStrip_Num0(&piece, 1, &out, &found), FAR_BAD_PARAMETER);
    }
}

TEST(StripFrames, ResultListOfTheFilmKind) {
    LOCATION_DATA frames[2]{};
    frames[0].lLeft = 11, frames[1].lLeft = 22;
    for (FilmKind kind : {FILM_KIND_COLOUR_NEGATIVE, FILM_KIND_MONO_NEGATIVE, FILM_KIND_POSITIVE}) {
        CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        far.m_wFilmKind = kind;
        // Something in both lists before: both are replaced.
        for (FAR_LIST &l : far.m_ResultList) {
            l.pData = static_cast<LOCATION_DATA *>(std::calloc(3, sizeof(LOCATION_DATA)));
            l.lCount = 3;
        }
        ASSERT_EQ(far.SetDetectResult(frames, 2), FAR_SUCCESS);
        const int list = kind == FILM_KIND_POSITIVE ? 1 : 0;
        EXPECT_EQ(far.GetImageNumber(list), 2) << kind;
        EXPECT_EQ(far.GetImageNumber(1 - list), 0) << kind;
        EXPECT_EQ(far.m_ResultList[1 - list].pData, nullptr);
        ASSERT_NE(far.m_ResultList[list].pData, frames);
        EXPECT_EQ(far.m_ResultList[list].pData[1].lLeft, 22);
        EXPECT_EQ(far.SetDetectResult(frames, 0), FAR_NOT_FOUND);
        EXPECT_EQ(far.GetImageNumber(list), 2) << "nothing found leaves the lists";
        EXPECT_EQ(far.SetDetectResult(nullptr, 2), FAR_NO_MEMORY);
    }
}

}  // namespace
