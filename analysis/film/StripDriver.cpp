// StripDriver.cpp - the driver of the 35 mm strip analysis: it reads the
// strips' orientation, checks holder and film size, turns the frame and gap
// sizes into pixels, cuts the holder windows into strip pieces (stage 1)
// and finds the frames of each piece (stage 2), and stores them in the
// result list of the film kind.
//
// Entry points: CFAR::AnalysisStripFilm, CFAR::AnalysisStripFrame,
// CFAR::JudgeRotate, CFAR::CheckFilmTypeAndSize, CFAR::GetMaxFrameNumber,
// CFAR::GetExpectFrameNumber, CFAR::DetectStrip_Num0,
// CFAR::ConvertGlobalLocData2, CFAR::SetDetectResult.
//
// Inside a strip image the strip runs along x; a piece's length along the
// strip is its lHeight when the strips run along the preview's y axis
// (OrientationFlag), else its lWidth.

#include <cstdlib>
#include <cstring>

#include "CFAR.h"
#include "StripWork.h"

namespace {

// The most frames a window can hold.
constexpr long kMostFrames = 6;

}  // namespace

// Turns one byte of scanner info into true when it is nonzero; AnalysisStripFilm keeps the answer
// as m_dwOrientationFlag. On a refused holder or a failed query *vertical keeps its old value, so
// the result code has to be tested first.
FAR_RESULT CFAR::JudgeRotate(bool *vertical) {
    if (!vertical) return FAR_NO_MEMORY;
    if (m_HolderId == IPC_HOLDER_120_FILM || m_HolderId == IPC_HOLDER_SLIDE_MOUNT || m_HolderId == IPC_HOLDER_4X5_INCH)
        return FAR_BAD_PARAMETER;
    uint8_t along = 0;
    if (!m_ScannerInfo.GetScannerInfo(&along, 3, 4, 3101, 0)) return FAR_BAD_PARAMETER;
    *vertical = along != 0;
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::CheckFilmTypeAndSize() {
    if (m_HolderId == IPC_HOLDER_35MM_STRIP)
        return m_FilmSize == IPC_FILMSIZE_NONE || m_FilmSize == IPC_FILMSIZE_STRIP_OR_MOUNT ? FAR_SUCCESS
                                                                                          : FAR_BAD_PARAMETER;
    // The 120 sizes are tested as a range, which relies on the enumerators between these two
    // having consecutive values with no other size among them.
    if (m_HolderId == IPC_HOLDER_120_FILM && m_FilmSize >= IPC_FILMSIZE_120_1 && m_FilmSize <= IPC_FILMSIZE_120_5)
        return FAR_SUCCESS;
    return FAR_BAD_PARAMETER;
}

// Needs m_dFrameSepSizes already in pixels. With a frame of 1000 and a gap of 50, a length of 1000
// gives 0, 2050 still gives 1 and 2051 gives 2, as k = 2 reaches up to 3 * 1000 + 2 * 50 = 3100.
long CFAR::GetMaxFrameNumber(long length) {
    const long f = strip::Whole(m_dFrameSepSizes[strip::kFrameNominal]);
    const long s = strip::Whole(m_dFrameSepSizes[strip::kGapNominal]);
    if (f >= length) return 0;
    if (length <= 2 * f + s) return 1;
    // k frames and k - 1 gaps fit strictly inside the length.
    for (long k = 2; k <= kMostFrames; ++k)
        if (length <= (k + 1) * f + k * s) return k;
    return kMostFrames;
}

// Estimates the frames of one piece. With a = 40, a frame of 1000 and a gap of 50, e is 20 + 1000
// + 25 = 1045: a length of 1044 gives 1, 1045 gives 2 and 2095 gives 3. A piece shorter than the
// minimum frame gives 0 with success, which sends AnalysisStripFrame to DetectStrip_Num0.
FAR_RESULT CFAR::GetExpectFrameNumber(long maxFrames, long length, long *n) {
    if (!n) return FAR_NO_MEMORY;
    if (maxFrames < 1) return FAR_BAD_PARAMETER;
    *n = 0;
    long a = 0, b = 0;
    const FAR_RESULT result = GetSlitDetectInfo(&a, &b);
    if (result != FAR_SUCCESS) return result;
    if (length < strip::Whole(m_dFrameSepSizes[strip::kFrameMin])) return FAR_SUCCESS;
    const long f = strip::Whole(m_dFrameSepSizes[strip::kFrameNominal]);
    const long s = strip::Whole(m_dFrameSepSizes[strip::kGapNominal]);
    const long e = a / 2 + f + strip::Whole(0.5 * m_dFrameSepSizes[strip::kGapNominal]);
    *n = 1;
    if (length >= e) {
        *n = 2;
        while (*n < maxFrames && length >= e + (*n - 1) * (f + s)) ++*n;
    }
    // With maxFrames = 1 the branch above has still set 2, so the cap is needed although the loop
    // tests the limit itself.
    if (*n > maxFrames) *n = maxFrames;
    return FAR_SUCCESS;
}

// Takes a piece too short for a frame as one frame of its own if it measures at least 10 mm along
// the strip. The record copies the piece's own coordinates, so it must not go through
// ConvertGlobalLocData2, which would add the piece's origin twice.
FAR_RESULT CFAR::DetectStrip_Num0(LOCATION_DATA *piece, long n, LOCATION_DATA *frames, long *found) {
    if (!piece || !frames || !found) return FAR_NO_MEMORY;
    if (n != 0) return FAR_BAD_PARAMETER;
    LOCATION_DATA &out = frames[0];
    out.dAngle = 0.0;
    out.lLabel = 0;
    out.lTop = piece->lTop;
    out.lLeft = piece->lLeft;
    out.lWidth = out.lRectWidth = piece->lWidth;
    out.lHeight = out.lRectHeight = piece->lHeight;
    out.lOffsetX = out.lOffsetY = 0;
    const long along = m_dwOrientationFlag ? piece->lHeight : piece->lWidth;
    *found = along < mmtoPixel(10.0, m_FilmData.lResolution) ? 0 : 1;
    return FAR_SUCCESS;
}

// Moves frames in place from strip image to preview coordinates, so it may run once per record.
// For a vertical piece the axes swap and the cross axis is mirrored: with piece lWidth 200, lTop
// 1000 and lLeft 50, a frame at x 30, y 20, sized 900 by 150, gets lLeft 200 - 20 - 150 + 50 = 80
// and lTop 1030.
FAR_RESULT CFAR::ConvertGlobalLocData2(LOCATION_DATA *piece, LOCATION_DATA *frames, long count) {
    if (!piece || !frames) return FAR_NO_MEMORY;
    for (long i = 0; i < count; ++i) {
        LOCATION_DATA &f = frames[i];
        if (m_dwOrientationFlag) {
            // The four values are copied first because the assignments below overwrite the fields
            // they come from.
            const long x = f.lLeft, y = f.lTop, w = f.lWidth, h = f.lHeight;
            f.lTop = x;
            f.lLeft = piece->lWidth - y - h;
            f.lWidth = f.lRectWidth = h;
            f.lHeight = f.lRectHeight = w;
        }
        f.lTop += piece->lTop;
        f.lLeft += piece->lLeft;
    }
    return FAR_SUCCESS;
}

// Stores a copy, so the caller still owns and frees its array. An empty result returns before the
// old lists are touched.
FAR_RESULT CFAR::SetDetectResult(LOCATION_DATA *frames, long count) {
    if (count <= 0) return FAR_NOT_FOUND;
    if (!frames) return FAR_NO_MEMORY;
    // The other film kind's list is emptied too. Resetting the pointers leaves an empty list, not
    // a dangling one, if the allocation below fails.
    for (FAR_LIST &list : m_ResultList) {
        std::free(list.pData);
        list = {0, nullptr};
    }
    FAR_LIST &list = m_ResultList[m_wFilmKind == FILM_KIND_POSITIVE ? 1 : 0];
    list.pData = strip::Cells<LOCATION_DATA>(count);
    if (!list.pData) return FAR_NO_MEMORY;
    std::memcpy(list.pData, frames, static_cast<size_t>(count) * sizeof(LOCATION_DATA));
    list.lCount = count;
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::AnalysisStripFrame(long maxFrames) {
    if (m_lStripPieceCount < 1) return FAR_NOT_FOUND;
    if (!m_pStripPieceList) return FAR_NO_MEMORY;
    if (maxFrames < 1) return FAR_BAD_PARAMETER;
    LOCATION_DATA *buffer = strip::Cells<LOCATION_DATA>(maxFrames);
    if (!buffer) return FAR_NO_MEMORY;
    LOCATION_DATA *all = nullptr;
    long total = 0;
    FAR_RESULT result = FAR_SUCCESS;
    for (long i = 0; i < m_lStripPieceCount && result == FAR_SUCCESS; ++i) {
        LOCATION_DATA *piece = &m_pStripPieceList[i];
        // Wipes the previous piece's frames, since the buffer is shared by the whole loop.
        strip::FillOnes(buffer, maxFrames);
        const long length = m_dwOrientationFlag ? piece->lHeight : piece->lWidth;
        long n = 0, found = 0;
        if ((result = GetExpectFrameNumber(maxFrames, length, &n)) != FAR_SUCCESS) break;
        if (n >= 1) {
            if ((result = DetectStrip_Num1Up(piece, n, maxFrames, buffer, &found)) != FAR_SUCCESS) break;
            // The buffer holds maxFrames records: a count beyond them is no count.
            if (found > maxFrames) {
                result = FAR_BAD_PARAMETER;
                break;
            }
            if ((result = ConvertGlobalLocData2(piece, buffer, found)) != FAR_SUCCESS) break;
        } else if ((result = DetectStrip_Num0(piece, 0, buffer, &found)) != FAR_SUCCESS) {
            break;
        }
        if (found <= 0) continue;
        // The new pointer is held apart from the old one: when realloc fails, the old block is
        // still valid and is freed at the end.
        auto *grown = static_cast<LOCATION_DATA *>(
            std::realloc(all, static_cast<size_t>(total + found) * sizeof(LOCATION_DATA)));
        if (!grown) {
            result = FAR_NO_MEMORY;
            break;
        }
        all = grown;
        std::memcpy(all + total, buffer, static_cast<size_t>(found) * sizeof(LOCATION_DATA));
        total += found;
    }
    // Results are stored after every piece has succeeded; one failing piece discards the frames
    // gathered so far.
    if (result == FAR_SUCCESS) result = total == 0 ? static_cast<FAR_RESULT>(FAR_NOT_FOUND) : SetDetectResult(all, total);
    std::free(all);
    std::free(buffer);
    return result;
}

FAR_RESULT CFAR::AnalysisStripFilm() {
    if (m_lStripCount <= 0) return FAR_NOT_FOUND;
    if (!m_pStripList) return FAR_NO_MEMORY;
    // The preview every stage reads; DoFAR has checked it already when it
    // leads here.
    if (!IsUsablePreview(m_FilmData, m_pImage)) return FAR_BAD_PARAMETER;
    bool vertical = true;
    FAR_RESULT result = JudgeRotate(&vertical);
    if (result != FAR_SUCCESS) return result;
    m_dwOrientationFlag = vertical ? 1 : 0;
    if ((result = CheckFilmTypeAndSize()) != FAR_SUCCESS) return result;

    // Has to run before the loop below, which overwrites the millimetre sizes with pixels;
    // converting twice would scale them twice.
    SetFrameSepSize();
    for (int i : {strip::kFrameMax, strip::kGapMax, strip::kFrameMin, strip::kGapMin, strip::kFrameNominal,
                  strip::kGapNominal})
        m_dFrameSepSizes[i] = static_cast<double>(mmtoPixel(m_dFrameSepSizes[i], m_FilmData.lResolution));

    // The first strip sets the frame limit for all strips, and with it the size of the work array.
    const long length = m_dwOrientationFlag ? m_pStripList[0].lHeight : m_pStripList[0].lWidth;
    const long maxFrames = GetMaxFrameNumber(length);
    if (maxFrames == 0) return FAR_BAD_PARAMETER;

    long records = 0;
    if (__builtin_mul_overflow(m_lStripCount, maxFrames, &records)) return FAR_NO_MEMORY;
    LOCATION_DATA *work = strip::Cells<LOCATION_DATA>(records);
    if (!work) return FAR_NO_MEMORY;
    strip::FillOnes(work, records);
    std::memcpy(work, m_pStripList, static_cast<size_t>(m_lStripCount) * sizeof(LOCATION_DATA));
    long count = m_lStripCount;

    // count goes in as the number of strips and comes back as the number of pieces.
    result = AnalysisStripFilmArea(work, &count, maxFrames);
    if (result == FAR_SUCCESS && count <= 0) result = FAR_NOT_FOUND;
    if (result == FAR_SUCCESS) {
        std::free(m_pStripPieceList);
        m_pStripPieceList = strip::Cells<LOCATION_DATA>(count);
        m_lStripPieceCount = 0;
        if (!m_pStripPieceList) {
            result = FAR_NO_MEMORY;
        } else {
            // The pieces are the records stage 1 wrote; the rest are all-ones.
            long kept = 0;
            // Written records may lie apart, so the whole array is scanned; a negative origin
            // marks an unused one. Stopping at count keeps the copy within the new list.
            for (long i = 0; i < records && kept < count; ++i)
                if (work[i].lTop >= 0 && work[i].lLeft >= 0) m_pStripPieceList[kept++] = work[i];
            m_lStripPieceCount = kept;
            result = AnalysisStripFrame(maxFrames);
        }
    }
    std::free(work);
    return result;
}
