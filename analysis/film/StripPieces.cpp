// StripPieces.cpp - stage 1 of the 35 mm strip analysis: where film really
// lies inside each holder window. The window is enlarged into the holder's
// dark frame, the holder tips are found at both ends of the strip and at
// both edges across it, light columns without film are trimmed at the ends,
// and the strip is cut where a light gap crosses it. Each strip piece
// becomes one LOCATION_DATA in preview coordinates.
//
// Entry points: CFAR::AnalysisStripFilmArea, CFAR::SetOverRctWindow,
// CFAR::DetectStripFilmTip, CFAR::MakeLUT, CFAR::DetectStripHolderTip,
// CFAR::RemoveNoFilmArea.
//
// The strip image of a window runs along x (turned when the strips run
// along the preview's y axis); its rows are GetRowByte(w, bytes per pixel)
// bytes long. Every rectangle here is inclusive.

#include <cstdlib>
#include <cstring>

#include "CFAR.h"
#include "StripWork.h"

namespace {

// How far an end zone reaches inward from its outer edge: twice the margin,
// but never past the zone's other side nor outward.
long Reach(long margin, long span) {
    if (margin <= 0 || span <= 0) return 0;
    return margin > span / 2 ? span : 2 * margin;
}

long Abs(long v) { return v < 0 ? -v : v; }

}  // namespace

FAR_RESULT CFAR::SetOverRctWindow(LOCATION_DATA *window, LOCATION_DATA *over, MYRECT *margins) {
    if (!window || !over || !margins) return FAR_NO_MEMORY;
    if (m_HolderId == IPC_HOLDER_120_FILM || m_HolderId == IPC_HOLDER_SLIDE_MOUNT || m_HolderId == IPC_HOLDER_4X5_INCH)
        return FAR_BAD_PARAMETER;
    // A window that does not lie on the preview has no over-rectangle (its
    // margin on that side would be negative); checking first keeps the
    // arithmetic below inside the preview's range.
    const long W = m_FilmData.lWidth, H = m_FilmData.lHeight;
    if (window->lLeft < 0 || window->lTop < 0 || window->lWidth < 1 || window->lHeight < 1 ||
        window->lWidth > W - window->lLeft || window->lHeight > H - window->lTop)
        return FAR_BAD_PARAMETER;

    long pattern = 0;
    const double mm = m_ScannerInfo.GetScannerInfo(&pattern, 3, 8, 3200, 0) ? 3.0 : 5.0;
    const long m = mmtoPixel(mm, m_FilmData.lResolution);
    MYRECT g{m, m, m, m};
    *over = *window;

    over->lLeft -= m;
    over->lWidth += m;
    over->lRectWidth += m;
    if (over->lLeft < 0) {
        g.lLeft = window->lLeft;
        over->lLeft = 0;
        over->lWidth = over->lRectWidth = window->lWidth + window->lLeft;
    }
    over->lTop -= m;
    over->lHeight += m;
    over->lRectHeight += m;
    if (over->lTop < 0) {
        g.lTop = window->lTop;
        over->lTop = 0;
        over->lHeight = over->lRectHeight = window->lHeight + window->lTop;
    }
    over->lWidth += g.lRight;
    over->lRectWidth += g.lRight;
    if (over->lLeft + over->lWidth > W) {
        const long excess = over->lLeft + over->lWidth - W;
        g.lRight -= excess;
        over->lWidth -= excess;
        over->lRectWidth -= excess;
    }
    over->lHeight += g.lBottom;
    over->lRectHeight += g.lBottom;
    if (over->lTop + over->lHeight > H) {
        const long excess = over->lTop + over->lHeight - H;
        g.lBottom -= excess;
        over->lHeight -= excess;
        over->lRectHeight -= excess;
    }
    *margins = g;
    if (g.lTop < 0 || g.lBottom < 0 || g.lLeft < 0 || g.lRight < 0) return FAR_BAD_PARAMETER;
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::MakeLUT(unsigned char *image, long w, long h, MYRECT zone, LENGTH levels, long *out) {
    if (!image || !out) return FAR_NO_MEMORY;
    const long low = levels.lFirst, high = levels.lLast;
    if (high == 0) return FAR_BAD_PARAMETER;
    if (zone.lBottom < zone.lTop || zone.lRight < zone.lLeft) return FAR_SUCCESS;
    if (zone.lTop < 0 || zone.lLeft < 0 || zone.lBottom >= h || zone.lRight >= w) return FAR_BAD_PARAMETER;
    const short bpp = static_cast<short>(GetBytePerPixel());
    const long rowBytes = GetRowByte(w, bpp);
    short r = 0, g = 1, b = 2;
    GetRGBOrder(static_cast<short>(m_FilmData.wPixelLayout), &r, &g, &b);
    const bool lifted = m_wFilmKind == FILM_KIND_POSITIVE;
    auto map = [low, high, lifted](long c) -> long {
        if (c <= low) return 0;
        if (c >= high) return 255;
        const long q = c * 255 / high;
        if (!lifted) return q;
        // Positives: a curve that lifts the mid levels.
        return static_cast<long>(static_cast<double>(q) +
                                 static_cast<double>(255 - q) * (static_cast<double>(c) / static_cast<double>(high)));
    };
    const long columns = zone.lRight - zone.lLeft + 1;
    for (long y = zone.lTop; y <= zone.lBottom; ++y) {
        const unsigned char *p = image + y * rowBytes + zone.lLeft * bpp;
        long *o = out + (y - zone.lTop) * columns;
        for (long x = 0; x < columns; ++x, p += bpp) {
            const long green = p[g];
            if (green <= low) {
                o[x] = 0;
            } else if (green >= high) {
                o[x] = 255;
            } else {
                o[x] = static_cast<long>(0.3 * static_cast<double>(map(p[r])) +
                                         0.59 * static_cast<double>(map(green)) +
                                         0.11 * static_cast<double>(map(p[b])));
            }
        }
    }
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::DetectStripHolderTip(long *profile, long n, long *position) {
    if (!profile || !position) return FAR_NO_MEMORY;
    *position = 0;
    if (n < 1) return FAR_BAD_PARAMETER;
    // The outermost sample still light: the holder begins beyond the zone.
    if (profile[n - 1] > 250) {
        *position = n - 1;
        return FAR_SUCCESS;
    }
    long drop = 0, dropEnd = 0, imax = 0, imin = 0;
    long highest = profile[0], lowest = profile[0];
    for (long i = 0; i + 4 < n; ++i) {
        const long d = profile[i] - profile[i + 4];
        if (d > 0 && d > drop) {
            drop = d;
            dropEnd = i + 4;
        }
        if (profile[i] > highest) {
            highest = profile[i];
            imax = i;
        }
        if (profile[i] < lowest) {
            lowest = profile[i];
            imin = i;
        }
    }
    long plateau = 0;
    if (imin > imax)
        for (long i = imax; i < imin && profile[i] == highest; ++i) ++plateau;
    long t = 0;
    if (plateau <= mmtoPixel(1.0, m_FilmData.lResolution))
        t = drop / 2 < 25 ? 25 : drop / 2;
    else
        t = drop < 50 ? 3 : 25;
    if (imax < imin) {
        for (long i = imax; i < imin; ++i)
            if (profile[i] - profile[i + 4] > t) {
                *position = i + 2;
                break;
            }
    }
    if (*position == 0) *position = drop == 0 ? n - 1 : dropEnd;
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::DetectStripFilmTip(unsigned char *image, long w, long h, MYRECT zone, MYRECT margins, bool along,
                                    long maxPieces, MYRECT *pieces, long *count) {
    if (!image || !pieces || !count) return FAR_NO_MEMORY;
    if (maxPieces < 1) return FAR_BAD_PARAMETER;
    strip::FillOnes(pieces, maxPieces);
    MYRECT z = zone;
    if (!strip::Clip(z, w, h)) return FAR_BAD_PARAMETER;
    const LENGTH levels{0, GetHolderThreshold()};

    // The mean level of each column (along) or row (across) of one end zone,
    // from its inner edge outward, and the holder edge in it.
    auto tip = [&](MYRECT end, bool innerAtEnd, long *position) -> FAR_RESULT {
        const long rows = end.lBottom - end.lTop + 1, columns = end.lRight - end.lLeft + 1;
        const long n = along ? columns : rows;
        long *lut = strip::Cells<long>(rows, columns);
        long *profile = strip::Cells<long>(n);
        FAR_RESULT result = FAR_NO_MEMORY;
        if (lut && profile) result = MakeLUT(image, w, h, end, levels, lut);
        if (result == FAR_SUCCESS) {
            for (long k = 0; k < n; ++k) {
                // k counts from the inner edge; c is the column or row in the zone.
                const long c = innerAtEnd ? n - 1 - k : k;
                long sum = 0;
                if (along)
                    for (long y = 0; y < rows; ++y) sum += lut[y * columns + c];
                else
                    for (long x = 0; x < columns; ++x) sum += lut[c * columns + x];
                profile[k] = sum / (along ? rows : columns);
            }
            result = DetectStripHolderTip(profile, n, position);
        }
        std::free(lut);
        std::free(profile);
        return result;
    };

    long p = 0;
    FAR_RESULT result = FAR_SUCCESS;
    if (along) {
        const long span = z.lRight - z.lLeft;
        const long innerLeft = z.lLeft + Reach(margins.lLeft, span);
        if ((result = tip({z.lTop, z.lBottom, z.lLeft, innerLeft}, true, &p)) != FAR_SUCCESS) return result;
        pieces[0].lLeft = innerLeft - p;
        const long innerRight = z.lRight - Reach(margins.lRight, span);
        if ((result = tip({z.lTop, z.lBottom, innerRight, z.lRight}, false, &p)) != FAR_SUCCESS) return result;
        pieces[0].lRight = innerRight + p;
        pieces[0].lTop = z.lTop;
        pieces[0].lBottom = z.lBottom;
        *count = 0;
        return RemoveNoFilmArea(image, w, h, pieces, margins, maxPieces, count);
    }
    const long span = z.lBottom - z.lTop;
    const long innerTop = z.lTop + Reach(margins.lTop, span);
    if ((result = tip({z.lTop, innerTop, z.lLeft, z.lRight}, true, &p)) != FAR_SUCCESS) return result;
    pieces[0].lTop = innerTop - p;
    const long innerBottom = z.lBottom - Reach(margins.lBottom, span);
    if ((result = tip({innerBottom, z.lBottom, z.lLeft, z.lRight}, false, &p)) != FAR_SUCCESS) return result;
    pieces[0].lBottom = innerBottom + p;
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::RemoveNoFilmArea(unsigned char *image, long w, long h, MYRECT *pieces, MYRECT margins,
                                  long maxPieces, long *count) {
    if (!image || !pieces || !count) return FAR_NO_MEMORY;
    if (maxPieces < 1) return FAR_BAD_PARAMETER;
    if (w < 1 || h < 1) return FAR_BAD_PARAMETER;
    MYRECT &r0 = pieces[0];
    // The stretch lies on the strip image, and no margin is wider than the
    // image: every column and row looked at is one of its own.
    auto within = [](long v, long lo, long hi) { return v < lo ? lo : v > hi ? hi : v; };
    r0.lLeft = within(r0.lLeft, 0, w - 1);
    r0.lRight = within(r0.lRight, 0, w - 1);
    r0.lTop = within(r0.lTop, 0, h - 1);
    r0.lBottom = within(r0.lBottom, 0, h - 1);
    margins.lTop = within(margins.lTop, 0, h);
    margins.lBottom = within(margins.lBottom, 0, h);
    const short bpp = static_cast<short>(GetBytePerPixel());
    const long rowBytes = GetRowByte(w, bpp);
    short r = 0, g = 1, b = 2;
    GetRGBOrder(static_cast<short>(m_FilmData.wPixelLayout), &r, &g, &b);

    const long H80 = static_cast<long>(0.8 * static_cast<double>(r0.lBottom - margins.lBottom - r0.lTop - margins.lTop));
    long T = GetNoFilmThreshold();
    if (m_wFilmKind == FILM_KIND_POSITIVE && m_dwModelId == 102) {
        long *shade = strip::Cells<long>(w, h);
        if (!shade) return FAR_NO_MEMORY;
        long hist[256];
        FAR_RESULT result = MakeShadeData(image, w, h, bpp, rowBytes, shade);
        if (result == FAR_SUCCESS) result = MakeHistogram(shade, w, h, r0, hist);
        std::free(shade);
        if (result != FAR_SUCCESS) return result;
        const long limit = T < 245 ? T : 245;
        // Only levels of the histogram take part in the search.
        const long from = limit < 10 ? 0 : limit - 10, to = limit + 10;
        long p = -1;
        for (long i = from; i <= to; ++i)
            if (p < 0 || hist[i] > hist[p]) p = i;
        T = limit;
        if (p >= 0 && hist[p] >= H80) {
            for (long i = p; i <= 255; ++i)
                if (hist[i] < H80) {
                    T = i;
                    break;
                }
        }
    }

    *count = 0;
    if (r0.lRight < r0.lLeft) return FAR_SUCCESS;
    // Light columns: more than H80 rows let the lamp through (green above T).
    const long first = r0.lLeft, columns = r0.lRight - r0.lLeft + 1;
    long *lit = strip::Cells<long>(columns);
    if (!lit) return FAR_NO_MEMORY;
    std::memset(lit, 0, static_cast<size_t>(columns) * sizeof(long));
    const long y0 = r0.lTop + margins.lTop < 0 ? 0 : r0.lTop + margins.lTop;
    const long y1 = r0.lBottom - margins.lBottom > h - 1 ? h - 1 : r0.lBottom - margins.lBottom;
    for (long y = y0; y <= y1; ++y) {
        const unsigned char *p = image + y * rowBytes + first * bpp + g;
        for (long x = 0; x < columns; ++x, p += bpp)
            if (*p > T) ++lit[x];
    }
    auto light = [&](long x) { return lit[x - first] > H80; };

    const long two = mmtoPixel(2.0, m_FilmData.lResolution);
    long left = r0.lLeft, right = r0.lRight;
    for (long x = r0.lLeft; x <= r0.lRight; ++x) {
        if (!light(x)) continue;
        if (x < r0.lLeft + two)
            for (long y = x + 1; y <= r0.lRight; ++y)
                if (!light(y)) {
                    left = y;
                    break;
                }
        break;
    }
    for (long x = r0.lRight; x >= r0.lLeft; --x) {
        if (!light(x)) continue;
        if (x > r0.lRight - two)
            for (long y = x - 1; y >= r0.lLeft; --y)
                if (!light(y)) {
                    right = y;
                    break;
                }
        break;
    }
    r0.lLeft = left;
    r0.lRight = right;
    if (left >= right) {
        std::free(lit);
        return FAR_SUCCESS;
    }
    long n = 1;
    bool inGap = false;
    for (long x = left; x <= right && n < maxPieces; ++x) {
        if (!inGap && light(x)) {
            pieces[n].lRight = pieces[n - 1].lRight;
            pieces[n - 1].lRight = x - 1;
            inGap = true;
        } else if (inGap && !light(x)) {
            pieces[n].lLeft = x;
            pieces[n].lTop = r0.lTop;
            pieces[n].lBottom = r0.lBottom;
            ++n;
            inGap = false;
        }
    }
    std::free(lit);
    // A gap that opens on the stretch's first column leaves the piece before
    // it without a column: no piece.
    long kept = 0;
    for (long i = 0; i < n; ++i)
        if (pieces[i].lLeft <= pieces[i].lRight) pieces[kept++] = pieces[i];
    *count = kept;
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::AnalysisStripFilmArea(LOCATION_DATA *io, long *count, long maxFrames) {
    if (!count) return FAR_NO_MEMORY;
    if (maxFrames < 1) return FAR_BAD_PARAMETER;
    if (*count <= 0) return FAR_NOT_FOUND;
    if (!io) return FAR_NO_MEMORY;
    const long windowCount = *count;
    long records = 0;
    if (__builtin_mul_overflow(windowCount, maxFrames, &records)) return FAR_NO_MEMORY;
    LOCATION_DATA *windows = strip::Cells<LOCATION_DATA>(windowCount);
    MYRECT *work = strip::Cells<MYRECT>(maxFrames);
    if (!windows || !work) {
        std::free(windows);
        std::free(work);
        return FAR_NO_MEMORY;
    }
    std::memcpy(windows, io, static_cast<size_t>(windowCount) * sizeof(LOCATION_DATA));
    strip::FillOnes(io, records);
    strip::FillOnes(work, maxFrames);

    const short bpp = static_cast<short>(GetBytePerPixel());
    const bool turned = m_dwOrientationFlag != 0;
    FAR_RESULT result = FAR_SUCCESS;
    long k = 0;
    for (long j = 0; j < windowCount && result == FAR_SUCCESS; ++j) {
        LOCATION_DATA over{};
        MYRECT m{};
        if ((result = SetOverRctWindow(&windows[j], &over, &m)) != FAR_SUCCESS) break;
        const long w = turned ? over.lHeight : over.lWidth;
        const long h = turned ? over.lWidth : over.lHeight;
        if (turned) m = {m.lRight, m.lLeft, m.lTop, m.lBottom};  // top, bottom, left, right of the turned image
        const long rowBytes = GetRowByte(w, bpp);
        unsigned char *image = strip::Cells<unsigned char>(rowBytes, h);
        if (!image) {
            result = FAR_NO_MEMORY;
            break;
        }
        std::memset(image, 0, static_cast<size_t>(rowBytes) * static_cast<size_t>(h));
        result = MakeStripDetectData(&over, image, bpp, rowBytes);

        long n = 0;
        const long band = static_cast<long>(0.3 * static_cast<double>(h));
        if (result == FAR_SUCCESS)
            result = DetectStripFilmTip(image, w, h, {band, h - 1 - band, 0, w - 1}, m, true, maxFrames, work, &n);
        if (n > maxFrames) n = maxFrames;
        for (long p = 0; p < n && result == FAR_SUCCESS; ++p) {
            MYRECT &piece = work[p];
            const long inset = static_cast<long>(0.1 * static_cast<double>(Abs(piece.lRight - piece.lLeft) + 1));
            // The pass across fills its own record: the piece keeps its ends.
            MYRECT edges{};
            long unused = 0;
            result = DetectStripFilmTip(image, w, h, {0, h - 1, piece.lLeft + inset, piece.lRight - inset}, m, false,
                                        1, &edges, &unused);
            if (result != FAR_SUCCESS) break;
            piece.lTop = edges.lTop < edges.lBottom ? edges.lTop : edges.lBottom;
            piece.lBottom = edges.lTop < edges.lBottom ? edges.lBottom : edges.lTop;
            MYRECT at = piece;
            if (turned) at = {piece.lLeft, piece.lRight, (h - 1) - piece.lBottom, (h - 1) - piece.lTop};
            LOCATION_DATA &rec = io[k++];
            rec.lTop = over.lTop + at.lTop;
            rec.lLeft = over.lLeft + at.lLeft;
            rec.lWidth = rec.lRectWidth = Abs(at.lRight - at.lLeft) + 1;
            rec.lHeight = rec.lRectHeight = Abs(at.lBottom - at.lTop) + 1;
        }
        std::free(image);
    }
    std::free(windows);
    std::free(work);
    if (result != FAR_SUCCESS) return result;
    *count = k;
    return k == 0 ? FAR_NOT_FOUND : FAR_SUCCESS;
}
