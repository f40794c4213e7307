// MountWindows.cpp - one window per slide mount of a slide-mount holder,
// by the model: the whole preview (mat type 5), the holder preset, the
// mount rows and columns from brightness profiles (the 4x2 and the 4x1N
// holders), or the border cut of MountBorderCut.cpp for every other model.
//
// Entry points: CFAR::AnalysMountFilmArea, CFAR::AnalysMountAreaRoot,
// CFAR::AnalysMountHolder4x2, CFAR::AnalysMountHolderList,
// CFAR::AnalysMountHolder4x1N.
//
// The profile analyses work on block images of about 300 dpi; their
// lengths are converted at that reduced resolution and the windows scaled
// back to preview pixels at the end. They leave ReductionStep and
// LevelThreshold as they found them.

#include <cstdlib>
#include <vector>

#include "CFAR.h"
#include "WindowList.h"
#include "windows.h"

namespace {

// Puts the block side and the level threshold back on every way out.
class KeepBlockSettings {
public:
    explicit KeepBlockSettings(CFAR &far)
        : m_far(far), m_step(far.m_sReductionStep), m_threshold(far.m_sLevelThreshold) {}
    ~KeepBlockSettings() {
        m_far.m_sReductionStep = m_step;
        m_far.m_sLevelThreshold = m_threshold;
    }
    KeepBlockSettings(const KeepBlockSettings &) = delete;
    KeepBlockSettings &operator=(const KeepBlockSettings &) = delete;

private:
    CFAR &m_far;
    int16_t m_step;
    int16_t m_threshold;
};

// Blocks of about 300 dpi: a third of the resolution's hundreds.
int16_t ProfileStep(long dpi) { return static_cast<int16_t>(dpi >= 300 ? dpi / 300 : 1); }

// Bright cells of the reduced image per row and per column.
void CountBrightCells(const long *cells, long columns, long rows, std::vector<long> &perRow,
                      std::vector<long> &perColumn) {
    perRow.assign(static_cast<size_t>(rows > 0 ? rows : 0), 0);
    perColumn.assign(static_cast<size_t>(columns > 0 ? columns : 0), 0);
    for (long y = 0; y < rows; ++y)
        for (long x = 0; x < columns; ++x)
            if (cells[y * columns + x] == 1) ++perRow[y], ++perColumn[x];
}

void ScaleWindow(LOCATION_DATA &w, long step) {
    w.lTop *= step;
    w.lLeft *= step;
    w.lWidth *= step;
    w.lHeight *= step;
    w.lRectWidth = w.lWidth;
    w.lRectHeight = w.lHeight;
}

}  // namespace

FAR_RESULT CFAR::AnalysMountFilmArea() {
    if (FAR_RESULT result = AnalysMountAreaRoot()) return result;
    return AnalysMountFilmPosition();
}

FAR_RESULT CFAR::AnalysMountAreaRoot() {
    const long dpi = m_FilmData.lResolution;
    if (m_lMatType == 5) {
        // The mount fills the preview.
        if (!ReplaceStripList(*this, 1)) return FAR_NO_MEMORY;
        m_pStripList[0] = UprightWindow(mmtoPixel(0.5, dpi), mmtoPixel(0.5, dpi),
                                        m_FilmData.lWidth - mmtoPixel(1.0, dpi),
                                        m_FilmData.lHeight - mmtoPixel(2.5, dpi));
        return FAR_SUCCESS;
    }
    switch (m_dwModelId) {
    case 56:
    case 58:
    case 75:
    case 77:
        return AnalysMountHolder4x1N();
    case 60:
    case 67:
        return GetHolderWindowArea(static_cast<long>(m_dwModelId));
    case 52:
    case 79:
        return AnalysMountHolder4x2();
    default:
        break;
    }
    if (dpi == 100) return AnalysMountAreaDraft();
    if (m_pLevelImage) m_pLevelImage = static_cast<unsigned char *>(GlobalFree(m_pLevelImage));
    return AnalysMountAreaHighReso();
}

FAR_RESULT CFAR::AnalysMountHolder4x2() {
    KeepBlockSettings keep(*this);
    m_sLevelThreshold = 60;
    m_sReductionStep = ProfileStep(m_FilmData.lResolution);
    if (FAR_RESULT result = TransTwoValueDataSml(1)) return result;
    const long columns = m_sReducedWidth, rows = m_sReducedHeight, step = m_sReductionStep;
    std::vector<long> perRow, perColumn;
    CountBrightCells(m_plReducedImage, columns, rows, perRow, perColumn);

    short rowSpans = 0, columnSpans = 0;
    if (FAR_RESULT result = AnalysMountHolderList(perRow.data(), rows - 1, &rowSpans)) return result;
    const std::vector<long> rowStart(m_plMountSpanStart, m_plMountSpanStart + rowSpans);
    const std::vector<long> rowEnd(m_plMountSpanEnd, m_plMountSpanEnd + rowSpans);
    if (FAR_RESULT result = AnalysMountHolderList(perColumn.data(), columns - 1, &columnSpans)) return result;

    if (!ReplaceStripList(*this, static_cast<long>(rowSpans) * columnSpans)) return FAR_NO_MEMORY;
    const long margin = mmtoPixel(3.0, m_FilmData.lResolution / step);
    for (long j = 0; j < columnSpans; ++j) {
        const long left = m_plMountSpanStart[j], right = m_plMountSpanEnd[j];
        for (long i = 0; i < rowSpans; ++i) {
            LOCATION_DATA w = UprightWindow(rowStart[i] + margin, left + margin, right - left - 2 * margin + 1,
                                            rowEnd[i] - rowStart[i] - 2 * margin + 1);
            ScaleWindow(w, step);
            m_pStripList[j * rowSpans + i] = w;
        }
    }
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::AnalysMountHolderList(long *profile, long last, short *count) {
    if (!count) return FAR_BAD_PARAMETER;
    if (last < 0) return FAR_NOT_FOUND;  // an empty profile holds no mount
    if (!profile) return FAR_BAD_PARAMETER;
    const long dpi = m_sReductionStep > 0 ? m_FilmData.lResolution / m_sReductionStep : 0;
    const long l53 = mmtoPixel(53.0, dpi), l42 = mmtoPixel(42.0, dpi), l36 = mmtoPixel(36.0, dpi);
    if (l53 < 1) return FAR_NOT_FOUND;  // no mount can be told at this resolution
    long first = -1, end = -1;
    for (long k = 0; k <= last; ++k)
        if (profile[k] > 0) {
            if (first < 0) first = k;
            end = k;
        }
    if (first < 0) first = 0, end = last;
    const long length = end + 1 - first;
    if (length < l36) return FAR_NOT_FOUND;
    const long n = length < l53 ? 1 : length / l53;
    if (n > INT16_MAX) return FAR_NOT_FOUND;

    std::free(m_plMountSpanStart);
    std::free(m_plMountSpanEnd);
    m_plMountSpanStart = static_cast<long *>(std::malloc(static_cast<size_t>(n) * sizeof(long)));
    m_plMountSpanEnd = static_cast<long *>(std::malloc(static_cast<size_t>(n) * sizeof(long)));
    if (!m_plMountSpanStart || !m_plMountSpanEnd) return FAR_NO_MEMORY;
    for (long k = 0; k < n; ++k) m_plMountSpanStart[k] = m_plMountSpanEnd[k] = -1;

    // A span reaches at least one mount's length past its start, then on to
    // the next empty position: a mount's own dark frame does not end it.
    long pos = first, highest = 0;
    for (long spans = 0; spans < n; ++spans) {
        while (pos <= end && profile[pos] == 0) ++pos;
        if (pos > end) return FAR_NOT_FOUND;
        const long start = pos;
        long lastFilled = -1;
        while (pos != end && (pos - start < l53 || profile[pos] != 0)) {
            if (profile[pos] != 0) {
                lastFilled = pos;
                if (profile[pos] > highest) highest = profile[pos];
            }
            ++pos;
        }
        if (lastFilled <= start) return FAR_BAD_PARAMETER;
        m_plMountSpanStart[spans] = start;
        m_plMountSpanEnd[spans] = lastFilled;
    }

    // A long span is narrowed to where the profile is nearly full.
    const double full = 0.9 * static_cast<double>(highest);
    for (long k = 0; k < n; ++k) {
        long &start = m_plMountSpanStart[k], &stop = m_plMountSpanEnd[k];
        if (stop + 1 - start < l53) continue;
        for (long x = start; x < stop - l42; ++x)
            if (static_cast<double>(profile[x]) > full) {
                start = x;
                break;
            }
        for (long x = stop; x > start + l42; --x)
            if (static_cast<double>(profile[x]) > full) {
                stop = x;
                break;
            }
    }
    *count = static_cast<short>(n);
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::AnalysMountHolder4x1N() {
    KeepBlockSettings keep(*this);
    m_sLevelThreshold = 200;
    m_sReductionStep = ProfileStep(m_FilmData.lResolution);
    if (FAR_RESULT result = TransTwoValueDataSml(1)) return result;
    const long columns = m_sReducedWidth, rows = m_sReducedHeight, step = m_sReductionStep;
    const long dpi = m_FilmData.lResolution / step;
    const long l40 = mmtoPixel(40.0, dpi), l5 = mmtoPixel(5.0, dpi), l50 = mmtoPixel(50.0, dpi);
    std::vector<long> perRow, perColumn;
    CountBrightCells(m_plReducedImage, columns, rows, perRow, perColumn);

    // A mount is a long dark stretch closed by a thin bright line (the lamp
    // between two mounts); its bottom row is the last dark row.
    long bottoms[4];
    long mounts = 0, dark = 0, bright = 0, candidate = -1;
    for (long y = 0; y + 1 < rows && mounts < 4; ++y) {
        const bool nextBright = perRow[y + 1] >= l40;
        if (perRow[y] < l40) {
            ++dark;
            if (nextBright) {
                if (dark >= l40) candidate = y;
                dark = 0;
            }
        } else {
            ++bright;
            if (!nextBright) {
                if (candidate != -1) {
                    if (bright < l5) bottoms[mounts++] = candidate;
                    candidate = -1;
                }
                bright = 0;
            }
        }
    }
    if (mounts < 4 && candidate != -1 && bright < l5) bottoms[mounts++] = candidate;
    if (mounts == 0) return FAR_NOT_FOUND;

    if (!ReplaceStripList(*this, mounts)) return FAR_NO_MEMORY;
    std::vector<long> counts(static_cast<size_t>(columns > 0 ? columns : 0));
    for (long k = 0; k < mounts; ++k) {
        const long b = bottoms[k];
        const long from = b + l5 - l50 > 0 ? b + l5 - l50 : 0, to = b - l5;
        std::fill(counts.begin(), counts.end(), 0);
        for (long y = from; y < to; ++y)
            for (long x = 0; x < columns; ++x)
                if (m_plReducedImage[y * columns + x] == 1) ++counts[x];
        const double rowsCounted = static_cast<double>((to > from ? to - from : 0) + 1);
        // An edge is where the bright side of the mount gives way to it.
        auto findEdge = [&](long from_, long to_, long dir) {
            bool brightSeen = false;
            for (long x = from_; x != to_; x += dir) {
                const double c = static_cast<double>(counts[x]);
                if (!brightSeen) {
                    brightSeen = c > 0.9 * rowsCounted;
                } else if (c < 0.1 * rowsCounted) {
                    return x;
                }
            }
            return -1L;
        };
        const long middle = columns / 2;
        const long leftEdge = columns > 0 ? findEdge(0, middle, 1) : -1;
        const long rightEdge = columns > 0 && columns - 1 >= middle ? findEdge(columns - 1, middle, -1) : -1;

        long top = b + l5 - l50, height = l50 - 2 * l5;
        if (top < 0) height = l50 + 2 * (top - l5), top = 0;
        long left, width;
        if (rightEdge >= 0) {
            left = rightEdge + l5 - l50, width = l50 - 2 * l5;
            if (left < 0) width = l50 + 2 * (left - l5), left = 0;
        } else if (leftEdge >= 0) {
            left = leftEdge + l5, width = l50 - 2 * l5;
            if (leftEdge + l50 - l5 > columns) {
                left += leftEdge + l50 - l5 - columns;
                width = l50 + 2 * (columns - l50 - leftEdge);
            }
        } else if (m_dwModelId == 77) {
            left = mmtoPixel(3.5, dpi), width = columns - mmtoPixel(4.5, dpi);
        } else {
            left = mmtoPixel(2.53, dpi), width = columns - mmtoPixel(5.29, dpi);
        }
        LOCATION_DATA w = UprightWindow(top, left, width, height);
        ScaleWindow(w, step);
        m_pStripList[k] = w;
    }
    return FAR_SUCCESS;
}
