// CTypicalStandard.cpp - the typical standard's object: construction and
// release, whether a model has a typical standard, the accessors the driver
// reads, and the unit conversions every stage shares.
//
// Entry points: CTypicalStandard::CTypicalStandard, ~CTypicalStandard,
// EnableTypicalStandard, GetWindowArea, GetStripDiff, MmToPixel,
// HolderSubId, LabelCentre, Trunc, DetectRect, ClipWindow.

#include "CTypicalStandard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "TypicalItems.h"

// Owns two malloc-style buffers, the labelled regions and the window list, and turns millimetres,
// regions and detection areas into preview pixels. A new object holds no regions or windows, and
// each mark slot is -1 until a mark is assigned. The window list has a separate count and
// capacity, and readers copy no more than the smaller of the two. Conversions depend on the size
// and resolution of the label image, so that image must be set before they are called.
CTypicalStandard::CTypicalStandard(long model)
    : m_lModel(model), m_pLabelArea(nullptr), m_lLabelCount(0), m_lRefX(0), m_lRefY(0), m_lHolderType(0),
      m_pWindowArea(nullptr), m_lWindowCount(0), m_lWindowCapacity(0), m_lHoleCount(0) {
    for (long &slot : m_lMarkSlot) slot = -1;
}

CTypicalStandard::~CTypicalStandard() {
    std::free(m_pLabelArea);
    std::free(m_pWindowArea);
    // m_LabelImage frees its own buffer.
}

// Clearing the pointer and count together makes IsLive refuse every index afterwards and keeps the
// destructor from freeing the block twice.
void CTypicalStandard::FreeLabels() {
    std::free(m_pLabelArea);
    m_pLabelArea = nullptr;
    m_lLabelCount = 0;
}

// The old list goes first, so a refused size or failed allocation leaves capacity 0 and
// GetWindowArea then copies nothing. The window count is left as it was.
uint16_t CTypicalStandard::ReplaceWindowList(long records) {
    std::free(m_pWindowArea);
    m_pWindowArea = nullptr;
    m_lWindowCapacity = 0;
    if (records < 1) return RESULT_BAD_PARAMETER;
    // Zero-filled: windows beyond the window count are never handed out,
    // but stay defined.
    void *list = std::calloc(static_cast<size_t>(records), sizeof(LOCATION_DATA));
    if (!list) return RESULT_NO_MEMORY;
    m_pWindowArea = static_cast<LOCATION_DATA *>(list);
    m_lWindowCapacity = records;
    return RESULT_OK;
}

uint16_t CTypicalStandard::EnableTypicalStandard(CScannerInfo *info, bool *enabled) {
    uint8_t present = 0;
    if (!typical::ReadByteItem(info, 3, 3, 3000, 0, &present)) return RESULT_BAD_PARAMETER;
    if (enabled) *enabled = present != 0;
    return RESULT_OK;
}

// The caller's buffer must have room for the smaller of window count and capacity. With no windows
// the result is still RESULT_OK and the buffer is untouched.
uint16_t CTypicalStandard::GetWindowArea(LOCATION_DATA *out) const {
    if (!out) return RESULT_NO_MEMORY;
    // Never more than the list holds, whatever the count says.
    long n = m_lWindowCount < m_lWindowCapacity ? m_lWindowCount : m_lWindowCapacity;
    if (n > 0 && m_pWindowArea) std::memcpy(out, m_pWindowArea, static_cast<size_t>(n) * sizeof(LOCATION_DATA));
    return RESULT_OK;
}

long CTypicalStandard::GetStripDiff() const {
    // 0 means no strip offset is available: slots 0, 1 and 4 must all be filled and the reference
    // row must be positive.
    if (m_lMarkSlot[0] < 0 || m_lMarkSlot[1] < 0 || m_lMarkSlot[4] < 0 || m_lRefY < 1) return 0;
    return m_lRefY + MmToPixel(1.5);
}

long CTypicalStandard::MmToPixel(double mm) const {
    // 25.4 mm make an inch, and the added half rounds positive lengths to the nearest pixel: 1.5
    // mm at 300 pixels per inch gives 17.72 + 0.5, cut to 18.
    double pixels = mm * static_cast<double>(m_LabelImage.m_lResolution) / 25.4 + 0.5;
    // NaN fails both limit comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(pixels)) return 0;
    if (pixels >= static_cast<double>(kCoordinateLimit)) return kCoordinateLimit;
    if (pixels <= -static_cast<double>(kCoordinateLimit)) return -kCoordinateLimit;
    return static_cast<long>(pixels);
}

long CTypicalStandard::HolderSubId() const {
    switch (m_lHolderType) {
    case IPC_HOLDER_120_FILM:
        return 6;
    case IPC_HOLDER_SLIDE_MOUNT:
        return 5;
    case IPC_HOLDER_4X5_INCH:
        return 7;
    default:
        return 4;
    }
}

POINT32 CTypicalStandard::LabelCentre(long k) const {
    const LABEL_AREA &a = m_pLabelArea[k];
    long left = a.lLeft < a.lRight ? a.lLeft : a.lRight;
    long top = a.lTop < a.lBottom ? a.lTop : a.lBottom;
    // Edges are inclusive, hence the + 1: edges 10 and 13 span 4 pixels and give centre 12. The
    // index is not checked here.
    return POINT32{left + (std::labs(a.lRight - a.lLeft) + 1) / 2, top + (std::labs(a.lBottom - a.lTop) + 1) / 2};
}

long CTypicalStandard::Trunc(double pixels) {
    if (std::isnan(pixels)) return 0;
    if (pixels >= static_cast<double>(kCoordinateLimit)) return kCoordinateLimit;
    if (pixels <= -static_cast<double>(kCoordinateLimit)) return -kCoordinateLimit;
    return static_cast<long>(pixels);
}

MYMARGINRECT CTypicalStandard::DetectRect(const DPOSITION &area, bool clamp) const {
    // The record carries centre x, centre y, width and height.
    double x = area.dLeft, y = area.dTop, w = area.dRight, h = area.dBottom;
    MYMARGINRECT rect{y - h / 2, y + h / 2, x - w / 2, x + w / 2};
    if (clamp) {
        rect.dTop = std::max(0.0, rect.dTop);
        rect.dBottom = std::min(static_cast<double>(m_LabelImage.m_lHeight - 1), rect.dBottom);
        rect.dLeft = std::max(0.0, rect.dLeft);
        rect.dRight = std::min(static_cast<double>(m_LabelImage.m_lWidth - 1), rect.dRight);
    }
    return rect;
}

void CTypicalStandard::ClipWindow(LOCATION_DATA &w) const {
    const long width = m_LabelImage.m_lWidth, height = m_LabelImage.m_lHeight;
    // Moving the left edge to 0 costs the width the same amount, so the right edge stays put: left
    // -10, width 50 becomes left 0, width 40.
    if (w.lLeft < 0) {
        w.lWidth += w.lLeft;
        w.lLeft = 0;
    }
    if (w.lTop < 0) {
        w.lHeight += w.lTop;
        w.lTop = 0;
    }
    if (w.lLeft < width && w.lLeft + w.lWidth > width) w.lWidth = width - w.lLeft;
    if (w.lTop < height && w.lTop + w.lHeight > height) w.lHeight = height - w.lTop;
    // What the frame analyses rely on: a window inside the preview.
    if (w.lLeft >= width) {
        w.lLeft = width > 0 ? width - 1 : 0;
        w.lWidth = 0;
    }
    if (w.lTop >= height) {
        w.lTop = height > 0 ? height - 1 : 0;
        w.lHeight = 0;
    }
    // A window wholly before the first column or row has gone negative by now: left -60, width 50
    // left a width of -10.
    if (w.lWidth < 0) w.lWidth = 0;
    if (w.lHeight < 0) w.lHeight = 0;
    w.lRectWidth = w.lWidth;
    w.lRectHeight = w.lHeight;
}
