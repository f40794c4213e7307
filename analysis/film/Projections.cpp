// Projections.cpp - the projection lists of a film strip (per column along
// the strip, how many pixels of the middle rows are non-picture at further
// grey limits), the list of one gap window, the hue lists, and the skew of
// the frames inside a strip.
//
// Entry points: CFAR::MakeProjectionListFilm, CFAR::MakeProjectionListMonoNega,
// CFAR::MakeProjectionListLocate, CFAR::TransHSVData, CFAR::MakeHueList,
// CFAR::MakeProjectionListHSV, CFAR::FindSkewAngleFilm.
//
// Strip pixels that fall outside the preview are never marked and never
// counted.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CFAR.h"
#include "StripImage.h"
#include "windows.h"

namespace {

// The middle rows of a strip of H rows: truncate(0.1 H) <= y < 0.9 H.
struct MiddleRows {
    long first;
    double end;
    explicit MiddleRows(long H) : first(static_cast<long>(0.1 * static_cast<double>(H))), end(0.9 * H) {}
    bool Holds(long y) const { return first <= y && static_cast<double>(y) < end; }
};

// Hue of a pixel in [0, 2 pi): the angle of its chroma, turned by pi.
double Hue(long r, long g, long b) {
    return std::atan2(static_cast<double>(g - b), static_cast<double>(2 * r - g - b)) + 3.14159265359;
}

bool IsRedHue(double h) { return (h >= 0.0 && h < 0.7853981633975) || (h >= 5.235987755983333 && h < 6.28318530718); }

// Blocks of about 0.65 frame maxima along a strip; one block without a
// frame length.
long BlockLength(long W, long frameMax) {
    const double blockLength = static_cast<double>(frameMax) * 0.65;
    const double quotient = blockLength > 0.0 ? static_cast<double>(W) / blockLength : 1.0;
    const long blocks = quotient >= 1.0 ? static_cast<long>(quotient) : 1;
    return W / blocks + 1;
}

// w x h bytes, checked in 64 bits; null when the size has no buffer.
unsigned char *AllocateBytes(long w, long h, bool zeroed) {
    long bytes = 0;
    if (w < 0 || h < 0 || __builtin_mul_overflow(w, h, &bytes)) return nullptr;
    const size_t size = bytes > 0 ? static_cast<size_t>(bytes) : 1;
    return static_cast<unsigned char *>(zeroed ? std::calloc(size, 1) : std::malloc(size));
}

}  // namespace

void CFAR::MakeProjectionListFilm(long strip, long W, long H, long **lists, unsigned char *marks) {
    const bool colour = m_wFilmKind == FILM_KIND_COLOUR_NEGATIVE;
    if (!colour && m_wFilmKind != FILM_KIND_POSITIVE) return;  // no thresholds for this kind
    if (!lists || !lists[0] || !lists[1] || !lists[2] || W <= 0 || H <= 0) return;
    const StripSampler sampler(*this, strip);
    if (!sampler.Valid()) return;

    long offsets[4] = {0, -5, -9, -10};
    bool negaLamp = false;
    if (colour) {
        long wide = 0, same = 0;
        const bool wider = ReadParameter(*this, 1, 4, 4002, 0, &wide) && wide == 1;
        offsets[0] = 0;
        offsets[1] = wider ? 7 : 5;
        offsets[2] = wider ? 14 : 10;
        offsets[3] = wider ? 21 : 15;
        if (ReadParameter(*this, 1, 4, 4003, 0, &same) && same != 0) offsets[3] = offsets[2];
        negaLamp = CScanner::IsNegaLamp(static_cast<long>(m_dwModelId)) != 0;
    }

    const long length = BlockLength(W, m_lRefLength3);
    const MiddleRows middle(H);
    long hist[256];
    for (long first = 0; first < W; first += length) {
        const long last = first + length < W ? first + length : W;
        for (long &count : hist) count = 0;
        for (long y = 0; y < H; ++y)
            for (long x = first; x < last; ++x) {
                const long offset = sampler.Offset(x, y);
                if (offset >= 0) ++hist[GetShadeValue(offset)];
            }
        const long n = (last - first) * H;
        long t[4];
        for (int j = 0; j < 4; ++j) {
            if (!colour)
                t[j] = SetBestThresholdPosi(hist, n, static_cast<short>(offsets[j]));
            else if (negaLamp)
                t[j] = SetBestThresholdNegaLamp(hist, n, offsets[j]);
            else
                t[j] = RefineThresholdByVariance(hist, SetBestThresholdColorNega(hist, n, static_cast<short>(offsets[j])));
        }
        for (long y = 0; y < H; ++y) {
            unsigned char *row = marks ? marks + y * W : nullptr;
            const bool counted = middle.Holds(y);
            for (long x = first; x < last; ++x) {
                const long offset = sampler.Offset(x, y);
                if (offset < 0) continue;
                const long g = GetShadeValue(offset);
                const bool bright = g > m_lBrightLimit1;
                if (colour) {
                    const bool dark = GetRedValue(offset) < 30 && GetGreenValue(offset) < 30 && GetBlueValue(offset) < 30;
                    if (row) {
                        if (t[0] <= g && g <= m_lBrightLimit1)
                            row[x] = 1;
                        else if (dark || bright)
                            row[x] = 2;
                    }
                    if (counted)
                        for (int j = 0; j < 3; ++j)
                            if ((t[j + 1] <= g && g <= m_lBrightLimit1) || dark || bright) ++lists[j][x];
                } else {
                    if (row) {
                        if (g <= t[0]) row[x] = 1;
                        if (bright) row[x] = 2;
                    }
                    if (counted)
                        for (int j = 0; j < 3; ++j)
                            if (g <= t[j + 1] || bright) ++lists[j][x];
                }
            }
        }
    }
}

void CFAR::MakeProjectionListMonoNega(long strip, long W, long H, long **lists, unsigned char *marks) {
    if (!lists || !lists[0] || !lists[1] || !lists[2] || W <= 0 || H <= 0) return;
    const StripSampler sampler(*this, strip);
    if (!sampler.Valid()) return;

    long hist[256] = {};
    long n = 0;
    for (long y = 0; y < H; ++y)
        for (long x = 0; x < W; ++x) {
            const long offset = sampler.Offset(x, y);
            if (offset < 0) continue;
            ++hist[GetShadeValue(offset)];
            ++n;
        }
    static const long kOffsets[4] = {0, 5, 10, -10};
    long t[4];
    for (int j = 0; j < 4; ++j) t[j] = SetBestThresholdNegaLamp(hist, n, kOffsets[j]);
    const long noFilm = CScanner::GetNoFilmThreshold(static_cast<long>(m_dwModelId));

    const MiddleRows middle(H);
    for (long y = 0; y < H; ++y) {
        unsigned char *row = marks ? marks + y * W : nullptr;
        const bool counted = middle.Holds(y);
        for (long x = 0; x < W; ++x) {
            const long offset = sampler.Offset(x, y);
            if (offset < 0) continue;
            const long g = GetShadeValue(offset);
            const bool dark = GetRedValue(offset) < m_sLevelThreshold && GetGreenValue(offset) < m_sLevelThreshold &&
                              GetBlueValue(offset) < m_sLevelThreshold;
            if (row) {
                if (g >= t[0] || dark) row[x] = 1;
                if (g > noFilm) row[x] = 2;
            }
            if (counted)
                for (int j = 0; j < 3; ++j)
                    if (g >= t[j + 1] || dark) ++lists[j][x];
        }
    }
}

void CFAR::MakeProjectionListLocate(long strip, long *list, long from, long to, long, long rows) {
    if (!list || to <= from || rows <= 0) return;
    const StripSampler sampler(*this, strip);
    if (!sampler.Valid()) return;

    long hist[256] = {};
    for (long y = 0; y < rows; ++y)
        for (long x = from; x < to; ++x) {
            const long offset = sampler.Offset(x, y);
            if (offset >= 0) ++hist[GetShadeValue(offset)];
        }
    long low = 80, high = 210;
    if (m_wFilmKind == FILM_KIND_POSITIVE) {
        low = 0;
        high = 20;
    } else if (m_wFilmKind == FILM_KIND_COLOUR_NEGATIVE) {
        low = 70;
        high = 200;
    }
    long peak = high;
    for (long level = high - 1; level >= low; --level)
        if (hist[level] > hist[peak]) peak = level;

    const bool positive = m_wFilmKind == FILM_KIND_POSITIVE;
    const bool negative = m_wFilmKind == FILM_KIND_COLOUR_NEGATIVE || m_wFilmKind == FILM_KIND_MONO_NEGATIVE;
    if (!positive && !negative) return;
    for (long y = 0; y < rows; ++y)
        for (long x = from; x < to; ++x) {
            const long offset = sampler.Offset(x, y);
            if (offset < 0) continue;
            const long g = GetShadeValue(offset);
            if (positive ? g <= peak + 4 : g >= peak - 2) ++list[x - from];
        }
}

void CFAR::TransHSVData(long strip, long W, long H, unsigned char *hue) {
    if (!hue || W <= 0 || H <= 0) return;
    const StripSampler sampler(*this, strip);
    if (!sampler.Valid()) return;
    for (long y = 0; y < H; ++y)
        for (long x = 0; x < W; ++x) {
            const long offset = sampler.Offset(x, y);
            if (offset < 0) continue;
            const double h = Hue(GetRedValue(offset), GetGreenValue(offset), GetBlueValue(offset));
            hue[y * W + x] = IsRedHue(h) ? 255 : 0;
        }
}

void CFAR::MakeHueList(long strip, long W, long H, long *list) {
    if (!list || W <= 0 || H <= 0) return;
    // Zeroed: the pixels of the strip that lie outside the preview are never
    // written by the hue marking and must not be read as leftovers.
    unsigned char *hue = AllocateBytes(W, H, true);
    unsigned char *copy = AllocateBytes(W, H, false);
    if (!hue || !copy) {
        std::free(hue);
        std::free(copy);
        return;
    }
    TransHSVData(strip, W, H, hue);
    std::memcpy(copy, hue, static_cast<size_t>(W) * static_cast<size_t>(H));
    // A red-hue pixel survives only with red-hue neighbours to its right and
    // below it; lone specks are no film edge.
    for (long y = 0; y + 1 < H; ++y)
        for (long x = 0; x + 1 < W; ++x)
            if (copy[y * W + x] > 254 && !(copy[y * W + x + 1] != 0 && copy[(y + 1) * W + x] != 0)) hue[y * W + x] = 0;
    const long first = static_cast<long>(0.1 * static_cast<double>(H));
    const long end = static_cast<long>(0.9 * static_cast<double>(H));
    for (long y = first; y < end; ++y)
        for (long x = 0; x < W; ++x)
            if (hue[y * W + x] == 0) ++list[x];
    std::free(hue);
    std::free(copy);
}

void CFAR::MakeProjectionListHSV(long strip, long W, long H, long **lists, long ranges) {
    // Only a table of two ranges holds ranges that a hue can lie strictly
    // inside; any other count leaves every range at (0, 0), which counts
    // nothing.
    if (ranges != 2 || !lists || !lists[0] || !lists[1] || W <= 0 || H <= 0) return;
    static const double kRanges[2][2] = {{0.7853981633975, 5.235987755983333},
                                         {1.0471975511966667, 4.188790204786667}};
    const StripSampler sampler(*this, strip);
    if (!sampler.Valid()) return;
    const long bytesPerPixel = GetBytePerPixel(), stride = m_FilmData.lBytesPerRow;
    const MiddleRows middle(H);
    for (long y = 0; y < H; ++y) {
        if (!middle.Holds(y)) continue;
        for (long x = 0; x < W; ++x) {
            const long offset = sampler.Offset(x, y);
            if (offset < 0) continue;
            const double h = Hue(GetRedValue(offset), GetGreenValue(offset), GetBlueValue(offset));
            // The preview's neighbours to the right and below, when the
            // pixel has both.
            const bool neighbours = sampler.Column(offset) + 1 < m_FilmData.lWidth &&
                                    sampler.Row(offset) + 1 < m_FilmData.lHeight;
            double right = 0.0, lower = 0.0;
            if (neighbours) {
                const long r = offset + bytesPerPixel, l = offset + stride;
                right = std::trunc(Hue(GetRedValue(r), GetGreenValue(r), GetBlueValue(r)));
                lower = std::trunc(Hue(GetRedValue(l), GetGreenValue(l), GetBlueValue(l)));
            }
            for (int k = 0; k < 2; ++k) {
                const double lo = kRanges[k][0], hi = kRanges[k][1];
                const bool inside = (lo < h && h < hi) ||
                                    (neighbours && ((lo < lower && lower < hi) || (lo < right && right < hi)));
                if (inside) ++lists[k][x];
            }
        }
    }
}

FAR_RESULT CFAR::FindSkewAngleFilm(long strip, unsigned char *marks, double *angle) {
    if (!angle) return FAR_BAD_PARAMETER;
    if (!CScanner::FuncFilmAreaSkew(static_cast<long>(m_dwModelId))) {
        *angle = 0.0;
        return FAR_SUCCESS;
    }
    if (!marks || !m_pStripList || strip < 0 || strip >= m_lStripCount) return FAR_BAD_PARAMETER;
    const LOCATION_DATA &window = m_pStripList[strip];
    const long W = m_dwOrientationFlag ? window.lRectHeight : window.lRectWidth;
    const long H = m_dwOrientationFlag ? window.lRectWidth : window.lRectHeight;
    // The column lists are movable-memory blocks, whose size stays within
    // 32 bits; a wider strip has no lists.
    const long cells = W > 0 ? W : 1;
    if (cells > static_cast<long>(UINT32_MAX / sizeof(long))) return FAR_NO_MEMORY;
    long *above = static_cast<long *>(GlobalAlloc(GHND, static_cast<SIZE_T>(cells) * sizeof(long)));
    long *below = above ? static_cast<long *>(GlobalAlloc(GHND, static_cast<SIZE_T>(cells) * sizeof(long))) : nullptr;
    if (!above || !below) {
        if (above) GlobalFree(above);
        return FAR_NO_MEMORY;
    }

    // Two bands of equal height across the strip; the shift that best lays
    // the column profile of one onto the other is the skew over the
    // distance of the bands' centres.
    const long band = (H > 0 ? static_cast<long>(0.8 * static_cast<double>(H)) : 0) / 2;
    const long top = H > 0 ? static_cast<long>(0.1 * static_cast<double>(H)) : 0;
    for (long y = top; y < top + 2 * band && y < H; ++y) {
        long *profile = y < top + band ? above : below;
        const unsigned char *row = marks + y * W;
        for (long x = 2; x <= W - 3; ++x)
            if (row[x] == 1) ++profile[x];
    }

    double result = 0.0;
    if (W > 0 && band > 0) {
        const long reach = static_cast<long>(static_cast<double>(W) * 0.06992681194351504);
        long bestShift = -reach;
        long bestScore = -W * W;
        for (long shift = -reach; shift <= reach; ++shift) {
            long score = 0;
            for (long x = 0; x < W; ++x) {
                long source = (x - shift) % W;  // a non-negative remainder
                if (source < 0) source += W;
                score += above[x] * below[source];
            }
            if (score > bestScore) {
                bestScore = score;
                bestShift = shift;
            }
        }
        // A strip without a band height has no angle to measure.
        result = std::atan(-static_cast<double>(bestShift) / (2.0 * static_cast<double>(band)));
        if (result < -0.08726646259972222 || result > 0.08726646259972222) result = 0.0;
    }
    *angle = result;
    GlobalFree(above);
    GlobalFree(below);
    return FAR_SUCCESS;
}
