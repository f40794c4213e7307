// Degenerate and hostile inputs through the holder-window, 4x5-inch and
// slide-mount stages: tiny and very long previews, every pixel order,
// padded strides, resolutions from 100 dpi up, every model with a rule of
// its own, the area classes, and windows, profiles, labels and presets at
// their limits. Every call answers a defined code and stays inside its
// buffers (the sanitizer build checks the second part).

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "FilmTestSupport.h"
#include "HardwareData.h"
#include "MountFixtures.h"

namespace {

struct Size {
    long width, height;
};

const Size kSizes[] = {{0, 0}, {1, 1}, {7, 3}, {3, 700}, {700, 3}, {40, 40}};
// Other tests tie 52 and 79 to the 4x2 profiles, 56, 58 and 77 to the bright lines of 4x1N, 149 to
// the border cut, and 82 to an upright default record.
const unsigned long kModels[] = {149, 52, 56, 58, 60, 65, 67, 75, 77, 79, 48, 82};

// The seed gives both the texture and the padding of 0, 2 or 4, so a failing case can be rebuilt
// from its seed alone.
FilmPreview Hostile(const Size &s, long dpi, uint16_t order, uint32_t seed) {
    FilmPreview p(s.width, s.height, dpi, order, static_cast<long>(seed % 3) * 2);
    draw_textured_patch(p, 0, 0, s.width, s.height, kPositive, 127, seed);
    // The added 1 keeps the bright band at least one column wide: width 1 gives columns 0 to 1,
    // width 7 gives 2 to 4, width 700 gives 233 to 351.
    draw_patch(p, s.width / 3, 0, s.width / 2 + 1, s.height, kLight);
    return p;
}

TEST(HoldersSweep, DriverOnEveryHolderPath) {
    // The driver may not answer FAR_WINDOW_MISMATCH or FAR_NO_MEMORY, although single stages do.
    const std::set<FAR_RESULT> codes = {FAR_SUCCESS, FAR_NO_SUCH_RESULT, FAR_NOT_FOUND, FAR_BAD_PARAMETER};
    // These globals are shared with the other tests. At 0 the level stretch takes its limits from
    // g_DTRInfo instead of built-in values.
    g_LastHrdFileError = 0;
    g_DTRInfo.lNoFilmThreshold = 200;
    uint32_t seed = 11;
    for (const Size &s : kSizes) {
        for (long dpi : {100L, 200L, 301L, 600L}) {
            for (unsigned long model : kModels) {
                for (uint16_t areaClass : {uint16_t{0}, uint16_t{2}, uint16_t{3}, uint16_t{4}}) {
                    for (int holder : {0, 4, 5}) {
                        for (long matType : {0L, 5L}) {
                            // The order uses the seed before it is raised, the preview the seed
                            // after. The first case has seed 11, so order 2, and draws with 12, so
                            // padding 0.
                            const uint16_t order = kAllOrders[seed % 3];
                            FilmPreview p = Hostile(s, dpi, order, ++seed);
                            CFAR far(model, static_cast<IPC_HolderId>(holder), IPC_FILMSIZE_NONE, matType);
                            // DoFAR can overwrite the kind, for example with the mounted positive,
                            // so it is set anew for each case.
                            short kind = FILM_KIND_POSITIVE;
                            const FAR_RESULT r = far.DoFAR(FilmDataOf(p, areaClass, true), p.pixels(), &kind);
                            EXPECT_TRUE(codes.count(r)) << r << " model " << model << " holder " << holder;
                            // Both lists are read after a failing code too: whatever count is
                            // reported, each index below it must answer.
                            for (long list : {0L, 1L}) {
                                const long n = far.GetImageNumber(list);
                                LOCATION_DATA f{};
                                long colour = 0;
                                for (long i = 0; i < n; ++i)
                                    EXPECT_EQ(far.GetImageLocation(list, i, &f, &colour), FAR_SUCCESS);
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(HoldersSweep, StagesOnTinyAndLongPreviews) {
    for (const Size &s : kSizes) {
        for (uint16_t order : kAllOrders) {
            for (unsigned long model : kModels) {
                FilmPreview p = Hostile(s, 300, order, 3);
                CFAR far(model, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
                // DoFAR is not run here, so the film data, kind, step and threshold it would
                // otherwise work with are set by hand.
                Attach(far, p, 0);
                far.m_wFilmKind = FILM_KIND_POSITIVE;
                far.m_sReductionStep = 30;
                far.m_sLevelThreshold = 225;
                // These bounds compare codes by number, so renumbering the FAR codes changes what
                // they accept.
                EXPECT_LE(far.AnalysMountHolder4x2(), FAR_BAD_PARAMETER);
                EXPECT_LE(far.AnalysMountHolder4x1N(), FAR_BAD_PARAMETER);
                EXPECT_LE(far.AnalysMountAreaHighReso(), FAR_BAD_PARAMETER);
                // AnalysMountAreaDraft needs the level image built here and uses it up; a second
                // draft call would need a new one.
                ASSERT_EQ(far.TransTwoValueData(1), FAR_SUCCESS);
                EXPECT_LE(far.AnalysMountAreaDraft(), FAR_BAD_PARAMETER);
                EXPECT_LE(far.GetHolderWindowArea(static_cast<long>(model)), FAR_BAD_PARAMETER);
                EXPECT_LE(far.AnalysMountFilmPosition(), FAR_BAD_PARAMETER);
                EXPECT_LE(far.Analys4x5inchFilmPosition(), FAR_NOT_FOUND);
                // Labelling works on blocks of 3 px at 300 dpi, not on the 30 px used above.
                // Reduction may fail on a preview smaller than a block, and the labelling stages
                // are then skipped.
                far.m_sReductionStep = 3;
                if (far.TransTwoValueDataSml(1) == FAR_SUCCESS) {
                    const FAR_RESULT r = far.DoMountDataLabeling();
                    EXPECT_TRUE(r == FAR_SUCCESS || r == FAR_WINDOW_MISMATCH) << r;
                    // The window search needs the region records, which exist only after a
                    // successful labelling.
                    if (r == FAR_SUCCESS) {
                        const FAR_RESULT w = far.AnalysTypicalWindows();
                        EXPECT_TRUE(w == FAR_SUCCESS || w == FAR_WINDOW_MISMATCH) << w;
                    }
                }
                EXPECT_LE(far.AnalysMountHolderFilmArea(), FAR_WINDOW_MISMATCH);
            }
        }
    }
}

TEST(HoldersSweep, BrightCellsEverywhereAndScattered) {
    // Every block bright (one region), and every other block bright on odd
    // sides (the most provisional labels a grid can hold).
    for (bool scattered : {false, true}) {
        // The preview is 201 x 99 blocks of 3 px. Even columns and rows give 101 x 50 = 5050
        // separate blocks, more than a quarter of the 19899 cells (4974), so a table sized by that
        // quarter would be too short.
        FilmPreview p(3 * 201, 3 * 99, 300, kOrderRGB, 0, scattered ? kHolder : kLight);
        if (scattered)
            for (long y = 0; y < 99; y += 2)
                for (long x = 0; x < 201; x += 2) draw_patch(p, 3 * x, 3 * y, 3 * x + 3, 3 * y + 3, kLight);
        CFAR far(149, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
        Attach(far, p, 0);
        far.m_dwMountFlag = 1;
        far.m_wFilmKind = FILM_KIND_POSITIVE;
        // One region; or 5050 single-block regions, none of an opening's size.
        EXPECT_EQ(far.AnalysMountHolderFilmArea(), FAR_WINDOW_MISMATCH) << (scattered ? "scattered" : "full");
        // A mismatch must also release the block image, or the next run on this object would meet
        // a stale one.
        EXPECT_EQ(far.m_plReducedImage, nullptr);
    }
}

TEST(HoldersSweep, HostileWindowsPresetsAndProfiles) {
    FilmPreview p(64, 48, 300, kOrderBGR, 5);
    draw_textured_patch(p, 0, 0, 64, 48, kPositive, 100, 9);
    CFAR far(149, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
    Attach(far, p, 1);
    // Window takes top, left, width, height and angle. The second one starts at row 40, column 60
    // and ends at 70 and 90, past the 48 rows and 64 columns; the extreme values test the sums of
    // corner and size.
    SetWindows(far, {Window(-1000, -1000, 3000, 30), Window(40, 60, 30, 30, 1.0), Window(0, 0, 64, 48, -3.0),
                     Window(LONG_MIN, 0, 10, 10), Window(0, 0, LONG_MAX, LONG_MAX), Window(0, 0, 5, 5, INFINITY)});
    // Unusable windows are passed over without a record and do not turn the call into an error.
    EXPECT_EQ(far.AnalysMountFilmPosition(), FAR_SUCCESS);
    EXPECT_LE(far.Analys4x5inchFilmPosition(), FAR_NOT_FOUND);
    for (short i : {short{-1}, short{0}, short{5}, short{6}, short{32767}}) far.CheckFilmSetting(i);

    HOLDER_PRESET_INFO huge = CScanner::GetMountPreset(52);
    huge.lLeft = LONG_MAX / 2, huge.lTop = LONG_MIN / 2, huge.lGapX = LONG_MAX / 3;
    EXPECT_EQ(far.CreateHolderWindow(huge), FAR_SUCCESS);
    // LONG_MAX x 2 does not fit a long, so the count has to be rejected before it is multiplied.
    huge.lColumns = LONG_MAX, huge.lRows = 2;
    EXPECT_EQ(far.CreateHolderWindow(huge), FAR_BAD_PARAMETER);
    // 2^30 x 2^10 = 2^40 windows fit a 64-bit long, so this request passes the count check and
    // fails at the allocation.
    huge.lColumns = 1L << 30, huge.lRows = 1L << 10;
    EXPECT_EQ(far.CreateHolderWindow(huge), FAR_NO_MEMORY);
    HOLDER_PRESET_INFO moved = CScanner::Get4x5inchPreset(149);
    far.m_HoleList[0] = {LONG_MAX, LONG_MIN, 5};
    far.m_HoleList[1] = {-7, 1L << 40, 5};
    CFAR holes(149, IPC_HOLDER_4X5_INCH, IPC_FILMSIZE_NONE, 0);
    Attach(holes, p, 1);
    holes.m_HoleList[0] = far.m_HoleList[0];
    holes.m_HoleList[1] = far.m_HoleList[1];
    EXPECT_EQ(holes.HolderPresetRevise(149, &moved), FAR_SUCCESS);
    EXPECT_EQ(holes.HolderPresetRevise(149, nullptr), FAR_BAD_PARAMETER);
    holes.CheckInvalidOffsetMount(LONG_MAX, LONG_MIN, &moved);
    holes.CheckInvalidOffsetMount(0, 0, nullptr);

    std::vector<long> profile(10, 1);
    short count = 0;
    far.m_sReductionStep = 1;
    // The second argument is the last index, not the length: 9 for ten entries.
    EXPECT_EQ(far.AnalysMountHolderList(profile.data(), 9, &count), FAR_NOT_FOUND);  // shorter than 36 mm
    // A step of 0 must not reach a division when millimetres are turned into positions.
    far.m_sReductionStep = 0;
    EXPECT_EQ(far.AnalysMountHolderList(profile.data(), 9, &count), FAR_NOT_FOUND);
    // The resolution stays at 1 for the calls on this object further down.
    far.m_FilmData.lResolution = 1;  // 53 mm are 2 positions: the full profile is one span, then none
    far.m_sReductionStep = 1;
    EXPECT_EQ(far.AnalysMountHolderList(profile.data(), 9, &count), FAR_BAD_PARAMETER);

    std::vector<long> rows(5, 1000);
    // Forward, backward, empty and inner ranges; 4 is the last valid row.
    for (auto [start, limit] : {std::pair{0L, 4L}, {4L, 0L}, {2L, 2L}, {1L, 3L}})
        EXPECT_GE(far.CorrectMountArea(start, limit, rows.data()), 0);
    long histogram[256] = {};
    unsigned char table[256] = {};
    far.MakeBestLUT(nullptr, table, 5);
    far.MakeBestLUT(histogram, nullptr, 5);
    // The histogram is empty, so the film pixel count alone drives the share calculation, at its
    // largest and below zero.
    far.MakeBestLUT(histogram, table, LONG_MAX);
    far.MakeBestLUT(histogram, table, -5);
    // 0xFFFF is also the answer for an empty mount.
    EXPECT_EQ(far.SetBestThresholdMount(nullptr, 5), 0xFFFF);
    // Region labels start at 2, and no labelling has run on this object, so the angle falls back
    // to 0.
    EXPECT_EQ(far.FindSkewAngleTypicalWindows(2), 0.0);
    EXPECT_EQ(far.AnalysTypicalWindows(), FAR_WINDOW_MISMATCH);
    EXPECT_EQ(far.AnalysMountHolderPosition(), FAR_BAD_PARAMETER);
}

}  // namespace
