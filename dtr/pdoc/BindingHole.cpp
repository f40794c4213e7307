// BindingHole.cpp - punched-hole removal: the shade image of the edge band,
// the two-value images of the backing grey and of the shadows, the size,
// fill-ratio and probe tests of a hole, and the painting of each hole with
// the paper's colour (the count-weighted mean of the stronger histogram
// peak of the ring around it) plus a little noise.
//
// Entry point: CBindingHole::BindingHoleMain.

#include "BindingHole.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "AnalysisNumbers.h"
#include "PDocWork.h"
#include "windows.h"

namespace {

// Finds dark, solid, hole-sized spots near the page edges and overwrites them in the caller's
// image. BindingHoleMain runs three threshold passes over one shade image: the first removes
// specks, the second finds candidate areas and the third adds the shadows around them. Each pass
// relies on m_pShade, m_pTwoValue and m_pAreaRect as the previous one left them, so their order is
// fixed. The surviving areas are then judged on the small analysis image, scaled up to page pixels
// and painted one at a time.
constexpr double kPi = 3.14159265359;

// Takes the pointer by reference and nulls it, so a second call on the same member does nothing.
// BindingHoleMain counts on this, releasing both before allocating and on exit.
template <class T>
void Release(T *&block) {
    if (block) GlobalFree(block);
    block = nullptr;
}

// Byte offset of the first of three colour channels within a pixel: type 2 has one byte ahead of
// them, the other types start at once.
long FirstChannelOfType(uint16_t type) { return type == 2 ? 1 : 0; }

unsigned char Clamp255(long v) { return static_cast<unsigned char>(std::clamp(v, 0L, 255L)); }

}  // namespace

CBindingHole::CBindingHole()
    : m_dMinHoleHeight(0), m_dMaxHoleHeight(0), m_dMinHoleWidth(0), m_dMaxHoleWidth(0), m_lMinHoleArea(0),
      m_lMaxHoleArea(0), m_lPeakWidth{0, 0, 0}, m_lPeakWidth2{0, 0, 0}, m_lNoiseWidth(0), m_lPeakWidthGrey2(0),
      m_lWorkWidth(0), m_lWorkHeight(0), m_rcCenter{0, 0, 0, 0}, m_lPageRight(0), m_lPageBottom(0) {}

IPCError CBindingHole::BindingHoleMain(PREVIEW_DATA *page, unsigned long greyBase, bool colour) {
    if (!page) return IPC_BAD_PARAMETER;
    // Has to precede SetBindHolePrameter, which derives its limits from the inherited
    // m_lResolution, m_lWidth and m_lHeight.
    IPCError e = SetAnalysisData(page, colour, true);
    if (e) return e;
    SetBindHolePrameter(page);

    // The shade, label and copy images go on every path out.
    struct Cleanup {
        CBindingHole &self;
        ~Cleanup() {
            Release(self.m_pShade);
            Release(self.m_pTwoValue);
        }
    } cleanup{*this};

    const long w = m_lWorkWidth, h = m_lWorkHeight;
    // The work size is one less than the analysis image in each direction, so an image one pixel
    // wide or high ends here.
    if (w < 1 || h < 1) return IPC_BAD_PARAMETER;
    Release(m_pShade);
    m_pShade = static_cast<unsigned char *>(AllocWork(w * h, 1));
    if (!m_pShade) return IPC_NO_MEMORY;
    e = MakeShadeData(w, h, m_rcCenter.lLeft, m_rcCenter.lTop, m_rcCenter.lRight, m_rcCenter.lBottom, m_lBytePerLine,
                      m_pImage, m_pShade, colour);
    if (e) return e;

    Release(m_pTwoValue);
    m_pTwoValue = static_cast<long *>(AllocWork(w * h, sizeof(long)));
    if (!m_pTwoValue) return IPC_NO_MEMORY;

    // First pass: its labelled areas serve only to find specks, which are erased from the shade
    // image before the later thresholds read it.
    SetGrayValueThresholdBH(0, greyBase);
    e = MakeTwoValueDataForBH(w, h, m_pShade, m_pTwoValue);
    if (!e) e = DoAreaLabeling(w, h, m_pTwoValue);
    if (e) return e;
    RemoveNoiseFromShadeData();

    SetGrayValueThresholdBH(1, greyBase);
    e = MakeTwoValueDataForBH(w, h, m_pShade, m_pTwoValue);
    if (e) return e;
    // Labelling replaces the two-value pixels with area labels in place. The unlabelled state is
    // saved here because AddShade needs both the area list from this labelling and the plain image
    // from before it.
    WorkBlock copy(AllocWork(w * h, sizeof(long)));
    if (!copy.p) return IPC_NO_MEMORY;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(long);
    std::memcpy(copy.p, m_pTwoValue, bytes);
    e = DoAreaLabeling(w, h, m_pTwoValue);
    if (e) return e;

    SetGrayValueThresholdBH(2, greyBase);
    std::memcpy(m_pTwoValue, copy.p, bytes);
    e = AddShade();
    // The added shadows change the shape of the areas and may join them, so the boxes and counts
    // are built anew before the size test.
    if (!e) e = DoAreaLabeling(w, h, m_pTwoValue);
    if (!e) e = RemoveNoise();
    if (e) return e;

    WorkBlock flags(AllocWork(m_lAreaNum, 1));
    if (!flags.p) return IPC_NO_MEMORY;
    JudgeBindHole(static_cast<unsigned char *>(flags.p));
    return RemoveFromImage(page, colour, static_cast<const unsigned char *>(flags.p));
}

// Lower limits are cut down and upper limits rounded, which keeps the accepted range wide. At 50
// dpi the height runs from 9 (9.84 cut) to 16 (15.75 rounded) and the width from 5 (5.91 cut) to
// 16 (16.14 rounded).
void CBindingHole::SetBindHolePrameter(const PREVIEW_DATA *page) {
    const double d = static_cast<double>(m_lResolution);
    m_dMinHoleHeight = std::trunc(5.0 * d / 25.4);
    m_dMaxHoleHeight = std::trunc(8.0 * d / 25.4 + 0.5);
    m_dMinHoleWidth = std::trunc(3.0 * d / 25.4);
    m_dMaxHoleWidth = std::trunc(8.2 * d / 25.4 + 0.5);
    const double r1 = std::trunc(2.5 * d / 25.4 + 0.5);
    const double r2 = std::trunc(4.6 * d / 25.4 + 0.5);
    // Three quarters of a disc's area, for radii of 2.5 and 4.6 mm. At 50 dpi the radii are 5 and
    // 9 pixels, giving limits of 59 and 191 pixels.
    m_lMinHoleArea = TruncL((r1 * kPi * r1 + 0.5) * 0.75);
    m_lMaxHoleArea = TruncL((kPi * r2 * r2 + 0.5) * 0.75);
    m_lWorkWidth = m_lWidth - 1;
    m_lWorkHeight = m_lHeight - 1;
    const long m = MmToPixel(20.0, m_lResolution);
    m_rcCenter = BH_RECT{m, m, m_lWorkWidth - m, m_lWorkHeight - m};
    m_lPageRight = page->lWidth - 1;
    m_lPageBottom = page->lHeight - 1;
}

void CBindingHole::RemoveNoiseFromShadeData() {
    if (!m_pShade || !m_pAreaRect) return;
    const long w = m_lWorkWidth, h = m_lWorkHeight;
    for (long k = 0; k < m_lAreaNum; ++k) {
        const AREA_RECT &a = m_pAreaRect[k];
        if (a.lCount == 0) continue;
        // The ends are inclusive, hence the + 1: rows 10 to 13 make a height of 4 and still count
        // as a speck, rows 10 to 14 do not. One side over 4 is enough to spare the area.
        if (a.lBottom + 1 - a.lTop > 4 || a.lRight + 1 - a.lLeft > 4) continue;
        const long y0 = std::max(a.lTop, 0L), y1 = std::min(a.lBottom, h - 1);
        const long x0 = std::max(a.lLeft, 0L), x1 = std::min(a.lRight, w - 1);
        for (long y = y0; y <= y1; ++y)
            for (long x = x0; x <= x1; ++x) m_pShade[y * w + x] = 255;
    }
}

IPCError CBindingHole::AddShade() {
    if (!m_pShade || !m_pTwoValue) return IPC_BAD_PARAMETER;
    // Half the largest hole on each side lets a box that covers only part of a hole reach the rest
    // of it; at 50 dpi that is 8 pixels.
    const long halfH = TruncL(m_dMaxHoleHeight / 2), halfW = TruncL(m_dMaxHoleWidth / 2);
    for (long k = 0; k < m_lAreaNum; ++k) {
        const AREA_RECT &a = m_pAreaRect[k];
        const long count = a.lCount, height = a.lBottom + 1 - a.lTop, width = a.lRight + 1 - a.lLeft;
        // One matching measure is enough, because an area may be just a fragment of a hole at this
        // stage. RemoveNoise later demands all the limits together.
        const bool candidate = (count > 1 && count < m_lMaxHoleArea) || (height >= 2 && height < m_dMaxHoleHeight) ||
                               (width >= 2 && width < m_dMaxHoleWidth);
        if (!candidate) continue;
        MYRECT grown;
        grown.lTop = std::max(a.lTop - halfH, 0L);
        grown.lBottom = std::min(a.lBottom + halfH, m_lWorkHeight);
        grown.lLeft = std::max(a.lLeft - halfW, 0L);
        grown.lRight = std::min(a.lRight + halfW, m_lWorkWidth);
        const IPCError e = MakeTwoValueRectDataForBH(&grown, m_lWorkWidth, m_lWorkHeight, m_pShade, m_pTwoValue);
        if (e) return e;
    }
    return IPC_SUCCESS;
}

IPCError CBindingHole::RemoveNoise() {
    for (long k = 0; k < m_lAreaNum; ++k) {
        AREA_RECT &a = m_pAreaRect[k];
        // GetCenter places its probes from these two fields, so RemoveNoise must run before
        // JudgeBindHole.
        a.lWidth = a.lRight + 1 - a.lLeft;
        a.lHeight = a.lBottom + 1 - a.lTop;
        const bool keep = a.lCount >= m_lMinHoleArea && a.lCount <= m_lMaxHoleArea && a.lHeight >= m_dMinHoleHeight &&
                          a.lHeight <= m_dMaxHoleHeight && a.lWidth >= m_dMinHoleWidth && a.lWidth <= m_dMaxHoleWidth;
        if (keep) continue;
        if (a.lCount) {
            // Area k carries label k + 2 in the two-value image. Erasing its pixels stops it from
            // counting as labelled when GetBorder and GetCount scan a neighbouring area's box.
            const IPCError e = ResetAreaRect(m_lWorkWidth, m_lWorkHeight, m_pTwoValue, k + 2, 0);
            if (e) return e;
        }
        // The record is zeroed, not removed, so that index k still matches its label and its flag.
        // Later steps skip it by its zero count.
        a = AREA_RECT{0, 0, 0, 0, 0, 0, 0};
    }
    return IPC_SUCCESS;
}

void CBindingHole::JudgeBindHole(unsigned char *flags) const {
    for (long k = 0; k < m_lAreaNum; ++k) {
        const AREA_RECT &a = m_pAreaRect[k];
        // A full disc fills about 0.79 of its bounding box, so 0.5 leaves room for ragged edges
        // while turning away thin or diagonal marks.
        flags[k] = (a.lCount > 0 && PercentageOfArea(a) >= 0.5 && IsHoleCandidacy(a)) ? 1 : 0;
    }
}

double CBindingHole::PercentageOfArea(const AREA_RECT &a) {
    const double box = static_cast<double>(a.lRight + 1 - a.lLeft) * static_cast<double>(a.lBottom + 1 - a.lTop);
    return box > 0 ? static_cast<double>(a.lCount) / box : 0.0;
}

// Spreads the probes by integer thirds and sixths of the box. For a 12 x 12 box at the origin they
// are (4,4), (8,6), (6,8), (10,10) and, by default, the centre (6,6).
void CBindingHole::GetCenter(int probe, const AREA_RECT &r, POINT32 &p) {
    const long w = r.lWidth, h = r.lHeight, a = w / 3, c = h / 3;
    switch (probe) {
    case 0: p = POINT32{r.lLeft + a, r.lTop + c}; break;
    case 1: p = POINT32{r.lLeft + 2 * a, r.lTop + c + c / 2}; break;
    case 2: p = POINT32{r.lLeft + a + a / 2, r.lTop + 2 * c}; break;
    case 3: p = POINT32{r.lLeft + 2 * a + a / 2, r.lTop + 2 * c + c / 2}; break;
    default: p = POINT32{r.lLeft + w / 2, r.lTop + h / 2}; break;
    }
}

// Any non-zero value counts, whichever area it belongs to. The -1 in first marks that nothing has
// been found yet, as position 0 is a valid hit.
bool CBindingHole::GetBorder(bool byRow, long line, long from, long to, long &first, long &last) const {
    const long lines = byRow ? m_lWorkHeight : m_lWorkWidth, length = byRow ? m_lWorkWidth : m_lWorkHeight;
    if (!m_pTwoValue || line < 0 || line >= lines) return false;
    from = std::max(from, 0L);
    to = std::min(to, length - 1);
    first = last = -1;
    for (long i = from; i <= to; ++i) {
        const long v = byRow ? m_pTwoValue[line * m_lWorkWidth + i] : m_pTwoValue[i * m_lWorkWidth + line];
        if (v == 0) continue;
        if (first < 0) first = i;
        last = i;
    }
    return first >= 0;
}

// An invalid line gives 0, the same as a line without gaps. IsHole avoids the confusion by calling
// GetBorder first, which rejects such a line.
long CBindingHole::GetCount(bool byRow, long line, long first, long last) const {
    const long lines = byRow ? m_lWorkHeight : m_lWorkWidth, length = byRow ? m_lWorkWidth : m_lWorkHeight;
    if (!m_pTwoValue || line < 0 || line >= lines) return 0;
    first = std::max(first, 0L);
    last = std::min(last, length - 1);
    long zeros = 0;
    for (long i = first; i <= last; ++i) {
        const long v = byRow ? m_pTwoValue[line * m_lWorkWidth + i] : m_pTwoValue[i * m_lWorkWidth + line];
        if (v == 0) ++zeros;
    }
    return zeros;
}

// Requires one unbroken run along the row and one along the column through the probe. A row
// reading 0 7 7 0 7 has its ends at 1 and 4 with one zero between them, so it fails; this turns
// away rings and letter shapes.
bool CBindingHole::IsHole(const POINT32 &p, const AREA_RECT &r) const {
    long first, last;
    if (!GetBorder(true, p.lY, r.lLeft, r.lRight, first, last) || GetCount(true, p.lY, first, last) != 0) return false;
    if (!GetBorder(false, p.lX, r.lTop, r.lBottom, first, last) || GetCount(false, p.lX, first, last) != 0)
        return false;
    return true;
}

bool CBindingHole::IsHoleCandidacy(const AREA_RECT &r) const {
    if (r.lTop < 0 || r.lBottom < 0 || r.lLeft < 0 || r.lRight < 0) return false;
    static const int kOrder[5] = {4, 0, 1, 2, 3};
    for (int probe : kOrder) {
        POINT32 p;
        GetCenter(probe, r, p);
        if (!IsHole(p, r)) return false;
    }
    return true;
}

// Ends are clamped to the last valid pixel. For a hole near the page edge both rectangles may stop
// at the same border, and the ring then has no pixels on that side.
void CBindingHole::SetRectArea(const MYRECT &hole, long pageDpi, MYRECT &r1, MYRECT &r3) const {
    const long g1 = MmToPixel(2.0, pageDpi), g3 = MmToPixel(4.0, pageDpi);
    auto grow = [this](const MYRECT &r, long g) {
        MYRECT o;
        o.lTop = std::clamp(r.lTop - g, 0L, m_lPageBottom);
        o.lBottom = std::clamp(r.lBottom + g, 0L, m_lPageBottom);
        o.lLeft = std::clamp(r.lLeft - g, 0L, m_lPageRight);
        o.lRight = std::clamp(r.lRight + g, 0L, m_lPageRight);
        return o;
    };
    r1 = grow(hole, g1);
    r3 = grow(hole, g3);
}

long CBindingHole::JudgmentHistgram(const long *hist, long &from, long &to, long &sum) {
    // The pair 255, 0 is an empty range and so can stand for no exclusion.
    const bool excluded = !(from == 255 && to == 0);
    long p = -1;
    for (long g = 0; g < 256; ++g) {
        if (excluded && g >= from && g <= to) continue;
        // The strict comparison keeps the lowest level when several share the highest count.
        if (hist[g] > 0 && (p < 0 || hist[g] > hist[p])) p = g;
    }
    sum = 0;
    if (p < 0) return 0;
    long lo = 0, hi = 255;
    // Confines the walk to the side of the excluded range where the peak lies, so that no level is
    // counted in both peaks.
    if (excluded) {
        if (from > p) hi = from - 1;
        else lo = to + 1;
    }
    // The range extends while neighbours hold at least a tenth of the peak. With 200 at the peak
    // the bound is 20; if levels 238 to 243 reach it, the width is 6 and the returned half-width
    // 3.
    const long t = TruncL(0.1 * hist[p]);
    sum = hist[p];
    long right = p, left = p;
    while (right + 1 <= hi && hist[right + 1] >= t) sum += hist[++right];
    while (left - 1 >= lo && hist[left - 1] >= t) sum += hist[--left];
    from = left;
    to = right;
    const long n = right - left + 1;
    return (n + 1) / 2;
}

void CBindingHole::ChoosePeak(const long *hist, long &fill, long &halfWidth, long &secondHalfWidth) const {
    long from1 = 255, to1 = 0, sum1 = 0;
    const long hw1 = JudgmentHistgram(hist, from1, to1, sum1);
    // Starting from the first peak's range excludes it from the second search. If the first search
    // found nothing, the pair is still 255, 0 and the second finds nothing either.
    long from2 = from1, to2 = to1, sum2 = 0;
    const long hw2 = JudgmentHistgram(hist, from2, to2, sum2);
    // Compares whole ranges, not heights: a single level with 300 pixels loses to a lower peak
    // spread over ten levels of 200.
    const bool second = sum2 > sum1;
    const long from = second ? from2 : from1, to = second ? to2 : to1;
    halfWidth = second ? hw2 : hw1;
    secondHalfWidth = hw2;
    double weighted = 0, counts = 0;
    for (long g = std::max(from, 0L); g <= std::min(to, 255L); ++g) {
        weighted += static_cast<double>(g) * hist[g];
        counts += hist[g];
    }
    fill = counts > 0 ? std::min(TruncL(weighted / counts), 255L) : 0;
}

IPCError CBindingHole::RingHistograms(const PREVIEW_DATA *page, const MYRECT &r1, const MYRECT &r3, int channels,
                                      long *hists, long &pixels) const {
    std::memset(hists, 0, sizeof(long) * 256 * channels);
    pixels = 0;
    const long bpp = BytesPerPixelOfType(page->wPixelOrder), first = FirstChannelOfType(page->wPixelOrder);
    // Three channels cannot be read from one-byte pixels; going on would count the bytes of
    // neighbouring pixels.
    if (channels == 3 && bpp == 1) return IPC_BAD_PARAMETER;
    const unsigned char *base = static_cast<const unsigned char *>(page->pImage);
    // The sample rectangle is end-exclusive; it is already inside the page.
    for (long y = std::max(r3.lTop, 0L); y < std::min(r3.lBottom, m_lPageBottom + 1); ++y) {
        const unsigned char *row = base + y * page->lBytesPerLine;
        const bool rowInFill = y >= r1.lTop && y <= r1.lBottom;
        for (long x = std::max(r3.lLeft, 0L); x < std::min(r3.lRight, m_lPageRight + 1); ++x) {
            // The fill rectangle includes its end pixels, so the hole and its 2 mm surround stay
            // out of the sample.
            if (rowInFill && x >= r1.lLeft && x <= r1.lRight) continue;
            const unsigned char *px = row + x * bpp + (channels == 3 ? first : 0);
            for (int c = 0; c < channels; ++c) ++hists[256 * c + px[c]];
            ++pixels;
        }
    }
    return IPC_SUCCESS;
}

IPCError CBindingHole::GetDesideRemovalColor(const PREVIEW_DATA *page, const MYRECT &r1, const MYRECT &r3, long &fill,
                                             bool &sampled) {
    WorkBlock hist(AllocWork(256, sizeof(long)));
    if (!hist.p) return IPC_NO_MEMORY;
    long pixels = 0;
    const IPCError e = RingHistograms(page, r1, r3, 1, static_cast<long *>(hist.p), pixels);
    if (e) return e;
    sampled = pixels > 0;
    ChoosePeak(static_cast<const long *>(hist.p), fill, m_lPeakWidth[0], m_lPeakWidthGrey2);
    // MakeRandomNumber reads this member, so the colour choice must come before Remove1Hole for
    // every hole.
    m_lNoiseWidth = m_lPeakWidth[0];
    return IPC_SUCCESS;
}

IPCError CBindingHole::GetDesideRemovalColor(const PREVIEW_DATA *page, const MYRECT &r1, const MYRECT &r3,
                                             long fill[3], bool &sampled) {
    WorkBlock hist(AllocWork(3 * 256, sizeof(long)));
    if (!hist.p) return IPC_NO_MEMORY;
    long pixels = 0;
    const IPCError e = RingHistograms(page, r1, r3, 3, static_cast<long *>(hist.p), pixels);
    if (e) return e;
    sampled = pixels > 0;
    m_lNoiseWidth = 0;
    for (int c = 0; c < 3; ++c) {
        ChoosePeak(static_cast<const long *>(hist.p) + 256 * c, fill[c], m_lPeakWidth[c], m_lPeakWidth2[c]);
        // The widest channel sets the range of the random number; Remove1Hole scales it down for
        // the others.
        m_lNoiseWidth = std::max(m_lNoiseWidth, m_lPeakWidth[c]);
    }
    return IPC_SUCCESS;
}

long CBindingHole::MakeRandomNumber() const {
    // A zero half-width (no sample) would divide by zero; such a patch gets
    // no noise.
    if (m_lNoiseWidth <= 0) return 0;
    // The size is at most one less than the width: a width of 3 gives values from -2 to 2.
    const long r = std::rand() % m_lNoiseWidth;
    return (std::rand() % 2) ? r : -r;
}

void CBindingHole::Remove1Hole(PREVIEW_DATA *page, const MYRECT &r1, long fill) {
    unsigned char *base = static_cast<unsigned char *>(page->pImage);
    const long bpp = BytesPerPixelOfType(page->wPixelOrder);
    for (long y = std::max(r1.lTop, 0L); y <= std::min(r1.lBottom, m_lPageBottom); ++y) {
        unsigned char *row = base + y * page->lBytesPerLine;
        for (long x = std::max(r1.lLeft, 0L); x <= std::min(r1.lRight, m_lPageRight); ++x)
            row[x * bpp] = Clamp255(fill + MakeRandomNumber());
    }
}

void CBindingHole::Remove1Hole(PREVIEW_DATA *page, const MYRECT &r1, const long fill[3]) {
    unsigned char *base = static_cast<unsigned char *>(page->pImage);
    const long bpp = BytesPerPixelOfType(page->wPixelOrder), first = FirstChannelOfType(page->wPixelOrder);
    if (bpp == 1) return;
    for (long y = std::max(r1.lTop, 0L); y <= std::min(r1.lBottom, m_lPageBottom); ++y) {
        unsigned char *row = base + y * page->lBytesPerLine;
        for (long x = std::max(r1.lLeft, 0L); x <= std::min(r1.lRight, m_lPageRight); ++x) {
            // One number is drawn per pixel and shared by its channels, so the noise varies
            // brightness more than hue. With n = 3 and a widest width of 4, a channel of width 2
            // gets 2 * 3 / 4 = 1.
            const long n = MakeRandomNumber();
            unsigned char *px = row + x * bpp + first;
            for (int c = 0; c < 3; ++c) {
                const long noise = m_lNoiseWidth > 0 ? m_lPeakWidth[c] * n / m_lNoiseWidth : 0;
                px[c] = Clamp255(fill[c] + noise);
            }
        }
    }
}

IPCError CBindingHole::RemoveFromImage(PREVIEW_DATA *page, bool colour, const unsigned char *flags) {
    if (!page || !page->pImage || !flags) return IPC_BAD_PARAMETER;
    // Below 50 dpi the analysis image is the page itself: its boxes are
    // page pixels already.
    const double f = m_dScale > 1 ? m_dScale : 1.0;
    for (long k = 0; k < m_lAreaNum; ++k) {
        const AREA_RECT &a = m_pAreaRect[k];
        if (a.lCount == 0 || !flags[k]) continue;
        MYRECT hole;
        hole.lTop = TruncL(a.lTop * f);
        // Scales the end past the last row and steps back one, to cover every page row of that
        // analysis row. With f = 4, rows 10 to 19 become 40 to 79.
        hole.lBottom = TruncL((a.lBottom + 1) * f - 1);
        hole.lLeft = TruncL(a.lLeft * f);
        hole.lRight = TruncL((a.lRight + 1) * f - 1);
        MYRECT r1, r3;
        // The box is in page pixels by now, so the margins use the page's resolution and not the
        // analysis one.
        SetRectArea(hole, page->lResolution, r1, r3);
        bool sampled = false;
        if (colour) {
            long fill[3] = {0, 0, 0};
            const IPCError e = GetDesideRemovalColor(page, r1, r3, fill, sampled);
            // An error ends the loop at once; holes painted before it stay painted.
            if (e) return e;
            // Without a single paper pixel around it there is no colour to
            // paint with; the hole stays rather than turning black.
            if (sampled) Remove1Hole(page, r1, fill);
        } else {
            long fill = 0;
            const IPCError e = GetDesideRemovalColor(page, r1, r3, fill, sampled);
            if (e) return e;
            if (sampled) Remove1Hole(page, r1, fill);
        }
    }
    return IPC_SUCCESS;
}
