// SkewMeasure.cpp - the projection measure of printed lines and the grey
// copy of a PNM page it works on.
//
// Entry points: measure_skew, grey_of_pnm.
#include "SkewMeasure.h"

#include <algorithm>
#include <cmath>

namespace {

// Enough ink for a steady profile; more is thinned by whole rows, which
// keeps the lines' structure.
constexpr uint64_t kMinInk = 200;
constexpr uint64_t kMaxInk = 2000000;
constexpr double kCoarseStep = 0.2, kFineStep = 0.01, kFitHalfWidth = 0.12;
// A page of scattered dots has nearly the same profile at every angle;
// printed lines give a clearly sharper one at their own.
constexpr double kClearPeak = 1.1;

struct Projection {
    std::vector<float> xs, ys;  // ink positions about the window's centre
    double reach = 0;           // largest distance of a point from the centre
    std::vector<double> bins;

    double score(double degrees) {
        const double a = degrees * M_PI / 180.0, s = std::sin(a), c = std::cos(a);
        std::fill(bins.begin(), bins.end(), 0.0);
        const size_t last = bins.size() - 2;
        for (size_t i = 0; i < xs.size(); ++i) {
            // Distance along the lines' normal; a point on one printed line
            // keeps it whatever its place along the line.
            const double d = xs[i] * s + ys[i] * c + reach;
            const size_t k = std::min(size_t(std::max(d, 0.0)), last);
            const double f = std::clamp(d - double(k), 0.0, 1.0);
            bins[k] += 1.0 - f;
            bins[k + 1] += f;
        }
        double sum = 0;
        for (double b : bins) sum += b * b;
        return sum;
    }
};

}  // namespace

SkewReading measure_skew(const uint8_t *grey, uint32_t width, uint32_t height, size_t stride,
                         const SkewOptions &options) {
    SkewReading reading;
    if (!grey || width < 8 || height < 8 || stride < width || !(options.range_deg > 0) ||
        !(options.border_fraction >= 0 && options.border_fraction < 0.5))
        return reading;
    const uint32_t bx = uint32_t(width * options.border_fraction), by = uint32_t(height * options.border_fraction);
    const uint32_t x0 = bx, x1 = width - bx, y0 = by, y1 = height - by;
    const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;

    uint64_t ink = 0;
    for (uint32_t y = y0; y < y1; ++y) {
        const uint8_t *row = grey + uint64_t(y) * stride;
        for (uint32_t x = x0; x < x1; ++x) ink += row[x] < options.ink_below;
    }
    if (ink < kMinInk) return reading;
    const uint32_t row_step = uint32_t(std::min<uint64_t>((ink + kMaxInk - 1) / kMaxInk, y1 - y0));

    Projection p;
    p.xs.reserve(size_t(std::min(ink, kMaxInk) + width));
    p.ys.reserve(p.xs.capacity());
    for (uint32_t y = y0; y < y1; y += row_step) {
        const uint8_t *row = grey + uint64_t(y) * stride;
        for (uint32_t x = x0; x < x1; ++x)
            if (row[x] < options.ink_below) {
                p.xs.push_back(float(x - cx));
                p.ys.push_back(float(y - cy));
            }
    }
    reading.ink = p.xs.size();
    if (reading.ink < kMinInk) return reading;
    p.reach = std::ceil(std::hypot(x1 - cx, y1 - cy)) + 1;
    p.bins.assign(size_t(2 * p.reach) + 3, 0.0);

    const int steps = int(std::floor(options.range_deg / kCoarseStep));
    double best = -options.range_deg, best_score = -1, total = 0;
    for (int i = -steps; i <= steps; ++i) {
        const double angle = i * kCoarseStep, s = p.score(angle);
        total += s;
        if (s > best_score) best_score = s, best = angle;
    }
    if (best_score < kClearPeak * total / (2 * steps + 1)) return reading;

    // The fine steps cover the coarse step and the fitting window on both
    // sides of the coarse best.
    const int fine = int(std::lround((kCoarseStep + kFitHalfWidth) / kFineStep));
    std::vector<double> scores(size_t(2 * fine + 1));
    size_t top = 0;
    for (int i = -fine; i <= fine; ++i) {
        scores[size_t(i + fine)] = p.score(best + i * kFineStep);
        if (scores[size_t(i + fine)] > scores[top]) top = size_t(i + fine);
    }
    // The top of the profile's sharpness is flat to some hundredths of a
    // degree (the letters' own heights), so its crest is found by a
    // least-squares parabola over the window around the best fine step,
    // not by the best step alone.
    const int half = int(std::lround(kFitHalfWidth / kFineStep));
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, t0 = 0, t1 = 0, t2 = 0;
    for (int j = -half; j <= half; ++j) {
        const int64_t k = int64_t(top) + j;
        if (k < 0 || k >= int64_t(scores.size())) continue;
        const double t = j, y = scores[size_t(k)] / scores[top];
        s0 += 1, s1 += t, s2 += t * t, s3 += t * t * t, s4 += t * t * t * t;
        t0 += y, t1 += y * t, t2 += y * t * t;
    }
    // Normal equations of y = a + b t + c t^2, solved by Cramer's rule.
    const double det = s0 * (s2 * s4 - s3 * s3) - s1 * (s1 * s4 - s3 * s2) + s2 * (s1 * s3 - s2 * s2);
    double offset = 0;
    if (std::fabs(det) > 1e-12) {
        const double b = (s0 * (t1 * s4 - s3 * t2) - t0 * (s1 * s4 - s3 * s2) + s2 * (s1 * t2 - t1 * s2)) / det;
        const double c = (s0 * (s2 * t2 - t1 * s3) - s1 * (s1 * t2 - t1 * s2) + t0 * (s1 * s3 - s2 * s2)) / det;
        if (c < 0) offset = std::clamp(-b / (2 * c), -double(half), double(half));
    }
    reading.degrees = best + (double(top) - fine + offset) * kFineStep;
    reading.found = true;
    return reading;
}

std::vector<uint8_t> grey_of_pnm(const PnmImage &image) {
    const uint64_t w = image.width, h = image.height;
    std::vector<uint8_t> grey;
    const uint64_t need = image.kind == 4 ? (w + 7) / 8 : image.kind == 6 ? 3 * w : w;
    if (image.bytes_per_line < need || uint64_t(image.bytes_per_line) * h > image.pixels.size()) return grey;
    grey.resize(w * h);
    for (uint64_t y = 0; y < h; ++y) {
        const uint8_t *row = image.pixels.data() + y * image.bytes_per_line;
        uint8_t *out = grey.data() + y * w;
        for (uint64_t x = 0; x < w; ++x) {
            switch (image.kind) {
            case 4: out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255; break;
            case 6: out[x] = uint8_t((299 * row[3 * x] + 587 * row[3 * x + 1] + 114 * row[3 * x + 2] + 500) / 1000); break;
            default: out[x] = row[x]; break;
            }
        }
    }
    return grey;
}
