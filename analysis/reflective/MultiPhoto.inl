// MultiPhoto.inl - the multi-photo mode of the reflective detectors: one
// photo of a standard size lying against the top or the bottom edge of the
// glass on a dark background. Its edges come from row and column profiles
// of the light pixels, its size is snapped to one of seven standard photo
// sizes, and it is stored as element 1 of a two-element result table;
// then the photo is typed as photo or other, and auto-location reports its
// frame.
//
// Entry points: AnalysMPF, MakeMPFData, CompareMPFSize, CertainMPFSize,
// ReviseMPFSize, GetMPFImgType, AnalysisAreaTypeMPF, DoMPFLocation.
//
// Orientation 1 means the photo lies against the top edge; every other
// value means the bottom edge, whose rows are counted upward and turned
// back at the end (the rule of the search windows of auto-location, which
// take the same argument). The row profile is held in that counting order.
//
// Included by ImgDetectSetup.inl, whose multi-photo driver runs it, and so
// by each detector's source file, which instantiates it.
#ifndef KV_ANALYSIS_REFLECTIVE_MULTI_PHOTO_INL
#define KV_ANALYSIS_REFLECTIVE_MULTI_PHOTO_INL

#include <algorithm>
#include <cstdlib>

#include "CScanner.h"
#include "Reflective.h"
#include "ReflectiveDetail.h"

namespace kvrefl {

// Standard photo sizes, short side then long side, in mm, in the order in
// which the size snapping tries them.
inline constexpr long kMpfSizes[7][2] = {{54, 86}, {55, 91}, {83, 117}, {89, 127}, {100, 148}, {100, 150}, {102, 152}};

// Every length of this mode is a whole number of millimetres at the
// preview's resolution. Past this resolution the lengths no longer fit the
// sums the size rules make of them; no preview comes near it.
inline constexpr long kMpfMaxDpi = 1000000;

}  // namespace kvrefl

template <class D>
IPCError CImgDetectBase<D>::MakeMPFData(long orientation) {
    if (!m_pbyGray) return IPC_NO_MEMORY;
    m_lMPFLongSide = mmtoPixel(137.0, m_DetectData.lResolution);
    if (IPCError e = AllocLongImage(m_plabData)) return e;
    const long w = ImageWidth(), h = ImageHeight(), L = m_lMPFLongSide;
    // Rows 137 mm or more from the photo's edge of the glass need a higher
    // level to count as light.
    for (long y = 0; y < h; ++y) {
        const long fromEdge = orientation == 1 ? y : h - 1 - y;
        const uint8_t level = fromEdge < L ? 50 : 60;
        const uint8_t *grey = m_pbyGray + y * w;
        long *light = m_plabData + y * w;
        for (long x = 0; x < w; ++x) light[x] = grey[x] >= level ? 1 : 0;
    }
    return IPC_SUCCESS;
}

template <class D>
IPCError CImgDetectBase<D>::AnalysMPF(long orientation) {
    if (!PreviewUsable()) return IPC_BAD_PARAMETER;
    const long dpi = m_DetectData.lResolution;
    // Below 1 dpi every standard size is zero pixels long or less; far
    // above any preview's resolution the sizes overflow the sums below.
    if (dpi < 1 || dpi > kvrefl::kMpfMaxDpi) return IPC_BAD_PARAMETER;
    if (IPCError e = self().TransGrayData()) return e;
    if (IPCError e = self().TransHSVData()) return e;
    if (IPCError e = self().MakeMPFData(orientation)) return e;

    const long w = ImageWidth(), h = ImageHeight();
    const bool fromTop = orientation == 1;
    auto mm = [dpi](double v) { return mmtoPixel(v, dpi); };
    auto rowOf = [&](long i) { return fromTop ? i : h - 1 - i; };

    kvrefl::Scratch<long> rows(h), columns(w);
    if (!rows || !columns) return IPC_NO_MEMORY;
    for (long i = 0; i < h; ++i) {
        const long *light = m_plabData + rowOf(i) * w;
        long n = 0;
        for (long x = 0; x < w; ++x) n += light[x];
        rows[i] = n;
    }

    // Bottom edge. The 137 mm row exists only on a preview longer than
    // that; on a shorter one the photo cannot reach beyond it, and the
    // upward walk starts at the last row.
    const long L = m_lMPFLongSide;
    const double cardSide = static_cast<double>(mm(54));
    long bottom = 0, above = 0;
    if (L < h && rows[L] > 0.3 * cardSide) {
        bottom = h - 1;
        long best = rows[h - 1];
        for (long y = L; y <= h - 2; ++y)
            if (rows[y] - rows[y + 1] > best) bottom = y, best = rows[y] - rows[y + 1];
        for (long y = 0; y < bottom; ++y) above += rows[y];
    } else {
        const long start = std::min(L, h - 1);
        bottom = start;
        long best = rows[start];
        for (long y = 0; y < start; ++y) above += rows[y];
        if (above == 0) {
            bottom = -1;
        } else {
            long sum = 0;
            for (long y = start; y >= 1; --y) {
                if (rows[y - 1] - rows[y] > best) bottom = y - 1, best = rows[y - 1] - rows[y];
                sum += rows[y];
                if (static_cast<double>(sum) > 0.05 * static_cast<double>(above) || y - 1 < 1) break;
            }
        }
    }

    // Top edge: the largest rise within 5 mm of the glass edge, or where a
    // dark run there reaches 3 mm.
    long top = 0;
    {
        long best = rows[0], run = 0;
        const long end = std::min(mm(5), h), dark = mm(3);
        for (long y = 1; y < end; ++y) {
            if (rows[y] - rows[y - 1] > best) top = y, best = rows[y] - rows[y - 1];
            if (static_cast<double>(rows[y]) < 0.03 * cardSide) {
                if (++run >= dark) best = rows[y], top = y;
            } else {
                run = 0;
            }
        }
    }

    long left = 0, right = 0;
    if (bottom >= 0) {
        for (long i = 0; i <= bottom; ++i) {
            const long *light = m_plabData + rowOf(i) * w;
            for (long x = 0; x < w; ++x) columns[x] += light[x];
        }
        const long half = w / 2;
        const double enough = 0.05 * static_cast<double>(above);
        long best = columns[0], sum = 0;
        for (long x = 1; x < half; ++x) {
            if (columns[x] - columns[x - 1] > best) left = x, best = columns[x] - columns[x - 1];
            sum += columns[x - 1];
            if (static_cast<double>(sum) > enough) break;
        }
        if (best == 0) left = half;
        right = w - 1;
        best = columns[w - 1];
        sum = 0;
        for (long x = w - 2; x > half; --x) {
            if (columns[x] - columns[x + 1] > best) right = x, best = columns[x] - columns[x + 1];
            sum += columns[x + 1];
            if (static_cast<double>(sum) > enough) break;
        }
        // On a preview of one or two columns the column right of the middle
        // does not exist.
        if (best == 0) right = std::min(half + 1, w - 1);
    }

    short found = self().CompareMPFSize(&top, &bottom, &left, &right, rows.get(), columns.get());
    if (0.3 * static_cast<double>(mm(54)) * static_cast<double>(mm(86)) > static_cast<double>(above)) found = 0;
    if (bottom + 1 - top >= mm(150) && bottom - top < mm(152)) bottom -= mm(1);
    if (!fromTop) {
        const long flippedTop = h - 1 - bottom;
        bottom = h - 1 - top;
        top = flippedTop;
    }

    // A default or snapped size can reach past a preview smaller than the
    // photo, and a stray measurement can cross itself: the stored photo is
    // kept on the preview, at least one pixel in each direction, and
    // reported as adjusted.
    {
        const long t = kvrefl::ClampLong(top, 0, h - 1), l = kvrefl::ClampLong(left, 0, w - 1);
        const long b = kvrefl::ClampLong(bottom, t, h - 1), r = kvrefl::ClampLong(right, l, w - 1);
        if (t != top || b != bottom || l != left || r != right) found = 0;
        top = t, bottom = b, left = l, right = r;
    }
    m_sMPFFound = found;

    const MYRECT margin = CScanner::GetMPFMarginData(m_lModel);
    const long mt = top - margin.lTop, mb = bottom + margin.lBottom, ml = left - margin.lLeft, mr = right + margin.lRight;
    if (mt >= 0 && ml >= 0 && mb < h && mr < w && mt <= mb && ml <= mr) top = mt, bottom = mb, left = ml, right = mr;

    auto *table = static_cast<LOCATION_DATA *>(std::calloc(2, sizeof(LOCATION_DATA)));
    if (!table) return IPC_NO_MEMORY;
    std::free(m_pLocation);
    m_pLocation = table;
    m_lLocationNum = 2;
    LOCATION_DATA &photo = m_pLocation[1];
    photo.dAngle = 0.0;
    photo.lLabel = 1;
    photo.lTop = top;
    photo.lLeft = left;
    photo.lWidth = photo.lRectWidth = right + 1 - left;
    photo.lHeight = photo.lRectHeight = bottom + 1 - top;
    return IPC_SUCCESS;
}

template <class D>
short CImgDetectBase<D>::CompareMPFSize(long *top, long *bottom, long *left, long *right, long *rows, long *columns) {
    const long w = ImageWidth(), h = ImageHeight(), dpi = m_DetectData.lResolution;
    auto mm = [dpi](double v) { return mmtoPixel(v, dpi); };
    if (*bottom < 0) {
        *bottom = mm(152) - 1;
        *left = (w - mm(102)) / 2;
        *right = w - (w - mm(102)) / 2 - 1;
        return 0;
    }
    const long L = m_lMPFLongSide;
    const short cB = self().CertainMPFSize(bottom, rows, h, *bottom > L ? h : L);
    const short cL = self().CertainMPFSize(left, columns, w, 0);
    const short cR = self().CertainMPFSize(right, columns, w, w);

    const long mid = w / 2;
    const long a = *left + *right - 2 * mid - 1;
    const long absA = a < 0 ? -a : a;
    const long dL = mid - *left;
    // The side that lies farther from the middle is taken as the true one
    // and the other is mirrored from it.
    const bool rightFarther = *right - mid - 1 > dL, leftFarther = *right - mid <= dL;
    bool widthKnown;
    if (absA >= mm(10)) {
        if (rightFarther)
            *left = w - *right + mm(1);
        else if (leftFarther)
            *right = w - *left - mm(1);
        widthKnown = false;
    } else if (cL == 1 && cR == 1) {
        widthKnown = true;
    } else {
        const bool far = absA > mm(4);
        const bool mirrorLeft = far && rightFarther, mirrorRight = far && leftFarther && cR != 1;
        if (mirrorLeft && (cR == 1 || cL != 1)) *left = w - *right + mm(1);
        if (mirrorRight) *right = w - *left - mm(1);
        widthKnown = (!far && (cL == 1 || cR == 1)) || (far && !mirrorLeft && !mirrorRight) ||
                     (far && !rightFarther && cR != 1 && cL == 1) || (far && rightFarther && cR == 1);
    }
    if (!widthKnown) return cB == 0 ? 0 : self().ReviseMPFSize(top, bottom, left, right, 1);
    return cB == 1 ? 1 : self().ReviseMPFSize(top, bottom, left, right, 0);
}

template <class D>
short CImgDetectBase<D>::CertainMPFSize(long *edge, long *profile, long n, long limit) {
    if (!edge || !profile || n < 1) return 0;
    const long dpi = m_DetectData.lResolution;
    const long *P = profile;
    // The bottom edge's limit may lie beyond a short preview's rows; only
    // the entries that exist are read.
    const long entries = kvrefl::ClampLong(limit != 0 ? limit : n, 1, n);
    long peak = P[0];
    for (long i = 1; i < entries; ++i) peak = std::max(peak, P[i]);
    const double third = 0.3 * static_cast<double>(peak);
    const double bump = 0.2 * static_cast<double>(mmtoPixel(86.0, dpi));
    // Which profile this is shows in its length as well as in its limit,
    // so that a limit that equals the other side by chance changes nothing.
    const bool rowLimit = limit == ImageHeight() && n == ImageHeight();
    const bool columnLimit = !rowLimit && limit == ImageWidth() && n == ImageWidth();
    bool other = false;  // a second light object beside the edge
    if (limit == 0) {
        long mark = *edge;
        for (long i = std::min(*edge - 1, n - 2); i >= 1; --i) {
            if (static_cast<double>(P[i]) >= third)
                mark = i, other = false;
            else if (P[i] > P[i + 1] && static_cast<double>(P[i]) >= bump)
                other = true;
        }
        *edge = mark;
        if (other) return 0;
    } else if (!rowLimit) {
        long mark = *edge;
        const long end = std::min(limit, n);
        for (long i = std::max(*edge + 1, 1L); i < end; ++i) {
            if (static_cast<double>(P[i]) >= third)
                mark = i, other = false;
            else if (columnLimit && P[i] > P[i - 1] && static_cast<double>(P[i]) >= bump)
                other = true;
        }
        *edge = mark;
        if (other) return 0;
    }
    const long e = *edge;
    if (e < 0 || e >= n) return 0;
    const long reach = mmtoPixel(2.0, dpi);
    const long j0 = std::max(e - reach, 0L), j1 = std::min(e + reach, n - 1);
    long hi = 0, lo = P[e];
    // The light side of the step: before the edge for a bottom or right
    // edge, after it for a left edge.
    const bool lightBefore = limit != 0;
    for (long j = j0; j <= e; ++j) {
        if (lightBefore)
            hi = std::max(hi, P[j]);
        else
            lo = std::min(lo, P[j]);
    }
    for (long j = e; j <= j1; ++j) {
        if (lightBefore)
            lo = std::min(lo, P[j]);
        else
            hi = std::max(hi, P[j]);
    }
    if (rowLimit) return static_cast<double>(hi) > third && peak > 0;
    return static_cast<double>(hi - lo) > third && static_cast<double>(lo) < 0.1 * static_cast<double>(peak);
}

template <class D>
short CImgDetectBase<D>::ReviseMPFSize(long *top, long *bottom, long *left, long *right, short kind) {
    const long w = ImageWidth(), h = ImageHeight(), dpi = m_DetectData.lResolution;
    auto mm = [dpi](double v) { return mmtoPixel(v, dpi); };
    if (*bottom - *top >= mm(155) || *right - *left >= mm(105)) {
        *bottom = *top + mm(152) - 1;
        *left = (w - mm(102)) / 2;
        *right = w - (w - mm(102)) / 2 - 1;
        return 1;
    }
    const bool height = kind == 1;
    const long measured = height ? *bottom - *top + 1 : *right - *left + 1;
    const long side = static_cast<short>(static_cast<uint16_t>(static_cast<uint64_t>(measured)));
    int first = -1, second = -1, last = -1;
    for (int i = 0; i < 7; ++i) {
        const double d = static_cast<double>(kvrefl::kMpfSizes[i][height ? 1 : 0]);
        if (mm(d - 3) > side || side > mm(d + 3)) continue;
        if (first < 0)
            first = i;
        else if (second < 0)
            second = i;
        last = i;
    }
    if (last < 0) return 0;
    const double other = static_cast<double>(kvrefl::kMpfSizes[last][height ? 0 : 1]);
    if (height) {
        if (*right - *left >= mm(other + 3)) return 0;
        if (*right - *left + 1 >= mm(other - 3)) return 1;
        *left = (w - mm(other)) / 2;
        *right = w - (w - mm(other)) / 2 - 1;
        return 1;
    }
    if (*bottom - *top >= mm(other + 3)) return 0;
    const long tall = *bottom - *top + 1;
    if (first == 0 && second == 1) {
        if (tall >= mm(83)) return 1;
        *bottom = *top + mm(86) - 1;
        return 1;
    }
    if (first == 4 && second == 5) {
        if (tall < mm(145)) *bottom = *top + mm(148) - 1;
        if (*bottom < h) return 1;
        *bottom = h - 1;
        return 0;
    }
    if (mm(other - 3) <= tall && *bottom - *top < mm(other + 3)) return 1;
    *bottom = *top + mm(other) - 1;
    if (*bottom >= h) {
        *bottom = h - 1;
        return 0;
    }
    return 1;
}

template <class D>
IPCError CImgDetectBase<D>::GetMPFImgType(short *pageType) {
    if (!pageType) return IPC_BAD_PARAMETER;
    *pageType = 0;
    if (!m_pLocation || m_lLocationNum < 2) return IPC_FAILED;
    if (!m_pbyGray) return IPC_NO_MEMORY;
    const long dpi = m_DetectData.lResolution;
    auto mm = [dpi](double v) { return mmtoPixel(v, dpi); };
    const LOCATION_DATA photo = m_pLocation[1];
    const long pw = photo.lWidth, ph = photo.lHeight;
    const bool large = pw >= mm(69) && ph >= mm(104);
    if (large || 2 * mm(10) >= pw || 2 * mm(10) >= ph) {
        *pageType = 1;
        return IPC_SUCCESS;
    }
    // What is darker than a white print, more than 5 mm inside the photo.
    if (IPCError e = AllocLongImage(m_plabData)) return e;
    const long w = ImageWidth(), h = ImageHeight(), inset = mm(5);
    const long y0 = std::max(photo.lTop + inset + 1, 0L), y1 = std::min(photo.lTop + ph - inset - 1, h - 1);
    const long x0 = std::max(photo.lLeft + inset + 1, 0L), x1 = std::min(photo.lLeft + pw - inset - 1, w - 1);
    for (long y = y0; y <= y1; ++y)
        for (long x = x0; x <= x1; ++x) m_plabData[y * w + x] = m_pbyGray[y * w + x] < 210 ? 1 : 0;
    const IPCError e = self().DoAreaLabeling();
    if (e == IPC_SUCCESS) {
        const short type = self().AnalysisAreaTypeMPF();
        *pageType = type < 0 ? 0 : type;
    }
    kvrefl::FreeWork(m_plabData);
    return e;
}

template <class D>
short CImgDetectBase<D>::AnalysisAreaTypeMPF() {
    if (!m_pAreaInfo || m_lAreaNum <= 0) return -1;
    m_lTextCount = m_lPhotoCount = 0;
    m_lTextPixels = m_lPhotoPixels = 0;
    for (long i = 0; i < m_lAreaNum; ++i) {
        const AREA_INFO &a = m_pAreaInfo[i];
        if (a.lCount == 0) continue;
        const long aw = a.lRight + 1 - a.lLeft, ah = a.lBottom + 1 - a.lTop;
        bool photo = false;
        if (aw >= m_sMinAreaWidth && ah >= m_sMinAreaHeight) {
            const double fill = static_cast<double>(a.lCount) / (static_cast<double>(aw) * static_cast<double>(ah));
            photo = fill >= m_dDensity;
        }
        if (photo) {
            ++m_lPhotoCount;
            m_lPhotoPixels += a.lCount;
        } else {
            ++m_lTextCount;
            m_lTextPixels += a.lCount;
        }
    }
    if (m_lTextCount > 0 && m_lPhotoCount > 0 &&
        m_lPhotoPixels * 100 / (m_lPhotoPixels + m_lTextPixels) > m_lPhotoPercent) {
        if (!m_pLocation || m_lLocationNum < 2) return 0;
        const LOCATION_DATA &p = m_pLocation[1];
        return static_cast<double>(m_lPhotoPixels) > 0.45 * static_cast<double>(p.lWidth) * static_cast<double>(p.lHeight)
                   ? 1
                   : 0;
    }
    if (m_lTextCount > 0) return 0;
    if (m_lPhotoCount > 0) return 1;
    return -1;
}

template <class D>
IPCError CImgDetectBase<D>::DoMPFLocation(MYRECT *rect, long orientation) {
    if (!rect) return IPC_BAD_PARAMETER;
    if (IPCError e = self().AnalysMPF(orientation)) return e;
    // The frame keeps 2 pixels off the photo's sides and its far edge; a
    // photo too small for that keeps its size rather than turning inside
    // out.
    LOCATION_DATA &photo = m_pLocation[1];
    if (photo.lRectHeight > 2) {
        photo.lHeight -= 2;
        photo.lRectHeight -= 2;
    }
    if (photo.lRectWidth > 4) {
        photo.lLeft += 2;
        photo.lWidth -= 4;
        photo.lRectWidth -= 4;
    }
    rect->lTop = photo.lTop;
    rect->lBottom = photo.lTop + photo.lRectHeight - 1;
    rect->lLeft = photo.lLeft;
    rect->lRight = photo.lLeft + photo.lRectWidth - 1;
    if (m_lMode == 2 && m_sMPFFound == 0) return IPC_LOCATION_ADJUSTED;
    return IPC_SUCCESS;
}

#endif
