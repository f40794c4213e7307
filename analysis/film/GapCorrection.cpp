// GapCorrection.cpp - the corrections after the chain decision of a strip:
// frames where the decided ones leave room for more (nominal frames on 35 mm
// strips, measured picture runs on 120 film), and gaps moved to the real
// one inside a span that is too narrow or too wide.
//
// Entry points: CFAR::AnalysSlitSpace, CFAR::CorrectSlitPosition,
// CFAR::CorrectSlitPositionBrownie, CFAR::SetSlitPositionBrownie,
// CFAR::CorrectSlitWide.
//
// The column counts come without their length; every position these steps
// compute lies inside the film range (AnalysisRange left to right), and a
// column outside it is never read (it counts as no picture).

#include <cstdlib>

#include "CFAR.h"
#include "SlitLists.h"

namespace {

// The picture limit of the correction steps.
double CorrectionLimit(long H) {
    const long rows = static_cast<long>(0.8 * static_cast<double>(H));
    return static_cast<double>(static_cast<long>(static_cast<double>(rows) * 0.99));
}

// Replaces R's arrays by the completed list.
void TakeOver(SLIT_DATA *R, SLIT_DATA &built) {
    FreeSlit(*R);
    *R = built;
    built = SLIT_DATA{nullptr, nullptr, nullptr, 0};
}

}  // namespace

bool CFAR::AnalysSlitSpace(long *C, long from, long to, long H, double mm) {
    const long need = mmtoPixel(mm, m_FilmData.lResolution);
    if (from >= to) return need < 1;
    const SlitColumns columns(C, m_AnalysisRange, static_cast<double>(static_cast<long>(0.75 * static_cast<double>(H))));
    // Each run of picture columns adds its length less one: the pairs of
    // neighbouring picture columns.
    long pairs = 0;
    if (from < columns.left) from = columns.left;
    if (to > columns.right + 1) to = columns.right + 1;
    for (long x = from; x + 1 < to; ++x)
        if (columns.Picture(x) && columns.Picture(x + 1)) ++pairs;
    return need <= pairs;
}

FAR_RESULT CFAR::SetSlitPositionBrownie(SLIT_DATA *R, long start, long end) {
    if (!R) return FAR_BAD_PARAMETER;
    return AppendSlit(*R, start, end) ? FAR_SUCCESS : FAR_NO_MEMORY;
}

FAR_RESULT CFAR::CorrectSlitPosition(SLIT_DATA *R, long *C, long H) {
    if (!R || R->lCount < 0 || (R->lCount > 0 && (!R->plStart || !R->plEnd))) return FAR_BAD_PARAMETER;
    const SlitLengths len(*this);
    const SlitColumns columns(C, m_AnalysisRange, CorrectionLimit(H));
    const long left = m_AnalysisRange.lLeft, right = m_AnalysisRange.lRight;
    const long pitch = len.fn + len.gn;
    const long fmin = len.fmin > 0 ? len.fmin : 1;  // every frame moves the walk on
    SLIT_DATA built{nullptr, nullptr, nullptr, 0};
    bool ok = true;
    auto add = [&](long s, long e) { ok = ok && AppendSlit(built, s, e); };
    auto space = [&](long from, long to) { return AnalysSlitSpace(C, from, to, H, 5.0); };

    if (R->lCount == 0) {
        // No frame decided: walk the picture columns from the left.
        long x = left;
        while (ok && x + fmin <= right && space(x, right)) {
            if (!(columns.Picture(x) && columns.Picture(x + 1))) {
                ++x;
                continue;
            }
            long e = -1;
            for (long c = x + fmin; c < x + len.fmax && c < right && e < 0; ++c)
                if (columns.Picture(c) && !columns.Picture(c + 1)) e = c;
            if (e < 0) e = x + len.L36 < right ? x + len.L36 : right;
            add(x, e);
            x = e + len.g15;
        }
    } else if (pitch > 0) {
        const long *S = R->plStart, *E = R->plEnd;
        const long last = R->lCount - 1;
        for (long k = 0; k <= last && ok; ++k) {
            if (k == 0 && S[0] - left > m_lRefLength2) {
                const long d = S[0] - left, q = d / pitch;
                if (d % pitch > m_lRefLength2) {
                    const long e = S[0] - len.gn - q * pitch;
                    if (space(left, e)) add(left, e);
                }
                for (long m = q - 1; m >= 0 && ok; --m) {
                    const long e = S[0] - m * pitch - len.gn;
                    if (space(S[0] - (m + 1) * pitch, e)) add(e - len.fn, e);
                }
            }
            add(S[k], E[k]);
            if (k < last && S[k + 1] - E[k] > pitch) {
                const long g = S[k + 1] - E[k];
                for (long m = 1; m <= g / pitch && ok; ++m) {
                    const long a = E[k] + len.gn + (m - 1) * pitch;
                    if (space(a, E[k] + m * pitch)) add(a, a + len.fn);
                }
            }
            if (k == last && right - E[k] > m_lRefLength2) {
                const long d = right - E[k];
                for (long m = 1; m <= d / pitch && ok; ++m) {
                    const long a = E[k] + len.gn + (m - 1) * pitch;
                    if (space(a, E[k] + m * pitch)) add(a, a + len.fn);
                }
                if (d % pitch > m_lRefLength2) {
                    const long a = E[k] + len.gn + (d / pitch) * pitch;
                    if (space(a, right)) add(a, right);
                }
            }
        }
    } else {
        // No frame pitch at this resolution: the decided frames stay.
        for (long k = 0; k < R->lCount && ok; ++k) add(R->plStart[k], R->plEnd[k]);
    }
    if (!ok) {
        FreeSlit(built);
        return FAR_NO_MEMORY;
    }
    TakeOver(R, built);
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::CorrectSlitPositionBrownie(SLIT_DATA *R, long *C, long H) {
    if (!R || R->lCount < 0 || (R->lCount > 0 && (!R->plStart || !R->plEnd))) return FAR_BAD_PARAMETER;
    const SlitLengths len(*this);
    const SlitColumns columns(C, m_AnalysisRange, CorrectionLimit(H));
    const long left = m_AnalysisRange.lLeft, right = m_AnalysisRange.lRight;
    const long pitch = len.fn + len.gmin;
    const long fmin = len.fmin > 0 ? len.fmin : 1;  // every frame moves the walk on
    SLIT_DATA built{nullptr, nullptr, nullptr, 0};
    FAR_RESULT failure = FAR_SUCCESS;
    auto add = [&](long s, long e) {
        if (failure == FAR_SUCCESS) failure = SetSlitPositionBrownie(&built, s, e);
    };
    auto space = [&](long from, long to) { return AnalysSlitSpace(C, from, to, H, 5.0); };
    // Forward from x: picture runs of at least the frame minimum.
    auto forward = [&](long x) {
        while (failure == FAR_SUCCESS && x + fmin <= right && space(x, right - 5)) {
            if (!(columns.Picture(x) && columns.Picture(x + 1))) {
                ++x;
                continue;
            }
            long e = -1;
            for (long c = x + fmin; c < x + len.fmax && c <= right && e < 0; ++c)
                if (c < right && columns.Picture(c) && !columns.Picture(c + 1)) e = c;
            if (e < 0) e = x + fmin;
            add(x, e);
            x = e + len.gmin;
        }
    };
    // Backward from e down to above `floor`: picture runs ending at e.
    auto backward = [&](long e, long floor, long spaceFrom, bool strict) {
        while (failure == FAR_SUCCESS && (strict ? e - fmin > floor : e - fmin >= floor) && space(spaceFrom, e)) {
            if (!(columns.Picture(e) && columns.Picture(e - 1))) {
                --e;
                continue;
            }
            long s = -1;
            for (long c = e - fmin; c > e - len.fmax && (strict ? c > floor : c >= floor) && s < 0; --c)
                if (c > floor && columns.Picture(c) && !columns.Picture(c - 1)) s = c;
            if (s < 0) s = e - fmin;
            add(s, e);
            e = s - len.gmin;
        }
    };

    if (R->lCount == 0) {
        forward(left + 5);
    } else {
        const long *S = R->plStart, *E = R->plEnd;
        const long last = R->lCount - 1;
        for (long k = 0; k <= last && failure == FAR_SUCCESS; ++k) {
            if (k == 0 && S[0] - left > pitch) backward(S[0] - len.gmin, left, left + 5, false);
            add(S[k], E[k]);
            if (k < last && S[k + 1] - E[k] > pitch) {
                const long x = E[k] + len.gmin;
                backward(S[k + 1] - len.gmin, x, x, true);
            }
            if (k == last && right - E[k] > pitch) forward(E[k] + len.gmin);
        }
    }
    if (failure != FAR_SUCCESS) {
        FreeSlit(built);
        return failure;
    }
    TakeOver(R, built);
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::CorrectSlitWide(int strip, SLIT_DATA *R, long W, long H) {
    if (!R || R->lCount < 0 || (R->lCount > 0 && (!R->plStart || !R->plEnd))) return FAR_BAD_PARAMETER;
    const SlitLengths len(*this);
    const long left = m_AnalysisRange.lLeft, right = m_AnalysisRange.lRight;
    long *S = R->plStart, *E = R->plEnd;
    for (long k = 0; k + 1 < R->lCount; ++k) {
        const long g = S[k + 1] - E[k];
        const long w0 = E[k] - S[k], w1 = E[k + 1] - S[k + 1];
        long a = 0, b = 0;
        if (g < len.gmin && (w0 > len.fn || w1 > len.fn)) {
            // Too narrow beside a long frame: look a gap minimum further
            // on each side.
            a = E[k] - len.gmin >= left ? E[k] - len.gmin : E[k];
            b = S[k + 1] + len.gmin <= right ? S[k + 1] + len.gmin : S[k + 1];
        } else if (g > len.gx && (w0 < m_lRefLength3 || w1 < m_lRefLength3)) {
            a = E[k];
            b = S[k + 1];
        } else {
            continue;
        }
        const long span = b - a;
        if (span <= 0) continue;
        long *L = static_cast<long *>(std::calloc(static_cast<size_t>(span), sizeof(long)));
        if (!L) return FAR_NO_MEMORY;
        MakeProjectionListLocate(strip, L, a, b, W, H);
        long peak = 0;
        for (long j = 0; j < span; ++j)
            if (L[j] > peak) peak = L[j];
        const long t = static_cast<long>(0.95 * static_cast<double>(peak));
        long gs = -1, ge = -1, open = -1;
        for (long j = 2; j < span - 1; ++j) {
            if (open < 0) {
                if (L[j - 2] < t && L[j - 1] < t && L[j] >= t && L[j + 1] >= t) open = j;
            } else if (L[j - 2] >= t && L[j - 1] >= t && L[j] < t && L[j + 1] < t) {
                if (j - open > len.gmin) {
                    gs = open, ge = j;
                    break;
                }
                open = -1;  // too narrow for a gap: forget it
            }
        }
        std::free(L);
        if (gs < 0) continue;
        const long limit = len.fn + len.gx;
        if (E[k] + gs - S[k] < limit && E[k + 1] + span - S[k + 1] - ge < limit) {
            E[k] = a + gs;
            S[k + 1] = a + ge;
            if (R->plWidth) {
                R->plWidth[k] = E[k] - S[k];
                R->plWidth[k + 1] = E[k + 1] - S[k + 1];
            }
        }
    }
    return FAR_SUCCESS;
}
