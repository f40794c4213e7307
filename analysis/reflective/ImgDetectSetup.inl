// ImgDetectSetup.inl - set-up of a reflective detector from the caller's
// preview record and border zones, its setters and getters, the preview
// check, and the read-out of its results.
//
// Entry points: the constructors and destructor of CImgDetectBase,
// InitImgDetect, GetAreaNumber, GetlabDataPointer, GetlabInfoPointer,
// GetMinusDetectSuccess, GetRedValue, GetGreenValue, GetBlueValue,
// mmtoPixel, GetImgRotation, GetMPFInfo, GetImageLocation, GetImageColor,
// PreviewUsable.
//
// Included by each detector's source file, which instantiates it; it
// brings the multi-photo stage (MultiPhoto.inl) along.

#include <cstring>

#include "CScanner.h"
#include "Reflective.h"
#include "ReflectiveDetail.h"

template <class D>
CImgDetectBase<D>::CImgDetectBase(DETECT_DATA *data, TIP_THRE zones, long model, long mode, TIP_THRE *outer) {
    InitImgDetect(data, zones, outer);
    m_lModel = model;
    m_lMode = mode;
    CScanner::GetEdgeMatrix(model, m_fEdgeMatrix);
}

template <class D>
CImgDetectBase<D>::CImgDetectBase(DETECT_DATA *data, TIP_THRE zones) {
    InitImgDetect(data, zones, nullptr);
    m_lMode = 0;
    CScanner::GetEdgeMatrix(-1, m_fEdgeMatrix);
}

template <class D>
CImgDetectBase<D>::~CImgDetectBase() {
    kvrefl::FreeWork(m_pdSaturation);
    kvrefl::FreeWork(m_pbyGray);
    kvrefl::FreeWork(m_plabData);
    kvrefl::FreeWork(m_plDarkOrEdge);
    kvrefl::FreeWork(m_plEdge);
    kvrefl::FreeWork(m_pAreaInfo);
    std::free(m_pLocation);
    kvrefl::FreeWork(m_pnBlock);
    kvrefl::FreeWork(m_plabInfo);
}

template <class D>
void CImgDetectBase<D>::InitImgDetect(DETECT_DATA *data, TIP_THRE zones, TIP_THRE *outer) {
    // A detector without a record works on an empty preview, which every
    // step then refuses.
    if (data)
        m_DetectData = *data;
    else
        std::memset(&m_DetectData, 0, sizeof m_DetectData);
    m_lPhotoPercent = m_DetectData.lPhotoPercent;
    m_lEdgeThreshold = m_DetectData.lEdgeThreshold;
    m_lSkewParam = m_DetectData.lSkewParam;
    m_dDensity = m_DetectData.dDensity;
    m_dFraction1 = m_DetectData.dFraction1;
    m_dFraction2 = m_DetectData.dFraction2;

    m_lModel = -1;
    m_lMode = 0;
    m_plabData = m_plDarkOrEdge = m_plEdge = nullptr;
    m_plabInfo = nullptr;
    m_pdSaturation = nullptr;
    m_pbyGray = nullptr;
    m_pAreaInfo = nullptr;
    m_pLocation = nullptr;
    m_pnBlock = nullptr;
    m_lLocationNum = 0;
    m_lAreaNum = 0;
    m_sBlockWidth = m_sBlockHeight = 0;
    m_lTextCount = m_lPhotoCount = m_lDrawCount = m_lSparseCount = 0;
    m_lTextPixels = m_lPhotoPixels = m_lDrawPixels = m_lSparsePixels = 0;
    m_nThreshFlag = m_nNoSkew = m_nInverseEdge = 0;
    std::memset(&m_InverseLocation, 0, sizeof m_InverseLocation);
    m_byInverseThreshold = 0;
    m_stwoThreshold = 200;
    m_dsatThreshold = 0.01;
    m_lDrawVal = 5;
    m_lLineVal = 15;
    m_bEdgeDetect = 1;
    m_sMPFFound = 0;
    m_lMPFLongSide = 0;
    std::memset(m_fEdgeMatrix, 0, sizeof m_fEdgeMatrix);

    const double dpi = static_cast<double>(m_DetectData.lResolution);
    m_sDustSize = kvrefl::TruncShort(dpi * m_DetectData.dDustSize / 25.4 + 0.5);
    m_sMinAreaWidth =
        kvrefl::TruncShort(dpi * static_cast<double>(m_DetectData.lMinAreaWidth) / 25.4 + 0.5);
    m_sMinAreaHeight =
        kvrefl::TruncShort(dpi * static_cast<double>(m_DetectData.lMinAreaHeight) / 25.4 + 0.5);

    const TIP_SET *in[4] = {&zones.top, &zones.bottom, &zones.left, &zones.right};
    for (int i = 0; i < 4; ++i) {
        m_TipZone[i].dWidth = static_cast<double>(mmtoPixel(in[i]->dDistance, m_DetectData.lResolution));
        m_TipZone[i].byThreshold = in[i]->byThreshold;
    }
    if (outer) {
        const TIP_SET *out[4] = {&outer->top, &outer->bottom, &outer->left, &outer->right};
        for (int i = 0; i < 4; ++i) {
            m_TipZoneOut[i].dWidth = static_cast<double>(mmtoPixel(out[i]->dDistance, m_DetectData.lResolution));
            m_TipZoneOut[i].byThreshold = out[i]->byThreshold;
        }
    } else {
        for (int i = 0; i < 4; ++i) m_TipZoneOut[i] = m_TipZone[i];
    }
}

template <class D>
bool CImgDetectBase<D>::PreviewUsable() const {
    const DETECT_DATA &d = m_DetectData;
    if (!d.pImage || d.lWidth < 1 || d.lHeight < 1) return false;
    // Every work image holds one 8-byte element per pixel and must fit one
    // movable-memory block.
    constexpr long kMaxPixels = 0x0FFFFFFFL;
    if (d.lWidth > kMaxPixels || d.lHeight > kMaxPixels || d.lWidth > kMaxPixels / d.lHeight) return false;
    const long rowBytes = d.lWidth * GetBytePerPixel();
    if (d.lBytesPerLine < rowBytes) return false;
    long lastRow = 0;
    if (__builtin_mul_overflow(d.lHeight - 1, d.lBytesPerLine, &lastRow)) return false;
    long end = 0;
    return !__builtin_add_overflow(lastRow, rowBytes, &end);
}

template <class D>
long CImgDetectBase<D>::GetAreaNumber(short type) const {
    switch (type) {
    case AREA_PHOTO: return m_lPhotoCount;
    case AREA_DRAWING: return m_lDrawCount;
    case AREA_TEXT: return m_lTextCount;
    case AREA_SPARSE: return m_lSparseCount;
    default: return 0;
    }
}

template <class D>
long *CImgDetectBase<D>::GetlabDataPointer(long *size) const {
    if (size) *size = m_plabData ? PixelCount() * 8 : 0;
    return m_plabData;
}

template <class D>
short *CImgDetectBase<D>::GetlabInfoPointer(long *size) const {
    if (size) *size = m_plabInfo ? 2 * m_lAreaNum : 0;
    return m_plabInfo;
}

template <class D>
int CImgDetectBase<D>::GetMinusDetectSuccess(short, int *) const {
    return m_pLocation ? 0 : 1;
}

template <class D>
uint8_t CImgDetectBase<D>::GetRedValue(long offset) const {
    const uint8_t *p = static_cast<const uint8_t *>(m_DetectData.pImage) + offset;
    switch (m_DetectData.wPixelOrder) {
    case 1: return p[2];
    case 2: return p[1];
    default: return p[0];
    }
}

template <class D>
uint8_t CImgDetectBase<D>::GetGreenValue(long offset) const {
    const uint8_t *p = static_cast<const uint8_t *>(m_DetectData.pImage) + offset;
    return m_DetectData.wPixelOrder == 2 ? p[2] : p[1];
}

template <class D>
uint8_t CImgDetectBase<D>::GetBlueValue(long offset) const {
    const uint8_t *p = static_cast<const uint8_t *>(m_DetectData.pImage) + offset;
    switch (m_DetectData.wPixelOrder) {
    case 1: return p[0];
    case 2: return p[3];
    default: return p[2];
    }
}

template <class D>
long CImgDetectBase<D>::mmtoPixel(double mm, long dpi) {
    return kvrefl::TruncLong(mm * static_cast<double>(dpi) / 25.4 + 0.5);
}

template <class D>
long CImgDetectBase<D>::GetImgRotation() const {
    return CScanner::GetRotationRefrect(m_lModel);
}

template <class D>
IPCError CImgDetectBase<D>::GetMPFInfo(IMGTYPE_DATA *t) {
    if (!t) return IPC_BAD_PARAMETER;
    t->sIndex = 1;
    m_lTextCount = m_lPhotoCount = m_lDrawCount = m_lSparseCount = 0;
    if (IPCError e = self().AnalysMPF(1)) return e;
    return self().GetMPFImgType(&t->sPageType);
}

template <class D>
IPCError CImgDetectBase<D>::GetImageLocation(short index, LOCATION_DATA *out) const {
    if (!m_pLocation) return IPC_FAILED;
    // The caller keeps the index within the count it was given; one beyond
    // the table is answered as a missing image instead of being read.
    if (!out || index < 0 || index >= m_lLocationNum) return IPC_FAILED;
    CopyLocationOut(*out, m_pLocation[index]);
    if (m_lMode == 2 && m_sMPFFound == 0) return IPC_LOCATION_ADJUSTED;
    return IPC_SUCCESS;
}

template <class D>
IPCError CImgDetectBase<D>::GetImageColor(IMGTYPE_DATA *t) {
    if (!t) return IPC_BAD_PARAMETER;
    const short i = t->sIndex;
    if (!m_pLocation || i < 0 || i >= m_lLocationNum) return IPC_FAILED;
    const short kind = i == 0 ? 0 : (m_lMode == 2 ? 2 : 1);
    return self().AnalysColorType(m_pLocation[i], &t->sColorType, kind);
}

// AnalysMPF, GetMPFImgType and DoMPFLocation, which the multi-photo driver
// above runs, are the multi-photo stage's.
#include "MultiPhoto.inl"
