// AreaLabels.inl - connected areas of the binary image and their types:
// 8-connected labelling (a union-find over the equivalences, areas numbered
// in the raster order of their first pixel), then photo, text-like, large
// and sparse, line-like and noise areas, with sparse areas and photos
// swallowing the areas inside their boxes.
//
// Entry points: DoAreaLabeling, AnalysisAreaType, ResetAreaRect,
// AnalysisNoiseArea, CorrectAreaLabel, CorrectSkewedAreaLabel,
// IsAreaOverlap, AreaInclude.
//
// Included by each detector's source file, which instantiates it.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "CScanner.h"
#include "Reflective.h"
#include "ReflectiveDetail.h"

template <class D>
AREA_INFO *CImgDetectBase<D>::AreaOf(long label) const {
    if (!m_pAreaInfo || label < 2 || label - 2 >= m_lAreaNum) return nullptr;
    return &m_pAreaInfo[label - 2];
}

template <class D>
IPCError CImgDetectBase<D>::AppendLocation(long label, long *index) {
    const long n = m_lLocationNum + 1;
    auto *grown = static_cast<LOCATION_DATA *>(std::realloc(m_pLocation, static_cast<size_t>(n) * sizeof(LOCATION_DATA)));
    if (!grown) return IPC_NO_MEMORY;
    m_pLocation = grown;
    std::memset(&m_pLocation[n - 1], 0, sizeof(LOCATION_DATA));
    m_pLocation[n - 1].lLabel = label;
    m_lLocationNum = n;
    *index = n - 1;
    return IPC_SUCCESS;
}

template <class D>
IPCError CImgDetectBase<D>::DoAreaLabeling() {
    if (!m_plabData) {
        if (IPCError e = TransGrayData()) return e;
        if (IPCError e = SetAutoThreshold()) return e;
        const bool global = m_nThreshFlag == 1 || m_lModel == 84 || CScanner::Upper415Version(m_lModel);
        if (IPCError e = global ? self().BinariseWholePreview() : TransTwoValueDataByBlock()) return e;
    }
    return LabelConnectedAreas();
}

template <class D>
IPCError CImgDetectBase<D>::LabelConnectedAreas() {
    if (!m_plabData) return IPC_NO_MEMORY;
    const long w = ImageWidth(), h = ImageHeight();
    // In 8-connectivity a new label starts only where none of the four
    // earlier neighbours is set, so one 2x2 cell holds at most one start.
    const long capacity = 2 + ((w + 1) / 2) * ((h + 1) / 2);
    kvrefl::Scratch<long> parent(capacity);
    if (!parent) return IPC_NO_MEMORY;
    auto find = [&](long a) {
        while (parent[a] != a) {
            parent[a] = parent[parent[a]];
            a = parent[a];
        }
        return a;
    };
    long next = 2;
    long *lab = m_plabData;
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            const long i = y * w + x;
            if (lab[i] == 0) continue;
            const long n[4] = {x > 0 ? lab[i - 1] : 0, y > 0 ? lab[i - w] : 0, (x > 0 && y > 0) ? lab[i - w - 1] : 0,
                               (x + 1 < w && y > 0) ? lab[i - w + 1] : 0};
            long root = 0;
            for (long v : n) {
                if (v == 0) continue;
                const long r = find(v);
                if (root == 0) {
                    root = r;
                } else if (r != root) {
                    // The smaller label stays the root: it was started
                    // first in raster order.
                    if (r < root) {
                        parent[root] = r;
                        root = r;
                    } else {
                        parent[r] = root;
                    }
                }
            }
            if (root == 0) {
                if (next >= capacity) return IPC_NO_MEMORY;
                parent[next] = next;
                root = next++;
            }
            lab[i] = root;
        }
    }
    // Roots in increasing order take the final labels 2, 3, ...; every
    // other label then names a smaller root that already has one.
    kvrefl::Scratch<long> final(next);
    if (!final) return IPC_NO_MEMORY;
    long roots = 0;
    for (long l = 2; l < next; ++l) {
        const long r = find(l);
        final[l] = r == l ? 2 + roots++ : final[r];
    }
    kvrefl::FreeWork(m_pAreaInfo);
    m_lAreaNum = 0;
    m_pAreaInfo = kvrefl::AllocWork<AREA_INFO>(roots);
    if (!m_pAreaInfo) return IPC_NO_MEMORY;
    m_lAreaNum = roots;
    for (long k = 0; k < roots; ++k) m_pAreaInfo[k] = AREA_INFO{h, -1, w, -1, 0, 0, 0};
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            const long i = y * w + x;
            if (lab[i] < 2) continue;
            const long f = final[lab[i]];
            lab[i] = f;
            AREA_INFO &a = m_pAreaInfo[f - 2];
            a.lTop = std::min(a.lTop, y);
            a.lBottom = std::max(a.lBottom, y);
            a.lLeft = std::min(a.lLeft, x);
            a.lRight = std::max(a.lRight, x);
            ++a.lCount;
        }
    return IPC_SUCCESS;
}

template <class D>
void CImgDetectBase<D>::ResetAreaRect(long label, long newLabel) {
    AREA_INFO *from = AreaOf(label);
    if (!from || !m_plabData) return;
    AREA_INFO *to = newLabel > 1 ? AreaOf(newLabel) : nullptr;
    // A label without a record cannot take pixels in.
    if (newLabel > 1 && !to) return;
    const long w = ImageWidth(), h = ImageHeight();
    const long y0 = std::max(from->lTop, 0L), y1 = std::min(from->lBottom, h - 1);
    const long x0 = std::max(from->lLeft, 0L), x1 = std::min(from->lRight, w - 1);
    for (long y = y0; y <= y1; ++y)
        for (long x = x0; x <= x1; ++x) {
            long &v = m_plabData[y * w + x];
            if (v != label) continue;
            v = newLabel;
            if (to) ++to->lCount;
        }
    if (newLabel == 1) return;
    if (to) {
        to->lTop = std::min(to->lTop, from->lTop);
        to->lBottom = std::max(to->lBottom, from->lBottom);
        to->lLeft = std::min(to->lLeft, from->lLeft);
        to->lRight = std::max(to->lRight, from->lRight);
    }
    *from = AREA_INFO{h, -1, w, -1, 0, 0, 0};
}

template <class D>
int CImgDetectBase<D>::AnalysisNoiseArea(long label) {
    const AREA_INFO *a = AreaOf(label);
    if (!a) return 0;
    // The size comes from the bounds: the stored width and height are
    // filled only when area typing reaches the area, and an area with a
    // higher label that a sparse frame touches has not been reached yet.
    const long width = a->lRight + 1 - a->lLeft, height = a->lBottom + 1 - a->lTop;
    if (width < m_sDustSize && height < m_sDustSize) {
        ResetAreaRect(label, 0);
        return 1;
    }
    return 0;
}

template <class D>
void CImgDetectBase<D>::CorrectAreaLabel(long label) {
    const AREA_INFO *a = AreaOf(label);
    if (!a || !m_plabData) return;
    const long w = ImageWidth(), h = ImageHeight();
    const AREA_INFO box = *a;
    const long y0 = std::max(box.lTop - 2, 0L), y1 = std::min(box.lBottom + 2, h - 1);
    const long x0 = std::max(box.lLeft - 2, 0L), x1 = std::min(box.lRight + 2, w - 1);
    if (y0 > y1 || x0 > x1) return;
    auto blocked = [&](long y, long x) {
        const long v = m_plabData[y * w + x];
        return v != 0 && v != label && !AnalysisNoiseArea(v);
    };
    for (long x = x0; x <= x1; ++x)
        if (blocked(y0, x)) return;
    for (long x = x0; x <= x1; ++x)
        if (blocked(y1, x)) return;
    for (long y = y0; y <= y1; ++y)
        if (blocked(y, x0)) return;
    for (long y = y0; y <= y1; ++y)
        if (blocked(y, x1)) return;
    const long iy0 = std::max(box.lTop, 0L), iy1 = std::min(box.lBottom, h - 1);
    const long ix0 = std::max(box.lLeft, 0L), ix1 = std::min(box.lRight, w - 1);
    for (long y = iy0; y <= iy1; ++y)
        for (long x = ix0; x <= ix1; ++x) {
            const long v = m_plabData[y * w + x];
            if (v > 0 && v != label) ResetAreaRect(v, label);
        }
}

template <class D>
void CImgDetectBase<D>::CorrectSkewedAreaLabel(LOCATION_DATA location, long label) {
    const double a = location.dAngle;
    if (a == 0.0) {
        CorrectAreaLabel(label);
        return;
    }
    if (!m_plabData) return;
    const long w = ImageWidth(), h = ImageHeight();
    const long W = location.lRectWidth, H = location.lRectHeight;
    if (W < 0 || H < 0) return;
    const double c = std::cos(a), s = std::sin(a);
    const double X0 = static_cast<double>(location.lLeft + location.lOffsetX);
    const double Y0 = static_cast<double>(location.lTop + location.lOffsetY);
    // The label under rectangle point (u, v), or -1 when the point lies
    // outside the image (the inside of a rectangle near the border does).
    auto at = [&](long u, long v, double d) -> long {
        const double du = static_cast<double>(u), dv = static_cast<double>(v);
        const long col = kvrefl::TruncLong(X0 + du * c - dv * s + d);
        const long row = kvrefl::TruncLong(Y0 + du * s + dv * c + d);
        if (col < 0 || row < 0 || col >= w || row >= h) return -1;
        return m_plabData[row * w + col];
    };
    // Only rectangle points within the image's reach are visited: the
    // rectangle's own size comes with the location and is not bounded by
    // the image. uLo..uHi and vLo..vHi cover every point that can land on
    // an image pixel (the image box widened by the offsets d and the
    // truncation, expressed in rectangle coordinates).
    double uMin = 1e300, uMax = -1e300, vMin = 1e300, vMax = -1e300;
    for (double px : {-2.0, static_cast<double>(w) + 1.0})
        for (double py : {-2.0, static_cast<double>(h) + 1.0}) {
            const double dx = px - X0, dy = py - Y0;
            const double u = dx * c + dy * s, v = -dx * s + dy * c;
            uMin = std::min(uMin, u), uMax = std::max(uMax, u);
            vMin = std::min(vMin, v), vMax = std::max(vMax, v);
        }
    const long uLo = kvrefl::TruncLong(std::floor(uMin)) - 1, uHi = kvrefl::TruncLong(std::ceil(uMax)) + 1;
    const long vLo = kvrefl::TruncLong(std::floor(vMin)) - 1, vHi = kvrefl::TruncLong(std::ceil(vMax)) + 1;
    auto blocked = [&](long v) { return v > 0 && v != label && !AnalysisNoiseArea(v); };
    const long fu0 = std::max(-2L, uLo), fu1 = std::min(W + 1, uHi);
    const long fv0 = std::max(-2L, vLo), fv1 = std::min(H + 1, vHi);
    if (-2 >= vLo && -2 <= vHi)
        for (long u = fu0; u <= fu1; ++u)
            if (blocked(at(u, -2, 0.0))) return;
    if (H + 1 >= vLo && H + 1 <= vHi)
        for (long u = fu0; u <= fu1; ++u)
            if (blocked(at(u, H + 1, 1.0))) return;
    if (-2 >= uLo && -2 <= uHi)
        for (long v = fv0; v <= fv1; ++v)
            if (blocked(at(-2, v, 0.0))) return;
    if (W + 1 >= uLo && W + 1 <= uHi)
        for (long v = fv0; v <= fv1; ++v)
            if (blocked(at(W + 1, v, 1.0))) return;
    const long iu0 = std::max(0L, uLo), iu1 = std::min(W - 1, uHi);
    const long iv0 = std::max(0L, vLo), iv1 = std::min(H - 1, vHi);
    for (long v = iv0; v <= iv1; ++v)
        for (long u = iu0; u <= iu1; ++u) {
            const long l = at(u, v, 0.5);
            if (l >= 1 && l != label) ResetAreaRect(l, label);
        }
}

template <class D>
bool CImgDetectBase<D>::IsAreaOverlap(MYRECT a, MYRECT b) {
    return a.lTop - b.lTop <= 5 && a.lBottom - b.lBottom >= -5 && a.lLeft - b.lLeft <= 5 &&
           a.lRight - b.lRight >= -5 && a.lTop < b.lBottom && a.lBottom > b.lTop && a.lLeft < b.lRight &&
           a.lRight > b.lLeft;
}

template <class D>
bool CImgDetectBase<D>::AreaInclude(MYRECT a, MYRECT b) {
    return a.lTop <= b.lTop && a.lBottom >= b.lBottom && a.lLeft <= b.lLeft && a.lRight >= b.lRight;
}

template <class D>
IPCError CImgDetectBase<D>::AnalysisAreaType() {
    std::free(m_pLocation);
    m_lLocationNum = 0;
    m_pLocation = static_cast<LOCATION_DATA *>(std::calloc(1, sizeof(LOCATION_DATA)));
    if (!m_pLocation) return IPC_NO_MEMORY;
    m_lLocationNum = 1;
    kvrefl::FreeWork(m_plabInfo);
    m_plabInfo = kvrefl::AllocWork<short>(m_lAreaNum);
    if (!m_plabInfo) return IPC_NO_MEMORY;

    for (long L = 2; L < m_lAreaNum + 2; ++L) {
        AREA_INFO &a = m_pAreaInfo[L - 2];
        m_plabInfo[L - 2] = AREA_NOISE;
        a.lWidth = a.lRight + 1 - a.lLeft;
        a.lHeight = a.lBottom + 1 - a.lTop;
        if (a.lCount == 0 || a.lWidth < m_sMinAreaWidth || a.lHeight < m_sMinAreaHeight) continue;
        const double fill = static_cast<double>(a.lCount) / (static_cast<double>(a.lWidth) * static_cast<double>(a.lHeight));
        short type;
        if (m_nNoSkew) {
            type = AREA_PHOTO;
        } else if (fill >= m_dDensity) {
            long k = 0;
            if (IPCError e = AppendLocation(L, &k)) return e;
            const MYRECT box{a.lTop, a.lBottom, a.lLeft, a.lRight};
            if (IPCError e = FindSkewAngle(&m_pLocation[k], box, L)) return e;
            CorrectSkewedAreaLabel(m_pLocation[k], L);
            type = AREA_PHOTO;
        } else {
            CorrectAreaLabel(L);
            type = AREA_SPARSE;
        }
        m_plabInfo[L - 2] = type;
        if (type == AREA_PHOTO) {
            ++m_lPhotoCount;
            m_lPhotoPixels += m_pAreaInfo[L - 2].lCount;
        } else {
            ++m_lSparseCount;
            m_lSparsePixels += m_pAreaInfo[L - 2].lCount;
        }
    }

    for (long L = 2; L < m_lAreaNum + 2; ++L) {
        AREA_INFO &a = m_pAreaInfo[L - 2];
        if (a.lCount == 0) continue;
        const bool wideEnough = a.lWidth >= m_sMinAreaWidth, tallEnough = a.lHeight >= m_sMinAreaHeight;
        if (wideEnough && tallEnough) continue;
        bool text;
        if (wideEnough || tallEnough) {
            const double wd = static_cast<double>(a.lWidth), ht = static_cast<double>(a.lHeight);
            text = !(wd / ht > 30.0 || ht / wd > 30.0);
            if (!text) {
                m_plabInfo[L - 2] = AREA_LINE;
                ResetAreaRect(L, 0);
            }
        } else {
            text = a.lWidth > m_sDustSize || a.lHeight > m_sDustSize;
            if (!text) {
                m_plabInfo[L - 2] = AREA_NOISE;
                ResetAreaRect(L, 0);
            }
        }
        if (text) {
            m_lTextPixels += a.lCount;
            ResetAreaRect(L, 1);
            ++m_lTextCount;
            m_plabInfo[L - 2] = AREA_TEXT;
        }
    }
    return IPC_SUCCESS;
}
