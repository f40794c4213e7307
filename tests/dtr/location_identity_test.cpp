// Result identity of document location and of the requests that share its
// analysis machinery (blank page, punched holes): drawn pages go through the
// page-processing manager and every word of the returned records, and for
// punched holes every byte of the page given back, must equal the values
// recorded below.
//
// The recorded values were taken once from the code as it was before its
// inner loops were made faster, and committed with this test before that
// change; they are not worked out from the drawings. The drawings' own
// geometry is checked by the location tests beside this file. What this
// test guards is that a change meant only for speed returns, for every page
// here, exactly what the earlier code returned: the pages cover several
// sizes and resolutions, angles of both signs, grey and every colour pixel
// order, noise, padded strides, a leading-edge shadow, padding rows, the
// back side of a sheet, the CS mode, and pages on which location finds
// nothing or falls back to the whole page.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DetectDoc.h"
#include "DoPDoc.h"
#include "PageFixture.h"
#include "WorkerPages.h"

namespace {

uint64_t Fnv(const void *data, size_t n, uint64_t h = 1469598103934665603ULL) {
    const unsigned char *p = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
    return h;
}

std::string Words(uint16_t ret, uint16_t cc, long result, const TWKQ_LOCATIONDATA &l) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "%u/%u/%ld %ld %ld %ld %ld %ld %ld %ld %ld %d:%u %u", ret, cc, result, l.lTop,
                  l.lLeft, l.lWidth, l.lHeight, l.lRectWidth, l.lRectHeight, l.lOffsetX, l.lOffsetY,
                  int(l.fixAngle.Whole), unsigned(l.fixAngle.Frac), unsigned(l.wBitsPerPixel));
    return buf;
}

PageSpec Drawing(uint32_t dpi, double angle, PixelFormat format) {
    PageSpec s;
    s.dpi = dpi;
    s.angle_deg = angle;
    s.backing = kScannerBacking;
    s.noise = 6;
    s.seed = dpi + uint32_t(angle * 100 + 5000);
    s.format = format;
    return s;
}

struct LocCase {
    const char *name;
    PageSpec drawing;
    long mode;         // the request's lMode: 0, 1 lowered base, 2 CS
    bool backSide;     // run again as the back side with the front's answer
    double gamma;      // exponent of the caller's gamma tables
    const char *front;  // recorded answer for the page
    const char *back;   // recorded answer for its back side, or ""
};

std::vector<LocCase> LocationCases() {
    std::vector<LocCase> v;
    auto add = [&](const char *name, PageSpec d, long mode, bool back, double gamma, const char *front,
                   const char *backAnswer) { v.push_back(LocCase{name, d, mode, back, gamma, front, backAnswer}); };
    using F = PixelFormat;

    PageSpec a4 = Drawing(300, 2, F::Grey8);
    a4.page_width_mm = 230;
    a4.page_height_mm = 320;
    add("A4 300 dpi grey +2", a4, 0, true, 1.0,
        "0/0/0 109 67 2591 3581 2465 3485 0 91 -1:63105 8", "0/0/0 19 6 2591 3581 2465 3485 67 0 0:2431 8");
    a4.format = F::RGB24;
    add("A4 300 dpi RGB +2", a4, 0, true, 1.0,
        "0/0/0 103 61 2603 3587 2477 3491 0 91 -1:63105 24", "0/0/0 19 6 2603 3587 2477 3491 67 0 0:2431 24");

    PageSpec d = Drawing(300, -3.5, F::RGB24);
    d.noise = 12;
    d.stride_padding = 5;
    add("300 dpi RGB -3.5 noisy", d, 0, false, 1.0,
        "0/0/0 73 19 2687 3641 2471 3485 217 0 0:4146 24", "");
    d = Drawing(300, 0, F::Grey8);
    add("300 dpi grey upright", d, 0, false, 1.0,
        "0/0/0 145 127 2465 3497 2459 3491 0 0 0:0 8", "");
    d = Drawing(300, -0.7, F::Grey8);
    d.top_shadow_mm = 3;
    add("300 dpi grey -0.7 with shadow", d, 0, false, 1.0,
        "0/0/0 163 109 2513 3503 2459 3461 49 0 0:1001 8", "");
    d = Drawing(300, 11, F::Grey8);
    d.doc_width_mm = 148;
    d.doc_height_mm = 210;
    add("300 dpi grey A5 +11 CS", d, 2, false, 1.0,
        "0/0/0 523 271 2189 2753 1739 2459 0 337 -1:52811 8", "");

    d = Drawing(200, 7, F::RGB24);
    d.stride_padding = 3;
    add("200 dpi RGB +7", d, 0, true, 1.0,
        "0/0/0 4 4 1803 2515 1643 2327 -55 205 -1:57386 24", "0/0/0 4 4 1803 2515 1643 2327 49 -187 0:8150 24");
    d = Drawing(200, -12, F::Grey8);
    d.doc_width_mm = 150;
    d.doc_height_mm = 200;
    add("200 dpi grey -12 lowered base", d, 1, false, 1.0,
        "0/0/0 373 173 1475 1783 1167 1567 333 0 0:13869 8", "");
    d = Drawing(200, 4, F::Grey8);
    d.uniform_bottom_rows = 120;
    d.uniform_level = 0;
    add("200 dpi grey +4 padding rows", d, 0, false, 1.0,
        "0/0/0 41 4 1803 2359 1643 2327 0 121 -1:60818 8", "");
    d = Drawing(200, -5, F::RGB24);
    d.page_width_mm = 320;
    d.page_height_mm = 230;
    d.doc_width_mm = 280;
    d.doc_height_mm = 190;
    d.centre_x_mm = 160;
    d.centre_y_mm = 115;
    add("200 dpi RGB landscape -5 CS", d, 2, true, 1.0,
        "0/0/0 65 105 2319 1679 2191 1487 133 0 0:5862 24", "0/0/0 4 4 2319 1679 2191 1487 -31 89 -1:59674 24");
    d = Drawing(200, 2.5, F::Grey8);
    d.centre_x_mm = 60;  // the document runs off the page's left edge
    add("200 dpi grey +2.5 cut at the left", d, 0, false, 1.0,
        "0/0/0 61 4 1343 2387 1339 2383 0 0 0:0 8", "");
    d = Drawing(200, -1.5, F::RGB24);
    add("200 dpi RGB -1.5 gamma 1.8", d, 0, false, 1.8,
        "0/0/0 4 4 1799 2511 1795 2507 0 0 0:0 24", "");

    d = Drawing(150, 20, F::Grey8);
    d.doc_width_mm = 100;
    d.doc_height_mm = 140;
    add("150 dpi grey +20 small", d, 0, false, 1.0,
        "0/0/0 460 265 833 974 584 818 0 205 -1:42517 8", "");
    d = Drawing(150, -24, F::RGB24);
    d.doc_width_mm = 120;
    d.doc_height_mm = 160;
    add("150 dpi RGB -24", d, 0, false, 1.0,
        "0/0/0 376 169 1025 1148 698 935 388 0 0:27595 24", "");
    d = Drawing(150, 33, F::Grey8);
    d.doc_width_mm = 120;
    d.doc_height_mm = 160;
    add("150 dpi grey +33 beyond the search", d, 0, false, 1.0,
        "0/0/0 361 130 1100 1172 1097 1169 0 0 0:0 8", "");
    d = Drawing(150, -0.3, F::Grey8);
    d.text = false;
    d.corner_marks = false;
    add("150 dpi grey -0.3 plain paper", d, 0, false, 1.0,
        "0/0/0 70 58 1244 1757 1229 1745 13 0 0:429 8", "");

    d = Drawing(100, 6, F::RGB24);
    add("100 dpi RGB +6", d, 0, false, 1.0,
        "0/0/0 9 2 903 1243 821 1159 -19 89 -1:58530 24", "");
    d = Drawing(50, -8, F::Grey8);
    add("50 dpi grey -8", d, 0, false, 1.0,
        "0/0/0 1 1 452 629 409 581 64 -2 0:9294 8", "");

    // Heavy noise: specks on the backing and holes in the paper give many
    // small areas and joins.
    d = Drawing(300, 1.2, F::RGB24);
    d.noise = 70;
    add("300 dpi RGB +1.2 heavy noise", d, 0, false, 1.0,
        "0/0/0 13 6 2705 3767 2717 3755 -59 61 -1:63963 24", "");
    d = Drawing(300, -6, F::RGB24);
    d.noise = 40;
    d.top_shadow_mm = 2;
    add("300 dpi RGB -6 noisy CS with shadow", d, 2, true, 1.0,
        "0/0/0 43 6 2705 3719 2459 3461 319 0 0:7006 24", "0/0/0 6 6 2705 3719 2459 3461 -359 91 -1:58530 24");
    d = Drawing(200, 9, F::Grey8);
    d.noise = 64;
    add("200 dpi grey +9 heavy noise", d, 0, false, 1.0,
        "0/0/0 4 4 1803 2515 1651 2323 -95 241 -1:55099 8", "");

    // Pages the location does not find a document on, or finds one that
    // fills the page.
    d = Drawing(200, 3, F::Grey8);
    d.backing = 60;
    add("200 dpi grey on a dark backing", d, 0, false, 1.0,
        "0/0/0 4 4 1799 2511 1795 2507 0 0 0:0 8", "");
    d = Drawing(300, -2, F::RGB24);
    d.doc_width_mm = 0.5;
    d.doc_height_mm = 0.5;
    d.text = false;
    d.corner_marks = false;
    add("300 dpi RGB backing only", d, 0, false, 1.0,
        "0/0/0 0 0 2717 3780 2717 3780 0 0 0:0 24", "");
    d = Drawing(200, 0, F::Grey8);
    d.doc_width_mm = 240;
    d.doc_height_mm = 340;
    add("200 dpi grey paper over the whole page", d, 0, false, 1.0,
        "0/0/0 4 4 1799 2511 1795 2507 0 0 0:0 8", "");
    return v;
}

uint16_t Locate(Page &page, const LocCase &c, TWKQ_DOCLOTATION &rec, uint16_t &cc, bool useLocation) {
    rec.lMode = c.mode;
    rec.dwModelID = 149;
    rec.DetectionData = DetectionOf(page);
    rec.DetectionData.lResolution = c.drawing.dpi;
    rec.lResult = 77;
    rec.wUseLocation = useLocation ? 1 : 0;
    TWKQ_GAMMASTRUCT gamma = GammaTables(c.gamma);
    cc = 99;
    CDoPDoc mgr;
    return mgr.GetDocumentLocation(&cc, &rec, &gamma);
}

TEST(LocationIdentity, EveryWordAsRecorded) {
    for (const LocCase &c : LocationCases()) {
        Page page = draw_page(c.drawing);
        TWKQ_DOCLOTATION rec;
        std::memset(&rec, 0, sizeof rec);
        uint16_t cc = 0;
        uint16_t ret = Locate(page, c, rec, cc, false);
        const std::string front = Words(ret, cc, rec.lResult, rec.LocationData);
        EXPECT_EQ(front, c.front) << c.name;
        if (!c.backSide) continue;
        // The back side gets the front's answer as it came.
        ret = Locate(page, c, rec, cc, true);
        EXPECT_EQ(Words(ret, cc, rec.lResult, rec.LocationData), c.back) << c.name << " (back side)";
    }
}

// Every pair of edge points votes for the bin of its angle: the arc tangent
// of the shorter over the longer side (each counted inclusive), divided by
// the bin width, or the steep bin past the largest angle; a pair in one row
// or column votes 0. Ratios one unit off the tangent of every bin edge, on
// both sides of the diagonal, land in the bins the arc tangent gives.
TEST(LocationIdentity, SkewVotesLandInTheArcTangentsBins) {
    CDetectDoc d;
    long expected[105] = {}, hist[105] = {};
    auto oracle = [&](const POINT32 &p, const POINT32 &q) {
        const double dx = std::labs(p.lX - q.lX) + 1.0, dy = std::labs(p.lY - q.lY) + 1.0;
        double a;
        if (dy < dx) a = p.lY == q.lY ? 0.0 : std::atan(dy / dx);
        else a = p.lX == q.lX ? 0.0 : std::atan(dx / dy);
        if (a <= d.m_dMaxAngle) ++expected[std::min(100L, long(a / d.m_dAngleStep))];
        else ++expected[104];
    };
    auto pair = [&](long x1, long y1, long x2, long y2) {
        const POINT32 two[2] = {POINT32{x1, y1}, POINT32{x2, y2}};
        oracle(two[0], two[1]);
        d.MakeSkewHist(two, 0, 2, hist);
    };
    for (long k = 1; k <= 180; ++k) {
        const double t = std::tan(k * d.m_dAngleStep);
        for (long side : {57L, 389L, 1000L, 4095L}) {
            const long across = std::lround(t * side);
            for (long v = std::max(1L, across - 1); v <= across + 1; ++v) {
                pair(3, 7, 3 + side - 1, 7 + v - 1);
                pair(20 + v - 1, 5, 20, 5 + side - 1);
            }
        }
    }
    pair(0, 4, 90, 4);
    pair(6, 0, 6, 300);
    pair(0, 0, 0, 0);
    // A run of points along a gentle slope, in one call: every pair votes.
    std::vector<POINT32> run;
    for (long i = 0; i < 60; ++i) run.push_back(POINT32{10 + i * 7 / 3, 50 + 2 * i});
    for (size_t i = 0; i < run.size(); ++i)
        for (size_t j = i + 1; j < run.size(); ++j) oracle(run[i], run[j]);
    d.MakeSkewHist(run.data(), 0, long(run.size()), hist);
    for (int b = 0; b < 105; ++b) EXPECT_EQ(hist[b], expected[b]) << "bin " << b;
}

// Blank-page judgement and punched-hole removal label areas with the same
// code as location.
struct WorkerCase {
    const char *name;
    uint32_t dpi;
    PixelFormat format;
    void (*paint)(Page &, uint32_t dpi);
    const char *blank;  // ret/cc/result blank for levels 0, 2 and 3
    const char *holes;  // ret/cc/result and the digest of the page returned
};

void Nothing(Page &, uint32_t) {}
void TextLines(Page &p, uint32_t dpi) {
    for (int line = 0; line < 20; ++line)
        for (int word = 0; word < 6; ++word) {
            const double x = 20 + word * 28 + (line % 3) * 4, y = 30 + line * 11;
            paint_rect_mm(p, dpi, x, y, x + 18 + (word % 2) * 5, y + 3, grey_rgb(25));
        }
}
void Specks(Page &p, uint32_t dpi) {
    for (int k = 0; k < 40; ++k) {
        const double x = 15 + (k * 37) % 180, y = 20 + (k * 53) % 240;
        paint_rect_mm(p, dpi, x, y, x + 0.4 + (k % 4) * 0.5, y + 0.4 + (k % 3) * 0.6, grey_rgb(30));
    }
}
void Holes(Page &p, uint32_t dpi) {
    for (double y : {60.0, 140.0, 220.0}) paint_disc_mm(p, dpi, 10, y, 3, grey_rgb(103));
    paint_disc_mm(p, dpi, 205, 100, 2.5, grey_rgb(103));
    paint_rect_mm(p, dpi, 40, 50, 150, 54, grey_rgb(20));
    paint_ring_mm(p, dpi, 108, 270, 4, 3, grey_rgb(103));
}
void Frame(Page &p, uint32_t dpi) {
    paint_rect_mm(p, dpi, 0, 0, 215, 3, grey_rgb(20));
    paint_rect_mm(p, dpi, 0, 0, 3, 279, grey_rgb(20));
    Holes(p, dpi);
}

std::vector<WorkerCase> WorkerCases() {
    using F = PixelFormat;
    return {
        {"grey 300 plain", 300, F::Grey8, Nothing, "0/0/0 1 0/0/0 1 0/0/0 1",
         "0/0/0 28b87e89faf39627"},
        {"grey 300 words", 300, F::Grey8, TextLines, "0/0/0 0 0/0/0 0 0/0/0 0",
         "0/0/0 29396bf7a4173cb3"},
        {"RGB 200 specks", 200, F::RGB24, Specks, "0/0/0 1 0/0/0 1 0/0/0 1",
         "0/0/0 0b15909bc207cbd3"},
        {"grey 200 holes", 200, F::Grey8, Holes, "0/0/0 0 0/0/0 1 0/0/0 1",
         "0/0/0 0db1654a174d5115"},
        {"RGB 300 holes", 300, F::RGB24, Holes, "0/0/0 0 0/0/0 1 0/0/0 1",
         "0/0/0 e8900592f6ed15e4"},
        {"grey 150 frame and holes", 150, F::Grey8, Frame, "0/0/0 0 0/0/0 1 0/0/0 1",
         "0/0/0 9462c5ed7a492a23"},
        {"RGB 100 words", 100, F::RGB24, TextLines, "0/0/0 0 0/0/0 0 0/0/0 0",
         "0/0/0 353f8792e003ef4c"},
    };
}

Page WorkerPage(const WorkerCase &c) {
    Page page = plain_page(uint32_t(215.9 * c.dpi / 25.4), uint32_t(279.4 * c.dpi / 25.4), c.format,
                           c.format == PixelFormat::Grey8 ? grey_rgb(245) : Rgb{248, 240, 228});
    c.paint(page, c.dpi);
    if (c.format == PixelFormat::Grey8) {
        static const uint8_t levels[] = {238, 245, 250};
        static const uint32_t weights[] = {1, 6, 1};
        paper_noise(page, 245, levels, weights, 3, c.dpi);
    }
    return page;
}

TEST(LocationIdentity, BlankPageAndHolesAsRecorded) {
    for (const WorkerCase &c : WorkerCases()) {
        const Page drawn = WorkerPage(c);
        std::string blank;
        for (long level : {0L, 2L, 3L}) {
            Page page = drawn;
            TWKQ_BLANKPAGE rec;
            std::memset(&rec, 0, sizeof rec);
            rec.dwModelID = 149;
            rec.lLevel = level;
            rec.DetectionData = DetectionOf(page);
            rec.DetectionData.lResolution = c.dpi;
            rec.wBlank = 7;
            uint16_t cc = 99;
            CDoPDoc mgr;
            const uint16_t ret = mgr.JudgeBlankPageSkip(&cc, &rec);
            char buf[80];
            std::snprintf(buf, sizeof buf, "%s%u/%u/%ld %u", blank.empty() ? "" : " ", ret, cc, rec.lResult,
                          unsigned(rec.wBlank));
            blank += buf;
        }
        EXPECT_EQ(blank, c.blank) << c.name;

        Page page = drawn;
        TWKQ_HOLECLEARNESS rec;
        std::memset(&rec, 0, sizeof rec);
        rec.dwModelID = 149;
        rec.DetectionData = DetectionOf(page);
        rec.DetectionData.lResolution = c.dpi;
        TWKQ_GAMMASTRUCT gamma = GammaTables(1.0);
        uint16_t cc = 99;
        CDoPDoc mgr;
        const uint16_t ret = mgr.PunchedHoleClearness(&cc, &rec, &gamma);
        char buf[80];
        std::snprintf(buf, sizeof buf, "%u/%u/%ld %016llx", ret, cc, rec.lResult,
                      static_cast<unsigned long long>(Fnv(page.data.data(), page.data.size())));
        EXPECT_EQ(std::string(buf), c.holes) << c.name;
    }
}

}  // namespace
