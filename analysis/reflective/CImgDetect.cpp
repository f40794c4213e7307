// CImgDetect.cpp - the first-generation reflective detector: the stages it
// shares with later generations, instantiated for it, and its own page
// analysis: the driver, the page type with the document or photo areas, and
// the edge-inverse refinement of each photo's rectangle.
//
// Entry points: CImgDetect::GetImageType, CImgDetect::AnalysisImageType,
// CImgDetect::EdgeInverseDetection, and every shared operation of
// Reflective.h on a CImgDetect.

#include "Reflective.h"

#include <cstdlib>
#include <cstring>

#include "AreaLabels.inl"
#include "AutoLocation.inl"
#include "ColourType.inl"
#include "GreyImages.inl"
#include "ImgDetectSetup.inl"
#include "MultiPhoto.inl"
#include "PhotoOutline.inl"
#include "SkewRectangles.inl"

// Types a scanned page and records where its content lies. GetImageType runs the shared pixel
// stages in a fixed order, each leaving its results in members for later ones. AnalysisImageType
// turns area counts and pixel totals into a page type, then asks for one document rectangle or one
// rectangle per photo. On the photo path the areas are labelled a second time on another image,
// and EdgeInverseDetection tries to refine each rectangle. The label array, detect data and edge
// threshold are shared members that these steps swap or change while running, so one object
// handles one page at a time.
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
    // Read after AnalysisImageType because PhotoAreas counts the photos afresh; a photo page
    // therefore reports the second pass's number.
    t->sIndex = t->sPageType == 1 ? static_cast<short>(m_lPhotoCount) : 0;
    return IPC_SUCCESS;
}

// The counts decide which kinds of area are present; pixel shares settle the mixed cases. A page
// with no typed area returns IPC_NOT_FOUND and leaves *pageType unwritten.
IPCError CImgDetect::AnalysisImageType(short *pageType) {
    const long T = m_lTextCount, P = m_lPhotoCount, Dr = m_lDrawCount, S = m_lSparseCount;
    if (T == 0 && P == 0 && Dr == 0 && S == 0) return IPC_NOT_FOUND;
    const long pT = m_lTextPixels, pP = m_lPhotoPixels, pD = m_lDrawPixels, pS = m_lSparsePixels;
    const long textBase = pT + pD + pS;
    // Whole percent, rounded down, with photo pixels left out of the base: 600 text, 100 drawing
    // and 300 sparse pixels give 60. The -1 avoids a division by zero.
    const long textShare = textBase == 0 ? -1 : pT * 100 / textBase;
    short type;
    if (P > 0 && T == 0 && Dr == 0 && S == 0)
        type = 1;
    else if (T > 0 && P == 0 && Dr == 0 && S == 0)
        type = 4;
    else if (T > 0 && S > 0 && P == 0 && Dr == 0)
        type = textShare >= m_lLineVal ? 3 : 0;
    else if (T == 0 && P == 0)
        type = 2;
    else
        type = (P == 0 && textShare < m_lDrawVal) ? 2 : 0;
    const long all = pT + pD + pP + pS;
    const long photoShare = all == 0 ? 0 : pP * 100 / all;
    // A large photo share overrides the type chosen above. The share is truncated before the
    // strict comparison, so 705 of 1000 pixels counts as 70 and does not exceed a limit of 70.
    if (photoShare > m_lPhotoPercent || type == 1) {
        *pageType = 1;
        return PhotoAreas();
    }
    return DocumentArea(type, pageType);
}

IPCError CImgDetect::DocumentArea(short type, short *pageType) {
    const long w = ImageWidth(), h = ImageHeight();
    MYRECT all{0, h - 1, 0, w - 1};
    MYRECT r = all;
    if (IPCError e = DoAutoLocation(&r)) return e;
    if (!m_pLocation || m_lLocationNum < 1) return IPC_FAILED;
    LOCATION_DATA &doc = m_pLocation[0];
    doc.lLabel = 0;
    // Types 3 and 4 are both reported as 3; types 0 and 2 keep their number and get a rectangle at
    // angle 0.
    if (type != 3 && type != 4) {
        *pageType = type;
        return SetSkewAreaInformation(&doc, r, 0, 0.0);
    }
    *pageType = 3;
    // Text covering under 4 percent of the page gets no skew search: on 1000 by 1000 pixels, 39999
    // text pixels stay at angle 0 and 40000 go on.
    if (static_cast<double>(m_lTextPixels) / (static_cast<double>(w) * static_cast<double>(h)) < 0.04)
        return SetSkewAreaInformation(&doc, r, 0, 0.0);
    return FindSkewAngleText(&doc, all);
}

// Keeps a second-pass area only if it is typed as photo and its box overlaps a first-pass photo
// not yet claimed. Each kept area gets a location record, a skewed rectangle and an attempt at
// refinement.
IPCError CImgDetect::PhotoAreas() {
    // The first typing is kept aside; the photos are found again on the
    // dark-or-edge image, where pale borders join them.
    short *oldTypes = m_plabInfo;
    AREA_INFO *oldAreas = m_pAreaInfo;
    const long oldNum = m_lAreaNum;
    long *oldLab = m_plabData;
    LOCATION_DATA *oldLocation = m_pLocation;
    // With the members nulled, the locals alone hold the first-pass arrays, which the matching
    // below still reads; cleanUp releases them.
    m_plabInfo = nullptr;
    m_pAreaInfo = nullptr;
    m_pLocation = nullptr;
    m_lLocationNum = 0;
    m_nNoSkew = 1;
    // The dark-or-edge image becomes the label array and is labelled in place, while the old
    // labels are parked in m_plDarkOrEdge for cleanUp to free.
    m_plabData = m_plDarkOrEdge;
    m_plDarkOrEdge = oldLab;
    auto cleanUp = [&]() {
        kvrefl::FreeWork(oldTypes);
        kvrefl::FreeWork(oldAreas);
        kvrefl::FreeWork(m_plDarkOrEdge);
        std::free(oldLocation);
    };
    IPCError e = m_plabData ? DoAreaLabeling() : IPC_NO_MEMORY;
    if (e == IPC_SUCCESS) e = AnalysisAreaType();
    if (e != IPC_SUCCESS) {
        cleanUp();
        return e;
    }
    m_lTextCount = m_lPhotoCount = m_lDrawCount = m_lSparseCount = 0;
    const long w = ImageWidth();
    for (long i = 0; i < m_lAreaNum; ++i) {
        // Labels start at 2, so area 0 carries label 2; the old labels use the same offset.
        const long li = i + 2;
        AREA_INFO &area = m_pAreaInfo[i];
        bool matched = false;
        for (long j = 0; j < oldNum && m_plabInfo[i] == AREA_PHOTO; ++j) {
            AREA_INFO &old = oldAreas[j];
            if (old.lCount == 0 || oldTypes[j] != AREA_PHOTO) continue;
            const MYRECT now{area.lTop, area.lBottom, area.lLeft, area.lRight};
            const MYRECT before{old.lTop, old.lBottom, old.lLeft, old.lRight};
            if (!IsAreaOverlap(now, before)) continue;
            // A zero count marks the old photo as claimed, so no later area can match it too.
            old.lCount = 0;
            matched = true;
            // The old box's last row and column are not visited.
            for (long y = std::max(old.lTop, 0L); y < std::min(old.lBottom, ImageHeight()); ++y)
                for (long x = std::max(old.lLeft, 0L); x < std::min(old.lRight, w); ++x) {
                    const long k = y * w + x;
                    // Pixels of the old photo missing from the new area join it; those already
                    // carrying its label are skipped so that lCount does not count them twice.
                    if (oldLab[k] == j + 2 && m_plabData[k] != li) {
                        m_plabData[k] = li;
                        ++area.lCount;
                    }
                }
        }
        if (!matched) {
            m_plabInfo[i] = AREA_NOISE;
            continue;
        }
        m_plabInfo[i] = AREA_PHOTO;
        long k = 0;
        if ((e = AppendLocation(li, &k)) != IPC_SUCCESS) break;
        ++m_lPhotoCount;
        const MYRECT box{area.lTop, area.lBottom, area.lLeft, area.lRight};
        if ((e = FindSkewAngle(&m_pLocation[k], box, li)) != IPC_SUCCESS) break;
        int accepted = 0;
        m_nInverseEdge = 1;
        EdgeInverseDetection(&m_pLocation[k], accepted);
        m_nInverseEdge = 0;
        if (!accepted) CopyLocationOut(m_pLocation[k], m_InverseLocation);
    }
    cleanUp();
    return e;
}

// Draws the photo's edges into a window around it, fills from outside and measures what remains
// inside. It returns IPC_SUCCESS even when it gives up; accepted tells the outcome, and *location
// changes only when that is 1.
IPCError CImgDetect::EdgeInverseDetection(LOCATION_DATA *location, int &accepted) {
    accepted = 0;
    if (!location || !m_plabData || !m_plEdge || !m_pbyGray) return IPC_SUCCESS;
    const long iw = ImageWidth(), ih = ImageHeight();
    const long margin = m_DetectData.lSkewParam;
    const long e = CScanner::Upper413Version(m_lModel) ? 0 : kvrefl::TruncLong(m_TipZone[0].dWidth);
    if (margin < 0 || margin > iw + ih || e < 0 || e > ih || location->lWidth < 1 || location->lHeight < 1 ||
        location->lWidth > iw || location->lHeight > ih)
        return IPC_SUCCESS;
    // The window adds the margin on every side and e extra rows above. With margin 10 and width
    // 100, W is 122; the outermost cells stay 255, leaving the fill a clear path around the
    // outline.
    const long W = 2 * margin + 2 + location->lWidth, H = 2 * margin + 2 + location->lHeight + e;
    const double a = location->dAngle;
    const bool angleSmall = a > -0.017 && a < 0.017;
    unsigned char *b = kvrefl::AllocWork<unsigned char>(W * H);
    if (!b) return IPC_SUCCESS;
    std::memset(b, 255, static_cast<size_t>(W * H));

    // The glass's own grey inside the border zones, for the grey test at
    // the image border.
    {
        const long y0 = kvrefl::ClampLong(kvrefl::TruncLong(m_TipZone[0].dWidth), 0, ih);
        const long y1 = kvrefl::ClampLong(ih - kvrefl::TruncLong(m_TipZone[1].dWidth), 0, ih);
        const long x0 = kvrefl::ClampLong(kvrefl::TruncLong(m_TipZone[2].dWidth), 0, iw);
        const long x1 = kvrefl::ClampLong(iw - kvrefl::TruncLong(m_TipZone[3].dWidth), 0, iw);
        long sum = 0, n = 0;
        // Averages the grey of pixels with label 0. If there are none, or the zones leave no
        // interior, the threshold is 200.
        for (long y = y0; y < y1; ++y)
            for (long x = x0; x < x1; ++x)
                if (m_plabData[y * iw + x] == 0) sum += m_pbyGray[y * iw + x], ++n;
        m_byInverseThreshold = n ? static_cast<uint8_t>(sum / n) : 200;
    }
    int borders[4] = {0, 0, 0, 0};  // top, left, bottom, right
    const long label32 = static_cast<int32_t>(location->lLabel);
    for (long r = 1; r + 1 < H; ++r)
        for (long c = 1; c + 1 < W; ++c) {
            const long x = location->lLeft - margin - 2 + c, y = location->lTop - margin - 2 - e + r;
            if (x < 0 || y < 0 || x >= iw || y >= ih) continue;
            const bool top = y <= 5, left = x <= 5, bottom = y >= ih - 5, right = x >= iw - 5;
            borders[0] |= top, borders[1] |= left, borders[2] |= bottom, borders[3] |= right;
            const long k = y * iw + x;
            unsigned char v = (m_plabData[k] == label32 && m_plEdge[k] == 1) ? 0 : 255;
            if ((top || left || bottom || right) && angleSmall) {
                // Near the image border, an almost upright photo is tested by Trans at twice the
                // edge threshold. The member is shared, so it is halved again straight away.
                m_lEdgeThreshold *= 2;
                v = Trans(y, x, nullptr) ? 0 : 255;
                m_lEdgeThreshold /= 2;
            }
            // Clears the centre so that picture detail there is not taken for outline. For W and H
            // of 190, rows and columns 71 to 119 are cleared.
            if ((H / 19) * 7 < r && r < (H / 19) * 12 && (W / 19) * 7 < c && c < (W / 19) * 12) v = 255;
            b[r * W + c] = v;
        }
    ConnectTipEdge(b, W, H, borders);
    bool filled = Fill(b, 255, 0, 0, 0, W, H) != 0;
    // A failed fill gets one more try, after ReEdgeDetect has worked on the window.
    if (!filled && ReEdgeDetect(b, W, H, margin, location)) filled = Fill(b, 255, 0, 0, 0, W, H) != 0;
    // Every way out of the tracing frees the window.
    if (!filled || RemoveSmallArea(b, W, H) < 0) {
        kvrefl::FreeWork(b);
        return IPC_SUCCESS;
    }
    long r0 = H, r1 = -1, c0 = W, c1 = -1;
    for (long r = 0; r < H; ++r)
        for (long c = 0; c < W; ++c)
            if (b[r * W + c] == 255) r0 = std::min(r0, r), r1 = std::max(r1, r), c0 = std::min(c0, c), c1 = std::max(c1, c);
    // Nothing left inside the outline: no rectangle to measure (an inverted
    // box would be handed on otherwise).
    if (r1 < 0) {
        kvrefl::FreeWork(b);
        return IPC_SUCCESS;
    }
    long *window = kvrefl::AllocWork<long>(W * H);
    if (!window) {
        kvrefl::FreeWork(b);
        return IPC_SUCCESS;
    }
    for (long i = 0; i < W * H; ++i) window[i] = b[i];
    kvrefl::FreeWork(b);
    long *labels = m_plabData;
    const DETECT_DATA saved = m_DetectData;
    // FindSkewAngle works on the member label array and image size, so the window stands in for
    // the page, with 255 as the label sought. Both members are restored before any return.
    m_plabData = window;
    m_DetectData.lWidth = W;
    m_DetectData.lHeight = H;
    // Bytes of a 24-bit row rounded up to a multiple of 4: W of 122 needs 366 and gets 368.
    m_DetectData.lBytesPerLine = ((24 * W + 31) / 32) * 4;
    LOCATION_DATA tmp{};
    const IPCError found = FindSkewAngle(&tmp, MYRECT{r0, r1, c0, c1}, 255);
    m_plabData = labels;
    m_DetectData = saved;
    kvrefl::FreeWork(window);
    if (found != IPC_SUCCESS) return IPC_SUCCESS;
    // Reverses the window offset: with lLeft 50 and margin 10, window column 12 becomes page
    // column 50.
    tmp.lLeft += location->lLeft - 2 - margin;
    tmp.lTop += location->lTop - 2 - margin - e;
    EvaluateAreaInformation(&tmp);
    const double rh = static_cast<double>(location->lRectHeight), rw = static_cast<double>(location->lRectWidth);
    const double th = static_cast<double>(tmp.lRectHeight), tw = static_cast<double>(tmp.lRectWidth);
    // Both sides must lie strictly within 20 percent of the earlier rectangle: for a height of
    // 100, 81 to 119 passes. This rejects a trace that caught inner detail or a neighbour.
    if (0.8 * rh < th && th < 1.2 * rh && 0.8 * rw < tw && tw < 1.2 * rw) {
        // tmp began zeroed and replaces the whole record, so the label and reserved value must be
        // carried over first.
        tmp.lLabel = location->lLabel;
        tmp.lReserved = location->lReserved;
        *location = tmp;
        accepted = 1;
    }
    return IPC_SUCCESS;
}
