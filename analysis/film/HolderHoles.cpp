// HolderHoles.cpp - the holder's positioning holes, found as bright runs in
// the rows of the top strip of the level image, and the holder query of
// model 67 that tells the 120-film holder by its two holes.
//
// Entry points: CFAR::AnalysHolePosition, CFAR::AnalysHolePositionX,
// CFAR::AnalysHoleJudge, CFAR::GetBrownieHolderID.
//
// The hole row is the middle of the rows where the holes are widest: the
// runs grow while the scan enters the holes, stay while it crosses their
// widest part and shrink as it leaves them.
//
// Runs are kept in 16-bit positions, so only the columns and rows that a
// 16-bit position can name are scanned.

#include <cstdint>
#include <cstdlib>

#include "CFAR.h"
#include "AnalysisRecords.h"

namespace {

void ResetHoles(HOLE_DATA *holes) {
    for (long i = 0; i < FAR_HOLE_SLOTS; ++i) holes[i] = {0, 0, -1};
}

void TakeRuns(HOLE_DATA *holes, const short *starts, const short *ends, long row) {
    for (long i = 0; i < FAR_HOLE_SLOTS; ++i) holes[i] = {starts[i], ends[i], row};
}

}  // namespace

FAR_RESULT CFAR::AnalysHolePosition() {
    if (m_HolderId == IPC_HOLDER_RECOGNISE || m_HolderId == IPC_HOLDER_REFLECTIVE) return FAR_SUCCESS;
    HOLE_DATA candidate[FAR_HOLE_SLOTS];
    ResetHoles(candidate);
    ResetHoles(m_HoleList);
    m_sLevelThreshold = static_cast<int16_t>(m_lBrightLimit1);
    if (FAR_RESULT result = TransTwoValueData(0)) return result;

    long rows = mmtoPixel(30.0, m_FilmData.lResolution);
    if (rows > m_FilmData.lHeight) rows = m_FilmData.lHeight;
    if (rows > INT16_MAX) rows = INT16_MAX;
    long plateau = 0;
    for (long y = 0; y < rows && m_HoleList[0].lRow == -1; ++y) {
        short starts[FAR_HOLE_SLOTS] = {}, ends[FAR_HOLE_SLOTS] = {};
        short n = AnalysHolePositionX(static_cast<short>(y), starts, ends);
        if (n <= 1) {
            ResetHoles(candidate);
            continue;
        }
        switch (AnalysHoleJudge(starts, ends, candidate, n)) {
        case -1:  // the runs moved: another set of holes, or none
            ResetHoles(candidate);
            break;
        case 3:  // the runs grew
            TakeRuns(candidate, starts, ends, y);
            plateau = 0;
            break;
        case 1:  // same widths: the widest part goes on
            ++plateau;
            break;
        case 2:  // the runs shrank: the widest part is behind
            if (plateau > 0) {
                const long middle = candidate[0].lRow + (plateau + 1) / 2;
                short middleStarts[FAR_HOLE_SLOTS] = {}, middleEnds[FAR_HOLE_SLOTS] = {};
                n = AnalysHolePositionX(static_cast<short>(middle), middleStarts, middleEnds);
                if (n == 0) break;
                TakeRuns(candidate, middleStarts, middleEnds, middle);
            }
            for (short i = 0; i < n; ++i) m_HoleList[i] = candidate[i];
            break;
        default:
            break;
        }
    }
    return FAR_SUCCESS;
}

short CFAR::AnalysHolePositionX(short row, short *starts, short *ends) {
    if (!starts || !ends || !m_pLevelImage || row < 0 || row >= m_FilmData.lHeight) return 0;
    long width = m_FilmData.lWidth;
    if (width > INT16_MAX) width = INT16_MAX;
    const unsigned char *level = m_pLevelImage + static_cast<long>(row) * m_FilmData.lWidth;
    long x = 0;
    while (x < width && level[x] == 1) ++x;  // a bright run at the left edge is no hole
    if (x >= width - 1) return 0;

    const long longest = mmtoPixel(3.0, m_FilmData.lResolution);
    short count = 0;
    bool inRun = false;
    long start = 0;
    for (; x <= width - 3 && count < FAR_HOLE_SLOTS; ++x) {
        if (!inRun) {
            if (level[x] == 0 && level[x + 1] == 1) {
                start = x;
                starts[count] = static_cast<short>(x);
                inRun = true;
            }
        } else if (level[x] == 1 && level[x + 1] == 0) {
            inRun = false;
            if (x - start > longest) {
                starts[count] = 0;  // too long for a hole
            } else {
                ends[count] = static_cast<short>(x + 1);
                ++count;
            }
        }
    }
    return count;
}

short CFAR::AnalysHoleJudge(short *starts, short *ends, HOLE_DATA *candidate, short count) {
    if (!starts || !ends || !candidate || count < 0) return -1;
    if (count > FAR_HOLE_SLOTS) count = FAR_HOLE_SLOTS;
    if (candidate[0].lRow != -1) {
        // Without a resolution no distance can be told: take the runs as moved.
        if (m_FilmData.lResolution <= 0) return -1;
        const double toTenths = 25.4 / static_cast<double>(m_FilmData.lResolution) * 10.0;
        for (short k = 0; k < count; ++k) {
            const double centre = (starts[k] * toTenths + ends[k] * toTenths) / 2.0;
            const double before =
                (static_cast<double>(candidate[k].lFirstX) * toTenths + static_cast<double>(candidate[k].lLastX) * toTenths) /
                2.0;
            if (std::abs(centre - before) > 10.0) return -1;
        }
    }
    for (short k = 0; k < count; ++k) {
        const long length = ends[k] - starts[k];
        const long before = candidate[k].lLastX - candidate[k].lFirstX;
        if (length < before) return 2;
        if (length > before) return 3;
    }
    return 1;
}

FAR_RESULT CFAR::GetBrownieHolderID(PREVIEW_DATA *preview, IPC_HolderId *holder) {
    if (!preview || !holder) return FAR_BAD_PARAMETER;
    FILM_DATA film{};
    film.lWidth = preview->lWidth;
    film.lHeight = preview->lHeight;
    film.lBytesPerRow = preview->lBytesPerLine;
    film.lResolution = preview->lResolution;
    film.wPixelLayout = preview->wPixelOrder;
    unsigned char *image = static_cast<unsigned char *>(preview->pImage);
    if (!IsUsablePreview(film, image)) return FAR_BAD_PARAMETER;
    m_FilmData = film;
    m_pImage = image;

    const long dpi = m_FilmData.lResolution;
    const long tenMm = mmtoPixel(10.0, dpi);
    m_sLevelThreshold = static_cast<int16_t>(m_lBrightLimit1);
    MYRECT strip = {0, tenMm, 0, m_FilmData.lWidth - 1};
    if (FAR_RESULT result = TransTwoValueRectData(&strip, 0)) return result;

    const long rows = m_FilmData.lHeight < INT16_MAX ? m_FilmData.lHeight : INT16_MAX;
    for (long y = 0; y < rows; ++y) {
        short starts[FAR_HOLE_SLOTS] = {}, ends[FAR_HOLE_SLOTS] = {};
        if (AnalysHolePositionX(static_cast<short>(y), starts, ends) != 2) continue;
        const long low = mmtoPixel(50.0, dpi), high = mmtoPixel(60.0, dpi);
        const long toSecondStart = starts[1] - ends[0];
        const long betweenEnds = ends[1] - ends[0];
        if (starts[0] >= 0 && ends[0] <= tenMm && toSecondStart >= low && toSecondStart <= high &&
            betweenEnds >= low && betweenEnds <= high)
            *holder = IPC_HOLDER_120_FILM;
        return FAR_SUCCESS;
    }
    return FAR_SUCCESS;
}
