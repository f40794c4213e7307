// The strip analysis's values and counts: frame capacity of a window and
// expected frames of a piece at their limits, the gap search width and
// pitch remainder, the frame extent across the strip, the thresholds from
// the hardware data with their fallbacks, and the holder and film-size
// checks.

#include <gtest/gtest.h>

#include <cstring>

#include "HardwareData.h"
#include "StripFixtures.h"

namespace {

// 300 dpi: F = 425, S = 24, Fmin = 402; a = px(10 mm) = 118.
TEST(StripValues, FrameCapacityOfAWindow) {
    // A window holds n frames when it is longer than nF + (n - 1)S. For four that is 1700 + 72 =
    // 1772, so 1773 is the first length to hold them. A seventh frame would fit from 3120 on, but
    // the capacity stops at six.
    struct Case {
        long length, capacity;
    } const cases[] = {
        {-1, 0},   {425, 0},  {426, 1},   // no longer than one frame: none
        {874, 1},  {875, 2},              // 2F + S holds one frame; one pixel more two
        {1323, 2}, {1324, 3},             // 3F + 2S
        {1772, 3}, {1773, 4}, {2221, 4}, {2222, 5},
        {2670, 5}, {2671, 6}, {3119, 6}, {3120, 6}, {100000, 6},
    };
    // No resolution is set: the capacity follows from the sizes in pixels alone.
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    SetSizes300(far);
    for (const Case &c : cases) EXPECT_EQ(far.GetMaxFrameNumber(c.length), c.capacity) << c.length;
}

TEST(StripValues, ExpectedFramesOfAPiece) {
    // e = a/2 + F + S/2 = 59 + 425 + 12 = 496; each further frame F + S = 449.
    struct Case {
        // One frame needs the minimum length of 402, two need 496, and each further one 449 more:
        // 496 + 449 = 945 for three. The result is then capped by maxFrames, so length 1394 gives
        // four with a capacity of 6 but three with a capacity of 3.
        long maxFrames, length, n;
    } const cases[] = {
        {6, 401, 0},  {6, 402, 1},  {6, 495, 1},  {6, 496, 2},  {6, 944, 2},  {6, 945, 3},
        {6, 1393, 3}, {6, 1394, 4}, {6, 1842, 4}, {6, 1843, 5}, {6, 2291, 5}, {6, 2292, 6},
        {6, 9000, 6}, {3, 1394, 3}, {3, 9000, 3}, {2, 945, 2},  {1, 2000, 1}, {1, 401, 0},
    };
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    // The resolution is needed because a, 10 mm in pixels, is derived from it.
    far.m_FilmData.lResolution = 300;
    SetSizes300(far);
    for (const Case &c : cases) {
        // A start value that is no possible count shows up a call that succeeds without writing
        // its result.
        long n = -7;
        ASSERT_EQ(far.GetExpectFrameNumber(c.maxFrames, c.length, &n), FAR_SUCCESS);
        EXPECT_EQ(n, c.n) << "capacity " << c.maxFrames << ", length " << c.length;
    }
    long n = 0;
    EXPECT_EQ(far.GetExpectFrameNumber(0, 900, &n), FAR_BAD_PARAMETER);
    EXPECT_EQ(far.GetExpectFrameNumber(6, 900, nullptr), FAR_NO_MEMORY);
}

TEST(StripValues, GapSearchWidthOnlyOnTheStripHolder) {
    // Two kinds of refusal are told apart: a medium-format size on the strip holder is a bad
    // parameter, while another holder is a window mismatch whatever the size.
    struct Case {
        IPC_HolderId holder;
        IPC_FilmSize size;
        FAR_RESULT result;
    } const cases[] = {
        {IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, FAR_SUCCESS},
        {IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_STRIP_OR_MOUNT, FAR_SUCCESS},
        {IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_120_1, FAR_BAD_PARAMETER},
        {IPC_HOLDER_120_FILM, IPC_FILMSIZE_120_1, FAR_WINDOW_MISMATCH},
        {IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, FAR_WINDOW_MISMATCH},
    };
    for (const Case &c : cases) {
        CFAR far(149, c.holder, c.size, 0);
        far.m_FilmData.lResolution = 300;
        SetSizes300(far);
        long a = -1, b = -1;
        ASSERT_EQ(far.GetSlitDetectInfo(&a, &b), c.result) << c.holder << " " << c.size;
        // After a refusal a and b carry no meaning and are not looked at.
        if (c.result != FAR_SUCCESS) continue;
        EXPECT_EQ(a, 118);
        // The two widths add up to one pitch: 118 + 331 = 449 = F + S.
        EXPECT_EQ(b, 425 + 24 - 118);
        long n = 0;
        EXPECT_EQ(far.GetSlitDetectInfo(&a, nullptr), FAR_NO_MEMORY);
        EXPECT_EQ(far.GetExpectFrameNumber(6, 900, &n), FAR_SUCCESS);
    }
    // The expected frame count refuses this holder with the same code as the gap search width. No
    // sizes or resolution are set, so the refusal must not depend on them.
    CFAR medium(149, IPC_HOLDER_120_FILM, IPC_FILMSIZE_120_1, 0);
    long n = 5;
    EXPECT_EQ(medium.GetExpectFrameNumber(6, 900, &n), FAR_WINDOW_MISMATCH);
}

TEST(StripValues, FrameExtentAcrossTheStrip) {
    // 300 dpi: 21, 25, 26 mm = 248, 295, 307; 10, 15, 16 mm = 118, 177, 189;
    // 58, 56, 54 mm = 685, 661, 638.
    CFAR strip(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_STRIP_OR_MOUNT, 0);
    strip.m_FilmData.lResolution = 300;
    FRAMESEP_SIZE full{}, pano{};
    ASSERT_EQ(strip.GetFrameShortSize(&full, &pano), FAR_SUCCESS);
    EXPECT_EQ(full.dMin, 248);
    EXPECT_EQ(full.dNominal, 295);
    EXPECT_EQ(full.dMax, 307);
    EXPECT_EQ(pano.dMin, 118);
    EXPECT_EQ(pano.dNominal, 177);
    EXPECT_EQ(pano.dMax, 189);

    CFAR medium(149, IPC_HOLDER_120_FILM, IPC_FILMSIZE_120_3, 0);
    medium.m_FilmData.lResolution = 300;
    ASSERT_EQ(medium.GetFrameShortSize(&full, &pano), FAR_SUCCESS);
    EXPECT_EQ(full.dMin, 685);
    EXPECT_EQ(full.dNominal, 661);
    EXPECT_EQ(full.dMax, 638);
    // pano still holds the strip's 118, 177 and 189, so this also proves that the call overwrites
    // it. The bytes are compared because a double with all bits set is a NaN, which does not equal
    // itself.
    unsigned char ones[sizeof pano];
    std::memset(ones, 0xFF, sizeof ones);
    EXPECT_EQ(std::memcmp(&pano, ones, sizeof pano), 0) << "no panorama frame in the medium-format holder";

    struct Case {
        IPC_HolderId holder;
        IPC_FilmSize size;
        FAR_RESULT result;
    } const refused[] = {
        {IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_120_2, FAR_BAD_PARAMETER},
        {IPC_HOLDER_120_FILM, IPC_FILMSIZE_NONE, FAR_BAD_PARAMETER},
        {IPC_HOLDER_120_FILM, IPC_FILMSIZE_STRIP_OR_MOUNT, FAR_BAD_PARAMETER},
        {IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, FAR_WINDOW_MISMATCH},
        {IPC_HOLDER_4X5_INCH, IPC_FILMSIZE_NONE, FAR_WINDOW_MISMATCH},
    };
    // No resolution is set for these recognisers; holder and size alone decide the refusal.
    for (const Case &c : refused) {
        CFAR far(149, c.holder, c.size, 0);
        EXPECT_EQ(far.GetFrameShortSize(&full, &pano), c.result) << c.holder << " " << c.size;
    }
    EXPECT_EQ(strip.GetFrameShortSize(nullptr, &pano), FAR_NO_MEMORY);
}

TEST(StripValues, ThresholdsFromTheLoadedDataOrTheirDefaults) {
    // The loaded values differ from the built-in ones (25, 225, 25, 120, 5 and 10), so a getter
    // that takes the wrong source or the wrong film type is noticed.
    g_DTRInfo.lHolderThreshold = 31;
    g_DTRInfo.lNoFilmThreshold = 233;
    g_DTRInfo.lPosiFilmBase = 40;
    g_DTRInfo.lNegaFilmBase = 140;
    g_DTRInfo.dPosiFilmBaseDelta = 7.5;
    g_DTRInfo.dNegaFilmBaseDelta = 12.0;
    struct Case {
        // Zero means the data was loaded; states 1 and 2 both lead to the built-in values.
        int32_t loadState;
        FilmKind kind;
        long holder, noFilm, base, include;
        // The two kinds that are neither plain negative nor plain positive still get the negative
        // film's base and include value, but the four getters that report a code refuse them.
        FAR_RESULT deltaResult;
        // Negative film takes the delta off the level, 100 - 12 = 88, and positive film adds it,
        // 100 + 7.5 = 107.5. With the built-in deltas the results are 90 and 105.
        double judgeOf100;  // the judge film-base threshold of level 100
        // These two depend on the film kind alone: the rows for loaded and built-in data agree.
        long width, frameDelta;
    } const cases[] = {
        {0, FILM_KIND_COLOUR_NEGATIVE, 31, 233, 140, -25, FAR_SUCCESS, 88.0, 30, 25},
        {0, FILM_KIND_MONO_NEGATIVE, 31, 233, 140, -25, FAR_SUCCESS, 88.0, 30, 25},
        {0, FILM_KIND_POSITIVE, 31, 233, 40, 12, FAR_SUCCESS, 107.5, 15, 12},
        {2, FILM_KIND_COLOUR_NEGATIVE, 25, 225, 120, -25, FAR_SUCCESS, 90.0, 30, 25},  // failed load
        {1, FILM_KIND_POSITIVE, 25, 225, 25, 12, FAR_SUCCESS, 105.0, 15, 12},
        {0, FILM_KIND_NONE, 31, 233, 140, -25, FAR_BAD_PARAMETER, 0, 0, 0},
        {0, FILM_KIND_POSITIVE_MOUNTED, 31, 233, 140, -25, FAR_BAD_PARAMETER, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // This is a global and keeps the last case's value after the test, as g_DTRInfo does, so a
        // test that relies on the built-in thresholds has to select them itself.
        g_LastHrdFileError = c.loadState;
        CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        far.m_wFilmKind = c.kind;
        SCOPED_TRACE(testing::Message() << "load " << c.loadState << ", kind " << c.kind);
        EXPECT_EQ(far.GetHolderThreshold(), c.holder);
        EXPECT_EQ(far.GetNoFilmThreshold(), c.noFilm);
        EXPECT_EQ(far.GetFilmBaseThreshold(), c.base);
        EXPECT_EQ(far.GetFilmBaseIncludeValue(), c.include);
        double judge = -1, delta = -1;
        long width = -1, frameDelta = -1;
        EXPECT_EQ(far.GetDeltaFilmBaseThreshold(delta), c.deltaResult);
        EXPECT_EQ(far.GetJudgeFilmBaseThreshold(100.0, judge), c.deltaResult);
        EXPECT_EQ(far.GetJedgeFilmBaseWidthThreshold(width), c.deltaResult);
        EXPECT_EQ(far.GetDeltaFrameStateThreshold(frameDelta), c.deltaResult);
        // A refused kind leaves no output worth comparing.
        if (c.deltaResult != FAR_SUCCESS) continue;
        EXPECT_DOUBLE_EQ(judge, c.judgeOf100);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(frameDelta, c.frameDelta);
    }
}

TEST(StripValues, HolderFilmSizeAndOrientationChecks) {
    struct Case {
        IPC_HolderId holder;
        IPC_FilmSize size;
        // The two checks look at different things: a medium-format size on the strip holder fails
        // the first, yet the orientation can still be judged, because that depends on the holder
        // and not on the size.
        FAR_RESULT check, rotate;
    } const cases[] = {
        {IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, FAR_SUCCESS, FAR_SUCCESS},
        {IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_STRIP_OR_MOUNT, FAR_SUCCESS, FAR_SUCCESS},
        {IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_120_4, FAR_BAD_PARAMETER, FAR_SUCCESS},
        {IPC_HOLDER_120_FILM, IPC_FILMSIZE_120_1, FAR_SUCCESS, FAR_BAD_PARAMETER},
        {IPC_HOLDER_120_FILM, IPC_FILMSIZE_120_5, FAR_SUCCESS, FAR_BAD_PARAMETER},
        {IPC_HOLDER_120_FILM, IPC_FILMSIZE_NONE, FAR_BAD_PARAMETER, FAR_BAD_PARAMETER},
        {IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, FAR_BAD_PARAMETER, FAR_BAD_PARAMETER},
        {IPC_HOLDER_4X5_INCH, IPC_FILMSIZE_NONE, FAR_BAD_PARAMETER, FAR_BAD_PARAMETER},
        {IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, FAR_BAD_PARAMETER, FAR_SUCCESS},
        {IPC_HOLDER_REFLECTIVE, IPC_FILMSIZE_NONE, FAR_BAD_PARAMETER, FAR_SUCCESS},
    };
    // Any nonzero byte means vertical, hence 200 beside 1.
    for (uint8_t stored : {0, 1, 200}) {
        // The byte is stored through one recogniser and read through others, which shows that the
        // setting is shared between objects.
        CFAR store(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        ASSERT_TRUE(store.m_ScannerInfo.SetScannerInfo(&stored, 3, 4, 0, 3101));
        for (const Case &c : cases) {
            CFAR far(149, c.holder, c.size, 0);
            EXPECT_EQ(far.CheckFilmTypeAndSize(), c.check) << c.holder << " " << c.size;
            bool vertical = stored == 0;  // the opposite of what the store says
            EXPECT_EQ(far.JudgeRotate(&vertical), c.rotate) << c.holder;
            // On a refusal the output is left out of the comparison; on success it must have been
            // flipped from its opposite starting value.
            if (c.rotate == FAR_SUCCESS) {
                EXPECT_EQ(vertical, stored != 0);
            }
        }
    }
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    EXPECT_EQ(far.JudgeRotate(nullptr), FAR_NO_MEMORY);
}

}  // namespace
