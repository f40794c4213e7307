// PagePlacement.cpp - a page turned onto the scanner's backing, sampled
// bilinearly from the upright page with the backing outside it.
//
// Entry points: place_on_backing, placed_corners.
#include "PagePlacement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "PageKit.h"
#include "SkewMeasure.h"

namespace {

// Far below kPnmMaxSide squared: a scan of this many bytes is already a
// page of some 40 inches a side at 600 dpi in colour.
constexpr uint64_t kMaxScanBytes = uint64_t(1) << 31;

// Geometry of a turned page on its scan. Both the drawing and the corner calculation take it from
// frame_of, so the reported corners match the drawn page.
struct Frame {
    double ca = 1, sa = 0;  // of the angle
    double cx = 0, cy = 0;  // the page's centre on the scan, in pixels
    uint64_t width = 0, height = 0;
};

Frame frame_of(uint32_t pw, uint32_t ph, const Placement &placement) {
    Frame f;
    const double a = placement.angle_deg * M_PI / 180.0;
    f.ca = std::cos(a);
    f.sa = std::sin(a);
    const double px_per_mm = placement.dpi / 25.4, margin = placement.margin_mm * px_per_mm;
    // The upright box around the turned page. A 1000 x 2000 page at 30 degrees needs about 1866 x
    // 2232 pixels; the absolute values keep this right for angles in every quadrant.
    const double bw = pw * std::fabs(f.ca) + ph * std::fabs(f.sa), bh = pw * std::fabs(f.sa) + ph * std::fabs(f.ca);
    f.width = uint64_t(std::ceil(bw + 2 * margin));
    f.height = uint64_t(std::ceil(bh + 2 * margin));
    // The shift is applied after the size is fixed, so it moves the page without enlarging the
    // scan. A shift beyond the margin can push part of the page off the scan.
    f.cx = f.width / 2.0 + placement.shift_x_mm * px_per_mm;
    f.cy = f.height / 2.0 + placement.shift_y_mm * px_per_mm;
    return f;
}

}  // namespace

// Gives the page's outer edges as continuous positions, in the order top-left, top-right,
// bottom-right, bottom-left of the upright page. It doesn't validate the placement or apply the
// size limits of place_on_backing.
void placed_corners(uint32_t pw, uint32_t ph, const Placement &placement, double xs[4], double ys[4],
                    uint32_t &scan_width, uint32_t &scan_height) {
    const Frame f = frame_of(pw, ph, placement);
    const double hw = pw / 2.0, hh = ph / 2.0;
    const double us[4] = {-hw, hw, hw, -hw};
    const double vs[4] = {-hh, -hh, hh, hh};
    for (int i = 0; i < 4; ++i) {
        xs[i] = f.cx + us[i] * f.ca + vs[i] * f.sa;
        ys[i] = f.cy - us[i] * f.sa + vs[i] * f.ca;
    }
    // An oversized scan is reported as the largest 32-bit value instead of wrapping to a small
    // one.
    scan_width = uint32_t(std::min<uint64_t>(f.width, UINT32_MAX));
    scan_height = uint32_t(std::min<uint64_t>(f.height, UINT32_MAX));
}

bool place_on_backing(const PnmImage &page, const Placement &placement, PnmImage &scan, std::string &error) {
    // The range tests are written as negations so that NaN, which fails every comparison, is
    // rejected too. This must precede frame_of, which converts the computed size to integers.
    if (page.width == 0 || page.height == 0 || placement.dpi == 0 || !std::isfinite(placement.angle_deg) ||
        !(placement.margin_mm >= 0 && placement.margin_mm < 1000) || !(std::fabs(placement.shift_x_mm) < 1000) ||
        !(std::fabs(placement.shift_y_mm) < 1000)) {
        error = "an empty page or a placement out of range";
        return false;
    }
    const bool colour = page.kind == 6;
    const uint32_t samples = colour ? 3 : 1;
    std::vector<uint8_t> grey;
    const uint8_t *source = page.pixels.data();
    uint64_t source_stride = page.bytes_per_line;
    // Pages that aren't colour are expanded to one byte per pixel, so the sampler can address
    // samples by byte. The local vector owns those bytes until the function returns.
    if (!colour) {
        grey = grey_of_pnm(page);
        source = grey.data();
        source_stride = page.width;
    }
    // The sampler checks coordinates against the page size only, so this test is what keeps its
    // reads inside the buffer: each row must fit its stride, and all rows the raster.
    if (!source || uint64_t(page.width) * samples > source_stride ||
        source_stride * page.height > (colour ? page.pixels.size() : grey.size())) {
        error = "the page's raster is shorter than its size";
        return false;
    }
    const Frame f = frame_of(page.width, page.height, placement);
    // Each side is tested before the sides are multiplied. Up to here a failure leaves the
    // caller's scan untouched.
    if (f.width > kPnmMaxSide || f.height > kPnmMaxSide || f.width * f.height * samples > kMaxScanBytes) {
        error = "the scan would be too large";
        return false;
    }
    scan.kind = colour ? 6 : 5;
    scan.width = uint32_t(f.width);
    scan.height = uint32_t(f.height);
    scan.bytes_per_line = uint32_t(f.width * samples);
    scan.pixels.assign(uint64_t(scan.bytes_per_line) * scan.height, 0);

    // A grey scan has one sample and reads only the first entry, so that entry alone depends on
    // the page kind.
    const uint8_t backing[3] = {colour ? kBackingRed : kScannerBacking, kBackingGreen, kBackingBlue};
    const int64_t pw = page.width, ph = page.height;
    // One tap of the bilinear sample: the page inside it, the backing outside.
    const auto tap = [&](int64_t x, int64_t y, uint32_t channel) -> double {
        // Returning the backing outside the page makes its border blend into the surroundings
        // instead of repeating the edge pixels.
        if (x < 0 || y < 0 || x >= pw || y >= ph) return backing[channel];
        return source[uint64_t(y) * source_stride + uint64_t(x) * samples + channel];
    };
    for (uint64_t y = 0; y < f.height; ++y) {
        uint8_t *out = scan.pixels.data() + y * scan.bytes_per_line;
        const double dy = y + 0.5 - f.cy;
        for (uint64_t x = 0; x < f.width; ++x) {
            const double dx = x + 0.5 - f.cx;
            // Back into the upright page: pixel centres sit at half steps.
            const double u = dx * f.ca - dy * f.sa + pw / 2.0 - 0.5;
            const double v = dx * f.sa + dy * f.ca + ph / 2.0 - 0.5;
            uint8_t *pixel = out + x * samples;
            // At these positions all four taps would miss the page, or the only one inside would
            // have no weight. Positions between -1 and 0 still go on, since they mix in the first
            // row or column.
            if (u <= -1 || v <= -1 || u >= pw || v >= ph) {
                for (uint32_t c = 0; c < samples; ++c) pixel[c] = backing[c];
                continue;
            }
            // floor is needed for negative positions: u = -0.25 gives column -1 and weight 0.75,
            // where truncation would give column 0 and a negative weight. With backing 103 and
            // paper 235, that sample is 103 x 0.25 + 235 x 0.75 = 202.
            const double fu = std::floor(u), fv = std::floor(v), wu = u - fu, wv = v - fv;
            const int64_t iu = int64_t(fu), iv = int64_t(fv);
            for (uint32_t c = 0; c < samples; ++c) {
                const double top = tap(iu, iv, c) * (1 - wu) + tap(iu + 1, iv, c) * wu;
                const double bottom = tap(iu, iv + 1, c) * (1 - wu) + tap(iu + 1, iv + 1, c) * wu;
                // Clamping before the cast keeps a tiny floating-point excess from leaving the
                // byte range, and lround avoids the darkening that truncation would cause.
                pixel[c] = uint8_t(std::lround(std::clamp(top * (1 - wv) + bottom * wv, 0.0, 255.0)));
            }
        }
    }
    return true;
}
