// GridFixture.h - the drawn holder of the window tests: the strip holder's
// marks (slot 0 centred at (64, 74)), two holder holes of 8 x 8 pixels
// centred at (154, 64) and (254, 74) on a 400 x 300 preview, and the grid
// items of three columns by two rows.
//
// Worked out by hand at 100 dpi: hole areas 22.5 / 47.5 mm right and -2.5 /
// 0 mm down of the reference, 8 x 6 mm (31 x 24 px), so centred at (153, 65)
// and (251, 74); columns hang on holes 0, 0, 1 with x offsets 0, 10 mm (39),
// 0; rows on holes 0, 1 with y offsets 5 mm (20) and 15 mm (59); windows
// 9 x 12 mm (35 x 47) less margins left 0.5 (2), top 0.25 (1), right 0.75 (3),
// bottom 1 mm (4): 30 x 42 px.
#ifndef KV_TESTS_FILM_TYPICAL_GRID_FIXTURE_H
#define KV_TESTS_FILM_TYPICAL_GRID_FIXTURE_H

#include "TypicalFixture.h"

namespace typical_test {

inline Preview GridPreview() {
    Preview p(400, 300);
    DrawMarks(p, {0, 1, 4});
    p.Square(150, 60, 8, 8);
    p.Square(250, 70, 8, 8);
    return p;
}

inline void PutGridItems(long sub = 4) {
    PutMarkItems();
    PutLong(3, sub, 3100, 0, 6);
    PutLong(3, sub, 3116, 0, 2);
    PutDouble(3, sub, 3117, 0, 22.5);
    PutDouble(3, sub, 3118, 0, -2.5);
    PutDouble(3, sub, 3117, 1, 47.5);
    PutDouble(3, sub, 3118, 1, 0.0);
    PutDouble(3, sub, 3106, 0, 8.0);
    PutDouble(3, sub, 3107, 0, 6.0);
    PutLong(3, sub, 3119, 0, 3);
    PutLong(3, sub, 3123, 0, 2);
    const long columnHole[3] = {0, 0, 1}, rowHole[2] = {0, 1};
    const double columnOffset[3] = {0, 10, 0}, rowOffset[2] = {5, 15};
    for (long c = 0; c < 3; ++c) {
        PutLong(3, sub, 3120, c, columnHole[c]);
        PutDouble(3, sub, 3121, c, columnOffset[c]);
    }
    for (long r = 0; r < 2; ++r) {
        PutLong(3, sub, 3124, r, rowHole[r]);
        PutDouble(3, sub, 3125, r, rowOffset[r]);
    }
    PutDouble(3, sub, 3110, 0, 9.0);
    PutDouble(3, sub, 3111, 0, 12.0);
    PutDouble(3, sub, 3112, 0, 0.5);
    PutDouble(3, sub, 3113, 0, 0.25);
    PutDouble(3, sub, 3114, 0, 0.75);
    PutDouble(3, sub, 3115, 0, 1.0);
    PutByte(3, sub, 3127, 0, 0);
}

struct Window {
    long left, top, width, height;
};

// Windows column by column (index = column x 2 + row).
inline std::vector<Window> GridWindows() {
    return {{156, 85, 30, 42}, {156, 134, 30, 42}, {195, 85, 30, 42},
            {195, 134, 30, 42}, {256, 85, 30, 42}, {256, 134, 30, 42}};
}

}  // namespace typical_test

#endif
