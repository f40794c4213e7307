// MountFixtures.h - slide-mount holders drawn with known geometry for the
// mount tests, beside what the film kit draws: turned rectangles, a grid of
// holder openings turned about a centre, and a recogniser set up with a
// window list of the test's own.
//
// Entry points: draw_turned_rect, draw_opening_grid, SetWindows.
#ifndef KV_TESTS_FILM_HOLDERS_MOUNT_FIXTURES_H
#define KV_TESTS_FILM_HOLDERS_MOUNT_FIXTURES_H

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "FilmTestSupport.h"

// A w x h rectangle centred on (cx, cy) and turned by angle (radians): its
// point (u, v) lies at (cx + u cos - v sin, cy + u sin + v cos), rows
// counted downward, as a LOCATION_DATA turns. A pixel belongs to it when
// its centre does.
inline void draw_turned_rect(FilmPreview &p, double cx, double cy, double w, double h, double angle, Rgb c) {
    const double cs = std::cos(angle), sn = std::sin(angle);
    const double reach = std::sqrt(w * w + h * h) / 2 + 1;
    for (long y = static_cast<long>(cy - reach); y <= static_cast<long>(cy + reach); ++y) {
        for (long x = static_cast<long>(cx - reach); x <= static_cast<long>(cx + reach); ++x) {
            if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double u = dx * cs + dy * sn, v = -dx * sn + dy * cs;
            if (std::fabs(u) <= w / 2 && std::fabs(v) <= h / 2) p.set(x, y, c);
        }
    }
}

// columns x rows square openings of side pixels at the given pitch, the
// first centred on (x0, y0); the whole grid turned by angle about the
// centre (gx, gy).
inline void draw_opening_grid(FilmPreview &p, long columns, long rows, double x0, double y0, double pitch,
                              double side, double angle, double gx, double gy, Rgb c = kLight) {
    const double cs = std::cos(angle), sn = std::sin(angle);
    for (long r = 0; r < rows; ++r) {
        for (long k = 0; k < columns; ++k) {
            const double dx = x0 + k * pitch - gx, dy = y0 + r * pitch - gy;
            draw_turned_rect(p, gx + dx * cs - dy * sn, gy + dx * sn + dy * cs, side, side, angle, c);
        }
    }
}

// The recogniser's window list replaced by the given windows.
inline void SetWindows(CFAR &far, std::initializer_list<LOCATION_DATA> windows) {
    std::free(far.m_pStripList);
    far.m_pStripList = static_cast<LOCATION_DATA *>(std::calloc(windows.size() + 1, sizeof(LOCATION_DATA)));
    far.m_lStripCount = 0;
    for (const LOCATION_DATA &w : windows) far.m_pStripList[far.m_lStripCount++] = w;
}

inline LOCATION_DATA Window(long top, long left, long width, long height, double angle = 0) {
    LOCATION_DATA w{};
    w.dAngle = angle;
    w.lTop = top;
    w.lLeft = left;
    w.lWidth = w.lRectWidth = width;
    w.lHeight = w.lRectHeight = height;
    return w;
}

#endif
