// MountPosition.cpp - the slide inside each slide-mount window: the window
// cut out of the preview along its angle, the inner edge of the mount's
// frame, the four edges of the picture, upright or lying, edges that were
// not seen completed from the expected picture size, and the result in
// preview coordinates appended to result list 1.
//
// Entry points: CFAR::AnalysMountFilmPosition, CFAR::MakeBestLUT,
// CFAR::SetBestThresholdMount, CFAR::CorrectMountArea,
// CFAR::ConvertLocalToGrovalMount.
//
// An edge found by its profile is kept as a positive position; an edge that
// had to be taken from a fallback is kept negated, so the completion knows
// which sides it may move.

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "CFAR.h"
#include "WindowList.h"

namespace {

long Round(double v) { return static_cast<long>(v + 0.5); }

// Coordinates every window of this preview lies within; a window outside
// them (from a hostile list) could not be converted without overflowing.
constexpr long kCoordinateLimit = 1L << 31;

bool WindowWithinReach(const LOCATION_DATA &w, long previewWidth, long previewHeight) {
    for (long v : {w.lTop, w.lLeft, w.lOffsetX, w.lOffsetY})
        if (v < -kCoordinateLimit || v > kCoordinateLimit) return false;
    // Larger than the preview's width and height together, a window reaches
    // past every pixel in any direction.
    const long reach = previewWidth + previewHeight + 2;
    return w.lRectWidth <= reach && w.lRectHeight <= reach && std::isfinite(w.dAngle);
}

// One side's edge search over profile p: from start toward centre
// (exclusive), step dir. The value just outside start (0 past the profile's
// ends) is where the strongest edge starts.
long SearchEdge(const std::vector<long> &p, long start, long centre, long dir, double low, double strong,
                double near, long fallback) {
    const long n = static_cast<long>(p.size());
    auto at = [&](long k) { return k >= 0 && k < n ? p[k] : 0; };
    long first = -1;
    long strongest = at(start - dir), past = start - dir;
    for (long k = start; dir > 0 ? k < centre : k > centre; k += dir) {
        if (k < 0 || k >= n) break;
        const long v = p[k];
        if (first < 0 && static_cast<double>(v) > low) first = k;
        if (v > strongest) strongest = v, past = k + dir;
    }
    if (first < 0) return fallback;
    if (std::fabs(static_cast<double>(first - past)) > near)
        return static_cast<double>(p[first]) >= strong ? first : -first;
    return static_cast<double>(strongest) < strong ? -first : past;
}

// One direction's completion with the expected side e around centre.
void Complete(long &nearEdge, long &farEdge, long e, long centre) {
    const bool nearSure = nearEdge >= 0, farSure = farEdge >= 0;
    const long span = std::labs(farEdge) - std::labs(nearEdge);
    if (!nearSure && !farSure) {
        if (span < e)
            nearEdge = centre - e / 2, farEdge = centre + e / 2;
        else
            nearEdge = std::labs(nearEdge), farEdge = std::labs(farEdge);
    } else if (!farSure) {
        farEdge = nearEdge + e;
    } else if (!nearSure) {
        nearEdge = farEdge - e;
    } else if (span < e) {
        nearEdge = centre - e / 2, farEdge = centre + e / 2;
    }
}

}  // namespace

FAR_RESULT CFAR::AnalysMountFilmPosition() {
    FAR_LIST &results = m_ResultList[1];
    std::free(results.pData);
    results.lCount = 0;
    if (!(results.pData = static_cast<LOCATION_DATA *>(std::malloc(sizeof(LOCATION_DATA))))) return FAR_NO_MEMORY;
    long histogram[256];
    const long dpi = m_FilmData.lResolution;
    if (dpi <= 0 || (!m_pImage && m_FilmData.lWidth > 0 && m_FilmData.lHeight > 0)) return FAR_BAD_PARAMETER;
    const long model = static_cast<long>(m_dwModelId);
    long orientationItem = 0;
    if (!m_ScannerInfo.GetScannerInfo(&orientationItem, 1, 5, 4001, 0)) orientationItem = 0;
    const long e1 = Round(static_cast<double>(dpi) * 21.5 / 25.4), e2 = Round(static_cast<double>(dpi) * 33.2 / 25.4);
    const long bytesPerPixel = GetBytePerPixel();

    try {
        std::vector<unsigned char> image;
        std::vector<long> columnEdges, rowEdges, rowContent;
        for (long i = 0; i < m_lStripCount && m_pStripList; ++i) {
            const LOCATION_DATA window = m_pStripList[i];
            const long W = window.lRectWidth, H = window.lRectHeight;
            // A window without two columns and three rows has no edges to
            // measure and holds no slide.
            if (W <= 1 || H <= 2 || !WindowWithinReach(window, m_FilmData.lWidth, m_FilmData.lHeight)) continue;
            const size_t bytes = WorkBufferBytes(W, H);
            if (!bytes) return FAR_NO_MEMORY;
            image.assign(bytes, 0);
            for (long &h : histogram) h = 0;
            long filmPixels = 0;
            const double c = std::cos(window.dAngle), s = std::sin(window.dAngle);
            const double x0 = static_cast<double>(window.lLeft) + static_cast<double>(window.lOffsetX);
            const double y0 = static_cast<double>(window.lTop) + static_cast<double>(window.lOffsetY);
            for (long y = 0; y < H; ++y) {
                for (long x = 0; x < W; ++x) {
                    const double dx = static_cast<double>(x), dy = static_cast<double>(y);
                    const double px = x0 + std::trunc(dx * c - dy * s + 0.5);
                    const double py = y0 + std::trunc(dx * s + dy * c + 0.5);
                    if (!(px >= 0 && py >= 0 && px < static_cast<double>(m_FilmData.lWidth) &&
                          py < static_cast<double>(m_FilmData.lHeight)))
                        continue;
                    const long v = GetShadeValue2(static_cast<long>(py) * m_FilmData.lBytesPerRow +
                                                  static_cast<long>(px) * bytesPerPixel);
                    image[static_cast<size_t>(y * W + x)] = static_cast<unsigned char>(v);
                    ++histogram[v];
                    if (v >= 10 && v < m_lBrightLimit3) ++filmPixels;
                }
            }

            unsigned char table[256];
            for (int v = 0; v < 256; ++v) table[v] = static_cast<unsigned char>(v);
            if (m_FilmData.wTpuAreaClass != 2) MakeBestLUT(histogram, table, filmPixels);
            if (SetBestThresholdMount(histogram, W * H) == 0xFFFF) continue;  // an empty window

            columnEdges.assign(static_cast<size_t>(W - 1), 0);
            rowEdges.assign(static_cast<size_t>(H - 1), 0);
            rowContent.assign(static_cast<size_t>(H - 1), 0);
            for (long y = 0; y + 1 < H; ++y) {
                const unsigned char *row = image.data() + y * W, *below = row + W;
                for (long x = 0; x + 1 < W; ++x) {
                    const long a = table[row[x]];
                    if (std::labs(a - table[row[x + 1]]) > 19) ++columnEdges[x];
                    if (std::labs(a - table[below[x]]) > 19)
                        ++rowEdges[y], ++rowContent[y];
                    else if (a >= 55)
                        ++rowContent[y];
                }
            }

            // The opening of the mount, then the picture inside it.
            const long t0 = CorrectMountArea(1, H / 2, rowContent.data());
            const long b0 = CorrectMountArea(H - 2, H / 2, rowContent.data());
            const long H2 = b0 + 1 - t0 + 2;
            double sizeA = static_cast<double>(W) / static_cast<double>(dpi);
            double sizeB = static_cast<double>(H2) / static_cast<double>(dpi);
            CScanner::GetAnalysMountFilmSize(model, m_lMatType, &sizeA, &sizeB);
            const double A = sizeA * static_cast<double>(dpi), B = sizeB * static_cast<double>(dpi);
            const double near = 0.033 * static_cast<double>(dpi);
            const long verticalFallback = -static_cast<long>(static_cast<double>(H2) * 0.5);
            const long horizontalFallback = -static_cast<long>(static_cast<double>(W) * 0.5);
            long top = t0 < H2 / 2 ? SearchEdge(rowEdges, t0, H2 / 2, 1, 0.03 * A, 0.15 * A, near, verticalFallback)
                                   : verticalFallback;
            long bottom = SearchEdge(rowEdges, b0, H2 / 2, -1, 0.03 * A, 0.15 * A, near, verticalFallback);
            long left = SearchEdge(columnEdges, 1, W / 2, 1, 0.03 * B, 0.15 * B, near, horizontalFallback);
            long right = SearchEdge(columnEdges, W - 2, W / 2, -1, 0.03 * B, 0.15 * B, near, horizontalFallback);

            const long cy = H2 / 2, cx = W / 2;
            const long V = std::labs(bottom) - std::labs(top), Hz = std::labs(right) - std::labs(left);
            bool upright;
            if (m_lMatType == 5 || model == 82 || orientationItem != 0) {
                upright = true;
            } else if ((top >= 0 && bottom >= 0 && left >= 0 && right >= 0) || (V >= e1 && Hz >= e2) ||
                       (V >= e2 && Hz >= e1)) {
                upright = Hz < V;
            } else {
                auto extent = [](long nearEdge, long farEdge, long centre) {
                    if (nearEdge >= 0) return 2 * (centre - nearEdge);
                    if (farEdge >= 0) return 2 * (farEdge - centre);
                    const long a = centre - std::labs(nearEdge), b = std::labs(farEdge) - centre;
                    return 2 * (a > b ? a : b);
                };
                const long v = extent(top, bottom, cy), h = extent(left, right, cx);
                // Without a measured extent either way the slide is taken to lie,
                // as 35 mm slides mostly do.
                if (v != 0 && std::labs(e1 - v) <= std::labs(e2 - v))
                    upright = false;
                else
                    upright = h != 0 && std::labs(e1 - h) < std::labs(e2 - h);
            }
            Complete(top, bottom, upright ? e2 : e1, cy);
            Complete(left, right, upright ? e1 : e2, cx);
            if (top < 0) top = 1;
            if (left < 0) left = 1;
            if (bottom >= H2) bottom = H2 - 2;
            if (right >= W) right = W - 2;
            if (!AppendResult(results, ConvertLocalToGrovalMount(window, top, bottom, left, right, window.dAngle)))
                return FAR_NO_MEMORY;
        }
    } catch (...) {  // a work buffer could not be made
        return FAR_NO_MEMORY;
    }
    return FAR_SUCCESS;
}

void CFAR::MakeBestLUT(long *histogram, unsigned char *table, long filmPixels) {
    if (!histogram || !table) return;
    long low = 10, range = 255;
    CScanner::GetMountThreshold(static_cast<long>(m_dwModelId), &low, &range);
    const double enough = 0.05 * static_cast<double>(filmPixels);
    long level = 40, sum = 0;
    for (long v = 220; v >= 41; --v) {
        sum += histogram[v];
        if (static_cast<double>(sum) > enough) {
            level = v;
            break;
        }
    }
    const long top = level > 199 ? -1 : (level < 125 ? level : 125);
    // No stretch without a span to stretch over: a top at or below the
    // low level would make the gain undefined or turn the scale round.
    if (top <= low) return;
    const double gain = static_cast<double>(range) / static_cast<double>(top - low);
    if (!(gain > 0)) return;
    const long ceiling = range < 255 ? range : 255;
    for (long v = 0; v < 256; ++v) {
        long out;
        if (v <= low)
            out = 0;
        else if (v < 161)
            out = Round(static_cast<double>(v - low) * gain);
        else
            out = range;
        table[v] = static_cast<unsigned char>(out < 0 ? 0 : out > ceiling ? ceiling : out);
    }
}

uint16_t CFAR::SetBestThresholdMount(long *histogram, long pixels) {
    if (!histogram) return 0xFFFF;
    long bright = 0;
    double limit;
    if (m_FilmData.wTpuAreaClass < 2) {
        for (long v = 245; v < 256; ++v) bright += histogram[v];
        limit = 0.5 * static_cast<double>(pixels);
    } else {
        for (long v = m_lBrightLimit1 > 0 ? m_lBrightLimit1 : 0; v < 256; ++v) bright += histogram[v];
        const long dpi = m_FilmData.lResolution;
        limit = 0.8 * static_cast<double>(mmtoPixel(24.0, dpi)) * static_cast<double>(mmtoPixel(36.0, dpi));
    }
    return static_cast<double>(bright) > limit ? 0xFFFF : 0;
}

long CFAR::CorrectMountArea(long start, long limit, long *profile) {
    if (!profile || start == limit) return start;
    const long dir = start < limit ? 1 : -1;
    const long dpi = m_FilmData.lResolution;
    const long l5 = mmtoPixel(5.0, dpi), l12 = mmtoPixel(1.2, dpi), l05 = mmtoPixel(0.5, dpi);
    auto reached = [&](long k) { return dir > 0 ? k >= limit : k <= limit; };
    long k = start;
    while (!reached(k) && profile[k] < l5) k += dir;
    if (reached(k)) return start;
    const long s = k;
    while (!reached(k) && profile[k] >= l5) k += dir;
    if (reached(k)) return start;
    const long e = k;
    const long q = e + dir * l05;
    // The position past the line is tested against the limit before it is
    // read: only positions between start and limit are the caller's.
    if ((dir > 0 ? q > limit : q < limit) || std::labs(e - s) > l05 || profile[q] >= l12) return start;
    if (l5 < 2) return q;
    for (long step = 1; step < l5; ++step) {
        const long j = q + dir * step;
        if (dir > 0 ? j > limit : j < limit) break;
        if (profile[j] >= l12) return start;
    }
    return q;
}

LOCATION_DATA CFAR::ConvertLocalToGrovalMount(LOCATION_DATA window, long t, long b, long l, long r, double a) {
    LOCATION_DATA out{};
    const long T0 = window.lTop, L0 = window.lLeft, OX = window.lOffsetX, OY = window.lOffsetY;
    const double dl = static_cast<double>(l), dr = static_cast<double>(r);
    const double dt = static_cast<double>(t), db = static_cast<double>(b);
    if (a > 0) {
        out.lTop = Round(GetRotationY(dl, dt, a)) + T0 + OY;
        out.lHeight = T0 + OY + 1 + Round(GetRotationY(dr, db, a)) - out.lTop;
        out.lLeft = Round(GetRotationX(dl, db, a)) + L0 + OX;
        out.lWidth = L0 + OX + 1 + Round(GetRotationX(dr, dt, a)) - out.lLeft;
        out.lOffsetX = Round(GetRotationX(dl, dt, a)) + L0 + OX - out.lLeft;
        out.lOffsetY = 0;
    } else if (a < 0) {
        out.lTop = Round(GetRotationY(dr, dt, a)) + T0 + OY;
        out.lHeight = T0 + OY + 1 + Round(GetRotationY(dl, db, a)) - out.lTop;
        out.lLeft = Round(GetRotationX(dl, dt, a)) + L0 + OX;
        out.lWidth = L0 + OX + 1 + Round(GetRotationX(dr, db, a)) - out.lLeft;
        out.lOffsetX = 0;
        out.lOffsetY = Round(GetRotationY(dl, dt, a)) + T0 + OY - out.lTop;
    } else {
        out.lTop = t + T0;
        out.lLeft = l + L0;
        out.lWidth = r - l + 1;
        out.lHeight = b - t + 1;
    }
    out.dAngle = a;
    out.lRectWidth = r - l + 1;
    out.lRectHeight = b - t + 1;
    return out;
}
