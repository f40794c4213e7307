// Film120.cpp - the frame analyses of 120 (medium-format) film and the
// frame filter of the film-code test: the level threshold and orientation
// before the general frame analysis on the typical-standard path, the frame
// analysis of the upside-left layout (frames of each strip without skew,
// size fitting or gap steps, straight into the result list), and the test
// that drops a frame reaching above a line of the holder.
//
// Entry points: CFAR::AnalysBrownieFilmArea, CFAR::AnalysBrownieHL,
// CFAR::Check4KomaFilm.
//
// In the upside-left analysis every failed allocation is reported as out of
// memory; the frames already found stay in the result list.

#include <cstdint>
#include <cstdlib>

#include "CFAR.h"
#include "SlitLists.h"
#include "windows.h"

FAR_RESULT CFAR::AnalysBrownieFilmArea() {
    int64_t *hist = static_cast<int64_t *>(std::calloc(256, sizeof(int64_t)));
    if (!hist) return FAR_NO_MEMORY;
    if (const FAR_RESULT r = TransTwoValueDataSml(2); r != FAR_SUCCESS) {
        std::free(hist);
        return r;
    }
    const long cells = static_cast<long>(m_sReducedWidth) * m_sReducedHeight;
    for (long k = 0; k < cells && m_plReducedImage; ++k) {
        const long v = m_plReducedImage[k];
        if (v >= 0 && v <= 255) ++hist[v];
    }
    long peak = 0;
    for (long level = 1; level < 30; ++level)
        if (hist[level] > hist[peak]) peak = level;
    std::free(hist);
    if (m_wFilmKind == FILM_KIND_POSITIVE)
        m_sLevelThreshold = static_cast<int16_t>(peak + 20);
    else if (m_wFilmKind == FILM_KIND_MONO_NEGATIVE)
        m_sLevelThreshold = CScanner::GetBWFilmThreshold(static_cast<long>(m_dwModelId), static_cast<short>(peak + 35));
    else
        m_sLevelThreshold = static_cast<int16_t>(peak + 35);

    long word = 0;
    if (!m_ScannerInfo.GetScannerInfo(&word, 3, 6, 3101, 0)) return FAR_BAD_PARAMETER;
    m_dwOrientationFlag = (word & 0xFF) != 0;
    return AnalysPhotoPosition();
}

namespace {

void FreeWork(void *p) {
    if (p) GlobalFree(p);
}

// Rows of a frame: from the first row after the top film-base band to the
// last row before the bottom one. A band is a run of more than q rows whose
// profile stays below t.
void FrameRows(const long *P, long H, long t, long q, long *y0, long *y1) {
    *y0 = 0;
    for (long y = 0, run = 0; y < H; ++y) {
        run = P[y] < t ? run + 1 : 0;
        if (run > q) {
            *y0 = 1 + (y - run + 1);
            break;
        }
    }
    *y1 = H - 1;
    for (long y = H - 1, run = 0; y > *y0; --y) {
        run = P[y] < t ? run + 1 : 0;
        if (run > q) {
            *y1 = (y + run - 1) - 1;
            break;
        }
    }
}

}  // namespace

FAR_RESULT CFAR::AnalysBrownieHL() {
    for (FAR_LIST &list : m_ResultList) {
        std::free(list.pData);
        list.lCount = 0;
        list.pData = static_cast<LOCATION_DATA *>(std::malloc(sizeof(LOCATION_DATA)));
        if (!list.pData) return FAR_NO_MEMORY;
    }
    FAR_LIST &out = m_ResultList[m_wFilmKind == FILM_KIND_POSITIVE ? 1 : 0];
    const long dpi = m_FilmData.lResolution;
    const long G = mmtoPixel(5.0, dpi);
    const bool colour = m_wFilmKind == FILM_KIND_COLOUR_NEGATIVE || m_wFilmKind == FILM_KIND_POSITIVE;

    unsigned char *marks = nullptr;
    long *C = nullptr, *P = nullptr;
    auto finish = [&](FAR_RESULT r) {
        FreeWork(marks);
        std::free(C);
        FreeWork(P);
        return r;
    };
    for (long i = 0; i < m_lStripCount && m_pStripList; ++i) {
        FreeWork(marks);
        std::free(C);
        marks = nullptr, C = nullptr;
        const LOCATION_DATA &window = m_pStripList[i];
        const long W = m_dwOrientationFlag ? window.lRectHeight : window.lRectWidth;
        const long H = m_dwOrientationFlag ? window.lRectWidth : window.lRectHeight;
        long area = 0;
        if (W < 1 || H < 1) continue;  // no strip image
        // An image beyond 32 bits is refused like any failed allocation.
        if (__builtin_mul_overflow(W, H, &area) || area > static_cast<long>(UINT32_MAX)) return finish(FAR_NO_MEMORY);
        marks = static_cast<unsigned char *>(GlobalAlloc(GHND, static_cast<SIZE_T>(area)));
        if (!marks) return finish(FAR_NO_MEMORY);
        // A portrait strip is one block for the threshold; a landscape one
        // holds several frames and gets blocks along it.
        const bool portrait = W <= H;
        const FAR_RESULT r = colour ? TransTwoValueDataFilm(i, W, H, &marks, portrait ? 1 : 0)
                                    : TransTwoValueDataMono(i, W, H, &marks);
        if (r != FAR_SUCCESS) return finish(r);

        C = static_cast<long *>(std::calloc(static_cast<size_t>(W), sizeof(long)));
        if (!C) return finish(FAR_NO_MEMORY);
        const double h = static_cast<double>(H);
        for (long y = static_cast<long>(0.1 * h); static_cast<double>(y) < 0.9 * h && y < H; ++y) {
            const unsigned char *row = marks + y * W;
            for (long x = 0; x < W; ++x)
                if (row[x]) ++C[x];
        }
        const double T = 0.75 * h;
        auto picture = [&](long x) { return x >= 0 && x < W && static_cast<double>(C[x]) < T; };
        long pictureColumns = 0;
        for (long x = 0; x < W; ++x)
            if (picture(x)) ++pictureColumns;
        if (pictureColumns < m_lRefLength2) continue;

        long left = 0, right = W - 1;
        if (i == 0 && right > 1) {
            // The film's ends on the first strip: where 5 mm of picture
            // columns begin from the left and end from the right.
            auto allPicture = [&](long from, long to) {
                if (from < 0 || to >= W) return false;
                for (long x = from; x <= to; ++x)
                    if (!picture(x)) return false;
                return true;
            };
            long leftEdge = -1, rightEdge = -1;
            for (long x = 1; x < W - 1; ++x) {
                if (leftEdge < 0 && allPicture(x, x + G - 1)) leftEdge = x;
                if (rightEdge < 0 && allPicture(W - G - x, W - 1 - x)) rightEdge = W - 1 - x;
                if (leftEdge >= 0 && rightEdge >= 0) break;
                if (rightEdge >= 0 && leftEdge < 0 && x > rightEdge) {
                    rightEdge = -1;  // passed it: no edges
                    break;
                }
            }
            if (leftEdge >= 0 && rightEdge >= 0) {
                if (rightEdge - leftEdge < m_lRefLength2) continue;
                left = leftEdge + 1;
                right = rightEdge - 1;
            }
        }

        LongList S, E;
        const long runs = FindFrameRuns(C, W, left, right, T, G, FirstRunRule::kLookAhead, S, E);
        if (runs < 0) return finish(FAR_NO_MEMORY);
        // A portrait strip is one frame over all its runs.
        long frames = runs;
        if (portrait && runs > 0) {
            E.data[0] = E.data[runs - 1];
            frames = 1;
        }
        long output = 0;
        for (long k = 0; k < frames; ++k)
            if (E.data[k] + 1 - S.data[k] >= m_lRefLength2) ++output;
        if (output == 0) continue;
        LOCATION_DATA *grown = static_cast<LOCATION_DATA *>(
            std::realloc(out.pData, static_cast<size_t>(out.lCount + output) * sizeof(LOCATION_DATA)));
        if (!grown) return finish(FAR_NO_MEMORY);
        out.pData = grown;

        const long q = mmtoPixel(3.0, dpi);
        for (long k = 0; k < frames; ++k) {
            const long s = S.data[k], e = E.data[k];
            if (e + 1 - s < m_lRefLength2) continue;
            P = static_cast<long *>(GlobalAlloc(GHND, static_cast<SIZE_T>(H) * sizeof(long)));
            if (!P) return finish(FAR_NO_MEMORY);
            const long x0 = s > 0 ? s : 0, x1 = e < W - 1 ? e : W - 1;
            for (long y = 0; y < H; ++y) {
                const unsigned char *row = marks + y * W;
                for (long x = x0; x <= x1; ++x)
                    if (row[x]) ++P[y];
            }
            long y0 = 0, y1 = H - 1;
            FrameRows(P, H, static_cast<long>(0.98 * static_cast<double>(e + 1 - s)), q, &y0, &y1);
            FreeWork(P);
            P = nullptr;
            CheckInvalPosition(&y0, &y1, s, e, 0, 0.0, H);
            out.pData[out.lCount++] = ConvertGloabalLocData(window, 0, 0, y0, y1, s, e, 0.0);
        }
    }
    return finish(FAR_SUCCESS);
}

bool CFAR::Check4KomaFilm(LOCATION_DATA strip, long offsetX, long offsetY, long left, long top, long right,
                          long bottom, double angle) {
    long mm = 0;
    if (!m_ScannerInfo.GetScannerInfo(&mm, 1, 1, 1001, 0)) return true;
    const LOCATION_DATA g = ConvertGloabalLocData(strip, offsetX, offsetY, top, bottom, left, right, angle);
    const long limit = mmtoPixel(static_cast<double>(mm), m_FilmData.lResolution);
    const long a = g.lOffsetY >= 0 ? g.lTop : g.lTop + g.lOffsetY;
    return a > limit && a + g.lHeight > limit;
}
