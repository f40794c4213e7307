// EdgeImageCheck.cpp - the edge image of the preview (Sobel magnitude of the
// luminance) and the transparency-unit window check built on it, which
// nothing in the package calls.
//
// Entry points: ReflectiveCheck::Wrapper::MakeEdgeData, CheckTPUWWindow.

#include <cmath>
#include <cstring>
#include <new>

#include "DocTypePixels.h"

using namespace doctype;

int32_t ReflectiveCheck::Wrapper::MakeEdgeData() {
    DeleteData();
    if (!m_bReadable) return 2;
    const long W = m_lWidth, H = m_lHeight;
    m_pEdge = new (std::nothrow) uint8_t[W * H > 0 ? W * H : 1];
    if (!m_pEdge) return 1;
    if (W == 0 || H == 0) return 0;
    // The luminance with a frame of one pixel of level 0 around it.
    const long PW = W + 2;
    uint8_t *luma = new (std::nothrow) uint8_t[PW * (H + 2)];
    if (!luma) {
        DeleteData();
        return 1;
    }
    std::memset(luma, 0, static_cast<size_t>(PW * (H + 2)));
    for (long y = 0; y < H; ++y) {
        const uint8_t *row = RowOf(*this, y);
        uint8_t *out = luma + (y + 1) * PW + 1;
        for (long x = 0; x < W; ++x) out[x] = LumaAt(*this, row, x);
    }
    for (long y = 0; y < H; ++y) {
        const uint8_t *up = luma + y * PW, *mid = up + PW, *down = mid + PW;
        uint8_t *out = m_pEdge + y * W;
        for (long x = 0; x < W; ++x) {
            // Column x of the padded rows is the pixel left of x.
            const long gx = (up[x + 2] + 2 * mid[x + 2] + down[x + 2]) - (up[x] + 2 * mid[x] + down[x]);
            const long gy = (down[x] + 2 * down[x + 1] + down[x + 2]) - (up[x] + 2 * up[x + 1] + up[x + 2]);
            const long magnitude = static_cast<long>(std::sqrt(static_cast<double>(gx * gx + gy * gy)));
            out[x] = static_cast<uint8_t>(255 - (magnitude & 0xFF));
        }
    }
    delete[] luma;
    return 0;
}

int32_t ReflectiveCheck::CheckTPUWWindow(Wrapper &w, TPU_INFO &, int &found) {
    found = 0;
    const int32_t e = w.MakeEdgeData();
    if (e == 0) found = 1;
    return e;
}
