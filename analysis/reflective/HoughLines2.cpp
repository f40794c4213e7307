// HoughLines2.cpp - the outline window of one photo and the rectangles
// traced in it: the window cut from the outline image, the sides moved to
// the preview's edge for a photo that reaches it, the four sides found by a
// Hough transform with their corners, the rectangle and angle from those
// sides, and the rectangle of the filled outline.
//
// Entry points: CImgDetect2::MakeClipData, CorrectTipArea, WriteHoughLine,
// DecideCrossPosition, MakeHoughDataToLocData, CheckPoint,
// MakeFillDataToLocData.
//
// A window is W x H cells; cell (c, r) shows the preview pixel
// (left - 32 + c, top - 32 + r) of the photo's location. 0 marks an outline
// cell, 255 anything else.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "CImgDetect2.h"
#include "ReflectiveDetail.h"

namespace {

constexpr long kAngles = 512;
// The angle step of the accumulator, pi / 512.
constexpr double kAngleStep = 0.006135923151542969;

struct TrigTables {
    double sine[kAngles];
    double cosine[kAngles];
    TrigTables() {
        for (long k = 0; k < kAngles; ++k) {
            sine[k] = std::sin(static_cast<double>(k) * kAngleStep);
            cosine[k] = std::cos(static_cast<double>(k) * kAngleStep);
        }
        // The two upright angles hold their exact values: a rounding residue
        // of cos(pi / 2) would move truncated corners and drawn rows of an
        // upright side by a whole cell.
        sine[0] = 0.0;
        cosine[0] = 1.0;
        sine[kAngles / 2] = 1.0;
        cosine[kAngles / 2] = 0.0;
    }
};

const TrigTables &Trig() {
    static const TrigTables tables;
    return tables;
}

// Positions, sizes, margins and borders far beyond any preview come from no
// analysis; the arithmetic on them stays clear of overflow by refusing them
// (or, for the rectangle from given sides, by pinning them).
constexpr long kReach = 1L << 40;
inline bool Sane(long v) { return v > -kReach && v < kReach; }
inline bool SaneLocation(const LOCATION_DATA &l) {
    return Sane(l.lLeft) && Sane(l.lTop) && Sane(l.lWidth) && Sane(l.lHeight) && Sane(l.lRectWidth) &&
           Sane(l.lRectHeight);
}
inline long Pin(long v) { return kvrefl::ClampLong(v, -kReach, kReach); }

}  // namespace

IPCError CImgDetect2::MakeClipData(unsigned char *window, long *labels, long *edges, LOCATION_DATA *location, long W,
                                   long H, long border) const {
    if (!window || !labels || !edges || !location || W < 1 || H < 1) return IPC_NO_MEMORY;
    if (!SaneLocation(*location) || !Sane(border) || !Sane(W) || !Sane(H)) return IPC_BAD_PARAMETER;
    std::memset(window, 255, static_cast<size_t>(W) * static_cast<size_t>(H));
    const long iw = ImageWidth(), ih = ImageHeight();
    const long label32 = static_cast<int32_t>(location->lLabel);
    for (long r = 1; r + 1 < H; ++r) {
        const long y = r - border + location->lTop - 2;
        if (y < 0 || y >= ih) continue;
        for (long c = 1; c + 1 < W; ++c) {
            const long x = c - border + location->lLeft - 2;
            if (x < 0 || x >= iw) continue;
            const long k = y * iw + x;
            window[r * W + c] = labels[k] == label32 && edges[k] == 1 ? 0 : 255;
        }
    }
    const long rh = H / 19, cw = W / 19;
    for (long r = rh * 7 + 1; r < rh * 12; ++r)
        for (long c = cw * 7 + 1; c < cw * 12; ++c) window[r * W + c] = 255;
    return IPC_SUCCESS;
}

void CImgDetect2::CorrectTipArea(LOCATION_DATA *l, long *corrections, long margin) const {
    if (!l || !corrections) return;
    for (int i = 0; i < 4; ++i) corrections[i] = 0;
    if (!SaneLocation(*l) || !Sane(margin)) return;
    const long w = ImageWidth(), h = ImageHeight(), m2 = 2 * margin;
    if (l->lLeft < m2) {
        corrections[0] = l->lLeft;
        l->lWidth += l->lLeft;
        l->lRectWidth += l->lLeft;
        l->lLeft = 0;
    }
    if (l->lTop < m2) {
        corrections[1] = l->lTop;
        l->lHeight += l->lTop;
        l->lRectHeight += l->lTop;
        l->lTop = 0;
    }
    if (l->lLeft + l->lWidth >= w - m2) {
        corrections[2] = w - 1 - l->lWidth - l->lLeft;
        l->lWidth = l->lRectWidth = w - 1 - l->lLeft;
    }
    if (l->lTop + l->lHeight >= h - m2) {
        corrections[3] = h - 1 - l->lHeight - l->lTop;
        l->lHeight = l->lRectHeight = h - 1 - l->lTop;
    }
}

IPCError CImgDetect2::WriteHoughLine(unsigned char *window, long W, long H, LOCATION_DATA *location,
                                     long *corrections, POINT32 *corners, long margin, long border) const {
    using kvrefl::TruncLong;
    if (!window || !location || !corrections || !corners || W < 1 || H < 1) return IPC_NO_MEMORY;
    if (!SaneLocation(*location) || !Sane(margin) || !Sane(border) || !Sane(W) || !Sane(H)) return IPC_BAD_PARAMETER;
    const TrigTables &t = Trig();
    const long R = TruncLong(std::sqrt(static_cast<double>(W) * static_cast<double>(W) +
                                       static_cast<double>(H) * static_cast<double>(H)));
    const long e = border + 1;
    const long voteLimit = TruncLong(0.5 * static_cast<double>(std::min(location->lWidth, location->lHeight)));
    const long span = 2 * R + 1;
    // One cell for every angle and every distance from -R to R; refused
    // beyond what one movable-memory block of 32-bit size holds.
    if (static_cast<uint64_t>(span) * kAngles > 0xFFFFFFFFull / sizeof(int32_t)) return IPC_NO_MEMORY;
    int32_t *acc = kvrefl::AllocWork<int32_t>(span * kAngles);
    if (!acc) return IPC_NO_MEMORY;
    auto at = [&](long k, long d) -> int32_t & { return acc[k * span + d + R]; };
    for (long r = 0; r < H; ++r)
        for (long c = 0; c < W; ++c) {
            if (window[r * W + c] != 0) continue;
            const double x = static_cast<double>(c), y = static_cast<double>(r);
            for (long k = 0; k < kAngles; ++k) {
                const long d = kvrefl::ClampLong(TruncLong(x * t.cosine[k] + y * t.sine[k] + 0.5), -R, R);
                ++at(k, d);
            }
        }
    long best = 0, kStar = 0;
    for (long k = 0; k < kAngles; ++k)
        for (long d = -R; d < R; ++d)
            if (at(k, d) > best) best = at(k, d), kStar = k;
    if (best == 0) {
        kvrefl::FreeWork(acc);
        return IPC_SUCCESS;
    }
    long delta = 3;
    bool upright = false;
    if (kStar < 3 || kStar > 509) {
        kStar = 0, delta = 0, upright = true;
    } else if (kStar >= 254 && kStar <= 258) {
        kStar = 256, delta = 0, upright = true;
    }
    const long k2 = kStar >= 256 ? kStar - 256 : kStar + 256;
    auto extreme = [&](long k, bool smallest) {
        if (smallest) {
            for (long d = -R; d <= R; ++d)
                if (at(k, d) != 0) return d;
        } else {
            for (long d = R; d >= -R; --d)
                if (at(k, d) != 0) return d;
        }
        return 0L;
    };
    long angles[4] = {kStar, k2, kStar, k2};
    long distances[4] = {extreme(kStar, true), extreme(k2, true), extreme(kStar, false), extreme(k2, false)};
    const long iw = ImageWidth(), ih = ImageHeight();
    for (int i = 0; i < 4; ++i) {
        const long a = angles[i], r = distances[i];
        long top = voteLimit, bestA = a, bestD = r;
        bool found = false;
        for (long aa = a - delta; aa <= a + delta; ++aa)
            for (long dd = r - 15; dd <= r + 15; ++dd) {
                long na = aa, nd = dd;
                if (na < 0) na += kAngles, nd = -nd;
                if (na >= kAngles) na -= kAngles, nd = -nd;
                if (nd < -R || nd > R) continue;
                if (at(na, nd) > top) top = at(na, nd), bestA = na, bestD = nd, found = true;
            }
        if (found) {
            angles[i] = bestA;
            distances[i] = bestD;
            continue;
        }
        if (!upright) continue;
        long &d = distances[i];
        const long nearRight = e + iw - location->lLeft, nearBottom = e + ih - location->lTop;
        if (corrections[0] != 0 && a == 0 && d >= e - margin && d <= e + 2 * margin)
            d = e - margin;
        else if (corrections[1] != 0 && a == 256 && d >= e - margin && d <= e + 2 * margin)
            d = e - margin;
        else if (corrections[2] != 0 && a == 0 && d >= nearRight - 2 * margin && d <= nearRight)
            d = nearRight;
        else if (corrections[3] != 0 && a == 256 && d >= nearBottom - 2 * margin && d <= nearBottom)
            d = nearBottom;
    }
    kvrefl::FreeWork(acc);

    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const double si = t.sine[angles[i]], ci = t.cosine[angles[i]];
        const double sj = t.sine[angles[j]], cj = t.cosine[angles[j]];
        const double den = ci * sj - cj * si;
        // Parallel sides meet nowhere: the outline is left untraced.
        if (den == 0.0) return IPC_SUCCESS;
        const double ri = static_cast<double>(distances[i]), rj = static_cast<double>(distances[j]);
        corners[i].lX = TruncLong((ri * sj - rj * si) / den);
        corners[i].lY = TruncLong((rj * ci - ri * cj) / den);
    }
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (corners[i].lX == corners[j].lX && corners[i].lY == corners[j].lY) return IPC_SUCCESS;
    MakeHoughDataToLocData(corners, angles, distances, location, upright, kAngles, W, H);

    for (int i = 0; i < 4; ++i) {
        const long a = angles[i];
        const double s = t.sine[a], c = t.cosine[a], r = static_cast<double>(distances[i]);
        auto rowWise = [&]() {
            for (long y = 1; y + 1 < H; ++y) {
                const long x = TruncLong((r - static_cast<double>(y) * s) / c);
                if (x > 0 && x < W - 1) window[y * W + x] = 0;
            }
        };
        if (a == 0) {
            rowWise();
            continue;
        }
        for (long x = 1; x + 1 < W; ++x) {
            const long y = TruncLong((r - static_cast<double>(x) * c) / s);
            if (y > 0 && y < H - 1) window[y * W + x] = 0;
        }
        if (a != 256) rowWise();
    }
    return IPC_SUCCESS;
}

void CImgDetect2::DecideCrossPosition(const long *corners, long *left, long *top, long *right, long *bottom, long W,
                                      long H) {
    // Every index starts at corner 0, so that it names a corner even when
    // no corner lies inside the window.
    long minX = W, minY = H, maxX = 0, maxY = 0;
    *left = *top = *right = *bottom = 0;
    for (long i = 0; i < 4; ++i) {
        const long x = corners[2 * i], y = corners[2 * i + 1];
        if (x < minX) minX = x, *left = i;
        if (y < minY) minY = y, *top = i;
        if (x > maxX) maxX = x, *right = i;
        if (y > maxY) maxY = y, *bottom = i;
    }
}

void CImgDetect2::MakeHoughDataToLocData(POINT32 *corners, long *angles, long *distances, LOCATION_DATA *location,
                                         bool upright, long n, long W, long H) {
    if (!corners || !angles || !distances || !location) return;
    long xy[8], r[4], k[4];
    for (int i = 0; i < 4; ++i) {
        xy[2 * i] = Pin(corners[i].lX), xy[2 * i + 1] = Pin(corners[i].lY);
        r[i] = Pin(distances[i]), k[i] = Pin(angles[i]);
    }
    long L, T, Rt, Bm;
    DecideCrossPosition(xy, &L, &T, &Rt, &Bm, W, H);
    if (L == T || L == Bm || T == Rt || Bm == Rt) upright = true;
    const long half = n / 2;
    if ((k[0] < half) != (k[2] < half)) upright = true;
    const bool rotated = !upright && n > 0 && (k[1] < half) == (k[3] < half);
    LOCATION_DATA &l = *location;
    const long xL = xy[2 * L], yL = xy[2 * L + 1], xT = xy[2 * T], yT = xy[2 * T + 1];
    const long xR = xy[2 * Rt], yB = xy[2 * Bm + 1];
    l.lTop = yT;
    l.lLeft = xL;
    l.lWidth = xR - xL - 1;
    l.lHeight = yB - yT - 1;
    if (!rotated) {
        l.dAngle = 0.0;
        l.lOffsetX = l.lOffsetY = 0;
        l.lRectWidth = l.lWidth;
        l.lRectHeight = l.lHeight;
        return;
    }
    const long m = std::min(k[0], k[1]);
    const double N = static_cast<double>(n);
    const long across02 = std::labs(r[2] - r[0]), across13 = std::labs(r[3] - r[1]);
    const bool firstSmaller = k[0] < k[1];
    if (m <= n / 4) {
        l.dAngle = (static_cast<double>(m) / N) * 3.14159265359;
        l.lOffsetY = 0;
        l.lOffsetX = xT + 1 - xL;
        l.lRectWidth = firstSmaller ? across02 : across13;
        l.lRectHeight = firstSmaller ? across13 : across02;
    } else {
        l.dAngle = -(static_cast<double>(half - m) / N) * 3.14159265359;
        l.lOffsetX = 0;
        l.lOffsetY = yL + 1 - yT;
        l.lRectWidth = firstSmaller ? across13 : across02;
        l.lRectHeight = firstSmaller ? across02 : across13;
    }
}

bool CImgDetect2::CheckPoint(long, long, const POINT32 *corners) {
    if (!corners) return false;
    bool anySet = false;
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j)
            if (corners[i].lX == corners[j].lX && corners[i].lY == corners[j].lY) return false;
        anySet |= corners[i].lX != -1 || corners[i].lY != -1;
    }
    return anySet;
}

IPCError CImgDetect2::MakeFillDataToLocData(LOCATION_DATA *location, unsigned char *window, long W, long H) {
    if (!location || !window || W < 1 || H < 1) return IPC_NO_MEMORY;
    location->lLabel = 255;
    if (static_cast<uint64_t>(W) * static_cast<uint64_t>(H) > 0xFFFFFFFFull / sizeof(long)) return IPC_NO_MEMORY;
    long r0 = H, r1 = -1, c0 = W, c1 = -1;
    for (long r = 0; r < H; ++r)
        for (long c = 0; c < W; ++c)
            if (window[r * W + c] == 255)
                r0 = std::min(r0, r), r1 = std::max(r1, r), c0 = std::min(c0, c), c1 = std::max(c1, c);
    long *cells = kvrefl::AllocWork<long>(W * H);
    if (!cells) return IPC_NO_MEMORY;
    for (long i = 0; i < W * H; ++i) cells[i] = window[i];
    // The measurement runs on the window as if it were the preview. Only
    // the label image is the window's: the preview-sized dark-or-edge image
    // is set aside for it, so that nothing indexes it with the window's
    // geometry, and everything is put back on the one way out.
    long *labels = m_plabData, *darkOrEdge = m_plDarkOrEdge;
    const DETECT_DATA saved = m_DetectData;
    m_plabData = cells;
    m_plDarkOrEdge = nullptr;
    m_DetectData.lWidth = W;
    m_DetectData.lHeight = H;
    m_DetectData.lBytesPerLine = ((24 * W + 31) / 32) * 4;
    const IPCError e = FindSkewAngle(location, MYRECT{r0, r1, c0, c1}, 255);
    m_plabData = labels;
    m_plDarkOrEdge = darkOrEdge;
    m_DetectData = saved;
    kvrefl::FreeWork(cells);
    return e;
}
