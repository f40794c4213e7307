// HolderType.cpp - whether a slide-mount holder lies on the transparency
// unit when the caller did not name the holder: by the preview's size, by
// bright rows, by dark columns at the mount positions, or by how many rows
// and columns are partly bright (slide mounts make many of them).
//
// Entry points: CFAR::AnalysHolderType, CFAR::AnalysHolderTypeAFL,
// CFAR::AnalysHolderType_HOV42, CFAR::AnalysHolderType_HOV21,
// CFAR::AnalysHolderTypeSmall, CFAR::AnalysHolderTypeLarge.

#include <algorithm>

#include "CFAR.h"
#include "windows.h"

namespace {

// A zeroed GlobalAlloc array of longs, freed when it goes out of scope.
class Counts {
public:
    // Fewer than one element still requests one, so an empty image does not look like a failed
    // allocation. An overflowing or oversized byte count leaves the pointer null, so get() has to
    // be tested before any indexing.
    explicit Counts(long n) {
        long bytes = 0;
        if (!__builtin_mul_overflow(n > 0 ? n : 1, static_cast<long>(sizeof(long)), &bytes) &&
            bytes <= static_cast<long>(UINT32_MAX))
            m_p = static_cast<long *>(GlobalAlloc(GHND, static_cast<SIZE_T>(bytes)));
    }
    ~Counts() {
        if (m_p) GlobalFree(m_p);
    }
    Counts(const Counts &) = delete;
    Counts &operator=(const Counts &) = delete;
    long *get() const { return m_p; }
    long &operator[](long i) const { return m_p[i]; }

private:
    long *m_p = nullptr;
};

}  // namespace

// Material type 5 is judged by size alone; otherwise the model picks the test, and models not
// listed are split by area class, below 2 to the reduced image and the rest to the full level
// image. The answer is left in m_dwMountFlag, while the return value tells only whether the test
// could run.
FAR_RESULT CFAR::AnalysHolderType() {
    if (m_lMatType == 5) {
        AnalysHolderTypeAFL();
    } else {
        FAR_RESULT result;
        switch (m_dwModelId) {
        case 56: case 58: case 75: case 77:
            result = AnalysHolderType_HOV42();
            break;
        case 52: case 79:
            result = AnalysHolderType_HOV21();
            // This branch releases the level image even when the test failed, provided the flag is
            // zero, and then passes the result on. GlobalFree returns null on success, which also
            // clears the member.
            if (!m_dwMountFlag && m_pLevelImage) m_pLevelImage = static_cast<unsigned char *>(GlobalFree(m_pLevelImage));
            return result;
        default:
            result = m_FilmData.wTpuAreaClass < 2 ? AnalysHolderTypeLarge() : AnalysHolderTypeSmall();
            break;
        }
        if (result != FAR_SUCCESS) return result;
    }
    // Without a mount the level image has no further use. With one, whatever image is left stays
    // allocated, because AnalysMountAreaDraft cuts its windows from it and frees it afterwards.
    if (!m_dwMountFlag && m_pLevelImage) m_pLevelImage = static_cast<unsigned char *>(GlobalFree(m_pLevelImage));
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::AnalysHolderTypeAFL() {
    // The flag is set only if both sides are shorter than 100 mm, about 1181 pixels at 300 dpi.
    m_dwMountFlag = mmtoPixel(100.0, m_FilmData.lResolution) > std::max(m_FilmData.lWidth, m_FilmData.lHeight);
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::AnalysHolderType_HOV42() {
    if (FAR_RESULT result = TransTwoValueData(1)) return result;
    const long width = m_FilmData.lWidth, height = m_FilmData.lHeight;
    // A row is bright when its bright pixels add up to 40 mm, about 472 at 300 dpi; they need not
    // be adjacent. Likewise the 0.8 mm of bright rows, about 9 at that resolution, may be
    // scattered over the preview.
    const long enough = mmtoPixel(40.0, m_FilmData.lResolution);
    long brightRows = 0;
    for (long y = 0; y < height; ++y) {
        const unsigned char *level = m_pLevelImage + y * width;
        long bright = 0;
        for (long x = 0; x < width; ++x) bright += level[x] >= m_lBrightLimit1;
        brightRows += bright >= enough;
    }
    m_dwMountFlag = brightRows >= mmtoPixel(0.8, m_FilmData.lResolution);
    // Freed whatever the flag says, so the release in AnalysHolderType finds a null pointer after
    // this test.
    m_pLevelImage = static_cast<unsigned char *>(GlobalFree(m_pLevelImage));
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::AnalysHolderType_HOV21() {
    if (FAR_RESULT result = TransTwoValueData(1)) return result;
    const long width = m_FilmData.lWidth, height = m_FilmData.lHeight;
    Counts dark(width);
    if (!dark.get()) return FAR_NO_MEMORY;
    for (long y = 0; y < height; ++y) {
        const unsigned char *level = m_pLevelImage + y * width;
        for (long x = 0; x < width; ++x) dark[x] += level[x] < 20;
    }
    // A column of a mount's opening is mostly not dark. Columns beyond the
    // preview's right edge are not there to be read and count for nothing.
    const long dpi = m_FilmData.lResolution;
    // Each position is searched 1 mm to either side. At 300 dpi the 34 mm centre is column 402 and
    // the reach 12, giving columns 390 to 414. A preview 300 pixels wide ends at column 299, so
    // last falls below first and the loop is skipped.
    const long reach = mmtoPixel(1.0, dpi);
    m_dwMountFlag = 0;
    for (double centreMm : {34.0, 109.0}) {
        const long centre = static_cast<long>(static_cast<double>(dpi) * centreMm / 25.4 + 0.5);
        const long first = std::max(0L, centre - reach), last = std::min(width - 1, centre + reach);
        for (long x = first; x <= last; ++x) {
            // One column with at most 80% dark pixels is enough: with 1000 rows, 800 dark ones
            // still count as an opening and 801 do not.
            if (static_cast<double>(dark[x]) <= 0.8 * static_cast<double>(height)) {
                m_dwMountFlag = 1;
                return FAR_SUCCESS;
            }
        }
    }
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::AnalysHolderTypeSmall() {
    if (FAR_RESULT result = TransTwoValueData(1)) return result;
    // The member is borrowed for the model's own threshold, so each return below has to put the
    // old value back. The restore must follow the column scan, because isBright reads the member
    // at each call.
    const long savedLimit = m_lBrightLimit4;
    m_lBrightLimit4 = CScanner::GetNoFilmThre_forAnalysHolder(static_cast<long>(m_dwModelId));
    const long width = m_FilmData.lWidth, height = m_FilmData.lHeight;
    const long dpi = m_FilmData.lResolution;
    Counts bright(height), lit(height);
    if (!bright.get() || !lit.get()) {
        m_lBrightLimit4 = savedLimit;
        return FAR_NO_MEMORY;
    }
    long darkPixels = 0;
    for (long y = 0; y < height; ++y) {
        const unsigned char *level = m_pLevelImage + y * width;
        for (long x = 0; x < width; ++x) {
            bright[y] += level[x] >= m_lBrightLimit4;
            lit[y] += level[x] > 9;
            darkPixels += level[x] <= 9;
        }
    }
    auto rowsBrighterThan = [&](double share) {
        long rows = 0;
        for (long y = 0; y < height; ++y) rows += static_cast<double>(bright[y]) > share * static_cast<double>(width);
        return rows;
    };
    const uint16_t areaClass = m_FilmData.wTpuAreaClass;
    // Outside area class 3, a mount needs more than 5% of the rows over 90% bright and less than
    // half of all pixels dark. With 1000 rows of 800 pixels that is at least 51 rows of more than
    // 720 bright pixels, and fewer than 400000 dark ones.
    if (static_cast<double>(rowsBrighterThan(0.9)) > 0.05 * static_cast<double>(height) &&
        static_cast<double>(darkPixels) < 0.5 * static_cast<double>(width) * static_cast<double>(height) &&
        areaClass != 3) {
        m_dwMountFlag = 1;
        m_lBrightLimit4 = savedLimit;
        return FAR_SUCCESS;
    }
    m_dwMountFlag = 0;
    if (areaClass == 3 && width > 0) {
        // Bright runs down the middle column, bridging short dark gaps: the
        // slide openings of a mount strip show as runs of a mount's size.
        const long column = width / 2;
        const long bridge = mmtoPixel(1.5, dpi);
        const double shortest = static_cast<double>(dpi) * 3.0 / 25.4;
        const double mountLow = static_cast<double>(dpi) * 48.0 / 25.4;
        const double mountHigh = static_cast<double>(dpi) * 55.0 / 25.4;
        auto isBright = [&](long y) { return m_pLevelImage[y * width + column] >= m_lBrightLimit4; };
        long countingRuns = 0;
        long y = 0;
        while (y < height) {
            if (!isBright(y)) {
                ++y;
                continue;
            }
            const long start = y;
            long last = y;
            // last stays on the latest bright pixel, so a gap that ends the run adds nothing to
            // its length. A shorter gap is jumped and does count; one that reaches the bottom edge
            // ends the run however short it is.
            for (++y; y < height;) {
                if (isBright(y)) {
                    last = y++;
                    continue;
                }
                long gapEnd = y;
                while (gapEnd < height && !isBright(gapEnd)) ++gapEnd;
                if (gapEnd >= height || gapEnd - y >= bridge) break;  // the run ends at the gap
                y = gapEnd;
            }
            const double length = static_cast<double>(last - start + 1);
            // Runs under 3 mm count as well as those strictly between 48 and 55 mm. At 300 dpi
            // these are lengths up to 35 pixels and from 567 to 649.
            if (length < shortest || (length > mountLow && length < mountHigh)) ++countingRuns;
            y = last + 1;
            while (y < height && !isBright(y)) ++y;
        }
        if (countingRuns > 1) {
            m_dwMountFlag = 1;
            // Two counting runs can still be overruled: more than 10 rows in the middle 60% of the
            // height, each with over 65 mm of pixels above level 9, clear the flag. Models 84 and
            // 67 skip this check.
            if (m_dwModelId != 84 && m_dwModelId != 67) {
                const long from = static_cast<long>(0.2 * static_cast<double>(height));
                const long to = static_cast<long>(0.8 * static_cast<double>(height));
                const long wide = static_cast<long>(static_cast<double>(dpi) * 65.0 / 25.4);
                long wideRows = 0;
                for (long r = from; r < to && r < height; ++r) wideRows += lit[r] > wide;
                if (wideRows > 10) m_dwMountFlag = 0;
            }
        }
    }
    // Class 5 is taken as a mount whatever was measured; class 4 gets a second chance with five
    // rows over 75% bright.
    if (areaClass == 5) m_dwMountFlag = 1;
    if (areaClass == 4 && rowsBrighterThan(0.75) > 4) m_dwMountFlag = 1;
    m_lBrightLimit4 = savedLimit;
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::AnalysHolderTypeLarge() {
    if (FAR_RESULT result = TransTwoValueDataSml(1)) return result;
    const long columns = m_sReducedWidth, rows = m_sReducedHeight;
    Counts perColumn(columns), perRow(rows);
    if (!perColumn.get() || !perRow.get()) return FAR_NO_MEMORY;
    // Both bounds are inclusive and must lie inside the reduced image. The totals are cleared
    // first, so the function can be run again on a smaller range.
    auto count = [&](long top, long bottom, long left, long right) {
        for (long x = 0; x < columns; ++x) perColumn[x] = 0;
        for (long y = 0; y < rows; ++y) perRow[y] = 0;
        for (long y = top; y <= bottom; ++y)
            for (long x = left; x <= right; ++x)
                if (m_plReducedImage[y * columns + x]) {
                    ++perColumn[x];
                    ++perRow[y];
                }
    };
    count(0, rows - 1, 0, columns - 1);
    // The film range: the columns and rows that are not all but bright.
    auto partial = [](long n, long full) { return static_cast<double>(n) < 0.9 * static_cast<double>(full); };
    // The range runs from the first partial line to the last, including nearly bright lines
    // between them. If a direction has none, its full extent is used.
    long left = -1, right = -1, top = -1, bottom = -1;
    for (long x = 0; x < columns; ++x)
        if (partial(perColumn[x], rows)) {
            if (left < 0) left = x;
            right = x;
        }
    for (long y = 0; y < rows; ++y)
        if (partial(perRow[y], columns)) {
            if (top < 0) top = y;
            bottom = y;
        }
    if (left < 0) left = 0, right = columns - 1;
    if (top < 0) top = 0, bottom = rows - 1;
    m_AnalysisRange = {top, bottom, left, right};
    // The first totals include cells outside the range, which would distort the shares taken of w
    // and h below, so a narrowed range is counted again.
    if (top > 0 || left > 0 || bottom < rows - 1 || right < columns - 1) count(top, bottom, left, right);

    const long w = right + 1 - left, h = bottom + 1 - top;
    auto between = [](long n, long full) {
        return static_cast<double>(n) > 0.1 * static_cast<double>(full) &&
               static_cast<double>(n) < 0.9 * static_cast<double>(full);
    };
    long a = 0, b = 0;
    for (long x = left; x <= right; ++x) a += between(perColumn[x], h);
    for (long y = top; y <= bottom; ++y) b += between(perRow[y], w);
    // Both directions must exceed 17%: a range of 200 columns by 300 rows needs at least 35 partly
    // bright columns and 52 such rows. An empty range gives 0.
    m_dwMountFlag = static_cast<double>(a) <= 0.17 * static_cast<double>(w) ||
                            static_cast<double>(b) <= 0.17 * static_cast<double>(h)
                        ? 0
                        : 1;
    return FAR_SUCCESS;
}
