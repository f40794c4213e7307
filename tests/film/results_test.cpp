// What a caller reads out of film-area recognition: the state a fresh
// recogniser starts from, frames of the two result lists in the model's
// order, the film code of the holder position, and each frame's rotation.
// libkvdtr2's build: the order byte comes from the parameter store and the
// rotations from the hardware data or its fallbacks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "CScannerInfo.h"
#include "FilmTestSupport.h"
#include "HardwareData.h"

namespace {

// Three frames whose tops tell them apart: 10, 20, 30.
void FillList(CFAR &far, long list, long count = 3) {
    // calloc rather than new[], since line-for-line the list's block is released with std::free
    // below. It also zeroes the fields that the loop leaves unset.
    auto *frames = static_cast<LOCATION_DATA *>(std::calloc(static_cast<size_t>(count), sizeof(LOCATION_DATA)));
    for (long i = 0; i < count; ++i) {
        frames[i].dAngle = 0.01 * static_cast<double>(i + 1);
        // The labels 900, 901, ... and the reserved values 800, 801, ... differ from what callers
        // preset, so a test notices if either field is copied out.
        frames[i].lLabel = 900 + i;
        frames[i].lTop = 10 * (i + 1);
        frames[i].lLeft = 5;
        frames[i].lWidth = frames[i].lRectWidth = 40;
        frames[i].lHeight = frames[i].lRectHeight = 30;
        frames[i].lReserved = 800 + i;
    }
    // A list may be filled more than once, so the former block goes first; std::free accepts a
    // null pointer.
    std::free(far.m_ResultList[list].pData);
    // From here the list holds the block, and this helper must not free it.
    far.m_ResultList[list] = {count, frames};
}

// Writes the one-byte frame order to the parameter store: sub id 4 is read for strips, 5 for
// mounts. The store object is gone on return, so the tests rely on the value outliving it. A
// failed ASSERT_TRUE leaves only this helper, and the calling test goes on.
void SetOrderByte(long subId, uint8_t value) {
    CScannerInfo store(0);
    ASSERT_TRUE(store.SetScannerInfo(&value, 1, subId, 0, 4000));
}

TEST(FilmRecogniser, StartsFromAKnownState) {
    CFAR far(52, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_STRIP_OR_MOUNT, 4);
    EXPECT_EQ(far.m_lFilmCode, -1);
    EXPECT_EQ(far.m_wFilmKind, FILM_KIND_NONE);
    EXPECT_EQ(far.m_sLevelThreshold, 0);
    EXPECT_EQ(far.m_sReductionStep, 0);
    EXPECT_EQ(far.m_sReducedWidth, 0);
    EXPECT_EQ(far.m_sReducedHeight, 0);
    // The bitwise OR is 0 only if all three lengths are 0, so one check covers them; the range
    // below is tested the same way.
    EXPECT_EQ(far.m_lRefLength1 | far.m_lRefLength2 | far.m_lRefLength3, 0);
    EXPECT_EQ(far.m_AnalysisRange.lTop | far.m_AnalysisRange.lBottom | far.m_AnalysisRange.lLeft |
                  far.m_AnalysisRange.lRight,
              0);
    for (double size : far.m_dFrameSepSizes) EXPECT_EQ(size, 0.0);
    for (const HOLE_DATA &hole : far.m_HoleList) {
        EXPECT_EQ(hole.lFirstX, 0);
        EXPECT_EQ(hole.lLastX, 0);
        // A free hole slot is told by row -1, because column 0 and row 0 are valid positions.
        EXPECT_EQ(hole.lRow, -1);
    }
    EXPECT_EQ(far.m_lBrightLimit1, 200);
    EXPECT_EQ(far.m_lBrightLimit2, 210);
    EXPECT_EQ(far.m_lBrightLimit3, 220);
    EXPECT_EQ(far.m_lBrightLimit4, 225);
    EXPECT_EQ(far.m_lMatType, 4);
    EXPECT_TRUE(far.m_bStripPathAllowed);
    EXPECT_EQ(far.GetImageNumber(0) + far.GetImageNumber(1), 0);

    // The brightness limits depend on the model: 52 gets four rising limits, 200 to 225, while 39
    // has 190 for both the first and the fourth.
    CFAR dim(39, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    EXPECT_EQ(dim.m_lBrightLimit1, 190);
    EXPECT_EQ(dim.m_lBrightLimit4, 190);

    // A fresh recogniser has no kind: the driver asked to keep it finds
    // no film.
    FilmPreview p(300, 200, 300, kOrderRGB, 0);
    short kind = -1;
    EXPECT_EQ(far.DoFAR(FilmDataOf(p, 2, false), p.pixels(), &kind), FAR_NOT_FOUND);
    EXPECT_EQ(kind, -1);
}

// Film codes 10 and 12 reverse the list, 11 and -1 keep it. The rows for model 48 pair each code
// with the order byte that asks for the opposite, so a mix-up of the two sources fails. The value
// 255 shows that the byte counts as set when it is not exactly 1.
TEST(FilmResults, FrameOrderByModelFilmCodeAndOrderByte) {
    struct Case {
        unsigned long model;
        long filmCode;
        uint8_t orderByte;
        bool reversed;
    } const cases[] = {
        // These three follow the holder position alone.
        {48, 10, 0, true},   {48, 11, 1, false}, {48, 12, 0, true}, {48, -1, 1, false},
        {65, 10, 1, true},   {65, 11, 0, false}, {82, 12, 1, true}, {82, 11, 1, false},
        // Every other model follows the order byte.
        {149, 10, 0, false}, {149, 12, 0, false}, {149, -1, 1, true}, {100, 11, 1, true}, {149, -1, 255, true},
    };
    for (const Case &c : cases) {
        SetOrderByte(4, c.orderByte);
        CFAR far(c.model, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        far.SetFilmType(c.filmCode);
        FillList(far, 0);
        far.m_wFilmKind = FILM_KIND_COLOUR_NEGATIVE;
        // Indexed by the bool: false picks row 0, the stored order, and true picks row 1. A
        // reversed list of three thus returns stored frame 2 for index 0.
        const long expectedTops[2][3] = {{10, 20, 30}, {30, 20, 10}};
        for (long i = 0; i < 3; ++i) {
            LOCATION_DATA out{};
            long colour = -1;
            ASSERT_EQ(far.GetImageLocation(0, i, &out, &colour), FAR_SUCCESS);
            EXPECT_EQ(out.lTop, expectedTops[c.reversed][i]) << "model " << c.model << " code " << c.filmCode
                                                             << " order " << int(c.orderByte) << " index " << i;
        }
    }
}

TEST(FilmResults, MountHoldersReadTheirOwnOrderByteAndList) {
    SetOrderByte(4, 0);
    // The two bytes differ on purpose: with byte 4 at 0, a reversed result can come only from byte
    // 5.
    SetOrderByte(5, 1);
    CFAR far(149, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0);
    FillList(far, 1);
    LOCATION_DATA out{};
    long colour = 0;
    // List 0 is asked for; the mount frames stand in list 1, reversed by
    // the mount holder's order byte.
    ASSERT_EQ(far.GetImageLocation(0, 0, &out, &colour), FAR_SUCCESS);
    EXPECT_EQ(out.lTop, 30);
    // The flag is 1 although no film kind was set on this recogniser; the preset 0 proves that the
    // call wrote it.
    EXPECT_EQ(colour, 1);
}

// The store says 0 and the hardware data 1, so the first frame tells which was used: top 30 for
// the hardware flag, top 10 for the store.
TEST(FilmResults, MatType5TakesTheReverseOrderOfTheHardwareData) {
    SetOrderByte(4, 0);
    g_DTRInfo.bReverseOrder = 1;
    struct Case {
        int32_t loadState;
        long firstTop;
    } const cases[] = {{0, 30}, {1, 10}};  // a failed load falls back to the store's byte
    for (const Case &c : cases) {
        // Load state 0 means that the hardware data is valid. It is a global, like the data
        // itself, so it is set anew for both cases before the recogniser is made.
        g_LastHrdFileError = c.loadState;
        CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 5);
        FillList(far, 0);
        LOCATION_DATA out{};
        long colour = 0;
        ASSERT_EQ(far.GetImageLocation(0, 0, &out, &colour), FAR_SUCCESS);
        EXPECT_EQ(out.lTop, c.firstTop) << "load state " << c.loadState;
    }
}

TEST(FilmResults, CopyOutColourFlagAndMissingFrames) {
    SetOrderByte(4, 0);
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    FillList(far, 0);
    struct Case {
        FilmKind kind;
        long list;
        long colour;
    } const kinds[] = {
        {FILM_KIND_COLOUR_NEGATIVE, 0, 1},
        {FILM_KIND_MONO_NEGATIVE, 0, 0},
        {FILM_KIND_POSITIVE, 1, 1},
    };
    // List 1 is one frame shorter than list 0, so index 2 exists in list 0 and is missing from
    // list 1 below.
    FillList(far, 1, 2);
    for (const Case &c : kinds) {
        far.m_wFilmKind = c.kind;
        LOCATION_DATA out{};
        // Presets that must survive the call; frame 1 carries 901 and 801 in these fields.
        out.lLabel = -5;
        out.lReserved = -6;
        long colour = -1;
        ASSERT_EQ(far.GetImageLocation(c.list, 1, &out, &colour), FAR_SUCCESS);
        EXPECT_EQ(colour, c.colour);
        // Index 1 is the second frame filled, with angle 0.01 * 2 and top 10 * 2. In the two-frame
        // list this also shows that the order is not reversed.
        EXPECT_DOUBLE_EQ(out.dAngle, 0.02);
        EXPECT_EQ(out.lTop, 20);
        EXPECT_EQ(out.lLeft, 5);
        EXPECT_EQ(out.lRectWidth, 40);
        EXPECT_EQ(out.lRectHeight, 30);
        EXPECT_EQ(out.lLabel, -5);     // not transferred
        EXPECT_EQ(out.lReserved, -6);
    }
    struct Missing {
        // The pairs cover an index equal to the count, a negative index, and list numbers on both
        // sides of 0 and 1.
        long list, index;
    } const missing[] = {{0, 3}, {0, -1}, {1, 2}, {2, 0}, {-1, 0}};
    for (const Missing &m : missing) {
        LOCATION_DATA out{};
        // The value 77 in both outputs shows that a failed lookup writes neither of them.
        out.lTop = 77;
        long colour = 77;
        EXPECT_EQ(far.GetImageLocation(m.list, m.index, &out, &colour), FAR_NO_SUCH_RESULT)
            << "list " << m.list << " index " << m.index;
        EXPECT_EQ(out.lTop, 77);
        EXPECT_EQ(colour, 77);
    }
    EXPECT_EQ(far.GetImageNumber(0), 3);
    EXPECT_EQ(far.GetImageNumber(1), 2);
    // List number 7 yields 2, the count of list 1, whereas the pointer getter answers null for
    // list 2. A count above 0 therefore doesn't prove that the list number is valid.
    EXPECT_EQ(far.GetImageNumber(7), 2);
    EXPECT_EQ(far.GetLocationDataPointer(2), nullptr);
    EXPECT_EQ(far.GetLocationDataPointer(1), far.m_ResultList[1].pData);
    CFAR empty(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    LOCATION_DATA out{};
    long colour = 0;
    EXPECT_EQ(empty.GetImageLocation(0, 0, &out, &colour), FAR_NO_SUCH_RESULT);
}

// The limit is exclusive: 241 gives position 10 and 240 gives 11. With green and blue at 255 in
// the second case, taking the wrong channel for some colour order would give 10 and fail.
TEST(FilmCode, BottomRowRedAbove240MeansHolderPosition10) {
    struct Case {
        Rgb pixel;
        long code;
    } const cases[] = {
        {{241, 0, 0}, 10},
        {{240, 255, 255}, 11},  // green and blue do not count
    };
    for (const Case &c : cases) {
        for (uint16_t order : kAllOrders) {
            FilmPreview p(50, 20, 100, order, 2);
            // Row 19 is the last of the 20 rows. Column 37 lies inside the row, so looking at its
            // ends alone would miss the pixel.
            p.set(37, 19, c.pixel);
            p.set(3, 18, {255, 255, 255});  // one row up does not count either
            CFAR far(48, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
            Attach(far, p);
            EXPECT_EQ(far.GetFilmType(), c.code) << "order " << order;
            EXPECT_EQ(far.m_lFilmCode, c.code);
            // Asked after GetFilmType, which has stored the code in m_lFilmCode by then.
            EXPECT_EQ(far.GetKestrinRotation(), c.code == 10 ? 90 : 270);
        }
    }
}

// Shows which source wins. The bottom row always has a red 255 and would give 10 by itself, yet a
// mount gives 12, a given 11 stays 11, and model 149 stays at -1. Mat type 5 overrides even a
// given 10.
TEST(FilmCode, ByModelMountAndMatType) {
    FilmPreview p(50, 20, 100, kOrderRGB, 0);
    p.set(0, 19, {255, 0, 0});
    struct Case {
        unsigned long model;
        long matType;
        uint32_t mount;
        long given;
        long code;
    } const cases[] = {
        {48, 0, 1, -1, 12},   // a mount holder
        {65, 0, 0, -1, 10},
        {82, 0, 0, 11, 11},   // a given code stands
        {149, 0, 0, -1, -1},  // other models have no holder position
        {48, 5, 0, 10, -1},   // mat type 5 clears it
    };
    for (const Case &c : cases) {
        CFAR far(c.model, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, c.matType);
        Attach(far, p);
        far.SetFilmType(c.given);
        far.m_dwMountFlag = c.mount;
        EXPECT_EQ(far.GetFilmType(), c.code) << "model " << c.model;
        EXPECT_EQ(far.m_lFilmCode, c.matType == 5 ? -1 : c.code);
    }
}

// Height 0 has no bottom row, and width 0 has one without pixels. Neither may be read, and the
// answer is the same as for a row without bright red.
TEST(FilmCode, PreviewWithoutRowsIsPosition11) {
    for (auto [w, h] : {std::pair{50L, 0L}, std::pair{0L, 20L}, std::pair{0L, 0L}}) {
        FilmPreview p(w, h, 100, kOrderRGB, 0);
        CFAR far(48, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
        Attach(far, p);
        EXPECT_EQ(far.GetFilmType(), 11) << w << "x" << h;
    }
}

// The height limit lies between 39.03 and 40.98 mm, and a frame is turned by 270 only if it is
// below the limit, taller than wide and not mounted. Each of the last three cases breaks one of
// these conditions.
TEST(FrameRotation, FramesWithoutAHolderRotationByHeight) {
    // A failed load: holder 1 has no rotation, so the frame decides. At
    // 300 dpi 39 mm are 461 pixels (39.03 mm back), 41 mm 484 (40.98 mm).
    g_LastHrdFileError = 1;
    struct Case {
        long width, height;
        uint32_t mount;
        long rotation;
    } const cases[] = {
        {354, 461, 0, 270},
        {354, 484, 0, 0},
        {461, 461, 0, 0},  // not taller than wide
        {354, 461, 1, 0},  // mounted slides are never turned this way
    };
    for (const Case &c : cases) {
        FilmPreview p(10, 10, 300, kOrderRGB, 0);
        CFAR far(149, IPC_HOLDER_REFLECTIVE, IPC_FILMSIZE_NONE, 0);
        Attach(far, p);
        far.m_dwMountFlag = c.mount;
        LOCATION_DATA frame{};
        // Only the lRect sizes are filled in; lWidth and lHeight stay 0, so the rotation has to
        // come from the former.
        frame.lRectWidth = c.width;
        frame.lRectHeight = c.height;
        long out = -9;
        EXPECT_EQ(far.GetImgRotation(&out, 149, &frame), c.rotation) << c.width << "x" << c.height;
        EXPECT_EQ(out, c.rotation);
    }
    CFAR far(149, IPC_HOLDER_REFLECTIVE, IPC_FILMSIZE_NONE, 0);
    long out = -9;
    // Without a frame there are no sizes to judge by, and the rotation is 0.
    EXPECT_EQ(far.GetImgRotation(&out, 149, nullptr), 0);
}

// With failed data, 120 film of size 3 gives 270 + 270 + 90 = 630, and 630 mod 360 = 270. With
// valid data, size 2 gives 90 + 90 + 90 = 270.
TEST(FrameRotation, HolderRotationsAndThe120FilmOffset) {
    struct Case {
        int32_t loadState;
        IPC_HolderId holder;
        IPC_FilmSize size;
        uint32_t mount;
        long rotation;
    } const cases[] = {
        // Without valid hardware data: strips 270, mounts 90, 4x5 0.
        {1, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0, 270},
        {1, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0, 270},  // taken as strips
        {1, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 1, 90},   // taken as mounts
        {1, IPC_HOLDER_4X5_INCH, IPC_FILMSIZE_NONE, 0, 0},
        // 120 film: (offset + 270 + 90) mod 360, offset 0 for sizes 1
        // and 2, 270 for 3 to 5, 0 for any other size.
        {1, IPC_HOLDER_120_FILM, IPC_FILMSIZE_120_1, 0, 0},
        {1, IPC_HOLDER_120_FILM, IPC_FILMSIZE_120_3, 0, 270},
        {1, IPC_HOLDER_120_FILM, IPC_FILMSIZE_NONE, 0, 0},
        {1, IPC_HOLDER_120_FILM, IPC_FILMSIZE_STRIP_OR_MOUNT, 0, 0},
        // Valid data: the medium-format block's rotation 90 and the film
        // size's entry 180 give (180 + 90 + 90) mod 360 = 0; size 2's
        // entry 90 gives 270.
        {0, IPC_HOLDER_120_FILM, IPC_FILMSIZE_120_1, 0, 0},
        {0, IPC_HOLDER_120_FILM, IPC_FILMSIZE_120_2, 0, 270},
        {0, IPC_HOLDER_SLIDE_MOUNT, IPC_FILMSIZE_NONE, 0, 180},
    };
    // Clears what earlier tests left in the global, such as the reverse-order flag, so that
    // entries not set below are 0.
    std::memset(&g_DTRInfo, 0, sizeof g_DTRInfo);
    g_DTRInfo.BrownieHolder.lRotation = 90;
    g_DTRInfo.MountHolder.lRotation = 180;
    // The table counts from 0 while the film sizes count from 1: entry 0 belongs to size 1 and
    // entry 1 to size 2.
    g_DTRInfo.lFilmSizeRotation[0] = 180;
    g_DTRInfo.lFilmSizeRotation[1] = 90;
    for (const Case &c : cases) {
        // The data stays filled in when the load state is 1, so those rows also show that it is
        // ignored: the mounts get 90, not the 180 stored above.
        g_LastHrdFileError = c.loadState;
        CFAR far(149, c.holder, c.size, 0);
        far.m_dwMountFlag = c.mount;
        LOCATION_DATA frame{};
        frame.lRectWidth = 100;
        frame.lRectHeight = 300;
        long out = -9;
        EXPECT_EQ(far.GetImgRotation(&out, 149, &frame), c.rotation)
            << "state " << c.loadState << " holder " << c.holder << " size " << c.size;
    }
}

TEST(FilmResults, MirroringHelpers) {
    CFAR far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0);
    long top = 10, bottom = 20, left = 3, right = 9;
    // Mirrors both axes within a height of 100 and a width of 50. The edges swap roles to keep top
    // below bottom in value: top = 100 - 20 = 80, bottom = 100 - 10 = 90, left = 50 - 9 = 41,
    // right = 50 - 3 = 47.
    far.ReverseSqueaPosition(100, 50, &top, &bottom, &left, &right);
    EXPECT_EQ(top, 80);
    EXPECT_EQ(bottom, 90);
    EXPECT_EQ(left, 41);
    EXPECT_EQ(right, 47);

    FilmPreview p(200, 100, 100, kOrderRGB, 0);
    Attach(far, p);
    far.m_pStripList = static_cast<LOCATION_DATA *>(std::calloc(1, sizeof(LOCATION_DATA)));
    far.m_lStripCount = 1;
    far.m_pStripList[0].lTop = 10;
    far.m_pStripList[0].lHeight = 30;
    far.m_pStripList[0].lLeft = 20;
    far.m_pStripList[0].lWidth = 50;
    // A window is stored as origin and size, so its new origin is the preview size less the old
    // origin and the extent: top 100 - 10 - 30 = 60, left 200 - 20 - 50 = 130. The preview must be
    // attached first to supply 200 x 100.
    far.ReverseWindowPosition(0);
    // Index 1 equals the count, so touching it would run past the one-element block.
    far.ReverseWindowPosition(1);  // no such window: nothing happens
    EXPECT_EQ(far.m_pStripList[0].lTop, 60);
    EXPECT_EQ(far.m_pStripList[0].lLeft, 130);
}

}  // namespace
