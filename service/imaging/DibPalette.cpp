// DibPalette.cpp - palette entries by kind and the 16-colour table.
//
// Entry points: CDibPalette::SetEntry, PaletteEntriesOfKind,
//   FillPaletteByKind, Palette16.

#include "DibPalette.h"

// Bytes are in the order SetEntry stores them, which in a bitmap palette is blue, green, red:
// entry 1 is red and entry 4 is blue.
const BYTE Palette16[16][3] = {
    {0, 0, 0},     {0, 0, 255},   {0, 255, 0},   {0, 255, 255}, {255, 0, 0},   {255, 0, 255},
    {255, 255, 0}, {255, 255, 255}, {0, 0, 128}, {0, 128, 0},   {0, 128, 128}, {128, 0, 0},
    {128, 0, 128}, {128, 128, 0}, {128, 128, 128}, {64, 64, 64},
};

void CDibPalette::SetEntry(int index, BYTE first, BYTE second, BYTE third) {
    // The negative test comes first because the cast would turn such an index into a large
    // unsigned one.
    if (index < 0 || static_cast<uint32_t>(index) >= m_nEntries) return;
    BYTE *entry = m_pPalette + 4 * index;
    entry[0] = first;
    entry[1] = second;
    entry[2] = third;
    entry[3] = 0;
}

// These counts match the loops of FillPaletteByKind; a kind added there needs its count here too.
uint32_t PaletteEntriesOfKind(int kind) {
    switch (kind) {
    case 0: return 2;
    case 1: return 16;
    case 2: return 256;
    case 4: return 16;
    default: return 0;
    }
}

void FillPaletteByKind(GeneralPalette &palette, int kind, bool inverted) {
    switch (kind) {
    case 0: {
        // Entry 1 is the complement of entry 0: black then white, or white then black when
        // inverted.
        const BYTE first = inverted ? 255 : 0;
        palette.SetEntry(0, first, first, first);
        palette.SetEntry(1, 255 - first, 255 - first, 255 - first);
        break;
    }
    case 1:
        // Grey steps of 16, so the last entry is 240; `inverted` has no effect here.
        for (int i = 0; i < 16; ++i) palette.SetEntry(i, BYTE(16 * i), BYTE(16 * i), BYTE(16 * i));
        break;
    case 2:
        for (int i = 0; i < 256; ++i) {
            const BYTE v = inverted ? BYTE(255 - i) : BYTE(i);
            palette.SetEntry(i, v, v, v);
        }
        break;
    case 4:
        for (int i = 0; i < 16; ++i) palette.SetEntry(i, Palette16[i][0], Palette16[i][1], Palette16[i][2]);
        break;
    default: break;
    }
}
