// StripPending.cpp - the member outside the 35 mm strip stages that the
// strip analysis calls and that another stage owns: the frame and gap size
// table of the classic frame path.
//
// Entry point: CFAR::SetFrameSepSize.
//
// SetFrameSepSize is the classic frame path's table, kept here whole so
// that the strip analysis runs on the sizes it needs; it leaves this file
// when the classic path's frame sizes come in their own file.

#include "CFAR.h"

void CFAR::SetFrameSepSize() {
    struct Sizes {
        double frameMin, frameNominal, frameMax, gapMin, gapNominal, gapMax;
    };
    // The medium-format nominal lengths as listed, before the deduction.
    static const Sizes kMedium[5] = {
        {38.5, 41.5, 43.5, 1.0, 1.8, 10.0}, {53.0, 56.0, 58.0, 1.0, 1.8, 10.0}, {66.0, 69.0, 71.0, 1.0, 1.8, 10.0},
        {73.5, 76.5, 78.5, 1.0, 1.8, 10.0}, {79.6, 82.6, 84.6, 1.0, 1.8, 10.0},
    };
    static const Sizes k35mm{34.0, 36.0, 38.0, 1.0, 2.0, 3.0};
    static const Sizes k35mmOlder{33.0, 35.6, 38.0, 1.0, 1.8, 3.0};

    const long size = static_cast<long>(m_FilmSize);
    Sizes s = size >= 1 && size <= 5 ? kMedium[size - 1]
              : CScanner::Upper420Version(static_cast<long>(m_dwModelId)) ? k35mm
                                                                         : k35mmOlder;
    if (size == 1 || size == 2 || size == 3 || size == 5) s.frameNominal -= 1.0;
    m_dFrameSepSizes[0] = s.frameMin;
    m_dFrameSepSizes[1] = s.frameNominal;
    m_dFrameSepSizes[2] = s.frameMax;
    m_dFrameSepSizes[3] = s.gapMin;
    m_dFrameSepSizes[4] = s.gapNominal;
    m_dFrameSepSizes[5] = s.gapMax;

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
