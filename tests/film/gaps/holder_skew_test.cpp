// A film holder lying skewed on the glass, for a model that measures the
// holder's skew: the strips are found in a frame turned by the measured
// angle, and their windows and frames carry that angle, so the frames found
// lie where they were drawn.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "DrawnStrips.h"
#include "FilmTestSupport.h"
#include "ScriptedStore.h"

namespace {

struct SkewCase {
    const char *name;
    double angle;
    double x0, y0;  // the strip's upright left-top corner
};

void PrintTo(const SkewCase &c, std::ostream *os) { *os << c.name; }

class HolderSkewTest : public ::testing::TestWithParam<SkewCase> {};

TEST_P(HolderSkewTest, FramesOfASkewedHolderLieWhereTheyWereDrawn) {
    ClearParameters();
    ScriptParameter(3, 4, 3101, 0, 0);  // frames along x
    ScriptParameter(3, 3, 3000, 0, 0);  // no typical standard: the classic path
    const long dpi = 150;
    const double frame = film_px(36, dpi), gap = film_px(2, dpi);
    FilmPreview p(1400, 600, dpi, kOrderRGB, 1);
    StripLayout strip = StripLayout::Regular(GetParam().x0, GetParam().y0, film_px(35, dpi), 5, frame, gap);
    strip.angle = GetParam().angle;
    DrawStrip(p, strip, kColourNegative, Rgb{90, 55, 30});

    CFAR far(0, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    FILM_DATA film = FilmDataOf(p, 1, false);
    short kind = FILM_KIND_COLOUR_NEGATIVE;
    ASSERT_EQ(far.DoFAR(film, p.pixels(), &kind), FAR_SUCCESS);
    ASSERT_EQ(far.m_lStripCount, 1);
    // The holder's skew, measured on blocks of 6 pixels, within a few
    // hundredths of a radian and of the drawn sign.
    const double measured = far.m_pStripList[0].dAngle;
    EXPECT_NEAR(measured, strip.angle, 0.012);
    EXPECT_GT(measured * strip.angle, 0.0);
    // In the turned frame the strip runs straight: its window is as long and
    // as high as the drawn film, not widened by the tilt.
    const LOCATION_DATA &window = far.m_pStripList[0];
    EXPECT_NEAR(window.lRectWidth, strip.length, 4.0);
    EXPECT_NEAR(window.lRectHeight, strip.height, 4.0);
    ExpectFramesNear(far.GetLocationDataPointer(0), far.GetImageNumber(0), DrawnFrames(strip), 5.0);
    for (long k = 0; k < far.GetImageNumber(0); ++k) EXPECT_EQ(far.GetLocationDataPointer(0)[k].dAngle, measured);
}

INSTANTIATE_TEST_SUITE_P(Skews, HolderSkewTest,
                         ::testing::Values(SkewCase{"DownToTheRight", 0.03, 120, 200},
                                           SkewCase{"UpToTheRight", -0.03, 120, 200},
                                           // The strip's lower left end in
                                           // the preview's corner: the turned
                                           // frame must hold that corner.
                                           SkewCase{"UpToTheRightInTheCorner", -0.03, 2, 373}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
