// FarResults.cpp - what a caller reads after the analysis: the frame counts
// and frames of the two result lists in the model's order, the film code of
// the holder position, and the rotation of each frame.
//
// Entry points: CFAR::GetImageNumber, CFAR::GetLocationDataPointer,
// CFAR::GetImageLocation, CFAR::GetOrderByte, CFAR::GetFilmType,
// CFAR::GetKestrinHolderPosition, CFAR::GetKestrinRotation,
// CFAR::GetImgRotation, CFAR::GetRotationInfo, CFAR::GetRotationBrownie,
// CFAR::ReverseSqueaPosition, CFAR::ReverseWindowPosition.

#include "CFAR.h"

namespace {

// The models whose frame order and rotation follow the holder position.
bool FollowsHolderPosition(unsigned long model) { return model == 48 || model == 65 || model == 82; }

}  // namespace

long CFAR::GetImageNumber(long list) const { return m_ResultList[list != 0 ? 1 : 0].lCount; }

LOCATION_DATA *CFAR::GetLocationDataPointer(long list) {
    if (list != 0 && list != 1) return nullptr;
    return m_ResultList[list].pData;
}

uint8_t CFAR::GetOrderByte() {
    uint8_t order = 0;
    if (!m_ScannerInfo.GetScannerInfo(&order, 1, m_HolderId == IPC_HOLDER_SLIDE_MOUNT ? 5 : 4, 4000, 0)) order = 0;
    GetMatTypeOrderByte(&order);
    return order;
}

FAR_RESULT CFAR::GetImageLocation(long list, long index, LOCATION_DATA *out, long *colour) {
    if (!out || !colour) return FAR_BAD_PARAMETER;
    // The mount frames stand in list 1 whichever list is asked for.
    if (list == 0 && m_HolderId == IPC_HOLDER_SLIDE_MOUNT) list = 1;
    if (list != 0 && list != 1) return FAR_NO_SUCH_RESULT;
    const long n = GetImageNumber(list);
    const LOCATION_DATA *frames = m_ResultList[list].pData;
    if (!frames || n <= 0 || index < 0 || index >= n) return FAR_NO_SUCH_RESULT;
    const uint8_t order = GetOrderByte();
    const bool reverse =
        FollowsHolderPosition(m_dwModelId) ? (m_lFilmCode == 10 || m_lFilmCode == 12) : order != 0;
    if (reverse) index = n - 1 - index;
    CopyLocationOut(*out, frames[index]);
    *colour = list == 1 || m_wFilmKind == FILM_KIND_COLOUR_NEGATIVE ? 1 : 0;
    return FAR_SUCCESS;
}

long CFAR::GetFilmType() {
    if (m_lMatType == 5) return m_lFilmCode = -1;
    if (m_lFilmCode != -1) return m_lFilmCode;
    if (!FollowsHolderPosition(m_dwModelId)) return -1;
    m_lFilmCode = m_dwMountFlag == 1 ? 12 : GetKestrinHolderPosition();
    return m_lFilmCode;
}

long CFAR::GetKestrinHolderPosition() {
    // A preview without a bottom row shows no bright red edge either.
    if (!m_pImage || m_FilmData.lWidth <= 0 || m_FilmData.lHeight <= 0) return 11;
    const long bytesPerPixel = GetBytePerPixel();
    long offset = (m_FilmData.lHeight - 1) * m_FilmData.lBytesPerRow;
    for (long x = 0; x < m_FilmData.lWidth; ++x, offset += bytesPerPixel)
        if (GetRedValue(offset) > 240) return 10;
    return 11;
}

long CFAR::GetKestrinRotation() { return GetKestrinHolderPosition() == 10 ? 90 : 270; }

long CFAR::GetImgRotation(long *out, unsigned long model, LOCATION_DATA *frame) {
    IPC_HolderId holder = m_HolderId;
    if (holder == IPC_HOLDER_RECOGNISE) holder = m_dwMountFlag == 1 ? IPC_HOLDER_SLIDE_MOUNT : IPC_HOLDER_35MM_STRIP;
    long rotation = CScanner::GetHoloderRotation(static_cast<long>(model), m_lMatType, holder, m_lFilmCode);
    if (rotation == -1)
        rotation = GetRotationInfo(frame);
    else if (m_HolderId == IPC_HOLDER_120_FILM)
        rotation = GetRotationBrownie(rotation);
    if (out) *out = rotation;
    return rotation;
}

long CFAR::GetRotationInfo(LOCATION_DATA *frame) {
    if (!frame || m_dwMountFlag || frame->lRectHeight <= frame->lRectWidth) return 0;
    if (m_FilmData.lResolution <= 0) return 0;
    const double heightMm =
        static_cast<double>(frame->lRectHeight) / static_cast<double>(m_FilmData.lResolution) * 25.4;
    return heightMm < 40.0 ? 270 : 0;
}

long CFAR::GetRotationBrownie(long rotation) { return (GetRotationBrownieOffset() + rotation + 90) % 360; }

void CFAR::ReverseSqueaPosition(long a, long b, long *top, long *bottom, long *left, long *right) {
    if (!top || !bottom || !left || !right) return;
    const long oldTop = *top, oldBottom = *bottom, oldLeft = *left, oldRight = *right;
    *top = a - oldBottom;
    *bottom = a - oldTop;
    *left = b - oldRight;
    *right = b - oldLeft;
}

void CFAR::ReverseWindowPosition(long i) {
    if (!m_pStripList || i < 0 || i >= m_lStripCount) return;
    LOCATION_DATA &window = m_pStripList[i];
    window.lTop = m_FilmData.lHeight - window.lTop - window.lHeight;
    window.lLeft = m_FilmData.lWidth - window.lLeft - window.lWidth;
}
