// libkvdtr2's film values from the loaded hardware data: the red-to-blue
// ratio limit of the film-kind decision, with its fallback after a failed
// load.

#include <gtest/gtest.h>

#include "FilmTestSupport.h"
#include "HardwareData.h"

namespace {

// Film 125/100/100: mean red / mean blue = 1.25, span midpoints 125/100 =
// 1.25 > 1.15, green and blue on one level. Below the ratio limit it is
// positive; at or above it (and below 1.55) monochrome negative.
FilmKind KindOfQuotient125() {
    FilmPreview p(300, 200, 100, kOrderRGB, 0);
    draw_patch(p, 40, 40, 240, 160, {125, 100, 100});
    FILM_DATA film = FilmDataOf(p, 2, true);
    CFAR far(149, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    short kind = -1;
    EXPECT_EQ(far.DecideFilmType(&film, p.pixels(), &kind), FAR_SUCCESS);
    return static_cast<FilmKind>(kind);
}

TEST(FilmFileValues, RatioLimitFromTheLoadedData) {
    struct Case {
        int32_t loadState;
        double fileRatio;
        FilmKind kind;
    } const cases[] = {
        {0, 1.2, FILM_KIND_MONO_NEGATIVE},
        {0, 1.3, FILM_KIND_POSITIVE},
        {2, 1.2, FILM_KIND_POSITIVE},  // failed load: 1.3
        {1, 1.0, FILM_KIND_POSITIVE},
    };
    for (const Case &c : cases) {
        g_LastHrdFileError = c.loadState;
        g_DTRInfo.dFilmRatio = c.fileRatio;
        EXPECT_EQ(KindOfQuotient125(), c.kind) << "state " << c.loadState << " ratio " << c.fileRatio;
    }
}

}  // namespace
