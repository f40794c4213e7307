// JudgeImgType.h - the image-type worker: decides whether a colour scan of
// a page holds colour or could be kept as grey, from the chroma of a
// reduced, smoothed copy of the page.
//
// Entry point: CJudgeImgType::DoJudgeImageType. Its steps
// (SetThresholdForJugdeImgType, MakeHistogramHSV, CalTotalPixel,
// JudgeLowChroma, JudgeNotChroma, AnalysisImageType) are public under their
// own names, so that each can be checked on its own.
#ifndef KV_DTR_PDOC_JUDGEIMGTYPE_H
#define KV_DTR_PDOC_JUDGEIMGTYPE_H

#include "PDocBase.h"

class KV_DTR_INTERNAL CJudgeImgType : public CPDocBase {
public:
    CJudgeImgType();
    ~CJudgeImgType() override = default;

    // *colour becomes true for a colour page. The model id and the mono
    // mode do not change the judgement.
    IPCError DoJudgeImageType(PREVIEW_DATA *page, unsigned long modelId, bool monoMode, bool *colour);

    void SetThresholdForJugdeImgType();
    // 256 counts of the chroma map's values.
    IPCError MakeHistogramHSV(long *hist) const;
    // Pixels of the chroma values 0 to `highest` whose count is above the
    // noise count (CalTotalPixel: 0 to 254).
    long CalTotalPixel(const long *hist) const;
    long JudgeLowChroma(const long *hist) const;
    long JudgeNotChroma(const long *hist) const;
    void AnalysisImageType(const long *hist, bool *colour) const;

    long m_lLowChroma;
    long m_lNoChroma;
    long m_lNoiseCount;
    double m_dNeutralShare;

private:
    long CountUpTo(const long *hist, long highest) const;
};

#endif
