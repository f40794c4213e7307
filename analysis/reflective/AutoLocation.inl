// AutoLocation.inl - the small services a frontend asks of a fresh
// detector: the box of everything on the glass, the box of one photo inside
// a search window while dust is skipped, the black-mat test, and the growth
// of a location by a configured margin.
//
// Entry points: DoAutoLocation, DoAutoPhotoLocation, DustOff,
// BlackPercentage, IsBlackMat, MarginPlus.
//
// Included by each detector's source file, which instantiates it.

#include <algorithm>
#include <cmath>

#include "Reflective.h"
#include "ReflectiveDetail.h"
#include "windows.h"

namespace kvrefl {

// The dust test window around a found pixel, cut to the search rectangle
// and the image; false for a side that has none.
inline bool DustWindow(long x, long y, long side, long dpi, const MYRECT *rect, long w, long h, MYRECT &win) {
    const long n = TruncLong(static_cast<double>(dpi) * 0.126) - 1, half = n / 2;
    switch (side) {
    case 0: win = {y, y + n, x - half, x - half + n}; break;
    case 1: win = {y - n, y, x - half, x - half + n}; break;
    case 2: win = {y - half, y - half + n, x, x + n}; break;
    case 3: win = {y - half, y - half + n, x - n, x}; break;
    default: return false;
    }
    if (rect) {
        win.lTop = std::max(win.lTop, rect->lTop);
        win.lBottom = std::min(win.lBottom, rect->lBottom);
        win.lLeft = std::max(win.lLeft, rect->lLeft);
        win.lRight = std::min(win.lRight, rect->lRight);
    }
    win.lTop = std::max(win.lTop, 0L);
    win.lLeft = std::max(win.lLeft, 0L);
    win.lBottom = std::min(win.lBottom, h - 1);
    win.lRight = std::min(win.lRight, w - 1);
    return true;
}

// 11.2 % of the window's pixels, and at least 2, must be set.
inline bool EnoughSet(long set, long pixels) {
    return pixels > 0 && set >= std::max(TruncLong(static_cast<double>(pixels) * 0.112), 2L);
}

}  // namespace kvrefl

template <class D>
IPCError CImgDetectBase<D>::DoAutoLocation(MYRECT *rect) {
    if (!rect) return IPC_BAD_PARAMETER;
    m_bEdgeDetect = 0;
    if (!m_plabData) {
        if (IPCError e = TransGrayData()) return e;
        if (IPCError e = SetAutoThreshold()) return e;
        if (IPCError e = self().BinariseWholePreview()) return e;
    }
    const long w = ImageWidth(), h = ImageHeight();
    const long y0 = std::max(rect->lTop, 0L), y1 = std::min(rect->lBottom, h - 1);
    const long x0 = std::max(rect->lLeft, 0L), x1 = std::min(rect->lRight, w - 1);
    long top = -1, bottom = -1, left = w, right = -1;
    for (long y = y0; y <= y1; ++y) {
        const long *row = m_plabData + y * w;
        for (long x = x0; x <= x1; ++x) {
            if (row[x] == 0) continue;
            if (top < 0) top = y;
            bottom = y;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    if (top < 0) return IPC_SUCCESS;
    rect->lTop = top;
    rect->lBottom = bottom;
    rect->lLeft = left;
    rect->lRight = right;
    return IPC_SUCCESS;
}

template <class D>
bool CImgDetectBase<D>::BlackPercentage(long, long, MYRECT area, long *) const {
    if (!m_plabData) return false;
    const long w = ImageWidth(), h = ImageHeight();
    MYRECT r = area;
    r.lTop = std::max(r.lTop, 0L);
    r.lLeft = std::max(r.lLeft, 0L);
    r.lBottom = std::min(r.lBottom, h - 1);
    r.lRight = std::min(r.lRight, w - 1);
    if (r.lTop > r.lBottom || r.lLeft > r.lRight) return false;
    long set = 0;
    for (long y = r.lTop; y <= r.lBottom; ++y)
        for (long x = r.lLeft; x <= r.lRight; ++x) set += m_plabData[y * w + x] != 0;
    return kvrefl::EnoughSet(set, (r.lBottom - r.lTop + 1) * (r.lRight - r.lLeft + 1));
}

template <class D>
bool CImgDetectBase<D>::DustOff(long width, long height, MYRECT *rect, long x, long y, long side, long *labels,
                                long dpi) const {
    MYRECT win;
    if (!kvrefl::DustWindow(x, y, side, dpi, rect, ImageWidth(), ImageHeight(), win)) return false;
    return BlackPercentage(width, height, win, labels);
}

template <class D>
IPCError CImgDetectBase<D>::DoAutoPhotoLocation(MYRECT *rect, long orientation, DPOSITION *window, long,
                                                long inverse) {
    if (!rect) return IPC_BAD_PARAMETER;
    m_bEdgeDetect = 0;
    const MYRECT incoming = *rect;
    const long yRef = orientation == 1 ? rect->lTop : rect->lBottom;
    if (!m_plabData) {
        if (IPCError e = TransGrayData()) return e;
        if (IPCError e = TransTwoValueData(window, orientation, inverse)) return e;
    }
    const long w = ImageWidth(), h = ImageHeight(), dpi = m_DetectData.lResolution;
    const double a = static_cast<double>(dpi);
    if (inverse == 0) {
        // The glass edge: 0.158 inch at the glass, less when the window
        // starts inside it. Without a window the cut is the whole zone.
        const long e = kvrefl::TruncLong(a * 0.158);
        auto cut = [&](double from) {
            if (from <= 0.0) return e;
            if (from > 0.158) return 0L;
            return e - kvrefl::TruncLong(a * from);
        };
        const long ex = cut(window ? window->dLeft : 0.0), ey = cut(window ? window->dTop : 0.0);
        rect->lLeft = std::max(rect->lLeft, ex);
        if (orientation == 1)
            rect->lTop = std::max(rect->lTop, ey);
        else
            rect->lBottom = std::min(rect->lBottom, h - ey);
    }
    const MYRECT cutRect = *rect;
    const long y0 = std::max(cutRect.lTop, 0L), y1 = std::min(cutRect.lBottom, h - 1);
    const long x0 = std::max(cutRect.lLeft, 0L), x1 = std::min(cutRect.lRight, w - 1);
    // DustOff's test, with the set pixels of its window counted from a
    // table of sums: the window grows with the resolution, and counting it
    // pixel by pixel for every rejected candidate would cost its area each.
    kvrefl::Scratch<long> sums((w + 1) * (h + 1));
    if (!sums) return IPC_NO_MEMORY;
    for (long y = 0; y < h; ++y) {
        long row = 0;
        for (long x = 0; x < w; ++x) {
            row += m_plabData[y * w + x] != 0;
            sums[(y + 1) * (w + 1) + x + 1] = sums[y * (w + 1) + x + 1] + row;
        }
    }
    auto accepted = [&](long x, long y, long side) {
        if (m_plabData[y * w + x] == 0) return false;
        MYRECT win;
        if (!kvrefl::DustWindow(x, y, side, dpi, rect, w, h, win)) return false;
        if (win.lTop > win.lBottom || win.lLeft > win.lRight) return false;
        const long set = sums[(win.lBottom + 1) * (w + 1) + win.lRight + 1] - sums[win.lTop * (w + 1) + win.lRight + 1] -
                         sums[(win.lBottom + 1) * (w + 1) + win.lLeft] + sums[win.lTop * (w + 1) + win.lLeft];
        return kvrefl::EnoughSet(set, (win.lBottom - win.lTop + 1) * (win.lRight - win.lLeft + 1));
    };
    long yT = -1, xT = -1, yB = -1, xB = -1, xL = -1, yL = -1, xR = -1, yR = -1;
    bool found = false;
    for (long y = y0; y <= y1 && !found; ++y)
        for (long x = x0; x <= x1 && !found; ++x)
            if (accepted(x, y, 0)) yT = y, xT = x, found = true;
    if (!found) return IPC_NOT_FOUND;
    found = false;
    for (long y = y1; y >= y0 && !found; --y)
        for (long x = x0; x <= x1 && !found; ++x)
            if (accepted(x, y, 1)) yB = y, xB = x, found = true;
    if (!found) return IPC_NOT_FOUND;
    found = false;
    for (long x = x0; x <= x1 && !found; ++x)
        for (long y = y0; y <= y1 && !found; ++y)
            if (accepted(x, y, 2)) xL = x, yL = y, found = true;
    if (!found) return IPC_NOT_FOUND;
    found = false;
    for (long x = x1; x >= x0 && !found; --x)
        for (long y = y0; y <= y1 && !found; ++y)
            if (accepted(x, y, 3)) xR = x, yR = y, found = true;
    if (!found || yB < yT || xR < xL) return IPC_NOT_FOUND;
    if (inverse == 0) {
        if (xL == cutRect.lLeft) xL = incoming.lLeft;
        if (orientation == 1) {
            if (yT == cutRect.lTop) yT = yRef;
        } else if (yB == cutRect.lBottom) {
            yB = yRef;
        }
    }
    rect->lTop = std::min({yR, yL, yT});
    rect->lBottom = std::max({yR, yL, yB});
    rect->lLeft = std::min({xT, xB, xL});
    rect->lRight = std::max({xT, xB, xR});
    return IPC_SUCCESS;
}

template <class D>
long CImgDetectBase<D>::IsBlackMat(long side) const {
    // Without a resolution the preview has no size in inches, and below 13
    // dpi the 2 mm band is no row deep: neither can show a mat.
    const long dpi = m_DetectData.lResolution;
    if (dpi <= 0 || !PreviewUsable()) return 0;
    const long w = ImageWidth(), h = ImageHeight(), bpp = GetBytePerPixel(), bpl = m_DetectData.lBytesPerLine;
    const double a = static_cast<double>(dpi);
    if (static_cast<double>(h) / a < 10.590551181102363 || static_cast<double>(w) / a < 7.874015748031496) return 0;
    auto dark = [&](long x, long y) { return TransShadeValue(y * bpl + x * bpp) < 71; };
    auto mostlyDark = [](long darkCount, long samples) { return samples > 0 && darkCount * 100 >= samples * 99; };
    long darkCount = 0, samples = 0;
    if (h <= 584) {
        const long n = std::min(kvrefl::TruncLong(a * 0.07874015748031496), h);
        const long nc = std::min(n, w);
        if (n <= 0) return 0;
        const long ya = side == 1 ? h - n : 0;
        for (long y = ya; y < ya + n; ++y)
            for (long x = 0; x < w; ++x) darkCount += dark(x, y), ++samples;
        if (mostlyDark(darkCount, samples)) return 1;
        darkCount = samples = 0;
        for (long y = 0; y < h; ++y)
            for (long x = w - nc; x < w; ++x) darkCount += dark(x, y), ++samples;
        return mostlyDark(darkCount, samples) ? 1 : 0;
    }
    auto col = [&](long c) { return c * w / 413; };
    auto row = [&](long r) { return r * h / 584; };
    const long ra = side == 1 ? 580 : 0;
    for (long r = ra; r < ra + 4; ++r)
        for (long c = 0; c < 413; ++c) darkCount += dark(col(c), row(r)), ++samples;
    if (mostlyDark(darkCount, samples)) return 1;
    darkCount = samples = 0;
    for (long r = 0; r < 584; ++r)
        for (long c = 409; c < 413; ++c) darkCount += dark(col(c), row(r)), ++samples;
    return mostlyDark(darkCount, samples) ? 1 : 0;
}

template <class D>
IPCError CImgDetectBase<D>::MarginPlus(LOCATION_DATA *location, long margin) const {
    using kvrefl::TruncLong;
    if (!location) return IPC_BAD_PARAMETER;
    char file[300] = "";
    long hundredths = margin;
    if (GetWindowsDirectory(file, 260) != 0) {
        lstrcat(file, "\\TWAIN_32\\DTR.ini");
        hundredths = static_cast<long>(GetPrivateProfileInt("DTR3", "Margin", static_cast<int>(margin), file));
    }
    if (hundredths == 0) return IPC_SUCCESS;
    const long w = ImageWidth(), h = ImageHeight();
    const double m = static_cast<double>(hundredths) / 100.0 * static_cast<double>(m_DetectData.lResolution) / 25.4;
    const double angle = location->dAngle;
    const double k = 1.0 - std::fabs(angle * 180.0 / 3.14159265358979323846) / 90.0;
    const double mT = m, mB = (k + 1.0) * m;
    double mL = m, mR = m;
    if (angle > 0.0)
        mR = (2.0 - k) * m;
    else if (angle < 0.0)
        mL = (2.0 - k) * m;
    LOCATION_DATA &l = *location;
    l.lRectWidth = TruncLong(static_cast<double>(l.lRectWidth) + mL + mR);
    l.lRectHeight = TruncLong(static_cast<double>(l.lRectHeight) + mT + mB);
    if (angle == 0.0) {
        l.lOffsetX = l.lOffsetY = 0;
        const long top = std::max(TruncLong(static_cast<double>(l.lTop) - mT), 0L);
        const long left = std::max(TruncLong(static_cast<double>(l.lLeft) - mL), 0L);
        const long bottom = std::min(TruncLong(static_cast<double>(l.lTop + l.lHeight) + mB), h - 1);
        const long right = std::min(TruncLong(static_cast<double>(l.lLeft + l.lWidth) + mR), w - 1);
        l.lTop = top;
        l.lLeft = left;
        l.lHeight = l.lRectHeight = bottom - top + 1;
        l.lWidth = l.lRectWidth = right - left + 1;
        return IPC_SUCCESS;
    }
    const double W = static_cast<double>(l.lRectWidth), H = static_cast<double>(l.lRectHeight);
    if (angle > 0.0) {
        const double s = std::sin(angle), c = std::cos(angle);
        l.lOffsetX = TruncLong(H * s);
        l.lTop -= TruncLong(mL * s + mT * c);
        l.lLeft -= TruncLong(mL * c + mB * s);
        l.lWidth = TruncLong(W * c + H * s) + 1;
        l.lHeight = TruncLong(W * s + H * c) + 1;
    } else {
        const double s = std::sin(-angle), c = std::cos(angle);
        l.lOffsetY = TruncLong(W * s);
        l.lTop -= TruncLong(mL * s + mT * c);
        l.lLeft -= TruncLong(mL * c + mT * s);
        l.lWidth = TruncLong(W * c + H * s) + 1;
        l.lHeight = TruncLong(H * c + W * s) + 1;
    }
    if (l.lLeft < 0) l.lLeft = 0;
    if (l.lTop < 0) l.lTop = 0;
    if (l.lLeft + l.lWidth >= w - 1) l.lWidth = w - 1 - l.lLeft;
    if (l.lTop + l.lHeight >= h - 1) l.lHeight = h - 1 - l.lTop;
    return IPC_SUCCESS;
}
