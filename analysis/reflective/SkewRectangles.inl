// SkewRectangles.inl - the rotation of a located area: the angle whose
// rotated bounding box of the area is smallest, searched coarse (on blocks)
// to fine (on pixels), and the rotated rectangle of an area at an angle,
// with light photo borders trimmed and the result clipped to the image;
// and the angle of text lines from the shift between band profiles.
//
// Entry points: MakeBlockImage, FittingRoughAreaSize, FittingAreaSize,
// FindSkewAngle, SetSkewAreaInformation, EvaluateAreaInformation,
// GetRotationX, GetRotationY; for text pages FindSkewAngleText,
// GlobalPPfunc, LocalPPfunc.
//
// Included by each detector's source file, which instantiates it.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "Reflective.h"
#include "ReflectiveDetail.h"

namespace kvrefl {

// An area's rectangle cut to the image; false when nothing of it remains.
inline bool ClipRect(MYRECT &r, long w, long h) {
    r.lTop = std::max(r.lTop, 0L);
    r.lLeft = std::max(r.lLeft, 0L);
    r.lBottom = std::min(r.lBottom, h - 1);
    r.lRight = std::min(r.lRight, w - 1);
    return r.lTop <= r.lBottom && r.lLeft <= r.lRight;
}

}  // namespace kvrefl

template <class D>
double CImgDetectBase<D>::GetRotationX(double x, double y, double angle) {
    return x * std::cos(angle) - y * std::sin(angle);
}

template <class D>
double CImgDetectBase<D>::GetRotationY(double x, double y, double angle) {
    return x * std::sin(angle) + y * std::cos(angle);
}

template <class D>
IPCError CImgDetectBase<D>::MakeBlockImage(MYRECT rect, long label, long blockSize) {
    kvrefl::FreeWork(m_pnBlock);
    m_sBlockWidth = m_sBlockHeight = 0;
    if (!m_plabData || blockSize < 1) return IPC_NO_MEMORY;
    const long w = ImageWidth();
    MYRECT r = rect;
    const bool any = kvrefl::ClipRect(r, w, ImageHeight());
    const long spanX = any ? r.lRight + 1 - r.lLeft : 0, spanY = any ? r.lBottom + 1 - r.lTop : 0;
    const long bw = (spanX + blockSize - 1) / blockSize, bh = (spanY + blockSize - 1) / blockSize;
    // The block grid's size is kept in 16 bits.
    if (bw > 32767 || bh > 32767) return IPC_BAD_PARAMETER;
    m_pnBlock = kvrefl::AllocWork<int>(bw * bh);
    if (!m_pnBlock) return IPC_NO_MEMORY;
    m_sBlockWidth = static_cast<short>(bw);
    m_sBlockHeight = static_cast<short>(bh);
    for (long by = 0; by < bh; ++by) {
        const long ya = r.lTop + by * blockSize, yb = std::min(ya + blockSize, r.lBottom);
        for (long bx = 0; bx < bw; ++bx) {
            const long xa = r.lLeft + bx * blockSize, xb = std::min(xa + blockSize, r.lRight);
            long counted = 0, inArea = 0;
            for (long y = ya; y < yb; ++y)
                for (long x = xa; x < xb; ++x) {
                    const long v = m_plabData[y * w + x];
                    ++counted;
                    inArea += label != 0 ? v == label : v != 0;
                }
            m_pnBlock[by * bw + bx] = counted > 0 && 2 * inArea >= counted;
        }
    }
    return IPC_SUCCESS;
}

template <class D>
double CImgDetectBase<D>::FittingRoughAreaSize(double angle, double *width, double *height) const {
    double wOut, hOut;
    if (angle == 0.0) {
        wOut = m_sBlockWidth;
        hOut = m_sBlockHeight;
    } else {
        const double c = std::cos(angle), s = std::sin(angle);
        double minU = static_cast<double>(ImageWidth()), minV = static_cast<double>(ImageHeight());
        double maxU = -1.0, maxV = -1.0;
        for (long by = 0; m_pnBlock && by < m_sBlockHeight; ++by)
            for (long bx = 0; bx < m_sBlockWidth; ++bx) {
                if (!m_pnBlock[by * m_sBlockWidth + bx]) continue;
                const double u = bx * c - by * s, v = bx * s + by * c;
                minU = std::min(minU, u);
                maxU = std::max(maxU, u);
                minV = std::min(minV, v);
                maxV = std::max(maxV, v);
            }
        wOut = maxU - minU;
        hOut = maxV - minV;
    }
    if (width) *width = wOut;
    if (height) *height = hOut;
    return wOut * hOut;
}

template <class D>
double CImgDetectBase<D>::FittingAreaSize(MYRECT rect, long label, double angle, double *width,
                                          double *height) const {
    double wOut, hOut;
    if (angle == 0.0) {
        wOut = static_cast<double>(rect.lRight + 1 - rect.lLeft);
        hOut = static_cast<double>(rect.lBottom + 1 - rect.lTop);
    } else {
        const long w = ImageWidth();
        const double c = std::cos(angle), s = std::sin(angle);
        double minU = static_cast<double>(w), minV = static_cast<double>(ImageHeight());
        double maxU = -1.0, maxV = -1.0;
        MYRECT r = rect;
        if (m_plabData && kvrefl::ClipRect(r, w, ImageHeight()))
            for (long y = r.lTop; y <= r.lBottom; ++y)
                for (long x = r.lLeft; x <= r.lRight; ++x) {
                    const long v = m_plabData[y * w + x];
                    if (label != 0 ? v != label : v == 0) continue;
                    const double dx = static_cast<double>(x - rect.lLeft), dy = static_cast<double>(y - rect.lTop);
                    const double pu = dx * c - dy * s, pv = dx * s + dy * c;
                    minU = std::min(minU, pu);
                    maxU = std::max(maxU, pu);
                    minV = std::min(minV, pv);
                    maxV = std::max(maxV, pv);
                }
        wOut = maxU - minU;
        hOut = maxV - minV;
    }
    if (width) *width = wOut;
    if (height) *height = hOut;
    return wOut * hOut;
}

template <class D>
IPCError CImgDetectBase<D>::FindSkewAngle(LOCATION_DATA *location, MYRECT rect, long label) {
    if (IPCError e = MakeBlockImage(rect, label, 6)) return e;
    double angle = 0.0;
    // An area one column wide (or narrower than a block) has no angle to
    // search: its fine step, atan(1 / (right - left)), would divide by 0.
    if (m_sBlockWidth >= 1 && rect.lRight - rect.lLeft >= 1) {
        const double d0 = std::atan(1.0 / static_cast<double>(m_sBlockWidth));
        const double step = std::max(3.0 * d0, 0.08726646259972222);
        const double d1 = std::atan(1.0 / static_cast<double>(rect.lRight - rect.lLeft));
        const double quarter = 0.7853981633975;
        auto R = [&](double a) { return FittingRoughAreaSize(a, nullptr, nullptr); };
        auto F = [&](double a) { return FittingAreaSize(rect, label, a, nullptr, nullptr); };
        const double rm = R(-step), rp = R(step);
        if (rm != rp) {
            const double sigma = rm < rp ? -1.0 : 1.0;
            double best = std::min(rm, rp);
            double prev = static_cast<double>(m_sBlockWidth) * static_cast<double>(m_sBlockHeight);
            double lo, hi;
            if (rm > prev && rp > prev) {
                lo = 0.0;
                hi = step;
            } else {
                lo = step;
                hi = step;
                for (long k = 2; static_cast<double>(k) * step <= quarter; ++k) {
                    const double t = static_cast<double>(k) * step, rt = R(sigma * t);
                    if (rt < best) {
                        prev = best;
                        best = rt;
                        hi = t;
                    } else {
                        if (rt > prev) {
                            lo = t - 2.0 * step;
                            hi = t - step;
                        } else {
                            lo = t - step;
                            hi = t;
                        }
                        break;
                    }
                }
            }
            // Medium stage in steps of d0; it never looks beyond a right
            // angle, so a box that keeps shrinking still ends the scan.
            double ref = F(sigma * (lo - d0));
            double fbest = F(sigma * lo);
            if (hi >= lo) {
                const double start = lo;
                double top = hi;
                bool stopped = false;
                for (long k = 1; start + static_cast<double>(k) * d0 <= 1.5707963267948966; ++k) {
                    const double u = start + static_cast<double>(k) * d0, fu = F(sigma * u);
                    if (fu < fbest) {
                        ref = fbest;
                        fbest = fu;
                        top = u;
                    } else {
                        if (fu > ref) {
                            lo = u - 2.0 * d0;
                            hi = u - d0;
                        } else {
                            lo = u - d0;
                            hi = u;
                        }
                        stopped = true;
                        break;
                    }
                }
                if (!stopped) lo = hi = top;
            }
            angle = sigma * lo;
            double fine = F(sigma * lo);
            for (long k = 1; lo + static_cast<double>(k) * d1 <= hi + d1; ++k) {
                const double v = lo + static_cast<double>(k) * d1, fv = F(sigma * v);
                if (!(fv < fine)) break;
                fine = fv;
                angle = sigma * v;
            }
        }
    }
    kvrefl::FreeWork(m_pnBlock);
    m_sBlockWidth = m_sBlockHeight = 0;
    return SetSkewAreaInformation(location, rect, label, angle);
}

template <class D>
void CImgDetectBase<D>::EvaluateAreaInformation(LOCATION_DATA *l) const {
    const long w = ImageWidth(), h = ImageHeight();
    if (l->lTop < 0) {
        l->lOffsetY += l->lTop;
        l->lHeight += l->lTop;
        l->lTop = 0;
    }
    if (l->lTop + l->lHeight >= h) l->lHeight = h - l->lTop;
    if (l->lLeft < 0) {
        l->lOffsetX += l->lLeft;
        l->lWidth += l->lLeft;
        l->lLeft = 0;
    }
    if (l->lLeft + l->lWidth >= w) l->lWidth = w - l->lLeft;
}

template <class D>
IPCError CImgDetectBase<D>::SetSkewAreaInformation(LOCATION_DATA *location, MYRECT rect, long label, double a) {
    using kvrefl::TruncInt;
    using kvrefl::TruncLong;
    if (!location) return IPC_BAD_PARAMETER;
    const long w = ImageWidth(), h = ImageHeight();
    const double c = std::cos(a), s = std::sin(a);
    const double W = static_cast<double>(rect.lRight + 1 - rect.lLeft), H = static_cast<double>(rect.lBottom + 1 - rect.lTop);

    double minU = static_cast<double>(w), minV = static_cast<double>(h), maxU = -1.0, maxV = -1.0;
    MYRECT r = rect;
    const bool any = m_plabData && kvrefl::ClipRect(r, w, h);
    auto inArea = [&](long v) { return label != 0 ? v == label : v != 0; };
    if (any)
        for (long y = r.lTop; y <= r.lBottom; ++y)
            for (long x = r.lLeft; x <= r.lRight; ++x) {
                if (!inArea(m_plabData[y * w + x])) continue;
                const double dx = static_cast<double>(x - rect.lLeft), dy = static_cast<double>(y - rect.lTop);
                const double u = dx * c - dy * s, v = dx * s + dy * c;
                minU = std::min(minU, u);
                maxU = std::max(maxU, u);
                minV = std::min(minV, v);
                maxV = std::max(maxV, v);
            }

    auto place = [&](LOCATION_DATA &l, double mnU, double mxU, double mnV, double mxV) {
        const int mu = TruncInt(mnU + 1.0), mv = TruncInt(mnV + 1.0);
        long left2, right2, top2, bottom2;
        l.lOffsetX = 0;
        l.lOffsetY = 0;
        if (a == 0.0) {
            left2 = rect.lLeft + mu;
            right2 = rect.lLeft - 1 + TruncInt(mxU);
            top2 = rect.lTop + mv;
            bottom2 = rect.lTop - 1 + TruncInt(mxV);
        } else if (a > 0.0) {
            left2 = rect.lLeft + TruncInt(mnU * c + mnV * s + 1.0);
            right2 = rect.lLeft - 1 + TruncInt(mxU * c + mxV * s);
            top2 = rect.lTop + TruncInt(mnV * c - mxU * s + 1.0);
            bottom2 = rect.lTop - 1 + TruncInt(mxV * c - mnU * s);
            l.lOffsetY = TruncInt(mnV * c - mnU * s + 1.0) - TruncInt(mnV * c - mxU * s + 1.0);
        } else {
            left2 = rect.lLeft + TruncInt(mnU * c + mxV * s + 1.0);
            right2 = rect.lLeft - 1 + TruncInt(mxU * c + mnV * s);
            top2 = rect.lTop + TruncInt(mnV * c - mnU * s + 1.0);
            bottom2 = rect.lTop - 1 + TruncInt(mxV * c - mxU * s);
            l.lOffsetX = TruncInt(mnU * c + mnV * s + 1.0) - TruncInt(mnU * c + mxV * s + 1.0);
        }
        l.lTop = top2;
        l.lLeft = left2;
        l.lWidth = right2 + 1 - left2;
        l.lHeight = bottom2 + 1 - top2;
        EvaluateAreaInformation(&l);
        l.dAngle = -a;
        l.lRectWidth = TruncInt(mxU) - mu;
        l.lRectHeight = TruncInt(mxV) - mv;
    };

    const bool projections = m_nNoSkew && !m_nInverseEdge && m_plDarkOrEdge && any;
    if (!projections) {
        place(*location, minU, maxU, minV, maxV);
        return IPC_SUCCESS;
    }

    // Light borders of a photo: projections of the light pixels of the area
    // along both rectangle axes, and where they fall off at each end.
    long uOff, vOff, nU, nV;
    if (a > 0.0) {
        uOff = TruncLong(-H * s);
        vOff = 0;
        nU = TruncLong(W * c) - uOff + 1;
        nV = TruncLong(W * s + H * c) + 1;
    } else {
        uOff = 0;
        vOff = TruncLong(W * s);
        nU = TruncLong(W * c - H * s) + 1;
        nV = TruncLong(H * c) - vOff + 1;
    }
    nU = std::max(nU, 1L);
    nV = std::max(nV, 1L);
    kvrefl::Scratch<long> projU(nU), projV(nV);
    if (!projU || !projV) return IPC_NO_MEMORY;
    for (long y = r.lTop; y <= r.lBottom; ++y)
        for (long x = r.lLeft; x <= r.lRight; ++x) {
            const long i = y * w + x;
            if (!inArea(m_plabData[i]) || m_plDarkOrEdge[i] != 0) continue;
            const double dx = static_cast<double>(x - rect.lLeft), dy = static_cast<double>(y - rect.lTop);
            const long iu = TruncLong(dx * c - dy * s) - uOff, iv = TruncLong(dx * s + dy * c) - vOff;
            // Pixels on the rounding edge of the rotated box may land one bin
            // outside; they are counted in the end bin.
            ++projU[kvrefl::ClampLong(iu, 0, nU - 1)];
            ++projV[kvrefl::ClampLong(iv, 0, nV - 1)];
        }
    auto trims = [](const kvrefl::Scratch<long> &p, long n, long &low, long &high) {
        low = high = -1;
        auto diff = [&](long i) { return i + 1 < n ? p[i] - p[i + 1] : (n >= 2 ? p[n - 2] - p[n - 1] : 0); };
        const long t = n / 8;
        long i0 = -1, i1 = -1;
        for (long i = 0; i < n; ++i)
            if (p[i] != 0) {
                if (i0 < 0) i0 = i;
                i1 = i;
            }
        if (i0 < 0) return;
        for (long i = i0 + 1; i < n; ++i)
            if (diff(i) > t) {
                low = i - i0;
                break;
            }
        for (long i = i1 - 1; i >= 0; --i)
            if (diff(i) < -t) {
                high = i1 - i;
                break;
            }
    };
    long lowU, highU, lowV, highV;
    trims(projU, nU, lowU, highU);
    trims(projV, nV, lowV, highV);

    LOCATION_DATA first = *location;
    place(first, minU, maxU, minV, maxV);
    const long right1 = first.lLeft + first.lWidth - 1, bottom1 = first.lTop + first.lHeight - 1;
    m_InverseLocation = first;
    const bool steep = a > 0.01;
    auto apply = [&](long trim, bool offBorder) { return trim != -1 && trim < m_lSkewParam && (steep || offBorder); };
    if (apply(lowU, first.lLeft != 0)) minU += static_cast<double>(lowU);
    if (apply(highU, right1 != w - 1)) maxU -= static_cast<double>(highU);
    if (apply(lowV, first.lTop != 0)) minV += static_cast<double>(lowV);
    if (apply(highV, bottom1 != h - 1)) maxV -= static_cast<double>(highV);
    LOCATION_DATA trimmed = *location;
    place(trimmed, minU, maxU, minV, maxV);
    // The caller gets the untrimmed rectangle, the detector keeps the
    // trimmed one.
    CopyLocationOut(*location, first);
    CopyLocationOut(m_InverseLocation, trimmed);
    return IPC_SUCCESS;
}

template <class D>
IPCError CImgDetectBase<D>::GlobalPPfunc(double *angle, short *direction) {
    *direction = 0;
    *angle = 0.0;
    const long bw = m_sBlockWidth, bh = m_sBlockHeight;
    if (!m_pnBlock || bw < 1 || bh < 1) return IPC_SUCCESS;
    const double rad = 3.14159265358979323846 / 180.0;
    long su[17], sv[17];
    for (int k = 0; k < 17; ++k) {
        const double t = (-40.0 + 5.0 * k) * rad, c = std::cos(t), s = std::sin(t);
        // The bins span the projections' real range with an empty bin at
        // each end: a fixed 4 x grid size overflows for grids much wider
        // than tall (or taller than wide) at the steep angles.
        double uMin = 0, uMax = 0, vMin = 0, vMax = 0;
        for (double bx : {0.0, static_cast<double>(bw - 1)})
            for (double by : {0.0, static_cast<double>(bh - 1)}) {
                uMin = std::min(uMin, bx * c - by * s), uMax = std::max(uMax, bx * c - by * s);
                vMin = std::min(vMin, bx * s + by * c), vMax = std::max(vMax, bx * s + by * c);
            }
        const long u0 = static_cast<long>(uMin) - 1, v0 = static_cast<long>(vMin) - 1;
        const long nu = static_cast<long>(uMax) - u0 + 2, nv = static_cast<long>(vMax) - v0 + 2;
        kvrefl::Scratch<long> U(nu), V(nv);
        if (!U || !V) return IPC_NO_MEMORY;
        for (long by = 0; by < bh; ++by)
            for (long bx = 0; bx < bw; ++bx) {
                if (!m_pnBlock[by * bw + bx]) continue;
                const double x = static_cast<double>(bx), y = static_cast<double>(by);
                ++U[static_cast<long>(x * c - y * s) - u0];
                ++V[static_cast<long>(x * s + y * c) - v0];
            }
        su[k] = sv[k] = 0;
        for (long i = 0; i + 1 < nu; ++i) su[k] += std::labs(U[i + 1] - U[i]);
        for (long i = 0; i + 1 < nv; ++i) sv[k] += std::labs(V[i + 1] - V[i]);
    }
    int kuMax = 0, kvMax = 0;
    long uMinS = su[0], vMinS = sv[0];
    for (int k = 1; k < 17; ++k) {
        if (su[k] > su[kuMax]) kuMax = k;
        if (sv[k] > sv[kvMax]) kvMax = k;
        uMinS = std::min(uMinS, su[k]);
        vMinS = std::min(vMinS, sv[k]);
    }
    const double rU = static_cast<double>(su[kuMax]) / static_cast<double>(bw);
    const double rV = static_cast<double>(sv[kvMax]) / static_cast<double>(bh);
    if (rU > rV)
        *direction = 0;
    else if (rV > rU)
        *direction = 1;
    const bool alongU = *direction == 0;
    const long mx = alongU ? su[kuMax] : sv[kvMax], mn = alongU ? uMinS : vMinS;
    if (mn > 0 && static_cast<double>(mx) / static_cast<double>(mn) > 1.35)
        *angle = (-40.0 + 5.0 * (alongU ? kuMax : kvMax)) * rad;
    return IPC_SUCCESS;
}

template <class D>
IPCError CImgDetectBase<D>::LocalPPfunc(MYRECT rect, double *angle, short *direction) {
    const double a0 = *angle;
    *angle = a0 * 3.14159265358979323846 / 180.0;
    const long w = ImageWidth();
    MYRECT r = rect;
    if (!m_plabData || !kvrefl::ClipRect(r, w, ImageHeight())) return IPC_SUCCESS;
    const double W = static_cast<double>(r.lRight + 1 - r.lLeft), H = static_cast<double>(r.lBottom + 1 - r.lTop);
    const double t = a0 * 3.14159265358979323846 / 180.0, c = std::cos(t), s = std::sin(t);
    const double ac = std::fabs(c), as = std::fabs(s);
    const long cw = kvrefl::TruncLong(W * ac + H * as) + 1, ch = kvrefl::TruncLong(H * ac + W * as) + 1;
    const long offX = a0 >= 0 ? kvrefl::TruncLong(H * as) : 0, offY = a0 >= 0 ? 0 : kvrefl::TruncLong(W * as);
    kvrefl::Scratch<unsigned char> cellsImage(cw * ch);
    if (!cellsImage) return IPC_NO_MEMORY;
    long x0 = cw, x1 = -1, y0 = ch, y1 = -1;
    for (long y = r.lTop; y <= r.lBottom; ++y)
        for (long x = r.lLeft; x <= r.lRight; ++x) {
            if (m_plabData[y * w + x] != 1) continue;
            const double dx = static_cast<double>(x - r.lLeft), dy = static_cast<double>(y - r.lTop);
            const long cx = kvrefl::TruncLong(dx * c - dy * s) + offX, cy = kvrefl::TruncLong(dx * s + dy * c) + offY;
            if (cx < 0 || cy < 0 || cx >= cw || cy >= ch) continue;
            cellsImage[cy * cw + cx] = 1;
            x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy), y1 = std::max(y1, cy);
        }
    if (x1 < 0) return IPC_SUCCESS;
    const long ex = x1 - x0 + 1, ey = y1 - y0 + 1;
    const long P = *direction == 0 ? ex : ey, S = *direction == 0 ? ey : ex;
    const long band = S / 8;
    // Fewer than eight rows (or columns) of text make no bands to compare.
    if (band < 1 || P < 1) return IPC_SUCCESS;
    kvrefl::Scratch<long> profiles(8 * P);
    if (!profiles) return IPC_NO_MEMORY;
    for (long k = 0; k < 8; ++k)
        for (long i = k * band; i < (k + 1) * band; ++i)
            for (long j = 0; j < P; ++j) {
                const long cx = *direction == 0 ? x0 + j : x0 + i, cy = *direction == 0 ? y0 + i : y0 + j;
                profiles[k * P + j] += cellsImage[cy * cw + cx];
            }
    const long maxShift = kvrefl::TruncLong(static_cast<double>(ex) * 3.14159265358979323846 / 18.0);
    long shifts[7];
    for (long k = 1; k < 8; ++k) {
        const long *pk = &profiles[k * P], *pp = &profiles[(k - 1) * P];
        long best = -P * P, bestShift = 0;
        for (long d = -maxShift; d <= maxShift; ++d) {
            long score = 0;
            for (long j = 0; j < P; ++j) {
                const long m = ((j - d) % P + P) % P;  // a non-negative modulo
                score += pk[m] * pp[j];
            }
            if (score > best) {
                best = score;
                bestShift = d;
            }
        }
        shifts[k - 1] = bestShift;
    }
    std::sort(shifts, shifts + 7);
    const long ref = shifts[4], tol = maxShift / 10;
    long sum = 0, n = 0;
    for (long v : shifts)
        if (v >= ref - tol && v <= ref + tol) sum += v, ++n;
    if (*direction == 0) sum = -sum;
    double result = 0.0;
    if (n >= 4) {
        result = std::atan(static_cast<double>(sum) / (static_cast<double>(n) * static_cast<double>(band)));
        if (std::fabs(result) > 0.17453292519944444) result = 0.0;
    }
    *angle = result + t;
    return IPC_SUCCESS;
}

template <class D>
IPCError CImgDetectBase<D>::FindSkewAngleText(LOCATION_DATA *location, MYRECT rect) {
    if (IPCError e = MakeBlockImage(rect, 1, 4)) return e;
    double angle = 0.0;
    short direction = 0;
    IPCError e = GlobalPPfunc(&angle, &direction);
    angle = 0.0;
    if (e == IPC_SUCCESS) e = LocalPPfunc(rect, &angle, &direction);
    kvrefl::FreeWork(m_pnBlock);
    m_sBlockWidth = m_sBlockHeight = 0;
    if (e) return e;
    if (angle == 0.0)
        if (IPCError a = self().DoAutoLocation(&rect)) return a;
    return SetSkewAreaInformation(location, rect, 0, angle);
}
