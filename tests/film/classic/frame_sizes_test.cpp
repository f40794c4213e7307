// Frame and gap sizes per film size, and the last step of the classic frame
// path: common frame extents per strip or for all strips, clipping to the
// strip, and the conversion of deskewed frame rectangles into preview
// locations in the result list of the film kind.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "ClassicFixture.h"

namespace {

// Model 0 predates the version chain; model 149 (QL-210) is on its far end.
constexpr unsigned long kOlder = 0;
constexpr unsigned long kNewer = 149;

struct SepCase {
    std::string name;
    unsigned long model;
    IPC_FilmSize size;
    IPC_HolderId holder;
    long mat;
    double sizes[6];  // frame min, nominal, max; gap min, nominal, max (mm)
    long ref2, ref3;  // pixels at 200 dpi; the driver's 18 mm and 34 mm are 142 and 268
};
void PrintTo(const SepCase &c, std::ostream *os) { *os << c.name; }

class SetFrameSepSizeTable : public testing::TestWithParam<SepCase> {};

TEST_P(SetFrameSepSizeTable, SizesAndReferenceLengths) {
    const SepCase &c = GetParam();
    CFAR far(c.model, c.holder, c.size, c.mat);
    far.m_FilmData.lResolution = 200;
    far.m_lRefLength2 = 142;
    far.m_lRefLength3 = 268;
    far.SetFrameSepSize();
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(far.m_dFrameSepSizes[i], c.sizes[i], 1e-9) << "entry " << i;
    EXPECT_EQ(far.m_lRefLength2, c.ref2);
    EXPECT_EQ(far.m_lRefLength3, c.ref3);
}

// Holder 3 at 200 dpi: RefLength3 = px(max), RefLength2 = trunc(px(min) x 0.6),
// px(mm) = trunc(200 mm / 25.4 + 0.5): px(43.5) = 343, px(38.5) = 303 -> 181.
INSTANTIATE_TEST_SUITE_P(
    FilmSizes, SetFrameSepSizeTable,
    testing::Values(
        SepCase{"size1_holder3", kOlder, IPC_FILMSIZE_120_1, IPC_HOLDER_120_FILM, 0,
                {38.5, 40.5, 43.5, 1.0, 1.8, 10.0}, 181, 343},
        SepCase{"size2_holder3", kOlder, IPC_FILMSIZE_120_2, IPC_HOLDER_120_FILM, 0,
                {53.0, 55.0, 58.0, 1.0, 1.8, 10.0}, 250, 457},
        SepCase{"size3_holder3", kNewer, IPC_FILMSIZE_120_3, IPC_HOLDER_120_FILM, 0,
                {66.0, 68.0, 71.0, 1.0, 1.8, 10.0}, 312, 559},
        // Size 4 keeps its nominal 76.5 mm.
        SepCase{"size4_holder3", kOlder, IPC_FILMSIZE_120_4, IPC_HOLDER_120_FILM, 0,
                {73.5, 76.5, 78.5, 1.0, 1.8, 10.0}, 347, 618},
        SepCase{"size5_holder3", kNewer, IPC_FILMSIZE_120_5, IPC_HOLDER_120_FILM, 0,
                {79.6, 81.6, 84.6, 1.0, 1.8, 10.0}, 376, 666},
        // Other holders keep the driver's reference lengths.
        SepCase{"size1_holder2", kOlder, IPC_FILMSIZE_120_1, IPC_HOLDER_35MM_STRIP, 0,
                {38.5, 40.5, 43.5, 1.0, 1.8, 10.0}, 142, 268},
        SepCase{"size0_newer", kNewer, IPC_FILMSIZE_NONE, IPC_HOLDER_35MM_STRIP, 0,
                {34.0, 36.0, 38.0, 1.0, 2.0, 3.0}, 142, 268},
        SepCase{"size0_older", kOlder, IPC_FILMSIZE_NONE, IPC_HOLDER_35MM_STRIP, 0,
                {33.0, 35.6, 38.0, 1.0, 1.8, 3.0}, 142, 268},
        SepCase{"size6_as_0", kNewer, IPC_FILMSIZE_STRIP_OR_MOUNT, IPC_HOLDER_SLIDE_MOUNT, 0,
                {34.0, 36.0, 38.0, 1.0, 2.0, 3.0}, 142, 268},
        SepCase{"size9_as_0", kOlder, static_cast<IPC_FilmSize>(9), IPC_HOLDER_RECOGNISE, 0,
                {33.0, 35.6, 38.0, 1.0, 1.8, 3.0}, 142, 268},
        // Mat type 5: nominals x 0.98, minima x 0.96, RefLength2
        // trunc(142 x 0.96 + 0.5) = 136, maxima and RefLength3 stay.
        SepCase{"mat5_size0_newer", kNewer, IPC_FILMSIZE_NONE, IPC_HOLDER_35MM_STRIP, 5,
                {32.64, 35.28, 38.0, 0.96, 1.96, 3.0}, 136, 268},
        SepCase{"mat5_size0_older", kOlder, IPC_FILMSIZE_NONE, IPC_HOLDER_35MM_STRIP, 5,
                {31.68, 34.888, 38.0, 0.96, 1.764, 3.0}, 136, 268},
        SepCase{"mat5_size2_holder2", kNewer, IPC_FILMSIZE_120_2, IPC_HOLDER_35MM_STRIP, 5,
                {50.88, 53.9, 58.0, 0.96, 1.764, 10.0}, 136, 268},
        // Holder 3 first (181), then mat type 5: trunc(181 x 0.96 + 0.5) = 174.
        SepCase{"mat5_size1_holder3", kOlder, IPC_FILMSIZE_120_1, IPC_HOLDER_120_FILM, 5,
                {36.96, 39.69, 43.5, 0.96, 1.764, 10.0}, 174, 343},
        SepCase{"mat5_size4_holder3", kNewer, IPC_FILMSIZE_120_4, IPC_HOLDER_120_FILM, 5,
                {70.56, 74.97, 78.5, 0.96, 1.764, 10.0}, 333, 618}),
    [](const testing::TestParamInfo<SepCase> &info) { return info.param.name; });

TEST(PanoramaExtent, ExactlySixteenMillimetresIsPanorama) {
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    // px(16) at 254 dpi is 160; at 300 dpi trunc(188.98 + 0.5) = 189.
    far.m_FilmData.lResolution = 254;
    EXPECT_TRUE(far.ISPanoramaH(160));
    EXPECT_FALSE(far.ISPanoramaH(161));
    EXPECT_TRUE(far.ISPanoramaH(0));
    far.m_FilmData.lResolution = 300;
    EXPECT_TRUE(far.ISPanoramaH(189));
    EXPECT_FALSE(far.ISPanoramaH(190));
    // 35 mm widths lie strictly between px(32.5) = 325 and px(38) = 380.
    far.m_FilmData.lResolution = 254;
    EXPECT_FALSE(far.IS35mmWidth(325));
    EXPECT_TRUE(far.IS35mmWidth(326));
    EXPECT_TRUE(far.IS35mmWidth(379));
    EXPECT_FALSE(far.IS35mmWidth(380));
}

struct OffsetCase {
    std::string name;
    long center, height, size;
    long top, bottom;
};
void PrintTo(const OffsetCase &c, std::ostream *os) { *os << c.name; }

class GetBestOffsetTable : public testing::TestWithParam<OffsetCase> {};

TEST_P(GetBestOffsetTable, CentredWindowClampedToTheStrip) {
    const OffsetCase &c = GetParam();
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    WIN_INFO w{};
    w.lCenter = c.center;
    w.lHeight = c.height;
    long top = -99, bottom = -99;
    far.GetBestOffset(top, bottom, c.size, w);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
}

// bottom = centre + size / 2, top = bottom - size + 1; a window above row 0
// starts at 0, one below the last row ends there.
INSTANTIATE_TEST_SUITE_P(
    Clamping, GetBestOffsetTable,
    testing::Values(OffsetCase{"centred_odd", 50, 100, 21, 40, 60}, OffsetCase{"centred_even", 50, 100, 20, 41, 60},
                    OffsetCase{"touches_top", 10, 100, 21, 0, 20}, OffsetCase{"above_top", 9, 100, 21, 0, 20},
                    OffsetCase{"near_top", 2, 100, 21, 0, 20}, OffsetCase{"touches_bottom", 89, 100, 21, 79, 99},
                    OffsetCase{"below_bottom", 90, 100, 21, 79, 99}, OffsetCase{"near_bottom", 97, 100, 21, 79, 99},
                    // Taller than the strip: the top rule wins and the
                    // window keeps its size.
                    OffsetCase{"taller_than_strip", 5, 10, 20, 0, 19}),
    [](const testing::TestParamInfo<OffsetCase> &info) { return info.param.name; });

// 35 mm strips at 254 dpi (px(16) = 160, px(10) = 100), strip height 300, so
// both unions start from the centre row 150.
struct StripCase {
    std::string name;
    std::vector<MYRECT> frames;    // top, bottom, left, right
    std::vector<MYRECT> expected;
};
void PrintTo(const StripCase &c, std::ostream *os) { *os << c.name; }

class SameSize35mmStrip : public testing::TestWithParam<StripCase> {};

TEST_P(SameSize35mmStrip, UnionsAndTheTenMillimetreRule) {
    const StripCase &c = GetParam();
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    far.m_FilmData.lResolution = 254;
    WIN_INFO w{};
    w.lHeight = 300;
    w.sFrameCount = static_cast<uint16_t>(c.frames.size());
    std::vector<MYRECT> frames = c.frames;
    far.SetSameSize35mmStrip(&w, frames.data(), 1);
    for (size_t k = 0; k < frames.size(); ++k) {
        EXPECT_EQ(frames[k].lTop, c.expected[k].lTop) << "frame " << k;
        EXPECT_EQ(frames[k].lBottom, c.expected[k].lBottom) << "frame " << k;
        EXPECT_EQ(frames[k].lLeft, c.expected[k].lLeft) << "frame " << k;
        EXPECT_EQ(frames[k].lRight, c.expected[k].lRight) << "frame " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PanoramaRule, SameSize35mmStrip,
    testing::Values(
        // Normal union 20..260; panorama union 80..200 spans 120 >= 100.
        StripCase{"panorama_union_wide", {{20, 250, 0, 9}, {30, 260, 10, 19}, {80, 200, 20, 29}},
                  {{20, 260, 0, 9}, {20, 260, 10, 19}, {80, 200, 20, 29}}},
        // Exactly 10 mm: 100..200.
        StripCase{"panorama_union_exactly_10mm", {{20, 250, 0, 9}, {100, 200, 20, 29}},
                  {{20, 250, 0, 9}, {100, 200, 20, 29}}},
        // 101..200 spans 99: the panorama frame takes the normal rows.
        StripCase{"panorama_union_narrow", {{20, 250, 0, 9}, {101, 200, 20, 29}},
                  {{20, 250, 0, 9}, {20, 250, 20, 29}}},
        // No normal frame: the union 120..175 stays, however narrow.
        StripCase{"panorama_alone", {{120, 175, 0, 9}, {125, 170, 10, 19}},
                  {{120, 175, 0, 9}, {120, 175, 10, 19}}},
        // The unions include the centre row: frames above it reach down to 150.
        StripCase{"union_includes_centre", {{10, 60, 0, 9}, {20, 40, 10, 19}},
                  {{10, 150, 0, 9}, {10, 150, 10, 19}}},
        // An emptied frame (bottom above top) counts as panorama in the
        // union but takes the normal rows.
        StripCase{"emptied_frame", {{20, 250, 0, 9}, {90, 80, 10, 19}},
                  {{20, 250, 0, 9}, {20, 250, 10, 19}}}),
    [](const testing::TestParamInfo<StripCase> &info) { return info.param.name; });

TEST(SameSizeAll, CommonExtentAndPanoramaExtentOverAllStrips) {
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    far.m_FilmData.lResolution = 254;  // panorama at most 160 rows
    WIN_INFO w[2]{};
    w[0].lHeight = 300;
    w[0].sFrameCount = 2;
    w[1].lHeight = 280;
    w[1].sFrameCount = 2;
    MYRECT r[4] = {{40, 250, 0, 9}, {30, 240, 10, 19}, {50, 230, 0, 9}, {100, 200, 10, 19}};
    far.SetSameSizeAll(w, r, true, 2);
    // Strip 0 covers 30..250 (centre 140), strip 1 50..230 (centre 140) with
    // a panorama extent of 100. Size = min(280, 220 + 1) = 221: rows 30..250;
    // the panorama frame gets 100 rows about 140: 91..190.
    EXPECT_EQ(w[0].lCenter, 140);
    EXPECT_EQ(w[1].lCenter, 140);
    for (int k : {0, 1, 2}) {
        EXPECT_EQ(r[k].lTop, 30) << k;
        EXPECT_EQ(r[k].lBottom, 250) << k;
    }
    EXPECT_EQ(r[3].lTop, 91);
    EXPECT_EQ(r[3].lBottom, 190);
}

TEST(SameSizeAll, WithoutPanoramaCheckLaterPanoramaFramesTakeTheCommonSize) {
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    far.m_FilmData.lResolution = 254;
    WIN_INFO w{};
    w.lHeight = 300;
    w.sFrameCount = 2;
    MYRECT r[2] = {{50, 230, 0, 9}, {100, 200, 10, 19}};
    far.SetSameSizeAll(&w, r, false, 1);
    // No panorama extent: both frames get the common size min(300, 181) about
    // centre 140: bottom 140 + 90 = 230, top 50.
    for (const MYRECT &f : r) {
        EXPECT_EQ(f.lTop, 50);
        EXPECT_EQ(f.lBottom, 230);
    }
}

TEST(SameSizeAll, AStripWhoseFramesWereAllDroppedReadsNoOtherStripsFrames) {
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    far.m_FilmData.lResolution = 254;
    WIN_INFO w[2]{};
    w[0].lHeight = 300;
    w[0].sFrameCount = 0;
    w[0].lCenter = -7;
    w[1].lHeight = 300;
    w[1].sFrameCount = 1;
    MYRECT r[1] = {{60, 240, 0, 9}};
    far.SetSameSizeAll(w, r, true, 2);
    EXPECT_EQ(w[0].lCenter, -7);  // nothing to centre
    EXPECT_EQ(w[1].lCenter, 150);
    EXPECT_EQ(r[0].lTop, 60);
    EXPECT_EQ(r[0].lBottom, 240);
}

struct ClipCase {
    std::string name;
    double angle;
    long y0, y1, x0, x1, offsetY, height;
    long expectY0, expectY1;
};
void PrintTo(const ClipCase &c, std::ostream *os) { *os << c.name; }

class CheckInvalPositionTable : public testing::TestWithParam<ClipCase> {};

TEST_P(CheckInvalPositionTable, CornersStayInsideTheStrip) {
    const ClipCase &c = GetParam();
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    long y0 = c.y0, y1 = c.y1;
    far.CheckInvalPosition(&y0, &y1, c.x0, c.x1, c.offsetY, c.angle, c.height);
    EXPECT_EQ(y0, c.expectY0);
    EXPECT_EQ(y1, c.expectY1);
}

// sin 0.1 = 0.099833, cos 0.1 = 0.995004.
INSTANTIATE_TEST_SUITE_P(
    Clipping, CheckInvalPositionTable,
    testing::Values(
        ClipCase{"upright_untouched", 0.0, -5, 500, 0, 100, -20, 25, -5, 500},
        // Negative angle, right top corner: row 100 sin 0.1 + 5 cos 0.1 =
        // 14.96 -> 15, - 20 < 0: y0 = trunc((20 - 9.983) / 0.995) = 10. Left
        // bottom corner: 45 cos 0.1 = 44.78 -> 45, - 20 >= 25: y1 =
        // trunc((24 + 20) / 0.995) = 44.
        ClipCase{"negative_both_clipped", -0.1, 5, 45, 0, 100, -20, 25, 10, 44},
        ClipCase{"negative_inside", -0.1, 5, 45, 0, 100, -10, 60, 5, 45},
        // Positive angle, left top corner x0 = 20: row 0 gives
        // trunc(-1.997 + 0.5) = -1 < 0: y0 = trunc(1.997 / 0.995) = 2; row 1
        // gives trunc(-0.50) = 0, untouched. Right bottom corner x1 = 100:
        // trunc(-9.983 + 44.78 + 0.5) = 35 >= 35: y1 = trunc(43.98 / 0.995) = 44.
        ClipCase{"positive_both_clipped", 0.1, 0, 45, 20, 100, 0, 35, 2, 44},
        ClipCase{"positive_row_one_kept", 0.1, 1, 45, 20, 100, 0, 36, 1, 45}),
    [](const testing::TestParamInfo<ClipCase> &info) { return info.param.name; });

struct ConvertCase {
    std::string name;
    double stripAngle, frameAngle;
    uint32_t orientation;
    long top, left, width, height, offsetX, offsetY, rectWidth, rectHeight;
};
void PrintTo(const ConvertCase &c, std::ostream *os) { *os << c.name; }

class ConvertGloabalLocDataTable : public testing::TestWithParam<ConvertCase> {};

// Strip window at column 100 (+3 corner offset), row 50; frame rectangle
// columns 0..10, rows 0..5 of the deskewed image (frame angle 0, no offsets).
// A strip angle with sin 0.6 and cos 0.8 maps the corners to whole numbers
// or halves; halves round towards zero after adding 0.5 (-2.5 -> -2).
TEST_P(ConvertGloabalLocDataTable, CornersIntoPreview) {
    const ConvertCase &c = GetParam();
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    far.m_dwOrientationFlag = c.orientation;
    const LOCATION_DATA strip = Window(100, 50, 400, 40, c.stripAngle, 3, 0);
    const LOCATION_DATA out = far.ConvertGloabalLocData(strip, 0, 0, 0, 5, 0, 10, c.frameAngle);
    EXPECT_DOUBLE_EQ(out.dAngle, c.stripAngle - c.frameAngle);
    EXPECT_EQ(out.lTop, c.top);
    EXPECT_EQ(out.lLeft, c.left);
    EXPECT_EQ(out.lWidth, c.width);
    EXPECT_EQ(out.lHeight, c.height);
    EXPECT_EQ(out.lOffsetX, c.offsetX);
    EXPECT_EQ(out.lOffsetY, c.offsetY);
    EXPECT_EQ(out.lRectWidth, c.rectWidth);
    EXPECT_EQ(out.lRectHeight, c.rectHeight);
}

const double kTilt = std::atan2(0.6, 0.8);

INSTANTIATE_TEST_SUITE_P(
    SixCases, ConvertGloabalLocDataTable,
    testing::Values(
        // A (103,50) B (111,56) C (101,54) D (108,60).
        ConvertCase{"positive_along_x", kTilt, 0.0, 0, 50, 101, 11, 11, 2, 0, 11, 6},
        // A (103,50) B (98,58) C (107,53) D (102,61).
        ConvertCase{"positive_along_y", kTilt, 0.0, 1, 50, 98, 10, 12, 5, 0, 6, 11},
        // A (103,50) B (111,45) C (106,54) D (114,49).
        ConvertCase{"negative_along_x", -kTilt, 0.0, 0, 45, 103, 12, 10, 0, 5, 11, 6},
        // A (103,50) B (109,58) C (107,48) D (113,55).
        ConvertCase{"negative_along_y", -kTilt, 0.0, 1, 48, 103, 11, 11, 0, 2, 6, 11},
        // Equal angles: shifted by the window's top and left only.
        ConvertCase{"equal_along_x", 0.0, 0.0, 0, 50, 100, 11, 6, 0, 0, 11, 6},
        ConvertCase{"equal_tilted_along_y", 0.05, 0.05, 1, 50, 100, 6, 11, 0, 0, 6, 11}),
    [](const testing::TestParamInfo<ConvertCase> &info) { return info.param.name; });

// Two strips at 254 dpi, upright: strip 0 at row 10, strip 1 at row 400,
// both from column 20.
struct ConvertFixture : testing::Test {
    CFAR far{kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0};
    WIN_INFO w[2]{};
    void SetUp() override {
        far.m_FilmData.lResolution = 254;
        SetStrips(far, {Window(20, 10, 600, 300), Window(20, 400, 600, 280)});
        w[0] = WIN_INFO{600, 300, 0.0, 0, 0, 0, 2, {}, 0, 0};
        w[1] = WIN_INFO{600, 280, 0.0, 0, 0, 0, 2, {}, 0, 1};
    }
};

TEST_F(ConvertFixture, NoFrameIsNothingFound) {
    MYRECT r[1]{};
    EXPECT_EQ(far.SizeCheckAndConvert2Data(w, r, 0, 2, true), FAR_NOT_FOUND);
    EXPECT_EQ(far.GetImageNumber(0), 0);
}

TEST_F(ConvertFixture, ClassTwoWithoutCommonSizesKeepsEachFramesRows) {
    far.m_dwModelId = 0;  // no common sizes on this model
    far.m_FilmData.wTpuAreaClass = 2;
    far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
    MYRECT r[4] = {{40, 250, 5, 300}, {30, 240, 310, 590}, {50, 230, 0, 280}, {100, 200, 290, 580}};
    ASSERT_EQ(far.SizeCheckAndConvert2Data(w, r, 4, 2, true), FAR_SUCCESS);
    ASSERT_EQ(far.GetImageNumber(0), 4);
    EXPECT_EQ(far.GetImageNumber(1), 0);
    const LOCATION_DATA *out = far.GetLocationDataPointer(0);
    // Upright strips: top + strip top, left + strip left.
    EXPECT_EQ(out[0].lTop, 50);
    EXPECT_EQ(out[0].lLeft, 25);
    EXPECT_EQ(out[0].lWidth, 296);
    EXPECT_EQ(out[0].lHeight, 211);
    EXPECT_EQ(out[3].lTop, 500);
    EXPECT_EQ(out[3].lLeft, 310);
    EXPECT_EQ(out[3].lHeight, 101);
}

TEST_F(ConvertFixture, ClassTwoWithCommonSizesOnPositiveFilmFillsListOne) {
    far.m_FilmData.wTpuAreaClass = 2;
    far.m_wFilmKind = FILM_KIND_POSITIVE;
    MYRECT r[4] = {{40, 250, 5, 300}, {30, 240, 310, 590}, {50, 230, 0, 280}, {100, 200, 290, 580}};
    ASSERT_EQ(far.SizeCheckAndConvert2Data(w, r, 4, 2, true), FAR_SUCCESS);
    ASSERT_EQ(far.GetImageNumber(1), 4);
    EXPECT_EQ(far.GetImageNumber(0), 0);
    const LOCATION_DATA *out = far.GetLocationDataPointer(1);
    // Rows 30..250 for the normal frames, 91..190 for the panorama frame
    // (see SameSizeAll above), shifted by the strips' tops 10 and 400.
    EXPECT_EQ(out[0].lTop, 40);
    EXPECT_EQ(out[0].lHeight, 221);
    EXPECT_EQ(out[2].lTop, 430);
    EXPECT_EQ(out[3].lTop, 491);
    EXPECT_EQ(out[3].lHeight, 100);
}

TEST_F(ConvertFixture, EmptiedFrameGetsTheWholeStripHeight) {
    far.m_FilmData.wTpuAreaClass = 2;
    far.m_dwModelId = 0;
    far.m_wFilmKind = FILM_KIND_MONO_NEGATIVE;
    w[0].lOffsetY = -4;
    w[0].sFrameCount = 1;
    w[1].sFrameCount = 0;
    MYRECT r[1] = {{70, 70, 5, 300}};
    ASSERT_EQ(far.SizeCheckAndConvert2Data(w, r, 1, 2, true), FAR_SUCCESS);
    // Rows 1 - (-4) = 5 to 300 - (-4) - 1 = 303, then shifted by row 10.
    const LOCATION_DATA *out = far.GetLocationDataPointer(0);
    EXPECT_EQ(out[0].lTop, 15);
    EXPECT_EQ(out[0].lHeight, 299);
}

TEST_F(ConvertFixture, OtherClassesUseThe35mmUnions) {
    far.m_FilmData.wTpuAreaClass = 0;
    far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
    w[1].sFrameCount = 0;
    MYRECT r[2] = {{40, 250, 5, 300}, {30, 240, 310, 590}};
    ASSERT_EQ(far.SizeCheckAndConvert2Data(w, r, 2, 2, true), FAR_SUCCESS);
    const LOCATION_DATA *out = far.GetLocationDataPointer(0);
    for (int k : {0, 1}) {
        EXPECT_EQ(out[k].lTop, 40) << k;      // union 30..250 from row 10
        EXPECT_EQ(out[k].lHeight, 221) << k;
    }
}

TEST_F(ConvertFixture, FrameCountsBeyondTheFramesHandedOverAreRefused) {
    far.m_FilmData.wTpuAreaClass = 0;
    MYRECT r[2] = {{40, 250, 5, 300}, {30, 240, 310, 590}};
    EXPECT_EQ(far.SizeCheckAndConvert2Data(w, r, 2, 2, true), FAR_BAD_PARAMETER);  // counts say 4
    w[0].sFrameCount = 1;
    w[1].sFrameCount = 1;
    w[1].lStripIndex = 2;  // no such strip
    EXPECT_EQ(far.SizeCheckAndConvert2Data(w, r, 2, 2, true), FAR_BAD_PARAMETER);
    EXPECT_EQ(far.GetImageNumber(0), 0);
}

TEST(FilmDataMemory, ReplacesTheListOfTheFilmKind) {
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    far.m_wFilmKind = FILM_KIND_POSITIVE;
    LOCATION_DATA *out = nullptr;
    ASSERT_EQ(far.ALLOCATE_FilmDataMemory(&out, 3), FAR_SUCCESS);
    EXPECT_EQ(far.GetImageNumber(1), 3);
    EXPECT_EQ(out, far.GetLocationDataPointer(1));
    ASSERT_EQ(far.ALLOCATE_FilmDataMemory(&out, 5), FAR_SUCCESS);  // the old one is freed (leak check)
    EXPECT_EQ(far.GetImageNumber(1), 5);
    EXPECT_EQ(far.ALLOCATE_FilmDataMemory(&out, INT64_MAX / 8), FAR_NO_MEMORY);
    EXPECT_EQ(far.GetImageNumber(1), 0);
    EXPECT_EQ(out, nullptr);
}

TEST(Recorders, StripInfoAndFrameRectangle) {
    CFAR far(kNewer, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    WIN_INFO w[2]{};
    w[1].lCenter = 77;
    far.SetFilmAreaInfo(w, 2, 640, 300, -0.02, -3, -5, 70000, 4);
    EXPECT_EQ(w[1].lWidth, 640);
    EXPECT_EQ(w[1].lHeight, 300);
    EXPECT_DOUBLE_EQ(w[1].dAngle, -0.02);
    EXPECT_EQ(w[1].lOffsetX, -3);
    EXPECT_EQ(w[1].lOffsetY, -5);
    EXPECT_EQ(w[1].sFrameCount, 70000 - 65536);  // a 16-bit count
    EXPECT_EQ(w[1].lStripIndex, 4);
    EXPECT_EQ(w[1].lCenter, 77);
    EXPECT_EQ(w[0].lWidth, 0);
    MYRECT r{};
    far.SetPhotoLocalPosition(r, 1, 2, 3, 4);
    EXPECT_EQ(r.lTop, 1);
    EXPECT_EQ(r.lBottom, 2);
    EXPECT_EQ(r.lLeft, 3);
    EXPECT_EQ(r.lRight, 4);
}

}  // namespace
