// CImageData.cpp - the image buffer record of the analysis core.
//
// Entry points: CImageData constructors, SetData, CreateImageDataMem.

#include "AnalysisRecords.h"

#include <cstdlib>

// Holds an image's description and a pixel pointer that is either borrowed or owned, with m_bOwns
// deciding whether it is freed. SetData borrows the caller's buffer, while CreateImageDataMem
// allocates one; both go through Reset first, so an owned buffer is released before it is
// replaced.
CImageData::CImageData()
    : m_wType(0), m_lWidth(0), m_lHeight(0), m_lResolution(0), m_lBytesPerLine(0), m_wFormat(0), m_bOwns(false),
      m_pData(nullptr) {}

// Delegates first so that Reset, called from SetData, finds no owned pointer to free.
CImageData::CImageData(short type, void *data, long width, long height, long resolution, long bytesPerLine,
                       short format)
    : CImageData() {
    SetData(type, data, width, height, resolution, bytesPerLine, format);
}

CImageData::~CImageData() {
    if (m_bOwns) std::free(m_pData);
}

void CImageData::Reset() {
    if (m_bOwns) std::free(m_pData);
    m_wType = 0;
    m_lWidth = m_lHeight = m_lResolution = m_lBytesPerLine = 0;
    m_wFormat = 0;
    m_bOwns = false;
    m_pData = nullptr;
}

// The caller keeps ownership and must keep data alive while it is used here. Sizes are stored
// unchecked.
void CImageData::SetData(short type, void *data, long width, long height, long resolution, long bytesPerLine,
                         short format) {
    Reset();
    m_wType = static_cast<uint16_t>(type);
    m_pData = data;
    m_lWidth = width;
    m_lHeight = height;
    m_lResolution = resolution;
    m_lBytesPerLine = bytesPerLine;
    m_wFormat = static_cast<uint16_t>(format);
}

// Only type 5 is accepted. On failure the object stays empty, as the old image is already gone.
IPCError CImageData::CreateImageDataMem(short type, long width, long height, long resolution, short format) {
    Reset();
    if (type != 5 || width < 1 || height < 1) return IPC_BAD_PARAMETER;
    // Label images hold one 64-bit word a pixel; refuse a product that
    // would overflow rather than allocate a short buffer.
    unsigned long long bytes = 0;
    if (__builtin_mul_overflow(static_cast<unsigned long long>(width), static_cast<unsigned long long>(height), &bytes) ||
        __builtin_mul_overflow(bytes, 8ull, &bytes))
        return IPC_NO_MEMORY;
    // The pixels are not initialised. A 100 by 50 image takes 40000 bytes, 800 a line.
    void *data = std::malloc(bytes);
    if (!data) return IPC_NO_MEMORY;
    m_wType = 5;
    m_lWidth = width;
    m_lHeight = height;
    m_lResolution = resolution;
    m_lBytesPerLine = width * 8;
    m_wFormat = static_cast<uint16_t>(format);
    m_bOwns = true;
    m_pData = data;
    return IPC_SUCCESS;
}
