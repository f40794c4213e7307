// DetectDoc.cpp - document location on a scanned page: the object
// rectangle of the two-value analysis image, the skew angle from pairs of
// edge points and the smallest rotated box, the rotated rectangle with its
// refined extent, the shadow at the leading edge, the conversion back to
// page pixels with the inner margin, and the back side of a sheet.
//
// Entry point: CDetectDoc::GetLocationData.

#include "DetectDoc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "AnalysisNumbers.h"
#include "PDocWork.h"
#include "windows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double kPi = 3.14159265359;
constexpr long kBins = 100;  // trunc(max angle / step + 0.5)

// Calls visit(X, Y) for every object pixel of the two-value image inside rc
// (clamped to the image), at its position rotated by a about rc's top-left
// corner. Inlined into both callers, so the pixel loop stays free of calls.
template <class Visit>
inline void VisitRotatedObjectPixels(const long *twoValue, long width, long height, const MYRECT &rc, double a,
                                     Visit &&visit) {
    const double c = std::cos(a), s = std::sin(a);
    const long top = std::max(0L, rc.lTop), bottom = std::min(height - 1, rc.lBottom);
    const long left = std::max(0L, rc.lLeft), right = std::min(width - 1, rc.lRight);
    for (long y = top; y <= bottom; ++y) {
        const long *row = twoValue + y * width;
        const double dr = double(y - rc.lTop);
        for (long x = left; x <= right; ++x) {
            if (!row[x]) continue;
            const double dc = double(x - rc.lLeft);
            visit(dc * c - dr * s, dc * s + dr * c);
        }
    }
}

// The first and last object column of every row of rc (clamped to the
// image); a row without one has first > last. A rotation by an angle whose
// cosine is positive moves the pixels of one row to rotated coordinates
// that are monotonic along the row, in floating point as well, since each
// is one rounded product plus a value fixed for the row; so a row's extreme
// rotated coordinates are those of its two end pixels, and the extent of
// the rotated pixels needs only these.
struct RowSpans {
    long top = 0, bottom = -1, left = 0, right = -1;
    std::vector<long> first, last;
};

// Vectors of n entries each, or false when memory is out: the callers then
// take the pixel-by-pixel road, which needs none.
template <class... V>
bool Reserve(long n, V &...v) {
    try {
        (v.assign(static_cast<size_t>(n), {}), ...);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

bool FindRowSpans(const long *twoValue, long width, long height, const MYRECT &rc, RowSpans &spans) {
    spans.top = std::max(0L, rc.lTop);
    spans.bottom = std::min(height - 1, rc.lBottom);
    spans.left = std::max(0L, rc.lLeft);
    spans.right = std::min(width - 1, rc.lRight);
    const long rows = spans.bottom >= spans.top ? spans.bottom - spans.top + 1 : 0;
    if (!Reserve(rows, spans.first, spans.last)) return false;
    std::fill(spans.last.begin(), spans.last.end(), -1L);
    if (spans.right < spans.left) return true;
    for (long i = 0; i < rows; ++i) {
        const long *row = twoValue + (spans.top + i) * width;
        long f = spans.left;
        while (f <= spans.right && !row[f]) ++f;
        if (f > spans.right) continue;
        long l = spans.right;
        while (!row[l]) --l;
        spans.first[i] = f;
        spans.last[i] = l;
    }
    return true;
}

// Whether the end-pixel shortcut above holds for an angle.
bool RowEndsBoundRotation(double c, double s) { return c > 0 && std::isfinite(c) && std::isfinite(s); }

// The extent of the rotated object pixels of rc, from the rows' end pixels;
// each bound keeps its start value when no pixel is below (above) it.
void RotatedExtent(const RowSpans &spans, const MYRECT &rc, double c, double s, double &minX, double &maxX,
                   double &minY, double &maxY) {
    const long rows = static_cast<long>(spans.first.size());
    for (long i = 0; i < rows; ++i) {
        if (spans.first[i] > spans.last[i]) continue;
        const double dr = double(spans.top + i - rc.lTop);
        for (const long x : {spans.first[i], spans.last[i]}) {
            const double dc = double(x - rc.lLeft);
            const double X = dc * c - dr * s, Y = dc * s + dr * c;
            minX = std::min(minX, X);
            maxX = std::max(maxX, X);
            minY = std::min(minY, Y);
            maxY = std::max(maxY, Y);
        }
    }
}

}  // namespace

CDetectDoc::CDetectDoc()
    : m_bFrontSide(false), m_dMaxAngle(25.0 * kPi / 180.0), m_dAngleStep(0.25 * kPi / 180.0), m_lNoDocument(0) {}

IPCError CDetectDoc::GetLocationData(PREVIEW_DATA *page, LOCATION_DATA *loc, unsigned long, const GRAY_BG_INFO *grey,
                                     bool colour, bool csMode, bool frontSide) {
    if (!page || !loc || !grey) return IPC_BAD_PARAMETER;
    m_bFrontSide = frontSide;
    FrontData front{0, 0, 0, 0, 0};
    if (frontSide) {
        GetFrontSideData(*loc, front);
        // The projections hold every rotated pixel only while the cosine is
        // positive; a front angle of 90 degrees or more would index outside
        // them.
        if (!(std::fabs(front.dAngle) < kPi / 2)) return IPC_BAD_PARAMETER;
    }

    long H = page->lHeight;
    IPCError e = GetEffectiveAreaH(page, colour, H);
    if (e) return e;
    page->lHeight = H;

    if ((e = SetAnalysisData(page, colour, false))) return e;
    // The grey and two-value images are written whole before they are read.
    m_pGray = static_cast<unsigned char *>(AllocWorkUnfilled(m_lWidth * m_lHeight, 1));
    if (!m_pGray) return IPC_NO_MEMORY;
    if ((e = MakeGrayData(m_lWidth, m_lHeight, m_lBytePerLine, m_pImage, m_pGray, colour))) return e;
    SetGrayValueThreshold(static_cast<unsigned long>(grey->lGrayBase));
    m_pTwoValue = static_cast<long *>(AllocWorkUnfilled(m_lWidth * m_lHeight, sizeof(long)));
    if (!m_pTwoValue) return IPC_NO_MEMORY;
    if ((e = MakeTwoValueData(m_lWidth, m_lHeight, m_pGray, m_pTwoValue))) return e;

    if (csMode && (e = CorrectTwoValueDataForCS())) return e;

    if ((e = CorrectTwoValueDataForCustom(m_lWidth, m_lHeight, m_pTwoValue, colour, grey))) return e;
    if ((e = DoAreaLabeling(m_lWidth, m_lHeight, m_pTwoValue))) return e;
    if ((e = RemoveSmallLabelArea(true))) return e;

    if ((e = AnalysisDocumentArea(loc, front, page))) return e;
    if (!m_lNoDocument) {
        ChangeOutLocationData(loc);
        SetMarginToAreaInfo(loc, page);
    }
    if (m_bFrontSide) SetBackSideLocation(loc, front);
    return IPC_SUCCESS;
}

void CDetectDoc::GetFrontSideData(const LOCATION_DATA &loc, FrontData &front) const {
    front.dAngle = loc.dAngle;
    front.lWidth = loc.lWidth;
    front.lHeight = loc.lHeight;
    front.lRectWidth = loc.lRectWidth;
    front.lRectHeight = loc.lRectHeight;
}

bool CDetectDoc::IsCsBorderFound(long rows) const {
    const long n = std::min(rows, m_lHeight) * m_lWidth;
    for (long i = 0; i < n; ++i)
        if (m_pGray[i] > 199) return true;
    return false;
}

IPCError CDetectDoc::CorrectTwoValueDataForCS() {
    if (!m_pGray || !m_pTwoValue) return IPC_BAD_PARAMETER;
    const long w = m_lWidth, h = m_lHeight, res = m_lResolution;
    // Compared signed: a base below 32 leaves a negative low limit, which
    // every grey level passes.
    const long low = static_cast<long>(m_ulGrayLow), high = static_cast<long>(m_ulGrayHigh) + 35;
    auto decide = [&](long y, long x) {
        const long g = m_pGray[y * w + x];
        m_pTwoValue[y * w + x] = (low <= g && g <= high) ? 0 : 1;
    };
    const long n20 = MmToPixel(20, res), n5 = MmToPixel(5, res), n1 = MmToPixel(1, res), n15 = MmToPixel(1.5, res);
    for (long y = std::max(0L, h - n20); y < h; ++y)
        for (long x = 0; x < w; ++x) decide(y, x);
    const long left = std::min(n5, w), right = std::max(0L, w - n5);
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < left; ++x) decide(y, x);
        for (long x = right; x < w; ++x) decide(y, x);
    }
    long t = n1;
    if (IsCsBorderFound(n5)) t = n1 + n15;
    const long cleared = std::clamp(t, 0L, h);
    std::fill(m_pTwoValue, m_pTwoValue + cleared * w, 0L);
    for (long y = cleared; y < std::min(h, t + n5); ++y)
        for (long x = 0; x < w; ++x) decide(y, x);
    return IPC_SUCCESS;
}

void CDetectDoc::GetRctPosition(MYRECT &rect) {
    rect = MYRECT{m_lHeight, -1, m_lWidth, -1};
    for (long y = 0; y < m_lHeight; ++y) {
        const long *row = m_pTwoValue + y * m_lWidth;
        long first = 0;
        while (first < m_lWidth && !row[first]) ++first;
        if (first == m_lWidth) continue;
        long last = m_lWidth - 1;
        while (!row[last]) --last;
        rect.lTop = std::min(rect.lTop, y);
        rect.lBottom = y;
        rect.lLeft = std::min(rect.lLeft, first);
        rect.lRight = std::max(rect.lRight, last);
    }
    m_lNoDocument = rect.lBottom < 0 ? 1 : 0;
}

IPCError CDetectDoc::AnalysisDocumentArea(LOCATION_DATA *loc, const FrontData &front, const PREVIEW_DATA *page) {
    MYRECT rect;
    GetRctPosition(rect);
    if (m_lNoDocument) {
        std::memset(loc, 0, sizeof(*loc));
        loc->lWidth = loc->lRectWidth = page->lWidth;
        loc->lHeight = loc->lRectHeight = page->lHeight;
        return IPC_SUCCESS;
    }
    double a = 0;
    if (m_bFrontSide) {
        a = front.dAngle;
    } else {
        std::memset(loc, 0, sizeof(*loc));
        const IPCError e = DoFindSkewAngle(rect, a);
        if (e) return e;
    }
    return SetSkewAreaInfo(rect, a, loc);
}

IPCError CDetectDoc::DoFindSkewAngle(const MYRECT &rect, double &angle) {
    double candidates[kCandidates];
    std::fill(candidates, candidates + kCandidates, kEmptyCandidate);
    angle = 0;
    // Every pair of a side's points votes, so the work grows with the square
    // of their number. 4096 points a side (at 1 mm steps, a page over four
    // metres long) is more than any sheet gives and bounds a hostile page.
    constexpr long kMaxSidePoints = 4096;
    const long capacity = std::min(m_lWidth + m_lHeight, kMaxSidePoints);
    WorkBlock points(AllocWork(2 * capacity, sizeof(POINT32)));
    WorkBlock hist(AllocWork(kBins + 5, sizeof(long)));
    if (!points.p || !hist.p) return IPC_NO_MEMORY;
    POINT32 *pts = static_cast<POINT32 *>(points.p);
    long *h = static_cast<long *>(hist.p);
    long n1 = 0, n2 = 0;
    GetPosiForSkew(rect, pts, capacity, n1, n2);
    MakeSkewHist(pts, 0, n1, h);
    MakeSkewHist(pts, capacity, capacity + n2, h);
    GetCandidateAngle(h, candidates);
    SelectSkewAngle(rect, candidates, angle);
    return IPC_SUCCESS;
}

long CDetectDoc::GetPosiForSkew(const MYRECT &rect, POINT32 *points, long capacity, long &end1, long &end2) const {
    // A resolution below 13 dpi would make the 1 mm step 0 and the walk
    // endless; the step is at least one pixel.
    const long step = std::max(1L, MmToPixel(1, m_lResolution));
    if (rect.lBottom - rect.lTop >= rect.lRight - rect.lLeft)
        GetPortSamplingData(rect, step, points, capacity, end1, end2);
    else
        GetLandSamplingData(rect, step, points, capacity, end1, end2);
    return end1 + end2;
}

void CDetectDoc::GetPortSamplingData(const MYRECT &rc, long step, POINT32 *points, long capacity, long &end1,
                                     long &end2) const {
    const long w = m_lWidth, h = m_lHeight;
    const long top = std::max(0L, rc.lTop), bottom = std::min(h - 1, rc.lBottom);
    const long left = std::max(0L, rc.lLeft), right = std::min(w - 1, rc.lRight);
    for (int side = 0; side < 2; ++side) {
        POINT32 *list = points + side * capacity;
        long n = 0;
        for (long y = bottom; y >= top; y -= step) {
            if (y == 0) break;
            if (y == h - 1) continue;
            const long *row = m_pTwoValue + y * w;
            long x = -1;
            if (side == 0) {
                for (long c = left; c <= right; ++c)
                    if (row[c]) { x = c; break; }
            } else {
                for (long c = right; c >= left; --c)
                    if (row[c]) { x = c; break; }
            }
            if (x < 0 || x == 0 || x == w - 1) continue;
            if (n < capacity) list[n++] = POINT32{x, y};
            if (x == (side == 0 ? rc.lLeft : rc.lRight)) break;
        }
        (side == 0 ? end1 : end2) = n;
    }
}

void CDetectDoc::GetLandSamplingData(const MYRECT &rc, long step, POINT32 *points, long capacity, long &end1,
                                     long &end2) const {
    const long w = m_lWidth, h = m_lHeight;
    const long top = std::max(0L, rc.lTop), bottom = std::min(h - 1, rc.lBottom);
    const long left = std::max(0L, rc.lLeft), right = std::min(w - 1, rc.lRight);
    for (int side = 0; side < 2; ++side) {
        POINT32 *list = points + side * capacity;
        long n = 0;
        for (long x = side == 0 ? left : right; side == 0 ? x <= right : x >= left; x += side == 0 ? step : -step) {
            if (side == 0) {
                if (x == 0) continue;
                if (x == w - 1) break;
            } else {
                if (x == 0) break;
                if (x == w - 1) continue;
            }
            long y = -1;
            for (long r = bottom; r >= top; --r)
                if (m_pTwoValue[r * w + x]) { y = r; break; }
            if (y < 0 || y == 0 || y == h - 1) continue;
            if (n < capacity) list[n++] = POINT32{x, y};
            if (y == rc.lBottom) break;
        }
        (side == 0 ? end1 : end2) = n;
    }
}

double CDetectDoc::CalAngleFromTwoPoints(const POINT32 &p1, const POINT32 &p2) const {
    const double dx = std::labs(p1.lX - p2.lX) + 1.0, dy = std::labs(p1.lY - p2.lY) + 1.0;
    if (dy < dx) return p1.lY == p2.lY ? 0.0 : std::atan(dy / dx);
    return p1.lX == p2.lX ? 0.0 : std::atan(dx / dy);
}

void CDetectDoc::MakeSkewHist(const POINT32 *points, long begin, long end, long *hist) const {
    auto vote = [&](double a) {
        if (a <= m_dMaxAngle) ++hist[std::min(kBins, TruncL(a / m_dAngleStep))];
        else ++hist[kBins + 4];
    };
    const double step = m_dAngleStep, maxAngle = m_dMaxAngle;
    if (!(step > 0 && maxAngle > 0 && maxAngle < kPi / 2 && step * kBins < kPi / 2)) {
        for (long i = begin; i < end; ++i)
            for (long j = i + 1; j < end; ++j) vote(CalAngleFromTwoPoints(points[i], points[j]));
        return;
    }
    // Every pair's angle is the arc tangent of a ratio in (0, 1]; its bin
    // follows from the ratio against the tangents of the bin edges, without
    // the arc tangent. Both sides of that comparison are within a few units
    // in the last place of the true values, so a ratio much nearer than
    // kNear (relative) to an edge or to the tangent of the largest angle
    // takes the arc tangent instead, and every vote lands where the arc
    // tangent puts it.
    constexpr double kNear = 1e-9;
    double edge[kBins + 2];
    edge[0] = 0;
    for (long k = 1; k <= kBins; ++k) edge[k] = std::tan(k * step);
    edge[kBins + 1] = HUGE_VAL;
    const double steepFrom = std::tan(maxAngle);
    // The bin at the start of each of kCells equal parts of (0, 1]; a part
    // is narrower than any bin, so a ratio is at most one edge past it.
    constexpr long kCells = 4096;
    unsigned char cellBin[kCells + 1];
    for (long cell = 0, b = 0; cell <= kCells; ++cell) {
        const double r = double(cell) / kCells;
        while (b < kBins && r >= edge[b + 1]) ++b;
        cellBin[cell] = static_cast<unsigned char>(b);
    }
    for (long i = begin; i < end; ++i) {
        const POINT32 p1 = points[i];
        for (long j = i + 1; j < end; ++j) {
            const POINT32 p2 = points[j];
            // As CalAngleFromTwoPoints, up to the arc tangent.
            const double dx = std::labs(p1.lX - p2.lX) + 1.0, dy = std::labs(p1.lY - p2.lY) + 1.0;
            double r;
            if (dy < dx) {
                if (p1.lY == p2.lY) {
                    ++hist[0];
                    continue;
                }
                r = dy / dx;
            } else {
                if (p1.lX == p2.lX) {
                    ++hist[0];
                    continue;
                }
                r = dx / dy;
            }
            long b = cellBin[static_cast<long>(r * kCells)];
            while (b < kBins && r >= edge[b + 1]) ++b;
            while (b > 0 && r < edge[b]) --b;
            const double margin = kNear * r;
            if (r - edge[b] <= margin || edge[b + 1] - r <= margin || std::fabs(r - steepFrom) <= margin) {
                vote(std::atan(r));
                continue;
            }
            if (r > steepFrom) ++hist[kBins + 4];
            else ++hist[b];
        }
    }
}

void CDetectDoc::GetCandidateAngle(const long *hist, double *candidates) const {
    long peak = 0;
    for (long b = 1; b < kBins; ++b) peak = std::max(peak, hist[b]);
    const long threshold = TruncL(0.5 * peak) + 1;
    long bins[kBins], counts[kBins], listed = 0;
    for (long b = 0; b < kBins; ++b)
        if (hist[b] >= threshold) {
            bins[listed] = b;
            counts[listed] = hist[b];
            ++listed;
        }
    for (long i = 0; i < listed; ++i)
        for (long j = i + 1; j < listed; ++j)
            if (counts[i] < counts[j]) {
                std::swap(counts[i], counts[j]);
                std::swap(bins[i], bins[j]);
            }
    const long steep = hist[kBins + 4];
    long total = steep;
    for (long b = 0; b < kBins; ++b) total += hist[b];
    if (total <= 100 || steep * 100 / total >= 60) {
        std::fill(candidates, candidates + kCandidates, 0.0);
        return;
    }
    for (long k = 0; k < std::min<long>(kCandidates, listed); ++k)
        candidates[k] = bins[k] == 0 ? 0.0 : (bins[k] + 0.5) * m_dAngleStep;
}

void CDetectDoc::SelectSkewAngle(const MYRECT &rect, double *candidates, double &angle) const {
    double best = 2147483648.0;
    angle = 0;
    // Every candidate is measured on the same rows: their ends are found once.
    RowSpans spans;
    const bool haveSpans = FindRowSpans(m_pTwoValue, m_lWidth, m_lHeight, rect, spans);
    auto fitting = [&](double a) {
        if (a == 0) return double(rect.lBottom + 1 - rect.lTop) * double(rect.lRight + 1 - rect.lLeft);
        const double c = std::cos(a), s = std::sin(a);
        if (!haveSpans || !RowEndsBoundRotation(c, s)) return FittingAreaSize(rect, a);
        double minX = m_lWidth, minY = m_lHeight, maxX = -1, maxY = -1;
        RotatedExtent(spans, rect, c, s, minX, maxX, minY, maxY);
        return (maxX - minX) * (maxY - minY);
    };
    for (int k = 0; k < kCandidates; ++k) {
        if (candidates[k] == kEmptyCandidate) continue;
        // As RotationRctAreaSize: the sign whose box is smaller.
        const double plus = fitting(candidates[k]), minus = fitting(-candidates[k]);
        double area = plus;
        if (minus < plus) {
            candidates[k] = -candidates[k];
            area = minus;
        }
        if (area < best) {
            best = area;
            angle = candidates[k];
        }
    }
}

double CDetectDoc::RotationRctAreaSize(const MYRECT &rect, double &candidate) const {
    const double plus = FittingAreaSize(rect, candidate), minus = FittingAreaSize(rect, -candidate);
    if (minus < plus) {
        candidate = -candidate;
        return minus;
    }
    return plus;
}

double CDetectDoc::FittingAreaSize(const MYRECT &rc, double a) const {
    if (a == 0) return double(rc.lBottom + 1 - rc.lTop) * double(rc.lRight + 1 - rc.lLeft);
    double minX = m_lWidth, minY = m_lHeight, maxX = -1, maxY = -1;
    const double c = std::cos(a), s = std::sin(a);
    RowSpans spans;
    if (RowEndsBoundRotation(c, s) && FindRowSpans(m_pTwoValue, m_lWidth, m_lHeight, rc, spans)) {
        RotatedExtent(spans, rc, c, s, minX, maxX, minY, maxY);
        return (maxX - minX) * (maxY - minY);
    }
    VisitRotatedObjectPixels(m_pTwoValue, m_lWidth, m_lHeight, rc, a, [&](double X, double Y) {
        minX = std::min(minX, X);
        maxX = std::max(maxX, X);
        minY = std::min(minY, Y);
        maxY = std::max(maxY, Y);
    });
    return (maxX - minX) * (maxY - minY);
}

IPCError CDetectDoc::SetSkewAreaInfo(const MYRECT &rc, double a, LOCATION_DATA *loc) {
    const long M = std::max(m_lWidth, m_lHeight), slots = 3 * M;
    WorkBlock px(AllocWork(slots, sizeof(long)));
    WorkBlock py(AllocWork(slots, sizeof(long)));
    if (!px.p || !py.p) return IPC_NO_MEMORY;
    long *projX = static_cast<long *>(px.p), *projY = static_cast<long *>(py.p);

    double minX = slots, maxX = -1, minY = slots, maxY = -1;
    const double c = std::cos(a), s = std::sin(a);
    // With the corner inside the image the rotated coordinates are finite
    // and no farther from it than the image's size, so a slot is between 1
    // and 3 M - 2 and the plain conversion to int equals TruncL. The column
    // products are made once; a pixel's coordinates are then the same two
    // rounded sums as the rotation forms. The slots of a row are worked out
    // without a branch, then counted for its object pixels; a row's pixels
    // mostly share their Y slot, so those are counted in a run and added
    // once.
    RowSpans spans;
    std::vector<double> colC, colS;
    std::vector<int> slotX, slotY;
    const long cols = std::min(m_lWidth - 1, rc.lRight) - std::max(0L, rc.lLeft) + 1;
    if (RowEndsBoundRotation(c, s) && rc.lLeft >= 0 && rc.lLeft < m_lWidth && rc.lTop >= 0 && rc.lTop < m_lHeight &&
        slots < INT_MAX && Reserve(std::max(0L, cols), colC, colS, slotX, slotY) &&
        FindRowSpans(m_pTwoValue, m_lWidth, m_lHeight, rc, spans)) {
        RotatedExtent(spans, rc, c, s, minX, maxX, minY, maxY);
        for (long j = 0; j < cols; ++j) {
            const double dc = double(spans.left + j - rc.lLeft);
            colC[j] = dc * c;
            colS[j] = dc * s;
        }
        const double m = double(M);
        const unsigned long uslots = static_cast<unsigned long>(slots);
        const long rows = static_cast<long>(spans.first.size());
        for (long i = 0; i < rows; ++i) {
            if (spans.first[i] > spans.last[i]) continue;
            const long *row = m_pTwoValue + (spans.top + i) * m_lWidth + spans.left;
            const double dr = double(spans.top + i - rc.lTop);
            const double drS = dr * s, drC = dr * c;
            const long j0 = spans.first[i] - spans.left, j1 = spans.last[i] - spans.left;
            long j = j0;
#if defined(__SSE2__)
            // Two pixels at a time: the same additions in the same order, and
            // the same truncation.
            const __m128d vm = _mm_set1_pd(m), vHalf = _mm_set1_pd(0.5), vS = _mm_set1_pd(drS),
                          vC = _mm_set1_pd(drC);
            for (; j < j1; j += 2) {
                const __m128d X = _mm_sub_pd(_mm_loadu_pd(&colC[j]), vS), Y = _mm_add_pd(_mm_loadu_pd(&colS[j]), vC);
                _mm_storel_epi64(reinterpret_cast<__m128i *>(&slotX[j]),
                                 _mm_cvttpd_epi32(_mm_add_pd(_mm_add_pd(vm, X), vHalf)));
                _mm_storel_epi64(reinterpret_cast<__m128i *>(&slotY[j]),
                                 _mm_cvttpd_epi32(_mm_add_pd(_mm_add_pd(vm, Y), vHalf)));
            }
#endif
            for (; j <= j1; ++j) {
                slotX[j] = static_cast<int>(m + (colC[j] - drS) + 0.5);
                slotY[j] = static_cast<int>(m + (colS[j] + drC) + 0.5);
            }
            long runY = -1, runCount = 0;
            for (j = j0; j <= j1; ++j) {
                if (!row[j]) continue;
                const long ix = slotX[j], iy = slotY[j];
                if (static_cast<unsigned long>(ix) < uslots) ++projX[ix];
                if (iy == runY) {
                    ++runCount;
                } else {
                    if (static_cast<unsigned long>(runY) < uslots) projY[runY] += runCount;
                    runY = iy;
                    runCount = 1;
                }
            }
            if (static_cast<unsigned long>(runY) < uslots) projY[runY] += runCount;
        }
    } else {
        VisitRotatedObjectPixels(m_pTwoValue, m_lWidth, m_lHeight, rc, a, [&](double X, double Y) {
            minX = std::min(minX, X);
            maxX = std::max(maxX, X);
            minY = std::min(minY, Y);
            maxY = std::max(maxY, Y);
            const long ix = TruncL(M + X + 0.5), iy = TruncL(M + Y + 0.5);
            if (ix >= 0 && ix < slots) ++projX[ix];
            if (iy >= 0 && iy < slots) ++projY[iy];
        });
    }
    MYMARGINRECT extent{minY, maxY, minX, maxX};
    CorrectRotationPosition(projX, projY, M, extent);
    minX = extent.dLeft;
    maxX = extent.dRight;
    minY = extent.dTop;
    maxY = extent.dBottom;

    long l, r, t, b;
    if (a == 0) {
        l = TruncL(minX + 0.5);
        r = TruncL(maxX + 0.5);
        t = TruncL(minY + 0.5);
        b = TruncL(maxY + 0.5);
        loc->lOffsetX = loc->lOffsetY = 0;
    } else if (a > 0) {
        l = TruncL(minX * c + minY * s + 0.5);
        r = TruncL(maxX * c + maxY * s + 0.5);
        t = TruncL(minY * c - maxX * s + 0.5);
        b = TruncL(maxY * c - minX * s + 0.5);
        loc->lOffsetX = 0;
        loc->lOffsetY = TruncL(minY * c - minX * s + 0.5) - t;
    } else {
        l = TruncL(minX * c + maxY * s + 0.5);
        r = TruncL(maxX * c + minY * s + 0.5);
        t = TruncL(minY * c - minX * s + 0.5);
        b = TruncL(maxY * c - maxX * s + 0.5);
        loc->lOffsetY = 0;
        loc->lOffsetX = TruncL(minX * c + minY * s + 0.5) - l;
    }
    loc->lLeft = rc.lLeft + l;
    loc->lTop = rc.lTop + t;
    loc->lWidth = r - l;
    loc->lHeight = b - t;
    const MYRECT box{loc->lTop, loc->lTop + loc->lHeight - 1, loc->lLeft, loc->lLeft + loc->lWidth - 1};

    EvaluateAreaInformation(loc);

    if (a != 0) {
        loc->lRectWidth = TruncL(maxX) - TruncL(minX + 1);
        loc->lRectHeight = TruncL(maxY) - TruncL(minY + 1);
    } else {
        loc->lRectWidth = loc->lWidth;
        loc->lRectHeight = loc->lHeight;
    }

    if (!m_bFrontSide) {
        const IPCError e = RemovalShadow(a, extent, box, loc);
        if (e) {
            loc->dAngle = a;
            return e;
        }
    }
    loc->dAngle = -a;
    return IPC_SUCCESS;
}

void CDetectDoc::CorrectRotationPosition(const long *projX, const long *projY, long M, MYMARGINRECT &ext) const {
    const long t = MmToPixel(2, m_lResolution), slots = 3 * M;
    const long spanX = TruncL(ext.dRight - ext.dLeft), spanY = TruncL(ext.dBottom - ext.dTop);
    auto inward = [&](const long *proj, double &v, long dir, long half) {
        const long start = M + TruncL(v);
        for (long k = 0; k <= t; ++k) {
            const long i = start + dir * k;
            if (i < 0 || i >= slots) continue;
            if (proj[i] > half) {
                v = v - TruncL(v) + double(i - M);
                return;
            }
        }
    };
    inward(projX, ext.dLeft, +1, spanY / 2);
    inward(projX, ext.dRight, -1, spanY / 2);
    inward(projY, ext.dTop, +1, spanX / 2);
    inward(projY, ext.dBottom, -1, spanX / 2);
}

void CDetectDoc::EvaluateAreaInformation(LOCATION_DATA *loc) const {
    const long w = m_lWidth, h = m_lHeight;
    if (loc->lTop < 0) {
        loc->lOffsetY += loc->lTop;
        loc->lHeight += loc->lTop;
        loc->lTop = 0;
    }
    if (loc->lTop + loc->lHeight >= h) loc->lHeight = h - loc->lTop;
    if (loc->lLeft < 0) {
        loc->lOffsetX += loc->lLeft;
        loc->lWidth += loc->lLeft;
        loc->lLeft = 0;
        loc->lWidth = std::min(loc->lWidth, w);
    } else if (loc->lLeft + loc->lWidth >= w) {
        loc->lWidth = w - loc->lLeft;
    }
}

IPCError CDetectDoc::RemovalShadow(double a, MYMARGINRECT &ext, const MYRECT &box, LOCATION_DATA *loc) {
    if (!(ext.dTop < ext.dBottom && ext.dLeft < ext.dRight && box.lTop < box.lBottom && box.lRight > box.lLeft))
        return IPC_BAD_PARAMETER;
    const long sw = TruncL(ext.dRight - ext.dLeft + 0.5), sh = MmToPixel(5, m_lResolution);
    if (sw < 1 || sh < 1) return IPC_BAD_PARAMETER;
    WorkBlock strip(AllocWork(sh, sw));
    if (!strip.p) return IPC_NO_MEMORY;
    unsigned char *s = static_cast<unsigned char *>(strip.p);
    MakeRotationImage(a, ext, loc, s, sw, sh);
    const long d = GetRemovalShadePosition(s, sw, sh);
    ext.dTop += d;
    CorrectRemovalShadowPosition(a, d, ext, box, loc);
    return IPC_SUCCESS;
}

void CDetectDoc::MakeRotationImage(double a, const MYMARGINRECT &ext, const LOCATION_DATA *loc, unsigned char *strip,
                                   long sw, long sh) const {
    // Only the strip's rows of the upright copy are ever read, so only those
    // are resampled.
    const long rows = std::min(sh, TruncL(ext.dBottom - ext.dTop + 0.5));
    const double c = std::cos(a), s = std::sin(a);
    const double r0 = double(loc->lTop + loc->lOffsetY), c0 = double(loc->lLeft + loc->lOffsetX);
    for (long i = 0; i < rows; ++i) {
        unsigned char *out = strip + i * sw;
        for (long j = 0; j < sw; ++j) {
            const long y = TruncL(r0 + i * c - j * s + 0.5), x = TruncL(c0 + i * s + j * c + 0.5);
            out[j] = (y >= 0 && y < m_lHeight && x >= 0 && x < m_lWidth) ? m_pGray[y * m_lWidth + x] : 255;
        }
    }
}

long CDetectDoc::GetRemovalShadePosition(const unsigned char *strip, long sw, long sh) const {
    if (sh <= 1) return 0;
    // A row with no pixel below 255 lies outside the page or on pure white
    // paper; it counts as white.
    auto mean = [&](long r) -> long {
        const unsigned char *row = strip + r * sw;
        long sum = 0, count = 0;
        for (long j = 0; j < sw; ++j)
            if (row[j] < 255) {
                sum += row[j];
                ++count;
            }
        return count ? TruncL(double(sum) / count + 0.5) : 255;
    };
    long prev = mean(0);
    if (prev > static_cast<long>(m_ulGrayHigh) + 20) return 0;
    long best = 0, bestRise = 20;
    for (long r = 1; r < sh; ++r) {
        const long m = mean(r);
        if (m - prev > bestRise) {
            bestRise = m - prev;
            best = r;
        }
        prev = m;
    }
    return best;
}

void CDetectDoc::CorrectRemovalShadowPosition(double a, long d, const MYMARGINRECT &ext, const MYRECT &box,
                                              LOCATION_DATA *loc) const {
    const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    loc->lTop = std::max(0L, TruncL(box.lTop + d * c + 0.5));
    loc->lLeft = a >= 0 ? std::max(0L, TruncL(box.lLeft + 0.5)) : std::max(0L, TruncL(box.lLeft + d * s + 0.5));
    loc->lWidth = loc->lWidth + 1 - TruncL(d * s);
    loc->lHeight = loc->lHeight + 1 - TruncL(d * c);
    if (a == 0) {
        loc->lRectWidth = TruncL(loc->lWidth - 0.5);
        loc->lRectHeight = TruncL(loc->lHeight - 0.5);
    } else {
        loc->lRectWidth = TruncL(ext.dRight - ext.dLeft + 0.5);
        loc->lRectHeight = TruncL(ext.dBottom - ext.dTop + 0.5);
    }
}

void CDetectDoc::ChangeOutLocationData(LOCATION_DATA *loc) const {
    const double f = m_dScale;
    if (!(f > 1)) return;
    loc->lWidth = TruncL(loc->lWidth * f - 1);
    loc->lHeight = TruncL(loc->lHeight * f - 1);
    loc->lRectWidth = TruncL(loc->lRectWidth * f - 1);
    loc->lRectHeight = TruncL(loc->lRectHeight * f - 1);
    loc->lTop = loc->lTop > 0 ? TruncL(loc->lTop * f + 1) : 0;
    loc->lLeft = loc->lLeft > 0 ? TruncL(loc->lLeft * f + 1) : 0;
    if (loc->lOffsetX != 0) loc->lOffsetX = TruncL(loc->lOffsetX * f + 1);
    if (loc->lOffsetY != 0) loc->lOffsetY = TruncL(loc->lOffsetY * f + 1);
}

void CDetectDoc::SetMarginToAreaInfo(LOCATION_DATA *loc, const PREVIEW_DATA *page) const {
    const long W = page->lWidth, H = page->lHeight, m = MmToPixel(0.5, page->lResolution);
    loc->lLeft += m;
    if (loc->lLeft >= W - 1) loc->lLeft = 0;
    loc->lTop += m;
    if (loc->lTop >= H - 1) loc->lTop = 0;
    loc->lRectHeight -= 2 * m;
    if (loc->lRectHeight < 1) loc->lRectHeight = H;
    loc->lRectWidth -= 2 * m;
    if (loc->lRectWidth < 1) loc->lRectWidth = W;
    loc->lHeight -= 2 * m;
    if (loc->lHeight < 1) loc->lHeight = H;
    loc->lWidth -= 2 * m;
    if (loc->lWidth < 1) loc->lWidth = W;
    CorrectLocationSize(loc, W, H);
}

void CDetectDoc::CorrectLocationSize(LOCATION_DATA *loc, long W, long H) const {
    if (loc->lTop + loc->lHeight >= H) loc->lHeight = H - loc->lTop;
    if (loc->lLeft + loc->lWidth >= W) loc->lWidth = W - loc->lLeft;
    loc->lRectHeight = std::min(loc->lRectHeight, H);
    loc->lRectWidth = std::min(loc->lRectWidth, W);
}

void CDetectDoc::SetBackSideLocation(LOCATION_DATA *loc, const FrontData &front) const {
    const LOCATION_DATA found = *loc;
    GetBackSideLocation(found, front, loc);
}

void CDetectDoc::GetBackSideLocation(const LOCATION_DATA &found, const FrontData &front, LOCATION_DATA *out) const {
    out->lTop = found.lTop;
    out->lLeft = found.lLeft;
    out->lOffsetX = found.lOffsetX;
    out->lOffsetY = found.lOffsetY;
    out->lWidth = front.lWidth;
    out->lHeight = front.lHeight;
    out->lRectWidth = front.lRectWidth;
    out->lRectHeight = front.lRectHeight;
    out->dAngle = -front.dAngle;
}
