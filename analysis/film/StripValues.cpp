// StripValues.cpp - the values the 35 mm strip analysis reads: its
// thresholds (holder, no film, film base and the deltas derived from it),
// the gap search width and frame pitch remainder, and the frame extent
// across the strip.
//
// Entry points: CFAR::GetHolderThreshold, CFAR::GetNoFilmThreshold,
// CFAR::GetFilmBaseThreshold, CFAR::GetFilmBaseIncludeValue,
// CFAR::GetDeltaFilmBaseThreshold, CFAR::GetJudgeFilmBaseThreshold,
// CFAR::GetJedgeFilmBaseWidthThreshold, CFAR::GetDeltaFrameStateThreshold,
// CFAR::GetSlitDetectInfo, CFAR::GetFrameShortSize.
//
// The thresholds that come from the hardware data are asked of
// ModelValues.h: libkvdtr2 answers them from the loaded data, libkvdtr from
// its built-in values.

#include "CFAR.h"
#include "ModelValues.h"
#include "StripWork.h"

namespace {

bool IsNegative(FilmKind kind) { return kind == FILM_KIND_COLOUR_NEGATIVE || kind == FILM_KIND_MONO_NEGATIVE; }

bool IsStripSize(IPC_FilmSize size) { return size == IPC_FILMSIZE_NONE || size == IPC_FILMSIZE_STRIP_OR_MOUNT; }

}  // namespace

long CFAR::GetHolderThreshold() { return ModelHolderThreshold(); }

long CFAR::GetNoFilmThreshold() { return ModelNoFilmThreshold(); }

long CFAR::GetFilmBaseThreshold() { return ModelFilmBaseThreshold(m_wFilmKind); }

long CFAR::GetFilmBaseIncludeValue() { return m_wFilmKind == FILM_KIND_POSITIVE ? 12 : -25; }

FAR_RESULT CFAR::GetDeltaFilmBaseThreshold(double &delta) {
    return static_cast<FAR_RESULT>(ModelDeltaFilmBaseThreshold(m_wFilmKind, &delta));
}

FAR_RESULT CFAR::GetJudgeFilmBaseThreshold(double level, double &out) {
    double delta = 0.0;
    const FAR_RESULT result = GetDeltaFilmBaseThreshold(delta);
    if (result != FAR_SUCCESS) return result;
    if (IsNegative(m_wFilmKind)) {
        out = level - delta;
    } else if (m_wFilmKind == FILM_KIND_POSITIVE) {
        out = level + delta;
    } else {
        return FAR_BAD_PARAMETER;
    }
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::GetJedgeFilmBaseWidthThreshold(long &width) {
    if (IsNegative(m_wFilmKind)) {
        width = 30;
    } else if (m_wFilmKind == FILM_KIND_POSITIVE) {
        width = 15;
    } else {
        return FAR_BAD_PARAMETER;
    }
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::GetDeltaFrameStateThreshold(long &delta) {
    if (IsNegative(m_wFilmKind)) {
        delta = 25;
    } else if (m_wFilmKind == FILM_KIND_POSITIVE) {
        delta = 12;
    } else {
        return FAR_BAD_PARAMETER;
    }
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::GetSlitDetectInfo(long *a, long *b) {
    if (!a || !b) return FAR_NO_MEMORY;
    if (m_HolderId != IPC_HOLDER_35MM_STRIP) return FAR_WINDOW_MISMATCH;
    if (!IsStripSize(m_FilmSize)) return FAR_BAD_PARAMETER;
    *a = mmtoPixel(10.0, m_FilmData.lResolution);
    *b = strip::Whole(m_dFrameSepSizes[strip::kFrameNominal] + m_dFrameSepSizes[strip::kGapNominal] -
                      static_cast<double>(*a));
    return FAR_SUCCESS;
}

FAR_RESULT CFAR::GetFrameShortSize(FRAMESEP_SIZE *frame, FRAMESEP_SIZE *panorama) {
    if (!frame || !panorama) return FAR_NO_MEMORY;
    strip::FillOnes(frame, 1);
    strip::FillOnes(panorama, 1);
    const long dpi = m_FilmData.lResolution;
    auto set = [dpi](FRAMESEP_SIZE *r, double lo, double nominal, double hi) {
        r->dMin = static_cast<double>(mmtoPixel(lo, dpi));
        r->dNominal = static_cast<double>(mmtoPixel(nominal, dpi));
        r->dMax = static_cast<double>(mmtoPixel(hi, dpi));
    };
    if (m_HolderId == IPC_HOLDER_35MM_STRIP) {
        if (!IsStripSize(m_FilmSize)) return FAR_BAD_PARAMETER;
        set(frame, 21.0, 25.0, 26.0);
        set(panorama, 10.0, 15.0, 16.0);
        return FAR_SUCCESS;
    }
    if (m_HolderId == IPC_HOLDER_120_FILM) {
        if (m_FilmSize < IPC_FILMSIZE_120_1 || m_FilmSize > IPC_FILMSIZE_120_5) return FAR_BAD_PARAMETER;
        set(frame, 58.0, 56.0, 54.0);  // as the medium-format holder lists them
        return FAR_SUCCESS;
    }
    return FAR_WINDOW_MISMATCH;
}
