// Strip2Support.h - what the tests of the 35 mm gap layouts, side states
// and frame edges share: a recogniser of the 35 mm strip holder at 300 dpi
// with the frame and gap sizes in pixels as the strip driver leaves them,
// the built-in thresholds, shade images painted column by column, and gaps
// with a chosen candidate placed by hand.
//
// At 300 dpi (px(d) = truncate(300 d / 25.4 + 0.5)): frame 34 / 36 / 38 mm
// are 402 / 425 / 449 pixels, gap 1 / 2 / 3 mm 12 / 24 / 35, the gap
// search width a = px(10 mm) = 118, the pitch remainder b = 425 + 24 - 118
// = 331, the candidate width 6 (half the gap minimum, rounded) and a gap
// has ceiling(118 / 6) = 20 candidates.
#ifndef KV_TESTS_FILM_STRIP2_SUPPORT_H
#define KV_TESTS_FILM_STRIP2_SUPPORT_H

#include <cstdlib>
#include <vector>

#include "CFAR.h"
#include "HardwareData.h"

namespace strip2 {

constexpr long kDpi = 300;
constexpr long kFmin = 402, kF = 425, kFmax = 449;
constexpr long kGapMin = 12, kS = 24, kGapMax = 35;
constexpr long kA = 118, kB = 331, kStep = 6, kCandidates = 20;

// The thresholds of these tests are the built-in ones: negatives have a
// film-base delta of 10, a frame-state delta of 25 and a film-base width
// threshold of 30; positives 5, 12 and 15.
inline void UseBuiltInThresholds() { g_LastHrdFileError = 1; }

// A recogniser in the state the strip driver leaves before the frames of
// a piece are looked for.
struct StripFar {
    CFAR far;
    explicit StripFar(FilmKind kind = FILM_KIND_COLOUR_NEGATIVE)
        : far(149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0) {
        UseBuiltInThresholds();
        far.m_FilmData.lResolution = kDpi;
        far.m_wFilmKind = kind;
        const double sizes[6] = {kFmin, kF, kFmax, kGapMin, kS, kGapMax};
        for (int i = 0; i < 6; ++i) far.m_dFrameSepSizes[i] = sizes[i];
    }
};

// A shade image of w x h at one level, with column ranges painted over.
struct Shade {
    long w, h;
    std::vector<long> v;
    Shade(long w_, long h_, long level) : w(w_), h(h_), v(static_cast<size_t>(w_ * h_), level) {}
    // Columns [x0, x1] (inclusive) of rows [y0, y1] (inclusive).
    void paint(long x0, long x1, long y0, long y1, long level) {
        for (long y = y0; y <= y1; ++y)
            for (long x = x0; x <= x1; ++x) v[static_cast<size_t>(y * w + x)] = level;
    }
    void columns(long x0, long x1, long level) { paint(x0, x1, 0, h - 1, level); }
    long *data() { return v.data(); }
};

// A gap whose one candidate (the chosen one) covers columns
// [left, left + kStep - 1] with the given shade; rcArea is the search area
// of a = 118 columns that starts 56 columns before it.
struct HandGap {
    SLIT_AREA_INFO g{};
    MYRECT rect{};
    double shade = 0.0;
    HandGap(long left, double v, double leftShade = 0.0, double rightShade = 0.0, long edgeLevel = 0) {
        rect = MYRECT{10, 90, left, left + kStep - 1};
        shade = v;
        g.lCandidates = 1;
        g.lStep = kStep;
        g.lChosen = 0;
        g.lEdgeLevel = edgeLevel;
        g.rcArea = MYRECT{10, 90, left - 56, left - 56 + kA - 1};
        g.pCandidateRect = &rect;
        g.pCandidateShade = &shade;
        g.dLeftShade = leftShade;
        g.dRightShade = rightShade;
    }
    HandGap(const HandGap &o) : g(o.g), rect(o.rect), shade(o.shade) { Rewire(); }
    HandGap &operator=(const HandGap &o) {
        g = o.g, rect = o.rect, shade = o.shade;
        Rewire();
        return *this;
    }
    void Rewire() {
        g.pCandidateRect = &rect;
        g.pCandidateShade = &shade;
    }
};

inline std::vector<SLIT_AREA_INFO> Layout(const std::vector<HandGap> &gaps) {
    std::vector<SLIT_AREA_INFO> out;
    for (const HandGap &h : gaps) out.push_back(h.g);
    return out;
}

}  // namespace strip2

#endif
