// The 120-film holder end to end on the classic frame path: a drawn
// 100 dpi preview of the dark holder with its two positioning holes and
// 6 x 6 film seen through the holder's one window, run through DoFAR for
// the QL-210 with the hardware data set in the test: no typical standard,
// film down the preview (the orientation byte 1), no film above grey 200.
// The holes place the window, the frames are found inside it and stand in
// the list of the film kind.
//
// The window, worked out by hand from the model's preset (tenths of a
// millimetre: first window 27.5 below the hole row, 56.0 x 215.0, centred
// between the holes) at 100 dpi:
//  - holes: diamonds of half-width 4 centred on columns 100 and 250, widest
//    on row 20; the hole search takes the dark columns beside them, 95..105
//    and 245..255, so the centres are 241 + 13 = 254 and 622 + 13 = 635
//    tenths (s2 = trunc(x x 2.54 + 0.9)), the hole row 51 tenths;
//  - left = (254 - 280) + (635 + 1 - 254) / 2 = 165 tenths: 65 px; top = 51
//    + 275 = 326 tenths: 128 px; the grid ends at 247 mm (972 px) and 72 mm
//    (283 px), inside the 400 x 1000 preview;
//  - width 65 + 220 + 1 - 65 = 221 px, height 128 + 846 + 1 - 128 = 847 px:
//    columns 65..285, rows 128..974.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CScannerInfo.h"
#include "FilmTestSupport.h"
#include "HardwareData.h"

namespace {

constexpr long kDpi = 100;
constexpr long kWindowLeft = 65, kWindowRight = 285, kWindowTop = 128, kWindowBottom = 974;

struct Film {
    const char *name;
    FilmKind kind;
    Rgb base, picture;
    long list;  // the result list the frames belong in
};

const Film kFilms[] = {
    {"colour negative", FILM_KIND_COLOUR_NEGATIVE, kColourNegative, Rgb{90, 55, 30}, 0},
    {"monochrome negative", FILM_KIND_MONO_NEGATIVE, kMonoNegative, Rgb{60, 45, 45}, 0},
    {"positive", FILM_KIND_POSITIVE, Rgb{18, 18, 18}, kPositive, 1},
};

// The film fills the window across; along it, pictures of 56 mm after
// gaps of 3 mm, the first 10 mm below the window's top. Rows of the drawn
// pictures, inclusive.
struct DrawnPicture {
    long top, bottom;
};

std::vector<DrawnPicture> DrawHolder120(FilmPreview &p, const Film &film) {
    draw_diamond_hole(p, 100, 16, 4, 1);
    draw_diamond_hole(p, 250, 16, 4, 1);
    draw_patch(p, kWindowLeft, kWindowTop, kWindowRight + 1, kWindowBottom + 1, film.base);
    std::vector<DrawnPicture> drawn;
    const long frame = film_px(56, kDpi), gap = film_px(3, kDpi);  // 220 and 12 rows
    for (long k = 0, top = kWindowTop + film_px(10, kDpi); k < 3; ++k, top += frame + gap) {
        draw_patch(p, kWindowLeft, top, kWindowRight + 1, top + frame, film.picture);
        drawn.push_back({top, top + frame - 1});
    }
    return drawn;
}

TEST(Holder120, FramesInTheWindowTheHolesPlace) {
    g_DTRInfo.lNoFilmThreshold = 200;
    uint8_t alongY = 1;
    CScannerInfo(149).SetScannerInfo(&alongY, 3, 4, 0, 3101);  // index before item
    for (const Film &film : kFilms) {
        for (uint16_t order : kAllOrders) {
            SCOPED_TRACE(std::string(film.name) + ", pixel order " + std::to_string(order));
            FilmPreview p(400, 1000, kDpi, order, 2);
            const std::vector<DrawnPicture> drawn = DrawHolder120(p, film);

            CFAR far(149, IPC_HOLDER_120_FILM, IPC_FILMSIZE_120_2, 0);
            FILM_DATA data = FilmDataOf(p, 100, film.kind == FILM_KIND_POSITIVE);
            short kind = static_cast<short>(film.kind);
            ASSERT_EQ(far.DoFAR(data, p.pixels(), &kind), FAR_SUCCESS);
            EXPECT_EQ(far.m_dwOrientationFlag, 1u);
            ASSERT_EQ(far.m_lStripCount, 1);
            EXPECT_EQ(far.m_pStripList[0].lLeft, kWindowLeft);
            EXPECT_EQ(far.m_pStripList[0].lTop, kWindowTop);

            EXPECT_EQ(far.GetImageNumber(1 - film.list), 0);
            ASSERT_EQ(far.GetImageNumber(film.list), static_cast<long>(drawn.size()));
            const LOCATION_DATA *found = far.GetLocationDataPointer(film.list);
            for (size_t k = 0; k < drawn.size(); ++k) {
                const LOCATION_DATA &f = found[k];
                // Across the film the frame is the window; along it, the picture.
                EXPECT_NEAR(f.lLeft, kWindowLeft, 3) << "frame " << k;
                EXPECT_NEAR(f.lLeft + f.lWidth - 1, kWindowRight, 3) << "frame " << k;
                EXPECT_NEAR(f.lTop, drawn[k].top, 3) << "frame " << k;
                EXPECT_NEAR(f.lTop + f.lHeight - 1, drawn[k].bottom, 3) << "frame " << k;
            }
        }
    }
}

}  // namespace
