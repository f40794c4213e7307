// CImgDetect.cpp - the first-generation reflective detector: the stages it
// shares with later generations, instantiated for it, and its own page
// analysis driver.
//
// Entry points: CImgDetect::GetImageType, CImgDetect::AnalysisImageType,
// and every shared operation of Reflective.h on a CImgDetect.

#include "Reflective.h"

#include "AreaLabels.inl"
#include "AutoLocation.inl"
#include "GreyImages.inl"
#include "ImgDetectSetup.inl"
#include "SkewRectangles.inl"

template class CImgDetectBase<CImgDetect>;

IPCError CImgDetect::GetImageType(IMGTYPE_DATA *t) {
    if (!t) return IPC_BAD_PARAMETER;
    m_lTextCount = m_lPhotoCount = m_lDrawCount = m_lSparseCount = 0;
    m_bEdgeDetect = 1;
    if (IPCError e = TransGrayData()) return e;
    if (IPCError e = SetAutoThreshold()) return e;
    const bool global = m_nThreshFlag == 1 || m_lModel == 84 || CScanner::Upper415Version(m_lModel);
    if (IPCError e = global ? TransTwoValueData(nullptr, 1, 0) : TransTwoValueDataByBlock()) return e;
    if (IPCError e = TransHSVData()) return e;
    if (IPCError e = DoAreaLabeling()) return e;
    if (IPCError e = AnalysisAreaType()) return e;
    if (IPCError e = AnalysisImageType(&t->sPageType)) return e;
    t->sIndex = t->sPageType == 1 ? static_cast<short>(m_lPhotoCount) : 0;
    return IPC_SUCCESS;
}

// NOT BUILT YET: the page type and the photo refinement. Until they exist
// the page analysis ends here with IPC_FAILED, after the areas are typed.
IPCError CImgDetect::AnalysisImageType(short *) {
    return IPC_FAILED;
}
