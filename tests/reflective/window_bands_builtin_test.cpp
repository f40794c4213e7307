// libkvdtr's search-window bands: each band ends with its side's zone (3
// pixels) and keeps the detector's own band threshold (50), so in row 1 grey
// 40 is dark and grey 80 light (the zone's 100 would have made it dark), and
// the middle keeps the base threshold 200.

#include "WindowBands.h"

TEST(ReflectiveWindowBands, BuiltInFormEndsEachBandWithItsZone) {
    const WindowBandMarks m = BinariseThroughWholeWindow(149);
    EXPECT_EQ(m.dark40, 1);
    EXPECT_EQ(m.grey80, 0);
    EXPECT_EQ(m.middle150, 1);
}
