// Degenerate and hostile inputs for every stage of the classic frame path:
// tiny and empty previews in every pixel order with padded strides, strip
// windows partly or wholly off the preview or with absurd offsets and
// angles, strip images of no size, thresholds and counts at their limits.
// Every call must answer a defined code and touch nothing outside its
// buffers; the sanitizer build turns any stray access into a failure.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "ClassicFixture.h"
#include "HardwareData.h"
#include "StripImage.h"

namespace {

// The preview in a buffer of exactly its size, so that one byte too far is
// an over-read the sanitizers see.
struct ExactPreview {
    TestPreview drawn;
    std::vector<uint8_t> bytes;
    // For w = 9 the columns 0 to 3 are grey 6, column 4 is Rgb 10, 10, 10 and the rest keep 150.
    // For w = 1 half the width is 0, so the grey fill is empty and the single column takes the
    // 10s.
    ExactPreview(long w, long h, uint16_t order, long padding)
        : drawn(w, h, 300, order, padding, GreyPixel(150)) {
        drawn.FillGrey(0, 0, w / 2, h, 6);
        drawn.Fill(w / 2, 0, w / 2 + 1, h, Rgb{10, 10, 10});
        // The copy ends after stride * h bytes, so whatever the drawn buffer may hold beyond that
        // is left out. A 0 x 0 preview gives an empty vector.
        bytes.assign(drawn.data.begin(), drawn.data.begin() + drawn.stride * h);
    }
    // The image pointer is replaced after AttachPreview, so the analysis reads the exact copy
    // while the geometry still comes from the drawn preview. It points into this object, which
    // must therefore outlive the use of far.
    void Attach(CFAR &far, uint16_t tpuClass) {
        AttachPreview(far, drawn, tpuClass);
        // An empty vector may return any pointer from data(), so the empty preview is given a
        // definite null.
        far.m_pImage = bytes.empty() ? nullptr : bytes.data();
    }
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// With w = 9 and h = 5 the second window spans columns -3 to 11 and rows -3 to 7, and the third
// shares just the last pixel with the preview. The two INT64 windows make plain sums overflow:
// INT64_MAX - 2 plus a width of 3 is already one too far. Sizes stay tiny, so a mark buffer for
// any of these windows is cheap.
std::vector<LOCATION_DATA> HostileWindows(long w, long h) {
    return {Window(0, 0, w, h),
            Window(-3, -3, w + 6, h + 6),
            Window(w - 1, h - 1, 5, 5),
            Window(w + 10, h + 10, 4, 4),
            Window(0, 0, w, h, 0.3),
            Window(0, 0, w, h, -1.2, -2, -7),
            Window(0, 0, w, h, kNaN),
            Window(0, 0, w, h, 1e300),
            Window(INT64_MAX - 2, INT64_MAX - 2, 3, 3, 0.0, 5, 5),
            Window(INT64_MIN + 1, 0, 3, 3, 0.0, -5, 0),
            Window(0, 0, 0, 0)};
}

// The narrow set of answers for single strip stages. FAR_NOT_FOUND is not in it, so a stage that
// reports an empty window that way fails the test.
bool Defined(FAR_RESULT r) { return r == FAR_SUCCESS || r == FAR_NO_MEMORY || r == FAR_BAD_PARAMETER; }

// The loops give 5 x 3 x 2 x 4 x 11 x 5 x 4 = 26400 rounds, each with a new CFAR so that no state
// passes from one to the next. The strip image size W x H is chosen independently of the window,
// so the two often disagree.
TEST(HostileInputs, StripStagesOnEveryWindowOrderAndSize) {
    // This and g_DTRInfo are globals: what a test writes here stays in place for later tests in
    // the same process.
    g_LastHrdFileError = 0;
    // 255 and 256 lie on either side of the last index of a 256-level histogram, and 65535 is the
    // 16-bit limit.
    for (long noFilm : {0L, 120L, 255L, 256L, 65535L}) {
        g_DTRInfo.lNoFilmThreshold = noFilm;
        for (uint16_t order : {0, 1, 2})
            for (long padding : {0L, 3L})
                for (auto [w, h] : {std::pair{0L, 0L}, {1L, 1L}, {2L, 3L}, {9L, 5L}}) {
                    ExactPreview preview(w, h, order, padding);
                    for (const LOCATION_DATA &window : HostileWindows(w, h))
                        for (FilmKind kind : {0, 1, 2, 3, 4})
                            for (auto [W, H] : {std::pair{0L, 0L}, {1L, 1L}, {3L, 2L}, {12L, 7L}}) {
                                CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
                                preview.Attach(far, 2);
                                far.m_wFilmKind = kind;
                                far.m_lRefLength3 = kind == 1 ? 0 : 3;  // no frame length, and a tiny one
                                // The flag follows the film kind instead of doubling the rounds,
                                // so it is set for kind 2 alone.
                                far.m_dwUpSideLeftFlag = kind == 2;
                                far.SetFrameSepSize();
                                SetStrips(far, {window});
                                const size_t cells = static_cast<size_t>(W * H);
                                // A 0 x 0 image still gets one byte, so that the buffer pointer is
                                // real and the round tests the size, not a null buffer. Otherwise
                                // the vector has exactly W * H bytes and one byte too many is
                                // caught.
                                std::vector<unsigned char> marks(cells ? cells : 1, 0);
                                unsigned char *buffer = marks.data();
                                std::vector<long> l0(W ? W : 1), l1(W ? W : 1), l2(W ? W : 1);
                                long *lists[3] = {l0.data(), l1.data(), l2.data()};
                                // The marks are not cleared between calls: the second pass and the
                                // projection lists below work on what the earlier stages left in
                                // the buffer.
                                EXPECT_TRUE(Defined(far.TransTwoValueDataFilm(0, W, H, &buffer, 0)));
                                EXPECT_TRUE(Defined(far.TransTwoValueDataFilm(0, W, H, &buffer, 1)));
                                EXPECT_TRUE(Defined(far.TransTwoValueDataMono(0, W, H, &buffer)));
                                far.MakeProjectionListFilm(0, W, H, lists, buffer);
                                far.MakeProjectionListMonoNega(0, W, H, lists, buffer);
                                // The range 0 to W has an exclusive end, so it fills exactly the W
                                // entries of l0.
                                far.MakeProjectionListLocate(0, l0.data(), 0, W, W, H);
                                far.TransHSVData(0, W, H, buffer);
                                far.MakeHueList(0, W, H, l1.data());
                                // Two is a hue table size that really counts pixels, so the pixel
                                // loop is exercised.
                                far.MakeProjectionListHSV(0, W, H, lists, 2);
                                // The skew measurement reads the strip's own
                                // size, so its marks are sized by the window.
                                const long sw = window.lRectWidth, sh = window.lRectHeight;
                                // The largest window here is 15 x 11, or 165 bytes. An empty
                                // window still gets one byte for a valid pointer.
                                std::vector<unsigned char> stripMarks(static_cast<size_t>(sw * sh > 0 ? sw * sh : 1), 1);
                                // The start value lies far outside the accepted range, so a call
                                // that leaves the angle unwritten fails the bound below.
                                double angle = 5.0;
                                EXPECT_TRUE(Defined(far.FindSkewAngleFilm(0, stripMarks.data(), &angle)));
                                EXPECT_TRUE(std::isfinite(angle));
                                // The bound is 5 degrees in radians, 5 x pi / 180.
                                EXPECT_LE(std::fabs(angle), 0.08726646259972222);
                                for (unsigned char m : marks) ASSERT_LE(m, 255);
                            }
                }
    }
}

// A very long strip over a short preview: most of it lies outside, and the
// skew search runs its full range of shifts.
TEST(HostileInputs, VeryLongStrip) {
    for (uint16_t order : {0, 1, 2}) {
        ExactPreview preview(100, 2, order, 1);
        for (FilmKind kind : {1, 2, 3}) {
            CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
            preview.Attach(far, 2);
            far.m_wFilmKind = kind;
            far.m_lRefLength3 = 400;
            far.SetFrameSepSize();
            // Strip column x lies over preview column x - 50, so columns 50 to 149 meet the
            // preview.
            SetStrips(far, {Window(-50, 0, 20000, 2)});
            std::vector<unsigned char> marks(40000, 0);
            unsigned char *buffer = marks.data();
            std::vector<long> l0(20000), l1(20000), l2(20000);
            long *lists[3] = {l0.data(), l1.data(), l2.data()};
            EXPECT_EQ(far.TransTwoValueDataFilm(0, 20000, 2, &buffer, 0), FAR_SUCCESS);
            EXPECT_EQ(far.TransTwoValueDataMono(0, 20000, 2, &buffer), FAR_SUCCESS);
            far.MakeProjectionListFilm(0, 20000, 2, lists, buffer);
            far.MakeProjectionListMonoNega(0, 20000, 2, lists, buffer);
            // Columns from 150 on sample no pixel and stay unmarked.
            for (long x = 150; x < 20000; ++x) ASSERT_EQ(marks[static_cast<size_t>(x)], 0) << x;
            // Ten rows across: the search tries all 2 x 1398 + 1 shifts. One
            // mark in each band, 40 columns apart: a shift of 40 over
            // bands 4 rows apart is far beyond 5 degrees.
            SetStrips(far, {Window(-50, 0, 20000, 10)});
            std::vector<unsigned char> tall(200000, 0);
            // The bands have trunc(0.8 x 10) / 2 = 4 rows each and start at row trunc(0.1 x 10) =
            // 1, so rows 1 and 5 are their first rows. The matching shift would give atan(40 / 8),
            // about 1.37 radians, and the angle falls back to 0.
            tall[1 * 20000 + 5000] = 1;
            tall[5 * 20000 + 4960] = 1;
            // A start value other than 0 proves that the call writes the 0 itself.
            double angle = 1.0;
            EXPECT_EQ(far.FindSkewAngleFilm(0, tall.data(), &angle), FAR_SUCCESS);
            EXPECT_EQ(angle, 0.0);
        }
    }
}

TEST(HostileInputs, StripIndexOutsideTheListIsRefused) {
    ExactPreview preview(9, 5, 0, 1);
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    preview.Attach(far, 0);
    far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
    SetStrips(far, {Window(0, 0, 9, 5)});
    // The 9s are a sentinel: the loop at the end shows that no refused call wrote a mark.
    std::vector<unsigned char> marks(45, 9);
    unsigned char *buffer = marks.data();
    // With one strip in the list only index 0 is valid; 1 is the first index past the end.
    for (long strip : {-1L, 1L, INT64_MAX}) {
        EXPECT_EQ(far.TransTwoValueDataFilm(strip, 9, 5, &buffer, 0), FAR_BAD_PARAMETER);
        EXPECT_EQ(far.TransTwoValueDataMono(strip, 9, 5, &buffer), FAR_BAD_PARAMETER);
        double angle = 0;
        EXPECT_EQ(far.FindSkewAngleFilm(strip, buffer, &angle), FAR_BAD_PARAMETER);
    }
    EXPECT_EQ(far.TransTwoValueDataFilm(0, 9, 5, nullptr, 0), FAR_BAD_PARAMETER);
    // Here the outer pointer is valid and the buffer behind it is null, the other half of the null
    // case above.
    unsigned char *none = nullptr;
    EXPECT_EQ(far.TransTwoValueDataMono(0, 9, 5, &none), FAR_BAD_PARAMETER);
    for (unsigned char m : marks) EXPECT_EQ(m, 9);
}

TEST(HostileInputs, ThresholdRulesAtTheirLimits) {
    g_LastHrdFileError = 0;
    // The 256 levels sum to about 5.5e11, which fits a 64-bit long but not 32 bits.
    std::vector<long> full(256, INT32_MAX);
    // No level holds a pixel, so there is no peak to find and a mean would divide by zero.
    std::vector<long> empty(256, 0);
    for (long noFilm : {0L, 1L, 119L, 120L, 255L, 256L, 65535L}) {
        g_DTRInfo.lNoFilmThreshold = noFilm;
        for (FilmKind kind : {1, 2, 3})
            for (IPC_HolderId holder : {IPC_HOLDER_RECOGNISE, IPC_HOLDER_35MM_STRIP})
                for (long dpi : {1L, 100L, 32767L}) {
                    CFAR far(149, holder, IPC_FILMSIZE_NONE, 0);
                    far.m_FilmData.lResolution = dpi;
                    far.m_wFilmKind = kind;
                    far.SetFrameSepSize();
                    for (long n : {0L, 1L, INT64_MAX})
                        for (long offset : {0L, -10L, 32767L, INT64_MAX, INT64_MIN})
                            for (std::vector<long> *h : {&full, &empty}) {
                                far.SetBestThresholdNegaLamp(h->data(), n, offset);
                                // The cut to 16 bits keeps -10 and 32767 but turns INT64_MAX into
                                // -1 and INT64_MIN into 0. Only the lamp rule above gets the full
                                // 64-bit values.
                                const short s = static_cast<short>(offset);
                                far.SetBestThresholdColorNega(h->data(), n, s);
                                far.SetBestThresholdPosi(h->data(), n, s);
                                far.SetBestThresholdMonoNega(h->data(), n, 0);
                                far.SetBestThresholdMonoNega(h->data(), n, 1);
                            }
                }
    }
    for (short t : {SHRT_MIN, -6, 0, 4, 250, 255, 260, SHRT_MAX}) {
        const short refined = RefineThresholdByVariance(full.data(), t);
        // The refinement may raise a threshold by at most 4 and never lowers it. At SHRT_MAX the
        // two bounds leave only 32767, so a result that wrapped to a negative number fails here.
        EXPECT_GE(refined, t);
        EXPECT_LE(static_cast<long>(refined), static_cast<long>(t) + 4);
    }
}

TEST(HostileInputs, ClassicEntryOnTinyAndOddPreviews) {
    for (uint16_t order : {0, 1, 2})
        for (auto [w, h] : {std::pair{0L, 0L}, {1L, 1L}, {5L, 700L}, {700L, 5L}, {31L, 29L}, {2L, 40000L}})
            for (long dpi : {99L, 100L, 600L, 32767L})
                for (uint16_t tpuClass : {0, 1, 2, 3, 4, 7})
                    for (IPC_HolderId holder : {IPC_HOLDER_RECOGNISE, IPC_HOLDER_35MM_STRIP, IPC_HOLDER_120_FILM})
                        for (int16_t step : {0, 1, 10, 30000}) {
                            ExactPreview preview(w, h, order, 2);
                            // This replaces the 300 from the constructor and has to come before
                            // Attach, which hands the drawn preview over.
                            preview.drawn.dpi = dpi;
                            CFAR far(149, holder, IPC_FILMSIZE_120_1, 0);
                            preview.Attach(far, tpuClass);
                            far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
                            far.m_sReductionStep = step;
                            const FAR_RESULT r = far.AnalysFilmArea();
                            // Two more answers than Defined allows: for the whole analysis,
                            // finding no film is a regular outcome.
                            EXPECT_TRUE(r == FAR_SUCCESS || r == FAR_NO_SUCH_RESULT || r == FAR_NOT_FOUND ||
                                        r == FAR_NO_MEMORY || r == FAR_BAD_PARAMETER)
                                << r;
                        }
}

TEST(HostileInputs, OrientationOnDegenerateReducedImages) {
    for (auto [w, h] : {std::pair{0L, 0L}, {1L, 0L}, {0L, 1L}, {1L, 1L}, {2L, 1L}, {1L, 300L}})
        for (uint16_t tpuClass : {0, 1, 3}) {
            CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
            far.m_FilmData.wTpuAreaClass = tpuClass;
            // A checkerboard makes direct neighbours differ; the 1 x 300 image becomes a column of
            // alternating 0 and 1.
            SetReducedImage(far, w, h, [](long x, long y) -> long { return (x + y) % 2; });
            EXPECT_EQ(far.DecideUpSideLeft(), FAR_SUCCESS);
            EXPECT_LE(far.m_dwOrientationFlag, 1u);
        }
    CFAR without(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    without.m_sReducedWidth = 4;
    without.m_sReducedHeight = 4;  // no reduced image behind the sizes
    EXPECT_EQ(without.DecideUpSideLeft(), FAR_SUCCESS);
}

TEST(HostileInputs, ConversionWithCountsAtTheirLimits) {
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    far.m_FilmData.lResolution = 300;
    SetStrips(far, {Window(0, 0, 100, 50)});
    WIN_INFO w[2]{};
    w[0].lHeight = 50;
    w[0].sFrameCount = 65535;
    MYRECT r[1] = {{1, 2, 3, 4}};
    // One rectangle stands behind a claimed count of 65535, so the refusal has to come before the
    // rectangles are walked.
    EXPECT_EQ(far.SizeCheckAndConvert2Data(w, r, 1, 1, true), FAR_BAD_PARAMETER);
    // A negative count means nothing to convert, which is answered as not found and not as a bad
    // parameter.
    EXPECT_EQ(far.SizeCheckAndConvert2Data(w, r, -5, 1, true), FAR_NOT_FOUND);
    EXPECT_EQ(far.SizeCheckAndConvert2Data(nullptr, r, 1, 1, true), FAR_BAD_PARAMETER);
    w[0].sFrameCount = 0;
    // The array has two entries, so the huge count must fail on memory before the entries are
    // walked.
    EXPECT_EQ(far.SizeCheckAndConvert2Data(w, r, INT64_MAX, 1, true), FAR_NO_MEMORY);
    EXPECT_EQ(far.SizeCheckAndConvert2Data(w, r, 1, 1, true), FAR_NOT_FOUND);  // no strip holds a frame
    EXPECT_EQ(far.GetImageNumber(0), 0);
    LOCATION_DATA loc = far.ConvertGloabalLocData(Window(0, 0, 10, 10, kNaN), 0, 0, 0, 5, 0, 5, 0.0);
    // The range 0 to 5 includes both ends, hence 5 - 0 + 1 = 6, and the NaN angle does not reach
    // the width.
    EXPECT_EQ(loc.lRectWidth, 6);
    long y0 = 3, y1 = 9;
    far.CheckInvalPosition(&y0, &y1, 0, 10, 0, kNaN, 10);
    // At pi / 2 the tangent of the double is about 1.6e16, so a slope times a length becomes
    // enormous. These calls have no expected values; they must only return without a stray access.
    far.CheckInvalPosition(&y0, &y1, 0, 10, 0, 1.5707963267948966, 10);
    far.CheckInvalPosition(nullptr, &y1, 0, 10, 0, 0.1, 10);
    // A 16-bit frame count above 32767 is no count of frames at all.
    MYRECT many[2] = {{10, 20, 0, 1}, {10, 20, 2, 3}};
    // As a signed 16-bit number 40000 is -25536. Walking 40000 entries would run far past the two
    // in the array, and the unchanged top shows that nothing was moved.
    far.SetBestOffset35mmStrip(many, 40000, 0, 9, 0, 9);
    EXPECT_EQ(many[0].lTop, 10);
}

}  // namespace
