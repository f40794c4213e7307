// DibPalette.h - palettes of the service's bitmaps: the GeneralPalette
// interface, CDibPalette that writes the entries of a bitmap's palette, and
// the 16-colour table Palette16.
//
// Entry points: GeneralPalette::SetEntry, CDibPalette, Palette16,
//   FillPaletteByKind, PaletteEntriesOfKind.
#ifndef KV_SERVICE_IMAGING_DIB_PALETTE_H
#define KV_SERVICE_IMAGING_DIB_PALETTE_H

#include <cstdint>

#include "windows.h"

class GeneralPalette {
public:
    virtual void SetEntry(int index, BYTE first, BYTE second, BYTE third) = 0;

protected:
    ~GeneralPalette() = default;
};

// Writes 4-byte entries (first, second, third, 0) into a palette that has
// room for `entries` of them; an index outside that room is ignored.
class CDibPalette final : public GeneralPalette {
public:
    CDibPalette(BYTE *palette, uint32_t entries) : m_pPalette(palette), m_nEntries(entries) {}
    void SetEntry(int index, BYTE first, BYTE second, BYTE third) override;

private:
    BYTE *m_pPalette;
    uint32_t m_nEntries;
};

extern const BYTE Palette16[16][3];

// Entries a palette kind fills: 0 gives 2, 1 gives 16, 2 gives 256, 4
// gives 16, any other none.
uint32_t PaletteEntriesOfKind(int kind);

// Fills a palette of the given kind (inverted swaps black and white for
// kinds 0 and 2).
void FillPaletteByKind(GeneralPalette &palette, int kind, bool inverted);

#endif
