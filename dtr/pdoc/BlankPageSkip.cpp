// BlankPageSkip.cpp - blank-page judgement: the background band from the
// grey histogram, marks inside an inner rectangle, areas joined when they
// lie close together (as the words and lines of a text do), and the share
// of the page their boxes cover against the level's threshold.
//
// Entry point: CBlankPageSkip::JudgeBlankPage.

#include "BlankPageSkip.h"

#include <algorithm>

#include "windows.h"

namespace {

// Coverage in percent below which a page is blank, by level.
constexpr double kCoverageThreshold[4] = {1, 1, 4, 7};

template <class T>
void Release(T *&block) {
    if (block) GlobalFree(block);
    block = nullptr;
}

}  // namespace

CBlankPageSkip::CBlankPageSkip() : m_lLeft(0), m_lTop(0), m_lRight(0), m_lBottom(0) {}

IPCError CBlankPageSkip::JudgeBlankPage(PREVIEW_DATA *page, unsigned long, bool colour, unsigned short *blank,
                                        long level) {
    if (!page || !blank) return IPC_BAD_PARAMETER;
    // The threshold table has four rows; the request check admits no other
    // level, but a direct caller must not index past it.
    if (level < 0 || level > 3) return IPC_BAD_PARAMETER;

    IPCError e = SetAnalysisData(page, colour, true);
    if (e) return e;
    SetBlankPagePrameter();

    const long w = m_lWidth, h = m_lHeight;
    Release(m_pGray);
    m_pGray = static_cast<unsigned char *>(AllocWork(w * h, 1));
    if (!m_pGray) return IPC_NO_MEMORY;
    e = MakeGrayData(w, h, m_lBytePerLine, m_pImage, m_pGray, colour);
    if (e) return e;

    void *hist = AllocWork(256, sizeof(long));
    if (!hist) return IPC_NO_MEMORY;
    e = MakeHistgram(static_cast<long *>(hist));
    if (!e) SetThreshold(static_cast<const long *>(hist));
    FreeWork(hist);
    if (e) return e;

    Release(m_pTwoValue);
    m_pTwoValue = static_cast<long *>(AllocWork(w * h, sizeof(long)));
    if (!m_pTwoValue) return IPC_NO_MEMORY;
    e = MakeTwoValueDataForBPS(w, h, m_lLeft, m_lTop, m_lRight, m_lBottom, m_pGray, m_pTwoValue);
    if (e) return e;
    e = DoAreaLabeling(w, h, m_pTwoValue);
    if (e) return e;
    e = RemoveSmallLabelArea(true);
    if (e) return e;
    e = UniteAreaLabel();
    if (e) return e;

    *blank = IsDocumentData(level) ? 0 : 1;
    return IPC_SUCCESS;
}

void CBlankPageSkip::SetBlankPagePrameter() {
    const long m = MmToPixel(3.5, m_lResolution);
    m_lLeft = m > m_lWidth ? 0 : m;
    m_lTop = m > m_lHeight ? 0 : m;
    m_lRight = m_lWidth - m;
    if (m_lRight < 1) m_lRight = m_lWidth;
    m_lBottom = m_lHeight - m;
    if (m_lBottom < 1) m_lBottom = m_lHeight;
    // Inclusive edges: on an image narrower than the band (or with no band
    // at a very low resolution) the edge would be one past the last
    // column or row.
    m_lRight = std::min(m_lRight, m_lWidth - 1);
    m_lBottom = std::min(m_lBottom, m_lHeight - 1);
}

IPCError CBlankPageSkip::MakeHistgram(long *hist) const {
    if (!hist || !m_pGray) return IPC_BAD_PARAMETER;
    std::fill(hist, hist + 256, 0L);
    const long n = m_lWidth * m_lHeight;
    for (long i = 0; i < n; ++i) ++hist[m_pGray[i]];
    return IPC_SUCCESS;
}

void CBlankPageSkip::SetThreshold(const long *hist) {
    long best = 2, bestSum = -1;
    for (long g = 2; g <= 253; ++g) {
        long sum = 0;
        for (long k = g - 2; k <= g + 2; ++k) sum += hist[k];
        if (sum > bestSum) {
            bestSum = sum;
            best = g;
        }
    }
    m_ulGrayLow = static_cast<unsigned long>(std::max(best - 25, 0L));
    m_ulGrayHigh = static_cast<unsigned long>(std::min(best + 24, 255L));
}

long CBlankPageSkip::MergeLabelsIn(long label, long top, long bottom, long left, long right) {
    top = std::max(top, 0L);
    left = std::max(left, 0L);
    bottom = std::min(bottom, m_lHeight - 1);
    right = std::min(right, m_lWidth - 1);
    long merged = 0;
    for (long y = top; y <= bottom; ++y) {
        const long *row = m_pTwoValue + y * m_lWidth;
        for (long x = left; x <= right; ++x) {
            const long other = row[x];
            if (other < 2 || other == label) continue;
            if (ResetAreaRect(m_lWidth, m_lHeight, m_pTwoValue, other, label)) return -1;
            ++merged;
        }
    }
    return merged;
}

IPCError CBlankPageSkip::CorrectAreaLabel(long label) {
    if (!m_pTwoValue || !m_pAreaRect || label < 2 || label - 2 >= m_lAreaNum) return IPC_BAD_PARAMETER;
    const AREA_RECT box = m_pAreaRect[label - 2];
    return MergeLabelsIn(label, box.lTop, box.lBottom, box.lLeft, box.lRight) < 0 ? IPC_BAD_PARAMETER : IPC_SUCCESS;
}

IPCError CBlankPageSkip::CorrectSentences(long label) {
    if (!m_pTwoValue || !m_pAreaRect || label < 2 || label - 2 >= m_lAreaNum) return IPC_BAD_PARAMETER;
    const long e = MmToPixel(5.0, m_lResolution);
    // Every pass that merges empties at least one other area, so there can
    // be no more passes than areas.
    for (long pass = 0; pass <= m_lAreaNum; ++pass) {
        const AREA_RECT &a = m_pAreaRect[label - 2];
        const long merged = MergeLabelsIn(label, a.lTop - e, a.lBottom + e, a.lLeft - e, a.lRight + e);
        if (merged < 0) return IPC_BAD_PARAMETER;
        if (merged == 0) break;
    }
    return IPC_SUCCESS;
}

IPCError CBlankPageSkip::UniteAreaLabel() {
    if (m_lAreaNum > 0 && !m_pAreaRect) return IPC_BAD_PARAMETER;
    for (long k = 0; k < m_lAreaNum; ++k) {
        AREA_RECT &a = m_pAreaRect[k];
        a.lWidth = a.lRight + 1 - a.lLeft;
        a.lHeight = a.lBottom + 1 - a.lTop;
    }
    for (long k = 0; k < m_lAreaNum; ++k) {
        if (m_pAreaRect[k].lCount == 0) continue;  // emptied by an earlier merge
        IPCError e = CorrectAreaLabel(k + 2);
        if (!e) e = CorrectSentences(k + 2);
        if (e) return e;
    }
    return IPC_SUCCESS;
}

bool CBlankPageSkip::IsDocumentData(long level) const {
    const double pageArea = static_cast<double>(m_lWidth) * static_cast<double>(m_lHeight);
    if (pageArea <= 0 || level < 0 || level > 3) return false;
    double covered = 0;
    for (long k = 0; k < m_lAreaNum; ++k) {
        const AREA_RECT &a = m_pAreaRect[k];
        if (a.lCount == 0) continue;
        covered += static_cast<double>(a.lRight + 1 - a.lLeft) * static_cast<double>(a.lBottom + 1 - a.lTop);
    }
    return covered * 100.0 / pageArea >= kCoverageThreshold[level];
}
