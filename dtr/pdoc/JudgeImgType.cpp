// JudgeImgType.cpp - image-type judgement: the page reduced with block
// means (above 150 dpi) or the 3 x 3 smoothing filter, its chroma map and
// histogram, and the share of neutral pixels among the counted ones.
//
// Entry point: CJudgeImgType::DoJudgeImageType.

#include "JudgeImgType.h"

#include <algorithm>

#include "windows.h"

namespace {

// Takes the pointer by reference to null the member itself, or the base destructor would free the
// block again. FreeWork cannot bind to a typed pointer.
template <class T>
void Release(T *&block) {
    if (block) GlobalFree(block);
    block = nullptr;
}

}  // namespace

CJudgeImgType::CJudgeImgType() { SetThresholdForJugdeImgType(); }

void CJudgeImgType::SetThresholdForJugdeImgType() {
    // With one channel apart from two equal ones, a gap of 52 gives 2 * 52 * 52 / 510 = 10, still
    // low chroma, and 53 gives 11. For no chroma the largest such gap is 22.
    m_lLowChroma = 10;
    m_lNoChroma = 1;
    m_lNoiseCount = 2;
    m_dNeutralShare = 0.985;
}

IPCError CJudgeImgType::DoJudgeImageType(PREVIEW_DATA *page, unsigned long, bool, bool *colour) {
    if (!page || !colour) return IPC_BAD_PARAMETER;
    // Values set in the public fields before this call are overwritten here.
    SetThresholdForJugdeImgType();
    // Block means need a radius of at least 1: 200 dpi gives 3 x 3 blocks and 300 dpi 5 x 5, but
    // 100 dpi would give radius 0, which SetAnalysisData3 refuses.
    const IPCError reduced =
        page->lResolution / 50.0 > 3 ? SetAnalysisData3(page, true) : SetAnalysisData2(page, true, 1);
    if (reduced) return reduced;

    Release(m_pChroma);
    // Sized from the reduced image, so the reduction has to come first.
    m_pChroma = static_cast<unsigned short *>(AllocWork(m_lWidth * m_lHeight, sizeof(unsigned short)));
    if (!m_pChroma) return IPC_NO_MEMORY;
    IPCError e = MakeHSVDataS(m_lWidth, m_lHeight, m_lBytePerLine, m_pImage, m_pChroma);
    if (e) return e;

    void *hist = AllocWork(256, sizeof(long));
    if (!hist) return IPC_NO_MEMORY;
    e = MakeHistogramHSV(static_cast<long *>(hist));
    if (!e) AnalysisImageType(static_cast<const long *>(hist), colour);
    FreeWork(hist);
    return e;
}

IPCError CJudgeImgType::MakeHistogramHSV(long *hist) const {
    if (!hist || !m_pChroma) return IPC_BAD_PARAMETER;
    std::fill(hist, hist + 256, 0L);
    const long n = m_lWidth * m_lHeight;
    // The map's values never exceed 255; one that did would count as 255.
    for (long i = 0; i < n; ++i) ++hist[std::min<long>(m_pChroma[i], 255)];
    return IPC_SUCCESS;
}

// A value held by two pixels or fewer is skipped whole. All three totals skip the same values, so
// they can be compared for equality.
long CJudgeImgType::CountUpTo(const long *hist, long highest) const {
    long total = 0;
    for (long v = 0; v <= std::min(highest, 255L); ++v)
        if (hist[v] > m_lNoiseCount) total += hist[v];
    return total;
}

long CJudgeImgType::CalTotalPixel(const long *hist) const { return CountUpTo(hist, 254); }
long CJudgeImgType::JudgeLowChroma(const long *hist) const { return CountUpTo(hist, m_lLowChroma); }
long CJudgeImgType::JudgeNotChroma(const long *hist) const { return CountUpTo(hist, m_lNoChroma); }

void CJudgeImgType::AnalysisImageType(const long *hist, bool *colour) const {
    *colour = false;
    const long total = CalTotalPixel(hist), low = JudgeLowChroma(hist), none = JudgeNotChroma(hist);
    // Colour if nothing was counted or any counted value lies above the low limit. Otherwise the
    // neutral share decides: 9850 of 10000 is exactly 0.985 and still colour, 9851 is grey.
    if (total < 1 || low != total) *colour = true;
    else if (none == total) *colour = false;
    else *colour = !(static_cast<double>(none) / static_cast<double>(total) > m_dNeutralShare);
}
