// GreyImages.inl - the first work images of a reflective analysis: grey and
// saturation images of the preview, the histogram threshold, and the three
// binary images (dark, dark-or-edge, edge) with border zones, outer bands,
// the model's erase area and the 3x3 colour edge filter, by one threshold
// or by a grid of overlapping blocks.
//
// Entry points: TransGrayData, TransShadeValue, TransHSVData,
// MakeLUTForJudgeSat, SetAutoThreshold, TransTwoValueData,
// TransTwoValueDataByBlock, Trans, CheckBW.
//
// Included by each detector's source file, which instantiates it.

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "CScanner.h"
#include "ModelValues.h"
#include "Reflective.h"
#include "ReflectiveDetail.h"

template <class D>
IPCError CImgDetectBase<D>::AllocLongImage(long *&image) {
    kvrefl::FreeWork(image);
    image = kvrefl::AllocWork<long>(PixelCount());
    return image ? IPC_SUCCESS : IPC_NO_MEMORY;
}

template <class D>
uint8_t CImgDetectBase<D>::TransShadeValue(long offset) const {
    const double grey = GetRedValue(offset) * 0.3 + GetGreenValue(offset) * 0.59 + GetBlueValue(offset) * 0.11;
    return static_cast<uint8_t>(static_cast<long>(grey));
}

template <class D>
IPCError CImgDetectBase<D>::TransGrayData() {
    if (!PreviewUsable()) return IPC_BAD_PARAMETER;
    kvrefl::FreeWork(m_pbyGray);
    const long w = ImageWidth(), h = ImageHeight(), bpp = GetBytePerPixel(), bpl = m_DetectData.lBytesPerLine;
    m_pbyGray = kvrefl::AllocWork<uint8_t>(PixelCount());
    if (!m_pbyGray) return IPC_NO_MEMORY;
    for (long y = 0; y < h; ++y) {
        uint8_t *row = m_pbyGray + y * w;
        for (long x = 0; x < w; ++x) row[x] = TransShadeValue(y * bpl + x * bpp);
    }
    return IPC_SUCCESS;
}

template <class D>
int CImgDetectBase<D>::MakeLUTForJudgeSat(unsigned char *lut) {
    const float gain = 40.0f / 31.0f;
    for (int v = 0; v < 256; ++v) {
        if (v <= 155) {
            const long e = static_cast<long>(v * static_cast<double>(gain) + 0.5) + 55;
            lut[v] = static_cast<unsigned char>(kvrefl::ClampLong(e, 0, 255));
        } else {
            lut[v] = 255;
        }
    }
    return 1;
}

template <class D>
IPCError CImgDetectBase<D>::TransHSVData() {
    if (!PreviewUsable()) return IPC_BAD_PARAMETER;
    kvrefl::FreeWork(m_pdSaturation);
    m_pdSaturation = kvrefl::AllocWork<double>(PixelCount());
    if (!m_pdSaturation) return IPC_NO_MEMORY;
    unsigned char lut[256];
    const bool cis = CScanner::IsCISScanner(m_lModel) != 0;
    if (cis) MakeLUTForJudgeSat(lut);
    const long w = ImageWidth(), h = ImageHeight(), bpp = GetBytePerPixel(), bpl = m_DetectData.lBytesPerLine;
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            const long o = y * bpl + x * bpp;
            unsigned char cr = GetRedValue(o), cg = GetGreenValue(o), cb = GetBlueValue(o);
            if (cis) {
                cr = lut[cr];
                cg = lut[cg];
                cb = lut[cb];
            }
            const double r = cr / 255.0, g = cg / 255.0, b = cb / 255.0;
            m_pdSaturation[y * w + x] = ((b - r) * (b - r) + (r - g) * (r - g) + (g - b) * (g - b)) / 3.0 * 1.5;
        }
    }
    return IPC_SUCCESS;
}

template <class D>
IPCError CImgDetectBase<D>::SetAutoThreshold() {
    if (!m_pbyGray) return IPC_NO_MEMORY;
    long upper = 225;
    if (m_lModel == 84) {
        upper = 200;
        m_stwoThreshold = 195;
    }
    const long w = ImageWidth(), h = ImageHeight();
    const bool top = m_lModel != 45 && m_lModel != 46;
    const long y0 = kvrefl::ClampLong(top ? kvrefl::TruncLong(m_TipZone[0].dWidth) : 0, 0, h);
    const long y1 = kvrefl::ClampLong(h - kvrefl::TruncLong(m_TipZone[1].dWidth), 0, h);
    const long x0 = kvrefl::ClampLong(kvrefl::TruncLong(m_TipZone[2].dWidth), 0, w);
    const long x1 = kvrefl::ClampLong(w - kvrefl::TruncLong(m_TipZone[3].dWidth), 0, w);

    long hist[256] = {};
    for (long y = y0; y < y1; ++y)
        for (long x = x0; x < x1; ++x) ++hist[m_pbyGray[y * w + x]];
    long dark = 0, light = 0;
    for (long g = 0; g <= 159; ++g) dark += hist[g];
    for (long g = 160; g < upper; ++g) light += hist[g];
    if (light == 0 || static_cast<double>(light) / static_cast<double>(light + dark) <= 0.3) return IPC_SUCCESS;

    kvrefl::Scratch<long> rows(h), cols(w);
    if (!rows || !cols) return IPC_NO_MEMORY;
    for (long y = y0; y < y1; ++y)
        for (long x = x0; x < x1; ++x) {
            const uint8_t g = m_pbyGray[y * w + x];
            if (g >= 160 && g < upper) {
                ++rows[y];
                ++cols[x];
            }
        }
    auto range = [](const kvrefl::Scratch<long> &count, long n, long &first, long &last) {
        first = -1;
        last = -1;
        for (long i = 0; i < n; ++i)
            if (count[i] > 4) {
                if (first < 0) first = i;
                last = i;
            }
        if (first < 0) {
            first = 0;
            last = n - 1;
        }
    };
    long r0, r1, c0, c1;
    range(rows, h, r0, r1);
    range(cols, w, c0, c1);
    long sparseRows = 0, sparseCols = 0;
    for (long y = r0; y <= r1; ++y) sparseRows += rows[y] <= 9;
    for (long x = c0; x <= c1; ++x) sparseCols += cols[x] <= 9;
    if (static_cast<double>(sparseRows) / static_cast<double>(r1 - r0 + 1) >= 0.1) return IPC_SUCCESS;
    if (static_cast<double>(sparseCols) / static_cast<double>(c1 - c0 + 1) < 0.1) {
        long peak = 160;
        for (long g = 161; g < upper; ++g)
            if (hist[g] > hist[peak]) peak = g;
        m_nThreshFlag = 1;
        m_stwoThreshold = static_cast<short>(peak - 30);
    }
    return IPC_SUCCESS;
}

template <class D>
bool CImgDetectBase<D>::CheckBW(long centre, long, const float *kernel, long bytesPerPixel) const {
    const float *k = kernel ? kernel : m_fEdgeMatrix;
    const long bpl = m_DetectData.lBytesPerLine;
    // Channel bytes by pixel order, as GetRedValue and the others read them.
    const uint16_t order = m_DetectData.wPixelOrder;
    const int ro = order == 1 ? 2 : (order == 2 ? 1 : 0), go = order == 2 ? 2 : 1,
              bo = order == 1 ? 0 : (order == 2 ? 3 : 2);
    const uint8_t *image = static_cast<const uint8_t *>(m_DetectData.pImage);
    float r = 0.0f, g = 0.0f, b = 0.0f;
    for (int i = 0; i < 9; ++i) {
        const uint8_t *q = image + centre + (i / 3 - 1) * bpl + (i % 3 - 1) * bytesPerPixel;
        r += k[i] * static_cast<float>(q[ro]);
        g += k[i] * static_cast<float>(q[go]);
        b += k[i] * static_cast<float>(q[bo]);
    }
    return static_cast<double>(std::fabs(r) + std::fabs(g) + std::fabs(b)) > static_cast<double>(m_lEdgeThreshold);
}

template <class D>
bool CImgDetectBase<D>::Trans(long y, long x, const float *kernel) const {
    if (!m_bEdgeDetect) return false;
    const long w = ImageWidth(), h = ImageHeight();
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const long bpp = GetBytePerPixel(), bpl = m_DetectData.lBytesPerLine;
    if (!m_nInverseEdge) {
        if (x < 5 || y < 5 || y >= h - 1 || x >= w - 1) return false;
        return CheckBW(y * bpl + x * bpp, (y - 1) * bpl + (x - 1) * bpp, kernel, bpp);
    }
    if (x >= 1 && y >= 1 && y < h - 1 && x < w - 1)
        return CheckBW(y * bpl + x * bpp, (y - 1) * bpl + (x - 1) * bpp, kernel, bpp);
    return m_pbyGray && m_pbyGray[y * w + x] < m_byInverseThreshold;
}

template <class D>
typename CImgDetectBase<D>::ZoneLimits CImgDetectBase<D>::MakeZoneLimits(const DPOSITION *window,
                                                                           long orientation) const {
    using kvrefl::TruncLong;
    ZoneLimits z{};
    const long w = ImageWidth(), h = ImageHeight(), dpi = m_DetectData.lResolution;
    const double a = static_cast<double>(dpi);
    z.bTop = m_lModel != 45 && m_lModel != 46;
    for (int i = 0; i < 4; ++i) z.byZone[i] = m_TipZone[i].byThreshold;
    const double tz = m_TipZone[0].dWidth, bz = m_TipZone[1].dWidth, lz = m_TipZone[2].dWidth,
                 rz = m_TipZone[3].dWidth;
    ERASE_INFO erase{};
    z.bErase = CScanner::GetEraseInfo(m_lModel, m_lMode, &erase) != 0;
    for (int i = 0; i < 9; ++i) z.fEraseKernel[i] = erase.fKernel[i];
    if (!window) {
        for (int i = 0; i < 4; ++i) z.byBand[i] = m_TipZoneOut[i].byThreshold;
        z.lTopZoneEnd = TruncLong(tz);
        z.lTopBandEnd = TruncLong(m_TipZoneOut[0].dWidth);
        z.lBottomZoneStart = h - TruncLong(bz);
        z.lBottomBandStart = h - TruncLong(m_TipZoneOut[1].dWidth);
        z.lLeftZoneEnd = TruncLong(lz);
        z.lLeftBandEnd = TruncLong(m_TipZoneOut[2].dWidth);
        z.lRightZoneStart = w - TruncLong(rz);
        z.lRightBandStart = w - TruncLong(m_TipZoneOut[3].dWidth);
        z.lEraseTop = TruncLong(erase.dTop * a);
        z.lEraseBottom = TruncLong(erase.dBottom * a);
        z.lEraseLeft = TruncLong(erase.dLeft * a);
        z.lEraseRight = TruncLong(erase.dRight * a);
        z.lEraseThreshold = erase.lThreshold;
        return z;
    }
    // A search window: the preview shows the window only. Where the model
    // has window bands of its own, one band of the model's left outer width
    // stands for all four; otherwise each band ends with its side's zone
    // and keeps the detector's own band threshold.
    TIP_SET outer{};
    const bool oneBand = ModelWindowOuterBand(m_lModel, &outer);
    const double band = static_cast<double>(mmtoPixel(outer.dDistance, dpi));
    for (int i = 0; i < 4; ++i) z.byBand[i] = oneBand ? outer.byThreshold : m_TipZoneOut[i].byThreshold;
    const DPOSITION &W = *window;
    const double hh = static_cast<double>(h);
    if (orientation == 1) {
        z.lTopZoneEnd = TruncLong(tz - W.dTop * a);
        z.lTopBandEnd = TruncLong(band - W.dTop * a);
        z.lBottomZoneStart = TruncLong((W.dBottom - W.dTop) * a - bz);
        z.lBottomBandStart = TruncLong((W.dBottom - W.dTop) * a - band);
        z.lEraseTop = TruncLong((erase.dTop - W.dTop) * a);
        z.lEraseBottom = TruncLong((erase.dBottom - W.dTop) * a);
    } else {
        z.lTopZoneEnd = TruncLong(tz + (W.dTop - W.dBottom) * a + hh);
        z.lTopBandEnd = TruncLong(band + (W.dTop - W.dBottom) * a + hh);
        z.lBottomZoneStart = TruncLong(W.dTop * a + hh - bz);
        z.lBottomBandStart = TruncLong(W.dTop * a + hh - band);
        z.lEraseTop = TruncLong((W.dTop - erase.dBottom) * a + hh);
        z.lEraseBottom = TruncLong((W.dTop - erase.dTop) * a + hh);
    }
    z.lLeftZoneEnd = TruncLong(lz - W.dLeft * a);
    z.lLeftBandEnd = TruncLong(band - W.dLeft * a);
    z.lRightZoneStart = TruncLong((W.dRight - W.dLeft) * a - rz);
    z.lRightBandStart = TruncLong((W.dRight - W.dLeft) * a - band);
    z.lEraseLeft = TruncLong((erase.dLeft - W.dLeft) * a);
    z.lEraseRight = TruncLong((erase.dRight - W.dLeft) * a);
    z.lEraseThreshold = erase.lAreaThreshold;
    if (!oneBand) {
        z.lTopBandEnd = z.lTopZoneEnd;
        z.lBottomBandStart = z.lBottomZoneStart;
        z.lLeftBandEnd = z.lLeftZoneEnd;
        z.lRightBandStart = z.lRightZoneStart;
    }
    return z;
}

template <class D>
template <class BaseOf>
IPCError CImgDetectBase<D>::Binarise(const ZoneLimits &z, BaseOf baseOf, long inverse) {
    if (!m_pbyGray) return IPC_NO_MEMORY;
    if (IPCError e = AllocLongImage(m_plabData)) return e;
    if (IPCError e = AllocLongImage(m_plDarkOrEdge)) return e;
    if (IPCError e = AllocLongImage(m_plEdge)) return e;
    const long fg = inverse == 1 ? 0 : 1, bg = inverse == 1 ? 1 : 0;
    const long w = ImageWidth(), h = ImageHeight();
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            long t = baseOf(y, x);
            if (z.bTop) {
                if (y < z.lTopBandEnd && t > z.byBand[0])
                    t = z.byBand[0];
                else if (y < z.lTopZoneEnd && t > z.byZone[0])
                    t = z.byZone[0];
            }
            if (y >= z.lBottomBandStart && t > z.byBand[1])
                t = z.byBand[1];
            else if (y >= z.lBottomZoneStart && t > z.byZone[1])
                t = z.byZone[1];
            if (x < z.lLeftBandEnd && t > z.byBand[2])
                t = z.byBand[2];
            else if (x < z.lLeftZoneEnd && t > z.byZone[2])
                t = z.byZone[2];
            if (x >= z.lRightBandStart && t > z.byBand[3])
                t = z.byBand[3];
            else if (x >= z.lRightZoneStart && t > z.byZone[3])
                t = z.byZone[3];
            const float *kernel = nullptr;
            if (z.bErase && t > z.lEraseThreshold && y >= z.lEraseTop && y <= z.lEraseBottom &&
                x >= z.lEraseLeft && x <= z.lEraseRight) {
                t = z.lEraseThreshold;
                kernel = z.fEraseKernel;
            }
            if (inverse == 1) t = 70;

            const long i = y * w + x;
            const long g = m_pbyGray[i];
            m_plEdge[i] = bg;
            if (g < t) {
                m_plabData[i] = fg;
                m_plDarkOrEdge[i] = fg;
                if (g > (t / 3) * 2 && g > 210 && Trans(y, x, kernel)) m_plEdge[i] = fg;
            } else {
                m_plabData[i] = bg;
                if (Trans(y, x, kernel)) {
                    m_plDarkOrEdge[i] = fg;
                    m_plEdge[i] = fg;
                } else {
                    m_plDarkOrEdge[i] = bg;
                }
            }
        }
    }
    return IPC_SUCCESS;
}

template <class D>
IPCError CImgDetectBase<D>::TransTwoValueData(DPOSITION *window, long orientation, long inverse) {
    if (!m_pbyGray) return IPC_NO_MEMORY;
    const long base = m_stwoThreshold;
    return Binarise(MakeZoneLimits(window, orientation), [base](long, long) { return base; }, inverse);
}

template <class D>
IPCError CImgDetectBase<D>::TransTwoValueDataByBlock() {
    if (!m_pbyGray) return IPC_NO_MEMORY;
    const long w = ImageWidth(), h = ImageHeight();
    const double twoThirds = 2.0 / 3.0;
    const long bh = static_cast<long>(static_cast<double>(h) / twoThirds / 7.0);
    const long bw = static_cast<long>(static_cast<double>(w) / twoThirds / 5.0);
    const long sh = static_cast<long>(static_cast<double>(bh) * twoThirds);
    const long sw = static_cast<long>(static_cast<double>(bw) * twoThirds);
    // The grid of 7 x 5 overlapping blocks needs a step of one pixel at
    // least (10 rows, 8 columns); a smaller preview is refused.
    if (sh < 1 || sw < 1) return IPC_BAD_PARAMETER;

    short threshold[7][5];
    for (long r = 0; r < 7; ++r) {
        for (long c = 0; c < 5; ++c) {
            const long ya = r * sh, yb = std::min(r * sh + bh, h);
            const long xa = c * sw, xb = std::min(c * sw + bw, w);
            long hist[256] = {};
            for (long y = ya; y < yb; ++y)
                for (long x = xa; x < xb; ++x) ++hist[m_pbyGray[y * w + x]];
            threshold[r][c] = m_stwoThreshold;
            long n = 0;
            double sum = 0.0;
            for (long g = 200; g < 256; ++g) {
                n += hist[g];
                sum += static_cast<double>(g - 200) * static_cast<double>(hist[g]);
            }
            if (n == 0) continue;
            const double N = static_cast<double>(n), mean = sum / N;
            double var = 0.0;
            for (long g = 200; g < 256; ++g) {
                const double v = static_cast<double>(g - 200) - mean;
                var += v * v * static_cast<double>(hist[g]);
            }
            var /= N;
            // Between-class variance of the split at t, and the share of
            // class 1 (levels t and above).
            auto split = [&](long t, double &w0, double &w1) {
                double n0 = 0.0, s0 = 0.0, n1 = 0.0, s1 = 0.0;
                for (long g = 200; g < 256; ++g) {
                    const double c = static_cast<double>(hist[g]), v = static_cast<double>(g - 200);
                    if (g < t) {
                        n0 += c;
                        s0 += v * c;
                    } else {
                        n1 += c;
                        s1 += v * c;
                    }
                }
                w0 = n0 / N;
                w1 = n1 / N;
                const double m0 = n0 > 0.0 ? s0 / n0 : 0.0, m1 = n1 > 0.0 ? s1 / n1 : 0.0;
                return (m0 - mean) * (m0 - mean) * w0 + (m1 - mean) * (m1 - mean) * w1;
            };
            double w0 = 0.0, w1 = 0.0;
            double best = split(210, w0, w1);
            if (w0 <= 0.0 || w1 <= 0.0 || var == 0.0) continue;
            long chosen = 210;
            for (long t = 211; t <= 230; ++t) {
                const double b = split(t, w0, w1);
                if (w1 <= 0.0) break;
                if (b > best && b / var >= 0.8) {
                    best = b;
                    chosen = t;
                }
            }
            if (chosen != 210) threshold[r][c] = static_cast<short>(chosen);
        }
    }
    const double dsh = static_cast<double>(sh), dsw = static_cast<double>(sw);
    auto baseOf = [&](long y, long x) -> long {
        const long r = kvrefl::ClampLong(kvrefl::TruncLong(static_cast<double>(y - bh / 2) / dsh + 0.5), 0, 6);
        const long c = kvrefl::ClampLong(kvrefl::TruncLong(static_cast<double>(x - bw / 2) / dsw + 0.5), 0, 4);
        return threshold[r][c];
    };
    return Binarise(MakeZoneLimits(nullptr, 1), baseOf, 0);
}
