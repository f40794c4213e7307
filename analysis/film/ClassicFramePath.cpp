// ClassicFramePath.cpp - the classic frame path of film-area recognition:
// the reduced image and its level threshold, the orientation of the film on
// the preview, the hand-over to the strip search or the 120-film holder
// windows and then to the frame analysis; and the frame and gap sizes that
// every frame analysis reads.
//
// Entry points: CFAR::AnalysFilmArea, CFAR::DecideUpSideLeft,
// CFAR::MakeProjectionListSml, CFAR::SetFrameSepSize.

#include <cstdint>
#include <cstdlib>

#include "CFAR.h"
#include "StripImage.h"
#include "windows.h"

namespace {

// The darkest clearly populated level among the first 30: the film base
// shows as the dark peak of the block means. Ties keep the lower level.
long DarkPeak(const long *hist) {
    long best = 0;
    for (long level = 1; level < 30; ++level)
        if (hist[level] > hist[best]) best = level;
    return best;
}

// A zeroed GlobalAlloc block of count longs (at least one).
long *AllocateLongs(long count) {
    const long n = count > 0 ? count : 1;
    return static_cast<long *>(GlobalAlloc(GHND, static_cast<SIZE_T>(n) * sizeof(long)));
}

// Sum of the steps between neighbours and the number of entries above a
// share of the other axis, over entries 0 to n - 2.
void Variation(const long *list, long n, double limit, long *sum, long *count) {
    *sum = 0;
    *count = 0;
    for (long i = 0; i + 1 < n; ++i) {
        const int32_t step = static_cast<int32_t>(list[i + 1]) - static_cast<int32_t>(list[i]);
        *sum += step < 0 ? -static_cast<long>(step) : step;
        if (static_cast<double>(list[i]) > limit) ++*count;
    }
}

// sumA / countA < sumB / countB in floating point, where a count of 0 makes
// its quotient infinite (sum above 0) or undefined (sum 0), and an undefined
// quotient compares false. Worked out without dividing by zero.
bool QuotientLess(long sumA, long countA, long sumB, long countB) {
    const bool undefinedA = countA == 0 && sumA == 0, undefinedB = countB == 0 && sumB == 0;
    if (undefinedA || undefinedB) return false;
    const bool infiniteA = countA == 0, infiniteB = countB == 0;
    if (infiniteA) return false;  // +inf is less than nothing
    if (infiniteB) return true;   // a finite quotient is less than +inf
    return static_cast<double>(sumA) / static_cast<double>(countA) <
           static_cast<double>(sumB) / static_cast<double>(countB);
}

// True when every entry of list in [from, to) is below limit; an empty range
// (also one that reaches outside the list) is empty.
bool BandEmpty(const long *list, long n, long from, long to, long limit) {
    if (from < 0) from = 0;
    if (to > n) to = n;
    for (long i = from; i < to; ++i)
        if (list[i] >= limit) return false;
    return true;
}

long RoundShare(double share, long extent) { return static_cast<long>(share * static_cast<double>(extent) + 0.5); }

}  // namespace

FAR_RESULT CFAR::AnalysFilmArea() {
    long *hist = static_cast<long *>(GlobalAlloc(GHND, 256 * sizeof(long)));
    if (!hist) return FAR_NO_MEMORY;
    FAR_RESULT result = TransTwoValueDataSml(2);
    if (result != FAR_SUCCESS) {
        GlobalFree(hist);
        return result;
    }
    const long cells = static_cast<long>(m_sReducedWidth) * m_sReducedHeight;
    for (long i = 0; i < cells; ++i) {
        const long level = m_plReducedImage[i];
        if (level >= 0 && level <= 255) ++hist[level];
    }
    const long peak = DarkPeak(hist);
    GlobalFree(hist);
    if (m_wFilmKind == FILM_KIND_POSITIVE)
        m_sLevelThreshold = static_cast<int16_t>(peak + 20);
    else if (m_wFilmKind == FILM_KIND_MONO_NEGATIVE)
        m_sLevelThreshold = CScanner::GetBWFilmThreshold(static_cast<long>(m_dwModelId), static_cast<short>(peak + 35));
    else
        m_sLevelThreshold = static_cast<int16_t>(peak + 35);

    // Blocks of a fiftieth of an inch for the small transparency-unit areas,
    // three fiftieths for the large ones. Below 100 dpi that is no block at
    // all: such a preview is refused rather than divided by.
    const long tenths = m_FilmData.lResolution / 100;
    m_sReductionStep = static_cast<int16_t>(tenths * (m_FilmData.wTpuAreaClass > 1 ? 2 : 6));
    if (m_sReductionStep < 1) return FAR_BAD_PARAMETER;
    if ((result = TransTwoValueDataSml(0)) != FAR_SUCCESS) return result;

    long orientation = 0;
    if (ReadParameter(*this, 3, 4, 3101, 0, &orientation)) {
        m_dwOrientationFlag = orientation != 0;
    } else if (m_HolderId == IPC_HOLDER_120_FILM) {
        m_dwOrientationFlag = 1;
    } else if ((result = DecideUpSideLeft()) != FAR_SUCCESS) {
        return result;
    }

    if (m_FilmData.wTpuAreaClass == 3 || m_FilmData.wTpuAreaClass == 4) {
        if ((result = TransTwoValueDataSml(3)) != FAR_SUCCESS) return result;
    }

    if (m_HolderId == IPC_HOLDER_120_FILM)
        result = GetHolderWindowArea(static_cast<long>(m_dwModelId));
    else
        result = AnalysFilmHolderPL();
    if (result != FAR_SUCCESS) return result;

    return m_dwUpSideLeftFlag == 1 ? AnalysBrownieHL() : AnalysPhotoPosition();
}

void CFAR::MakeProjectionListSml(long *columns, long *rows) {
    const long w = m_sReducedWidth, h = m_sReducedHeight;
    if (columns)
        for (long x = 0; x < w; ++x) columns[x] = 0;
    if (rows)
        for (long y = 0; y < h; ++y) rows[y] = 0;
    if (m_plReducedImage && columns && rows) {
        for (long y = 0; y < h; ++y) {
            const long *cell = m_plReducedImage + y * w;
            for (long x = 0; x < w; ++x) {
                if (cell[x] != 1) continue;
                ++columns[x];
                ++rows[y];
            }
        }
    }
    m_AnalysisRange = MYRECT{0, h - 1, 0, w - 1};
}

FAR_RESULT CFAR::DecideUpSideLeft() {
    const long w = m_sReducedWidth, h = m_sReducedHeight;
    long *columns = AllocateLongs(w);
    long *rows = AllocateLongs(h);
    if (!columns || !rows) {
        if (columns) GlobalFree(columns);
        if (rows) GlobalFree(rows);
        return FAR_NO_MEMORY;
    }
    MakeProjectionListSml(columns, rows);

    long columnSum = 0, columnCount = 0, rowSum = 0, rowCount = 0;
    Variation(columns, w, 0.1 * static_cast<double>(h), &columnSum, &columnCount);
    Variation(rows, h, 0.1 * static_cast<double>(w), &rowSum, &rowCount);
    m_dwOrientationFlag = QuotientLess(rowSum, rowCount, columnSum, columnCount) ? 1 : 0;

    switch (m_FilmData.wTpuAreaClass) {
    case 0:
        m_dwOrientationFlag = 0;
        break;
    case 3: {
        // The upside-left layout leaves a clear column band near the middle
        // of the holder with film on it and an empty row band a third down.
        const bool columnBandEmpty =
            BandEmpty(columns, w, RoundShare(0.4497487, w - 1), RoundShare(0.5753768, w - 1), h / 100 + 1);
        const bool rowBandEmpty =
            BandEmpty(rows, h, RoundShare(0.2929515, h - 1), RoundShare(0.3259911, h - 1), w / 100 + 1);
        if (rowBandEmpty && !columnBandEmpty) {
            m_dwUpSideLeftFlag = 1;
            m_dwOrientationFlag = 0;
        }
        break;
    }
    default:
        break;
    }
    GlobalFree(columns);
    GlobalFree(rows);
    return FAR_SUCCESS;
}

void CFAR::SetFrameSepSize() {
    // Frame minimum, nominal, maximum; gap minimum, nominal, maximum (mm).
    static const double kMediumFormat[5][6] = {
        {38.5, 41.5, 43.5, 1.0, 1.8, 10.0},
        {53.0, 56.0, 58.0, 1.0, 1.8, 10.0},
        {66.0, 69.0, 71.0, 1.0, 1.8, 10.0},
        {73.5, 76.5, 78.5, 1.0, 1.8, 10.0},
        {79.6, 82.6, 84.6, 1.0, 1.8, 10.0},
    };
    static const double kStripNewer[6] = {34.0, 36.0, 38.0, 1.0, 2.0, 3.0};
    static const double kStripOlder[6] = {33.0, 35.6, 38.0, 1.0, 1.8, 3.0};

    const long size = static_cast<long>(m_FilmSize);
    const double *row = kStripOlder;
    if (size >= 1 && size <= 5)
        row = kMediumFormat[size - 1];
    else if (CScanner::Upper420Version(static_cast<long>(m_dwModelId)))
        row = kStripNewer;
    for (int i = 0; i < 6; ++i) m_dFrameSepSizes[i] = row[i];
    // The nominal lengths of these sizes are quoted with a millimetre of
    // margin; size 4's is not.
    if (size == 1 || size == 2 || size == 3 || size == 5) m_dFrameSepSizes[1] -= 1.0;

    const long dpi = m_FilmData.lResolution;
    if (m_HolderId == IPC_HOLDER_120_FILM) {
        m_lRefLength3 = mmtoPixel(m_dFrameSepSizes[2], dpi);
        m_lRefLength2 = static_cast<long>(static_cast<double>(mmtoPixel(m_dFrameSepSizes[0], dpi)) * 0.6);
    }
    if (m_lMatType == 5) {
        m_dFrameSepSizes[1] *= 0.98;
        m_dFrameSepSizes[4] *= 0.98;
        m_dFrameSepSizes[0] *= 0.96;
        m_dFrameSepSizes[3] *= 0.96;
        m_lRefLength2 = static_cast<long>(static_cast<double>(m_lRefLength2) * 0.96 + 0.5);
    }
}
