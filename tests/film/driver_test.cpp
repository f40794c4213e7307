// The driver: the film kind it takes, the previews it refuses, the
// reference lengths and block side it sets, and what the classic path does
// per holder before the frame analyses (on previews that hold no frame).

#include <gtest/gtest.h>

#include "FilmTestSupport.h"

namespace {

TEST(Driver, FilmKindGivenOrKept) {
    FilmPreview p(300, 200, 100, kOrderRGB, 0);
    draw_patch(p, 40, 40, 240, 160, kColourNegative);
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    FILM_DATA film = FilmDataOf(p, 2, false);
    ASSERT_EQ(far.DecideFilmType(&film, p.pixels(), nullptr), FAR_SUCCESS);
    ASSERT_EQ(far.m_wFilmKind, FILM_KIND_COLOUR_NEGATIVE);

    // Kind 0 given: nothing is analysed, not even the holes.
    short none = 0;
    EXPECT_EQ(far.DoFAR(film, p.pixels(), &none), FAR_NOT_FOUND);
    EXPECT_EQ(far.m_pLevelImage, nullptr);
    EXPECT_EQ(far.m_lRefLength2, 0);
    EXPECT_EQ(far.m_wFilmKind, FILM_KIND_NONE);

    // -1 keeps the kind found, and is not written over.
    CFAR again(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    ASSERT_EQ(again.DecideFilmType(&film, p.pixels(), nullptr), FAR_SUCCESS);
    short keep = -1;
    EXPECT_EQ(again.DoFAR(film, p.pixels(), &keep), FAR_NOT_FOUND);  // a film patch without pictures
    EXPECT_EQ(keep, -1);
    EXPECT_EQ(again.m_wFilmKind, FILM_KIND_COLOUR_NEGATIVE);
    EXPECT_NE(again.m_pLevelImage, nullptr);  // the hole search ran

    short given = FILM_KIND_MONO_NEGATIVE;
    EXPECT_EQ(again.DoFAR(film, p.pixels(), &given), FAR_NOT_FOUND);
    EXPECT_EQ(again.m_wFilmKind, FILM_KIND_MONO_NEGATIVE);
    EXPECT_EQ(again.DoFAR(film, p.pixels(), nullptr), FAR_BAD_PARAMETER);
}

TEST(Driver, PreviewsBelow100dpiHaveNoBlocksAndAreRefused) {
    // A tenth of an inch is 0 blocks of 10 below 100 dpi; at 100 dpi the
    // analyses run.
    struct Case {
        long dpi;
        bool refused;
    } const cases[] = {{50, true}, {99, true}, {100, false}};
    for (const Case &c : cases) {
        for (IPC_HolderId holder : {IPC_HOLDER_RECOGNISE, IPC_HOLDER_35MM_STRIP, IPC_HOLDER_SLIDE_MOUNT}) {
            FilmPreview p(300, 600, c.dpi, kOrderRGB, 0);
            draw_patch(p, 40, 40, 240, 560, kPositive);
            CFAR far(149, holder, IPC_FILMSIZE_NONE, 0);
            short kind = FILM_KIND_POSITIVE;
            EXPECT_EQ(far.DoFAR(FilmDataOf(p, 2, true), p.pixels(), &kind) == FAR_BAD_PARAMETER, c.refused)
                << c.dpi << " dpi, holder " << holder;
        }
    }
}

TEST(Driver, ReferenceLengthsAndBlockSide) {
    struct Case {
        long dpi, height;
        long ref1, ref2, ref3;  // 22, 18, 34 mm
        int16_t step;
    } const cases[] = {
        {300, 1500, 260, 213, 402, 30},  // 50 block rows of a tenth of an inch
        {300, 1499, 260, 213, 402, 10},  // 49: ten-pixel blocks instead
        {250, 1000, 217, 177, 335, 20},
        {100, 600, 87, 71, 134, 10},
    };
    for (const Case &c : cases) {
        FilmPreview p(200, c.height, c.dpi, kOrderBGR, 1);
        // The 4x5-inch holder's analysis keeps the driver's block side and
        // level; the strip path sets its own.
        CFAR far(149, IPC_HOLDER_4X5_INCH, IPC_FILMSIZE_NONE, 0);
        short kind = FILM_KIND_COLOUR_NEGATIVE;
        far.DoFAR(FilmDataOf(p, 2, false), p.pixels(), &kind);
        EXPECT_EQ(far.m_lRefLength1, c.ref1) << c.dpi;
        EXPECT_EQ(far.m_lRefLength2, c.ref2) << c.dpi;
        EXPECT_EQ(far.m_lRefLength3, c.ref3) << c.dpi;
        EXPECT_EQ(far.m_sReductionStep, c.step) << c.dpi << " dpi, " << c.height << " rows";
        EXPECT_EQ(far.m_sLevelThreshold, 225);
    }
}

TEST(Driver, MountFlagByHolder) {
    // A dark preview: the slide-mount path finds its windows and answers
    // success with kind 4. Before any hardware data the no-film threshold is
    // 0, so every 4x5-inch window counts as bare lamp: nothing found. The
    // 120-film holder places its frames in the preset windows; the strip
    // path finds no strip; a failed analysis leaves the kind alone.
    struct Case {
        IPC_HolderId holder;
        uint32_t before, after;
        FAR_RESULT result;
        short kind;
    } const cases[] = {
        {IPC_HOLDER_SLIDE_MOUNT, 0, 1, FAR_SUCCESS, FILM_KIND_POSITIVE_MOUNTED},
        {IPC_HOLDER_4X5_INCH, 1, 0, FAR_NOT_FOUND, FILM_KIND_POSITIVE},
        {IPC_HOLDER_35MM_STRIP, 1, 0, FAR_NOT_FOUND, FILM_KIND_POSITIVE},
        {IPC_HOLDER_120_FILM, 1, 0, FAR_SUCCESS, FILM_KIND_POSITIVE},
        {IPC_HOLDER_REFLECTIVE, 1, 1, FAR_NOT_FOUND, FILM_KIND_POSITIVE},      // stays
        {static_cast<IPC_HolderId>(9), 1, 1, FAR_NOT_FOUND, FILM_KIND_POSITIVE},  // a holder beyond the known ones
    };
    for (const Case &c : cases) {
        FilmPreview p(200, 600, 100, kOrderRGB, 0);
        CFAR far(149, c.holder, IPC_FILMSIZE_NONE, 0);
        far.m_dwMountFlag = c.before;
        short kind = FILM_KIND_POSITIVE;
        EXPECT_EQ(far.DoFAR(FilmDataOf(p, 2, true), p.pixels(), &kind), c.result) << "holder " << c.holder;
        EXPECT_EQ(far.m_dwMountFlag, c.after) << "holder " << c.holder;
        EXPECT_EQ(kind, c.kind) << "holder " << c.holder;
    }
}

TEST(Driver, ClassicPathFindsTheHolesOfNamedHolders) {
    FilmPreview p(600, 600, 300, kOrderXRGB, 0);
    draw_diamond_hole(p, 100, 40, 8, 3);
    draw_diamond_hole(p, 300, 40, 8, 3);
    for (IPC_HolderId holder : {IPC_HOLDER_35MM_STRIP, IPC_HOLDER_RECOGNISE}) {
        CFAR far(149, holder, IPC_FILMSIZE_NONE, 0);
        short kind = FILM_KIND_COLOUR_NEGATIVE;
        far.DoFAR(FilmDataOf(p, 2, false), p.pixels(), &kind);
        EXPECT_EQ(far.m_HoleList[0].lRow, holder == IPC_HOLDER_RECOGNISE ? -1 : 49) << "holder " << holder;
    }
}

}  // namespace
