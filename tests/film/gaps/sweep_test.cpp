// Degenerate and hostile inputs for the gap, strip, frame and 120-film
// stages: tiny and very long previews in every pixel order with padded
// strides, strip windows off, beside and far beyond the preview, film
// ranges and candidate lists that point anywhere, and ambiguous strips with
// many overlapping candidates. Each call must answer a defined code, and
// under the sanitizers touch nothing outside its buffers (the previews are
// exactly as large as their rows).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>

#include "DrawnStrips.h"
#include "FilmTestSupport.h"
#include "GapFixture.h"
#include "HardwareData.h"

namespace {

bool Defined(FAR_RESULT r) {
    return r == FAR_SUCCESS || r == FAR_NO_SUCH_RESULT || r == FAR_NO_MEMORY || r == FAR_NOT_FOUND ||
           r == FAR_BAD_PARAMETER;
}

void SetWindows(CFAR &far, const std::vector<LOCATION_DATA> &windows) {
    std::free(far.m_pStripList);
    far.m_pStripList = static_cast<LOCATION_DATA *>(std::malloc((windows.size() + 1) * sizeof(LOCATION_DATA)));
    for (size_t i = 0; i < windows.size(); ++i) far.m_pStripList[i] = windows[i];
    far.m_lStripCount = static_cast<long>(windows.size());
}

LOCATION_DATA Window(long left, long top, long width, long height, double angle = 0.0, long ox = 0, long oy = 0) {
    LOCATION_DATA w{};
    w.dAngle = angle;
    w.lLeft = left, w.lTop = top;
    w.lWidth = w.lRectWidth = width;
    w.lHeight = w.lRectHeight = height;
    w.lOffsetX = ox, w.lOffsetY = oy;
    return w;
}

// A preview whose buffer ends exactly with its last row's pixels.
FilmPreview Exact(long w, long h, uint16_t order, long dpi) {
    FilmPreview p(w, h, dpi, order, 0);
    if (w > 0 && h > 0) {
        const double frame = film_px(36, dpi), gap = film_px(2, dpi);
        const long n = static_cast<long>(w / (frame + gap)) + 1;
        DrawStrip(p, StripLayout::Regular(0, 0, static_cast<double>(h), n, frame, gap), kColourNegative,
                  Rgb{90, 55, 30});
    }
    return p;
}

TEST(GapSweep, FrameStagesOnTinyLongAndOddPreviews) {
    g_DTRInfo.lNoFilmThreshold = 200;
    const std::pair<long, long> sizes[] = {{1, 1}, {3, 2}, {2, 900}, {1500, 3}, {40, 40}};
    const std::vector<LOCATION_DATA> windows = {
        Window(0, 0, 1, 1),        Window(-500, -500, 300, 200), Window(10, 10, 5000, 3),
        Window(0, 0, 0, 0),        Window(0, 0, -5, 7),          Window(0, 0, 3, 2000, 0.04, -3, 0),
        Window(1, 1, 2, 2, 1e300), Window(LONG_MAX / 4, 0, 50, 50),
    };
    struct Setting {
        FilmKind kind;
        IPC_HolderId holder;
        long mat;
    } const settings[] = {{FILM_KIND_COLOUR_NEGATIVE, IPC_HOLDER_35MM_STRIP, 0},
                          {FILM_KIND_MONO_NEGATIVE, IPC_HOLDER_35MM_STRIP, 5},
                          {FILM_KIND_POSITIVE, IPC_HOLDER_120_FILM, 0},
                          {FILM_KIND_COLOUR_NEGATIVE, IPC_HOLDER_120_FILM, 5}};
    for (uint16_t order : kAllOrders)
        for (auto [w, h] : sizes)
            for (uint16_t area : {0, 2, 3}) {
                FilmPreview p = Exact(w, h, order, 150);
                for (const Setting &c : settings) {
                    CFAR far(149, c.holder, IPC_FILMSIZE_120_1, c.mat);
                    Attach(far, p, area);
                    far.m_wFilmKind = c.kind;
                    far.m_lRefLength1 = 1, far.m_lRefLength2 = 1, far.m_lRefLength3 = 2;
                    SetWindows(far, windows);
                    const FAR_RESULT a = far.AnalysPhotoPosition();
                    EXPECT_TRUE(Defined(a)) << a;
                    for (FAR_LIST &l : far.m_ResultList) EXPECT_GE(l.lCount, 0);
                    SetWindows(far, windows);
                    far.m_lRefLength2 = 1;
                    const FAR_RESULT b = far.AnalysBrownieHL();
                    EXPECT_TRUE(Defined(b)) << b;
                }
            }
}

TEST(GapSweep, StripSearchOnTinyLongAndOddPreviews) {
    const std::pair<long, long> sizes[] = {{0, 0}, {1, 1}, {2, 2}, {1, 700}, {700, 1}, {31, 29}, {300, 200}};
    for (uint16_t order : kAllOrders)
        for (auto [w, h] : sizes)
            for (uint16_t area : {0, 1, 2, 5, 9})
                for (unsigned long model : {149UL, 60UL, 48UL, 65UL})
                    for (uint32_t upside : {0u, 1u})
                        for (uint32_t along : {0u, 1u}) {
                            FilmPreview p = Exact(w, h, order, 100);
                            CFAR far(model, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, model == 65 ? 5 : 0);
                            Attach(far, p, area);
                            far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
                            far.m_sLevelThreshold = 41;
                            far.m_dwUpSideLeftFlag = upside;
                            far.m_dwOrientationFlag = along;
                            far.m_lRefLength1 = 1, far.m_lRefLength2 = 1, far.m_lRefLength3 = 1;
                            // Hole runs anywhere, as the hole search may leave them.
                            for (long k = 0; k < FAR_HOLE_SLOTS; ++k)
                                far.m_HoleList[k] = HOLE_DATA{-40 * k, 90000 * k, k == 0 ? 5 : 2};
                            const FAR_RESULT r = far.AnalysFilmHolderPL();
                            EXPECT_TRUE(Defined(r)) << r;
                            EXPECT_GE(far.m_lStripCount, 0);
                            if (r == FAR_SUCCESS) {
                                EXPECT_GT(far.m_lStripCount, 0);
                            }
                        }
}

TEST(GapSweep, HolderSkewOnDegenerateReducedImages) {
    for (auto [w, h] : {std::pair{0, 0}, {1, 1}, {5, 1}, {1, 5}, {9, 9}, {200, 3}})
        for (uint32_t along : {0u, 1u})
            for (MYRECT range : {MYRECT{0, 0, 0, 0}, MYRECT{-5, 900, -5, 900}, MYRECT{4, 2, 7, 1}}) {
                CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
                far.m_sReducedWidth = static_cast<int16_t>(w);
                far.m_sReducedHeight = static_cast<int16_t>(h);
                far.m_plReducedImage = static_cast<long *>(std::calloc(static_cast<size_t>(w * h + 1), sizeof(long)));
                for (long k = 0; k < w * h; ++k) far.m_plReducedImage[k] = (k * 7) % 3;
                far.m_dwOrientationFlag = along;
                far.m_AnalysisRange = range;
                double angle = 9.0;
                EXPECT_EQ(far.FindSkewAngleFH(&angle), FAR_SUCCESS);
                EXPECT_EQ(angle, 0.0);  // no holder skew for this model
                std::free(far.m_plReducedImage);
                far.m_plReducedImage = nullptr;
            }
}

// A strip image beyond 32 bits cannot be allocated: both frame analyses
// report it as out of memory, not as success with nothing found.
TEST(GapSweep, StripImagesTooLargeToAllocateAreOutOfMemory) {
    FilmPreview p = Exact(40, 40, kOrderRGB, 150);
    for (IPC_HolderId holder : {IPC_HOLDER_35MM_STRIP, IPC_HOLDER_120_FILM}) {
        CFAR far(149, holder, IPC_FILMSIZE_120_1, 0);
        Attach(far, p, 0);
        far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
        SetWindows(far, {Window(0, 0, 70000, 70000)});
        EXPECT_EQ(far.AnalysPhotoPosition(), FAR_NO_MEMORY);
        SetWindows(far, {Window(0, 0, 70000, 70000)});
        EXPECT_EQ(far.AnalysBrownieHL(), FAR_NO_MEMORY);
        EXPECT_EQ(far.GetImageNumber(0), 0);
    }
}

class GapSweepSteps : public GapFixture {};

TEST_F(GapSweepSteps, FilmRangesThatPointAnywhere) {
    std::vector<long> C = Columns(300, kH, {{100, 110}, {200, 205}});
    const MYRECT ranges[] = {{0, 0, -50, 5000}, {0, 0, 250, 10}, {0, 0, 299, 299}, {0, 0, -9, -3}, {0, 0, 0, 0}};
    for (const MYRECT &range : ranges) {
        far.m_AnalysisRange = range;
        long *s = nullptr, *e = nullptr;
        const long runs = far.FindSlitPosition(0, C.data(), 300, kH, &s, &e);
        EXPECT_GE(runs, 0);
        for (long k = 0; k < runs; ++k) {
            EXPECT_GE(s[k], 0);
            EXPECT_LT(e[k], 300);
        }
        SLIT_DATA cand = far.FindSlitCombination(s, e, runs);
        EXPECT_GE(cand.lCount, 0);
        // The correction steps read the counts only inside the range; make
        // the range fit the counts as the frame analysis does.
        far.m_AnalysisRange.lLeft = std::max(0L, std::min(range.lLeft, 299L));
        far.m_AnalysisRange.lRight = std::max(0L, std::min(range.lRight, 299L));
        EXPECT_EQ(far.DecideSlitPosition(&cand, C.data(), kH) == FAR_NO_MEMORY, false);
        EXPECT_EQ(far.CorrectSlitPosition(&cand, C.data(), kH), FAR_SUCCESS);
        EXPECT_EQ(far.CorrectSlitPositionBrownie(&cand, C.data(), kH), FAR_SUCCESS);
        SLIT_DATA wild = MakeSlits({{-900, 40}, {5000, 20}, {10, 10}, {299, 1}});
        EXPECT_EQ(far.CorrectSlitPosition(&wild, C.data(), kH), FAR_SUCCESS);
        // A window beyond the counts reads only the film range.
        const bool whole = far.m_AnalysisRange.lLeft == 0 && far.m_AnalysisRange.lRight == 299;
        EXPECT_EQ(far.AnalysSlitSpace(C.data(), -1000, 100000, kH, 5.0), whole) << range.lLeft << ".." << range.lRight;
        FreeSlits(wild);
        FreeSlits(cand);
        std::free(s);
        std::free(e);
    }
}

TEST_F(GapSweepSteps, ManyOverlappingCandidatesAreDecidedInBoundedTime) {
    // 400 candidates of 340 to 379 columns starting every 2 columns: the
    // chain tree is wide; the decision ends in bounded time with a chain or
    // with nothing decided, never with a claim of no memory.
    Ranges many;
    for (long k = 0; k < 400; ++k) many.push_back({2 * k, 2 * k + 340 + k % 40});
    SetRange(0, 1999);
    std::vector<long> C(2000, kH);
    SLIT_DATA cand = MakeSlits(many);
    const auto start = std::chrono::steady_clock::now();
    const FAR_RESULT r = far.DecideSlitPosition(&cand, C.data(), kH);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(r == FAR_SUCCESS || r == FAR_NOT_FOUND) << r;
    EXPECT_LT(seconds, 60.0);
    if (r == FAR_SUCCESS) {
        for (long k = 0; k + 1 < cand.lCount; ++k) EXPECT_LT(cand.plEnd[k], cand.plStart[k + 1]);
    }
    FreeSlits(cand);
}

TEST_F(GapSweepSteps, BadListsAreRefused) {
    std::vector<long> C(100, 0);
    SLIT_DATA none{nullptr, nullptr, nullptr, 3};
    EXPECT_EQ(far.DecideSlitPosition(nullptr, C.data(), kH), FAR_BAD_PARAMETER);
    EXPECT_EQ(far.DecideSlitPosition(&none, C.data(), kH), FAR_BAD_PARAMETER);
    EXPECT_EQ(far.CorrectSlitPosition(&none, C.data(), kH), FAR_BAD_PARAMETER);
    EXPECT_EQ(far.CorrectSlitWide(0, &none, 100, kH), FAR_BAD_PARAMETER);
    EXPECT_EQ(far.FindSlitCombination(nullptr, nullptr, 5).lCount, 0);
    long *s = nullptr, *e = nullptr;
    long n = 2;
    EXPECT_EQ(far.AnalysSlitPosition(0, 100, kH, C.data(), &s, &e, &n, nullptr), -1);
    EXPECT_EQ(far.UnitLRLists(nullptr, &e, 0, nullptr, nullptr, 0), -1);
    // A chain search from a node or candidate that does not exist.
    SLIT_DATA one = MakeSlits({{0, 340}});
    EXPECT_EQ(far.ReflexiveSearch(one, 0, 5, 1), -2);
    EXPECT_EQ(far.ReflexiveSearch(one, 3, 0, 1), -2);
    FreeSlits(one);
}

}  // namespace
