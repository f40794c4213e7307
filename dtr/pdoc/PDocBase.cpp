// PDocBase.cpp - the page-processing workers' shared machinery: reductions
// of a page to the analysis image, derived images, the background band and
// connected-area labelling.
//
// Entry points: see PDocBase.h.

#include "PDocBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "AnalysisNumbers.h"
#include "PDocWork.h"
#include "windows.h"

namespace {

constexpr double kAnalysisDpi = 50.0;

bool RowFits(long pixels, long bytesPerPixel, long bytesPerLine) {
    return static_cast<__int128>(pixels) * bytesPerPixel <= bytesPerLine;
}

// A page record whose rows would span more than the 47-bit user address
// space describes no buffer that can exist; row offsets computed from it
// would overflow.
bool PageSpanPossible(long height, long bytesPerLine) {
    return static_cast<__int128>(height) * bytesPerLine <= (static_cast<__int128>(1) << 47);
}

}  // namespace

CPDocBase::CPDocBase()
    : m_pImage(nullptr), m_lWidth(0), m_lHeight(0), m_lBytePerLine(0), m_lResolution(0), m_nDataType(0),
      m_pGray(nullptr), m_pShade(nullptr), m_pChroma(nullptr), m_pTwoValue(nullptr), m_dScale(1.0), m_nSkipR(0),
      m_nSkipG(1), m_nSkipB(2), m_ulGrayLow(255), m_ulGrayHigh(0), m_lAreaNum(0), m_pAreaRect(nullptr) {}

CPDocBase::~CPDocBase() {
    void *blocks[] = {m_pImage, m_pGray, m_pShade, m_pChroma, m_pTwoValue, m_pAreaRect};
    for (void *b : blocks)
        if (b) GlobalFree(b);
}

namespace {

void *AllocBlock(long count, long size, UINT flags) {
    if (count < 0 || size < 1) return nullptr;
    const __int128 bytes = static_cast<__int128>(std::max(count, 1L)) * size;
    if (bytes > 0xFFFFFFFFLL) return nullptr;
    // The portability layer's handle is the data pointer itself.
    return GlobalAlloc(flags, static_cast<SIZE_T>(bytes));
}

}  // namespace

void *CPDocBase::AllocWork(long count, long size) { return AllocBlock(count, size, GHND); }

void *CPDocBase::AllocWorkUnfilled(long count, long size) { return AllocBlock(count, size, GMEM_MOVEABLE); }

void CPDocBase::FreeWork(void *&block) {
    if (block) GlobalFree(block);
    block = nullptr;
}

long CPDocBase::MmToPixel(double mm, long dpi) { return TruncL(mm * dpi / 25.4 + 0.5); }

long CPDocBase::CalPaddingByte(long bytes) { return bytes > 0 ? (4 - bytes % 4) % 4 : 0; }

void CPDocBase::SetSkipByte(uint16_t dataType) {
    if (dataType == 1) {
        m_nSkipR = 2; m_nSkipG = 1; m_nSkipB = 0;
    } else if (dataType == 2) {
        m_nSkipR = 1; m_nSkipG = 2; m_nSkipB = 3;
    } else {
        m_nSkipR = 0; m_nSkipG = 1; m_nSkipB = 2;
    }
}

void CPDocBase::GetFilter(short kind, double weights[9]) {
    static const double kSmooth[9] = {0.5, 1, 0.5, 1, 3, 1, 0.5, 1, 0.5};
    static const double kCentre[9] = {0, 0, 0, 0, 9, 0, 0, 0, 0};
    std::memcpy(weights, kind == 1 ? kSmooth : kCentre, sizeof(kSmooth));
}

IPCError CPDocBase::GetEffectiveAreaH(PREVIEW_DATA *page, bool colour, long &height) {
    if (!page || !page->pImage) return IPC_BAD_PARAMETER;
    const long w = page->lWidth, h = page->lHeight, bpl = page->lBytesPerLine;
    if (w < 1 || h < 1 || !RowFits(w, colour ? 3 : 1, bpl) || !PageSpanPossible(h, bpl)) return IPC_BAD_PARAMETER;
    const long rowBytes = colour ? 3 * w : w;
    const unsigned char *base = static_cast<const unsigned char *>(page->pImage);
    const unsigned char ref = base[(h - 1) * bpl];
    for (long y = h - 1; y >= 0; --y) {
        const unsigned char *row = base + y * bpl;
        for (long i = 0; i < rowBytes; ++i) {
            if (row[i] != ref) {
                height = y + 1;
                return IPC_SUCCESS;
            }
        }
    }
    height = h;
    return IPC_SUCCESS;
}

IPCError CPDocBase::PrepareReduction(const PREVIEW_DATA *page, long height, bool threeBytes, bool colour) {
    if (!page || !page->pImage) return IPC_BAD_PARAMETER;
    const long W = page->lWidth, dpi = page->lResolution;
    if (W < 1 || height < 1 || height > page->lHeight || dpi < 1) return IPC_BAD_PARAMETER;
    if (!PageSpanPossible(page->lHeight, page->lBytesPerLine)) return IPC_BAD_PARAMETER;
    // A colour reading of a one-byte page would step past its rows.
    if (colour && page->wPixelOrder == 3) return IPC_BAD_PARAMETER;
    if (!RowFits(W, colour ? BytesPerPixelOfType(page->wPixelOrder) : 1, page->lBytesPerLine)) return IPC_BAD_PARAMETER;

    m_dScale = dpi / kAnalysisDpi;
    long w, h, res, bpl;
    if (m_dScale > 1) {
        w = TruncL(W / m_dScale);
        h = TruncL(height / m_dScale);
        res = 50;
        const long bytes = (threeBytes || colour) ? 3 * w : w;
        bpl = bytes + CalPaddingByte(bytes);
    } else {
        w = W;
        h = height;
        res = dpi;
        bpl = page->lBytesPerLine;
        // The filtered reductions write three bytes a pixel even for a grey
        // page, whose own rows may be shorter than that.
        if (threeBytes && !RowFits(w, 3, bpl)) {
            if (w > (1L << 40)) return IPC_BAD_PARAMETER;
            bpl = 3 * w + CalPaddingByte(3 * w);
        }
    }
    if (w < 1 || h < 1) return IPC_BAD_PARAMETER;
    void *old = m_pImage;
    FreeWork(old);
    m_pImage = static_cast<unsigned char *>(AllocWork(h, bpl));
    if (!m_pImage) {
        m_lWidth = m_lHeight = m_lBytePerLine = 0;
        return IPC_NO_MEMORY;
    }
    m_lWidth = w;
    m_lHeight = h;
    m_lBytePerLine = bpl;
    m_lResolution = res;
    m_nDataType = page->wPixelOrder;
    return IPC_SUCCESS;
}

IPCError CPDocBase::SetAnalysisData(PREVIEW_DATA *page, bool colour, bool effectiveHeight) {
    if (!page) return IPC_BAD_PARAMETER;
    long H = page->lHeight;
    if (effectiveHeight) {
        const IPCError e = GetEffectiveAreaH(page, colour, H);
        if (e) return e;
    }
    IPCError e = PrepareReduction(page, H, false, colour);
    if (e) return e;
    const unsigned char *src = static_cast<const unsigned char *>(page->pImage);
    const long sbpl = page->lBytesPerLine, W = page->lWidth;
    if (m_dScale <= 1) {
        // Only the pixels of each row are read: the caller's last row need
        // not carry its padding.
        const long rowBytes = std::min(sbpl, W * BytesPerPixelOfType(page->wPixelOrder));
        for (long y = 0; y < m_lHeight; ++y) std::memcpy(m_pImage + y * m_lBytePerLine, src + y * sbpl, rowBytes);
        return IPC_SUCCESS;
    }
    const long bpp = colour ? BytesPerPixelOfType(page->wPixelOrder) : 1;
    const long half = colour ? TruncL(m_dScale / 2) : 0;
    // Source byte offset of every analysis column, made once per call.
    long *cols = static_cast<long *>(std::malloc(sizeof(long) * m_lWidth));
    if (!cols) return IPC_NO_MEMORY;
    double X = 0;
    for (long j = 0; j < m_lWidth; ++j, X += m_dScale) cols[j] = std::min(half + TruncL(X), W - 1) * bpp;
    // Each sampled row is a stretch of the page far from the last one, which
    // the memory system does not foresee: while one row is read, one line in
    // every cache line's worth of samples of the row after next is asked for.
    // A hint only; it reads nothing.
    const long lineStep = std::max(1L, 64 / std::max(1L, TruncL(m_dScale) * bpp));
    double Y = 0;
    for (long i = 0; i < m_lHeight; ++i, Y += m_dScale) {
        const unsigned char *srow = src + std::min(half + TruncL(Y), H - 1) * sbpl;
        const unsigned char *ahead = src + std::min(half + TruncL(Y + 2 * m_dScale), H - 1) * sbpl;
        unsigned char *drow = m_pImage + i * m_lBytePerLine;
        long k = 0;
        if (colour) {
            for (long j = 0; j < m_lWidth; ++j) {
                if (++k == lineStep) {
                    k = 0;
                    __builtin_prefetch(ahead + cols[j]);
                }
                const unsigned char *p = srow + cols[j];
                drow[3 * j] = p[0];
                drow[3 * j + 1] = p[1];
                drow[3 * j + 2] = p[2];
            }
        } else {
            for (long j = 0; j < m_lWidth; ++j) {
                if (++k == lineStep) {
                    k = 0;
                    __builtin_prefetch(ahead + cols[j]);
                }
                drow[j] = srow[cols[j]];
            }
        }
    }
    std::free(cols);
    return IPC_SUCCESS;
}

IPCError CPDocBase::SetAnalysisData2(PREVIEW_DATA *page, bool colour, short filterKind) {
    if (!page) return IPC_BAD_PARAMETER;
    long H = page->lHeight;
    IPCError e = GetEffectiveAreaH(page, colour, H);
    if (e) return e;
    e = PrepareReduction(page, H, true, colour);
    if (e) return e;
    double k[9];
    GetFilter(filterKind, k);
    const unsigned char *src = static_cast<const unsigned char *>(page->pImage);
    const long sbpl = page->lBytesPerLine, W = page->lWidth;
    const long bpp = colour ? BytesPerPixelOfType(page->wPixelOrder) : 1;
    const double scale = m_dScale > 1 ? m_dScale : 1.0;
    for (long i = 0; i < m_lHeight; ++i) {
        long cy = TruncL(i * scale);
        if (cy == 0) cy = 1;
        else if (cy == H - 1) cy = H - 2;
        cy = std::clamp(cy, 0L, H - 1);
        unsigned char *drow = m_pImage + i * m_lBytePerLine;
        for (long j = 0; j < m_lWidth; ++j) {
            long cx = TruncL(j * scale);
            if (cx == 0) cx = 1;
            else if (cx == W - 1) cx = W - 2;
            cx = std::clamp(cx, 0L, W - 1);
            double sum[3] = {0, 0, 0};
            for (long dy = -1; dy <= 1; ++dy) {
                const long y = cy + dy;
                if (y < 0 || y >= H) continue;
                const unsigned char *srow = src + y * sbpl;
                for (long dx = -1; dx <= 1; ++dx) {
                    const long x = cx + dx;
                    if (x < 0 || x >= W) continue;
                    const double wgt = k[(dy + 1) * 3 + dx + 1];
                    const unsigned char *p = srow + x * bpp;
                    for (int c = 0; c < 3; ++c) sum[c] += wgt * p[colour ? c : 0];
                }
            }
            for (int c = 0; c < 3; ++c) drow[3 * j + c] = static_cast<unsigned char>(std::min(255L, TruncL(sum[c] / 9 + 0.5)));
        }
    }
    return IPC_SUCCESS;
}

IPCError CPDocBase::SetAnalysisData3(PREVIEW_DATA *page, bool colour) {
    if (!page || !page->pImage || page->lResolution < 1) return IPC_BAD_PARAMETER;
    const double scale = page->lResolution / kAnalysisDpi;
    const long analysisDpi = scale > 1 ? 50 : page->lResolution;
    const long r = TruncL(TruncL(double(page->lResolution) / analysisDpi) * 0.5 + 0.5) - 1;
    if (r < 1) return IPC_BAD_PARAMETER;
    long H = page->lHeight;
    IPCError e = GetEffectiveAreaH(page, colour, H);
    if (e) return e;
    e = PrepareReduction(page, H, true, colour);
    if (e) return e;
    const unsigned char *src = static_cast<const unsigned char *>(page->pImage);
    const long sbpl = page->lBytesPerLine, W = page->lWidth;
    const long bpp = colour ? BytesPerPixelOfType(page->wPixelOrder) : 1;
    double Y = 0;
    for (long i = 0; i < m_lHeight; ++i, Y += m_dScale) {
        const long y = TruncL(Y);
        const long y0 = std::max(0L, y - r), y1 = std::min(H - 1, y + r);
        unsigned char *drow = m_pImage + i * m_lBytePerLine;
        double X = 0;
        for (long j = 0; j < m_lWidth; ++j, X += m_dScale) {
            const long x = TruncL(X);
            const long x0 = std::max(0L, x - r), x1 = std::min(W - 1, x + r);
            double sum[3] = {0, 0, 0};
            long count = 0;
            for (long yy = y0; yy <= y1; ++yy) {
                const unsigned char *srow = src + yy * sbpl;
                for (long xx = x0; xx <= x1; ++xx, ++count) {
                    const unsigned char *p = srow + xx * bpp;
                    for (int c = 0; c < 3; ++c) sum[c] += p[colour ? c : 0];
                }
            }
            for (int c = 0; c < 3; ++c) {
                const long v = count ? TruncL(sum[c] * (1.0 / count) + 0.5) : 0;
                drow[3 * j + c] = static_cast<unsigned char>(std::min(255L, v));
            }
        }
    }
    return IPC_SUCCESS;
}

IPCError CPDocBase::MakeGrayData(long w, long h, long bytesPerLine, const unsigned char *src, unsigned char *dst, bool colour) {
    if (!src || !dst) return IPC_NO_MEMORY;
    if (w < 1 || h < 1) return IPC_BAD_PARAMETER;
    if (colour) {
        const long maxSkip = std::max({m_nSkipR, m_nSkipG, m_nSkipB});
        if (maxSkip > 2 || !RowFits(w, 3, bytesPerLine)) return IPC_BAD_PARAMETER;
        // Held in locals: the byte stores could alias the members, which
        // would be read again for every pixel.
        const long r = m_nSkipR, g = m_nSkipG, b = m_nSkipB;
        for (long y = 0; y < h; ++y) {
            const unsigned char *s = src + y * bytesPerLine;
            unsigned char *d = dst + y * w;
            if (g == 1 && ((r == 0 && b == 2) || (r == 2 && b == 0))) {
                // Red and blue weigh alike: either order of the two.
                for (long x = 0; x < w; ++x, s += 3)
                    d[x] = static_cast<unsigned char>((51 * (s[0] + s[2]) + 154 * s[1]) >> 8);
            } else {
                for (long x = 0; x < w; ++x, s += 3)
                    d[x] = static_cast<unsigned char>((51 * (s[r] + s[b]) + 154 * s[g]) >> 8);
            }
        }
    } else {
        if (w > bytesPerLine) return IPC_BAD_PARAMETER;
        for (long y = 0; y < h; ++y) std::memcpy(dst + y * w, src + y * bytesPerLine, w);
    }
    return IPC_SUCCESS;
}

IPCError CPDocBase::MakeShadeData(long w, long h, long left, long top, long right, long bottom, long bytesPerLine,
                                  const unsigned char *src, unsigned char *dst, bool colour) {
    if (!src || !dst) return IPC_BAD_PARAMETER;
    if (w < 1 || h < 1 || !RowFits(w, colour ? 3 : 1, bytesPerLine)) return IPC_BAD_PARAMETER;
    if (colour && std::max({m_nSkipR, m_nSkipG, m_nSkipB}) > 2) return IPC_BAD_PARAMETER;
    for (long y = 0; y < h; ++y) {
        const unsigned char *s = src + y * bytesPerLine;
        unsigned char *d = dst + y * w;
        const bool rowIn = y >= top && y <= bottom;
        for (long x = 0; x < w; ++x) {
            if (rowIn && x >= left && x <= right) d[x] = 255;
            else if (colour) {
                const unsigned char *p = s + 3 * x;
                d[x] = static_cast<unsigned char>((20 * p[m_nSkipR] + 60 * p[m_nSkipG] + 20 * p[m_nSkipB]) / 100);
            } else d[x] = s[x];
        }
    }
    return IPC_SUCCESS;
}

IPCError CPDocBase::MakeHSVDataS(long w, long h, long bytesPerLine, const unsigned char *src, unsigned short *dst) {
    if (!src || !dst) return IPC_BAD_PARAMETER;
    if (w < 1 || h < 1 || !RowFits(w, 3, bytesPerLine) || std::max({m_nSkipR, m_nSkipG, m_nSkipB}) > 2)
        return IPC_BAD_PARAMETER;
    for (long y = 0; y < h; ++y) {
        const unsigned char *s = src + y * bytesPerLine;
        unsigned short *d = dst + y * w;
        for (long x = 0; x < w; ++x, s += 3) {
            const long R = s[m_nSkipR], G = s[m_nSkipG], B = s[m_nSkipB];
            const long v = ((R - G) * (R - G) + (G - B) * (G - B) + (B - R) * (B - R)) / 510;
            d[x] = static_cast<unsigned short>(std::min(255L, v));
        }
    }
    return IPC_SUCCESS;
}

void CPDocBase::SetGrayValueThreshold(unsigned long base) {
    m_ulGrayLow = base - 32;  // wraps below 32: then no pixel is in the band
    m_ulGrayHigh = base > 223 ? 255 : base + 32;
}

void CPDocBase::SetGrayValueThresholdBH(int kind, unsigned long base) {
    if (kind == 0 || kind == 1) {
        m_ulGrayLow = kind == 0 ? 0 : base - 35;
        m_ulGrayHigh = base > 220 ? 255 : base + 35;
    } else {
        m_ulGrayHigh = m_ulGrayLow - 1;
        m_ulGrayLow = 0;
    }
}

IPCError CPDocBase::MakeTwoValueData(long w, long h, const unsigned char *grey, long *out) {
    if (!grey || !out) return IPC_BAD_PARAMETER;
    if (w < 1 || h < 1) return IPC_BAD_PARAMETER;
    const unsigned long low = m_ulGrayLow, high = m_ulGrayHigh, wide = m_ulGrayHigh + 25;
    const long edge = std::min(MmToPixel(0.5, m_lResolution), w - 1);
    // The paper's first columns are often darkened by the feed; they are
    // judged against a wider band. Both bands are looked up by grey level.
    long inBand[256], inWide[256];
    for (unsigned long g = 0; g < 256; ++g) {
        inBand[g] = (low <= g && g <= high) ? 0 : 1;
        inWide[g] = (low <= g && g <= wide) ? 0 : 1;
    }
    const long firstNarrow = std::max(0L, edge + 1);
    for (long y = 0; y < h; ++y) {
        const unsigned char *g = grey + y * w;
        long *o = out + y * w;
        for (long x = 0; x < firstNarrow; ++x) o[x] = inWide[g[x]];
        for (long x = firstNarrow; x < w; ++x) o[x] = inBand[g[x]];
    }
    return IPC_SUCCESS;
}

IPCError CPDocBase::MakeTwoValueDataForBH(long w, long h, const unsigned char *grey, long *out) {
    if (!grey || !out) return IPC_BAD_PARAMETER;
    if (w < 1 || h < 1) return IPC_BAD_PARAMETER;
    const long n = w * h;
    for (long i = 0; i < n; ++i) out[i] = (m_ulGrayLow <= grey[i] && grey[i] <= m_ulGrayHigh) ? 1 : 0;
    return IPC_SUCCESS;
}

IPCError CPDocBase::MakeTwoValueRectDataForBH(const MYRECT *rect, long w, long h, const unsigned char *grey, long *out) {
    if (!rect || !grey || !out) return IPC_BAD_PARAMETER;
    if (w < 1 || h < 1) return IPC_BAD_PARAMETER;
    const long y0 = std::max(0L, rect->lTop), y1 = std::min(h, rect->lBottom);
    const long x0 = std::max(0L, rect->lLeft), x1 = std::min(w, rect->lRight);
    for (long y = y0; y < y1; ++y)
        for (long x = x0; x < x1; ++x) {
            const unsigned char g = grey[y * w + x];
            if (m_ulGrayLow <= g && g <= m_ulGrayHigh) out[y * w + x] = 1;
        }
    return IPC_SUCCESS;
}

IPCError CPDocBase::MakeTwoValueDataForBPS(long w, long h, long left, long top, long right, long bottom,
                                           const unsigned char *grey, long *out) {
    if (!grey || !out) return IPC_BAD_PARAMETER;
    if (w < 1 || h < 1) return IPC_BAD_PARAMETER;
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            const unsigned char g = grey[y * w + x];
            const bool inside = y >= top && y <= bottom && x >= left && x <= right;
            out[y * w + x] = inside && !(m_ulGrayLow <= g && g <= m_ulGrayHigh) ? 1 : 0;
        }
    return IPC_SUCCESS;
}

IPCError CPDocBase::CorrectTwoValueDataForCustom(long w, long h, long *image, bool colour, const GRAY_BG_INFO *info) {
    if (!colour) return IPC_SUCCESS;
    if (!image || !info || !m_pImage) return IPC_BAD_PARAMETER;
    // The two-value image is read against the analysis image: it must not be
    // larger than that, and the pixels must lie inside its rows.
    if (w < 1 || h < 1 || w > m_lWidth || h > m_lHeight || !RowFits(w, 3, m_lBytePerLine) ||
        std::max({m_nSkipR, m_nSkipG, m_nSkipB}) > 2)
        return IPC_BAD_PARAMETER;
    const long s = MmToPixel(0.5, m_lResolution);
    // Held in locals: the stores into the image could alias the references.
    const long ref0 = info->lRef0, ref1 = info->lRef1, ref2 = info->lRef2;
    const long r = m_nSkipR, g = m_nSkipG, b = m_nSkipB;
    for (long y = 0; y < h; ++y) {
        const unsigned char *p = m_pImage + y * m_lBytePerLine;
        long *o = image + y * w;
        for (long x = std::max(0L, s); x < w; ++x) {
            if (o[x] != 0) continue;
            const unsigned char *q = p + 3 * x;
            if (std::labs(ref0 - q[r]) >= 60 || std::labs(ref1 - q[g]) >= 60 || std::labs(ref2 - q[b]) >= 60) o[x] = 1;
        }
    }
    return IPC_SUCCESS;
}

namespace {

long FindRoot(long *parent, long l) {
    while (parent[l] != l) {
        parent[l] = parent[parent[l]];
        l = parent[l];
    }
    return l;
}

// Joins two sets under the smaller root, so that every set's root is its
// first label in raster order.
long Join(long *parent, long a, long b) {
    a = FindRoot(parent, a);
    b = FindRoot(parent, b);
    if (a == b) return a;
    if (a < b) {
        parent[b] = a;
        return a;
    }
    parent[a] = b;
    return b;
}

}  // namespace

IPCError CPDocBase::DoAreaLabeling(long w, long h, long *image) {
    if (!image) return IPC_BAD_PARAMETER;
    if (w < 1 || h < 1) return IPC_BAD_PARAMETER;
    // New labels go only to pixels none of whose earlier neighbours is an
    // object pixel, which allows at most one per 2 x 2 block.
    const __int128 slots = static_cast<__int128>(w / 2 + w % 2) * (h / 2 + h % 2) + 2;
    if (slots > (1L << 40)) return IPC_BAD_PARAMETER;
    // A page has far fewer areas than the bound: the table of sets grows as
    // labels are made. Each entry is written when its label is made, so the
    // table needs no zero fill.
    const long nSlots = static_cast<long>(slots);
    long capacity = std::min(nSlots, 4096L);
    long *parent = static_cast<long *>(std::malloc(static_cast<size_t>(capacity) * sizeof(long)));
    if (!parent) return IPC_NO_MEMORY;
    long next = 2;
    // A pixel may carry any label of its set during the first pass: the
    // second maps every label through its set's root. The earlier
    // neighbours of a pixel that are themselves 8-adjacent were joined when
    // the later of them was labelled, so the pixel above stands for all
    // three of its row, and the left and upper-left ones for each other:
    // only the upper-right pixel, with the left or the upper-left one, can
    // bring two sets together.
    for (long y = 0; y < h; ++y) {
        long *row = image + y * w;
        const long *up = y > 0 ? row - w : nullptr;
        for (long x = 0; x < w; ++x) {
            if (row[x] == 0) continue;
            long label;
            const long above = up ? up[x] : 0;
            if (above) {
                label = above;
            } else {
                const long left = x > 0 ? row[x - 1] : 0;
                const long upLeft = (up && x > 0) ? up[x - 1] : 0;
                const long upRight = (up && x + 1 < w) ? up[x + 1] : 0;
                const long side = left ? left : upLeft;
                if (upRight) label = side ? Join(parent, side, upRight) : upRight;
                else label = side;
            }
            if (!label) {
                if (next >= nSlots) {  // cannot happen by the bound above
                    std::free(parent);
                    return IPC_BAD_PARAMETER;
                }
                if (next >= capacity) {
                    const long grown = std::min(nSlots, 2 * capacity);
                    long *bigger = static_cast<long *>(std::realloc(parent, static_cast<size_t>(grown) * sizeof(long)));
                    if (!bigger) {
                        std::free(parent);
                        return IPC_NO_MEMORY;
                    }
                    parent = bigger;
                    capacity = grown;
                }
                label = next;
                parent[next] = next;
                ++next;
            }
            row[x] = label;
        }
    }
    // Every area's number, in label order (written before it is read).
    long *final = static_cast<long *>(std::malloc(static_cast<size_t>(next) * sizeof(long)));
    if (!final) {
        std::free(parent);
        return IPC_NO_MEMORY;
    }
    long areas = 0;
    for (long l = 2; l < next; ++l) {
        const long r = FindRoot(parent, l);
        final[l] = r == l ? 2 + areas++ : final[r];
    }
    void *old = m_pAreaRect;
    FreeWork(old);
    m_pAreaRect = nullptr;
    m_lAreaNum = 0;
    AREA_RECT *rects = static_cast<AREA_RECT *>(AllocWork(areas, sizeof(AREA_RECT)));
    if (!rects) {
        std::free(parent);
        std::free(final);
        return IPC_NO_MEMORY;
    }
    for (long k = 0; k < areas; ++k) rects[k] = AREA_RECT{h, -1, w, -1, 0, 0, 0};
    // The areas' extents are taken a run of one area at a time.
    for (long y = 0; y < h; ++y) {
        long *row = image + y * w;
        long x = 0;
        while (x < w) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            // A run mostly carries one label of the first pass, copied down
            // from the row above; only a different one is looked up.
            const long raw = row[x];
            const long l = final[raw];
            const long start = x;
            row[x++] = l;
            while (x < w && row[x] != 0) {
                if (row[x] != raw && final[row[x]] != l) break;
                row[x++] = l;
            }
            AREA_RECT &a = rects[l - 2];
            a.lTop = std::min(a.lTop, y);
            a.lBottom = std::max(a.lBottom, y);
            a.lLeft = std::min(a.lLeft, start);
            a.lRight = std::max(a.lRight, x - 1);
            a.lCount += x - start;
        }
    }
    std::free(parent);
    std::free(final);
    m_pAreaRect = rects;
    m_lAreaNum = areas;
    return IPC_SUCCESS;
}

IPCError CPDocBase::ResetAreaRect(long w, long h, long *image, long label, long newLabel) {
    if (!image || !m_pAreaRect) return IPC_BAD_PARAMETER;
    if (w < 1 || h < 1 || label < 2 || label - 2 >= m_lAreaNum) return IPC_BAD_PARAMETER;
    if (newLabel > 1 && newLabel - 2 >= m_lAreaNum) return IPC_BAD_PARAMETER;
    AREA_RECT &old = m_pAreaRect[label - 2];
    const long y0 = std::max(0L, old.lTop), y1 = std::min(h - 1, old.lBottom);
    const long x0 = std::max(0L, old.lLeft), x1 = std::min(w - 1, old.lRight);
    long moved = 0;
    for (long y = y0; y <= y1; ++y) {
        long *row = image + y * w;
        for (long x = x0; x <= x1; ++x)
            if (row[x] == label) {
                row[x] = newLabel;
                ++moved;
            }
    }
    if (newLabel > 1 && newLabel != label) {
        AREA_RECT &to = m_pAreaRect[newLabel - 2];
        to.lCount += moved;
        to.lTop = std::min(to.lTop, old.lTop);
        to.lBottom = std::max(to.lBottom, old.lBottom);
        to.lLeft = std::min(to.lLeft, old.lLeft);
        to.lRight = std::max(to.lRight, old.lRight);
    }
    if (newLabel != 1 && newLabel != label) old = AREA_RECT{h, -1, w, -1, old.lWidth, old.lHeight, 0};
    return IPC_SUCCESS;
}

IPCError CPDocBase::RemoveSmallLabelArea(bool) {
    if (!m_pTwoValue) return IPC_BAD_PARAMETER;
    const long s = MmToPixel(2.0, m_lResolution);
    for (long k = 0; k < m_lAreaNum; ++k) {
        AREA_RECT &a = m_pAreaRect[k];
        a.lWidth = a.lRight + 1 - a.lLeft;
        a.lHeight = a.lBottom + 1 - a.lTop;
        if (a.lWidth <= s && a.lHeight <= s) {
            const IPCError e = ResetAreaRect(m_lWidth, m_lHeight, m_pTwoValue, k + 2, 0);
            if (e) return e;
        }
    }
    return IPC_SUCCESS;
}
