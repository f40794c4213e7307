// libkvdtr2's search-window bands: one band of the model's left outer width
// and threshold stands for all four sides. Before any hardware data is
// loaded the record is all zeros, so for a model with outer bands (149)
// that band is 0 pixels wide and the border zones alone lower the
// threshold: grey 80 in the top zone is dark (zone threshold 100), unlike
// in libkvdtr, whose bands keep the detector's own threshold 50.

#include "WindowBands.h"

TEST(ReflectiveWindowBands, HardwareDataFormLaysOneBandOverTheWindow) {
    const WindowBandMarks m = BinariseThroughWholeWindow(149);
    EXPECT_EQ(m.dark40, 1);
    EXPECT_EQ(m.grey80, 1);
    EXPECT_EQ(m.middle150, 1);
}
