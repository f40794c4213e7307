// CImgDetect2.cpp - the second-generation reflective detector: the stages it
// shares with the first generation, instantiated for it; its binarisation
// with one threshold per pixel; its page type; and the location of the
// document on a page that is not a photo page.
//
// Entry points: CImgDetect2::GetImageType2, AnalysisImageType2,
// AnalysisImageArea, AnalysisDocArea, TransTwoValueData2, SetAreaThreshold,
// GetThreshold, SetEraseInfo, BinariseWholePreview, LowSatColour, and every
// shared operation of Reflective.h on a CImgDetect2.

#include "CImgDetect2.h"

#include <cstdlib>
#include <cstring>

#include "AreaLabels.inl"
#include "AutoLocation.inl"
#include "ColourType.inl"
#include "GreyImages.inl"
#include "ImgDetectSetup.inl"
#include "ModelValues.h"
#include "PhotoOutline.inl"
#include "SkewRectangles.inl"

// Classifies a preview and locates the document on it, in two steps that share the detector's
// images, counters and location table. GetImageType2 runs first: it builds the grey, threshold,
// binary and colour images in turn, labels the areas and reduces their counts to one page type.
// AnalysisImageArea then takes that type and either starts the photo search or fills location 0
// with the document. The binarisation computes the zone limits once per image and asks
// GetThreshold for a value at every pixel.
template class CImgDetectBase<CImgDetect2>;

// Each stage reads what an earlier one left in the members, so the order is fixed, and the first
// error ends the run with the page type unwritten. The counters are cleared first because the page
// type is decided from them.
IPCError CImgDetect2::GetImageType2(IMGTYPE_DATA *t) {
    if (!t) return IPC_BAD_PARAMETER;
    m_lTextCount = m_lPhotoCount = m_lDrawCount = m_lSparseCount = 0;
    m_bEdgeDetect = 1;
    if (IPCError e = TransGrayData()) return e;
    if (IPCError e = SetAutoThreshold()) return e;
    if (IPCError e = BinariseWholePreview()) return e;
    if (IPCError e = TransHSVData()) return e;
    if (IPCError e = DoAreaLabeling()) return e;
    if (IPCError e = AnalysisAreaType()) return e;
    return AnalysisImageType2(&t->sPageType);
}

IPCError CImgDetect2::BinariseWholePreview() {
    if (IPCError e = AllocLongImage(m_plabData)) return e;
    // The null window selects the whole-preview zone limits, and mode 0 selects the threshold per
    // pixel. The result goes into the label image, which the labelling then works on.
    return TransTwoValueData2(m_pbyGray, m_plabData, nullptr, 1, 0);
}

IPCError CImgDetect2::AnalysisImageType2(short *pageType) {
    const long T = m_lTextCount, P = m_lPhotoCount, Dr = m_lDrawCount, S = m_lSparseCount;
    // An empty page is reported before the output pointer is looked at, so a null pointer gives
    // IPC_NOT_FOUND here and not IPC_BAD_PARAMETER.
    if (T == 0 && P == 0 && Dr == 0 && S == 0) return IPC_NOT_FOUND;
    if (!pageType) return IPC_BAD_PARAMETER;
    short type = 0;
    // A type is given only when a single kind of area is present; a mixture stays 0 unless the
    // photo share below raises it to 1.
    if (P > 0 && T == 0 && Dr == 0 && S == 0)
        type = 1;
    else if (S > 0 && T == 0 && P == 0 && Dr == 0)
        type = 2;
    else if (T > 0 && P == 0 && Dr == 0 && S == 0)
        type = 3;
    // The share is a whole percentage, rounded down, and must exceed the limit: 455 photo pixels
    // of 1000 give 45, which does not pass a limit of 45. It overrides the types chosen above.
    const long all = m_lTextPixels + m_lPhotoPixels + m_lDrawPixels + m_lSparsePixels;
    // Areas without pixels leave no share to compare.
    if (all > 0 && m_lPhotoPixels * 100 / all > m_lPhotoPercent) type = 1;
    *pageType = type;
    return IPC_SUCCESS;
}

// On an error the count is left as the caller had it. A page that is not type 1 reports 0 photos,
// its document being in location 0.
IPCError CImgDetect2::AnalysisImageArea(short pageType, short *count) {
    if (!count) return IPC_BAD_PARAMETER;
    if (pageType == 1) {
        if (IPCError e = AnalysisPhotoArea()) return e;
        // The count is a 16-bit word of the caller's record.
        *count = static_cast<short>(m_lPhotoCount > 32767 ? 32767 : m_lPhotoCount);
        return IPC_SUCCESS;
    }
    if (IPCError e = AnalysisDocArea(pageType)) return e;
    *count = 0;
    return IPC_SUCCESS;
}

IPCError CImgDetect2::AnalysisDocArea(short pageType) {
    // The result table is made by the page-type step; without it there is
    // no element 0 to fill.
    if (!m_pLocation || m_lLocationNum < 1) return IPC_FAILED;
    const long w = ImageWidth(), h = ImageHeight();
    // The order is top, bottom, left, right, with both ends inclusive, so the search starts from
    // the whole preview.
    MYRECT r{0, h - 1, 0, w - 1};
    m_pLocation[0].lLabel = 0;
    IPCError e;
    if (pageType == 3) {
        e = FindSkewAngleText(&m_pLocation[0], r);
    } else {
        // The automatic location receives the rectangle by pointer, and the same rectangle is then
        // recorded in element 0 with angle 0.0. A text page takes the other branch, where the skew
        // is measured.
        e = DoAutoLocation(&r);
        if (e == IPC_SUCCESS) e = SetSkewAreaInformation(&m_pLocation[0], r, 0, 0.0);
    }
    if (e != IPC_SUCCESS) return e;
    const LOCATION_DATA &doc = m_pLocation[0];
    // A step can succeed and still leave an empty rectangle; both the upright box and the skewed
    // rectangle need a positive size to count as found.
    return doc.lWidth > 0 && doc.lHeight > 0 && doc.lRectWidth > 0 && doc.lRectHeight > 0 ? IPC_SUCCESS
                                                                                          : IPC_NOT_FOUND;
}

// Turns the zone widths into limits that GetThreshold compares rows and columns with: below
// elements 0 and 1, or at and beyond elements 2 and 3, a pixel is in a border zone.
void CImgDetect2::SetAreaThreshold(DPOSITION *window, long orientation, long *inner, long *outer) const {
    using kvrefl::TruncLong;
    const long w = ImageWidth(), h = ImageHeight();
    const double tz = m_TipZone[0].dWidth, bz = m_TipZone[1].dWidth, lz = m_TipZone[2].dWidth,
                 rz = m_TipZone[3].dWidth;
    if (!window) {
        inner[0] = TruncLong(lz);
        inner[1] = TruncLong(tz);
        inner[2] = w - TruncLong(rz);
        inner[3] = h - TruncLong(bz);
        outer[0] = TruncLong(m_TipZoneOut[2].dWidth);
        outer[1] = TruncLong(m_TipZoneOut[0].dWidth);
        outer[2] = w - TruncLong(m_TipZoneOut[3].dWidth);
        outer[3] = h - TruncLong(m_TipZoneOut[1].dWidth);
        return;
    }
    // Rows and columns in the window's own coordinates.
    const double R = static_cast<double>(m_DetectData.lResolution), H = static_cast<double>(h);
    const DPOSITION &W = *window;
    auto sides = [&](long *rect, double left, double top, double right, double bottom) {
        // Zone widths are pixels, window positions are multiplied by the resolution. At 300 with a
        // left zone of 30 and a window starting at 0.05, the limit is 30 - 15 = 15; a window
        // starting farther in gives a negative limit, and no column is in the zone.
        rect[0] = TruncLong(left - R * W.dLeft);
        rect[2] = TruncLong(R * W.dRight - right - R * W.dLeft);
        if (orientation == 1) {
            rect[1] = TruncLong(top - R * W.dTop);
            rect[3] = TruncLong(R * W.dBottom - bottom - R * W.dTop);
        } else {
            rect[1] = TruncLong(R * (W.dTop - W.dBottom) + H + top);
            rect[3] = TruncLong(R * W.dTop + H - bottom);
        }
    };
    sides(inner, lz, tz, rz, bz);
    TIP_SET band{};
    if (ModelWindowOuterBand(m_lModel, &band)) {
        const double b = static_cast<double>(mmtoPixel(band.dDistance, m_DetectData.lResolution));
        sides(outer, b, b, b, b);
    } else {
        // Without a band the outer limits coincide with the inner ones, so GetThreshold tries the
        // outer value first throughout the zone.
        for (int i = 0; i < 4; ++i) outer[i] = inner[i];
    }
}

void CImgDetect2::SetEraseInfo(DPOSITION *window, long orientation, const ERASE_INFO *info, long *threshold,
                               long *rect) const {
    using kvrefl::TruncLong;
    const double R = static_cast<double>(m_DetectData.lResolution);
    if (!window) {
        rect[0] = TruncLong(R * info->dLeft);
        rect[1] = TruncLong(R * info->dTop);
        rect[2] = TruncLong(R * info->dRight);
        rect[3] = TruncLong(R * info->dBottom);
        *threshold = info->lThreshold;
        return;
    }
    const double H = static_cast<double>(ImageHeight());
    // Positions become window pixels, and an orientation other than 1 turns the rows over, so the
    // bottom edge yields the smaller row. With resolution 300, window top 1, area from 1.5 to 2
    // and height 600, the rows are 300 to 450.
    rect[0] = TruncLong(R * (info->dLeft - window->dLeft));
    rect[2] = TruncLong(R * (info->dRight - window->dLeft));
    if (orientation == 1) {
        rect[1] = TruncLong(R * (info->dTop - window->dTop));
        rect[3] = TruncLong(R * (info->dBottom - window->dTop));
    } else {
        rect[1] = TruncLong(R * (window->dTop - info->dBottom) + H);
        rect[3] = TruncLong(R * (window->dTop - info->dTop) + H);
    }
    *threshold = info->lAreaThreshold;
}

void CImgDetect2::GetThreshold(long *threshold, const long *inner, const long *outer, long eraseThreshold,
                               const long *eraseRect, bool erase, long y, long x) const {
    // The threshold starts at the automatic value and can only be lowered. Per side the outer
    // value goes first: from 200, an outer 150 and an inner 100 give 150, since the inner one is
    // tried only if the outer did not apply. The sides follow one another, so a corner pixel can
    // be lowered twice.
    long t = m_stwoThreshold;
    if (m_lModel != 45 && m_lModel != 46) {
        if (y < outer[1] && t > m_TipZoneOut[0].byThreshold)
            t = m_TipZoneOut[0].byThreshold;
        else if (y < inner[1] && t > m_TipZone[0].byThreshold)
            t = m_TipZone[0].byThreshold;
    }
    if (y >= outer[3] && m_TipZoneOut[1].byThreshold < t)
        t = m_TipZoneOut[1].byThreshold;
    else if (y >= inner[3] && m_TipZone[1].byThreshold < t)
        t = m_TipZone[1].byThreshold;
    if (x < outer[0] && m_TipZoneOut[2].byThreshold < t)
        t = m_TipZoneOut[2].byThreshold;
    else if (x < inner[0] && m_TipZone[2].byThreshold < t)
        t = m_TipZone[2].byThreshold;
    if (x >= outer[2] && m_TipZoneOut[3].byThreshold < t)
        t = m_TipZoneOut[3].byThreshold;
    else if (x >= inner[2] && m_TipZone[3].byThreshold < t)
        t = m_TipZone[3].byThreshold;
    if (erase && t > eraseThreshold && eraseRect[1] <= y && y <= eraseRect[3] && eraseRect[0] <= x &&
        x <= eraseRect[2])
        t = eraseThreshold;
    *threshold = t;
}

IPCError CImgDetect2::TransTwoValueData2(unsigned char *grey, long *out, DPOSITION *window, long orientation,
                                         long mode) {
    if (!grey || !out) return IPC_NO_MEMORY;
    ERASE_INFO info{};
    // Right and bottom of -1 make this rectangle empty until SetEraseInfo fills it.
    long eraseThreshold = 0, eraseRect[4] = {0, 0, -1, -1};
    const bool erase = CScanner::GetEraseInfo(m_lModel, m_lMode, &info) == 1;
    if (erase) SetEraseInfo(window, orientation, &info, &eraseThreshold, eraseRect);
    long inner[4], outer[4];
    SetAreaThreshold(window, orientation, inner, outer);
    const long w = ImageWidth(), h = ImageHeight();
    for (long y = 0; y < h; ++y) {
        const unsigned char *g = grey + y * w;
        long *o = out + y * w;
        if (mode == 1) {
            // Mode 1 ignores zones and erase area and writes the opposite values: dark pixels
            // become 0 here, but 1 in the other modes.
            for (long x = 0; x < w; ++x) o[x] = g[x] < 70 ? 0 : 1;
            continue;
        }
        for (long x = 0; x < w; ++x) {
            long t;
            GetThreshold(&t, inner, outer, eraseThreshold, eraseRect, erase, y, x);
            o[x] = g[x] < t ? 1 : 0;
        }
    }
    return IPC_SUCCESS;
}

short CImgDetect2::LowSatColour(const long *histogram, long count, long low) const {
    const long b = kvrefl::HighestFullBin(histogram);
    if (kvrefl::TruncInt(255.0 * m_dsatThreshold) > b) return 0;
    // An area without counted pixels has no share of grey to measure.
    if (count <= 0) return 0;
    // Colour is reported when less than 97 percent of the counted pixels are low: 960 of 1000
    // gives 1, 970 of 1000 gives 0.
    return static_cast<double>(low) / static_cast<double>(count) < 0.97 ? 1 : 0;
}

// The table only grows. Success may move it, so pointers into it must be fetched again; on failure
// the old table and its count stay valid. New elements are zeroed.
IPCError CImgDetect2::GrowLocationsTo(long n) {
    if (n <= m_lLocationNum) return IPC_SUCCESS;
    auto *grown = static_cast<LOCATION_DATA *>(std::realloc(m_pLocation, static_cast<size_t>(n) * sizeof(LOCATION_DATA)));
    if (!grown) return IPC_NO_MEMORY;
    std::memset(grown + m_lLocationNum, 0, static_cast<size_t>(n - m_lLocationNum) * sizeof(LOCATION_DATA));
    m_pLocation = grown;
    m_lLocationNum = n;
    return IPC_SUCCESS;
}

int Compare(const void *a, const void *b) {
    const long x = *static_cast<const long *>(a), y = *static_cast<const long *>(b);
    // Comparing instead of subtracting keeps the sign right for values whose difference would
    // overflow or be cut to an int.
    return x < y ? -1 : (x > y ? 1 : 0);
}
