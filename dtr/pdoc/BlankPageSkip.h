// BlankPageSkip.h - the blank-page worker: decides whether a scanned page
// holds nothing worth keeping, so that a frontend can skip it.
//
// Entry point: CBlankPageSkip::JudgeBlankPage. Its steps (SetBlankPagePrameter,
// MakeHistgram, SetThreshold, UniteAreaLabel with CorrectAreaLabel and
// CorrectSentences, IsDocumentData) are public under their own names, so
// that each can be checked on its own.
#ifndef KV_DTR_PDOC_BLANKPAGESKIP_H
#define KV_DTR_PDOC_BLANKPAGESKIP_H

#include "PDocBase.h"

class KV_DTR_INTERNAL CBlankPageSkip : public CPDocBase {
public:
    CBlankPageSkip();
    ~CBlankPageSkip() override = default;

    // Writes 1 into *blank for a blank page, 0 otherwise; leaves it alone
    // when a step fails. The model id does not change the judgement.
    IPCError JudgeBlankPage(PREVIEW_DATA *page, unsigned long modelId, bool colour, unsigned short *blank, long level);

    // Inner rectangle: 3.5 mm in from every edge of the analysis image.
    void SetBlankPagePrameter();
    // 256 counts of the grey image's levels.
    IPCError MakeHistgram(long *hist) const;
    // Background band around the histogram's densest five-level window.
    void SetThreshold(const long *hist);
    // Joins every area with its neighbours closer than 5 mm.
    IPCError UniteAreaLabel();
    IPCError CorrectAreaLabel(long label);
    IPCError CorrectSentences(long label);
    // True when the areas' boxes cover the level's share of the page or more.
    bool IsDocumentData(long level) const;

    long m_lLeft;
    long m_lTop;
    long m_lRight;
    long m_lBottom;

private:
    // Merges every label of 2 or more other than `label` found in the
    // inclusive rectangle into it; returns how many were merged, or -1.
    long MergeLabelsIn(long label, long top, long bottom, long left, long right);
};

#endif
