// ReferenceRotateRows.cpp - the colour rotation of the skew-only mode as it
// was before its rows were spread over several threads and its inner loop
// lost the per-pixel inside test: a frozen copy for the byte-for-byte
// comparison tests. Not built into any deliverable.
//
// Entry point: reference::rotate_rows.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "DeskewImage.h"
#include "DibHeader.h"
#include "ReferenceRotateRows.h"
#include "LocateAndDeskew.h"

namespace reference {

void rotate_rows(const RotateJob &job) {
    const double a = -0.017444444444444446 * job.degrees;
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
    for (long y = first; y < end; ++y) {
        long u = S * (ht / 2 - y) - (wt / 2) * C + ((ws / 2) << 10);
        long v = C * (y - ht / 2) - (wt / 2) * S + ((hs / 2) << 10);
        BYTE *out = dst + uint64_t(y) * target_stride;
        for (long x = 0; x < wt; ++x, u += C, v += S, out += 3) {
            const long xs = u >> 10, ys = v >> 10;
            if (xs < 0 || xs >= ws - 1 || ys < 0 || ys >= hs - 1) {
                out[0] = out[1] = out[2] = 255;
                continue;
            }
            const uint16_t fx = uint16_t((u & 1023) >> 2), fy = uint16_t((v & 1023) >> 2);
            const BYTE *p00 = src + uint64_t(ys) * source_stride + uint64_t(xs) * 3;
            const BYTE *p10 = p00 + source_stride;
            for (int k = 0; k < 3; ++k) {
                const uint16_t top = blend(p00[k], uint16_t(255 - fx), p00[3 + k], fx);
                const uint16_t bottom = blend(p10[k], uint16_t(255 - fx), p10[3 + k], fx);
                out[k] = BYTE(blend(top, uint16_t(255 - fy), bottom, fy));
            }
        }
    }
}

}  // namespace reference
