// The classic frame path end to end on drawn previews: a dark holder with
// strips of 36 x 24 mm frames and 2 mm gaps, for colour negatives,
// monochrome negatives and positives, at 100 and 150 dpi, in every pixel
// order with padded strides. Found frames are compared with the drawn ones
// (the picture of each frame, a tenth of the strip's height inside its
// edges), and must stand in the result list of their film kind.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "DrawnStrips.h"
#include "FilmTestSupport.h"
#include "GapFixture.h"
#include "HardwareData.h"

namespace {

struct Film {
    const char *name;
    FilmKind kind;
    Rgb base, picture;
};

// Negatives: the orange mask or clear base, pictures denser; positives:
// black between the frames, pictures lighter.
const Film kFilms[] = {
    {"ColourNegative", FILM_KIND_COLOUR_NEGATIVE, kColourNegative, Rgb{90, 55, 30}},
    {"MonoNegative", FILM_KIND_MONO_NEGATIVE, kMonoNegative, Rgb{60, 45, 45}},
    {"Positive", FILM_KIND_POSITIVE, Rgb{18, 18, 18}, kPositive},
};

struct EndToEndCase {
    std::string name;
    Film film;
    long dpi;
    uint16_t order;
    uint16_t areaClass;
};

void PrintTo(const EndToEndCase &c, std::ostream *os) { *os << c.name; }

std::vector<EndToEndCase> Cases() {
    std::vector<EndToEndCase> out;
    const char *orders[] = {"RGB", "BGR", "XRGB"};
    for (const Film &f : kFilms)
        for (long dpi : {100L, 150L})
            for (uint16_t order : kAllOrders)
                for (uint16_t area : {0, 1})
                    out.push_back({std::string(f.name) + "_" + std::to_string(dpi) + "dpi_" + orders[order] +
                                       "_class" + std::to_string(area),
                                   f, dpi, order, area});
    return out;
}

// The hardware data a model's file gives: no film above grey 200.
struct DrawnPreviewTest : ::testing::Test {
    void SetUp() override { g_DTRInfo.lNoFilmThreshold = 200; }

    // Runs the driver on the preview; the film kind is given.
    static FAR_RESULT Run(CFAR &far, FilmPreview &p, FilmKind kind, uint16_t areaClass) {
        FILM_DATA film = FilmDataOf(p, areaClass, kind == FILM_KIND_POSITIVE);
        short k = static_cast<short>(kind);
        return far.DoFAR(film, p.pixels(), &k);
    }
};

class OneBandTest : public DrawnPreviewTest, public ::testing::WithParamInterface<EndToEndCase> {};

// One strip of five frames across a large transparency-unit area: one band,
// five frames at the drawn places, in the list of the film kind.
TEST_P(OneBandTest, FindsTheDrawnFrames) {
    const EndToEndCase &c = GetParam();
    const double frame = film_px(36, c.dpi), gap = film_px(2, c.dpi), height = film_px(35, c.dpi);
    FilmPreview p(static_cast<long>(gap * 6 + frame * 5) + 2 * film_px(10, c.dpi), film_px(70, c.dpi), c.dpi,
                  c.order, 3);
    const StripLayout strip = StripLayout::Regular(film_px(10, c.dpi), film_px(15, c.dpi), height, 5, frame, gap);
    DrawStrip(p, strip, c.film.base, c.film.picture);

    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    ASSERT_EQ(Run(far, p, c.film.kind, c.areaClass), FAR_SUCCESS);
    const long list = c.film.kind == FILM_KIND_POSITIVE ? 1 : 0;
    EXPECT_EQ(far.GetImageNumber(1 - list), 0);
    ExpectFramesNear(far.GetLocationDataPointer(list), far.GetImageNumber(list), DrawnFrames(strip), 2.0);
    for (long k = 0; k < far.GetImageNumber(list); ++k) EXPECT_EQ(far.GetLocationDataPointer(list)[k].dAngle, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Films, OneBandTest, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return info.param.name; });

// Three slightly turned strips on a small area: one window per strip, and
// each strip's frames turned the way the strip is.
TEST_F(DrawnPreviewTest, ThreeSkewedStripsOnASmallArea) {
    const long dpi = 150;
    const double frame = film_px(36, dpi), gap = film_px(2, dpi), height = film_px(35, dpi);
    FilmPreview p(1300, 900, dpi, kOrderBGR, 2);
    std::vector<StripLayout> strips;
    for (int k = 0; k < 3; ++k) {
        StripLayout s = StripLayout::Regular(60, 50 + k * 280, height, 5, frame, gap);
        s.angle = (k - 1) * 0.01;
        DrawStrip(p, s, kColourNegative, Rgb{90, 55, 30});
        strips.push_back(s);
    }
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    ASSERT_EQ(Run(far, p, FILM_KIND_COLOUR_NEGATIVE, 2), FAR_SUCCESS);
    EXPECT_EQ(far.m_lStripCount, 3);
    ASSERT_EQ(far.GetImageNumber(0), 15);
    EXPECT_EQ(far.GetImageNumber(1), 0);
    const LOCATION_DATA *found = far.GetLocationDataPointer(0);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("strip " + std::to_string(k));
        ExpectFramesNear(found + 5 * k, 5, DrawnFrames(strips[static_cast<size_t>(k)]), 5.0);
        for (int f = 0; f < 5; ++f) {
            const double angle = found[5 * k + f].dAngle;
            if (k == 1)
                EXPECT_EQ(angle, 0.0);
            else
                EXPECT_GT(angle * strips[static_cast<size_t>(k)].angle, 0.0) << "turned the way the strip is";
        }
    }
}

// A gap that does not show (the pictures of two frames run into each
// other): the frames around it are decided, and two nominal frames fill
// the room between them at the frame pitch.
TEST_F(DrawnPreviewTest, MissingGapGetsNominalFrames) {
    const long dpi = 150;
    const double frame = film_px(36, dpi), gap = film_px(2, dpi), height = film_px(35, dpi);
    FilmPreview p(1300, 600, dpi, kOrderRGB, 0);
    StripLayout drawn = StripLayout::Regular(60, 200, height, 5, frame, gap);
    StripLayout joined = drawn;
    joined.frames[1].second = joined.frames[2].second;  // frames 2 and 3 as one picture
    joined.frames.erase(joined.frames.begin() + 2);
    DrawStrip(p, joined, kColourNegative, Rgb{90, 55, 30});

    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    ASSERT_EQ(Run(far, p, FILM_KIND_COLOUR_NEGATIVE, 0), FAR_SUCCESS);
    ExpectFramesNear(far.GetLocationDataPointer(0), far.GetImageNumber(0), DrawnFrames(drawn), 2.0);
}

// The correction of a gap found too narrow beside a frame found too long:
// on a drawn strip, the decided frames put the gap 3 columns wide right
// before the next frame; the projection of the strip shows the real gap of
// 2 mm inside the window widened by the gap minimum, and both frames take
// its edges.
TEST_F(DrawnPreviewTest, NarrowGapBesideALongFrameIsCorrected) {
    const long dpi = 150;
    const long frame = film_px(36, dpi), gap = film_px(2, dpi), height = film_px(35, dpi);
    FilmPreview p(1300, 400, dpi, kOrderRGB, 0);
    const StripLayout strip = StripLayout::Regular(60, 100, static_cast<double>(height), 3, frame, gap);
    DrawStrip(p, strip, kColourNegative, Rgb{90, 55, 30});

    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    Attach(far, p, 0);
    far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
    far.m_lRefLength3 = film_px(34, dpi);
    far.SetFrameSepSize();
    LOCATION_DATA window{};
    window.lLeft = 60, window.lTop = 100;
    window.lWidth = window.lRectWidth = static_cast<long>(strip.length);
    window.lHeight = window.lRectHeight = height;
    far.m_pStripList = static_cast<LOCATION_DATA *>(std::malloc(sizeof(LOCATION_DATA)));
    far.m_pStripList[0] = window;
    far.m_lStripCount = 1;
    far.m_AnalysisRange = MYRECT{0, height - 1, 0, window.lWidth - 1};

    // In strip columns the frames are [gap, gap + frame) and
    // [2 gap + frame, 2 gap + 2 frame): the first decided 5 columns too
    // long (4 beyond the nominal 36 mm), the gap after it 4 columns wide
    // (below the gap minimum of 6) and 4 columns short of the next frame.
    const long s1 = gap, e1 = gap + frame - 1, s2 = 2 * gap + frame, e2 = 2 * gap + 2 * frame - 1;
    SLIT_DATA R = MakeSlits({{s1, e1 + 5}, {s2 - 4, e2}});
    ASSERT_EQ(far.CorrectSlitWide(0, &R, window.lWidth, height), FAR_SUCCESS);
    // The real gap runs from column e1 + 1 to s2 - 1: the first frame ends
    // where it opens and the second starts where it closes.
    EXPECT_EQ(ReadSlits(R), (Ranges{{s1, e1 + 1}, {s2, e2}}));
    FreeSlits(R);
}

}  // namespace
