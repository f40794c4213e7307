// FilmTestSupport.h - what the film tests share: the film records of a drawn
// preview, and handing a preview to a recogniser as the driver would.
#ifndef KV_TESTS_FILM_SUPPORT_H
#define KV_TESTS_FILM_SUPPORT_H

#include "CFAR.h"
#include "FilmKit.h"
#include "AnalysisRecords.h"

inline FILM_DATA FilmDataOf(FilmPreview &p, uint16_t areaClass, bool positive) {
    FILM_DATA f{};
    f.lWidth = p.width;
    f.lHeight = p.height;
    f.lBytesPerRow = p.stride;
    f.lResolution = p.dpi;
    f.lRefLength1 = 22;
    f.lRefLength2 = 18;
    f.lRefLength3 = 34;
    f.wPixelLayout = p.order;
    f.wPositiveFlag = positive ? 1 : 0;
    f.wTpuAreaClass = areaClass;
    return f;
}

inline PREVIEW_DATA PreviewOf(FilmPreview &p) {
    PREVIEW_DATA d{};
    d.pImage = p.pixels();
    d.lWidth = p.width;
    d.lHeight = p.height;
    d.lBytesPerLine = p.stride;
    d.lResolution = p.dpi;
    d.wPixelOrder = p.order;
    return d;
}

// The preview as the recogniser's current one, without any analysis.
inline void Attach(CFAR &far, FilmPreview &p, uint16_t areaClass = 2) {
    far.m_FilmData = FilmDataOf(p, areaClass, false);
    far.m_pImage = p.pixels();
}

inline constexpr uint16_t kAllOrders[] = {kOrderRGB, kOrderBGR, kOrderXRGB};

#endif
