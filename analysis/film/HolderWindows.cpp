// HolderWindows.cpp - a holder's window grid from the model's preset: the
// preset moved to the holder holes found on the preview, and the grid
// turned into the window list (StripList) that the frame analyses read.
//
// Entry points: CFAR::GetHolderWindowArea, CFAR::HolderPresetRevise,
// CFAR::CheckInvalidOffsetMount, CFAR::CreateHolderWindow.
//
// Presets are in 0.1 mm from the preview's top-left corner. Each length is
// converted to pixels on its own, so a window's sides are sums of rounded
// terms rather than one rounded sum: that is what keeps neighbouring
// windows of one grid the same size in pixels.

#include <cmath>
#include <cstdint>

#include "CFAR.h"
#include "WindowList.h"

namespace {

// A double as a long, held inside a range every later sum can carry (the
// values only get there from a hostile preset or resolution).
long Saturated(double v) {
    constexpr double kLimit = 1e15;
    if (!(v > -kLimit)) return static_cast<long>(-kLimit);  // NaN too
    if (v > kLimit) return static_cast<long>(kLimit);
    return static_cast<long>(v);
}

// v x 25.4 / dpi x 10: pixels to tenths of a millimetre.
double PixelsToTenths(long v, long dpi) { return static_cast<double>(v) * 25.4 / static_cast<double>(dpi) * 10.0; }

// A value cut to 16 bits as the hole centres are kept.
long Short(double v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long>(Saturated(v)))); }

// mmtoPixel of tenths of a millimetre.
long TenthsToPixels(double tenths, long dpi) {
    return Saturated(static_cast<double>(dpi) * (tenths / 10.0) / 25.4 + 0.5);
}

}  // namespace

FAR_RESULT CFAR::GetHolderWindowArea(long model) {
    HOLDER_PRESET_INFO preset{};
    switch (m_HolderId) {
    case IPC_HOLDER_SLIDE_MOUNT: preset = CScanner::GetMountPreset(model); break;
    case IPC_HOLDER_4X5_INCH: preset = CScanner::Get4x5inchPreset(model); break;
    case IPC_HOLDER_120_FILM: preset = CScanner::GetBrowniePreset(model); break;
    case IPC_HOLDER_RECOGNISE:
        // A mount holder that the holder analysis found; no other holder
        // found by analysis has a grid of windows.
        if (!m_dwMountFlag) return FAR_BAD_PARAMETER;
        preset = CScanner::GetMountPreset(model);
        break;
    default:
        return FAR_BAD_PARAMETER;
    }
    if (preset.lColumns <= 0 || preset.lRows <= 0) return FAR_NOT_FOUND;  // the model has no such holder
    if (m_HolderId != IPC_HOLDER_RECOGNISE) {
        // A mount holder found by analysis has no holes to go by: its preset
        // stands as it is.
        if (FAR_RESULT result = HolderPresetRevise(model, &preset)) return result;
    }
    return CreateHolderWindow(preset);
}

FAR_RESULT CFAR::HolderPresetRevise(long, HOLDER_PRESET_INFO *preset) {
    if (!preset) return FAR_BAD_PARAMETER;
    if (m_HolderId != IPC_HOLDER_SLIDE_MOUNT && m_HolderId != IPC_HOLDER_120_FILM && m_HolderId != IPC_HOLDER_4X5_INCH)
        return FAR_WINDOW_MISMATCH;
    const long dpi = m_FilmData.lResolution;
    if (dpi <= 0) return FAR_BAD_PARAMETER;
    long centre[2];
    for (int i = 0; i < 2; ++i) {
        const long s1 = Short(PixelsToTenths(m_HoleList[i].lFirstX, dpi));
        const long s2 = Short(PixelsToTenths(m_HoleList[i].lLastX, dpi) + 0.9);
        centre[i] = s1 + (s2 - s1) / 2;
    }
    long top = preset->lHoleOffset, left = preset->lLeft;
    if (m_HoleList[0].lRow != -1) {
        // The first window hangs at a fixed distance below the hole row.
        const long holeRow = Saturated(PixelsToTenths(m_HoleList[0].lRow, dpi) + 0.5);
        top = holeRow + preset->lHoleOffset;
        if (m_HolderId == IPC_HOLDER_SLIDE_MOUNT)
            left = centre[0];
        else  // centred between the first two holes
            left = (centre[0] - preset->lWidth / 2) + (centre[1] + 1 - centre[0]) / 2;
    }
    CheckInvalidOffsetMount(top, left, preset);
    return FAR_SUCCESS;
}

void CFAR::CheckInvalidOffsetMount(long top, long left, HOLDER_PRESET_INFO *preset) {
    if (!preset) return;
    const long dpi = m_FilmData.lResolution;
    const double columns = static_cast<double>(preset->lColumns), rows = static_cast<double>(preset->lRows);
    const double right = (columns - 1) * static_cast<double>(preset->lGapX) +
                         columns * static_cast<double>(preset->lWidth) + static_cast<double>(left);
    const double bottom = (rows - 1) * static_cast<double>(preset->lGapY) + rows * static_cast<double>(preset->lHeight) +
                          static_cast<double>(top);
    // Whole millimetres first, then pixels.
    const long bottomPx = mmtoPixel(static_cast<double>(Saturated(bottom) / 10), dpi);
    const long rightPx = mmtoPixel(static_cast<double>(Saturated(right) / 10), dpi);
    if (bottomPx <= m_FilmData.lHeight) preset->lTop = top;
    if (rightPx <= m_FilmData.lWidth) preset->lLeft = left;
}

FAR_RESULT CFAR::CreateHolderWindow(HOLDER_PRESET_INFO preset) {
    long count = 0;
    if (preset.lColumns <= 0 || preset.lRows <= 0 || __builtin_mul_overflow(preset.lColumns, preset.lRows, &count))
        return FAR_BAD_PARAMETER;  // no windows are defined
    if (!ReplaceStripList(*this, count)) return FAR_NO_MEMORY;
    const long dpi = m_FilmData.lResolution;
    const long previewWidth = m_FilmData.lWidth, previewHeight = m_FilmData.lHeight;
    const bool rightToLeft = m_dwModelId == 60 && m_HolderId == IPC_HOLDER_SLIDE_MOUNT;
    const double pitchX = static_cast<double>(preset.lGapX) + static_cast<double>(preset.lWidth);
    const double pitchY = static_cast<double>(preset.lGapY) + static_cast<double>(preset.lHeight);
    const long width = TenthsToPixels(static_cast<double>(preset.lWidth), dpi);
    const long height = TenthsToPixels(static_cast<double>(preset.lHeight), dpi);
    const long marginTop = TenthsToPixels(static_cast<double>(preset.lMarginTop), dpi);
    const long marginBottom = TenthsToPixels(static_cast<double>(preset.lMarginBottom), dpi);
    const long marginLeft = TenthsToPixels(static_cast<double>(preset.lMarginLeft), dpi);
    const long marginRight = TenthsToPixels(static_cast<double>(preset.lMarginRight), dpi);
    for (long c = 0; c < preset.lColumns; ++c) {
        const double slot = static_cast<double>(rightToLeft ? preset.lColumns - 1 - c : c);
        const long x = TenthsToPixels(static_cast<double>(preset.lLeft) + slot * pitchX, dpi);
        for (long r = 0; r < preset.lRows; ++r) {
            const long y = TenthsToPixels(static_cast<double>(preset.lTop) + static_cast<double>(r) * pitchY, dpi);
            const long left = x + marginLeft, top = y + marginTop;
            LOCATION_DATA w = UprightWindow(top, left, x + width + 1 - marginRight - left, y + height + 1 - marginBottom - top);
            // Cut to the preview; the rotated size keeps the whole window.
            if (w.lTop < 0) w.lTop = 0;
            if (w.lLeft < 0) w.lLeft = 0;
            if (w.lTop + w.lHeight > previewHeight) w.lHeight = previewHeight - w.lTop;
            if (w.lLeft + w.lWidth > previewWidth) w.lWidth = previewWidth - w.lLeft;
            m_pStripList[c * preset.lRows + r] = w;
        }
    }
    return FAR_SUCCESS;
}
