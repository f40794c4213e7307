// DrawnStrips.h - film strips drawn on a transparency-unit preview, upright
// or turned about their centre by a known angle: film base with frames of
// a given length and gap along the strip, each frame's picture inset by a
// tenth of the strip's height across it, as FilmKit's draw_strip does. The
// geometry of every drawn frame is known in preview coordinates, so a test
// compares what the analysis found with what was drawn.
//
// Entry points: StripLayout, DrawStrip, DrawnFrame, DrawnFrames,
// ExpectFramesNear.
#ifndef KV_TESTS_FILM_DRAWN_STRIPS_H
#define KV_TESTS_FILM_DRAWN_STRIPS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CFAR.h"
#include "FilmKit.h"

// One strip: its left-top corner when upright, length along x and height
// across, the frames' length and gaps along it (starts, relative to x0),
// and the turn about its centre (radians; positive turns its x axis down).
struct StripLayout {
    double x0, y0, length, height;
    std::vector<std::pair<double, double>> frames;  // [start, end) along the strip
    double angle = 0.0;
    double inset = -1.0;  // of the pictures across; -1: a tenth of the height

    double Inset() const { return inset >= 0 ? inset : std::floor(height / 10); }

    // Frames of frame_px after gaps of gap_px, the first after a gap.
    static StripLayout Regular(double x0, double y0, double height, long count, double frame, double gap) {
        StripLayout s{x0, y0, gap + count * (frame + gap), height, {}};
        for (long k = 0; k < count; ++k) s.frames.emplace_back(gap + k * (frame + gap), gap + k * (frame + gap) + frame);
        return s;
    }
    double cx() const { return x0 + length / 2; }
    double cy() const { return y0 + height / 2; }
    // Preview point of strip point (u along, v across).
    void ToPreview(double u, double v, double *x, double *y) const {
        const double a = u - length / 2, b = v - height / 2;
        *x = cx() + a * std::cos(angle) - b * std::sin(angle);
        *y = cy() + a * std::sin(angle) + b * std::cos(angle);
    }
};

inline void DrawStrip(FilmPreview &p, const StripLayout &s, Rgb base, Rgb picture) {
    const double inset = s.Inset();
    const double c = std::cos(s.angle), sn = std::sin(s.angle);
    for (long y = 0; y < p.height; ++y)
        for (long x = 0; x < p.width; ++x) {
            // The strip point this pixel's centre shows.
            const double dx = x + 0.5 - s.cx(), dy = y + 0.5 - s.cy();
            const double u = dx * c + dy * sn + s.length / 2, v = -dx * sn + dy * c + s.height / 2;
            if (u < 0 || u >= s.length || v < 0 || v >= s.height) continue;
            bool inPicture = false;
            for (const auto &f : s.frames)
                if (u >= f.first && u < f.second && v >= inset && v < s.height - inset) inPicture = true;
            p.set(x, y, inPicture ? picture : base);
        }
}

// A drawn frame's picture as the bounding box of its corners, inclusive.
struct DrawnFrame {
    double left, top, right, bottom;
};

inline std::vector<DrawnFrame> DrawnFrames(const StripLayout &s) {
    const double inset = s.Inset();
    std::vector<DrawnFrame> out;
    for (const auto &f : s.frames) {
        double xs[4], ys[4];
        s.ToPreview(f.first, inset, &xs[0], &ys[0]);
        s.ToPreview(f.second, inset, &xs[1], &ys[1]);
        s.ToPreview(f.first, s.height - inset, &xs[2], &ys[2]);
        s.ToPreview(f.second, s.height - inset, &xs[3], &ys[3]);
        out.push_back({*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4),
                       *std::max_element(xs, xs + 4) - 1, *std::max_element(ys, ys + 4) - 1});
    }
    return out;
}

// The found frames, in order, each within `tolerance` pixels of the drawn
// one on every side.
inline void ExpectFramesNear(const LOCATION_DATA *found, long count, const std::vector<DrawnFrame> &drawn,
                             double tolerance) {
    ASSERT_EQ(count, static_cast<long>(drawn.size()));
    for (long k = 0; k < count; ++k) {
        const LOCATION_DATA &f = found[k];
        const DrawnFrame &d = drawn[static_cast<size_t>(k)];
        EXPECT_NEAR(f.lLeft, d.left, tolerance) << "frame " << k;
        EXPECT_NEAR(f.lTop, d.top, tolerance) << "frame " << k;
        EXPECT_NEAR(f.lLeft + f.lWidth - 1, d.right, tolerance) << "frame " << k;
        EXPECT_NEAR(f.lTop + f.lHeight - 1, d.bottom, tolerance) << "frame " << k;
    }
}

#endif
