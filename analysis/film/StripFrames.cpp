// StripFrames.cpp - the frames inside each film strip: a mark image of the
// strip (picture or not), turned by the frames' skew, the film range along
// the strip, the frame runs and their lengths, each frame's extent across
// the strip, and the hand-over to the equal-size step that fills the result
// list of the film kind.
//
// Entry point: CFAR::AnalysPhotoPosition.
//
// Only rectangles that were stored count: a strip whose frames were all
// dropped leaves no strip record behind, and a strip's frame count is the
// number of its rectangles, whatever the length regularisation counted, so
// the equal-size step never reads a rectangle that was not written.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "AnalysisNumbers.h"
#include "CFAR.h"
#include "SlitLists.h"
#include "windows.h"

namespace {

// A GlobalAlloc work image of count elements, refused beyond 32 bits.
void *WorkImage(long count, long elementSize) {
    long bytes = 0;
    if (count < 1 || __builtin_mul_overflow(count, elementSize, &bytes) || bytes > static_cast<long>(UINT32_MAX))
        return nullptr;
    return GlobalAlloc(GHND, static_cast<SIZE_T>(bytes));
}

void FreeWork(void *p) {
    if (p) GlobalFree(p);
}


// The frame-length regularisation of the small transparency-unit area:
// short runs close together become one frame, a single short frame is
// stretched to the longest frame length from the side with room. Removed
// entries are set to -1. Answers the number of frames it counts.
long RegulariseFrameLengths(long *S, long *E, long n, long left, long right, long Lmin, long Lmax, long r, long p37) {
    long frames = 0;
    auto length = [&](long k) { return E[k] + 1 - S[k]; };
    for (long k = 0; k < n; ++k) {
        const long s = S[k], e = E[k];
        long len = e + 1 - s;
        if (len >= Lmax) {
            ++frames;
            continue;
        }
        if (s == -1 || e == -1) continue;
        bool counted = false;
        bool startFix = false;
        if (k < n - 1 && E[k + 1] - s + 1 < p37) {
            long last = n;
            for (long j = k + 2; j < n; ++j)
                if (E[j] + 1 - s >= p37) {
                    last = j;
                    break;
                }
            if (last == n || S[last] - E[last - 1] < 2 * r) {
                long j = k + 1;
                for (; j < n && E[j] - S[k] < p37 - 1; ++j) {
                    E[k] = E[j];
                    S[j] = E[j] = -1;
                }
                if (j == n && length(k) < Lmax) E[k] = S[k] + Lmax < right ? S[k] + Lmax : right - 1;
            }
            len = length(k);
            if (len >= Lmin) ++frames, counted = true;
            startFix = Lmin <= len && len < Lmax;
        } else if (k < n - 1) {
            if (len < Lmin) continue;
            if (s + Lmin < S[k + 1] && E[k + 1] - S[k + 1] >= Lmax) {
                E[k] = S[k + 1] - r;
                len = length(k);
                if (len >= Lmin) ++frames, counted = true;
                startFix = Lmin <= len && len < Lmax;
            } else {
                startFix = true;
            }
        } else {
            // The last frame.
            if (len < Lmin) continue;
            E[k] = s + Lmax < right ? s + Lmax : right - 2;
            const long v = E[k] - Lmax;
            if (k == 0) {
                if (left < v)
                    S[k] = v;
                else if (left < r)
                    S[k] = left + 1;
            } else {
                const long p = E[k - 1];
                if (p < v && v - p < 2 * r) S[k] = v;
            }
            if (length(k) >= Lmin) ++frames;
            continue;
        }
        if (!startFix) continue;
        // Start fix: the frame ends where it ends; its start goes back by
        // the longest frame length when there is room.
        const long v = E[k] - Lmax;
        long earlier = -1;
        for (long j = k - 1; j >= 0 && earlier < 0; --j)
            if (S[j] != -1) earlier = j;
        if (k == 0 || earlier < 0) {
            S[k] = left < v ? v : left + 1;
        } else if (E[earlier] < v) {
            S[k] = v;
        } else if (left < v) {
            S[k] = v;
            const bool validBefore = length(earlier) >= Lmin;
            const long end = S[k] - 2 * r;
            E[earlier] = end <= left ? S[earlier] : end;
            const bool validAfter = length(earlier) >= Lmin;
            if (validBefore && !validAfter) --frames;
            if (!validBefore && validAfter) ++frames;
        }
        if (!counted && length(k) >= Lmin) ++frames;
    }
    return frames;
}

// Everything one strip allocates.
struct StripWork {
    unsigned char *marks = nullptr;   // GlobalAlloc, W x H
    unsigned char *turned = nullptr;  // GlobalAlloc, W' x H'
    long *lists[3] = {nullptr, nullptr, nullptr};
    long *C = nullptr, *C2 = nullptr;
    long *S = nullptr, *E = nullptr;
    long *profile = nullptr;

    StripWork() = default;
    StripWork(const StripWork &) = delete;
    StripWork &operator=(const StripWork &) = delete;
    ~StripWork() { Release(); }
    void Release() {
        FreeWork(marks);
        FreeWork(turned);
        for (long *&l : lists) std::free(l), l = nullptr;
        std::free(C);
        std::free(C2);
        std::free(S);
        std::free(E);
        FreeWork(profile);
        marks = turned = nullptr;
        C = C2 = S = E = profile = nullptr;
    }
};

}  // namespace

FAR_RESULT CFAR::AnalysPhotoPosition() {
    // The film-code test of the models whose holder position matters.
    long filmCode = -1;
    {
        long word = 0;
        if (m_ScannerInfo.GetScannerInfo(&word, 1, 1, 1000, 0) && word != 0) filmCode = GetFilmType();
    }
    SetFrameSepSize();

    const long dpi = m_FilmData.lResolution;
    const uint16_t areaClass = m_FilmData.wTpuAreaClass;
    WIN_INFO *strips = static_cast<WIN_INFO *>(std::malloc(sizeof(WIN_INFO)));
    MYRECT *rects = static_cast<MYRECT *>(std::malloc(sizeof(MYRECT)));
    long stripCount = 0, rectCapacity = 1, stored = 0;
    auto finish = [&](FAR_RESULT r) {
        std::free(strips);
        std::free(rects);
        return r;
    };
    if (!strips || !rects) return finish(FAR_NO_MEMORY);
    for (FAR_LIST &list : m_ResultList) {
        std::free(list.pData);
        list.pData = nullptr;
        list.lCount = 0;
    }

    const long G = mmtoPixel(5.0, dpi);
    StripWork work;
    for (long i = 0; i < m_lStripCount && m_pStripList; ++i) {
        work.Release();
        const LOCATION_DATA &window = m_pStripList[i];
        const long W = m_dwOrientationFlag ? window.lRectHeight : window.lRectWidth;
        const long H = m_dwOrientationFlag ? window.lRectWidth : window.lRectHeight;
        long area = 0;
        if (W < 1 || H < 1) continue;  // no strip image
        if (__builtin_mul_overflow(W, H, &area)) return finish(FAR_NO_MEMORY);
        work.marks = static_cast<unsigned char *>(WorkImage(area, 1));
        if (!work.marks) return finish(FAR_NO_MEMORY);

        const bool colour = m_wFilmKind == FILM_KIND_COLOUR_NEGATIVE || m_wFilmKind == FILM_KIND_POSITIVE;
        if (areaClass != 2) {
            for (long *&l : work.lists) {
                l = static_cast<long *>(std::calloc(static_cast<size_t>(W), sizeof(long)));
                if (!l) return finish(FAR_NO_MEMORY);
            }
            if (colour)
                MakeProjectionListFilm(i, W, H, work.lists, work.marks);
            else
                MakeProjectionListMonoNega(i, W, H, work.lists, work.marks);
        } else {
            const FAR_RESULT r = colour ? TransTwoValueDataFilm(i, W, H, &work.marks, 0)
                                        : TransTwoValueDataMono(i, W, H, &work.marks);
            if (r != FAR_SUCCESS) return finish(r);
        }
        double theta = 0.0;
        if (const FAR_RESULT r = FindSkewAngleFilm(i, work.marks, &theta); r != FAR_SUCCESS) return finish(r);
        if (areaClass != 2 || !std::isfinite(theta)) theta = 0.0;

        // The deskewed frame: the strip image turned by theta.
        const double s = std::sin(std::fabs(theta)), c = std::cos(std::fabs(theta));
        const double w = static_cast<double>(W), h = static_cast<double>(H);
        const long Wt = TruncL(w * c + h * s + 0.5), Ht = TruncL(h * c + w * s + 0.5);
        const long offsetY = theta < 0 ? -TruncL(w * s + 0.5) : 0;
        const long offsetX = theta > 0 ? -TruncL(h * s + 0.5) : 0;
        long turnedArea = 0;
        if (Wt < 1 || Ht < 1) continue;
        if (__builtin_mul_overflow(Wt, Ht, &turnedArea)) return finish(FAR_NO_MEMORY);
        work.turned = static_cast<unsigned char *>(WorkImage(turnedArea, 1));
        if (!work.turned) return finish(FAR_NO_MEMORY);
        if (theta == 0.0) {
            for (long k = 0; k < area; ++k)
                if (work.marks[k] == 1 || work.marks[k] == 2) work.turned[k] = work.marks[k];
        } else {
            for (long y = 0; y < Ht; ++y)
                for (long x = 0; x < Wt; ++x) {
                    const long sx = TruncL(GetRotationX(x, y, -theta) + 0.5) + offsetX;
                    const long sy = TruncL(GetRotationY(x, y, -theta) + 0.5) + offsetY;
                    if (sx < 0 || sx >= W || sy < 0 || sy >= H) continue;
                    const unsigned char m = work.marks[sy * W + sx];
                    if (m == 1 || m == 2) work.turned[y * Wt + x] = m;
                }
        }
        FreeWork(work.marks);
        work.marks = nullptr;

        // Column counts over the middle rows: every mark, and marks 2.
        work.C = static_cast<long *>(std::calloc(static_cast<size_t>(Wt), sizeof(long)));
        work.C2 = static_cast<long *>(std::calloc(static_cast<size_t>(Wt), sizeof(long)));
        if (!work.C || !work.C2) return finish(FAR_NO_MEMORY);
        const double ht = static_cast<double>(Ht);
        for (long y = TruncL(0.1 * ht); static_cast<double>(y) < 0.9 * ht && y < Ht; ++y) {
            const unsigned char *row = work.turned + y * Wt;
            for (long x = 0; x < Wt; ++x) {
                if (row[x]) ++work.C[x];
                if (row[x] == 2) ++work.C2[x];
            }
        }
        const double T = 0.75 * h;
        long pictureColumns = 0;
        for (long x = 0; x < Wt; ++x)
            if (static_cast<double>(work.C[x]) < T) ++pictureColumns;
        if (pictureColumns < m_lRefLength2) continue;

        // The film range: from the first column after the no-film columns
        // (mark 2) that no further no-film column follows within 5 mm.
        const double noFilm = 0.8 * h;
        auto isNoFilm = [&](long x) { return static_cast<double>(work.C2[x]) >= noFilm; };
        long left = 0;
        for (long x = 0; x < Wt; ++x) {
            if (isNoFilm(x)) continue;
            long again = -1;
            for (long a = x + 1; a <= x + G - 1 && a < Wt - 1 && again < 0; ++a)
                if (isNoFilm(a)) again = a;
            if (again < 0) {
                left = x + 1;
                break;
            }
            x = again;  // the scan goes on from that column
        }
        long right = Wt - 1;
        for (long x = Wt - 1; x > left; --x) {
            if (isNoFilm(x)) continue;
            long again = -1;
            for (long a = x - 1; a >= x - G + 1 && a > left && again < 0; --a)
                if (isNoFilm(a)) again = a;
            if (again < 0) {
                right = x - 1;
                break;
            }
            x = again;
        }
        std::free(work.C2);
        work.C2 = nullptr;
        m_AnalysisRange.lLeft = left;
        m_AnalysisRange.lRight = right;

        // Frame runs; where the first one may start depends on the layout.
        const FirstRunRule rule = m_lMatType == 5   ? FirstRunRule::kThreeColumns
                                  : areaClass == 2 ? FirstRunRule::kLookAhead
                                                   : FirstRunRule::kNone;
        long n = 0;
        {
            LongList s0, e0;
            n = FindFrameRuns(work.C, Wt, left, right, T, G, rule, s0, e0);
            if (n < 0) return finish(FAR_NO_MEMORY);
            work.S = s0.Release();
            work.E = e0.Release();
        }

        long frames = 0;
        if (areaClass == 2) {
            frames = RegulariseFrameLengths(work.S, work.E, n, left, right, m_lRefLength2, m_lRefLength3,
                                            mmtoPixel(1.8, dpi), mmtoPixel(37.0, dpi));
        } else {
            frames = AnalysSlitPosition(i, W, H, work.C, &work.S, &work.E, &n, work.lists);
            if (frames < 0) return finish(FAR_NO_MEMORY);
        }
        std::free(work.C);
        work.C = nullptr;
        for (long *&l : work.lists) std::free(l), l = nullptr;
        if (frames <= 0 || n <= 0) continue;

        // Room for this strip's record and its frames.
        WIN_INFO *grownStrips = static_cast<WIN_INFO *>(
            std::realloc(strips, static_cast<size_t>(stripCount + 1) * sizeof(WIN_INFO)));
        if (!grownStrips) return finish(FAR_NO_MEMORY);
        strips = grownStrips;
        if (stored + n > rectCapacity) {
            MYRECT *grownRects =
                static_cast<MYRECT *>(std::realloc(rects, static_cast<size_t>(stored + n) * sizeof(MYRECT)));
            if (!grownRects) return finish(FAR_NO_MEMORY);
            rects = grownRects;
            rectCapacity = stored + n;
        }
        SetFilmAreaInfo(strips, stripCount + 1, Wt, Ht, theta, offsetX, offsetY, frames, i);

        long kept = 0;
        const double px23 = static_cast<double>(dpi) * 23.0 / 25.4, px15 = static_cast<double>(dpi) * 1.5 / 25.4;
        for (long k = 0; k < n && kept < UINT16_MAX; ++k) {
            const long S = work.S[k], E = work.E[k];
            if (S < 0 || E + 1 - S < m_lRefLength2) continue;  // removed or too short
            // The frame's columns inside the deskewed image.
            const long x0 = S > 0 ? S : 0, x1 = E < Wt - 1 ? E : Wt - 1;
            long y0 = 0, y1 = Ht - 1;
            if (m_HolderId != IPC_HOLDER_120_FILM) {
                work.profile = static_cast<long *>(WorkImage(Ht, sizeof(long)));
                if (!work.profile) return finish(FAR_NO_MEMORY);
                long *P = work.profile;
                for (long y = 0; y < Ht; ++y) {
                    const unsigned char *row = work.turned + y * Wt;
                    for (long x = x0; x <= x1; ++x)
                        if (row[x]) ++P[y];
                }
                const double len = static_cast<double>(E - S + 1);
                const long m = TruncL(0.5 * ht);
                long found = -1;
                for (long y = m; y >= 0 && found < 0; --y)
                    if (static_cast<double>(P[y]) > 0.98 * len) found = y;
                if (found >= 0) {
                    y0 = found + 1;
                } else {
                    y0 = 0;
                    long best = -1;
                    for (long t = 1; t <= 20 && t - 1 < Ht; ++t)
                        if (static_cast<double>(P[t - 1]) > 0.5 * len && P[t - 1] > best) best = P[t - 1], y0 = t;
                }
                found = -1;
                for (long y = m; y < Ht && found < 0; ++y)
                    if (static_cast<double>(P[y]) > 0.98 * len) found = y;
                if (found >= 0) {
                    y1 = found - 1;
                } else {
                    y1 = Ht - 1;
                    long best = -1;
                    for (long row = Ht - 1; row >= Ht - 20 && row >= 0; --row)
                        if (static_cast<double>(P[row]) > 0.7 * len && P[row] > best) best = P[row], y1 = row - 1;
                }
                if (areaClass != 2 && y1 - y0 <= TruncL(10.0 * static_cast<double>(dpi) / 25.4)) {
                    // A frame no higher than 10 mm: take the rows between the
                    // film-base runs at the top and at the bottom instead.
                    const long t = TruncL(0.98 * len);
                    const long q = TruncL(m_dFrameSepSizes[3] * static_cast<double>(dpi) / 25.4);
                    long a = 0, b = Ht - 1;
                    for (long y = 0, run = 0; y < Ht; ++y) {
                        run = P[y] < t ? run + 1 : 0;
                        if (run > q) {
                            a = 1 + (y - run + 1);
                            break;
                        }
                    }
                    for (long y = Ht - 1, run = 0; y > a; --y) {
                        run = P[y] < t ? run + 1 : 0;
                        if (run > q) {
                            b = (y + run - 1) - 1;
                            break;
                        }
                    }
                    if (b - a >= y1 - y0) y0 = a, y1 = b;
                }
                if (static_cast<double>(y1 - y0) < px23) {
                    if (static_cast<double>(y0) <= px15) {
                        const long to = TruncL(static_cast<double>(y0) + px23);
                        y1 = to >= Ht ? Ht - 1 : to;
                    } else if (static_cast<double>(y1) >= ht - px15) {
                        const long from = TruncL(static_cast<double>(y1) - px23);
                        y0 = from < 0 ? 0 : from;
                    }
                }
                FreeWork(work.profile);
                work.profile = nullptr;
            }
            CheckInvalPosition(&y0, &y1, S, E, offsetY, theta, H);

            // A frame whose rectangle is all film base, gap or holder, or
            // holds no pixel at all, is no frame.
            long marked = 0, counted = 0;
            const long r0 = y0 > 0 ? y0 : 0, r1 = y1 < Ht - 1 ? y1 : Ht - 1;
            const long c1 = E - 1 < Wt - 1 ? E - 1 : Wt - 1;
            for (long y = r0; y <= r1; ++y) {
                const unsigned char *row = work.turned + y * Wt;
                for (long x = x0; x <= c1; ++x, ++counted)
                    if (row[x] == 1 || row[x] == 2) ++marked;
            }
            if (counted == 0 || marked >= counted) continue;
            if (filmCode == 11 && !Check4KomaFilm(window, offsetX, offsetY, S, y0, E, y1, theta)) continue;
            SetPhotoLocalPosition(rects[stored + kept], y0, y1, S, E);
            ++kept;
        }
        FreeWork(work.turned);
        work.turned = nullptr;
        if (kept == 0) continue;  // the record goes with its frames
        strips[stripCount].sFrameCount = static_cast<uint16_t>(kept);
        ++stripCount;
        stored += kept;
    }
    return finish(SizeCheckAndConvert2Data(strips, rects, stored, stripCount, true));
}
