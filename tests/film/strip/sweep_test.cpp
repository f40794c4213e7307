// Degenerate and hostile inputs for every entry of the strip analysis:
// windows off the preview or of absurd sizes, many windows, tiny and very
// long previews, every pixel order with padded rows, holders, sizes and
// film kinds of every value, thresholds from the hardware data at their
// limits, and pieces that do not lie on the preview. Each call must answer
// a defined code, and every frame it reports must lie on the preview; the
// sanitizer build checks that nothing outside a buffer is touched.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "StripFixtures.h"

namespace {

// The codes an entry of the strip analysis may answer. A refusal counts as much as a success here,
// so the tests that need one particular code compare with it directly.
bool Defined(FAR_RESULT r) {
    return r == FAR_SUCCESS || r == FAR_NO_SUCH_RESULT || r == FAR_NO_MEMORY || r == FAR_NOT_FOUND ||
           r == FAR_BAD_PARAMETER || r == FAR_WINDOW_MISMATCH;
}

// After a run: the result and every frame and piece on the preview.
void CheckRun(StripCfar &s, FAR_RESULT r, const std::string &what) {
    // ASSERT returns from this helper alone: after an undefined code the frames are left unread,
    // but the calling test goes on with its next case.
    ASSERT_TRUE(Defined(r)) << what << ": " << r;
    // Right and bottom edges are exclusive: on a preview 700 wide, a window of 550 passes at left
    // 150 (150 + 550 = 700) and fails at 151.
    auto onPreview = [&](const LOCATION_DATA &d) {
        return d.lLeft >= 0 && d.lTop >= 0 && d.lWidth >= 1 && d.lHeight >= 1 &&
               d.lLeft + d.lWidth <= s.far.m_FilmData.lWidth && d.lTop + d.lHeight <= s.far.m_FilmData.lHeight;
    };
    // The loops are bounded by the recogniser's own counts, so a list without frames is not
    // dereferenced. They run after a refusal too: whatever a failed run leaves counted must still
    // lie on the preview.
    for (int list = 0; list < 2; ++list)
        for (long i = 0; i < s.far.GetImageNumber(list); ++i)
            EXPECT_TRUE(onPreview(s.far.GetLocationDataPointer(list)[i])) << what << " frame " << i;
    for (long i = 0; i < s.far.m_lStripPieceCount; ++i)
        EXPECT_TRUE(onPreview(s.far.m_pStripPieceList[i])) << what << " piece " << i;
    // Success has to mean at least one frame in the two lists together; a run that finds nothing
    // must say so with another code.
    if (r == FAR_SUCCESS) {
        EXPECT_GT(s.far.GetImageNumber(0) + s.far.GetImageNumber(1), 0) << what;
    }
}

// Value initialisation clears the members not named here, and the rect size is set equal to the
// plain size, so a record built by hand carries no stray values.
LOCATION_DATA Loc(long left, long top, long width, long height) {
    LOCATION_DATA d{};
    d.lLeft = left, d.lTop = top, d.lWidth = d.lRectWidth = width, d.lHeight = d.lRectHeight = height;
    return d;
}

// Each of the 20 windows is analysed beside a good one, before it and after it, in both
// orientations: 80 runs. The pairing shows whether a bad window disturbs the handling of its
// neighbour.
TEST(StripSweep, HostileWindows) {
    UseDefaultThresholds();
    // 700 x 420 with a film strip of one frame in a 550 x 300 window.
    const StripWindow good{60, 60, 550, kAcross, false};
    FilmPreview p = HolderPreview({good});
    good.Film(p, 0, 550, kNegaBase);
    good.Picture(p, 22, kNegaPicture);
    // With W = 700 and H = 420, left W - 540 ends at 710 and top H - 290 at 430, ten pixels too
    // far, while W - 550 and H - 300 end exactly on the border. A left of LONG_MAX plus a width of
    // 550 would overflow a long, so a bounds check cannot simply form that sum.
    const long W = p.width, H = p.height;
    const std::vector<LOCATION_DATA> windows = {
        Loc(-5, 60, 550, 300),     Loc(60, -1, 550, 300),        Loc(W - 540, 60, 550, 300),
        Loc(60, H - 290, 550, 300), Loc(60, 60, 0, 300),          Loc(60, 60, 550, 0),
        Loc(60, 60, -550, 300),    Loc(0, 0, W, H),              Loc(0, 0, 550, 300),
        Loc(W - 550, H - 300, 550, 300), Loc(60, 60, 430, 1),    Loc(60, 60, 430, 3),
        Loc(60, 60, 1, 1),         Loc(LONG_MAX, 60, 550, 300),  Loc(60, 60, LONG_MAX, 300),
        Loc(LONG_MIN, LONG_MIN, LONG_MAX, LONG_MAX), Loc(60, 60, 550, LONG_MIN),
        Loc(W - 1, H - 1, 1, 1),   Loc(0, 0, 426, 1),            Loc(60, 60, 550, 70),
    };
    for (bool vertical : {false, true}) {
        for (size_t i = 0; i < windows.size(); ++i) {
            for (bool first : {true, false}) {
                StripCfar s;
                s.Start(p, FILM_KIND_COLOUR_NEGATIVE, {});
                // Start was given no windows, so the list is put in by hand. free also accepts a
                // null pointer, and the new block comes from malloc so that free can release it in
                // turn.
                std::free(s.far.m_pStripList);
                s.far.m_pStripList = static_cast<LOCATION_DATA *>(std::malloc(2 * sizeof(LOCATION_DATA)));
                // malloc leaves the records unset; both slots must be filled before the count says
                // 2.
                s.far.m_pStripList[first ? 0 : 1] = windows[i];
                s.far.m_pStripList[first ? 1 : 0] = good.Location();
                s.far.m_lStripCount = 2;
                uint8_t v = vertical;
                // The byte gives the orientation, nonzero for vertical. values_test.cpp reads it
                // back through a different recogniser object, so it outlives this one and is
                // written for each run, zero included; otherwise a run could inherit the previous
                // orientation.
                s.far.m_ScannerInfo.SetScannerInfo(&v, 3, 4, 0, 3101);
                CheckRun(s, s.far.AnalysisStripFilm(),
                         "window " + std::to_string(i) + (first ? " first" : " second") + (vertical ? " vertical" : ""));
            }
        }
    }
}

TEST(StripSweep, ManyWindows) {
    UseDefaultThresholds();
    const StripWindow good{60, 60, 550, kAcross, false};
    FilmPreview p = HolderPreview({good});
    good.Film(p, 0, 550, kNegaBase);
    good.Picture(p, 22, kNegaPicture);
    StripCfar s;
    s.Start(p, FILM_KIND_COLOUR_NEGATIVE, std::vector<StripWindow>(150, good));
    const FAR_RESULT r = s.far.AnalysisStripFilm();
    CheckRun(s, r, "150 windows");
    EXPECT_EQ(r, FAR_SUCCESS);
    // Equal windows are not merged: 150 copies with one picture each give 150 frames, so the limit
    // of six frames for one window does not bound the total.
    EXPECT_EQ(s.far.GetImageNumber(0), 150);
}

TEST(StripSweep, TinyAndLongPreviewsInEveryOrder) {
    UseDefaultThresholds();
    // Each window lies within its preview (5 + 19990 = 19995 of 20000), so shape and resolution
    // are under test, not the window check. With 1 in place of 300, the pixel formula in
    // Strip2Support.h makes a 36 mm frame 1 pixel long and a 2 mm gap 0, so sizes of zero can
    // reach the search.
    struct Shape {
        long w, h, dpi;
        LOCATION_DATA window;
    } const shapes[] = {
        {1, 1, 300, Loc(0, 0, 1, 1)},
        {3, 3, 300, Loc(0, 0, 3, 3)},
        {430, 2, 300, Loc(0, 0, 430, 2)},
        {2, 430, 300, Loc(0, 0, 2, 430)},
        {20000, 40, 300, Loc(5, 5, 19990, 30)},
        {40, 20000, 300, Loc(5, 5, 30, 19990)},
        {600, 60, 1, Loc(0, 0, 600, 60)},
        {600, 60, 99, Loc(0, 0, 600, 60)},
        {3000, 400, 1200, Loc(10, 10, 2980, 380)},
    };
    for (const Shape &sh : shapes) {
        for (uint16_t order : kAllOrders) {
            for (long padding : {0L, 3L}) {
                // One preview serves four runs, two orientations by two film kinds.
                FilmPreview p(sh.w, sh.h, sh.dpi, order, padding, kNegaBase);
                // Light bands and pictures at a regular pitch.
                for (long x = 0; x < sh.w; x += 97) draw_patch(p, x, 0, x + 11, sh.h, kLight);
                // Bands in both directions give either orientation changes to find along the
                // strip. A preview of 60 rows gets just the one at row 0, one of 20000 rows gets
                // 225.
                for (long y = 0; y < sh.h; y += 89) draw_patch(p, 0, y, sh.w, y + 7, kNegaPicture);
                for (bool vertical : {false, true}) {
                    for (FilmKind kind : {FILM_KIND_COLOUR_NEGATIVE, FILM_KIND_POSITIVE}) {
                        StripCfar s;
                        s.Start(p, kind, {});
                        std::free(s.far.m_pStripList);
                        s.far.m_pStripList = static_cast<LOCATION_DATA *>(std::malloc(sizeof(LOCATION_DATA)));
                        s.far.m_pStripList[0] = sh.window;
                        s.far.m_lStripCount = 1;
                        uint8_t v = vertical;
                        s.far.m_ScannerInfo.SetScannerInfo(&v, 3, 4, 0, 3101);
                        CheckRun(s, s.far.AnalysisStripFilm(),
                                 std::to_string(sh.w) + "x" + std::to_string(sh.h) + " at " + std::to_string(sh.dpi) +
                                     " order " + std::to_string(order) + (vertical ? " vertical" : ""));
                    }
                }
            }
        }
    }
}

// Seven holders, six sizes, six kinds and three models make 756 runs. Many combinations do not
// belong together; they may be refused, but with a defined code.
TEST(StripSweep, EveryHolderSizeAndKind) {
    UseDefaultThresholds();
    const StripWindow w{60, 50, 1100, kAcross, false};
    FilmPreview p = HolderPreview({w});
    w.Film(p, 0, 480, kNegaBase);
    // Film at 0 to 480 and 620 to 1100 leaves 140 columns bare, so the window holds two separate
    // pieces. Each picture starts 22 columns into its piece (620 + 22 = 642).
    w.Film(p, 620, 1100, kNegaBase);
    w.Picture(p, 22, kNegaPicture);
    w.Picture(p, 642, kNegaPicture);
    for (long holder : {0L, 1L, 2L, 3L, 4L, 5L, 99L}) {
        for (long size : {0L, 1L, 3L, 5L, 6L, 99L}) {
            for (FilmKind kind : {0, 1, 2, 3, 4, 77}) {
                for (unsigned long model : {102UL, 104UL, 149UL}) {
                    StripCfar s(model, static_cast<IPC_HolderId>(holder), static_cast<IPC_FilmSize>(size));
                    s.Start(p, kind, {w});
                    CheckRun(s, s.far.AnalysisStripFilm(),
                             "holder " + std::to_string(holder) + " size " + std::to_string(size) + " kind " +
                                 std::to_string(kind) + " model " + std::to_string(model));
                }
            }
        }
    }
}

TEST(StripSweep, ThresholdsFromTheHardwareDataAtTheirLimits) {
    const StripWindow w{60, 50, 1100, kAcross, false};
    FilmPreview p = HolderPreview({w});
    w.Film(p, 0, 480, kPosiBase);
    w.Film(p, 620, 1100, kPosiBase);
    w.Picture(p, 22, kPosiPicture);
    w.Picture(p, 642, kPosiPicture);
    // The values crowd around both ends of the 8-bit range, 0 and 255, and add the ends of long,
    // where adding or subtracting a delta would overflow.
    const long limits[] = {LONG_MIN, -1000, -1, 0, 1, 25, 254, 255, 256, 1000, LONG_MAX};
    const double deltas[] = {-1e300, 0.0, 5.0, 1e300};
    struct Values {
        long holder = 25, noFilm = 225, base = 120;
        double delta = 10.0;
    };
    // Each threshold at every limit with the others as built in, then the
    // limits of all of them together.
    std::vector<Values> sets;
    for (long v : limits) {
        sets.push_back({v, 225, 120, 10.0});
        sets.push_back({25, v, 120, 10.0});
        sets.push_back({25, 225, v, 10.0});
        // v & 3 picks one of the four deltas and stays within 0 to 3 for negative values too:
        // -1000 gives 0, 25 gives 1, 254 gives 2 and -1 gives 3.
        sets.push_back({v, v, v, deltas[static_cast<size_t>(v & 3)]});
    }
    for (double d : deltas) sets.push_back({25, 225, 120, d});
    // Zero marks the hardware data as loaded. With another state the getters answer their built-in
    // values and the limits set below would not be used.
    g_LastHrdFileError = 0;
    for (const Values &v : sets) {
        g_DTRInfo.lHolderThreshold = v.holder;
        g_DTRInfo.lNoFilmThreshold = v.noFilm;
        // Positive and negative film get the same base and delta, so a set means the same for both
        // kinds.
        g_DTRInfo.lPosiFilmBase = g_DTRInfo.lNegaFilmBase = v.base;
        g_DTRInfo.dPosiFilmBaseDelta = g_DTRInfo.dNegaFilmBaseDelta = v.delta;
        for (FilmKind kind : {FILM_KIND_COLOUR_NEGATIVE, FILM_KIND_POSITIVE}) {
            for (unsigned long model : {102UL, 149UL}) {
                StripCfar s(model);
                s.Start(p, kind, {w});
                CheckRun(s, s.far.AnalysisStripFilm(),
                         "holder " + std::to_string(v.holder) + " no film " + std::to_string(v.noFilm) + " base " +
                             std::to_string(v.base) + " delta " + std::to_string(v.delta));
            }
        }
    }
}

TEST(StripSweep, PiecesOffThePreviewAndEntriesWithNothing) {
    UseDefaultThresholds();
    FilmPreview p(700, 420, 300, kOrderXRGB, 2, kNegaBase);
    // The third and fourth pieces end at 750 of 700 columns and at 500 of 420 rows. The length 117
    // is one short of the gap search width of 118.
    const std::vector<LOCATION_DATA> pieces = {
        Loc(-1, 0, 450, 300),  Loc(0, -1, 450, 300),  Loc(300, 0, 450, 300), Loc(0, 200, 450, 300),
        Loc(0, 0, 0, 300),     Loc(0, 0, 450, 0),     Loc(0, 0, LONG_MAX, 300), Loc(LONG_MAX, LONG_MAX, 1, 1),
        Loc(0, 0, 700, 420),   Loc(0, 0, 450, 1),     Loc(0, 0, 117, 300),   Loc(699, 419, 1, 1),
    };
    for (bool vertical : {false, true}) {
        for (const LOCATION_DATA &piece : pieces) {
            for (long maxFrames : {1L, 6L}) {
                StripCfar s;
                s.Start(p, FILM_KIND_COLOUR_NEGATIVE, {});
                // AnalysisStripFrame is called directly here, so the sizes, the orientation and
                // the piece list are set by hand first.
                SetSizes300(s.far);
                s.far.m_dwOrientationFlag = vertical;
                s.far.m_pStripPieceList = static_cast<LOCATION_DATA *>(std::malloc(sizeof(LOCATION_DATA)));
                s.far.m_pStripPieceList[0] = piece;
                s.far.m_lStripPieceCount = 1;
                const FAR_RESULT r = s.far.AnalysisStripFrame(maxFrames);
                EXPECT_TRUE(Defined(r)) << r;
                // The buffer has room for exactly maxFrames records, so writing one too many
                // leaves the block and the sanitizer build reports it.
                std::vector<LOCATION_DATA> frames(static_cast<size_t>(maxFrames));
                long found = 0;
                LOCATION_DATA copy = piece;
                EXPECT_TRUE(Defined(s.far.DetectStrip_Num1Up(&copy, 1, maxFrames, frames.data(), &found)));
            }
        }
    }

    StripCfar s;
    s.Start(p, FILM_KIND_COLOUR_NEGATIVE, {});
    SetSizes300(s.far);
    EXPECT_EQ(s.far.AnalysisStripFrame(6), FAR_NOT_FOUND);
    // A count of two with no list supplied must be refused before a piece is read.
    s.far.m_lStripPieceCount = 2;
    EXPECT_EQ(s.far.AnalysisStripFrame(6), FAR_NO_MEMORY);
    // The count goes back to zero so that later calls do not see pieces that do not exist.
    s.far.m_lStripPieceCount = 0;
    LOCATION_DATA io[4]{};
    long count = 0;
    EXPECT_EQ(s.far.AnalysisStripFilmArea(io, &count, 2), FAR_NOT_FOUND);
    count = 1;
    EXPECT_EQ(s.far.AnalysisStripFilmArea(io, &count, 0), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.AnalysisStripFilmArea(nullptr, &count, 2), FAR_NO_MEMORY);
    EXPECT_EQ(s.far.AnalysisStripFilmArea(io, nullptr, 2), FAR_NO_MEMORY);
    // io holds four records, so this refusal has to come before the records are walked.
    count = LONG_MAX;
    EXPECT_EQ(s.far.AnalysisStripFilmArea(io, &count, 6), FAR_NO_MEMORY) << "room for the records cannot exist";

    unsigned char img[64] = {};
    MYRECT r[2];
    long n = 0;
    EXPECT_EQ(s.far.DetectStripFilmTip(img, 4, 4, {0, 3, 0, 3}, {1, 1, 1, 1}, true, 0, r, &n), FAR_BAD_PARAMETER);
    // Rows and columns 9 to 12 lie wholly outside the 4 x 4 image and are refused. The area from
    // -9 to 30 further down covers the image, so there any defined code will do.
    EXPECT_EQ(s.far.DetectStripFilmTip(img, 4, 4, {9, 12, 9, 12}, {1, 1, 1, 1}, true, 1, r, &n), FAR_BAD_PARAMETER);
    EXPECT_EQ(s.far.DetectStripFilmTip(nullptr, 4, 4, {0, 3, 0, 3}, {1, 1, 1, 1}, true, 1, r, &n), FAR_NO_MEMORY);
    EXPECT_TRUE(Defined(s.far.DetectStripFilmTip(img, 4, 4, {0, 3, 0, 3}, {LONG_MAX, LONG_MAX, LONG_MAX, LONG_MAX},
                                                 true, 2, r, &n)));
    EXPECT_TRUE(Defined(s.far.DetectStripFilmTip(img, 4, 4, {-9, 30, -9, 30}, {-5, -5, -5, -5}, false, 1, r, &n)));
    // The extent of this rectangle, right minus left, does not fit in a long.
    r[0] = {LONG_MIN, LONG_MAX, LONG_MIN, LONG_MAX};
    EXPECT_TRUE(Defined(s.far.RemoveNoFilmArea(img, 4, 4, r, {LONG_MAX, 0, 0, LONG_MAX}, 2, &n)));
    EXPECT_EQ(s.far.RemoveNoFilmArea(img, 4, 4, r, {}, 0, &n), FAR_BAD_PARAMETER);
    long shade[16] = {};
    LOCATION_DATA frame = Loc(-3, 0, 100, 4);
    EXPECT_EQ(s.far.DetectStrip_Vertical(shade, 4, 4, 1, &frame), FAR_SUCCESS) << "clipped to the image";
    // Nothing of this frame is left after clipping, since it starts at column 10 of 4; the one
    // before still covered columns 0 to 3.
    frame = Loc(10, 0, 3, 4);
    EXPECT_EQ(s.far.DetectStrip_Vertical(shade, 4, 4, 1, &frame), FAR_BAD_PARAMETER);
    long found = 0;
    EXPECT_TRUE(Defined(s.far.DetectStrip_Num1(shade, 4, 4, 1, 1, &frame, &found)));
    // A single pixel leaves no room for a gap or an edge on either side.
    EXPECT_TRUE(Defined(s.far.DetectStrip_Num1(shade, 1, 1, 1, 1, &frame, &found)));
}

}  // namespace
