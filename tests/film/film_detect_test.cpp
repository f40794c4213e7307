// Film frames as kv-detect finds them: the drawn strip holder (three
// strips of five 36 x 24 mm frames with 2 mm gaps on the dark holder)
// through libkvdtr2's IPC_* exports, in a program linked as kvdip is. Every
// frame must stand within two pixels of its drawn picture, in the list of
// its film kind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FilmDetect.h"
#include "FilmKit.h"

namespace {

TEST(FilmDetect, StripHolderSheetIsDrawnWhereItSays) {
    // 150 dpi: 10 mm are 59 px, 36 mm 213, 2 mm 12, 35 mm 207 (inset 20),
    // 104 mm 614. First frame 59 + 12 = 71 to 283, rows 79 to 245; the last
    // one four pitches of 225 on, on the third strip: rows 634 to 800.
    const StripHolderSheet sheet = draw_strip_holder_sheet(150, kOrderRGB, kColourNegative, Rgb{90, 55, 30});
    EXPECT_EQ(sheet.preview.width, 1252);
    EXPECT_EQ(sheet.preview.height, 886);
    ASSERT_EQ(sheet.frames.size(), 15u);
    const FilmFrameBox first = sheet.frames.front(), last = sheet.frames.back();
    EXPECT_EQ((std::vector<long>{first.left, first.top, first.right, first.bottom}),
              (std::vector<long>{71, 79, 283, 245}));
    EXPECT_EQ((std::vector<long>{last.left, last.top, last.right, last.bottom}),
              (std::vector<long>{971, 634, 1183, 800}));
    const Rgb inside = sheet.preview.get(first.left, first.top), before = sheet.preview.get(first.left - 1, first.top);
    EXPECT_EQ(inside.r, 90);
    EXPECT_EQ(before.r, kColourNegative.r);
}

struct Case {
    const char *name;
    DOCUMENT_SOURCE source;
    short kind;  // as given; -1 recognised
    Rgb base, picture;
    long dpi;
    uint16_t order;
    long list;
};

class FilmDetectCase : public ::testing::TestWithParam<Case> {};

TEST_P(FilmDetectCase, FramesOfTheStripHolder) {
    const Case &c = GetParam();
    StripHolderSheet sheet = draw_strip_holder_sheet(c.dpi, c.order, c.base, c.picture);
    const FilmDetection found =
        detect_film_frames(sheet.preview, c.source, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_STRIP_OR_MOUNT, c.kind, 149);
    ASSERT_EQ(found.failedCall, "") << found.error;
    const short kind = c.list == 0 ? c.kind : static_cast<short>(FILM_KIND_POSITIVE);  // a recognised one too
    EXPECT_EQ(found.filmKind, kind);
    EXPECT_EQ(c.list == 0 ? found.list1 : found.list0, 0);
    ASSERT_EQ(found.frames.size(), sheet.frames.size());
    for (size_t k = 0; k < found.frames.size(); ++k) {
        const LOCATION_DATA &f = found.frames[k].location;
        const FilmFrameBox &d = sheet.frames[k];
        EXPECT_EQ(found.frames[k].list, c.list) << "frame " << k;
        EXPECT_NEAR(f.lLeft, d.left, 2) << "frame " << k;
        EXPECT_NEAR(f.lTop, d.top, 2) << "frame " << k;
        EXPECT_NEAR(f.lLeft + f.lWidth - 1, d.right, 2) << "frame " << k;
        EXPECT_NEAR(f.lTop + f.lHeight - 1, d.bottom, 2) << "frame " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, FilmDetectCase,
    ::testing::Values(
        Case{"ColourNegative150", DOCUMENT_SOURCE_NEGATIVE, FILM_KIND_COLOUR_NEGATIVE, kColourNegative, {90, 55, 30},
             150, kOrderBGR, 0},
        Case{"ColourNegative100", DOCUMENT_SOURCE_NEGATIVE, FILM_KIND_COLOUR_NEGATIVE, kColourNegative, {90, 55, 30},
             100, kOrderRGB, 0},
        Case{"MonoNegative150", DOCUMENT_SOURCE_NEGATIVE, FILM_KIND_MONO_NEGATIVE, kMonoNegative, {60, 45, 45}, 150,
             kOrderXRGB, 0},
        Case{"Positive150", DOCUMENT_SOURCE_POSITIVE, FILM_KIND_POSITIVE, {18, 18, 18}, kPositive, 150, kOrderBGR, 1},
        Case{"PositiveRecognised", DOCUMENT_SOURCE_POSITIVE, -1, {18, 18, 18}, kPositive, 150, kOrderRGB, 1}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
