// MountRegions.cpp - a slide-mount holder on the large transparency-unit
// areas, found through its many small bright openings: the bright regions
// of a 3 x 3 block image are labelled, the opening-sized ones kept and
// their common skew measured, and the rows and columns of mount windows
// derived from where the openings lie in the turned grid.
//
// Entry points: CFAR::AnalysMountHolderFilmArea, CFAR::DoMountDataLabeling,
// CFAR::AnalysTypicalWindows, CFAR::AnalysMountHolderPosition,
// CFAR::ResetAreaRectSml, CFAR::FindSkewAngleTypicalWindows,
// CFAR::FitTypicalWindowsSize.
//
// Too few openings (17 or fewer) answer FAR_WINDOW_MISMATCH: the driver
// then takes the holder for a 35 mm strip holder.
//
// The labelling joins provisional labels through a union-find, so every
// region is a true connected area, and numbers the regions in the order of
// their first cell. Its table has one entry for every label the first pass
// can make: a new label needs its four earlier neighbours empty, so no two
// new-label cells touch and at most ceil(W/2) x ceil(H/2) of them exist.

#include <cmath>
#include <cstdlib>
#include <vector>

#include "CFAR.h"
#include "WindowList.h"
#include "windows.h"

namespace {

constexpr long kFewestOpenings = 18;  // fewer regions or openings are no holder

long Round(double v) { return static_cast<long>(v + 0.5); }

long Find(long *parent, long label) {
    while (parent[label] != label) {
        parent[label] = parent[parent[label]];
        label = parent[label];
    }
    return label;
}

struct Cell {
    double u, v;
};

// The area of the box around the cells turned by angle; the extremes start
// as the grid's own so that a region without cells gives a fixed value.
double FitCells(const std::vector<Cell> &cells, double angle, long width, long height) {
    const double c = std::cos(angle), s = std::sin(angle);
    double maxX = -1, maxY = -1, minX = static_cast<double>(width), minY = static_cast<double>(height);
    for (const Cell &cell : cells) {
        const double x = cell.u * c - cell.v * s, y = cell.u * s + cell.v * c;
        if (x > maxX) maxX = x;
        if (x < minX) minX = x;
        if (y > maxY) maxY = y;
        if (y < minY) minY = y;
    }
    return (maxX - minX) * (maxY - minY);
}

// The bands of a profile as closed runs: rising (a start where the profile
// climbs to the limit) or falling (a start where it drops below it).
void FindBands(const std::vector<long> &p, long first, long last, double limit, bool falling,
               std::vector<long> &starts, std::vector<long> &ends) {
    starts.clear();
    ends.clear();
    const long n = static_cast<long>(p.size());
    auto high = [&](long k) { return static_cast<double>(p[k]) >= limit; };
    bool open = false;
    long start = 0;
    for (long k = first + 2; k <= last && k < n; ++k) {
        if (k < 2) continue;
        const bool startHere = falling ? high(k - 2) && !high(k - 1) : !high(k - 1) && high(k);
        const bool endHere = falling ? !high(k - 1) && high(k) : high(k - 2) && !high(k - 1);
        if (!open && startHere) {
            start = k;
            open = true;
        } else if (open && endHere) {
            starts.push_back(start);
            ends.push_back(k - 2);
            open = false;
        }
    }
}

// First and last position of a profile whose "other" count (mark 2 or
// outside the grid) is at most limit, looking in from each end.
void Range(const std::vector<long> &other, double limit, long firstNone, long &first, long &last) {
    const long n = static_cast<long>(other.size());
    first = 0;
    last = n - 1;
    if (n == 0) return;
    if (static_cast<double>(other[0]) > limit) {
        first = firstNone;
        for (long k = 1; k < n / 2; ++k)
            if (static_cast<double>(other[k]) <= limit) {
                first = k;
                break;
            }
    }
    if (static_cast<double>(other[n - 1]) > limit) {
        last = n - 2;
        for (long k = n - 2; k > n / 2; --k)
            if (static_cast<double>(other[k]) <= limit) {
                last = k;
                break;
            }
    }
}

}  // namespace

FAR_RESULT CFAR::AnalysMountHolderFilmArea() {
    m_sReductionStep = 3;
    m_sLevelThreshold = static_cast<int16_t>(m_lBrightLimit4);
    if (FAR_RESULT result = TransTwoValueDataSml(1)) return result;
    if (FAR_RESULT result = DoMountDataLabeling()) return result;
    if (FAR_RESULT result = AnalysTypicalWindows()) return result;
    return AnalysMountFilmPosition();
}

FAR_RESULT CFAR::DoMountDataLabeling() {
    if (!m_plReducedImage) return FAR_BAD_PARAMETER;
    const long width = m_sReducedWidth, height = m_sReducedHeight;
    long *cells = m_plReducedImage;
    const long tableSize = ((width + 1) / 2) * ((height + 1) / 2) + 2;
    const size_t tableBytes = WorkBufferBytes(tableSize, sizeof(long));
    long *table = tableBytes ? static_cast<long *>(std::malloc(tableBytes)) : nullptr;
    if (!table) return FAR_NO_MEMORY;

    long next = 2;
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            long &cell = cells[y * width + x];
            if (cell != 1) {
                cell = 0;
                continue;
            }
            // Left, up, up-left, up-right: all already labelled or empty.
            const long neighbours[4] = {x > 0 ? cells[y * width + x - 1] : 0, y > 0 ? cells[(y - 1) * width + x] : 0,
                                        x > 0 && y > 0 ? cells[(y - 1) * width + x - 1] : 0,
                                        x + 1 < width && y > 0 ? cells[(y - 1) * width + x + 1] : 0};
            long root = 0;
            for (long n : neighbours)
                if (n) {
                    const long r = Find(table, n);
                    if (!root || r < root) root = r;
                }
            if (!root) {
                if (next >= tableSize) {  // cannot happen: see the bound above
                    std::free(table);
                    return FAR_BAD_PARAMETER;
                }
                table[next] = next;
                cell = next++;
                continue;
            }
            for (long n : neighbours)
                if (n) table[Find(table, n)] = root;
            cell = root;
        }
    }
    // Every label takes its region's number; the smaller labels are resolved
    // first, so one step through the table reaches a resolved label.
    long regions = 0;
    for (long label = 2; label < next; ++label)
        table[label] = table[label] == label ? 2 + regions++ : table[table[label]];
    if (regions < kFewestOpenings) {
        std::free(table);
        m_plReducedImage = static_cast<long *>(GlobalFree(m_plReducedImage));
        return FAR_WINDOW_MISMATCH;
    }

    if (m_pMountRecords) m_pMountRecords = static_cast<LABEL_AREA *>(GlobalFree(m_pMountRecords));
    m_lMountRecordCount = 0;
    const size_t recordBytes = WorkBufferBytes(regions, sizeof(LABEL_AREA));
    m_pMountRecords = recordBytes ? static_cast<LABEL_AREA *>(GlobalAlloc(GHND, recordBytes)) : nullptr;
    if (!m_pMountRecords) {
        std::free(table);
        return FAR_NO_MEMORY;
    }
    m_lMountRecordCount = regions;
    for (long k = 0; k < regions; ++k) m_pMountRecords[k] = LABEL_AREA{height, -1, width, -1, 0, 0, 0};
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            long &cell = cells[y * width + x];
            if (cell < 2) continue;
            cell = table[cell];
            LABEL_AREA &r = m_pMountRecords[cell - 2];
            if (y < r.lTop) r.lTop = y;
            if (y > r.lBottom) r.lBottom = y;
            if (x < r.lLeft) r.lLeft = x;
            if (x > r.lRight) r.lRight = x;
            ++r.lCount;
        }
    }
    std::free(table);
    return FAR_SUCCESS;
}

void CFAR::ResetAreaRectSml(long label, long value) {
    if (!m_plReducedImage || !m_pMountRecords || label < 2 || label - 2 >= m_lMountRecordCount) return;
    const LABEL_AREA &r = m_pMountRecords[label - 2];
    const long width = m_sReducedWidth, height = m_sReducedHeight;
    for (long y = r.lTop > 0 ? r.lTop : 0; y <= r.lBottom && y < height; ++y)
        for (long x = r.lLeft > 0 ? r.lLeft : 0; x <= r.lRight && x < width; ++x)
            if (m_plReducedImage[y * width + x] == label) m_plReducedImage[y * width + x] = value;
}

namespace {

std::vector<Cell> RegionCells(const CFAR &far, long label) {
    std::vector<Cell> cells;
    if (!far.m_plReducedImage || !far.m_pMountRecords || label < 2 || label - 2 >= far.m_lMountRecordCount)
        return cells;
    const LABEL_AREA &r = far.m_pMountRecords[label - 2];
    const long width = far.m_sReducedWidth, height = far.m_sReducedHeight;
    for (long y = r.lTop > 0 ? r.lTop : 0; y <= r.lBottom && y < height; ++y)
        for (long x = r.lLeft > 0 ? r.lLeft : 0; x <= r.lRight && x < width; ++x)
            if (far.m_plReducedImage[y * width + x] == label)
                cells.push_back({static_cast<double>(x - r.lLeft), static_cast<double>(y - r.lTop)});
    return cells;
}

}  // namespace

double CFAR::FitTypicalWindowsSize(long label, double angle) {
    try {
        return FitCells(RegionCells(*this, label), angle, m_sReducedWidth, m_sReducedHeight);
    } catch (...) {
        return FitCells({}, angle, m_sReducedWidth, m_sReducedHeight);
    }
}

double CFAR::FindSkewAngleTypicalWindows(long label) {
    const long width = m_sReducedWidth, height = m_sReducedHeight;
    if (width < 1) return 0;
    std::vector<Cell> cells;
    try {
        cells = RegionCells(*this, label);
    } catch (...) {
        return 0;
    }
    auto fit = [&](double angle) { return FitCells(cells, angle, width, height); };
    constexpr double kThreeDegrees = 0.05235987755983333, kFortyFive = 0.7853981633975;
    const double fine = std::atan(1.0 / static_cast<double>(width));
    const double coarse = 3 * fine > kThreeDegrees ? 3 * fine : kThreeDegrees;
    const double a = fit(-coarse), b = fit(coarse);
    if (a == b) return 0;
    const double sign = b > a ? -1 : 1;

    // The coarse walk brackets the angle of the smallest box. It starts
    // from the region's upright box: when both first steps give larger
    // boxes the angle lies within one coarse step of 0, and a step that
    // grows past the box before the best one closes the bracket behind it.
    // (Against the whole grid's area, which no region's box reaches, no
    // skew below one coarse step could ever be bracketed.)
    double from, to;
    const double area = fit(0.0);
    if (a > area && b > area) {
        from = 0, to = coarse;
    } else {
        double best = a < b ? a : b, previous = area, improving = coarse;
        bool bracketed = false;
        for (long k = 2; static_cast<double>(k) * coarse <= kFortyFive; ++k) {
            const double step = static_cast<double>(k) * coarse, value = fit(sign * step);
            if (value < best) {
                previous = best, best = value, improving = step;
                continue;
            }
            if (value > previous)
                from = step - 2 * coarse, to = step - coarse;
            else
                from = step - coarse, to = step;
            bracketed = true;
            break;
        }
        if (!bracketed) from = coarse, to = improving;
    }

    // The fine walk goes on while the box keeps shrinking.
    double best = fit(sign * from), last = from;
    for (long k = 1;; ++k) {
        const double angle = from + static_cast<double>(k) * fine;
        if (angle > to + fine) break;
        last = angle;
        const double value = fit(sign * angle);
        if (!(value < best)) break;
        best = value;
    }
    return -(sign * last);
}

FAR_RESULT CFAR::AnalysMountHolderPosition() {
    if (!m_plReducedImage || m_sReductionStep < 1) return FAR_BAD_PARAMETER;
    const long width = m_sReducedWidth, height = m_sReducedHeight;
    const double dpi = static_cast<double>(m_FilmData.lResolution), step = static_cast<double>(m_sReductionStep);
    const long tenMm = static_cast<long>(0.3937 * dpi / step), longest = static_cast<long>(9.8425 * dpi / step);
    long filled = 0;
    for (long x = 0; x < width; ++x) {
        long count = 0;
        for (long y = 0; y < height; ++y) {
            const long v = m_plReducedImage[y * width + x];
            if (v == 0 || v == 1) ++count;
        }
        if (count >= tenMm) ++filled;
    }
    m_dwOrientationFlag = filled <= longest ? 1 : 0;
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::AnalysTypicalWindows() {
    if (!m_pMountRecords || m_lMountRecordCount <= 0) {
        if (m_plReducedImage) m_plReducedImage = static_cast<long *>(GlobalFree(m_plReducedImage));
        return FAR_WINDOW_MISMATCH;
    }
    if (!m_plReducedImage || m_sReductionStep < 1) return FAR_BAD_PARAMETER;
    const long dpi = m_FilmData.lResolution, step = m_sReductionStep;
    const long sMax = static_cast<int16_t>(Round(static_cast<double>(dpi) * 19 / 25.4) / step);
    const long sMin = static_cast<int16_t>(Round(static_cast<double>(dpi) * 8 / 25.4) / step);

    double sum = 0;
    bool zeroAngle = false;
    long openings = 0;
    for (long k = 0; k < m_lMountRecordCount; ++k) {
        LABEL_AREA &r = m_pMountRecords[k];
        r.lWidth = r.lRight + 1 - r.lLeft;
        r.lHeight = r.lBottom + 1 - r.lTop;
        const long label = k + 2;
        if (r.lWidth >= sMin && r.lWidth <= sMax && r.lHeight >= sMin && r.lHeight <= sMax) {
            const double a = FindSkewAngleTypicalWindows(label);
            if (a != 0)
                sum += a;
            else
                zeroAngle = true;
            ResetAreaRectSml(label, 1);
            ++openings;
        } else {
            ResetAreaRectSml(label, r.lWidth > sMax || r.lHeight > sMax ? 2 : 0);
        }
    }
    if (openings < kFewestOpenings) {
        m_pMountRecords = static_cast<LABEL_AREA *>(GlobalFree(m_pMountRecords));
        m_lMountRecordCount = 0;
        m_plReducedImage = static_cast<long *>(GlobalFree(m_plReducedImage));
        return FAR_WINDOW_MISMATCH;
    }
    // One upright opening says the holder lies square.
    const double angle = zeroAngle ? 0 : sum / static_cast<double>(openings);
    if (FAR_RESULT result = AnalysMountHolderPosition()) return result;
    m_pMountRecords = static_cast<LABEL_AREA *>(GlobalFree(m_pMountRecords));
    m_lMountRecordCount = 0;

    // The grid turned by the angle, so that the openings' rows and columns
    // run along its axes.
    const long W = m_sReducedWidth, H = m_sReducedHeight;
    long rows = H, columns = W, offsetX = 0, offsetY = 0;
    if (angle != 0) {
        const double s = std::sin(std::fabs(angle)), c = std::cos(std::fabs(angle));
        rows = Round(static_cast<double>(H) * c + static_cast<double>(W) * s);
        columns = Round(static_cast<double>(W) * c + static_cast<double>(H) * s);
        if (angle > 0)
            offsetY = -Round(static_cast<double>(W) * s);
        else
            offsetX = -Round(static_cast<double>(H) * s);
    }
    const bool swapped = m_dwOrientationFlag != 0;
    const long nb = swapped ? columns : rows, nc = swapped ? rows : columns;
    FAR_RESULT result = FAR_SUCCESS;
    try {
        std::vector<long> bandOpen(static_cast<size_t>(nb), 0), bandOther(static_cast<size_t>(nb), 0);
        std::vector<long> crossOpen(static_cast<size_t>(nc), 0), crossOther(static_cast<size_t>(nc), 0);
        const double c = std::cos(angle), s = std::sin(angle);
        for (long y = 0; y < rows; ++y) {
            for (long x = 0; x < columns; ++x) {
                const double dx = static_cast<double>(x), dy = static_cast<double>(y);
                const long X = static_cast<long>(dx * c - dy * s + 0.5) + offsetX;
                const long Y = static_cast<long>(dx * s + dy * c + 0.5) + offsetY;
                const long mark = X < 0 || Y < 0 || X >= W || Y >= H ? 2 : m_plReducedImage[Y * W + X];
                const long b = swapped ? x : y, cr = swapped ? y : x;
                if (mark == 1)
                    ++bandOpen[b], ++crossOpen[cr];
                else if (mark == 2)
                    ++bandOther[b], ++crossOther[cr];
            }
        }
        long bandFirst, bandLast, crossFirst, crossLast;
        Range(bandOther, 0.9 * static_cast<double>(nc), 1, bandFirst, bandLast);
        Range(crossOther, 0.9 * static_cast<double>(nb), 0, crossFirst, crossLast);
        if (swapped)
            m_AnalysisRange = MYRECT{crossFirst, crossLast, bandFirst, bandLast};
        else
            m_AnalysisRange = MYRECT{bandFirst, bandLast, crossFirst, crossLast};
        const double bandExtent = static_cast<double>(bandLast + 1 - bandFirst);
        const double crossExtent = static_cast<double>(crossLast + 1 - crossFirst);

        // Mounts lie between the rows of openings and beside their columns.
        std::vector<long> bandStart, bandEnd, crossStart, crossEnd;
        FindBands(bandOpen, bandFirst, bandLast, 0.05 * crossExtent, true, bandStart, bandEnd);
        FindBands(crossOpen, crossFirst, crossLast, 0.05 * bandExtent, false, crossStart, crossEnd);

        std::vector<LOCATION_DATA> windows;
        if (!crossStart.empty()) {
            const long m2 = Round(static_cast<double>(dpi) * 2 / 25.4), m43 = Round(static_cast<double>(dpi) * 43 / 25.4);
            const bool atStart = crossStart.front() - crossFirst <= crossLast - crossEnd.back();
            LOCATION_DATA origin{};
            origin.lTop = offsetY * step;
            origin.lLeft = offsetX * step;
            for (size_t i = 0; i < bandStart.size(); ++i) {
                if (bandStart.size() > 3 && i == 3) continue;
                const long along0 = step * bandStart[i] + m2, along1 = step * bandEnd[i] - m2;
                for (size_t j = 0; j < crossStart.size(); ++j) {
                    const long across0 = atStart ? step * crossStart[j] - m2 : step * crossEnd[j] - m43;
                    const long across1 = atStart ? step * crossStart[j] + m43 : step * crossEnd[j];
                    windows.push_back(swapped
                                          ? ConvertLocalToGrovalMount(origin, across0, across1, along0, along1, angle)
                                          : ConvertLocalToGrovalMount(origin, along0, along1, across0, across1, angle));
                }
            }
        }
        if (!ReplaceStripList(*this, static_cast<long>(windows.size()))) {
            result = FAR_NO_MEMORY;
        } else {
            for (size_t i = 0; i < windows.size(); ++i) m_pStripList[i] = windows[i];
        }
    } catch (...) {
        result = FAR_NO_MEMORY;
    }
    m_plReducedImage = static_cast<long *>(GlobalFree(m_plReducedImage));
    return result;
}
