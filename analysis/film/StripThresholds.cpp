// StripThresholds.cpp - the mark image of one film strip (0 picture, 1 or 2
// non-picture) and the rules that pick its grey threshold from a histogram:
// one rule per film kind and lamp, and the variance refinement that follows
// the colour-negative rule.
//
// Entry points: CFAR::TransTwoValueDataFilm, CFAR::TransTwoValueDataMono,
// CFAR::SetBestThresholdColorNega, CFAR::SetBestThresholdMonoNega,
// CFAR::SetBestThresholdPosi, CFAR::SetBestThresholdNegaLamp,
// RefineThresholdByVariance.
//
// Every histogram here has 256 counters. Thresholds and offsets can point
// outside them (the no-film threshold comes from the hardware data), and
// such levels read as empty instead of indexing past the counters.

#include <cstdint>

#include "CFAR.h"
#include "StripImage.h"

namespace {

// The level in [low, high] with the largest count, scanning from `from`
// towards the other end; a level replaces the best only with a strictly
// larger count, so ties keep the level met first.
long PeakLevel(const long *hist, long low, long high, bool downward) {
    long best = downward ? high : low;
    if (downward) {
        for (long level = high - 1; level >= low; --level)
            if (HistogramCount(hist, level) > HistogramCount(hist, best)) best = level;
    } else {
        for (long level = low + 1; level <= high; ++level)
            if (HistogramCount(hist, level) > HistogramCount(hist, best)) best = level;
    }
    return best;
}

// Grey levels below which a colour negative's pixel is dark in all three
// channels: the models with a brighter lamp see their dark holder higher.
long DarkChannelLimit(unsigned long model) {
    switch (model) {
    case 48: case 65: case 82: case 102: case 104: return 60;
    default: return 30;
    }
}

// level + offset for the 16-bit result: an offset at the limits of a long
// saturates instead of overflowing.
short OffsetThreshold(long level, long offset) {
    long sum = 0;
    if (__builtin_add_overflow(level, offset, &sum)) return offset > 0 ? INT16_MAX : INT16_MIN;
    return SaturateThreshold(sum);
}

}  // namespace

short RefineThresholdByVariance(const long *hist, short threshold) {
    long t = threshold;
    const long lo = t - 5;
    long counts[16];
    long total = 0, weighted = 0;
    for (long k = 0; k < 16; ++k) {
        counts[k] = HistogramCount(hist, lo + k);
        total += counts[k];
        weighted += k * counts[k];
    }
    if (total == 0) return threshold;
    const double n = static_cast<double>(total);
    const double mean = static_cast<double>(weighted) / n;
    double variance = 0.0;
    for (long k = 0; k < 16; ++k) variance += (k - mean) * (k - mean) * static_cast<double>(counts[k]);
    variance /= n;
    if (variance == 0.0) return threshold;

    // The two classes kept as exact counts and weighted sums, so that an
    // emptied class is exactly empty.
    long lowCount = 0, lowSum = 0;
    for (long k = 0; k < 5; ++k) {
        lowCount += counts[k];
        lowSum += k * counts[k];
    }
    long highCount = total - lowCount, highSum = weighted - lowSum;
    if (lowCount == 0 || highCount == 0) return threshold;
    auto between = [&]() {
        const double w0 = static_cast<double>(lowCount) / n, w1 = static_cast<double>(highCount) / n;
        const double m0 = static_cast<double>(lowSum) / static_cast<double>(lowCount);
        const double m1 = static_cast<double>(highSum) / static_cast<double>(highCount);
        return w0 * (m0 - mean) * (m0 - mean) + w1 * (m1 - mean) * (m1 - mean);
    };
    double best = between();
    for (long split = threshold + 1; split <= threshold + 4; ++split) {
        const long k = split - 1 - lo;  // the level that changes class
        lowCount += counts[k];
        lowSum += k * counts[k];
        highCount -= counts[k];
        highSum -= k * counts[k];
        if (lowCount == 0 || highCount <= 0) break;
        const double v = between();
        if (v > best && v / variance >= 0.65) {
            t = split;
            best = v;
        }
    }
    return static_cast<short>(t);
}

short CFAR::SetBestThresholdColorNega(long *hist, long n, short offset) {
    const double total = static_cast<double>(n);
    if (m_FilmData.wPositiveFlag) {
        const long peak = PeakLevel(hist, 110, 160, true);
        const double count = static_cast<double>(HistogramCount(hist, peak));
        if (count > 0.07 * total) return SaturateThreshold(offset + 105);
        if (count >= 0.02 * total) return SaturateThreshold(offset + peak - 5);
        return SaturateThreshold(offset + 105);
    }
    const long peak = PeakLevel(hist, 110, m_lBrightLimit1, true);
    const double count = static_cast<double>(HistogramCount(hist, peak));
    if (count >= 0.1 * total) return SaturateThreshold(offset + 110);
    if (count >= 0.05 * total) return SaturateThreshold(offset + peak - 5);
    if (count >= 0.02 * total) return SaturateThreshold(offset + peak - 10);
    return SaturateThreshold(offset + 110);
}

short CFAR::SetBestThresholdMonoNega(long *hist, long n, int mode) {
    const bool upsideLeft = m_dwUpSideLeftFlag == 1;
    const long start = mode == 1 && upsideLeft ? 230 : m_lBrightLimit1;
    const long lowest = mode == 1 && upsideLeft ? 130 : 110;
    long peak = start, below = 0;
    for (long level = start - 1; level >= lowest; --level) {
        below += HistogramCount(hist, level);
        if (HistogramCount(hist, level) > HistogramCount(hist, peak)) peak = level;
    }
    // The share of the pixels below the start level; without pixels there
    // is no share to exceed.
    const double share = n > 0 ? static_cast<double>(below) / static_cast<double>(n) : 0.0;
    if (!upsideLeft) return SaturateThreshold(share > 0.6 ? peak - 5 : peak - 25);
    if (peak <= 180) return SaturateThreshold(share > 0.5 ? peak - 5 : peak - 25);
    m_sLevelThreshold = static_cast<int16_t>(m_sLevelThreshold - 5);
    return SaturateThreshold(share > 0.5 ? peak - 25 : peak - 50);
}

short CFAR::SetBestThresholdPosi(long *hist, long, short offset) {
    const long peak = PeakLevel(hist, 0, 20, false);
    const long model = static_cast<long>(m_dwModelId);
    const long floor = CScanner::GetPosiMinThreshold(model);
    const long level = m_FilmData.wPositiveFlag ? peak + offset + 10 + CScanner::GetPosiIDThreshold(model)
                                                : peak + offset + 15;
    return SaturateThreshold(level > floor ? level : floor);
}

short CFAR::SetBestThresholdNegaLamp(long *hist, long n, long offset) {
    const long dpi = m_FilmData.lResolution;
    const long area = mmtoPixel(m_HolderId == IPC_HOLDER_35MM_STRIP ? 24.0 : 56.0, dpi);
    const long frame = mmtoPixel(m_dFrameSepSizes[1], dpi);
    const long gap = mmtoPixel(m_dFrameSepSizes[3], dpi);
    const long noFilm = CScanner::GetNoFilmThreshold(static_cast<long>(m_dwModelId));

    long film = n;
    if (noFilm < 256)
        for (long level = noFilm; level <= 255; ++level) film -= HistogramCount(hist, level);

    long shift = -20, frames = 1;
    if (m_wFilmKind == FILM_KIND_COLOUR_NEGATIVE) {
        long wide = 0;
        shift = ReadParameter(*this, 1, 4, 4002, 0, &wide) && wide == 1 ? -21 : -15;
    } else {
        // How many frame areas the film pixels fill; without a frame area
        // in pixels there is nothing to count them in.
        const long unit = frame * area;
        frames = unit > 0 ? static_cast<int16_t>(film / unit) : 0;
    }

    // Walk down from the no-film level until the pixels met fill the gap
    // areas of the frames; levels above 255 hold nothing, so the walk
    // starts at 255 at the latest.
    const long needed = area * gap * frames;
    long level = noFilm - 1;
    if (level > 119) {
        if (level > 255 && needed >= 0) level = 255;
        long met = HistogramCount(hist, level);
        while (met <= needed) {
            --level;
            if (level <= 119) break;
            met += HistogramCount(hist, level);
        }
    }
    const long base = level + shift;
    if (noFilm <= base) return OffsetThreshold(base, offset);

    // A local peak between the no-film level and the base: the film base
    // of a negative lit by this lamp. Levels above 255 cannot be one.
    for (long peak = noFilm < 255 ? noFilm : 255; peak > base; --peak) {
        long above = 0, under = 0;
        for (long k = 1; k <= 5; ++k) {
            above += HistogramCount(hist, peak + k);
            under += HistogramCount(hist, peak - k);
        }
        const long count = HistogramCount(hist, peak);
        if (count > above / 5 + 100 && count > under / 5 + 100) return OffsetThreshold(peak + shift, offset);
    }
    return OffsetThreshold(base, offset);
}

FAR_RESULT CFAR::TransTwoValueDataFilm(long strip, long W, long H, unsigned char **marks, int single) {
    if (!marks || !*marks || W < 0 || H < 0) return FAR_BAD_PARAMETER;
    const StripSampler sampler(*this, strip);
    if (!sampler.Valid()) return FAR_BAD_PARAMETER;
    const bool colour = m_wFilmKind == FILM_KIND_COLOUR_NEGATIVE;
    if (!colour && m_wFilmKind != FILM_KIND_POSITIVE) return FAR_SUCCESS;  // no rule for this kind
    unsigned char *out = *marks;

    const double share = colour && m_dwUpSideLeftFlag == 1 ? 0.8 : 0.65;
    long blocks = 1;
    if (!single) {
        // A block is about one frame long; without a frame length the strip
        // is one block.
        const double blockLength = static_cast<double>(m_lRefLength3) * share;
        const double quotient = blockLength > 0.0 ? static_cast<double>(W) / blockLength : 1.0;
        blocks = quotient >= 1.0 ? static_cast<long>(quotient) : 1;
    }
    const long length = W / blocks + 1;
    const long dark = DarkChannelLimit(m_dwModelId);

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
        short t = colour ? RefineThresholdByVariance(hist, SetBestThresholdColorNega(hist, n, 0))
                         : SetBestThresholdPosi(hist, n, 0);
        for (long y = 0; y < H; ++y) {
            unsigned char *row = out + y * W;
            for (long x = first; x < last; ++x) {
                const long offset = sampler.Offset(x, y);
                if (offset < 0) continue;
                const long g = GetShadeValue(offset);
                if (colour) {
                    if (t <= g && g <= m_lBrightLimit1)
                        row[x] = 1;
                    else if ((GetRedValue(offset) < dark && GetGreenValue(offset) < dark &&
                              GetBlueValue(offset) < dark) ||
                             g > m_lBrightLimit1)
                        row[x] = 2;
                } else {
                    if (g <= t) row[x] = 1;
                    if (g > m_lBrightLimit1) row[x] = 2;
                }
            }
        }
    }
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::TransTwoValueDataMono(long strip, long W, long H, unsigned char **marks) {
    if (!marks || !*marks || W < 0 || H < 0) return FAR_BAD_PARAMETER;
    const StripSampler sampler(*this, strip);
    if (!sampler.Valid()) return FAR_BAD_PARAMETER;
    unsigned char *out = *marks;

    long hist[256] = {};
    long n = 0, between = 0, sumRed = 0, sumBlue = 0;
    for (long y = 0; y < H; ++y)
        for (long x = 0; x < W; ++x) {
            const long offset = sampler.Offset(x, y);
            if (offset < 0) continue;
            const long g = GetShadeValue(offset);
            ++hist[g];
            ++n;
            if (m_sLevelThreshold < g && g < m_lBrightLimit1 - 1) ++between;
            sumRed += GetRedValue(offset);
            sumBlue += GetBlueValue(offset);
        }

    short t = 0;
    if (between == 0) {
        t = SetBestThresholdMonoNega(hist, n, 0);
    } else if (m_dwUpSideLeftFlag != 1) {
        const long peak = m_lBrightLimit2 > 80 ? PeakLevel(hist, 80, m_lBrightLimit2 - 1, false) : 0;
        t = SaturateThreshold(peak - 20);
        m_sLevelThreshold = 25;
    } else {
        // The mean red over the mean blue of the film: a neutral base tells
        // the upside-left layout's rule. Without any blue the quotient is
        // no ratio at all and the plain rule applies.
        const double meanRed = static_cast<double>(sumRed) / static_cast<double>(between);
        const double meanBlue = static_cast<double>(sumBlue) / static_cast<double>(between);
        const bool neutral = meanBlue > 0.0 && meanRed / meanBlue > 1.0 && meanRed / meanBlue < 1.05;
        t = SetBestThresholdMonoNega(hist, n, neutral ? 1 : 0);
    }

    for (long y = 0; y < H; ++y) {
        unsigned char *row = out + y * W;
        for (long x = 0; x < W; ++x) {
            const long offset = sampler.Offset(x, y);
            if (offset < 0) continue;
            const long g = GetShadeValue(offset);
            if (g >= t || (GetRedValue(offset) < m_sLevelThreshold && GetGreenValue(offset) < m_sLevelThreshold &&
                           GetBlueValue(offset) < m_sLevelThreshold))
                row[x] = 1;
            if (g > m_lBrightLimit1) row[x] = 2;
        }
    }
    return FAR_SUCCESS;
}
