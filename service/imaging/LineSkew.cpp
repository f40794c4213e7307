// LineSkew.cpp - the stroke method: centres of short foreground runs along
// every h-th column (and row) are linked to those of the previous sampled
// column (row) when a straight, thin foreground path joins them; the
// offsets of the links form a histogram whose peak gives the angle.
//
// Entry points: detect_line_skew.

#include "LineSkew.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

struct Image {
    const BYTE *bits;
    uint32_t width, height, stride;
    int foreground;

    bool ink(int64_t x, int64_t y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        const bool set = (bits[uint64_t(y) * stride + (uint64_t(x) >> 3)] & (0x80u >> (x & 7))) != 0;
        return set == (foreground != 0);
    }
};

// Centres of the foreground runs of at most `max_stroke` pixels along a
// column (vertical) or a row.
void run_centres(const Image &image, bool vertical, uint32_t line, uint32_t max_stroke, std::vector<int32_t> &out) {
    out.clear();
    const uint32_t length = vertical ? image.height : image.width;
    uint32_t i = 0;
    while (i < length) {
        if (!(vertical ? image.ink(line, i) : image.ink(i, line))) {
            ++i;
            continue;
        }
        const uint32_t start = i;
        while (i < length && (vertical ? image.ink(line, i) : image.ink(i, line))) ++i;
        if (i - start <= max_stroke) out.push_back(int32_t((start + i - 1) / 2));
    }
}

// Whether a straight foreground path joins (along, a) on the earlier
// sampled line to (along + h, b), staying no wider than h / 2 across. Each
// step walked along the path is added to `steps`.
bool joined(const Image &image, bool vertical, int64_t along, int64_t a, int64_t b, uint32_t h, uint32_t period,
            uint64_t &steps) {
    const uint32_t check_every = std::max<uint32_t>(1, h / std::max<uint32_t>(1, period));
    const int64_t widest = h / 2;
    auto ink = [&](int64_t step, int64_t across) {
        return vertical ? image.ink(along + step, across) : image.ink(across, along + step);
    };
    for (uint32_t i = 0; i <= h; ++i) {
        ++steps;
        const int64_t across = a + static_cast<int64_t>(std::lround(double(b - a) * i / h));
        int64_t on = -2;
        for (int64_t d : {0, -1, 1})
            if (ink(i, across + d)) {
                on = across + d;
                break;
            }
        if (on == -2) return false;
        if (i % check_every == 0) {
            int64_t extent = 1;
            for (int64_t y = on - 1; extent <= widest && ink(i, y); --y) ++extent;
            for (int64_t y = on + 1; extent <= widest && ink(i, y); ++y) ++extent;
            if (extent > widest) return false;
        }
    }
    return true;
}

// Every point of a sampled line is tried against every point of the
// previous one within reach, and each try walks up to h + 1 steps: on a page
// of fine regular texture (an ordered-dither halftone, where every try walks
// the whole way) that is minutes of work at 300 dpi. A sampled line may
// therefore walk at most the length of 4096 whole paths; once that is spent
// its remaining pairs are not tried. Ruled forms and text walk a few dozen
// whole paths a line at most, so their counts do not change, while the work
// of any page stays within (width + height) / h + 2 lines of this budget.
constexpr uint64_t kWholePathsPerLine = 4096;

}  // namespace

int detect_line_skew(const BYTE *bits, uint32_t width, uint32_t height, uint32_t stride, uint32_t sampling,
                     int foreground, uint32_t max_stroke, uint32_t check_period, int32_t *hundredths) {
    if (!bits || !hundredths || width < 8 || height < 8 || uint64_t(stride) * 8 < width) return kLineSkewBadArguments;
    *hundredths = 0;
    const Image image{bits, width, height, stride, foreground};
    const uint32_t h = std::max<uint32_t>(sampling / 2, 1);
    const uint32_t bins = 2 * h - 1;
    std::vector<uint64_t> histogram;
    std::vector<int32_t> previous, current;
    try {
        histogram.assign(bins, 0);
        previous.reserve(height / 2 + 1);
        current.reserve(height / 2 + 1);
    } catch (const std::bad_alloc &) {
        return kLineSkewOutOfMemory;
    }
    const int64_t centre = int64_t(h) - 1;

    // Columns give offsets down the page; rows give them across, with the
    // sign turned so that both count the same turn of the page alike.
    for (bool vertical : {true, false}) {
        const uint32_t lines = vertical ? width : height;
        previous.clear();
        for (uint64_t line = 0; line < lines; line += h) {
            try {
                run_centres(image, vertical, uint32_t(line), max_stroke, current);
            } catch (const std::bad_alloc &) {
                return kLineSkewOutOfMemory;
            }
            if (line >= h) {
                const uint64_t budget = kWholePathsPerLine * (uint64_t(h) + 1);
                uint64_t steps = 0;
                // The centres come in order along the line: the points of
                // the previous line within reach of b form one run of it.
                for (auto b = current.begin(); b != current.end() && steps < budget; ++b) {
                    auto a = std::lower_bound(previous.begin(), previous.end(), int64_t(*b) - centre,
                                              [](int32_t p, int64_t v) { return p < v; });
                    for (; a != previous.end() && int64_t(*a) <= int64_t(*b) + centre && steps < budget; ++a) {
                        const int64_t offset = vertical ? int64_t(*b) - *a : int64_t(*a) - *b;
                        if (joined(image, vertical, int64_t(line) - h, *a, *b, h, check_period, steps))
                            ++histogram[uint64_t(offset + centre)];
                    }
                }
            }
            std::swap(previous, current);
        }
    }

    uint64_t total = 0, highest = 0;
    for (uint64_t c : histogram) {
        total += c;
        highest = std::max(highest, c);
    }
    // Climb from offset 0 to the nearest local maximum.
    int64_t peak = centre;
    for (uint32_t guard = 0; guard < bins; ++guard) {
        const uint64_t here = histogram[peak];
        const uint64_t left = peak > 0 ? histogram[peak - 1] : 0;
        const uint64_t right = peak + 1 < int64_t(bins) ? histogram[peak + 1] : 0;
        if (left <= here && right <= here) break;
        peak = right > left ? peak + 1 : peak - 1;
    }
    if (highest > 2 * histogram[peak])
        peak = std::find(histogram.begin(), histogram.end(), highest) - histogram.begin();
    const uint64_t peak_count = histogram[peak];
    if (peak_count == 0) return kLineSkewDone;
    const double mean = double(total) / bins;

    double weighted = double(peak) * peak_count, weight = double(peak_count);
    for (int side : {-1, 1}) {
        uint64_t last = peak_count;
        for (int k = 1; k <= 10; ++k) {
            const int64_t i = peak + side * k;
            if (i < 0 || i >= int64_t(bins)) break;
            const uint64_t c = histogram[i];
            if (c == 0 || c > last) break;
            weighted += double(i) * c;
            weight += double(c);
            last = c;
        }
    }
    const double c = weighted / weight;
    if (double(peak_count) > mean) {
        const double radians = std::atan((double(centre) - c) / h);
        *hundredths = static_cast<int32_t>(std::trunc(radians * 100 * 180 / M_PI));
    }
    return kLineSkewDone;
}
