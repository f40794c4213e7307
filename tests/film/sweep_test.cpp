// Degenerate and hostile previews through every entry of film-area
// recognition: tiny and very long previews, every pixel order, padded
// strides, every holder, resolutions below and above 100 dpi, models with
// rules of their own, and counts and indexes at their limits. Each call
// must answer a defined code and touch nothing outside its buffers (the
// sanitizer build checks the second part).

#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "FilmTestSupport.h"

namespace {

struct Size {
    long width, height;
};

// The 0 x 0 entry makes the stages face an empty image, and the 3-pixel sides are shorter than the
// block sides 10 and 30 used further down.
const Size kSizes[] = {{0, 0}, {1, 1}, {7, 3}, {3, 1000}, {1000, 3}};
const long kResolutions[] = {50, 100, 300};
const unsigned long kModels[] = {149, 52, 56, 48, 67};

// A preview of its size with the film and bright areas a preview has, so
// that the analyses take their real paths even on a few pixels.
FilmPreview Hostile(const Size &s, long dpi, uint16_t order, uint32_t seed) {
    // The padding cycles through 0, 2 and 4 with the seed. The sweep's innermost loop has three
    // area classes and its first seed is 2, so class 0 gets 4, class 2 gets 0 and class 3 gets 2
    // on every pass; adding a class changes that pairing.
    FilmPreview p(s.width, s.height, dpi, order, static_cast<long>(seed % 3) * 2);
    draw_textured_patch(p, s.width / 4, 0, s.width, s.height, kPositive, 100, seed);
    // Drawn after the textured patch, so it wins where they overlap. The + 1 keeps the value above
    // 0 on narrow previews: width 1 gives 1, width 7 gives 3.
    draw_patch(p, 0, 0, s.width / 3 + 1, 1, kLight);
    return p;
}

// Runs decision, driver, readers and holder query in that order for each combination. The readers
// look at the state the driver left in the same object, while the query gets a fresh one.
TEST(FilmSweep, EveryEntryAnswersADefinedCode) {
    // A bad-parameter answer is not accepted from the decision, not even for the 0 x 0 preview;
    // the driver may give one.
    const std::set<FAR_RESULT> decideCodes = {FAR_SUCCESS, FAR_NOT_FOUND};
    const std::set<FAR_RESULT> driverCodes = {FAR_SUCCESS, FAR_NO_SUCH_RESULT, FAR_NOT_FOUND, FAR_BAD_PARAMETER};
    uint32_t seed = 1;
    for (const Size &s : kSizes) {
        for (long dpi : kResolutions) {
            for (uint16_t order : kAllOrders) {
                for (int holder = 0; holder <= 5; ++holder) {
                    for (unsigned long model : kModels) {
                        for (uint16_t areaClass : {uint16_t{0}, uint16_t{2}, uint16_t{3}}) {
                            FilmPreview p = Hostile(s, dpi, order, ++seed);
                            const auto holderId = static_cast<IPC_HolderId>(holder);
                            const IPC_FilmSize size = holder == 3 ? IPC_FILMSIZE_120_2 : IPC_FILMSIZE_NONE;
                            // Holder 2 is paired with mat type 5, which has no typical standard,
                            // so that route is covered as well.
                            CFAR far(model, holderId, size, holder == 2 ? 5 : 0);
                            far.SetFilmType(-1);
                            FILM_DATA film = FilmDataOf(p, areaClass, seed % 2 == 0);
                            short kind = -1;
                            const FAR_RESULT decided = far.DecideFilmType(&film, p.pixels(), &kind);
                            EXPECT_TRUE(decideCodes.count(decided)) << decided;
                            short positive = FILM_KIND_POSITIVE;
                            // Below 100 dpi the driver gets the kind just decided; from 100 dpi up
                            // it gets positive film, so it has a valid kind even where the
                            // decision found nothing.
                            const FAR_RESULT driven = far.DoFAR(film, p.pixels(), dpi < 100 ? &kind : &positive);
                            EXPECT_TRUE(driverCodes.count(driven)) << driven;
                            // A successful decision rules out a bad kind as the cause, so the
                            // refusal checked here comes from the resolution.
                            if (dpi < 100 && decided == FAR_SUCCESS) {
                                EXPECT_EQ(driven, FAR_BAD_PARAMETER);
                            }
                            EXPECT_GE(far.GetImageNumber(0), 0);
                            EXPECT_GE(far.GetImageNumber(1), 0);
                            const long code = far.GetFilmType();
                            // -1 is the value set before the run, so it stays legal when no film
                            // type was settled.
                            EXPECT_TRUE(code == -1 || code == 10 || code == 11 || code == 12) << code;
                            LOCATION_DATA out{};
                            long colour = 0;
                            // One past the last frame of a list is never read (mount
                            // frames stand in list 1 whichever list is asked for).
                            const long listed = far.GetImageNumber(far.m_HolderId == IPC_HOLDER_SLIDE_MOUNT ? 1 : 0);
                            EXPECT_EQ(far.GetImageLocation(0, listed, &out, &colour), FAR_NO_SUCH_RESULT);
                            // -5 fails the check below, so the test passes only if the call writes
                            // a rotation.
                            long rotation = -5;
                            far.GetImgRotation(&rotation, model, &out);
                            EXPECT_TRUE(rotation >= 0 && rotation < 360 && rotation % 90 == 0) << rotation;
                            PREVIEW_DATA preview = PreviewOf(p);
                            // Preset to one of the two accepted answers, so a query that
                            // recognises nothing may leave it alone.
                            IPC_HolderId asked = IPC_HOLDER_RECOGNISE;
                            CFAR query(model, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, -1);
                            const FAR_RESULT queried = query.GetBrownieHolderID(&preview, &asked);
                            EXPECT_EQ(queried, FAR_SUCCESS);
                            EXPECT_TRUE(asked == IPC_HOLDER_RECOGNISE || asked == IPC_HOLDER_120_FILM);
                        }
                    }
                }
            }
        }
    }
}

// Calls the stages directly, without the driver, so the fields they depend on are filled by hand
// first. One object serves all the calls, and each stage meets what the earlier ones left behind.
TEST(FilmSweep, StagesOnTinyPreviewsStayInsideTheirImages) {
    // Each stage run by itself on a preview with fewer pixels than any of
    // its lengths, in every block side.
    for (const Size &s : kSizes) {
        for (uint16_t order : kAllOrders) {
            for (int16_t step : {int16_t{2}, int16_t{10}, int16_t{30}}) {
                FilmPreview p = Hostile(s, 300, order, 5);
                CFAR far(52, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
                Attach(far, p, 3);
                far.m_wFilmKind = FILM_KIND_POSITIVE;
                far.m_sReductionStep = step;
                far.m_sLevelThreshold = 225;
                for (short mode : {0, 1, 2, 3, 7}) {
                    EXPECT_EQ(far.TransTwoValueData(mode), FAR_SUCCESS);
                    EXPECT_EQ(far.TransTwoValueDataSml(mode), FAR_SUCCESS);
                }
                EXPECT_EQ(far.AnalysHolePosition(), FAR_SUCCESS);
                short starts[FAR_HOLE_SLOTS], ends[FAR_HOLE_SLOTS];
                // 2 and 999 are height - 1 for the 3 and 1000 pixel high previews; -1 and 32767
                // lie outside every size. The result may not exceed the slots of the two arrays.
                for (short row : {short{-1}, short{0}, short{2}, short{999}, short{32767}})
                    EXPECT_LE(far.AnalysHolePositionX(row, starts, ends), FAR_HOLE_SLOTS);
                for (unsigned long model : {56UL, 52UL, 149UL}) {
                    far.m_dwModelId = model;
                    for (uint16_t areaClass : {uint16_t{0}, uint16_t{2}, uint16_t{3}, uint16_t{4}, uint16_t{5}}) {
                        far.m_FilmData.wTpuAreaClass = areaClass;
                        EXPECT_EQ(far.AnalysHolderType(), FAR_SUCCESS);
                        EXPECT_LE(far.m_dwMountFlag, 1u);
                    }
                }
                // Rectangles far beyond the image, wholly negative, with 10 before 2, and all zero
                // still answer success; only the null pointer is refused.
                MYRECT rects[] = {{0, 5000, 0, 5000}, {-50, -1, -50, -1}, {10, 2, 10, 2}, {0, 0, 0, 0}};
                for (MYRECT &r : rects) EXPECT_EQ(far.TransTwoValueRectData(&r, 0), FAR_SUCCESS);
                EXPECT_EQ(far.TransTwoValueRectData(nullptr, 0), FAR_BAD_PARAMETER);
            }
        }
    }
}

// No analysis has run on this object, so both lists are empty and even index 0 is past the end.
TEST(FilmSweep, HostileReaderArguments) {
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    LOCATION_DATA out{};
    long colour = 0;
    for (long list : {LONG_MIN, -1L, 2L, LONG_MAX})
        EXPECT_EQ(far.GetImageLocation(list, 0, &out, &colour), FAR_NO_SUCH_RESULT);
    for (long index : {LONG_MIN, -1L, 0L, LONG_MAX})
        EXPECT_EQ(far.GetImageLocation(1, index, &out, &colour), FAR_NO_SUCH_RESULT);
    // List 0 is empty too, yet the answer is bad parameter: the null check takes precedence over
    // the missing result.
    EXPECT_EQ(far.GetImageLocation(0, 0, nullptr, &colour), FAR_BAD_PARAMETER);
    EXPECT_EQ(far.GetImageLocation(0, 0, &out, nullptr), FAR_BAD_PARAMETER);
    // Nothing is asserted for these two calls; they only have to return without touching memory
    // outside the lists.
    far.ReverseWindowPosition(-1);
    far.ReverseWindowPosition(LONG_MAX);
    short starts[FAR_HOLE_SLOTS] = {}, ends[FAR_HOLE_SLOTS] = {};
    HOLE_DATA candidate[FAR_HOLE_SLOTS];
    for (HOLE_DATA &h : candidate) h = {0, 0, -1};
    EXPECT_EQ(far.AnalysHolePositionX(0, nullptr, ends), 0);
    // A null candidate list and a negative last argument both answer -1, distinct from the 1 of
    // the accepted call below.
    EXPECT_EQ(far.AnalysHoleJudge(starts, ends, nullptr, 2), -1);
    EXPECT_EQ(far.AnalysHoleJudge(starts, ends, candidate, -3), -1);
    EXPECT_EQ(far.AnalysHoleJudge(starts, ends, candidate, 32000), 1);  // all ten equal (zero)
}

}  // namespace
