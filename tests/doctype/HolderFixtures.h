// HolderFixtures.h - drawn film holders for the white-area holder check and
// the holder search: light windows inside (or beside) each model's variant
// rectangles, and band-level holders inside the search rectangles.
//
// Entry points: kBlack, kWhite, kHolderTone, VariantCase, kVariantCases,
// DrawWindows, kHolderPreviewWidth, kHolderPreviewHeight.
#ifndef KV_TESTS_DOCTYPE_HOLDER_FIXTURES_H
#define KV_TESTS_DOCTYPE_HOLDER_FIXTURES_H

#include "PreviewCanvas.h"

// Green 12, luminance 14 (read with R and B swapped it would be 25).
constexpr Rgb kBlack{2, 12, 60};
// Green 230.
constexpr Rgb kWhite{30, 230, 90};

// One variant of a model's table: its white rectangle (top, bottom, left,
// right as the model's table gives it) and the size of the two windows
// that make it read as a holder. Each window pair holds 2 x w x h white
// pixels, within the variant's white-pixel limits.
struct VariantCase {
    long model;
    long unit;
    MYRECT white;
    long w, h;
    short index;  // the variant's place in its table
};

inline const VariantCase kVariantCases[] = {
    {48, 0, {527, 566, 49, 121}, 20, 15, 0},  // 600 white of 474..851
    {48, 0, {0, 31, 307, 389}, 24, 12, 1},    // 576
    {48, 0, {0, 31, 192, 268}, 24, 12, 2},
    {65, 0, {0, 31, 192, 268}, 24, 12, 2},
    {50, 0, {15, 60, 20, 105}, 20, 15, 0},
    {67, 0, {15, 60, 20, 105}, 20, 15, 0},
    {52, 0, {11, 68, 365, 403}, 12, 15, 0},   // 360 of 270..550
    {79, 0, {11, 68, 365, 403}, 12, 15, 0},
    {56, 0, {118, 172, 13, 39}, 9, 20, 0},    // 360 of 294..547
    {56, 0, {362, 416, 257, 283}, 9, 20, 1},
    {58, 0, {118, 172, 13, 39}, 9, 20, 0},
    {75, 0, {362, 416, 257, 283}, 9, 20, 1},
    {77, 0, {116, 172, 14, 44}, 10, 20, 0},   // 400
    {77, 0, {362, 418, 257, 287}, 10, 20, 1},
    {65, 2, {537, 577, 204, 284}, 20, 15, 0},
};

// Two windows in the rectangle, moved down by `down` rows. A wide
// rectangle gets them side by side in its top half, one in each half of
// its width: two column-profile edges, one row-profile edge. A tall one
// gets them stacked in its left half, one in each half of its height.
inline void DrawWindows(PreviewCanvas &c, const MYRECT &r, long w, long h, long down, Rgb colour = kWhite) {
    const long W = r.lRight - r.lLeft, H = r.lBottom - r.lTop;
    const long top = r.lTop + down, bottom = r.lBottom + down;
    if (W > H) {
        c.Fill(Rect(top + 2, top + 2 + h, r.lLeft + 4, r.lLeft + 4 + w), colour);
        c.Fill(Rect(top + 2, top + 2 + h, r.lRight - 4 - w, r.lRight - 4), colour);
    } else {
        c.Fill(Rect(top + 2, top + 2 + h, r.lLeft + 4, r.lLeft + 4 + w), colour);
        c.Fill(Rect(bottom - 2 - h, bottom - 2, r.lLeft + 4, r.lLeft + 4 + w), colour);
    }
}

// The largest table rectangle ends at row 577 and column 403.
constexpr long kHolderPreviewWidth = 420, kHolderPreviewHeight = 600;

// Luminance 110 (62 with R and B swapped): inside every search band.
constexpr Rgb kHolderTone{250, 60, 0};

#endif
