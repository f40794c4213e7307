// The whole strip analysis on drawn 300 dpi strip holders: windows with
// film strips lying along x and along y, negative and positive film. The
// holder tips lie one column inside the window's ends and one row inside
// its edges; a frame found by the single-frame rule is its picture with the
// film-base column next to it at each end.
//
// Pieces expected to hold two frames or more go to the several-frames
// stage (tested on its own with its drawn strips): here a clean six-frame
// strip is checked as one piece that yields six frames.

#include <gtest/gtest.h>

#include <vector>

#include "StripFixtures.h"

namespace {

struct Film {
    FilmKind kind;
    Rgb base, picture;
    long level;  // film-base level: base shade 125 - 25, or 30 + 12
    int list;
};
const Film kNegative{FILM_KIND_COLOUR_NEGATIVE, kNegaBase, kNegaPicture, 100, 0};
const Film kPositive{FILM_KIND_POSITIVE, kPosiBase, kPosiPicture, 42, 1};

StripWindow Window(long along, bool vertical, long top = 50) { return {60, top, along, kAcross, vertical}; }

// The frame of a picture drawn at column c0 of a window.
LOCATION_DATA FrameOf(const StripWindow &w, long c0) {
    return w.Rect(c0 - 1, kPictureTop, c0 + kPictureAlong + 1, kPictureTop + kPictureRows);
}

// The piece between the holder tips of film from column c0 to c1 - 1 that
// reaches the window's end at either side (or is cut by light there).
LOCATION_DATA PieceOf(const StripWindow &w, long c0, long c1) { return w.Rect(c0, 1, c1, kAcross - 1); }

void ExpectRects(const LOCATION_DATA *got, long n, const std::vector<LOCATION_DATA> &want, const char *what) {
    ASSERT_EQ(n, static_cast<long>(want.size())) << what;
    for (long i = 0; i < n; ++i) {
        EXPECT_TRUE(SameRect(got[i], want[i])) << what << " " << i << ": " << Describe(got[i]) << ", drawn "
                                              << Describe(want[i]);
        // Pieces keep all-ones in the words stage 1 does not set; frames are upright.
        if (std::string(what) != "piece" && std::string(what) != "pieces") {
            EXPECT_EQ(got[i].dAngle, 0.0) << what;
        }
    }
}

class StripRun : public testing::TestWithParam<std::tuple<bool, bool>> {
protected:
    void SetUp() override { UseDefaultThresholds(); }
    bool vertical() const { return std::get<0>(GetParam()); }
    const Film &film() const { return std::get<1>(GetParam()) ? kPositive : kNegative; }
};

TEST_P(StripRun, CleanSixFrameStripIsOnePiece) {
    const StripWindow w = Window(2740, vertical());
    FilmPreview p = HolderPreview({w});
    w.Film(p, 0, w.along, film().base);
    for (long k = 0; k < 6; ++k) w.Picture(p, 22 + k * 449, film().picture);
    StripCfar s;
    s.Start(p, film().kind, {w});
    // Six frames expected in the piece, and found by the several-frames stage.
    EXPECT_EQ(s.far.AnalysisStripFilm(), FAR_SUCCESS);
    ExpectRects(s.far.m_pStripPieceList, s.far.m_lStripPieceCount, {PieceOf(w, 1, w.along - 1)}, "piece");
    EXPECT_EQ(s.far.m_dwOrientationFlag, vertical() ? 1u : 0u);
    const double pixels[6] = {402, 425, 449, 12, 24, 35};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.far.m_dFrameSepSizes[i], pixels[i]) << i;
    EXPECT_EQ(s.far.GetImageNumber(film().list), 6);
    EXPECT_EQ(s.far.GetImageNumber(1 - film().list), 0);
    long n = 0;
    ASSERT_EQ(s.far.GetExpectFrameNumber(6, vertical() ? s.far.m_pStripPieceList[0].lHeight
                                                       : s.far.m_pStripPieceList[0].lWidth,
                                         &n),
              FAR_SUCCESS);
    EXPECT_EQ(n, 6);
}

TEST_P(StripRun, LightGapGivesTwoPiecesOfOneFrameEach) {
    const StripWindow w = Window(1100, vertical());
    FilmPreview p = HolderPreview({w});
    w.Film(p, 0, 480, film().base);
    w.Film(p, 620, 1100, film().base);
    w.Picture(p, 22, film().picture);
    w.Picture(p, 642, film().picture);
    StripCfar s;
    s.Start(p, film().kind, {w});
    ASSERT_EQ(s.far.AnalysisStripFilm(), FAR_SUCCESS);
    ExpectRects(s.far.m_pStripPieceList, s.far.m_lStripPieceCount, {PieceOf(w, 1, 480), PieceOf(w, 620, 1099)},
                "pieces");
    ExpectRects(s.far.GetLocationDataPointer(film().list), s.far.GetImageNumber(film().list),
                {FrameOf(w, 22), FrameOf(w, 642)}, "frames");
    EXPECT_EQ(s.far.GetImageNumber(1 - film().list), 0);
    EXPECT_EQ(s.far.m_sLevelThreshold, film().level);
}

TEST_P(StripRun, LightAtTheStripEndsIsTrimmed) {
    const StripWindow w = Window(550, vertical());
    FilmPreview p = HolderPreview({w});
    w.Film(p, 40, 520, film().base);
    w.Picture(p, 62, film().picture);
    StripCfar s;
    s.Start(p, film().kind, {w});
    ASSERT_EQ(s.far.AnalysisStripFilm(), FAR_SUCCESS);
    ExpectRects(s.far.m_pStripPieceList, s.far.m_lStripPieceCount, {PieceOf(w, 40, 520)}, "piece");
    ExpectRects(s.far.GetLocationDataPointer(film().list), s.far.GetImageNumber(film().list), {FrameOf(w, 62)},
                "frame");
}

TEST_P(StripRun, PieceShorterThanAFrameIsOneFrameDownToTenMillimetres) {
    struct Case {
        long filmEnd;  // the first piece is film from column 0 up to here
        bool kept;
    } const cases[] = {{300, true}, {100, false}};
    for (const Case &c : cases) {
        const StripWindow w = Window(1100, vertical());
        FilmPreview p = HolderPreview({w});
        w.Film(p, 0, c.filmEnd, film().base);
        w.Film(p, 500, 980, film().base);
        w.Picture(p, 522, film().picture);
        StripCfar s;
        s.Start(p, film().kind, {w});
        ASSERT_EQ(s.far.AnalysisStripFilm(), FAR_SUCCESS) << c.filmEnd;
        // The first piece runs from the tip at column 1: 299 columns (at
        // least px(10 mm) = 118, below Fmin 402) or 99.
        const LOCATION_DATA first = PieceOf(w, 1, c.filmEnd);
        ExpectRects(s.far.m_pStripPieceList, s.far.m_lStripPieceCount, {first, PieceOf(w, 500, 980)}, "pieces");
        std::vector<LOCATION_DATA> frames;
        if (c.kept) frames.push_back(first);
        frames.push_back(FrameOf(w, 522));
        ExpectRects(s.far.GetLocationDataPointer(film().list), s.far.GetImageNumber(film().list), frames,
                    c.kept ? "short piece kept" : "piece below 10 mm");
    }
}

TEST_P(StripRun, CapacityOfOneAnalysesALongPieceAsOneFrame) {
    // 700 columns hold one frame (2F + S = 874), yet the 698-column piece
    // would be expected to hold two (496 or more).
    const StripWindow w = Window(700, vertical());
    FilmPreview p = HolderPreview({w});
    w.Film(p, 0, 700, film().base);
    w.Picture(p, 22, film().picture);
    StripCfar s;
    s.Start(p, film().kind, {w});
    ASSERT_EQ(s.far.AnalysisStripFilm(), FAR_SUCCESS);
    // No edge in the end zone of the right end: the frame runs to the
    // piece's last column.
    ExpectRects(s.far.GetLocationDataPointer(film().list), s.far.GetImageNumber(film().list),
                {w.Rect(21, kPictureTop, 699, kPictureTop + kPictureRows)}, "frame");
}

TEST_P(StripRun, WindowsInOrder) {
    // Side by side across the strips: one row of windows below the other,
    // or one column beside the other.
    const StripWindow a = Window(520, vertical(), 50);
    const StripWindow second = vertical() ? StripWindow{a.left + 450, a.top, 520, kAcross, true}
                                          : Window(520, false, 450);
    FilmPreview p = HolderPreview({a, second});
    for (const StripWindow *w : {&a, &second}) {
        w->Film(p, 0, 520, film().base);
        w->Picture(p, 40, film().picture);
    }
    StripCfar s;
    s.Start(p, film().kind, {a, second});
    ASSERT_EQ(s.far.AnalysisStripFilm(), FAR_SUCCESS);
    ExpectRects(s.far.GetLocationDataPointer(film().list), s.far.GetImageNumber(film().list),
                {FrameOf(a, 40), FrameOf(second, 40)}, "frames");
}

INSTANTIATE_TEST_SUITE_P(AlongAndAcross, StripRun, testing::Combine(testing::Bool(), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<bool, bool>> &i) {
                             return std::string(std::get<0>(i.param) ? "Vertical" : "Horizontal") +
                                    (std::get<1>(i.param) ? "Positive" : "Negative");
                         });

TEST(StripRunOrders, EveryPixelOrderAndPaddedRows) {
    UseDefaultThresholds();
    for (uint16_t order : kAllOrders) {
        for (long padding : {0L, 1L, 7L}) {
            const StripWindow w = Window(1100, order == kOrderBGR);
            FilmPreview p = HolderPreview({w}, order, padding);
            w.Film(p, 0, 480, kNegaBase);
            w.Film(p, 620, 1100, kNegaBase);
            w.Picture(p, 22, kNegaPicture);
            w.Picture(p, 642, kNegaPicture);
            StripCfar s;
            s.Start(p, FILM_KIND_COLOUR_NEGATIVE, {w});
            ASSERT_EQ(s.far.AnalysisStripFilm(), FAR_SUCCESS) << order << " +" << padding;
            ExpectRects(s.far.GetLocationDataPointer(0), s.far.GetImageNumber(0), {FrameOf(w, 22), FrameOf(w, 642)},
                        "frames");
        }
    }
}

TEST(StripRunRefusals, WhatEndsTheRunBeforeAnyPiece) {
    UseDefaultThresholds();
    const StripWindow w = Window(550, false);
    FilmPreview p = HolderPreview({w});
    w.Film(p, 0, 550, kNegaBase);
    w.Picture(p, 22, kNegaPicture);

    StripCfar empty;
    empty.Start(p, FILM_KIND_COLOUR_NEGATIVE, {});
    LOCATION_DATA *kept = static_cast<LOCATION_DATA *>(std::calloc(1, sizeof(LOCATION_DATA)));
    empty.far.m_pStripPieceList = kept;
    empty.far.m_lStripPieceCount = 1;
    EXPECT_EQ(empty.far.AnalysisStripFilm(), FAR_NOT_FOUND);
    EXPECT_EQ(empty.far.m_pStripPieceList, kept) << "the pieces of an earlier run stay";
    EXPECT_EQ(empty.far.m_lStripPieceCount, 1);

    StripCfar noList;
    noList.Start(p, FILM_KIND_COLOUR_NEGATIVE, {w});
    std::free(noList.far.m_pStripList);
    noList.far.m_pStripList = nullptr;
    EXPECT_EQ(noList.far.AnalysisStripFilm(), FAR_NO_MEMORY);

    struct Case {
        const char *what;
        IPC_HolderId holder;
        IPC_FilmSize size;
        long along;
        FAR_RESULT result;
    } const cases[] = {
        {"first window no longer than a frame", IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 425, FAR_BAD_PARAMETER},
        {"medium-format holder", IPC_HOLDER_120_FILM, IPC_FILMSIZE_120_1, 550, FAR_BAD_PARAMETER},
        {"medium-format size", IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_120_1, 550, FAR_BAD_PARAMETER},
        {"holder not recognised", IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 550, FAR_BAD_PARAMETER},
        {"strip holder", IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_STRIP_OR_MOUNT, 550, FAR_SUCCESS},
    };
    for (const Case &c : cases) {
        StripCfar s(149, c.holder, c.size);
        s.Start(p, FILM_KIND_COLOUR_NEGATIVE, {Window(c.along, false)});
        EXPECT_EQ(s.far.AnalysisStripFilm(), c.result) << c.what;
    }
}

}  // namespace
