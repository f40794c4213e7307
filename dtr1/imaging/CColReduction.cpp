// CColReduction.cpp - colour reduction of 24-bit images: the counted area
// and its inside test, the histogram of 5-bit cells, the typical colours
// (reserved black and white entries, clustering around the most frequent
// cells, nearest-entry mapping of the rest), the dropping of rare entries,
// the mean colour of each entry, and the reduction of an image through the
// inverse map.
//
// Entry points: CColReduction::CreateColorPalette,
//               CColReduction::DoColorReduction,
//               CColReduction::FindNearestColor.
#include "CColReduction.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels are counted on a grid of 5-bit cells, and two shared tables are built from the counts: a
// palette numbered from 1 and an inverse map from cell to palette number, where 0 means
// unassigned. CreateColorPalette runs the steps in a fixed order, each relying on the member
// handles and counts the previous one left. Until the last step the palette holds cell coordinates
// from 0 to 31, and ResetTypicalColor then replaces them with 8-bit colours. DoColorReduction
// needs that finished palette and the map, and rewrites the pixels in place. It also fills map
// cells that the counted area never touched.
constexpr long kMaxExtent = 1L << 30;
// Together with kMaxExtent this keeps a row offset, y times bytes per row, below 2^62, so the
// pointer arithmetic cannot overflow a 64-bit long.
constexpr long kMaxRowBytes = 1L << 32;
// Corners further out than this are refused: the inside test multiplies
// corner differences, which must stay inside 128 bits.
constexpr long kMaxCorner = 1L << 40;
// More entries than cells (plus black and white) can never be made.
constexpr long kMaxEntries = CColReduction::kCells + 2;

struct ChannelLayout {
    int red, green, blue, bytesPerPixel;
};

// Keeps the top five bits of each channel, red highest. For example (200, 100, 50) gives 25, 12
// and 6, so the cell is 25 * 1024 + 12 * 32 + 6 = 25990. Channels from 0 to 255 always give a cell
// below kCells.
inline long CellOf(long r, long g, long b) { return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); }

// The pixel loops do no bounds checks of their own beyond width and height, so a row must hold all
// its pixels in the current layout. Zero width or height passes; a negative stride does not.
bool FitsImage(const tagCS_IMAGE_INFO &im, const ChannelLayout &lay) {
    if (!im.pData) return false;
    if (im.lWidth < 0 || im.lWidth > kMaxExtent || im.lHeight < 0 || im.lHeight > kMaxExtent) return false;
    if (im.lBytesPerRow < 0 || im.lBytesPerRow > kMaxRowBytes) return false;
    return im.lBytesPerRow >= im.lWidth * lay.bytesPerPixel;
}

bool CornerFits(const tagDEC_POINT &p) {
    return p.x >= -kMaxCorner && p.x <= kMaxCorner && p.y >= -kMaxCorner && p.y <= kMaxCorner;
}

// Side of the directed edge a -> b that (x, y) lies on: > 0 one side, < 0
// the other, 0 on the line.
inline __int128 Side(const tagDEC_POINT &a, const tagDEC_POINT &b, long x, long y) {
    // The differences are widened before multiplying, because with corners near 2^40 a product
    // would not fit in 64 bits.
    return static_cast<__int128>(b.x - a.x) * (y - a.y) - static_cast<__int128>(b.y - a.y) * (x - a.x);
}

}  // namespace

// Where red, green and blue lie in a pixel of the current channel order,
// and the pixel's size: R, G, B; B, G, R; or four bytes with R, G, B in
// bytes 1 to 3.
int CColReduction::GetRedValue() const {
    // Any order value other than the two named ones is treated as R, G, B. The four layout getters
    // must agree on this.
    return m_lChannelOrder == CR_ORDER_BGR ? 2 : m_lChannelOrder == CR_ORDER_XRGB ? 1 : 0;
}
int CColReduction::GetGreenValue() const { return m_lChannelOrder == CR_ORDER_XRGB ? 2 : 1; }
int CColReduction::GetBlueValue() const {
    return m_lChannelOrder == CR_ORDER_BGR ? 0 : m_lChannelOrder == CR_ORDER_XRGB ? 3 : 2;
}
// The four-byte layout still has to be declared as 24 bits per pixel, since the callers test
// lBitsPerPixel separately from this size.
int CColReduction::GetBytePerPixel() const { return m_lChannelOrder == CR_ORDER_XRGB ? 4 : 3; }


// Nothing is allocated here. The colour count is an upper limit that palette building may lower,
// and a radius of exactly 0 asks SetTypicalColor to derive one.
CColReduction::CColReduction(long colours, long darkLimit, long lightLimit, double minSharePercent, double radius)
    : m_lColors(colours), m_lLightLimit(lightLimit), m_lDarkLimit(darkLimit), m_dMinShare(minSharePercent),
      m_lChannelOrder(0), m_hHistogram(nullptr), m_hInverseMap(nullptr), m_hPalette(nullptr),
      m_lPaletteCapacity(0), m_lReserved(0), m_lPixelCount(0), m_Area{}, m_bWholeRectangle(false),
      m_dRadius(radius) {}

CColReduction::~CColReduction() {
    FreeHistogram();
    FreeMapAndPalette();
}

void CColReduction::FreeHistogram() {
    if (m_hHistogram) GlobalFree(m_hHistogram);
    m_hHistogram = nullptr;
}

// The capacity is cleared with the handle because PaletteEntry and FindNearestColor bound their
// access by it.
void CColReduction::FreeMapAndPalette() {
    if (m_hInverseMap) GlobalFree(m_hInverseMap);
    if (m_hPalette) GlobalFree(m_hPalette);
    m_hInverseMap = nullptr;
    m_hPalette = nullptr;
    m_lPaletteCapacity = 0;
}

// The pointer leads to r, with g, b and spare following it. The bound is the allocated capacity,
// not m_lColors, so entries beyond the current colour count can still be read.
const long *CColReduction::PaletteEntry(long k) const {
    if (!m_hPalette || k < 1 || k > m_lPaletteCapacity) return nullptr;
    return &static_cast<const PaletteEntryRec *>(m_hPalette)[k - 1].r;
}

uint16_t CColReduction::MapEntry(long cell) const {
    if (!m_hInverseMap || cell < 0 || cell >= kCells) return 0;
    return static_cast<const uint16_t *>(m_hInverseMap)[cell];
}

void CColReduction::DefineInsideArea(const tagDEC_AREA &area) {
    m_Area = area;
    // True when P0 equals P1 and P2 equals P3, which gives a rectangle by two opposite corners.
    // With P0 = P1 = (10, 20) and P2 = P3 = (50, 60), columns 10 to 50 and rows 20 to 60 count.
    // The side test alone would accept just the diagonal, since the two remaining edges run in
    // opposite directions.
    m_bWholeRectangle = area.P1.x == area.P0.x && area.P1.y == area.P0.y && area.P2.x == area.P3.x &&
                        area.P2.y == area.P3.y;
}

// Inside (or on the border of) the quadrilateral P0 P1 P2 P3: on the same
// side of all four sides, whichever way round the corners go.
bool CColReduction::AnalysisInsideArea(long x, long y) const {
    if (m_bWholeRectangle) return true;
    const __int128 s0 = Side(m_Area.P0, m_Area.P1, x, y);
    const __int128 s1 = Side(m_Area.P1, m_Area.P2, x, y);
    const __int128 s2 = Side(m_Area.P2, m_Area.P3, x, y);
    const __int128 s3 = Side(m_Area.P3, m_Area.P0, x, y);
    // Zero satisfies both halves, so border pixels count for either direction of travel around the
    // corners.
    return (s0 >= 0 && s1 >= 0 && s2 >= 0 && s3 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0 && s3 <= 0);
}

// The image must already have passed FitsImage for the current channel order, as nothing is
// checked here. MakeHistgram does that, and ResetTypicalColor depends on it having run first on
// the same image.
template <class Fn> void CColReduction::ForEachInsidePixel(const tagCS_IMAGE_INFO &image, Fn fn) const {
    const ChannelLayout lay{GetRedValue(), GetGreenValue(), GetBlueValue(), GetBytePerPixel()};
    // Rows P1.y to P3.y and columns P0.x to P2.x, cut to the image.
    const long yFirst = std::max(m_Area.P1.y, 0L), yLast = std::min(m_Area.P3.y, image.lHeight - 1);
    // Clipping to the image keeps every address inside the buffer. An area wholly outside gives a
    // first index above the last, and the loops visit nothing.
    const long xFirst = std::max(m_Area.P0.x, 0L), xLast = std::min(m_Area.P2.x, image.lWidth - 1);
    const uint8_t *base = static_cast<const uint8_t *>(image.pData);
    for (long y = yFirst; y <= yLast; ++y) {
        const uint8_t *row = base + y * image.lBytesPerRow;
        for (long x = xFirst; x <= xLast; ++x) {
            if (!AnalysisInsideArea(x, y)) continue;
            const uint8_t *p = row + x * lay.bytesPerPixel;
            const long r = p[lay.red], g = p[lay.green], b = p[lay.blue];
            fn(CellOf(r, g, b), r, g, b);
        }
    }
}

// The image and the corners are checked before anything is released, so a call refused by those
// checks leaves an earlier map in place.
long CColReduction::MakeHistgram(const tagCS_IMAGE_INFO &image) {
    if (image.lBitsPerPixel != 24) return CR_NOT_24_BITS;
    const ChannelLayout lay{GetRedValue(), GetGreenValue(), GetBlueValue(), GetBytePerPixel()};
    if (!FitsImage(image, lay)) return CR_BAD_ARGUMENT;
    if (!CornerFits(m_Area.P0) || !CornerFits(m_Area.P1) || !CornerFits(m_Area.P2) || !CornerFits(m_Area.P3))
        return CR_BAD_ARGUMENT;
    FreeHistogram();
    if (m_hInverseMap) GlobalFree(m_hInverseMap);
    m_hInverseMap = nullptr;
    // GHND zero-fills the memory. The counts must start at 0, and a map value of 0 must mean
    // unassigned.
    m_hHistogram = GlobalAlloc(GHND, kCells * sizeof(uint64_t));
    m_hInverseMap = GlobalAlloc(GHND, kCells * sizeof(uint16_t));
    if (!m_hHistogram || !m_hInverseMap) {
        FreeHistogram();
        if (m_hInverseMap) GlobalFree(m_hInverseMap);
        m_hInverseMap = nullptr;
        return CR_NO_MEMORY;
    }
    if (m_Area.P1.y > m_Area.P3.y) return CR_BAD_ARGUMENT;
    uint64_t *hist = static_cast<uint64_t *>(m_hHistogram);
    long counted = 0;
    ForEachInsidePixel(image, [&](long cell, long, long, long) {
        ++hist[cell];
        ++counted;
    });
    // This total is the 100 percent that CorrectTypicalColor measures shares against. An area
    // without a single pixel is refused, so later steps have at least one counted cell.
    m_lPixelCount = counted;
    return counted == 0 ? CR_BAD_ARGUMENT : CR_DONE;
}

long CColReduction::FindNearestColor(int mode, long r, long g, long b) const {
    const long n = std::min(m_lColors, m_lPaletteCapacity);
    // With fewer than two entries there is nothing to compare, and returning here also keeps a
    // missing palette from being read.
    if (n < 2) return 1;
    const PaletteEntryRec *pal = static_cast<const PaletteEntryRec *>(m_hPalette);
    // The cell coordinates passed in run from 0 to 31. While the palette is being built its values
    // are on the same scale, but once finished they are 8-bit and need the shift by 3.
    const int shift = mode == 8 ? 3 : 0;
    long best = 1;
    long bestDistance = -1;
    for (long k = 1; k <= n; ++k) {
        const long dr = r - (pal[k - 1].r >> shift), dg = g - (pal[k - 1].g >> shift), db = b - (pal[k - 1].b >> shift);
        const long d = dr * dr + dg * dg + db * db;
        // The strict comparison gives ties to the lower entry number, so a reserved entry wins
        // over a later one at equal squared distance.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

// Needs the histogram, so it has to run before FreeHistogram, and needs the palette still in cell
// coordinates because it searches with mode 5. Cells with a count of 0 stay unassigned for
// DoColorReduction to resolve.
void CColReduction::MapUnmappedToNearest() {
    const uint64_t *hist = static_cast<const uint64_t *>(m_hHistogram);
    uint16_t *map = static_cast<uint16_t *>(m_hInverseMap);
    for (long c = 0; c < kCells; ++c)
        if (hist[c] != 0 && map[c] == 0)
            map[c] = static_cast<uint16_t>(FindNearestColor(5, c >> 10, (c >> 5) & 31, c & 31));
}

long CColReduction::SetTypicalColor() {
    if (m_lColors < 2) return CR_BAD_ARGUMENT;
    if (m_hPalette) GlobalFree(m_hPalette);
    m_hPalette = nullptr;
    m_lPaletteCapacity = 0;
    // Capping the entries also keeps every entry number within the 16 bits of a map element.
    const long capacity = std::min(m_lColors, kMaxEntries);
    m_hPalette = GlobalAlloc(GHND, static_cast<uint64_t>(capacity) * sizeof(PaletteEntryRec));
    if (!m_hPalette) return CR_NO_MEMORY;
    m_lPaletteCapacity = capacity;

    PaletteEntryRec *pal = static_cast<PaletteEntryRec *>(m_hPalette);
    const uint64_t *hist = static_cast<const uint64_t *>(m_hHistogram);
    uint16_t *map = static_cast<uint16_t *>(m_hInverseMap);

    m_lReserved = 0;
    // A limit outside 0 to 255 switches the reserved entry off, and the light entry then becomes
    // number 1.
    if (m_lDarkLimit >= 0 && m_lDarkLimit <= 255) {
        m_lReserved = 1;
        // A limit of 40 gives top = 5 and v = 2: cells with all three channels at most 5, meaning
        // values up to 47, go to this entry, whose provisional colour lies in the middle of that
        // range. Cells are assigned even when their count is 0.
        const long v = m_lDarkLimit >> 4, top = m_lDarkLimit >> 3;
        pal[0] = {v, v, v, 0};
        for (long c = 0; c < kCells; ++c)
            if ((c >> 10) <= top && ((c >> 5) & 31) <= top && (c & 31) <= top) map[c] = 1;
    }
    if (m_lLightLimit >= 0 && m_lLightLimit <= 255) {
        const long e = m_lReserved + 1;
        m_lReserved = e;
        // A limit of 200 gives bottom = 25 and v = 455 >> 4 = 28, midway between 25 and 31. The
        // loop below overwrites without testing, so a cell in both ranges ends up with the light
        // entry.
        const long v = (m_lLightLimit + 255) >> 4, bottom = m_lLightLimit >> 3;
        pal[e - 1] = {v, v, v, 0};
        for (long c = 0; c < kCells; ++c)
            if ((c >> 10) >= bottom && ((c >> 5) & 31) >= bottom && (c & 31) >= bottom)
                map[c] = static_cast<uint16_t>(e);
    }

    // The still unmapped cells, most frequent first, red-major on ties.
    HGLOBAL hOrder = GlobalAlloc(GHND, kCells * sizeof(uint16_t));
    if (!hOrder) return CR_NO_MEMORY;
    uint16_t *order = static_cast<uint16_t *>(hOrder);
    long n = 0;
    for (long c = 0; c < kCells; ++c)
        if (hist[c] != 0 && map[c] == 0) order[n++] = static_cast<uint16_t>(c);
    // Falling back to the cell number makes the order total, so equal counts give the same palette
    // on every run.
    std::sort(order, order + n, [hist](uint16_t a, uint16_t b) {
        return hist[a] != hist[b] ? hist[a] > hist[b] : a < b;
    });

    // More cells or fewer colours give a wider radius. For 4000 open cells and 16 colours, 4000 *
    // 2048 / 16 = 512000 has the cube root 80, and 80 / 1.414 * 0.0625 is about 3.54, so reach
    // becomes 3. The result stays in the member, where Radius() reports it.
    if (m_dRadius == 0) m_dRadius = std::pow(n * 2048.0 / m_lColors, 1.0 / 3) / std::sqrt(2.0) * 0.0625;
    long reach = 0;
    // A reach of 31 already spans the whole grid, and limiting it before the cast avoids
    // converting a double too large for a long. A negative or NaN radius leaves reach at 0, so
    // each seed claims just its own cell.
    if (m_dRadius >= 31)
        reach = 31;
    else if (m_dRadius >= 0)
        reach = static_cast<long>(m_dRadius);

    long next = 0;
    for (long k = m_lReserved + 1; k <= m_lColors; ++k) {
        while (next < n && map[order[next]] != 0) ++next;
        // Running out of open cells lowers the colour count to the entries really made: if entry 8
        // finds no seed, m_lColors becomes 7. Every counted cell is mapped by then, so the
        // nearest-entry pass is not needed on this path.
        if (next == n || k > m_lPaletteCapacity) {
            m_lColors = k - 1;
            GlobalFree(hOrder);
            return CR_DONE;
        }
        // The most frequent cell still open becomes the seed, and its own coordinates, not an
        // average, serve as the provisional colour.
        const long seed = order[next];
        const long sr = seed >> 10, sg = (seed >> 5) & 31, sb = seed & 31;
        pal[k - 1] = {sr, sg, sb, 0};
        map[seed] = static_cast<uint16_t>(k);
        // Claims the open counted cells in a cube around the seed, cut at the grid's edges. Cells
        // taken by an earlier entry are left alone, so more frequent seeds choose first.
        for (long r = std::max(sr - reach, 0L); r <= std::min(sr + reach, 31L); ++r)
            for (long g = std::max(sg - reach, 0L); g <= std::min(sg + reach, 31L); ++g)
                for (long b = std::max(sb - reach, 0L); b <= std::min(sb + reach, 31L); ++b) {
                    const long c = (r << 10) | (g << 5) | b;
                    if (hist[c] != 0 && map[c] == 0) map[c] = static_cast<uint16_t>(k);
                }
    }
    GlobalFree(hOrder);
    // Reached when the colours ran out before the cells did. The leftover cells join the closest
    // existing entry.
    MapUnmappedToNearest();
    return CR_DONE;
}

long CColReduction::CorrectTypicalColor() {
    const long entries = std::min(m_lColors, m_lPaletteCapacity);
    // One extra element lets the arrays be indexed directly by the 1-based entry number.
    HGLOBAL hSums = GlobalAlloc(GHND, static_cast<uint64_t>(entries + 1) * sizeof(uint64_t));
    HGLOBAL hNew = GlobalAlloc(GHND, static_cast<uint64_t>(entries + 1) * sizeof(uint16_t));
    if (!hSums || !hNew) {
        if (hSums) GlobalFree(hSums);
        if (hNew) GlobalFree(hNew);
        return CR_NO_MEMORY;
    }
    uint64_t *sums = static_cast<uint64_t *>(hSums);
    uint16_t *renumber = static_cast<uint16_t *>(hNew);
    const uint64_t *hist = static_cast<const uint64_t *>(m_hHistogram);
    uint16_t *map = static_cast<uint16_t *>(m_hInverseMap);
    PaletteEntryRec *pal = static_cast<PaletteEntryRec *>(m_hPalette);

    for (long c = 0; c < kCells; ++c)
        if (hist[c] != 0 && map[c] >= 1 && map[c] <= entries) sums[map[c]] += hist[c];

    const long reserved = std::min(m_lReserved, entries);
    // Reserved entries keep their numbers whatever their share, even when no pixel fell into them.
    for (long e = 1; e <= reserved; ++e) renumber[e] = static_cast<uint16_t>(e);
    long kept = reserved;
    for (long e = reserved + 1; e <= entries; ++e) {
        // The share is a percentage of the counted pixels: 99 out of 10000 is 0.99, which a
        // minimum of 1.0 drops.
        const double share = m_lPixelCount > 0 ? static_cast<double>(sums[e]) * 100.0 / m_lPixelCount : 0.0;
        if (share >= m_dMinShare) {
            ++kept;
            // With two reserved entries and entry 4 of 5 dropped, 3 stays 3, 4 becomes 0 and 5
            // becomes 4. As kept never exceeds e, the copy down cannot overwrite an entry not yet
            // examined.
            renumber[e] = static_cast<uint16_t>(kept);
            // Kept entries move down to their new numbers, so that the
            // nearest-entry search below sees only kept colours.
            pal[kept - 1] = pal[e - 1];
        } else {
            renumber[e] = 0;
        }
    }
    // Must be set before MapUnmappedToNearest, whose search stops at m_lColors; otherwise stale
    // entries above the kept ones could be chosen.
    m_lColors = kept;
    // Every cell of an entry takes the entry's new number, a dropped one 0.
    for (long c = 0; c < kCells; ++c)
        if (hist[c] != 0 && map[c] > reserved && map[c] <= entries) map[c] = renumber[map[c]];
    GlobalFree(hSums);
    GlobalFree(hNew);
    MapUnmappedToNearest();
    return CR_DONE;
}

// Walks the counted area a second time to average the full 8-bit channel values, which the cells
// had cut to five bits. It has to come after all mode 5 searches, since it changes the scale of
// the palette.
long CColReduction::ResetTypicalColor(const tagCS_IMAGE_INFO &image) {
    if (image.lBitsPerPixel != 24) return CR_NOT_24_BITS;
    const long entries = std::min(m_lColors, m_lPaletteCapacity);
    HGLOBAL hSums = GlobalAlloc(GHND, static_cast<uint64_t>(entries + 1) * 4 * sizeof(uint64_t));
    if (!hSums) return CR_NO_MEMORY;
    uint64_t *sums = static_cast<uint64_t *>(hSums);
    const uint16_t *map = static_cast<const uint16_t *>(m_hInverseMap);
    const long reserved = std::min(m_lReserved, entries);
    ForEachInsidePixel(image, [&](long cell, long r, long g, long b) {
        const long e = map[cell];
        if (e <= reserved || e > entries) return;
        // Four running values per entry: the red, green and blue sums, then the pixel count.
        uint64_t *s = sums + 4 * e;
        s[0] += static_cast<uint64_t>(r);
        s[1] += static_cast<uint64_t>(g);
        s[2] += static_cast<uint64_t>(b);
        s[3] += 1;
    });
    PaletteEntryRec *pal = static_cast<PaletteEntryRec *>(m_hPalette);
    long e = 1;
    // The index moves on only when an entry is written, so white lands in entry 1 when the dark
    // limit is off and in entry 2 otherwise, matching the numbering of SetTypicalColor.
    if (m_lDarkLimit >= 0 && m_lDarkLimit <= 255 && e <= reserved) pal[e++ - 1] = {0, 0, 0, 0};
    if (m_lLightLimit >= 0 && m_lLightLimit <= 255 && e <= reserved) pal[e++ - 1] = {255, 255, 255, 0};
    for (long k = reserved + 1; k <= entries; ++k) {
        const uint64_t *s = sums + 4 * k;
        // An entry without pixels becomes black, which avoids a division by zero.
        if (s[3] == 0) {
            pal[k - 1] = {0, 0, 0, 0};
            continue;
        }
        // The division rounds down: a sum of 500 over 3 pixels gives 166.
        auto mean = [&](uint64_t sum) { return static_cast<long>(std::min<uint64_t>(sum / s[3], 255)); };
        pal[k - 1] = {mean(s[0]), mean(s[1]), mean(s[2]), 0};
    }
    GlobalFree(hSums);
    return CR_DONE;
}

long CColReduction::CreateColorPalette(tagCS_IMAGE_INFO *image, short channelOrder, tagDEC_AREA area) {
    if (!image) return CR_BAD_ARGUMENT;
    // The channel order and the area must be in place before MakeHistgram, because both pixel
    // walks read them from the members.
    m_lChannelOrder = channelOrder;
    DefineInsideArea(area);
    long result = MakeHistgram(*image);
    if (result == CR_DONE) result = SetTypicalColor();
    // A minimum share of 0 skips the dropping step, so every entry that was made is kept.
    if (result == CR_DONE && m_dMinShare != 0) result = CorrectTypicalColor();
    // The histogram serves only the building of this palette.
    FreeHistogram();
    if (result == CR_DONE) result = ResetTypicalColor(*image);
    return result;
}

// Covers the whole image, not just the counted area, and the image need not be the one the palette
// came from. Its channel order may differ too, because cells and palette entries are always held
// as red, green, blue.
long CColReduction::DoColorReduction(tagCS_IMAGE_INFO *image, short channelOrder) {
    if (!image || !m_hInverseMap || !m_hPalette) return CR_BAD_ARGUMENT;
    m_lChannelOrder = channelOrder;
    if (image->lBitsPerPixel != 24) {
        // A wrong pixel depth discards the tables, so CreateColorPalette has to run again before
        // the next reduction. The argument errors leave them in place.
        FreeMapAndPalette();
        return CR_NOT_24_BITS;
    }
    const ChannelLayout lay{GetRedValue(), GetGreenValue(), GetBlueValue(), GetBytePerPixel()};
    if (!FitsImage(*image, lay)) return CR_BAD_ARGUMENT;
    uint16_t *map = static_cast<uint16_t *>(m_hInverseMap);
    const PaletteEntryRec *pal = static_cast<const PaletteEntryRec *>(m_hPalette);
    uint8_t *base = static_cast<uint8_t *>(image->pData);
    for (long y = 0; y < image->lHeight; ++y) {
        uint8_t *p = base + y * image->lBytesPerRow;
        for (long x = 0; x < image->lWidth; ++x, p += lay.bytesPerPixel) {
            const long r = p[lay.red], g = p[lay.green], b = p[lay.blue];
            const long cell = CellOf(r, g, b);
            long k = map[cell];
            // Zero marks a cell that palette building did not assign. The nearest entry is looked
            // up once and stored, so later pixels of that cell, in this image or the next, skip
            // the search.
            if (k == 0 || k > m_lColors || k > m_lPaletteCapacity) {
                k = FindNearestColor(8, r >> 3, g >> 3, b >> 3);
                map[cell] = static_cast<uint16_t>(k);
            }
            const PaletteEntryRec &c = pal[k - 1];
            // Only the three colour bytes are written. Byte 0 of a four-byte pixel and any padding
            // at the end of a row keep their contents.
            p[lay.red] = static_cast<uint8_t>(c.r);
            p[lay.green] = static_cast<uint8_t>(c.g);
            p[lay.blue] = static_cast<uint8_t>(c.b);
        }
    }
    return CR_DONE;
}
