// libkvdtr's built-in film values in place of the hardware data: the
// red-to-blue ratio limit by model and the 120-film rotation offset by
// film size.

#include <gtest/gtest.h>

#include "FilmTestSupport.h"

namespace {

TEST(FilmBuiltInValues, RatioLimitByModel) {
    // Film 125/100/100 (quotient 1.25) is monochrome negative where the
    // limit is 1.2 and positive where it is 1.3.
    struct Case {
        unsigned long model;
        FilmKind kind;
    } const cases[] = {
        {48, FILM_KIND_MONO_NEGATIVE}, {65, FILM_KIND_MONO_NEGATIVE}, {82, FILM_KIND_MONO_NEGATIVE},
        {102, FILM_KIND_MONO_NEGATIVE}, {104, FILM_KIND_MONO_NEGATIVE}, {0, FILM_KIND_POSITIVE},
        {149, FILM_KIND_POSITIVE},
    };
    for (const Case &c : cases) {
        FilmPreview p(300, 200, 100, kOrderXRGB, 0);
        draw_patch(p, 40, 40, 240, 160, {125, 100, 100});
        FILM_DATA film = FilmDataOf(p, 2, true);
        CFAR far(c.model, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
        short kind = -1;
        ASSERT_EQ(far.DecideFilmType(&film, p.pixels(), &kind), FAR_SUCCESS);
        EXPECT_EQ(kind, c.kind) << "model " << c.model;
    }
}

TEST(FilmBuiltInValues, BrownieRotationOffsetBySize) {
    // (offset + r + 90) mod 360 with offset 0 for sizes 1 and 2, 270 for
    // 3 to 5 and 0 for any other size.
    struct Case {
        IPC_FilmSize size;
        long rotation, turned;
    } const cases[] = {
        {IPC_FILMSIZE_120_1, 0, 90},   {IPC_FILMSIZE_120_2, 270, 0},
        {IPC_FILMSIZE_120_3, 0, 0},    {IPC_FILMSIZE_120_5, 90, 90},
        {IPC_FILMSIZE_NONE, 270, 0},   {IPC_FILMSIZE_STRIP_OR_MOUNT, 270, 0},
    };
    for (const Case &c : cases) {
        CFAR far(149, IPC_HOLDER_120_FILM, c.size, 0);
        EXPECT_EQ(far.GetRotationBrownie(c.rotation), c.turned) << "size " << c.size;
    }
}

}  // namespace
