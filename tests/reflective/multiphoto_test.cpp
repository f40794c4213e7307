// multiphoto_test.cpp - the multi-photo mode on drawn previews: one light
// photo on the dark glass, against the top or the bottom edge, found and
// snapped to a standard size, typed as photo or other, framed for
// auto-location; through the detector, IPC_DoAutoLocation2 in mode 2 and
// the count and image queries with option 2; and a sweep of degenerate and
// hostile previews.
//
// All drawings are at 50 dpi, where mm(x) = (long)(x * 50 / 25.4 + 0.5):
// mm(1) 2, mm(2) 4, mm(3) 6, mm(5) 10, mm(10) 20, mm(54) 106, mm(69) 136,
// mm(86) 169, mm(99) 195, mm(100) 197, mm(102) 201, mm(104) 205,
// mm(105) 207, mm(137) 270, mm(145) 285, mm(148) 291, mm(150) 295,
// mm(152) 299, mm(155) 305. The glass is 425 x 585 pixels (216 x 297 mm)
// unless a case says otherwise; its middle column is 425 / 2 = 212.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "IpcExports.h"
#include "PreviewKit.h"
#include "Reflective.h"

namespace {

using kvtest::Preview;
using kvtest::Rgb;

constexpr long kDpi = 50;
constexpr Rgb kDark{20, 20, 20}, kLight{200, 200, 200};

Preview Glass(long w = 425, long h = 585, uint16_t order = 0, long padding = 0) {
    return Preview(w, h, kDpi, order, padding, kDark);
}

// The detector as IPC_DoAutoLocation2 builds it for mode 2.
struct MpfDetector {
    explicit MpfDetector(Preview &p, long model = 13, long mode = 2)
        : data(p.Detect()), detect(&data, Zones(), model, mode, &bands) {}
    static TIP_THRE Zones() {
        TIP_THRE z{};
        z.top = z.bottom = z.left = z.right = {25.0, 160, {}};
        return z;
    }
    DETECT_DATA data;
    TIP_THRE bands{{3.0, 0, {}}, {3.0, 0, {}}, {3.0, 0, {}}, {3.0, 0, {}}};
    CImgDetect detect;
};

struct Box {
    long top, left, width, height;
};

// The frame auto-location reports for a stored photo: 2 rows off its far
// end, 2 columns off each side.
MYRECT Frame(const Box &b) {
    return MYRECT{b.top, b.top + b.height - 3, b.left + 2, b.left + b.width - 3};
}

void ExpectBox(const LOCATION_DATA &l, const Box &b, const std::string &name) {
    EXPECT_EQ(l.lTop, b.top) << name;
    EXPECT_EQ(l.lLeft, b.left) << name;
    EXPECT_EQ(l.lWidth, b.width) << name;
    EXPECT_EQ(l.lHeight, b.height) << name;
    EXPECT_EQ(l.lRectWidth, b.width) << name;
    EXPECT_EQ(l.lRectHeight, b.height) << name;
    EXPECT_EQ(l.dAngle, 0.0) << name;
    EXPECT_EQ(l.lOffsetX, 0) << name;
    EXPECT_EQ(l.lOffsetY, 0) << name;
}

void ExpectRect(const MYRECT &r, const MYRECT &want, const std::string &name) {
    EXPECT_EQ(r.lTop, want.lTop) << name;
    EXPECT_EQ(r.lBottom, want.lBottom) << name;
    EXPECT_EQ(r.lLeft, want.lLeft) << name;
    EXPECT_EQ(r.lRight, want.lRight) << name;
}

// A 300-row print whose 10-column side borders are light only in every
// fifth pair of rows: its sides are soft steps (60 light pixels a column
// beside 300), so neither is a clear edge, and its light core measures
// width - 20 columns.
void SoftSidedPrint(Preview &p, long left, long width) {
    p.FillRect(left + 10, 0, width - 20, 300, kLight);
    for (long y = 0; y < 300; ++y)
        if (y % 10 < 2) {
            p.FillRect(left, y, 10, 1, kLight);
            p.FillRect(left + width - 10, y, 10, 1, kLight);
        }
}

// A 100 mm wide print (197 columns) fully light for 120 mm (236 rows),
// then 10 rows in which only every fifth column is light: its bottom is no
// clear step (40 light pixels a row remain under the edge).
void PrintWithFadingBottom(Preview &p) {
    p.FillRect(114, 0, 197, 236, kLight);
    for (long y = 236; y < 246; ++y)
        for (long k = 0; k < 40; ++k) p.Set(114 + 5 * k, y, kLight);
}

struct Layout {
    const char *name;
    long w, h;
    long model;
    long orientation;
    void (*draw)(Preview &);
    Box want;
    IPCError result;  // of GetImageLocation and of the frame
};

// Worked out from the profiles of each drawing (see the notes per case).
const Layout kLayouts[] = {
    // Bottom at row 299 (the largest drop beyond 270), top 0, sides 112
    // and 311 clear steps: the drawn size stands. 300 rows is more than
    // mm(152), so the 1 mm trim of 150 to 152 mm does not apply.
    {"4x6 inch print centred against the top edge", 425, 585, 13, 1,
     [](Preview &p) { p.FillRect(112, 0, 200, 300, kLight); }, {0, 112, 200, 300}, IPC_SUCCESS},
    // 299 rows lies within mm(150)..mm(152): the bottom moves up mm(1).
    {"102 x 152 mm print loses 1 mm of height", 425, 585, 13, 1,
     [](Preview &p) { p.FillRect(112, 0, 201, 299, kLight); }, {0, 112, 201, 297}, IPC_SUCCESS},
    // Measured 122..301 with both sides soft: the height (300, within
    // 3 mm of 150 and of 152) picks 102 mm, last of the candidates; 180
    // columns is less than mm(99), so the width becomes mm(102) centred:
    // (425 - 201) / 2 = 112 to 425 - 112 - 1 = 312.
    {"soft-sided 4x6 print snaps to 102 mm wide", 425, 585, 13, 1, [](Preview &p) { SoftSidedPrint(p, 112, 200); },
     {0, 112, 201, 300}, IPC_SUCCESS},
    // The same on a glass of 190 columns: 102 mm centred is columns
    // (190 - 201) / 2 = -5 to 194, cut to the glass and reported adjusted.
    {"soft-sided print on a glass narrower than 102 mm", 190, 585, 13, 1,
     [](Preview &p) { SoftSidedPrint(p, 0, 190); }, {0, 0, 190, 300}, IPC_LOCATION_ADJUSTED},
    {"54 x 86 mm card", 425, 585, 13, 1, [](Preview &p) { p.FillRect(159, 0, 106, 169, kLight); },
     {0, 159, 106, 169}, IPC_SUCCESS},
    // Bottom 235 with 40 light pixels under it (at least a tenth of the
    // peak 197): not clear. Sides clear, 197 wide: both 100 mm sizes and
    // 102 mm match, so a height under mm(145) becomes mm(148) = 291.
    {"100 mm print with a fading bottom gets 148 mm", 425, 585, 13, 1, PrintWithFadingBottom, {0, 114, 197, 291},
     IPC_SUCCESS},
    // 2500 light pixels are fewer than 0.3 x 106 x 169.
    {"light area smaller than 30 % of a card", 425, 585, 13, 1,
     [](Preview &p) { p.FillRect(187, 0, 50, 50, kLight); }, {0, 187, 50, 50}, IPC_LOCATION_ADJUSTED},
    // No bottom: the default 102 mm width centred, the far edge at
    // mm(152) - 1 = 298; the top edge ends the dark run of mm(3) rows and
    // follows it to the last row it searches, mm(5) - 1 = 9.
    {"nothing light gives the default photo", 425, 585, 13, 1, [](Preview &) {}, {9, 112, 201, 290},
     IPC_LOCATION_ADJUSTED},
    // Left edge 0, no right edge right of the middle (213): far from
    // symmetric, so the right is mirrored to 423; 423 columns is wider than
    // mm(105), which gives the default frame, then the 1 mm trim.
    {"print pushed against the side gets the centred default frame", 425, 585, 13, 1,
     [](Preview &p) { p.FillRect(0, 0, 200, 300, kLight); }, {0, 112, 201, 297}, IPC_SUCCESS},
    // Orientation 0 counts rows from the bottom: the same profiles as
    // against the top, then rows 0..168 and 0..299 turn into 416..584 and
    // 285..584.
    {"card against the bottom edge", 425, 585, 13, 0, [](Preview &p) { p.FillRect(159, 416, 106, 169, kLight); },
     {416, 159, 106, 169}, IPC_SUCCESS},
    {"4x6 inch print against the bottom edge", 425, 585, 13, 0,
     [](Preview &p) { p.FillRect(112, 285, 200, 300, kLight); }, {285, 112, 200, 300}, IPC_SUCCESS},
    {"nothing light in orientation 0", 425, 585, 13, 0, [](Preview &) {}, {584 - 298, 112, 201, 290},
     IPC_LOCATION_ADJUSTED},
    {"card at the top looked for at the bottom", 425, 585, 13, 0,
     [](Preview &p) { p.FillRect(159, 0, 106, 169, kLight); }, {584 - 298, 112, 201, 290}, IPC_LOCATION_ADJUSTED},
    // Model 82's margins are -1 on every side.
    {"model 82 shrinks the card by 1 pixel a side", 425, 585, 82, 1,
     [](Preview &p) { p.FillRect(159, 0, 106, 169, kLight); }, {1, 160, 104, 167}, IPC_SUCCESS},
    {"model 82 at the bottom edge", 425, 585, 82, 0, [](Preview &p) { p.FillRect(159, 416, 106, 169, kLight); },
     {417, 160, 104, 167}, IPC_SUCCESS},
    // 200 rows is shorter than 137 mm: the walk for the bottom starts at
    // the last row instead of row 270.
    {"card on a preview shorter than 137 mm", 425, 200, 13, 1,
     [](Preview &p) { p.FillRect(159, 0, 106, 169, kLight); }, {0, 159, 106, 169}, IPC_SUCCESS},
    // The default photo (columns -25..174, rows 9..298) is cut to the
    // 150 x 200 preview.
    {"default photo on a preview smaller than it", 150, 200, 13, 1, [](Preview &) {}, {9, 0, 150, 191},
     IPC_LOCATION_ADJUSTED},
};

TEST(MultiPhoto, PhotoFoundAndSizedInEveryPixelOrder) {
    for (const Layout &c : kLayouts)
        for (uint16_t order : {0, 1, 2})
            for (long padding : {0L, 3L}) {
                const std::string name =
                    std::string(c.name) + " order " + std::to_string(order) + " pad " + std::to_string(padding);
                Preview p = Glass(c.w, c.h, order, padding);
                c.draw(p);
                MpfDetector d(p, c.model);
                ASSERT_EQ(d.detect.AnalysMPF(c.orientation), IPC_SUCCESS) << name;
                ASSERT_EQ(d.detect.LocationCount(), 2) << name;
                LOCATION_DATA out{};
                out.lLabel = 77;
                out.lReserved = 88;
                EXPECT_EQ(d.detect.GetImageLocation(1, &out), c.result) << name;
                ExpectBox(out, c.want, name);
                EXPECT_EQ(out.lLabel, 77) << name;
                EXPECT_EQ(out.lReserved, 88) << name;

                MpfDetector framed(p, c.model);
                MYRECT r{-1, -1, -1, -1};
                EXPECT_EQ(framed.detect.DoMPFLocation(&r, c.orientation), c.result) << name;
                ExpectRect(r, Frame(c.want), name);
            }
}

// The same layouts through the single-shot export: its detector is made
// with the caller's mode, and mode 2 answers the multi-photo frame.
TEST(MultiPhoto, AutoLocationExportInModeTwo) {
    for (const Layout &c : kLayouts) {
        Preview p = Glass(c.w, c.h);
        c.draw(p);
        DETECT_DATA data = p.Detect();
        MYRECT r{0, c.h - 1, 0, c.w - 1};
        DPOSITION window{0, 0, 1, 1};
        EXPECT_EQ(IPC_DoAutoLocation2(&data, &r, c.orientation, &window, 2, 0, 0, static_cast<unsigned long>(c.model)),
                  c.result)
            << c.name;
        ExpectRect(r, Frame(c.want), c.name);
    }
    // Outside mode 2 the frame never reports the default size as adjusted.
    Preview blank = Glass();
    MpfDetector d(blank, 13, 0);
    MYRECT r{};
    EXPECT_EQ(d.detect.DoMPFLocation(&r, 1), IPC_SUCCESS);
    ExpectRect(r, Frame({9, 112, 201, 290}), "mode 0");
}

// Light pixels: grey 50 and up in the rows nearer than 137 mm (270 rows)
// to the photo's edge of the glass, 60 and up beyond.
TEST(MultiPhoto, LightLevelStepsUpAt137Millimetres) {
    Preview p = Glass(30, 585);
    p.FillRect(0, 0, 10, 585, {45, 45, 45});
    p.FillRect(10, 0, 10, 585, {55, 55, 55});
    p.FillRect(20, 0, 10, 585, {65, 65, 65});
    struct Case {
        long orientation, row;
        int grey45, grey55, grey65;
    };
    const Case cases[] = {
        {1, 0, 0, 1, 1},   {1, 269, 0, 1, 1}, {1, 270, 0, 0, 1}, {1, 584, 0, 0, 1},
        {0, 584, 0, 1, 1}, {0, 315, 0, 1, 1}, {0, 314, 0, 0, 1}, {0, 0, 0, 0, 1},
    };
    for (const Case &c : cases) {
        MpfDetector d(p);
        ASSERT_EQ(d.detect.TransGrayData(), IPC_SUCCESS);
        ASSERT_EQ(d.detect.MakeMPFData(c.orientation), IPC_SUCCESS);
        EXPECT_EQ(d.detect.m_lMPFLongSide, 270);
        const long *light = d.detect.m_plabData + c.row * 30;
        const std::string name = "orientation " + std::to_string(c.orientation) + " row " + std::to_string(c.row);
        EXPECT_EQ(light[5], c.grey45) << name;
        EXPECT_EQ(light[15], c.grey55) << name;
        EXPECT_EQ(light[25], c.grey65) << name;
    }
    MpfDetector none(p);
    EXPECT_EQ(none.detect.MakeMPFData(1), IPC_NO_MEMORY) << "no grey image yet";
}

// The size rules on measured edges (top, bottom, left, right; inclusive),
// on the 425 x 585 glass unless the height says otherwise.
TEST(MultiPhoto, MeasuredSizesSnapToStandardSizes) {
    struct Case {
        const char *name;
        long h;
        short kind;
        long in[4], out[4];
        short result;
    };
    const Case cases[] = {
        // 197 wide matches 100 mm (191..203) twice and 102 mm (195..207);
        // 140 mm (276 rows) is under mm(145).
        {"100 x 140 mm becomes 148 mm tall", 585, 0, {0, 275, 114, 310}, {0, 290, 114, 310}, 1},
        {"148 mm cut at the preview's last row", 250, 0, {0, 150, 114, 310}, {0, 249, 114, 310}, 0},
        {"100 x 146 mm is kept", 585, 0, {0, 286, 114, 310}, {0, 286, 114, 310}, 1},
        // 106 wide matches both card sizes (100..112, 102..114); 157 rows
        // is under mm(83) = 163.
        {"card 54 x 80 mm becomes 86 mm tall", 585, 0, {0, 156, 159, 264}, {0, 168, 159, 264}, 1},
        {"card 54 x 84 mm is kept", 585, 0, {0, 165, 159, 264}, {0, 165, 159, 264}, 1},
        // The other side of the last card size (55 x 91) ends at
        // mm(94) = 185.
        {"taller than any card", 585, 0, {0, 200, 159, 264}, {0, 200, 159, 264}, 0},
        // 175 wide matches 89 mm only: the height becomes mm(127) = 250.
        {"89 mm wide becomes 127 mm tall", 585, 0, {0, 196, 125, 299}, {0, 249, 125, 299}, 1},
        {"width matching no size", 585, 0, {0, 299, 100, 160}, {0, 299, 100, 160}, 0},
        // 300 rows matches 150 and 152 mm; the last (102 x 152) decides.
        {"152 mm tall takes 102 mm centred", 585, 1, {0, 299, 130, 300}, {0, 299, 112, 312}, 1},
        {"152 mm tall and 198 wide is kept", 585, 1, {0, 299, 113, 310}, {0, 299, 113, 310}, 1},
        // 250 rows matches 127 mm; 89 mm + 3 is mm(92) = 181 columns.
        {"127 mm tall but too wide for 89 mm", 585, 1, {0, 249, 110, 300}, {0, 249, 110, 300}, 0},
        {"height matching no size", 585, 1, {0, 199, 159, 264}, {0, 199, 159, 264}, 0},
        // mm(155) rows or mm(105) columns or more: the default photo.
        {"too tall for any photo", 585, 0, {3, 308, 150, 250}, {3, 301, 112, 312}, 1},
        {"too wide for any photo", 585, 1, {0, 100, 50, 257}, {0, 298, 112, 312}, 1},
    };
    for (const Case &c : cases) {
        Preview p = Glass(425, c.h);
        MpfDetector d(p);
        long t = c.in[0], b = c.in[1], l = c.in[2], r = c.in[3];
        EXPECT_EQ(d.detect.ReviseMPFSize(&t, &b, &l, &r, c.kind), c.result) << c.name;
        EXPECT_EQ(t, c.out[0]) << c.name;
        EXPECT_EQ(b, c.out[1]) << c.name;
        EXPECT_EQ(l, c.out[2]) << c.name;
        EXPECT_EQ(r, c.out[3]) << c.name;
    }
}

// Whether an edge is a clear step of its profile. Column profiles of a
// 425-column preview with a peak of 300: a tenth is 30, 0.3 of it 90, and
// a second object beside the edge counts from 0.2 x mm(86) = 33.8 up.
TEST(MultiPhoto, EdgeCertaintyFromTheProfile) {
    struct Case {
        const char *name;
        std::vector<std::pair<long, long>> runs;  // (first column, value) up to the next run
        long edge, limit;                          // limit 0 left edge, 425 right edge, 585 bottom
        short result;
        long movedTo;
    };
    const Case cases[] = {
        {"clean left step", {{0, 0}, {100, 300}, {300, 0}}, 100, 0, 1, 100},
        {"left step with a small object outside", {{0, 0}, {40, 50}, {45, 0}, {100, 300}, {300, 0}}, 100, 0, 0, 100},
        {"left step with a strong object outside: the edge moves out to it",
         {{0, 0}, {40, 100}, {45, 0}, {100, 300}, {300, 0}}, 100, 0, 1, 40},
        {"left step whose outside stays above a tenth", {{0, 40}, {100, 300}, {300, 40}}, 100, 0, 0, 100},
        {"soft left step (no more than 90 within 2 mm of it)",
         {{0, 0}, {100, 30}, {102, 60}, {104, 90}, {106, 150}, {108, 300}, {300, 0}}, 100, 0, 0, 100},
        {"clean right step", {{0, 0}, {100, 300}, {301, 0}}, 300, 425, 1, 300},
        {"right step with a small object outside", {{0, 0}, {100, 300}, {301, 0}, {350, 50}, {355, 0}}, 300, 425, 0,
         300},
        {"bottom edge of a long photo: light before it is enough", {{0, 300}, {300, 100}}, 299, 585, 1, 299},
        {"bottom edge far dimmer than the brightest row", {{0, 20}, {300, 300}, {301, 20}}, 200, 585, 0, 200},
    };
    for (const Case &c : cases) {
        const long n = c.limit == 585 ? 585 : 425;
        std::vector<long> profile(static_cast<size_t>(n), 0);
        for (size_t k = 0; k < c.runs.size(); ++k) {
            const long end = k + 1 < c.runs.size() ? c.runs[k + 1].first : n;
            for (long i = c.runs[k].first; i < end && i < n; ++i) profile[static_cast<size_t>(i)] = c.runs[k].second;
        }
        Preview p = Glass(425, 585);
        MpfDetector d(p);
        long edge = c.edge;
        EXPECT_EQ(d.detect.CertainMPFSize(&edge, profile.data(), n, c.limit), c.result) << c.name;
        EXPECT_EQ(edge, c.movedTo) << c.name;
    }
}

// Photo or other: prints of 69 x 104 mm and more are photos unseen; a
// card is typed by what is darker than 210 more than 5 mm inside it
// (columns 170..254, rows 11..158 of the card at 159, 0).
TEST(MultiPhoto, PhotoOrOtherInsideTheCard) {
    const Rgb white{240, 240, 240};
    struct Case {
        const char *name;
        void (*draw)(Preview &);
        short pageType;
        bool labelsKept;  // the light-pixel image stays when no typing ran
    };
    const Case cases[] = {
        {"4x6 print, large enough to be a photo", [](Preview &p) { p.FillRect(112, 0, 200, 300, kLight); }, 1, true},
        {"card with a picture all over", [](Preview &p) { p.FillRect(159, 0, 106, 169, {150, 150, 150}); }, 1, false},
        {"white card with text lines",
         [](Preview &p) {
             p.FillRect(159, 0, 106, 169, {240, 240, 240});
             p.TextLines(172, 20, 5, 70, 3, 8, 0);
         },
         0, false},
        {"white card with nothing on it", [](Preview &p) { p.FillRect(159, 0, 106, 169, {240, 240, 240}); }, 0, false},
        // 2400 picture pixels: more than 90 % of what is dark, less than
        // 45 % of the card's 106 x 169.
        {"small picture and a few glyphs",
         [](Preview &p) {
             p.FillRect(159, 0, 106, 169, {240, 240, 240});
             p.FillRect(175, 30, 40, 60, {120, 120, 120});
             p.TextLines(175, 130, 1, 20, 3, 8, 0);
         },
         0, false},
        // 8800 picture pixels: more than 45 % of the card.
        {"large picture and a few glyphs",
         [](Preview &p) {
             p.FillRect(159, 0, 106, 169, {240, 240, 240});
             p.FillRect(172, 14, 80, 110, {120, 120, 120});
             p.TextLines(175, 135, 1, 20, 3, 8, 0);
         },
         1, false},
    };
    for (const Case &c : cases) {
        Preview p = Glass();
        c.draw(p);
        MpfDetector d(p);
        IMGTYPE_DATA t{};
        t.sPageType = 9;
        ASSERT_EQ(d.detect.GetMPFInfo(&t), IPC_SUCCESS) << c.name;
        EXPECT_EQ(t.sIndex, 1) << c.name;
        EXPECT_EQ(t.sPageType, c.pageType) << c.name;
        EXPECT_EQ(d.detect.m_plabData != nullptr, c.labelsKept) << c.name;
        IMGTYPE_DATA colour{};
        colour.sIndex = 1;
        EXPECT_EQ(d.detect.GetImageColor(&colour), IPC_SUCCESS) << c.name;
        EXPECT_EQ(colour.sColorType, 0) << c.name;
    }
    // A stored photo no more than 2 x mm(10) = 40 pixels across is taken
    // for a photo without a look inside.
    Preview p = Glass();
    p.FillRect(159, 0, 106, 169, white);
    MpfDetector d(p);
    ASSERT_EQ(d.detect.AnalysMPF(1), IPC_SUCCESS);
    d.detect.m_pLocation[1].lWidth = 40;
    short type = 0;
    EXPECT_EQ(d.detect.GetMPFImgType(&type), IPC_SUCCESS);
    EXPECT_EQ(type, 1);
    EXPECT_NE(d.detect.m_plabData, nullptr);
    // Without a stored photo there is nothing to type.
    MpfDetector fresh(p);
    EXPECT_EQ(fresh.detect.GetMPFImgType(&type), IPC_FAILED);
}

// A frontend's road with option 2: initialise, count, read image 1 with
// its colour type. The label image is gone after the card was typed, and
// the colour of the frame is still judged on every pixel of its box.
TEST(MultiPhoto, CountAndImageQueriesWithOptionTwo) {
    struct Case {
        const char *name;
        void (*draw)(Preview &);
        ImgFilmType pageType;
        Box want;
        int colour;
        IPCError info;
    };
    const Case cases[] = {
        {"red picture card", [](Preview &p) { p.FillRect(159, 0, 106, 169, {200, 60, 60}); }, 1, {0, 159, 106, 169}, 1,
         IPC_SUCCESS},
        {"white text card",
         [](Preview &p) {
             p.FillRect(159, 0, 106, 169, {240, 240, 240});
             p.TextLines(172, 20, 5, 70, 3, 8, 0);
         },
         0, {0, 159, 106, 169}, 0, IPC_SUCCESS},
        {"nothing light", [](Preview &) {}, 1, {9, 112, 201, 290}, 0, IPC_LOCATION_ADJUSTED},
    };
    for (const Case &c : cases)
        for (uint16_t order : {0, 2}) {
            const std::string name = std::string(c.name) + " order " + std::to_string(order);
            Preview p = Glass(425, 585, order, 2);
            c.draw(p);
            PREVIEW_DATA preview{p.Data(), p.Width(), p.Height(), p.Stride(), p.Dpi(), p.Order(), 0, {}};
            short film = 0;
            ASSERT_EQ(IPC_Initialize(&preview, DOCUMENT_SOURCE_REFLECTIVE, &film, 13, IPC_HOLDER_RECOGNISE,
                                     IPC_FILMSIZE_NONE, 2),
                      IPC_SUCCESS)
                << name;
            ImgFilmType page = 7;
            long count = 0, list0 = 5, list1 = 5;
            ASSERT_EQ(IPC_GetImageCountEx(&preview, &film, &page, &count, &list0, &list1), IPC_SUCCESS) << name;
            EXPECT_EQ(count, 1) << name;
            EXPECT_EQ(page, c.pageType) << name;
            EXPECT_EQ(list0 + list1, 0) << name;
            IMAGE_DATA_INFO info{};
            info.lKind = -1;
            long rotation = -1;
            EXPECT_EQ(IPC_GetImageInfoEx(DOCUMENT_SOURCE_REFLECTIVE, 1, &info, 0, 0, &rotation), c.info) << name;
            ExpectBox(info.Location, c.want, name);
            EXPECT_EQ(info.lKind, c.colour) << name;
            if (c.info == IPC_SUCCESS) {
                EXPECT_EQ(rotation, 0) << name;
            }
            IMAGE_DATA_INFO plain{};
            EXPECT_EQ(IPC_GetImageInfo(DOCUMENT_SOURCE_REFLECTIVE, 1, &plain), c.info) << name;
            ExpectBox(plain.Location, c.want, name);
            IMAGE_DATA_INFO beyond{};
            EXPECT_EQ(IPC_GetImageInfoEx(DOCUMENT_SOURCE_REFLECTIVE, 2, &beyond, 0, 0, &rotation), IPC_FAILED) << name;
            EXPECT_EQ(IPC_Close(), IPC_SUCCESS);
        }
}

bool Defined(IPCError e) {
    return e == IPC_SUCCESS || e == IPC_FAILED || e == IPC_NO_MEMORY || e == IPC_NOT_FOUND ||
           e == IPC_BAD_PARAMETER || e == IPC_LOCATION_ADJUSTED;
}

// A stored photo and a frame lie on the preview and are at least one
// pixel in each direction.
void ExpectOnPreview(const LOCATION_DATA &l, long w, long h, const std::string &name) {
    EXPECT_GE(l.lTop, 0) << name;
    EXPECT_GE(l.lLeft, 0) << name;
    EXPECT_GE(l.lWidth, 1) << name;
    EXPECT_GE(l.lHeight, 1) << name;
    EXPECT_LE(l.lTop + l.lHeight, h) << name;
    EXPECT_LE(l.lLeft + l.lWidth, w) << name;
}

void ExpectOnPreview(const MYRECT &r, long w, long h, const std::string &name) {
    EXPECT_GE(r.lTop, 0) << name;
    EXPECT_GE(r.lLeft, 0) << name;
    EXPECT_GE(r.lBottom, r.lTop) << name;
    EXPECT_GE(r.lRight, r.lLeft) << name;
    EXPECT_LT(r.lBottom, h) << name;
    EXPECT_LT(r.lRight, w) << name;
}

void RunMultiPhoto(Preview &p, long model, long orientation, const std::string &name) {
    const long w = p.Width(), h = p.Height();
    {
        MpfDetector d(p, model);
        const IPCError e = d.detect.AnalysMPF(orientation);
        ASSERT_TRUE(e == IPC_SUCCESS) << name << " gave " << e;
        ASSERT_EQ(d.detect.LocationCount(), 2) << name;
        ExpectOnPreview(d.detect.m_pLocation[1], w, h, name);
        short type = -1;
        EXPECT_TRUE(Defined(d.detect.GetMPFImgType(&type))) << name;
        EXPECT_TRUE(type == 0 || type == 1) << name;
        IMGTYPE_DATA colour{};
        colour.sIndex = 1;
        EXPECT_EQ(d.detect.GetImageColor(&colour), IPC_SUCCESS) << name;
    }
    {
        MpfDetector d(p, model);
        IMGTYPE_DATA t{};
        EXPECT_EQ(d.detect.GetMPFInfo(&t), IPC_SUCCESS) << name;
    }
    MpfDetector d(p, model);
    MYRECT r{};
    const IPCError e = d.detect.DoMPFLocation(&r, orientation);
    ASSERT_TRUE(e == IPC_SUCCESS || e == IPC_LOCATION_ADJUSTED) << name << " gave " << e;
    ExpectOnPreview(r, w, h, name);
    DETECT_DATA data = p.Detect();
    MYRECT r2{};
    const IPCError e2 = IPC_DoAutoLocation2(&data, &r2, orientation, nullptr, 2, 0, 0, static_cast<unsigned long>(model));
    EXPECT_EQ(e2, e) << name;
    ExpectOnPreview(r2, w, h, name);
}

// Tiny, short, long and wide previews in every pixel order, blank, all
// light, and with a card or a light half, for both orientations, model 82
// and no model: every result lies on its preview, and the sanitizer build
// catches any read past a profile or a buffer.
TEST(MultiPhotoSweep, DegeneratePreviewsGiveResultsOnThePreview) {
    struct Size {
        long w, h;
    };
    const Size sizes[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 3}, {5, 4}, {425, 3}, {425, 12}, {425, 200},
                          {60, 3000}, {3000, 60}, {425, 585}};
    void (*contents[])(Preview &) = {
        [](Preview &) {},
        [](Preview &p) { p.FillRect(0, 0, p.Width(), p.Height(), kLight); },
        [](Preview &p) { p.FillRect(p.Width() / 3, 0, p.Width() / 3 + 1, p.Height() / 2 + 1, kLight); },
        [](Preview &p) { p.FillRect(0, p.Height() / 2, p.Width(), p.Height() - p.Height() / 2, kLight); },
    };
    const std::pair<long, long> runs[] = {{13, 1}, {13, 0}, {82, 1}, {-1, 7}};
    for (const Size &s : sizes)
        for (uint16_t order : {0, 1, 2})
            for (long padding : {0L, 5L})
                for (size_t k = 0; k < std::size(contents); ++k)
                    for (auto [model, orientation] : runs) {
                        Preview p = Glass(s.w, s.h, order, padding);
                        contents[k](p);
                        const std::string name = std::to_string(s.w) + "x" + std::to_string(s.h) + " order " +
                                                 std::to_string(order) + " pad " + std::to_string(padding) +
                                                 " content " + std::to_string(k) + " model " + std::to_string(model) +
                                                 " orientation " + std::to_string(orientation);
                        RunMultiPhoto(p, model, orientation, name);
                    }
}

TEST(MultiPhotoSweep, HostileRecords) {
    Preview p = Glass(200, 300);
    p.FillRect(60, 0, 80, 150, kLight);
    struct Case {
        const char *name;
        void (*spoil)(DETECT_DATA &);
        bool refused;
    };
    const Case cases[] = {
        {"no image", [](DETECT_DATA &d) { d.pImage = nullptr; }, true},
        {"no width", [](DETECT_DATA &d) { d.lWidth = 0; }, true},
        {"rows shorter than the pixels", [](DETECT_DATA &d) { d.lBytesPerLine = d.lWidth * 3 - 1; }, true},
        {"no resolution", [](DETECT_DATA &d) { d.lResolution = 0; }, true},
        {"negative resolution", [](DETECT_DATA &d) { d.lResolution = -300; }, true},
        {"resolution past a million", [](DETECT_DATA &d) { d.lResolution = 1000001; }, true},
        {"huge resolution", [](DETECT_DATA &d) { d.lResolution = 1L << 50; }, true},
        {"one dot per inch", [](DETECT_DATA &d) { d.lResolution = 1; }, false},
        {"a million dots per inch", [](DETECT_DATA &d) { d.lResolution = 1000000; }, false},
        {"huge minimum area", [](DETECT_DATA &d) { d.lMinAreaWidth = d.lMinAreaHeight = 1L << 60; }, false},
        {"negative density", [](DETECT_DATA &d) { d.dDensity = -1.0; }, false},
        {"pixel order 7 (three bytes)", [](DETECT_DATA &d) { d.wPixelOrder = 7; }, false},
    };
    TIP_THRE zones = MpfDetector::Zones();
    for (const Case &c : cases)
        for (long orientation : {1L, 0L}) {
            DETECT_DATA data = p.Detect();
            c.spoil(data);
            const std::string name = std::string(c.name) + " orientation " + std::to_string(orientation);
            CImgDetect d(&data, zones, 13, 2, nullptr);
            const IPCError e = d.AnalysMPF(orientation);
            if (c.refused) {
                EXPECT_EQ(e, IPC_BAD_PARAMETER) << name;
            } else {
                ASSERT_EQ(e, IPC_SUCCESS) << name;
                ExpectOnPreview(d.m_pLocation[1], data.lWidth, data.lHeight, name);
                short type = -1;
                EXPECT_TRUE(Defined(d.GetMPFImgType(&type))) << name;
            }
            CImgDetect d2(&data, zones, 13, 2, nullptr);
            MYRECT r{};
            EXPECT_TRUE(Defined(d2.DoMPFLocation(&r, orientation))) << name;
            IMGTYPE_DATA t{};
            CImgDetect d3(&data, zones, 13, 2, nullptr);
            EXPECT_TRUE(Defined(d3.GetMPFInfo(&t))) << name;
            EXPECT_TRUE(Defined(IPC_DoAutoLocation2(&data, &r, orientation, nullptr, 2, 0, 0, 82))) << name;
        }
    // Missing records.
    DETECT_DATA data = p.Detect();
    CImgDetect d(&data, zones, 13, 2, nullptr);
    EXPECT_EQ(d.DoMPFLocation(nullptr, 1), IPC_BAD_PARAMETER);
    EXPECT_EQ(d.GetMPFImgType(nullptr), IPC_BAD_PARAMETER);
    EXPECT_EQ(d.GetMPFInfo(nullptr), IPC_BAD_PARAMETER);
    EXPECT_EQ(IPC_DoAutoLocation2(&data, nullptr, 1, nullptr, 2, 0, 0, 13), IPC_BAD_PARAMETER);
    EXPECT_EQ(IPC_DoAutoLocation2(nullptr, nullptr, 1, nullptr, 2, 0, 0, 13), IPC_BAD_PARAMETER);
    CImgDetect none(nullptr, zones, 13, 2, nullptr);
    MYRECT r{};
    EXPECT_EQ(none.DoMPFLocation(&r, 1), IPC_BAD_PARAMETER);
}

// The count and image queries with option 2 on previews the analysis
// refuses or barely holds.
TEST(MultiPhotoSweep, OptionTwoQueriesOnDegeneratePreviews) {
    const std::pair<long, long> sizes[] = {{1, 1}, {3, 2}, {425, 5}, {40, 2000}};
    for (auto [w, h] : sizes)
        for (long dpi : {50L, 0L}) {
            Preview p(w, h, dpi, 1, 1, kDark);
            p.FillRect(0, 0, w, h / 2 + 1, kLight);
            PREVIEW_DATA preview{p.Data(), p.Width(), p.Height(), p.Stride(), p.Dpi(), p.Order(), 0, {}};
            const std::string name = std::to_string(w) + "x" + std::to_string(h) + " dpi " + std::to_string(dpi);
            short film = 0;
            ASSERT_EQ(IPC_Initialize(&preview, DOCUMENT_SOURCE_REFLECTIVE, &film, 13, IPC_HOLDER_RECOGNISE,
                                     IPC_FILMSIZE_NONE, 2),
                      IPC_SUCCESS)
                << name;
            ImgFilmType page = 0;
            long count = 0, list0 = 0, list1 = 0;
            const IPCError e = IPC_GetImageCountEx(&preview, &film, &page, &count, &list0, &list1);
            EXPECT_EQ(e, dpi > 0 ? IPC_SUCCESS : IPC_BAD_PARAMETER) << name;
            for (long i = 0; i < 3; ++i) {
                IMAGE_DATA_INFO info{};
                long rotation = 0;
                const IPCError q = IPC_GetImageInfoEx(DOCUMENT_SOURCE_REFLECTIVE, i, &info, 0, 0, &rotation);
                EXPECT_TRUE(Defined(q)) << name << " image " << i;
                if (e == IPC_SUCCESS && (q == IPC_SUCCESS || q == IPC_LOCATION_ADJUSTED))
                    ExpectOnPreview(info.Location, w, h, name);
            }
            EXPECT_EQ(IPC_Close(), IPC_SUCCESS);
        }
}

}  // namespace
