// FrameSizes.cpp - the last step of the classic frame path: the frames of a
// strip get a common extent across the strip, each frame is clipped to the
// strip's edges and converted from the strip's deskewed image into a
// location on the preview, and the frames go into the result list of the
// film kind. Also the recorders that fill the strip and frame arrays.
//
// Entry points: CFAR::SetFilmAreaInfo, CFAR::SetPhotoLocalPosition,
// CFAR::ISPanoramaH, CFAR::IS35mmWidth, CFAR::ALLOCATE_FilmDataMemory,
// CFAR::CheckInvalPosition, CFAR::SizeCheckAndConvert2Data,
// CFAR::SetSameSizeAll, CFAR::SetSizeMinWMaxH, CFAR::GetBestOffset,
// CFAR::GetLocalOffsetPhotoPosition, CFAR::SetSameSize35mmStrip,
// CFAR::GetBestOffset35mmStrip, CFAR::SetBestOffset35mmStrip,
// CFAR::ConvertGloabalLocData.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "AnalysisNumbers.h"
#include "CFAR.h"

void CFAR::SetFilmAreaInfo(WIN_INFO *array, long n, long width, long height, double angle, long offsetX,
                           long offsetY, long frames, long strip) {
    if (!array || n < 1) return;
    WIN_INFO &info = array[n - 1];
    info.lWidth = width;
    info.lHeight = height;
    info.dAngle = angle;
    info.lOffsetX = offsetX;
    info.lOffsetY = offsetY;
    info.sFrameCount = static_cast<uint16_t>(frames);
    info.lStripIndex = strip;
}

void CFAR::SetPhotoLocalPosition(MYRECT &r, long top, long bottom, long left, long right) {
    r = MYRECT{top, bottom, left, right};
}

bool CFAR::ISPanoramaH(long extent) { return mmtoPixel(16.0, m_FilmData.lResolution) >= extent; }

bool CFAR::IS35mmWidth(long extent) {
    const long dpi = m_FilmData.lResolution;
    return mmtoPixel(32.5, dpi) < extent && extent < mmtoPixel(38.0, dpi);
}

FAR_RESULT CFAR::ALLOCATE_FilmDataMemory(LOCATION_DATA **out, long n) {
    FAR_LIST &list = m_ResultList[m_wFilmKind == FILM_KIND_POSITIVE ? 1 : 0];
    // A list filled before is replaced, not leaked.
    std::free(list.pData);
    list.pData = nullptr;
    list.lCount = 0;
    if (out) *out = nullptr;
    long bytes = 0;
    if (n < 0 || __builtin_mul_overflow(n, static_cast<long>(sizeof(LOCATION_DATA)), &bytes)) return FAR_NO_MEMORY;
    void *data = std::malloc(bytes > 0 ? static_cast<size_t>(bytes) : 1);
    if (!data) return FAR_NO_MEMORY;
    // Cleared, so that no entry is ever handed out unset.
    std::memset(data, 0, bytes > 0 ? static_cast<size_t>(bytes) : 1);
    list.pData = static_cast<LOCATION_DATA *>(data);
    list.lCount = n;
    if (out) *out = list.pData;
    return FAR_SUCCESS;
}

void CFAR::CheckInvalPosition(long *y0, long *y1, long x0, long x1, long offsetY, double angle, long height) {
    if (!y0 || !y1 || angle == 0.0) return;
    const double c = std::cos(angle);
    // An angle without a cosine (a quarter turn or no number) has no row to
    // solve for; the frame analysis never measures one.
    if (!(std::fabs(c) > 0.0)) return;
    const double s = std::sin(angle);
    // The corner whose source row leaves the strip image first: the right
    // top corner for a negative angle, the left one for a positive angle,
    // and the other way round at the bottom.
    const long topColumn = angle < 0.0 ? x1 : x0;
    const long bottomColumn = angle < 0.0 ? x0 : x1;
    const double ty = GetRotationY(static_cast<double>(topColumn), static_cast<double>(*y0), -angle);
    if (TruncL(ty + 0.5) + offsetY < 0)
        *y0 = TruncL(-(static_cast<double>(topColumn) * std::sin(-angle) + static_cast<double>(offsetY)) / c);
    const double by = GetRotationY(static_cast<double>(bottomColumn), static_cast<double>(*y1), -angle);
    if (TruncL(by + 0.5) + offsetY >= height)
        *y1 = TruncL((static_cast<double>(height - 1) + static_cast<double>(bottomColumn) * s -
                        static_cast<double>(offsetY)) /
                       c);
}

FAR_RESULT CFAR::SizeCheckAndConvert2Data(WIN_INFO *w, MYRECT *r, long frames, long strips, bool panorama) {
    if (frames <= 0) return FAR_NOT_FOUND;
    if (!w || !r || strips < 0) return FAR_BAD_PARAMETER;
    // The strips' frame counts must fit the frames handed over: the sizing
    // and the conversion walk the rectangles by these counts.
    long total = 0;
    for (long k = 0; k < strips; ++k) {
        total += w[k].sFrameCount;
        if (w[k].sFrameCount > 0 && (w[k].lStripIndex < 0 || w[k].lStripIndex >= m_lStripCount || !m_pStripList))
            return FAR_BAD_PARAMETER;
    }
    if (total > frames) return FAR_BAD_PARAMETER;

    LOCATION_DATA *out = nullptr;
    FAR_RESULT result = ALLOCATE_FilmDataMemory(&out, frames);
    if (result != FAR_SUCCESS) return result;

    if (m_FilmData.wTpuAreaClass == 2) {
        if (CScanner::Func370Support(static_cast<long>(m_dwModelId))) SetSameSizeAll(w, r, panorama, strips);
    } else {
        SetSameSize35mmStrip(w, r, strips);
    }

    long j = 0;
    for (long k = 0; k < strips; ++k) {
        if (w[k].sFrameCount == 0) continue;
        const LOCATION_DATA &window = m_pStripList[w[k].lStripIndex];
        for (long f = 0; f < w[k].sFrameCount; ++f, ++j) {
            MYRECT &frame = r[j];
            if (frame.lBottom <= frame.lTop) {
                // Rows emptied by the clipping: the whole strip height.
                const long across = m_dwOrientationFlag ? window.lRectWidth : window.lRectHeight;
                frame.lTop = 1 - w[k].lOffsetY;
                frame.lBottom = across - w[k].lOffsetY - 1;
            }
            out[j] = ConvertGloabalLocData(window, w[k].lOffsetX, w[k].lOffsetY, frame.lTop, frame.lBottom,
                                           frame.lLeft, frame.lRight, w[k].dAngle);
        }
    }
    // Only converted frames are handed out.
    m_ResultList[m_wFilmKind == FILM_KIND_POSITIVE ? 1 : 0].lCount = j;
    return j > 0 ? FAR_SUCCESS : FAR_NOT_FOUND;
}

void CFAR::SetSameSizeAll(WIN_INFO *w, MYRECT *r, bool panorama, long strips) {
    if (!w || !r || strips <= 0) return;
    long smallest = w[0].lHeight;
    for (long k = 1; k < strips; ++k)
        if (w[k].lHeight < smallest) smallest = w[k].lHeight;
    long span = r[0].lBottom - r[0].lTop, widestPanorama = 0;
    MYRECT *frames = r;
    for (long k = 0; k < strips; ++k) {
        const long count = w[k].sFrameCount;
        // A strip whose frames were all dropped has no rows to cover; its
        // turn must not read the next strip's frames.
        if (count == 0) continue;
        long top = 0, bottom = 0, p = 0;
        GetLocalOffsetPhotoPosition(top, bottom, p, frames, count, panorama);
        if (bottom - top > span) span = bottom - top;
        if (p > widestPanorama) widestPanorama = p;
        w[k].lCenter = top + (bottom - top) / 2;
        frames += count;
    }
    SetSizeMinWMaxH(w, r, smallest < span + 1 ? smallest : span + 1, widestPanorama, strips);
}

void CFAR::SetSizeMinWMaxH(WIN_INFO *w, MYRECT *r, long size, long panoramaSize, long strips) {
    if (!w || !r) return;
    MYRECT *frame = r;
    for (long k = 0; k < strips; ++k) {
        long top = 0, bottom = 0, panoTop = 0, panoBottom = 0;
        GetBestOffset(top, bottom, size, w[k]);
        if (panoramaSize != 0) GetBestOffset(panoTop, panoBottom, panoramaSize, w[k]);
        for (long f = 0; f < w[k].sFrameCount; ++f, ++frame) {
            if (panoramaSize != 0 && ISPanoramaH(frame->lBottom - frame->lTop)) {
                frame->lTop = panoTop;
                frame->lBottom = panoBottom;
            } else {
                frame->lTop = top;
                frame->lBottom = bottom;
            }
        }
    }
}

void CFAR::GetBestOffset(long &top, long &bottom, long size, WIN_INFO w) {
    bottom = w.lCenter + size / 2;
    top = bottom - size + 1;
    if (top < 0) {
        top = 0;
        bottom = size - 1;
    } else if (bottom >= w.lHeight) {
        bottom = w.lHeight - 1;
        top = w.lHeight - size;
    }
}

void CFAR::GetLocalOffsetPhotoPosition(long &top, long &bottom, long &panorama, MYRECT *r, long n,
                                       bool panoramaCheck) {
    if (!r || n <= 0) return;
    top = r[0].lTop;
    bottom = r[0].lBottom;
    panorama = ISPanoramaH(bottom - top) ? bottom - top : 0;
    for (long k = 1; k < n; ++k) {
        if (r[k].lBottom > bottom) bottom = r[k].lBottom;
        if (r[k].lTop < top) top = r[k].lTop;
        const long extent = r[k].lBottom - r[k].lTop;
        if (panoramaCheck && ISPanoramaH(extent) && extent > panorama) panorama = extent;
    }
}

void CFAR::SetSameSize35mmStrip(WIN_INFO *w, MYRECT *r, long strips) {
    if (!w || !r) return;
    MYRECT *frames = r;
    for (long k = 0; k < strips; ++k) {
        const long count = w[k].sFrameCount;
        const long init = w[k].lHeight / 2;
        long top = 0, bottom = 0, panoTop = 0, panoBottom = 0;
        GetBestOffset35mmStrip(frames, count, init, &top, &bottom, &panoTop, &panoBottom);
        SetBestOffset35mmStrip(frames, count, top, bottom, panoTop, panoBottom);
        frames += count;
    }
}

void CFAR::GetBestOffset35mmStrip(MYRECT *r, long n, long init, long *top, long *bottom, long *panoTop,
                                  long *panoBottom) {
    if (!top || !bottom || !panoTop || !panoBottom) return;
    *top = *bottom = *panoTop = *panoBottom = init;
    if (!r) return;
    for (long k = 0; k < n; ++k) {
        if (ISPanoramaH(r[k].lBottom - r[k].lTop)) {
            if (r[k].lTop < *panoTop) *panoTop = r[k].lTop;
            if (r[k].lBottom > *panoBottom) *panoBottom = r[k].lBottom;
        } else {
            if (r[k].lTop < *top) *top = r[k].lTop;
            if (r[k].lBottom > *bottom) *bottom = r[k].lBottom;
        }
    }
}

void CFAR::SetBestOffset35mmStrip(MYRECT *r, long n, long top, long bottom, long panoTop, long panoBottom) {
    if (!r) return;
    // A panorama frame keeps the panorama rows only when they span 10 mm or
    // when the strip has no normal frame to take the rows from.
    const long wide = mmtoPixel(10.0, m_FilmData.lResolution);
    const int16_t count = static_cast<int16_t>(n);
    for (int16_t k = 0; k < count; ++k) {
        const long extent = r[k].lBottom - r[k].lTop;
        if (extent > 0 && ISPanoramaH(extent) && (panoBottom - panoTop >= wide || top == bottom)) {
            r[k].lTop = panoTop;
            r[k].lBottom = panoBottom;
        } else {
            r[k].lTop = top;
            r[k].lBottom = bottom;
        }
    }
}

LOCATION_DATA CFAR::ConvertGloabalLocData(LOCATION_DATA strip, long offsetX, long offsetY, long top, long bottom,
                                          long left, long right, double angle) {
    LOCATION_DATA out{};
    const double difference = strip.dAngle - angle;
    const bool swapped = m_dwOrientationFlag != 0;
    out.dAngle = difference;
    out.lRectWidth = swapped ? bottom - top + 1 : right - left + 1;
    out.lRectHeight = swapped ? right - left + 1 : bottom - top + 1;
    if (difference == 0.0) {
        // Equal angles: the deskewed image is the strip image itself.
        out.lTop = (swapped ? left : top) + strip.lTop;
        out.lLeft = (swapped ? top : left) + strip.lLeft;
        out.lWidth = swapped ? bottom - top + 1 : right - left + 1;
        out.lHeight = swapped ? right - left + 1 : bottom - top + 1;
        return out;
    }

    // A deskewed-image point back into the strip image, then onto the
    // preview through the strip window's own rotation.
    struct Point {
        long x, y;
    };
    auto map = [&](long x, long y) {
        const double u = GetRotationX(static_cast<double>(x), static_cast<double>(y), -angle) + static_cast<double>(offsetX);
        const double v = GetRotationY(static_cast<double>(x), static_cast<double>(y), -angle) + static_cast<double>(offsetY);
        const double a = swapped ? v : u, b = swapped ? u : v;
        return Point{TruncL(GetRotationX(a, b, strip.dAngle) + 0.5) + strip.lLeft + strip.lOffsetX,
                     TruncL(GetRotationY(a, b, strip.dAngle) + 0.5) + strip.lTop + strip.lOffsetY};
    };
    const Point A = map(left, top), B = map(right, top), C = map(left, bottom), D = map(right, bottom);
    if (difference > 0.0) {
        out.lTop = A.y;
        out.lLeft = swapped ? B.x : C.x;
        out.lWidth = (swapped ? C.x : B.x) - out.lLeft + 1;
        out.lHeight = D.y - out.lTop + 1;
        out.lOffsetX = A.x - out.lLeft;
        out.lOffsetY = 0;
    } else {
        out.lTop = swapped ? C.y : B.y;
        out.lLeft = A.x;
        out.lWidth = D.x - out.lLeft + 1;
        out.lHeight = (swapped ? B.y : C.y) - out.lTop + 1;
        out.lOffsetX = 0;
        out.lOffsetY = A.y - out.lTop;
    }
    return out;
}
