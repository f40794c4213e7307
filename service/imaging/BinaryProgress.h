// BinaryProgress.h - progress reporting of the binarisation:
// CToBinaryDIBProgress (does nothing) and CLocalProgress, which reports
// through a callback or posts message 1280 to a window.
//
// Entry points: CToBinaryDIBProgress::Start, SetPercent, End;
//   CLocalProgress::Step.
#ifndef KV_SERVICE_IMAGING_BINARY_PROGRESS_H
#define KV_SERVICE_IMAGING_BINARY_PROGRESS_H

#include <cstdint>

#include "windows.h"

using ProgressCallback = void (*)(int percent);

constexpr UINT kProgressMessage = 1280;

class CToBinaryDIBProgress {
public:
    virtual ~CToBinaryDIBProgress() = default;
    virtual void Start() {}
    virtual void SetPercent(int) {}
    virtual void End() {}
};

class CLocalProgress : public CToBinaryDIBProgress {
public:
    CLocalProgress(ProgressCallback callback, HWND window) : m_pfnCallback(callback), m_hWnd(window) {}
    void Start() override;
    // Reports every percentage after the last one up to `percent` (at most 100).
    void SetPercent(int percent) override;
    void End() override;
    // Counts one step of `total` and reports up to counter × 100 / total.
    void Step(int total);

    int LastPercent() const { return m_nLastPercent; }

private:
    void report(int percent);

    ProgressCallback m_pfnCallback;
    HWND m_hWnd;
    uint16_t m_wCounter = 0;
    int32_t m_nLastPercent = 0;
};

// Empties the (stub) message queue; bounded, since a real queue need not end.
void DrainMessageQueue();

#endif
