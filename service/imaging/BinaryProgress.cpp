// BinaryProgress.cpp - CLocalProgress: percentages through a callback or as
// message 1280 (wParam 18) to a window.
//
// Entry points: CLocalProgress::Start, SetPercent, Step, End;
//   DrainMessageQueue.

#include "BinaryProgress.h"

namespace {
constexpr WPARAM kBinaryProgressParam = 18;
constexpr int kMaxDrainedMessages = 1024;
}  // namespace

void DrainMessageQueue() {
    unsigned char message[64] = {};
    // The final 1 removes each message as it is read; otherwise the loop would meet the same one
    // again.
    for (int i = 0; i < kMaxDrainedMessages && PeekMessage(message, nullptr, 0, 0, 1); ++i) {
        TranslateMessage(message);
        DispatchMessage(message);
    }
}

// A callback takes precedence: when one is set, the window gets no message.
void CLocalProgress::report(int percent) {
    if (m_pfnCallback)
        m_pfnCallback(percent);
    else
        PostMessage(m_hWnd, kProgressMessage, kBinaryProgressParam, percent);
}

void CLocalProgress::Start() {
    m_wCounter = 0;
    m_nLastPercent = 0;
    report(0);
}

void CLocalProgress::SetPercent(int percent) {
    DrainMessageQueue();
    // With 40 reported last, 43 sends 41, 42 and 43; a lower or equal value sends nothing, so
    // progress never runs backwards.
    if (percent > 100) percent = 100;
    while (m_nLastPercent < percent) report(++m_nLastPercent);
}

void CLocalProgress::Step(int total) {
    ++m_wCounter;
    // Step 3 of 8 gives 37. A total of zero or less counts as finished.
    SetPercent(total > 0 ? static_cast<int>(int64_t(m_wCounter) * 100 / total) : 100);
}

void CLocalProgress::End() {
    if (!m_pfnCallback) PostMessage(m_hWnd, kProgressMessage, kBinaryProgressParam, 100);
}
