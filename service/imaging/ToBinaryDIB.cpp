// ToBinaryDIB.cpp - binarisation of bitmaps: grey levels into a
// CTempImage, then the single-level method or the block-adaptive one with
// Otsu levels per 64-line block, spread over the block grid.
//
// Entry points: CToBinaryDIB::SetMode, Convert, SingleLevel, BlockLevel,
//   SpreadLevels; DIBToBinaryGrey, DIBToBinaryColor, DIBToBinary.

#include "ToBinaryDIB.h"

#include <algorithm>
#include <cstring>

#include "RowPool.h"

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel flags are packed as little-endian words");

constexpr int kBlockHeight = 64;
constexpr int kMaxLevel = 10;

struct Bitmap1 {
    HGLOBAL handle = nullptr;
    BYTE *bits = nullptr;
    uint64_t stride = 0;
};

// The 1-bit result: entry 0 black, entry 1 white, every pixel white.
bool make_binary(const BITMAPINFOHEADER &source, uint32_t width, uint32_t height, Bitmap1 &out) {
    out.stride = DibStride(width, 1);
    const uint64_t head = sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD);
    if (height > (0xFFFFFFFFull - head) / out.stride) return false;
    // Every byte is written below: the block is not zeroed first.
    out.handle = GlobalAlloc(GMEM_MOVEABLE, head + out.stride * height);
    if (!out.handle) return false;
    BYTE *block = static_cast<BYTE *>(GlobalLock(out.handle));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = static_cast<LONG>(width);
    header.biHeight = static_cast<LONG>(height);
    header.biPlanes = 1;
    header.biBitCount = 1;
    header.biCompression = BI_RGB;
    header.biXPelsPerMeter = source.biXPelsPerMeter;
    header.biYPelsPerMeter = source.biYPelsPerMeter;
    header.biClrUsed = 2;
    std::memcpy(block, &header, sizeof header);
    RGBQUAD palette[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    std::memcpy(block + sizeof header, palette, sizeof palette);
    out.bits = block + head;
    std::memset(out.bits, 0xFF, out.stride * height);
    return true;
}

// Levels of 64 grey bytes of a grey palette in order; the two lines are
// distinct blocks, which lets the loop run on vectors.
inline void top_nibbles_of_64(BYTE *__restrict to, const BYTE *__restrict from) {
    for (uint32_t i = 0; i < 64; ++i) to[i] = BYTE(from[i] >> 4);
}

// Four part counts, one for each pixel of a group of four, so that a run
// of pixels of one level (the paper) does not make each count wait for the
// one before. A level image holds fewer than 2^32 pixels, so no part
// overflows.
void histogram_of(const CTempImage &temp, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, uint64_t h[16]) {
    std::fill(h, h + 16, 0);
    if (x0 >= x1) return;
    uint32_t part[4][16] = {};
    for (uint32_t y = y0; y < y1; ++y) {
        const BYTE *line = temp.Line(y);
        uint32_t x = x0;
        for (; x + 4 <= x1; x += 4) {
            ++part[0][line[x] & 15];
            ++part[1][line[x + 1] & 15];
            ++part[2][line[x + 2] & 15];
            ++part[3][line[x + 3] & 15];
        }
        for (; x < x1; ++x) ++part[0][line[x] & 15];
    }
    for (int i = 0; i < 16; ++i) h[i] = uint64_t(part[0][i]) + part[1][i] + part[2][i] + part[3][i];
}

}  // namespace

void CToBinaryDIB::SetMode(int mode, int level, int adjoin_difference, int bw_level) {
    m_nAdjoinDiffLevel = adjoin_difference;
    m_nBWLevel = bw_level;
    switch (mode) {
    case 0:
        m_bBlockAdaptive = false;
        m_bNeighbourTest = false;
        m_nLevelOffset = level;
        break;
    case 1:
        m_bBlockAdaptive = false;
        m_bNeighbourTest = false;
        m_nFixedLevel = level;
        break;
    case 2:
        m_bBlockAdaptive = true;
        m_bNeighbourTest = true;
        break;
    case 3:
        m_bBlockAdaptive = false;
        m_nFixedLevel = level;
        m_bThirdMode = true;
        break;
    default: break;
    }
}

int CToBinaryDIB::SingleLevel(const uint64_t h[16], int fixed_level, int level_offset) {
    if (fixed_level != 0) return fixed_level >= 16 ? 8 : fixed_level;
    uint64_t count = 0, sum = 0;
    int first = -1;
    for (int i = 0; i < 16; ++i) {
        count += h[i];
        sum += h[i] * uint64_t(i);
        if (first < 0 && h[i]) first = i;
    }
    const int m = count ? static_cast<int>(double(sum) / double(count) - 1.0) : 0;
    const int minimum = (h[0] == 0 && first >= 0) ? first + 3 : 3;
    int level = m >= minimum ? std::min(m, 13) : minimum;
    if (level_offset != 0 && level + level_offset >= 1 && level + level_offset <= 14) level += level_offset;
    return level;
}

BYTE CToBinaryDIB::BlockLevel(const uint64_t h[16]) {
    uint64_t count = 0;
    for (int i = 0; i < 16; ++i) count += h[i];
    if (count == 0) return kFlatBlock;
    double p[16], mean = 0;
    for (int i = 0; i < 16; ++i) {
        p[i] = double(h[i]) / double(count);
        mean += i * p[i];
    }
    double variance = 0;
    for (int i = 0; i < 16; ++i) variance += (i - mean) * (i - mean) * p[i];
    if (variance <= 1.5) return kFlatBlock;
    double between[16], omega = 0, mu = 0;
    for (int k = 0; k < 16; ++k) {
        omega += p[k];
        mu += k * p[k];
        between[k] = (omega <= 0.0001 || omega >= 0.9999)
                         ? 0.0
                         : (mean * omega - mu) * (mean * omega - mu) / (omega * (1.0 - omega));
    }
    for (int k = 10; k >= 1; --k)
        if (between[k] >= between[k - 1] && between[k] >= between[k + 1]) return static_cast<BYTE>(k + 1);
    return 10;
}

std::vector<BYTE> CToBinaryDIB::SpreadLevels(const std::vector<BYTE> &levels, uint32_t columns, uint32_t rows) {
    std::vector<BYTE> out(levels.size(), 0);
    if (uint64_t(columns) * rows != levels.size()) return out;
    auto at = [&](uint32_t r, uint32_t c) { return levels[uint64_t(r) * columns + c]; };
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < columns; ++c) {
            const BYTE own = at(r, c);
            uint32_t left = c, right = c;
            for (uint32_t j = c; j-- > 0;)
                if (at(r, j) != kFlatBlock) {
                    left = j;
                    break;
                }
            for (uint32_t j = c + 1; j < columns; ++j)
                if (at(r, j) != kFlatBlock) {
                    right = j;
                    break;
                }
            int smallest = 256;
            bool unequal = false;
            const uint32_t r0 = r > 0 ? r - 1 : r;
            const uint32_t r1 = r + 1 < rows ? r + 1 : r;
            for (uint32_t rr = r0; rr <= r1; ++rr)
                for (uint32_t cc = left; cc <= right; ++cc) {
                    const BYTE v = at(rr, cc);
                    if (v == kFlatBlock) continue;
                    if (smallest != 256 && v != smallest) unequal = true;
                    smallest = std::min<int>(smallest, v);
                }
            int given;
            if (smallest != 256) {
                if (own != kFlatBlock)
                    given = own <= smallest ? own : smallest + 1;
                else
                    given = smallest + (unequal ? 1 : 0);
            } else if (r == 0) {
                given = c == 0 ? 8 : out[c - 1];
            } else if (c == 0) {
                given = out[uint64_t(r - 1) * columns];
            } else {
                given = std::min(out[uint64_t(r) * columns + c - 1], out[uint64_t(r - 1) * columns + c]);
            }
            out[uint64_t(r) * columns + c] = static_cast<BYTE>(std::min(given, kMaxLevel));
        }
    }
    return out;
}

bool CToBinaryDIB::load_levels(const BYTE *source, const DibLayout &layout, bool grey_only, CTempImage &temp) const {
    const auto width = static_cast<uint32_t>(layout.width);
    const auto height = static_cast<uint32_t>(layout.height);
    const BYTE *bits = source + layout.bits_offset;
    // Each line's levels come from its own pixels alone, so the lines are
    // spread over the worker pool.
    if (layout.bit_count == 24) {
        // The level depends on the sum of the three bytes only: one table
        // of the 766 sums, made from the formula itself.
        BYTE level_of_sum[3 * 255 + 1];
        for (uint32_t sum = 0; sum <= 3 * 255; ++sum)
            level_of_sum[sum] = CTempImage::GreyLevelOfColour(BYTE(std::min<uint32_t>(sum, 255)),
                                                              BYTE(std::min<uint32_t>(sum > 255 ? sum - 255 : 0, 255)),
                                                              BYTE(sum > 510 ? sum - 510 : 0));
        RunRowsOf(height, uint64_t(width) * height, [&](long first, long end) {
            temp.ClearLineBorders(first, end);
            for (long y = first; y < end; ++y) {
                const BYTE *p = bits + uint64_t(y) * layout.stride;
                BYTE *line = temp.Line(y);
                for (uint32_t x = 0; x < width; ++x, p += 3) line[x] = level_of_sum[p[0] + p[1] + p[2]];
            }
        });
        return true;
    }
    // Indices without a palette entry read as level 0.
    BYTE lookup[256] = {};
    const uint64_t entries = std::min<uint64_t>(layout.colours, 1u << layout.bit_count);
    const BYTE *palette = source + layout.header_size;
    for (uint64_t i = 0; i < entries; ++i) {
        const BYTE *e = palette + i * layout.palette_entry;
        lookup[i] = grey_only ? BYTE(e[0] >> 4) : CTempImage::GreyLevelOfColour(e[2], e[1], e[0]);
    }
    // A grey palette of 256 entries in order gives each byte's top four
    // bits: shifted, not looked up, so that the loop runs on vectors.
    bool shifted = layout.bit_count == 8;
    for (uint32_t i = 0; i < 256 && shifted; ++i) shifted = lookup[i] == BYTE(i >> 4);
    RunRowsOf(height, uint64_t(width) * height, [&](long first, long end) {
        temp.ClearLineBorders(first, end);
        for (long y = first; y < end; ++y) {
            const BYTE *p = bits + uint64_t(y) * layout.stride;
            BYTE *line = temp.Line(y);
            if (shifted) {
                uint32_t x = 0;
                for (; x + 64 <= width; x += 64) top_nibbles_of_64(line + x, p + x);
                for (; x < width; ++x) line[x] = BYTE(p[x] >> 4);
            } else if (layout.bit_count == 8) {
                for (uint32_t x = 0; x < width; ++x) line[x] = lookup[p[x]];
            } else {
                for (uint32_t x = 0; x < width; ++x) line[x] = lookup[(x & 1) ? (p[x >> 1] & 15) : (p[x >> 1] >> 4)];
            }
        }
    });
    return true;
}

void CToBinaryDIB::apply_level(const CTempImage &temp, BYTE *bits, uint64_t stride, uint32_t x0, uint32_t x1,
                               uint32_t y0, uint32_t y1, int level) const {
    x1 = std::min(x1, temp.Width());
    y1 = std::min(y1, temp.Height());
    const int b = std::min(m_nBWLevel, 10) - 5;
    const int t = (b < 0 && -b > level) ? level : level + b;
    const int d = std::min(m_nAdjoinDiffLevel, 10) - 5;
    if (x0 >= x1) return;
    // The neighbours two pixels away always exist (the level image has a
    // border of two), so they are compared without a test whether the
    // pixel passed the level, which gives the same answer. Whole output
    // bytes are made from eight 0/1 bytes at once; a byte the region only
    // partly covers keeps the bits outside it.
    const bool neighbours = m_bNeighbourTest;
    // Levels are 0 to 15: a threshold outside 0..16 or a difference below
    // -16 answers as the nearest of those, so the comparisons fit in bytes,
    // and a chunk of a fixed count of pixels lets the compiler turn each
    // into vector instructions.
    const int8_t level8 = int8_t(std::clamp(t, 0, 16)), diff8 = int8_t(std::max(d, -16));
    constexpr uint32_t kChunk = 64;
    for (uint32_t y = y0; y < y1; ++y) {
        const BYTE *line = temp.Line(y);
        const BYTE *above = temp.Line(int64_t(y) - 2);
        const BYTE *below = temp.Line(int64_t(y) + 2);
        BYTE *out = bits + uint64_t(y) * stride;
        auto white_of = [&](uint32_t x) -> BYTE {
            const int p = line[x];
            const int q = p + d;
            const bool near_ok =
                (q >= line[int64_t(x) - 2]) & (q >= line[x + 2]) & (q >= above[x]) & (q >= below[x]);
            return BYTE((p >= t) & (!neighbours | near_ok));
        };
        auto clear_black = [&](uint32_t from, uint32_t to) {  // within one byte
            unsigned black = 0;
            for (uint32_t x = from; x < to; ++x) black |= unsigned(!white_of(x)) << (7 - (x & 7));
            out[from >> 3] &= BYTE(~black);
        };
        uint32_t x = x0;
        if (x & 7) {
            const uint32_t to = std::min(x1, (x | 7) + 1);
            clear_black(x, to);
            x = to;
        }
        while (x + 8 <= x1) {
            const uint32_t n = std::min(kChunk, (x1 - x) & ~7u);
            BYTE white[kChunk];
            const BYTE *l = line + x, *a = above + x, *b = below + x;
            if (n == kChunk) {
                if (neighbours) {
                    for (uint32_t i = 0; i < kChunk; ++i) {
                        const int8_t p = int8_t(l[i]), q = int8_t(p + diff8);
                        white[i] = BYTE((p >= level8) & (q >= int8_t(l[int64_t(i) - 2])) & (q >= int8_t(l[i + 2])) &
                                        (q >= int8_t(a[i])) & (q >= int8_t(b[i])));
                    }
                } else {
                    for (uint32_t i = 0; i < kChunk; ++i) white[i] = BYTE(int8_t(l[i]) >= level8);
                }
            } else {
                for (uint32_t i = 0; i < n; ++i) white[i] = white_of(x + i);
            }
            // Eight 0/1 bytes, the first pixel's lowest: the product puts
            // pixel j's flag at bit 7 - j of the top byte.
            BYTE *o = out + (x >> 3);
            for (uint32_t k = 0; k < n / 8; ++k) {
                uint64_t flags;
                std::memcpy(&flags, white + 8 * k, 8);
                o[k] &= BYTE((flags * 0x8040201008040201ull) >> 56);
            }
            x += n;
        }
        if (x < x1) clear_black(x, x1);
    }
}

void CToBinaryDIB::single_level(const CTempImage &temp, BYTE *bits, uint64_t stride) const {
    uint64_t h[16];
    histogram_of(temp, 0, temp.Width(), 0, temp.Height(), h);
    apply_level(temp, bits, stride, 0, temp.Width(), 0, temp.Height(), SingleLevel(h, m_nFixedLevel, m_nLevelOffset));
}

bool CToBinaryDIB::block_adaptive(const CTempImage &temp, BYTE *bits, uint64_t stride) {
    const uint32_t width = temp.Width(), height = temp.Height();
    uint32_t block_width = 64;
    if (width >= 4097) block_width = ((width + 63) / 64 + 7) & ~7u;
    const uint32_t columns = width / block_width;
    const uint32_t rows = height / kBlockHeight;
    if (columns == 0 || rows == 0) return false;
    std::vector<BYTE> levels;
    try {
        levels.assign(uint64_t(columns) * rows, kFlatBlock);
    } catch (...) {
        return false;
    }
    const uint32_t half = rows / 2;
    // Block rows are independent: each block's level comes from its own
    // histogram, and each block writes its own lines and whole bytes of them
    // (block widths are multiples of 8), so block rows go to the worker
    // pool, the progress reports staying on this thread in their order.
    const uint64_t block_row_pixels = uint64_t(width) * kBlockHeight;
    auto levels_of_rows = [&](uint32_t r0, uint32_t r1) {
        RunRowsOf(long(r1 - r0), (r1 - r0) * block_row_pixels, [&](long first, long end) {
            uint64_t h[16];
            for (uint32_t r = r0 + uint32_t(first); r < r0 + uint32_t(end); ++r)
                for (uint32_t c = 0; c < columns; ++c) {
                    histogram_of(temp, c * block_width, (c + 1) * block_width, r * kBlockHeight,
                                 (r + 1) * kBlockHeight, h);
                    levels[uint64_t(r) * columns + c] = BlockLevel(h);
                }
        });
    };
    levels_of_rows(0, half);
    report(30);
    levels_of_rows(half, rows);
    report(60);
    std::vector<BYTE> spread;
    try {
        spread = SpreadLevels(levels, columns, rows);
    } catch (...) {
        return false;
    }
    auto apply_rows = [&](uint32_t r0, uint32_t r1) {
        RunRowsOf(long(r1 - r0), (r1 - r0) * block_row_pixels, [&](long first, long end) {
            for (uint32_t r = r0 + uint32_t(first); r < r0 + uint32_t(end); ++r) {
                const uint32_t y0 = r * kBlockHeight;
                const uint32_t y1 = r + 1 == rows ? height : y0 + kBlockHeight;
                for (uint32_t c = 0; c < columns; ++c) {
                    const uint32_t x0 = c * block_width;
                    const uint32_t x1 = c + 1 == columns ? width : x0 + block_width;
                    apply_level(temp, bits, stride, x0, x1, y0, y1, spread[uint64_t(r) * columns + c]);
                }
            }
        });
    };
    apply_rows(0, half);
    report(90);
    apply_rows(half, rows);
    report(100);
    if (m_pProgress) m_pProgress->End();
    return true;
}

HGLOBAL CToBinaryDIB::Convert(HGLOBAL dib, bool grey_only, int *error) {
    int dummy = 0;
    if (!error) error = &dummy;
    *error = 0;
    DibLayout layout;
    // A header that does not fit its block, or a top-down bitmap, cannot be
    // converted: nothing of it is read.
    if (!DibCheckLayout(dib, layout) || layout.height < 0) {
        *error = 1;
        return nullptr;
    }
    HGLOBAL decoded = nullptr;
    if (layout.compression == BI_RLE8 || layout.compression == BI_RLE4) {
        decoded = DecodeBitmap(dib, layout);
        if (!decoded || !DibCheckLayout(decoded, layout)) {
            if (decoded) GlobalFree(decoded);
            *error = 1;
            return nullptr;
        }
    } else if (layout.compression != BI_RGB) {
        return nullptr;
    }
    HGLOBAL source_handle = decoded ? decoded : dib;
    const bool depth_ok = layout.bit_count == 4 || layout.bit_count == 8 || (layout.bit_count == 24 && !grey_only);
    if (!depth_ok || layout.width > 0x7FFFFFFF || layout.height > 0x7FFFFFFF) {
        if (decoded) GlobalFree(decoded);
        return nullptr;
    }
    const BYTE *source = static_cast<const BYTE *>(GlobalLock(source_handle));
    BITMAPINFOHEADER header{};
    if (layout.header_size >= sizeof header) std::memcpy(&header, source, sizeof header);
    const auto width = static_cast<uint32_t>(layout.width);
    const auto height = static_cast<uint32_t>(layout.height);
    CTempImage temp;
    Bitmap1 result;
    HGLOBAL answer = nullptr;
    // load_levels writes every pixel and the line ends of the border.
    if (temp.Create(width, height, header, false) && make_binary(header, width, height, result)) {
        load_levels(source, layout, grey_only, temp);
        bool ok = true;
        if (m_bBlockAdaptive && width >= 128 && height > 127)
            ok = block_adaptive(temp, result.bits, result.stride);
        else
            single_level(temp, result.bits, result.stride);
        GlobalUnlock(result.handle);
        if (ok) {
            answer = result.handle;
        } else {
            GlobalFree(result.handle);
        }
    } else if (result.handle) {
        GlobalFree(result.handle);
    }
    if (!answer) *error = 1;
    GlobalUnlock(source_handle);
    if (decoded) GlobalFree(decoded);
    return answer;
}

// No settings file exists here: the lookup answers its default.
int BinaryAdjoinDiffLevel() { return static_cast<int>(GetPrivateProfileInt("Options", "AdjoinDiffLevel", 8, nullptr)); }
int BinaryBWLevel() { return static_cast<int>(GetPrivateProfileInt("Options", "BWLevel", 5, nullptr)); }

namespace {

HGLOBAL convert_with(HGLOBAL dib, int mode, int level, bool grey_only, ProgressCallback callback, HWND window,
                     int *error) {
    CLocalProgress progress(callback, window);
    CToBinaryDIB binary(&progress);
    binary.SetMode(mode, level, BinaryAdjoinDiffLevel(), BinaryBWLevel());
    int failure = 0;
    HGLOBAL result = binary.Convert(dib, grey_only, &failure);
    if (error) *error = failure == 1 ? 101 : 0;
    return result;
}

}  // namespace

HGLOBAL DIBToBinaryGrey(HGLOBAL dib, ProgressCallback callback, HWND window, int *error) {
    return convert_with(dib, 2, 0, true, callback, window, error);
}

HGLOBAL DIBToBinaryColor(HGLOBAL dib, ProgressCallback callback, HWND window, int *error) {
    return convert_with(dib, 2, 0, false, callback, window, error);
}

HGLOBAL DIBToBinary(HGLOBAL dib, int mode, int level, ProgressCallback callback, HWND window, int *error) {
    if (error) *error = 0;
    DibLayout layout;
    if (DibCheckLayout(dib, layout) && layout.bit_count == 1) {
        const uint64_t bytes = GlobalSize(dib);
        HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, bytes);
        if (!copy) {
            if (error) *error = 101;
            return nullptr;
        }
        std::memcpy(GlobalLock(copy), GlobalLock(dib), bytes);
        GlobalUnlock(dib);
        GlobalUnlock(copy);
        return copy;
    }
    HGLOBAL result = convert_with(dib, mode, level, false, callback, window, error);
    if (result && DibCheckLayout(dib, layout) && layout.header_size >= sizeof(BITMAPINFOHEADER)) {
        auto *target = static_cast<BITMAPINFOHEADER *>(result);
        const auto *source = static_cast<const BITMAPINFOHEADER *>(dib);
        target->biXPelsPerMeter = source->biXPelsPerMeter;
        target->biYPelsPerMeter = source->biYPelsPerMeter;
    }
    return result;
}
