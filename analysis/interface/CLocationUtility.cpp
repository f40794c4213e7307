// CLocationUtility.cpp - applying margins to upright and rotated locations,
// with the probes that drop or shrink the margins of sides that would leave
// the image.
//
// Entry points: CLocationUtility::SetMarginSize, SetMargin,
// LocationToRectangle, CheckOutOfPaper, FitSize, GetEquation, GetCrossPoint,
// GetDistance; MarginPlus.

#include "CLocationUtility.h"

#include <cmath>
#include <initializer_list>

#include "AnalysisNumbers.h"

namespace {

// A far edge that ends up before the near edge gives a size of 0 instead of a negative one.
long NonNegative(long v) { return v < 0 ? 0 : v; }

// Where a rotated rectangle grown by its margins starts: its location (top,
// left, first-corner offsets), the margins in pixels, the angle's sine and
// cosine, and the grown box's left and top edges.
struct GrownRect {
    double top, left, offX, offY;
    double T, L, R, B;
    double s, c;
    // SetMargin passes these with their fractions, MarginPlus already cut to whole pixels, so the
    // offset's fraction differs between the two callers.
    double xL, yT;
};

// The first corner's offset inside the grown box and the rectangle's growth
// by the margins: a negative angle puts the corner on the left edge, any
// other on the top edge. The offset's fraction is rounded up on request and
// taken off the side that it runs along. The unrounded offsets stay in ox
// and oy for the clip at the image's edges.
void SetGrownOffsetAndSize(LOCATION_DATA *loc, const GrownRect &g, bool negative, bool roundUp, double &ox,
                           double &oy) {
    ox = oy = 0;
    if (negative) {
        // The first corner moves out by L against the width axis (c, s) and by T against the
        // height axis (-s, c). With a negative sine the left margin therefore pushes this corner
        // down, which is why its offset grows.
        oy = (g.top + g.offY - g.T * g.c - g.L * g.s) - g.yT;
        const double f = oy - std::trunc(oy);
        // With oy = 12.3 the stored offset becomes 13, and margins of 20 pixels in all add
        // TruncL(19.7) = 19 to the rectangle's height. The added 1 stays in oy, so the caller's
        // clip works from the raised offset.
        if (roundUp && f != 0) oy += 1;
        loc->lOffsetY = TruncL(oy);
        loc->lOffsetX = 0;
        loc->lRectWidth += TruncL(g.L + g.R);
        loc->lRectHeight += TruncL(g.T + g.B - f);
    } else {
        // The mirror case: the first corner lies on the top edge, so its distance from the box's
        // left edge is the offset and the width gives up the fraction.
        ox = (g.left + g.offX - g.L * g.c + g.T * g.s) - g.xL;
        const double f = ox - std::trunc(ox);
        if (roundUp && f != 0) ox += 1;
        loc->lOffsetX = TruncL(ox);
        loc->lOffsetY = 0;
        loc->lRectWidth += TruncL(g.L + g.R - f);
        loc->lRectHeight += TruncL(g.T + g.B);
    }
}

// A grown box that starts before the image's left or top edge starts on it
// instead, shorter by as much, with the first corner's offset moved along.
void ClipLeadingEdges(LOCATION_DATA *loc, double xL, double yT, double ox, double oy) {
    // An xL of -7.4 takes 7 pixels off the width. Under a negative angle ox is 0, so the offset
    // itself turns negative here: the first corner then lies left of the image although the box
    // starts on its edge.
    if (xL < 0) {
        loc->lWidth += TruncL(xL);
        loc->lLeft = 0;
        loc->lOffsetX = TruncL(xL + ox);
    }
    if (yT < 0) {
        loc->lHeight += TruncL(yT);
        loc->lTop = 0;
        loc->lOffsetY = TruncL(yT + oy);
    }
}

// The order is shared with the edges array in SetMarginSize, which is indexed by these values, and
// its loops run from kLeft to kBottom.
enum Side { kLeft, kTop, kRight, kBottom };

bool SideOut(const T_PAPER_OUT &flags, int side) {
    switch (side) {
    case kLeft: return flags.bLeft != 0;
    case kTop: return flags.bTop != 0;
    case kRight: return flags.bRight != 0;
    default: return flags.bBottom != 0;
    }
}

// The two margins that meet at the corner which leaves the image over a
// side, in (first, second) order, per direction; upright uses only first.
struct MarginPair {
    double MYMARGINRECT::*first;
    double MYMARGINRECT::*second;
    // An index into T_D4Rect::P: 0 is the first corner, 1 lies along the width from it, 2 along
    // the height, 3 opposite. Upright locations don't use it.
    int corner;  // the grown corner that crosses the side
};

// The order within a pair must match FitSize, which returns first the distance along the side from
// the corner to its neighbour b. At corner 0 that side is the top one, so the distance is the left
// margin, and the top margin comes second.
MarginPair PairFor(long direction, int side) {
    if (direction == 1) {
        switch (side) {
        case kLeft: return {&MYMARGINRECT::dBottom, &MYMARGINRECT::dLeft, 2};
        case kTop: return {&MYMARGINRECT::dLeft, &MYMARGINRECT::dTop, 0};
        case kRight: return {&MYMARGINRECT::dTop, &MYMARGINRECT::dRight, 1};
        default: return {&MYMARGINRECT::dRight, &MYMARGINRECT::dBottom, 3};
        }
    }
    if (direction == 2) {
        switch (side) {
        case kLeft: return {&MYMARGINRECT::dLeft, &MYMARGINRECT::dTop, 0};
        case kTop: return {&MYMARGINRECT::dTop, &MYMARGINRECT::dRight, 1};
        case kRight: return {&MYMARGINRECT::dRight, &MYMARGINRECT::dBottom, 3};
        default: return {&MYMARGINRECT::dBottom, &MYMARGINRECT::dLeft, 2};
        }
    }
    // An upright side depends on its own margin alone. Naming it twice lets the caller zero both
    // members of a pair without asking for the direction.
    switch (side) {
    case kLeft: return {&MYMARGINRECT::dLeft, &MYMARGINRECT::dLeft, 0};
    case kTop: return {&MYMARGINRECT::dTop, &MYMARGINRECT::dTop, 0};
    case kRight: return {&MYMARGINRECT::dRight, &MYMARGINRECT::dRight, 0};
    default: return {&MYMARGINRECT::dBottom, &MYMARGINRECT::dBottom, 0};
    }
}

}  // namespace

double CLocationUtility::MmToPixels(double mm) const {
    // Margins become whole pixels, halves going away from zero: 2 mm at 300 dpi is 23.62, plus 0.5
    // gives 24.
    double px = mm * static_cast<double>(m_lDpi) / 25.4;
    return static_cast<double>(TruncL(mm >= 0 ? px + 0.5 : px - 0.5));
}

double CLocationUtility::PixelsToMm(double pixels) const {
    // Without a usable resolution a fitted margin comes out as 0 instead of dividing by zero.
    if (m_lDpi <= 0) return 0.0;
    return pixels * 25.4 / static_cast<double>(m_lDpi);
}

void CLocationUtility::LocationToRectangle(T_D4Rect *out, const LOCATION_DATA *loc) {
    const double left = static_cast<double>(loc->lLeft);
    const double top = static_cast<double>(loc->lTop);
    // Right and bottom are one past the last pixel, so a box that ends exactly on the image's edge
    // has right equal to the image width.
    const double right = left + static_cast<double>(loc->lWidth);
    const double bottom = top + static_cast<double>(loc->lHeight);
    // The cosine is enough: each corner of a rotated rectangle lies on an edge of its box, which
    // gives one coordinate, and the other follows from an offset or from a side length times the
    // cosine.
    const double c = std::cos(loc->dAngle);
    const double rectW = static_cast<double>(loc->lRectWidth);
    const double rectH = static_cast<double>(loc->lRectHeight);
    const double offX = static_cast<double>(loc->lOffsetX);
    const double offY = static_cast<double>(loc->lOffsetY);
    if (loc->dAngle == 0.0) {
        *out = {{{left, top}, {right, top}, {left, bottom}, {right, bottom}}};
    } else if (loc->dAngle < 0.0) {
        *out = {{{left, top + offY}, {left + rectW * c, top}, {right - rectW * c, bottom}, {right, bottom - offY}}};
    } else {
        *out = {{{left + offX, top}, {right, bottom - rectH * c}, {left, top + rectH * c}, {right - offX, bottom}}};
    }
}

// Needs m_lDirection, m_lWidth and m_lHeight, which SetMarginSize sets first. For a rotated
// rectangle one corner per side is tested, the one that reaches furthest that way; an upright one
// tests both corners of the side.
void CLocationUtility::CheckOutOfPaper(T_PAPER_OUT *out, const T_D4Rect *r) const {
    *out = {};
    const double w = static_cast<double>(m_lWidth);
    const double h = static_cast<double>(m_lHeight);
    const T_DPoint *p = r->P;
    if (m_lDirection == 1) {
        out->bLeft = p[2].x < 0;
        out->bTop = p[0].y < 0;
        // The comparison is strict because the corners are one past the last pixel: 90 + 10 in an
        // image 100 wide is still inside.
        out->bRight = p[1].x > w;
        out->bBottom = p[3].y > h;
    } else if (m_lDirection == 2) {
        out->bLeft = p[0].x < 0;
        out->bTop = p[1].y < 0;
        out->bRight = p[3].x > w;
        out->bBottom = p[2].y > h;
    } else {
        out->bLeft = p[0].x < 0 || p[2].x < 0;
        out->bTop = p[0].y < 0 || p[1].y < 0;
        out->bRight = p[1].x > w || p[3].x > w;
        out->bBottom = p[2].y > h || p[3].y > h;
    }
    out->bOut = out->bLeft || out->bTop || out->bRight || out->bBottom;
}

// Grows the location in place, using the resolution, image size and rounding mode held in the
// object. Null margins count as zero, but a rotated box is still rebuilt from the rectangle's size
// and angle, so the call can change the location even then.
void CLocationUtility::SetMargin(LOCATION_DATA *loc, const MYMARGINRECT *margins, bool clip) const {
    const MYMARGINRECT none{0, 0, 0, 0};
    const MYMARGINRECT &m = margins ? *margins : none;
    const double T = MmToPixels(m.dTop), B = MmToPixels(m.dBottom);
    const double L = MmToPixels(m.dLeft), R = MmToPixels(m.dRight);
    const double top = static_cast<double>(loc->lTop), left = static_cast<double>(loc->lLeft);
    const double width = static_cast<double>(m_lWidth), height = static_cast<double>(m_lHeight);

    if (loc->dAngle == 0.0) {
        double xL = left - L, yT = top - T;
        // The far edges are inclusive here. Left 10, width 100 and margins of 5 pixels give xL = 5
        // and xR = 114, and the + 1 below makes the width 110.
        double xR = left + static_cast<double>(loc->lWidth) + R - 1;
        double yB = top + static_cast<double>(loc->lHeight) + B - 1;
        if (clip) {
            if (yB >= height) yB = height - 1;
            if (xR >= width) xR = width - 1;
            if (xL < 0) xL = 0;
            if (yT < 0) yT = 0;
        }
        loc->lTop = TruncL(yT);
        loc->lLeft = TruncL(xL);
        loc->lWidth = NonNegative(TruncL(xR - xL + 1));
        loc->lHeight = NonNegative(TruncL(yB - yT + 1));
        loc->lOffsetX = loc->lOffsetY = 0;
        loc->lRectWidth = loc->lWidth;
        loc->lRectHeight = loc->lHeight;
        return;
    }

    const double s = std::sin(loc->dAngle), c = std::cos(loc->dAngle);
    const double offX = static_cast<double>(loc->lOffsetX), offY = static_cast<double>(loc->lOffsetY);
    const double rectW = static_cast<double>(loc->lRectWidth), rectH = static_cast<double>(loc->lRectHeight);
    const bool negative = loc->dAngle < 0.0;
    double xL, yT, xR, yB, ox, oy;
    if (negative) {
        // The sine is negative here, so the left edge comes from corner 0, the top from corner 1,
        // the right from corner 3 and the bottom from corner 2, each already moved out by its two
        // margins.
        xL = left + offX - L * c + T * s;
        yT = top + offY + (rectW + R) * s - T * c;
        xR = left + offX + (rectW + R) * c - (rectH + B) * s;
        yB = top + offY + (rectH + B) * c - L * s;
    } else {
        // For a positive angle the extremes shift round by one corner: left from corner 2, top
        // from corner 0, right from corner 1, bottom from corner 3.
        xL = left + offX - L * c - (rectH + B) * s;
        yT = top + offY - L * s - T * c;
        xR = left + offX + (rectW + R) * c + T * s;
        yB = top + offY + (rectW + R) * s + (rectH + B) * c;
    }
    SetGrownOffsetAndSize(loc, {top, left, offX, offY, T, L, R, B, s, c, xL, yT}, negative, m_lRoundUp != 0, ox, oy);
    loc->lTop = TruncL(yT);
    loc->lLeft = TruncL(xL);
    // One pixel for the inclusive edge and one for the fractions cut off at both ends. With xL =
    // 3.7 and xR = 10.2 the sum is 8.5, so 8 pixels from 3 reach pixel 10; adding just 1 would
    // stop at 9.
    loc->lWidth = NonNegative(TruncL(xR - xL + 2));
    loc->lHeight = NonNegative(TruncL(yB - yT + 2));
    if (clip) {
        ClipLeadingEdges(loc, xL, yT, ox, oy);
        // Comes after the leading edges are clipped, because it measures from the lLeft and lTop
        // they may have moved to 0.
        if (loc->lLeft + loc->lWidth > m_lWidth) loc->lWidth = m_lWidth - loc->lLeft;
        if (loc->lTop + loc->lHeight > m_lHeight) loc->lHeight = m_lHeight - loc->lTop;
    }
}

T_EQUATION CLocationUtility::GetEquation(T_DPoint p, T_DPoint q) {
    // Lines are held as c * y = a * x + b, so a vertical one has c = 0 and needs no infinite
    // slope. Two identical points also end here and give the vertical line through them.
    if (q.x == p.x) return {1, -q.x, 0};
    const double a = (q.y - p.y) / (q.x - p.x);
    return {a, q.y - a * q.x, 1};
}

// The parallel through p: slope and c are kept and b is solved from the point, which works for
// vertical lines too.
T_EQUATION CLocationUtility::GetEquation(double slope, double c, T_DPoint p) { return {slope, c * p.y - slope * p.x, c}; }

// Lines without a single crossing answer false and leave out at (0, 0).
bool CLocationUtility::GetCrossPoint(T_DPoint *out, T_EQUATION e1, T_EQUATION e2) {
    *out = {0, 0};
    if (e1.a == e2.a && e1.c == e2.c) return false;
    double x, y;
    if (e1.c == 0) {
        // With c = 0 an a of 0 describes no line, and two vertical lines are parallel.
        if (e1.a == 0 || e2.c == 0) return false;
        x = -e1.b / e1.a;
        y = (e2.a * x + e2.b) / e2.c;
    } else if (e2.c == 0) {
        if (e2.a == 0) return false;
        x = -e2.b / e2.a;
        y = (e1.a * x + e1.b) / e1.c;
    } else {
        // Equal slopes written with different c are parallel too.
        const double den = e1.c * e2.a / e2.c - e1.a;
        if (den == 0) return false;
        // Both equations are solved for y and set equal. For y = 2x + 1 and y = x + 3, den is 1 -
        // 2 = -1, x is (1 - 3) / -1 = 2 and y is 5.
        x = (e1.b - e1.c * e2.b / e2.c) / den;
        y = (e2.a * x + e2.b) / e2.c;
    }
    *out = {x, y};
    return true;
}

double CLocationUtility::GetDistance(T_DPoint p, T_DPoint q) { return std::hypot(q.x - p.x, q.y - p.y); }

// Slides the grown corner back towards its ungrown corner N until it meets the image edge, then
// splits what is left into the two margins along the rectangle's sides. Both shrink in the same
// proportion: margins of 10 and 20 pixels crossed halfway become 5 and 10.
void CLocationUtility::FitSize(T_DPoint *cross, double *first, double *second, const T_D4Rect *corners,
                               T_DPoint grown, T_EQUATION edge) const {
    double d[4];
    for (int i = 0; i < 4; ++i) d[i] = GetDistance(grown, corners->P[i]);
    auto strictlySmallest = [&](int i) {
        for (int j = 0; j < 4; ++j)
            if (j != i && !(d[i] < d[j])) return false;
        return true;
    };
    // N is the ungrown corner nearest the grown one, and a and b are its neighbours. Their order
    // decides which margin comes out as first, so it has to stay in step with PairFor. A tie for
    // the smallest distance ends at corner 3.
    int n, a, b;
    if (strictlySmallest(0)) {
        n = 0, a = 2, b = 1;
    } else if (strictlySmallest(1)) {
        n = 1, a = 0, b = 3;
    } else if (strictlySmallest(2)) {
        n = 2, a = 3, b = 0;
    } else {
        n = 3, a = 1, b = 2;
    }
    const T_DPoint N = corners->P[n], A = corners->P[a], B = corners->P[b];
    GetCrossPoint(cross, GetEquation(N, grown), edge);
    const T_EQUATION lineNA = GetEquation(N, A), lineNB = GetEquation(N, B);
    T_DPoint x1, x2;
    // A parallel to one side through the crossing cuts the other side's line; the distance from N
    // to that cut is the margin measured along that other side.
    GetCrossPoint(&x1, GetEquation(lineNA.a, lineNA.c, *cross), lineNB);
    GetCrossPoint(&x2, GetEquation(lineNB.a, lineNB.c, *cross), lineNA);
    *first = PixelsToMm(GetDistance(x1, N));
    *second = PixelsToMm(GetDistance(x2, N));
}

namespace {

// Coordinates and sizes far beyond any image (2^40 pixels) or margins that
// are not finite numbers of sane size would overflow the 64-bit sums below.
bool WithinReach(const LOCATION_DATA &loc, long width, long height, long dpi, const MYMARGINRECT *margins) {
    constexpr long kReach = 1L << 40;
    for (long v : {loc.lTop, loc.lLeft, loc.lWidth, loc.lHeight, loc.lRectWidth, loc.lRectHeight, loc.lOffsetX,
                   loc.lOffsetY, width, height})
        if (v > kReach || v < -kReach) return false;
    // The finite test has to stand by itself, since a NaN would pass every range comparison.
    // Within these limits a margin is at most 1e9 * 1e6 / 25.4, about 3.9e13 pixels, which fits a
    // 64-bit integer.
    if (!std::isfinite(loc.dAngle) || dpi > 1000000 || dpi < -1000000) return false;
    if (margins)
        for (double m : {margins->dTop, margins->dBottom, margins->dLeft, margins->dRight})
            if (!std::isfinite(m) || std::fabs(m) > 1e9) return false;
    return true;
}

}  // namespace

// Works in three passes: drop the margins at sides the bare location already crosses, shrink those
// that would carry it over an edge, then apply the result. The margins really used come back in
// effective, in millimetres. clip decides just how offsets are rounded; the final clipping happens
// either way.
IPCError CLocationUtility::SetMarginSize(LOCATION_DATA *loc, const MYMARGINRECT *margins, MYMARGINRECT *effective,
                                         long dpi, long width, long height, bool clip) {
    if (!loc || !effective) return IPC_BAD_PARAMETER;
    if (!WithinReach(*loc, width, height, dpi, margins)) return IPC_BAD_PARAMETER;
    // Both offsets negative puts the first corner beyond both leading edges of the box, so the
    // location is left as it is and gets no margins.
    if (loc->lOffsetX < 0 && loc->lOffsetY < 0) {
        *effective = {0, 0, 0, 0};
        return IPC_LOCATION_ADJUSTED;
    }
    m_lDpi = dpi;
    m_lWidth = width;
    m_lHeight = height;
    m_lRoundUp = clip ? 1 : 0;
    *effective = margins ? *margins : MYMARGINRECT{0, 0, 0, 0};

    // Angles below a millionth of a radian count as upright: 5e-7 * 1e6 = 0.5 is cut to 0. The box
    // then takes the rectangle's own size, because the upright paths read lWidth and lHeight.
    if (loc->dAngle != 0.0 && TruncL(loc->dAngle * 1e6) == 0) {
        loc->dAngle = 0.0;
        loc->lOffsetX = loc->lOffsetY = 0;
        loc->lWidth = loc->lRectWidth;
        loc->lHeight = loc->lRectHeight;
    }
    // Must be set before the first CheckOutOfPaper and PairFor, which both choose their corners by
    // it.
    m_lDirection = loc->dAngle == 0.0 ? 0 : (loc->dAngle > 0.0 ? 1 : 2);

    LOCATION_DATA probe = *loc;
    // The probe goes through the same box rebuild as the grown versions, but without margins, so
    // bare and grown corners can be compared.
    SetMargin(&probe, nullptr, false);
    T_D4Rect bare;
    LocationToRectangle(&bare, &probe);
    T_PAPER_OUT outBare;
    CheckOutOfPaper(&outBare, &bare);
    for (int side = kLeft; side <= kBottom; ++side) {
        if (!SideOut(outBare, side)) continue;
        const MarginPair pair = PairFor(m_lDirection, side);
        // Either margin at this corner would push it further out, so both go, even if the
        // neighbouring side itself still has room.
        effective->*pair.first = 0;
        effective->*pair.second = 0;
    }

    auto probeWith = [&](T_D4Rect *corners, T_PAPER_OUT *flags) {
        // Each probe starts from the unchanged location, so growth doesn't add up over the passes.
        LOCATION_DATA grown = *loc;
        SetMargin(&grown, effective, false);
        LocationToRectangle(corners, &grown);
        CheckOutOfPaper(flags, corners);
    };
    T_D4Rect grownCorners;
    T_PAPER_OUT outGrown;
    probeWith(&grownCorners, &outGrown);
    const double w = static_cast<double>(width), h = static_cast<double>(height);
    // The lines x = 0, y = 0, x = w and y = h in the c * y = a * x + b form, in the order of Side.
    const T_EQUATION edges[4] = {{1, 0, 0}, {0, 0, 1}, {1, -w, 0}, {0, h, 1}};
    for (int side = kLeft; side <= kBottom; ++side) {
        // Sides the bare location already crosses have had their margins zeroed above, so there is
        // nothing left to fit.
        if (!SideOut(outGrown, side) || SideOut(outBare, side)) continue;
        const MarginPair pair = PairFor(m_lDirection, side);
        if (m_lDirection == 0) {
            const double l = static_cast<double>(loc->lLeft), t = static_cast<double>(loc->lTop);
            const double lw = static_cast<double>(loc->lWidth), lh = static_cast<double>(loc->lHeight);
            switch (side) {
            // The room between the location and the edge becomes the margin: 12 pixels at 300 dpi
            // is 1.016 mm, which converts back to 12.
            case kLeft: effective->dLeft = PixelsToMm(l); break;
            case kTop: effective->dTop = PixelsToMm(t); break;
            case kRight: effective->dRight = PixelsToMm(w - lw - l); break;
            default: effective->dBottom = PixelsToMm(h - lh - t); break;
            }
        } else {
            T_DPoint cross;
            FitSize(&cross, &(effective->*pair.first), &(effective->*pair.second), &bare,
                    grownCorners.P[pair.corner], edges[side]);
        }
        // Fitting one corner changes two margins and may bring a later side back inside, so the
        // flags and corners are renewed before the next side is judged.
        if (side != kBottom) probeWith(&grownCorners, &outGrown);
    }
    // Clips regardless of the clip argument, which takes care of pixels that still stick out
    // through rounding or because the location itself crosses an edge.
    SetMargin(loc, effective, true);
    return IPC_SUCCESS;
}

// Applies margins without a CLocationUtility object and without fitting them: apart from margins
// dropped at the top of a rotated location, overshoot is cut from the box. A null location and
// all-zero margins both succeed and change nothing, so a location without margins isn't clipped
// either.
IPCError MarginPlus(LOCATION_DATA *loc, long dpi, long width, long height, bool roundUp, MYMARGINRECT m) {
    if (!loc) return IPC_SUCCESS;
    if (m.dTop == 0 && m.dBottom == 0 && m.dLeft == 0 && m.dRight == 0) return IPC_SUCCESS;
    if (!WithinReach(*loc, width, height, dpi, &m)) return IPC_BAD_PARAMETER;
    auto px = [&](double mm) {
        double v = mm * static_cast<double>(dpi) / 25.4;
        return static_cast<double>(TruncL(mm >= 0 ? v + 0.5 : v - 0.5));
    };
    double T = px(m.dTop), B = px(m.dBottom), L = px(m.dLeft), R = px(m.dRight);
    const double top = static_cast<double>(loc->lTop), left = static_cast<double>(loc->lLeft);
    const double w = static_cast<double>(width), h = static_cast<double>(height);

    if (loc->dAngle == 0.0) {
        double xL = left - L, yT = top - T;
        // The far edges are one past the last pixel here, unlike in SetMargin. Left 10, width 100
        // and margins of 5 pixels give xL = 5, xR = 115 and a width of 111.
        const double xR = left + static_cast<double>(loc->lWidth) + R;
        const double yB = top + static_cast<double>(loc->lHeight) + B;
        if (xL < 0) xL = 0;
        if (yT < 0) yT = 0;
        long newWidth = TruncL(xR - xL + 1), newHeight = TruncL(yB - yT + 1);
        // With xR = 115 and an image 110 wide, 116 - 109 = 7 comes off, so a box of 111 pixels
        // from 5 becomes 104 and ends at 109.
        if (xR + 1 >= w) newWidth -= TruncL((xR + 1) - (w - 1));
        if (yB + 1 >= h) newHeight -= TruncL((yB + 1) - (h - 1));
        loc->lTop = TruncL(yT);
        loc->lLeft = TruncL(xL);
        loc->lWidth = loc->lRectWidth = NonNegative(newWidth);
        loc->lHeight = loc->lRectHeight = NonNegative(newHeight);
        loc->lOffsetX = loc->lOffsetY = 0;
        return IPC_SUCCESS;
    }

    const double s = std::sin(loc->dAngle), c = std::cos(loc->dAngle);
    const double offX = static_cast<double>(loc->lOffsetX), offY = static_cast<double>(loc->lOffsetY);
    const double rectW = static_cast<double>(loc->lRectWidth), rectH = static_cast<double>(loc->lRectHeight);
    const bool negative = loc->dAngle < 0.0;
    // xL, yT and yB + 1 are whole pixels as soon as they are known; of
    // xR + 1 only the width term is.
    double xL, yT, xR1, yB1;
    // Reads the margins by reference, so calling it again after one is zeroed moves all four
    // edges.
    auto corners = [&]() {
        if (negative) {
            xL = std::trunc(left + offX - L * c + T * s);
            yT = std::trunc(top + offY + (rectW + R) * s - T * c);
            xR1 = left + offX + std::trunc((rectW + R) * c) - (rectH + B) * s + 1;
            yB1 = std::trunc(top + offY + (rectH + B) * c - L * s + 1);
        } else {
            xL = std::trunc(left + offX - L * c - (rectH + B) * s);
            yT = std::trunc(top + offY - L * s - T * c);
            xR1 = left + offX + std::trunc((rectW + R) * c) + T * s + 1;
            yB1 = std::trunc(top + offY + (rectW + R) * s + (rectH + B) * c + 1);
        }
    };
    corners();
    // A top corner pushed above the image loses the top margin, then the
    // other margin that lifts that corner.
    if (yT < 0 && yT < top) {
        T = 0;
        corners();
        // What still lifts the top corner is the left margin for a positive angle, through L * s,
        // and the right one for a negative angle, through (rectW + R) * s.
        if (yT < 0 && yT < top) {
            (negative ? R : L) = 0;
            corners();
        }
    }
    double ox, oy;
    // Runs after the margins are settled, as it adds them to the rectangle's size and takes the
    // offset from the final xL and yT.
    SetGrownOffsetAndSize(loc, {top, left, offX, offY, T, L, R, B, s, c, xL, yT}, negative, roundUp, ox, oy);
    loc->lTop = TruncL(yT);
    loc->lLeft = TruncL(xL);
    loc->lWidth = NonNegative(TruncL(xR1 - xL + 1));
    loc->lHeight = NonNegative(TruncL(yB1 - yT + 1));
    ClipLeadingEdges(loc, xL, yT, ox, oy);
    // With xL = 90, xR1 = 105 and an image 100 wide, the width of 16 loses 105 - 99 = 6, and the
    // remaining 10 pixels end at pixel 99.
    if (xR1 >= w) loc->lWidth -= TruncL(xR1 - (w - 1));
    if (yB1 >= h) loc->lHeight -= TruncL(yB1 - (h - 1));
    // A box that lies wholly outside the image loses more than its size in the cuts above and ends
    // up empty.
    loc->lWidth = NonNegative(loc->lWidth);
    loc->lHeight = NonNegative(loc->lHeight);
    return IPC_SUCCESS;
}
