// DeskewImage.cpp - the mode-16 page operation: measure the page's skew
// with the service's estimator and straighten it in its own size, 24-bit
// pages by the service's bilinear rotation, others through libkvdtr's
// deskew object on an enlarged canvas.
//
// Entry points: deskew_image, DeskewInPlace, CBitmapImageDeskewer::Deskew,
// rotate_dib, rotate_rows.

#include "DeskewImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "DetectionWrappers.h"
#include "DibHeader.h"
#include "Framing.h"
#include "LocateAndDeskew.h"
#include "PageImage.h"
#include "PageOperations.h"
#include "RowPool.h"
#include "SkewEstimator.h"

namespace {

// The estimator's image fields are 16 bits wide.
constexpr uint32_t kMaxSide = 65535;

// n pixels of three bytes from `from` to `to` with the first and third
// byte of each exchanged (the buffers do not overlap).
void copy_swapping(BYTE *to, const BYTE *from, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i, to += 3, from += 3) {
        const BYTE first = from[0], second = from[1], third = from[2];
        to[0] = third;
        to[1] = second;
        to[2] = first;
    }
}

// A copy of `bytes` bytes split into lines of `line` bytes over the pool.
void copy_by_lines(BYTE *to, const BYTE *from, uint64_t bytes, uint64_t line) {
    if (bytes == 0 || line == 0) return;
    const uint64_t lines = (bytes + line - 1) / line;
    RunRowsOf(long(lines), lines * line, [&](long first, long end) {
        const uint64_t lo = uint64_t(first) * line, hi = std::min(bytes, uint64_t(end) * line);
        std::memcpy(to + lo, from + lo, hi - lo);
    });
}

}  // namespace

int CBitmapImageDeskewer::Deskew(CNativeImageEx &image, double &angle) {
    HGLOBAL area = nullptr;
    int error = 0;
    if (!create_work_area(&area, &error)) return 6;
    if (!binarise_into_work_area(image.Handle(), area)) {
        free_work_area(area);
        return 6;
    }
    const SkewImageRecord record = work_area_image(area);
    if (!record.hBits || record.wWidth == 0 || record.wHeight == 0) {
        free_work_area(area);
        return 32;
    }
    set_analysis_window(area, 0, WORD(record.wWidth - 1), 0, WORD(record.wHeight - 1));
    int16_t tenths = 0;
    if (!estimate_skew(area, &tenths, nullptr, &error)) {
        free_work_area(area);
        return 32;
    }
    angle = tenths / 10.0;
    free_work_area(area);

    if (tenths != 0) {
        if (HGLOBAL rotated = rotate_dib(image.Handle(), false, angle)) {
            const SIZE_T bytes = std::min(GlobalSize(rotated), GlobalSize(image.Handle()));
            copy_by_lines(static_cast<BYTE *>(image.Handle()), static_cast<const BYTE *>(rotated), bytes,
                          std::max<uint64_t>(DibStride(uint64_t(std::max<long>(DibWidth(rotated), 1)), 24), 1));
            GlobalFree(rotated);
            angle = 0.0;
        }
    }
    return 0;
}

namespace {

inline long floor_div(long a, long b) {  // b > 0
    const long q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

struct PixelRun {
    long lo, hi;
};

// The pixels [lo, hi) of a row of n whose coordinate f0 + i * step (in
// 1/1024) lies in [0, limit): exact integer arithmetic, so the run holds the
// pixels a test of each one would pass, and no other.
PixelRun run_inside(long f0, long step, long limit, long n) {
    if (limit <= 0) return {0, 0};
    const long last = limit - 1;
    long lo, hi;
    if (step == 0) {
        if (f0 < 0 || f0 > last) return {0, 0};
        lo = 0;
        hi = n;
    } else if (step > 0) {
        lo = -floor_div(f0, step);  // ceil(-f0 / step)
        hi = floor_div(last - f0, step) + 1;
    } else {
        lo = -floor_div(last - f0, -step);  // ceil((f0 - last) / -step)
        hi = floor_div(f0, -step) + 1;
    }
    lo = std::clamp(lo, 0L, n);
    hi = std::clamp(hi, lo, n);
    return {lo, hi};
}

// n pixels of a turned row from source position (u, v), in 1/1024,
// stepping (du, dv); all four neighbours of each lie inside the source.
// The three bytes of a pixel are blended at once, each in its own 16-bit
// lane of one word: a byte times a weight plus another times the rest of
// 255 is at most 255 x 255, so no lane spills into the next, and the
// shift's spill from the lane above is masked off. Each lane gets
// blend()'s value exactly.
void blend_pixels(const BYTE *src, uint64_t stride, long u, long v, long du, long dv, BYTE *out, long n) {
    constexpr uint64_t kLanes = 0x000000FF00FF00FFull;
    auto lanes = [](const BYTE *p) { return uint64_t(p[0]) | uint64_t(p[1]) << 16 | uint64_t(p[2]) << 32; };
    for (long x = 0; x < n; ++x, u += du, v += dv, out += 3) {
        const long xs = u >> 10, ys = v >> 10;
        const uint64_t fx = uint64_t((u & 1023) >> 2), fy = uint64_t((v & 1023) >> 2);
        const BYTE *p00 = src + uint64_t(ys) * stride + uint64_t(xs) * 3;
        const BYTE *p10 = p00 + stride;
        const uint64_t top = ((lanes(p00) * (255 - fx) + lanes(p00 + 3) * fx) >> 8) & kLanes;
        const uint64_t bottom = ((lanes(p10) * (255 - fx) + lanes(p10 + 3) * fx) >> 8) & kLanes;
        const uint64_t value = ((top * (255 - fy) + bottom * fy) >> 8) & kLanes;
        out[0] = BYTE(value);
        out[1] = BYTE(value >> 16);
        out[2] = BYTE(value >> 32);
    }
}

// Rows [first, end) of the job's range, counted from its first row. The
// target block is not zeroed beforehand: the padding after each row's
// pixels is cleared here, by the thread that writes the row.
void rotate_some_rows(void *context, long first, long end) {
    RotateJob part = *static_cast<const RotateJob *>(context);
    part.end = part.first + end;
    part.first += first;
    rotate_rows(part);
    const long wt = DibWidth(part.target), ht = DibHeight(part.target);
    const uint64_t stride = row_bytes(uint64_t(wt), 24, true), used = uint64_t(wt) * 3;
    BYTE *rows = DibFindBits(part.target);
    for (long y = std::max(0L, part.first); y < std::min(ht, part.end); ++y)
        std::memset(rows + uint64_t(y) * stride + used, 0, stride - used);
}

}  // namespace

HGLOBAL rotate_dib(HGLOBAL bitmap, bool enlarge, double degrees) {
    if (!bitmap || DibBitCount(bitmap) != 24) return nullptr;
    const double a = -kRadiansPerDegreeRough * degrees;
    const double c = std::cos(a), s = std::sin(a);
    const long w = DibWidth(bitmap), h = DibHeight(bitmap);
    if (w < 1 || h < 1) return nullptr;
    long nw = w, nh = h;
    if (enlarge) {
        nw = long(std::fabs(w * c) + std::fabs(h * s) + 0.5);
        nh = long(std::fabs(s * w) + std::fabs(c * h) + 0.5);
    }
    const uint64_t head = uint64_t(DibFindBits(bitmap) - static_cast<BYTE *>(bitmap));
    const uint64_t bytes = head + row_bytes(uint64_t(nw), 24, true) * uint64_t(nh);
    // Every byte after the header is written by the rows (pixels and
    // padding), so the block is not zeroed first.
    HGLOBAL rotated = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!rotated) return nullptr;
    AdviseLargePages(rotated, bytes);
    CopyMemory(rotated, bitmap, head);
    auto *header = static_cast<BITMAPINFOHEADER *>(rotated);
    if (DibIsInfoKind(rotated)) {
        header->biWidth = nw;
        header->biHeight = nh;
        header->biSizeImage = DWORD(row_bytes(uint64_t(nw), 24, true) * uint64_t(nh));
    }
    // Each target row depends only on the source and its own index: the
    // two halves, and any split of them, give the bytes of one pass.
    for (const long half : {0L, 1L}) {
        RotateJob job{bitmap, rotated, half == 0 ? 0 : nh / 2, half == 0 ? nh / 2 : nh, degrees};
        RunRows(job.end - job.first, (job.end - job.first) * nw, rotate_some_rows, &job);
    }
    return rotated;
}

void rotate_rows(const RotateJob &job) {
    const double a = -kRadiansPerDegreeRough * job.degrees;
    const long C = long(std::cos(a) * 1024), S = long(std::sin(a) * 1024);
    const long ws = DibWidth(job.source), hs = DibHeight(job.source);
    const long wt = DibWidth(job.target), ht = DibHeight(job.target);
    if (wt < 1 || ht < 1) return;
    const uint64_t target_stride_bytes = row_bytes(uint64_t(wt), 24, true);
    if (ws < 2 || hs < 2) {
        // No source pixel has the neighbours to interpolate from: all white.
        BYTE *rows = DibFindBits(job.target);
        for (long y = std::max(0L, job.first); y < std::min(ht, job.end); ++y)
            std::memset(rows + uint64_t(y) * target_stride_bytes, 255, uint64_t(wt) * 3);
        return;
    }
    const uint64_t source_stride = row_bytes(uint64_t(ws), 24, true);
    const uint64_t target_stride = row_bytes(uint64_t(wt), 24, true);
    const BYTE *src = DibFindBits(job.source);
    BYTE *dst = DibFindBits(job.target);
    const long first = std::max(0L, job.first), end = std::min(ht, job.end);
    // The rows go in tiles of kTileRows, each tile in strips of
    // kStripPixels: the source pixels a strip of a tile reads stay in the
    // cache, where a whole turned row crosses many source lines. Every
    // pixel is still computed from its own position alone.
    constexpr long kTileRows = 32, kStripPixels = 256;
    for (long y0 = first; y0 < end; y0 += kTileRows) {
        const long y1 = std::min(end, y0 + kTileRows);
        long lo[kTileRows], hi[kTileRows], u0[kTileRows], v0[kTileRows];
        for (long y = y0; y < y1; ++y) {
            const long k = y - y0;
            u0[k] = S * (ht / 2 - y) - (wt / 2) * C + ((ws / 2) << 10);
            v0[k] = C * (y - ht / 2) - (wt / 2) * S + ((hs / 2) << 10);
            // The pixels whose four source neighbours exist form one run of
            // the row (the source position moves along a straight line);
            // white before and after it, no test inside it.
            const PixelRun sx = run_inside(u0[k], C, (ws - 1) << 10, wt);
            const PixelRun sy = run_inside(v0[k], S, (hs - 1) << 10, wt);
            lo[k] = std::max(sx.lo, sy.lo);
            hi[k] = std::max(std::min(sx.hi, sy.hi), lo[k]);
            BYTE *row = dst + uint64_t(y) * target_stride;
            std::memset(row, 255, uint64_t(lo[k]) * 3);
            std::memset(row + uint64_t(hi[k]) * 3, 255, uint64_t(wt - hi[k]) * 3);
        }
        for (long x0 = 0; x0 < wt; x0 += kStripPixels) {
            for (long y = y0; y < y1; ++y) {
                const long k = y - y0;
                const long from = std::max(lo[k], x0), to = std::min(hi[k], x0 + kStripPixels);
                if (from >= to) continue;
                blend_pixels(src, source_stride, u0[k] + from * C, v0[k] + from * S, C, S,
                             dst + uint64_t(y) * target_stride + uint64_t(from) * 3, to - from);
            }
        }
    }
}

// Turns the bitmap back by `degrees` through libkvdtr: the bitmap goes into
// the middle of a canvas large enough for it at that angle, and the deskew
// object writes the canvas, rotated, into the bitmap's own size.
void rotate_through_library(CNativeImageEx &image, const TW_IMAGEINFO &info, int palette_kind, double degrees) {
    const double radians = degrees * -kRadiansPerDegree;
    const double c = std::cos(radians), s = std::fabs(std::sin(radians));
    const long W = long(info.ImageWidth), H = long(info.ImageLength);
    // A wide, short page turned by a few degrees gives W c + H s below W;
    // the canvas never gets narrower (or lower) than the page, or the page
    // would not fit on it and would come back blank.
    long W2 = std::max(long(W * c + H * s), W), H2 = std::max(long(H * c + W * s), H);
    if ((W2 - W) % 2) ++W2;
    if ((H2 - H) % 2) ++H2;
    const uint32_t bits = uint32_t(info.BitsPerPixel);

    SkewJob job{};
    job.location.wBitsPerPixel = uint16_t(bits);
    job.location.lTop = 0;
    job.location.lLeft = 0;
    job.location.lWidth = W2;
    job.location.lHeight = H2;
    job.location.lRectWidth = W;
    job.location.lRectHeight = H;
    job.location.lOffsetX = radians > 0 ? long(H * s) : 0;
    job.location.lOffsetY = radians > 0 ? 0 : long(W * s);
    FloatToFix32(float(radians), &job.location.fixAngle);
    job.source = {nullptr, 0, W2, H2, long(row_bytes(uint64_t(W2), bits, true)), info.XResolution.Whole};
    job.output_bytes_per_line = long(row_bytes(uint64_t(W), bits, true));
    job.output_size = long(image.ImageSize());
    job.output = {nullptr, 0, W, H, job.output_bytes_per_line, info.XResolution.Whole};

    TW_IMAGEINFO canvas_info = info;
    canvas_info.ImageWidth = W2;
    canvas_info.ImageLength = H2;
    // Every canvas line is written below, so its block is not zeroed first.
    CNativeImageEx canvas;
    if (!canvas.CreateWithBits(canvas_info, palette_kind, palette_kind == 0, false)) return;
    BYTE *canvas_bits = canvas.Bits();
    BYTE *bitmap_bits = image.Bits();
    if (!canvas_bits || !bitmap_bits) return;

    const uint64_t canvas_stride = uint64_t(job.source.lBytesPerLine);
    const uint64_t bitmap_stride = uint64_t(job.output_bytes_per_line);
    const uint64_t start = row_bytes(uint64_t((W2 - W) / 2), bits, false);
    const uint64_t line = row_bytes(uint64_t(W), bits, false);
    const uint64_t fits = canvas_stride > start ? std::min(line, canvas_stride - start) : 0;
    const long top = (H2 - H) / 2;
    const uint64_t canvas_rows =
        std::min<uint64_t>(uint64_t(H2), canvas.ImageSize() / std::max<uint64_t>(canvas_stride, 1));
    // Each canvas line is filled and, inside the page's band, given its page
    // line by the thread that first touches it.
    RunRowsOf(long(canvas_rows), uint64_t(canvas_rows) * canvas_stride, [&](long first, long end) {
        for (long to = first; to < end; ++to) {
            BYTE *target = canvas_bits + uint64_t(to) * canvas_stride;
            std::memset(target, bits == 1 ? 0 : 255, canvas_stride);
            const long y = to - top;
            if (y >= 0 && y < H) std::memcpy(target + start, bitmap_bits + uint64_t(y) * bitmap_stride, fits);
        }
    });
    // The deskew object writes straight into the bitmap: it checks and
    // allocates everything before it writes its first row, so a rotation
    // that fails leaves the page as it was. It writes every pixel of every
    // row; what lies after a row's last pixel (the unused bits of its last
    // byte, the padding) is then cleared, as in a zeroed output.
    if (correct_skew(job, info, canvas_bits, bitmap_bits, true) == 0) {
        const uint64_t used = row_bytes(uint64_t(W), bits, false);
        const BYTE last_mask = (uint64_t(W) * bits) % 8 ? BYTE(0xFF00u >> ((uint64_t(W) * bits) % 8)) : BYTE(0xFF);
        for (long y = 0; y < H; ++y) {
            BYTE *row = bitmap_bits + uint64_t(y) * bitmap_stride;
            if (used > 0 && used <= bitmap_stride) {
                row[used - 1] &= last_mask;
                std::memset(row + used, 0, bitmap_stride - used);
            }
        }
    }
    canvas.Unlock();
    image.Unlock();
}

namespace {

// What mode 16 makes of a page: its bitmap's description and the lines it
// returns. False for a page it leaves as it came.
struct DeskewPlan {
    TW_IMAGEINFO info;
    int palette_kind;
    uint64_t width, height, bpl, out_bpl, stride;
};

bool plan_deskew(uint64_t body_size, uint32_t colour, uint64_t bpl, uint64_t width, uint64_t height,
                 uint32_t bits_per_sample, uint32_t x_dpi, uint32_t y_dpi, DeskewPlan &plan) {
    if (height < 1 || body_size < height * bpl || colour > 1 || x_dpi > 600 || y_dpi > 600) return false;
    // Only the depths the bitmap and the estimator are made for: 1-bit and
    // 8-bit grey, 8-bit colour.
    if (bits_per_sample != 1 && bits_per_sample != 8) return false;
    if (colour == 1 && bits_per_sample != 8) return false;
    if (width < 1 || width > kMaxSide || height > kMaxSide) return false;
    const uint32_t samples = colour ? 3 : 1;
    const uint64_t natural = (width * bits_per_sample * samples + 7) / 8;
    if (bpl < natural) return false;
    plan.info = page_image_info(width, height, x_dpi, y_dpi, samples, bits_per_sample,
                                int16_t(colour ? 2 : (bits_per_sample > 1 ? 1 : 0)));
    plan.palette_kind = plan.info.PixelType == 0 ? 0 : plan.info.PixelType == 1 ? 2 : 7;
    plan.width = width;
    plan.height = height;
    plan.bpl = bpl;
    plan.out_bpl = plan.info.PixelType == 2 ? width * 3 : plan.info.PixelType == 1 ? width : (width + 7) / 8;
    plan.stride = row_bytes(width, plan.info.BitsPerPixel, true);
    return true;
}

// A bitmap of the plan's size whose lines the caller fills. A 1-bit page
// comes with its ink as set bits, and its palette says so (entry 0 white,
// entry 1 black): the estimator then takes the ink as the marks it
// measures, not the paper around them.
bool create_bitmap(CNativeImageEx &image, const DeskewPlan &plan) {
    return image.CreateWithBits(plan.info, plan.palette_kind, plan.palette_kind == 0, false);
}

// Measures the filled bitmap's skew and turns it back in place.
void straighten(CNativeImageEx &image, const DeskewPlan &plan) {
    double angle = 0.0;
    CBitmapImageDeskewer deskewer;
    if (deskewer.Deskew(image, angle) == 0 && std::fabs(angle) >= 0.1 && std::fabs(angle) <= 25.0)
        rotate_through_library(image, plan.info, plan.palette_kind, angle);
}

}  // namespace

void deskew_image(void **body, uint64_t *body_size, uint32_t colour, uint32_t *bytes_per_line,
                  uint32_t *pixels_per_line, uint32_t *lines, uint32_t bits_per_sample, uint32_t x_dpi,
                  uint32_t y_dpi) {
    if (!body || !body_size || !bytes_per_line || !pixels_per_line || !lines || !*body || *body_size == 0) return;
    DeskewPlan plan;
    if (!plan_deskew(*body_size, colour, *bytes_per_line, *pixels_per_line, *lines, bits_per_sample, x_dpi, y_dpi,
                     plan))
        return;
    const uint64_t bpl = plan.bpl, width = plan.width, height = plan.height;

    g_hInst = LoadLibrary(nullptr);
    if (!g_hInst) return;

    // Every line byte is written by the copy below.
    CNativeImageEx image;
    if (!create_bitmap(image, plan)) {
        FreeLibrary(g_hInst);
        return;
    }
    auto *page = static_cast<uint8_t *>(*body);
    const uint64_t out_bpl = plan.out_bpl;
    // The swap works on the first lines of the body and the bitmap takes the
    // last ones, which differ when the body is longer: two passes, each over
    // independent lines. When the body is just the packed lines, the copy
    // back below rewrites every byte of it, so the swapped body is never
    // seen: the lines are swapped on their way into the bitmap instead.
    const bool swap_on_copy = colour && *body_size == height * bpl && bpl == out_bpl;
    if (colour && !swap_on_copy)
        RunRowsOf(long(height), uint64_t(height) * bpl, [&](long first, long last) {
            CNativeImage::SwapRedBlue(page + uint64_t(first) * bpl, uint32_t(bpl), uint32_t(last - first));
        });

    // Bottom line first, from the end of the body; a padded line gives only
    // what a bitmap line holds, a short one is padded with zeros.
    const uint64_t stride = plan.stride;
    const uint64_t copy = std::min(bpl, stride);
    BYTE *bits = image.Bits();
    const uint8_t *end = page + *body_size;
    RunRowsOf(long(height), uint64_t(height) * bpl, [&](long first, long last) {
        for (long i = first; i < last; ++i) {
            BYTE *line = bits + uint64_t(i) * stride;
            if (swap_on_copy)
                copy_swapping(line, end - uint64_t(i + 1) * bpl, width);
            else
                std::memcpy(line, end - uint64_t(i + 1) * bpl, copy);
            std::memset(line + copy, 0, stride - copy);
        }
    });
    image.Unlock();

    straighten(image, plan);

    *lines = uint32_t(height);
    *pixels_per_line = uint32_t(width);
    *bytes_per_line = uint32_t(out_bpl);
    const uint64_t needed = height * out_bpl;
    if (*body_size < needed) {
        std::free(*body);
        *body = std::malloc(needed);
        *body_size = *body ? needed : 0;
        if (!*body) {
            FreeLibrary(g_hInst);
            return;
        }
        page = static_cast<uint8_t *>(*body);
    }
    bits = image.Bits();
    RunRowsOf(long(height), uint64_t(height) * out_bpl, [&](long first, long last) {
        for (long i = first; i < last; ++i) {
            uint8_t *line = page + (height - 1 - uint64_t(i)) * out_bpl;
            if (colour)
                copy_swapping(line, bits + uint64_t(i) * stride, width);
            else
                std::memcpy(line, bits + uint64_t(i) * stride, out_bpl);
        }
    });
    image.Unlock();
    FreeLibrary(g_hInst);
}

struct DeskewInPlace::Held {
    DeskewPlan plan;
    CNativeImageEx image;
};

DeskewInPlace::DeskewInPlace() = default;
DeskewInPlace::~DeskewInPlace() = default;

bool DeskewInPlace::open(uint64_t body_size, uint32_t colour, uint32_t bytes_per_line, uint32_t pixels_per_line,
                         uint32_t lines, uint32_t bits_per_sample, uint32_t x_dpi, uint32_t y_dpi) {
    held_.reset();
    lines_.clear();
    // Colour lines are swapped on their way in and out, and padded or longer
    // bodies change shape: those go through deskew_image.
    if (colour != 0 || body_size == 0) return false;
    auto held = std::unique_ptr<Held>(new (std::nothrow) Held);
    if (!held) return false;
    DeskewPlan &plan = held->plan;
    if (!plan_deskew(body_size, colour, bytes_per_line, pixels_per_line, lines, bits_per_sample, x_dpi, y_dpi, plan))
        return false;
    if (body_size != plan.height * plan.bpl || plan.bpl != plan.out_bpl) return false;
    if (!create_bitmap(held->image, plan)) return false;
    try {
        lines_.resize(plan.height);
    } catch (const std::bad_alloc &) {
        return false;
    }
    // Line i of the page, top first, is the bitmap's line height-1-i; what
    // a bitmap line holds past the page's bytes is zero, as deskew_image
    // pads it.
    BYTE *bits = held->image.Bits();
    // Filled by the socket as the lines arrive, as a request's body is.
    AdviseLargePages(bits, plan.height * plan.stride);
    for (uint64_t i = 0; i < plan.height; ++i) {
        BYTE *line = bits + (plan.height - 1 - i) * plan.stride;
        std::memset(line + plan.bpl, 0, plan.stride - plan.bpl);
        lines_[i] = iovec{line, std::size_t(plan.bpl)};
    }
    held->image.Unlock();
    held_ = std::move(held);
    return true;
}

void DeskewInPlace::deskew() {
    if (!held_) return;
    // Nothing changes when the library cannot be reached: the lines are
    // returned as they came, as deskew_image returns the body.
    g_hInst = LoadLibrary(nullptr);
    if (!g_hInst) return;
    straighten(held_->image, held_->plan);
    FreeLibrary(g_hInst);
}
