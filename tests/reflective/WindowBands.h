// WindowBands.h - a 20 x 20 preview at 254 dpi (10 pixels a mm) binarised
// through a search window that shows the whole preview, for the two
// libraries' forms of the window's outer bands.
//
// Border zones: 0.3 mm (3 pixels) at threshold 100 on every side; the
// detector's own outer bands: 0.1 mm at threshold 50; base threshold 200.
// Marks: grey 40 and grey 80 in row 1 (inside the top zone), grey 150 in
// the middle.
#ifndef KV_TESTS_REFLECTIVE_WINDOW_BANDS_H
#define KV_TESTS_REFLECTIVE_WINDOW_BANDS_H

#include <gtest/gtest.h>

#include "PreviewKit.h"
#include "Reflective.h"

struct WindowBandMarks {
    long dark40, grey80, middle150;  // the three marks' binary values
};

inline WindowBandMarks BinariseThroughWholeWindow(long model) {
    kvtest::Preview p(20, 20, 254);
    p.Set(5, 1, {40, 40, 40});
    p.Set(12, 1, {80, 80, 80});
    p.Set(10, 10, {150, 150, 150});
    DETECT_DATA d = p.Detect();
    TIP_THRE zones{};
    TIP_THRE bands{};
    for (TIP_SET *z : {&zones.top, &zones.bottom, &zones.left, &zones.right}) *z = {0.3, 100, {}};
    for (TIP_SET *b : {&bands.top, &bands.bottom, &bands.left, &bands.right}) *b = {0.1, 50, {}};
    CImgDetect detect(&d, zones, model, 0, &bands);
    detect.SettwoThreshold(200);
    EXPECT_EQ(detect.TransGrayData(), IPC_SUCCESS);
    DPOSITION window{0.0, 0.0, 20.0 / 254.0, 20.0 / 254.0};
    EXPECT_EQ(detect.TransTwoValueData(&window, 1, 0), IPC_SUCCESS);
    if (!detect.m_plabData) return {-1, -1, -1};
    const long *lab = detect.m_plabData;
    return {lab[1 * 20 + 5], lab[1 * 20 + 12], lab[10 * 20 + 10]};
}

#endif
