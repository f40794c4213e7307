// Bitmaps and palettes: headers of each depth made and read back, palettes
// of each kind, the accessors of the four header kinds, the in-place line
// helpers, and the layout check that stands between a header and its block.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DibFixture.h"
#include "DibHeader.h"
#include "DibPalette.h"
#include "NativeImage.h"

namespace {

// Builds the description most of these tests hand to an image. The vertical resolution is half the
// horizontal one, so a swap of the two axes shows up in the header, and both fractions are zero.
TW_IMAGEINFO info_of(int64_t width, int64_t length, int16_t bits, int16_t pixel_type, int16_t dpi = 300) {
    TW_IMAGEINFO info{};
    info.XResolution = TW_FIX32{dpi, 0};
    info.YResolution = TW_FIX32{int16_t(dpi / 2), 0};
    info.ImageWidth = width;
    info.ImageLength = length;
    info.SamplesPerPixel = bits == 24 ? 3 : 1;
    info.BitsPerPixel = bits;
    info.PixelType = pixel_type;
    return info;
}

// Valid for blocks that start with a 40-byte info header. The result points into the block itself,
// so it has to be fetched again after each Create.
const RGBQUAD *palette_of(HGLOBAL dib) {
    return reinterpret_cast<const RGBQUAD *>(static_cast<const BYTE *>(dib) + sizeof(BITMAPINFOHEADER));
}

// One bitmap depth with the palette kind asked for and the sizes expected from it. The palette
// length follows the bit count, as 1 << bits up to 8 bits and none at 24.
struct DepthCase {
    int16_t bits;
    int kind;
    DWORD colours;
    // Lines are padded to 4 bytes: ten pixels take 10 bits at 1 bit, hence 4 bytes; 5 bytes at 4
    // bits, hence 8; 10 at 8 bits, hence 12; and 30 at 24 bits, hence 32.
    DWORD bytes_per_line;  // width 10
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages instead of
// dumping the raw bytes of the struct.
void PrintTo(const DepthCase &c, std::ostream *os) { *os << c.bits << " bits"; }

class CreateByDepth : public testing::TestWithParam<DepthCase> {};

TEST_P(CreateByDepth, HeaderSizesAndBlockFollowTheBitCount) {
    const DepthCase c = GetParam();
    CNativeImageEx image;
    // Create reserves no room for pixel lines, yet the header must already state their size. The
    // block is header, palette and 16 spare bytes, which makes 40 + 1024 + 16 = 1080 at 8 bits.
    ASSERT_TRUE(image.Create(info_of(10, 3, c.bits, 1), c.kind, false));
    const auto *header = static_cast<const BITMAPINFOHEADER *>(image.Handle());
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(header->biWidth, 10);
    EXPECT_EQ(header->biHeight, 3);
    EXPECT_EQ(header->biPlanes, 1);
    EXPECT_EQ(header->biBitCount, c.bits);
    EXPECT_EQ(header->biCompression, BI_RGB);
    EXPECT_EQ(header->biSizeImage, 3 * c.bytes_per_line);
    EXPECT_EQ(header->biXPelsPerMeter, 11811);  // 300 dpi
    // Dots per inch times 10000 / 254 gives 5905.5 here, so the expected value fixes that the
    // fraction is cut off and not rounded up.
    EXPECT_EQ(header->biYPelsPerMeter, 5905);   // 150 dpi
    EXPECT_EQ(header->biClrUsed, c.colours);
    EXPECT_EQ(GlobalSize(image.Handle()), 40 + 4 * c.colours + 16);
    EXPECT_EQ(image.ImageSize(), 3 * c.bytes_per_line);

    // The same object is filled again, this time with room for the lines. At 8 bits the block
    // grows by 3 × 12 bytes, from 1080 to 1116.
    ASSERT_TRUE(image.CreateWithBits(info_of(10, 3, c.bits, 1), c.kind, false));
    EXPECT_EQ(GlobalSize(image.Handle()), 40 + 4 * c.colours + 3 * c.bytes_per_line + 16);
    BYTE *bits = image.Bits();
    // The lines start right behind the palette, at offset 1064 for 8 bits, so the 16 spare bytes
    // come after the lines and not before them.
    EXPECT_EQ(bits, static_cast<BYTE *>(image.Handle()) + 40 + 4 * c.colours);
    // The low byte of GlobalFlags is the lock count. Bits takes a lock that the caller gives back
    // with Unlock, so each call needs its partner unless the image is freed.
    EXPECT_EQ(GlobalFlags(image.Handle()), 1u);
    for (DWORD i = 0; i < 3 * c.bytes_per_line; ++i) ASSERT_EQ(bits[i], 0) << i;
    image.Unlock();
    EXPECT_EQ(GlobalFlags(image.Handle()), 0u);

    BITMAPINFOHEADER read{};
    ASSERT_TRUE(image.ReadHeader(read));
    EXPECT_EQ(read.biSizeImage, 3 * c.bytes_per_line);
    image.Bits();  // freed while locked
    image.Free();
    // After Free the handle must be null and Bits must answer null, even though a lock was still
    // held when the block went.
    EXPECT_EQ(image.Handle(), nullptr);
    EXPECT_EQ(image.Bits(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Depths, CreateByDepth,
                         testing::Values(DepthCase{1, 0, 2, 4}, DepthCase{4, 4, 16, 8}, DepthCase{8, 2, 256, 12},
                                         DepthCase{24, 7, 0, 32}),
                         [](const testing::TestParamInfo<DepthCase> &info) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and wants them unique, which holds as long as each depth appears
                             // once.
                             return "bits" + std::to_string(info.param.bits);
                         });

TEST(NativeImage, DefaultAndCopiedDescriptions) {
    CNativeImage blank;
    // An undescribed image has -1 for its sides, not 0, while its bit count is 0. Code that tests
    // for a missing size must allow for the negative value.
    EXPECT_EQ(blank.Info().ImageWidth, -1);
    EXPECT_EQ(blank.Info().ImageLength, -1);
    EXPECT_EQ(blank.Info().BitsPerPixel, 0);
    EXPECT_EQ(blank.Handle(), nullptr);
    EXPECT_EQ(blank.ImageSize(), 0u);
    // Passing a description to the constructor stores it but allocates nothing; the handle stays
    // null until a Create call.
    CNativeImage described(info_of(7, 5, 8, 1));
    EXPECT_EQ(described.Info().ImageWidth, 7);
    EXPECT_EQ(described.Handle(), nullptr);
}

TEST(NativeImage, RefusesEmptyAndOversizedDescriptions) {
    CNativeImageEx image;
    EXPECT_FALSE(image.Create(info_of(0, 3, 8, 1), 2, false));
    EXPECT_FALSE(image.Create(info_of(3, 0, 8, 1), 2, false));
    // The sides are signed 64-bit values in the description, so a negative one has to be refused
    // before it enters unsigned size arithmetic.
    EXPECT_FALSE(image.Create(info_of(-4, 3, 8, 1), 2, false));
    // 100000 × 100000 at 24 bits is 30 GB: beyond the 32-bit image size.
    EXPECT_FALSE(image.Create(info_of(100000, 100000, 24, 2), 7, false));
    // Every call above started from an image without a block, so this shows that a refused Create
    // leaves none behind.
    EXPECT_EQ(image.Handle(), nullptr);
}

TEST(Palettes, EntriesOfEachKind) {
    CNativeImageEx image;
    // Kind 0, plain and inverted.
    ASSERT_TRUE(image.Create(info_of(8, 1, 1, 0), 0, false));
    // The entries are compared as raw bytes in RGBQUAD order: blue, green, red, reserved. The
    // explicit length matters, because the literals contain zero bytes and a string comparison
    // would stop at the first one.
    EXPECT_EQ(std::memcmp(&palette_of(image.Handle())[0], "\0\0\0\0", 4), 0);
    EXPECT_EQ(std::memcmp(&palette_of(image.Handle())[1], "\xff\xff\xff\0", 4), 0);
    ASSERT_TRUE(image.Create(info_of(8, 1, 1, 0), 0, true));
    EXPECT_EQ(std::memcmp(&palette_of(image.Handle())[0], "\xff\xff\xff\0", 4), 0);
    EXPECT_EQ(std::memcmp(&palette_of(image.Handle())[1], "\0\0\0\0", 4), 0);
    // Kind 1: 16 greys in steps of 16.
    ASSERT_TRUE(image.Create(info_of(8, 1, 4, 1), 1, false));
    EXPECT_EQ(palette_of(image.Handle())[0].rgbRed, 0);
    EXPECT_EQ(palette_of(image.Handle())[5].rgbGreen, 80);
    // Entry i is i × 16, so the last grey is 15 × 16 = 240 and the palette does not reach full
    // white.
    EXPECT_EQ(palette_of(image.Handle())[15].rgbBlue, 240);
    // Kind 2: 256 greys, and their inverse.
    ASSERT_TRUE(image.Create(info_of(8, 1, 8, 1), 2, false));
    EXPECT_EQ(std::memcmp(&palette_of(image.Handle())[200], "\xc8\xc8\xc8\0", 4), 0);
    ASSERT_TRUE(image.Create(info_of(8, 1, 8, 1), 2, true));
    // Inversion subtracts each channel from 255: 255 - 200 = 55, which is 0x37. The reserved byte
    // is left at zero and not inverted.
    EXPECT_EQ(std::memcmp(&palette_of(image.Handle())[200], "\x37\x37\x37\0", 4), 0);
    EXPECT_EQ(palette_of(image.Handle())[0].rgbRed, 255);
    // Kind 4: the 16-colour table, bytes in table order.
    ASSERT_TRUE(image.Create(info_of(8, 1, 4, 2), 4, false));
    const RGBQUAD *p = palette_of(image.Handle());
    EXPECT_EQ(std::memcmp(&p[1], "\0\0\xff\0", 4), 0);
    EXPECT_EQ(std::memcmp(&p[6], "\xff\xff\0\0", 4), 0);
    EXPECT_EQ(std::memcmp(&p[8], "\0\0\x80\0", 4), 0);
    EXPECT_EQ(std::memcmp(&p[11], "\x80\0\0\0", 4), 0);
    EXPECT_EQ(std::memcmp(&p[15], "\x40\x40\x40\0", 4), 0);
    // Kind 7 on an 8-bit bitmap: the room stays zero.
    ASSERT_TRUE(image.Create(info_of(8, 1, 8, 1), 7, false));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(std::memcmp(&palette_of(image.Handle())[i], "\0\0\0\0", 4), 0);
}

TEST(Palettes, KindLargerThanTheRoomFillsOnlyTheRoom) {
    // 256 greys asked for a 1-bit bitmap: two entries fit, the 16 spare
    // bytes after them stay zero (and nothing is written past the block).
    CNativeImageEx image;
    ASSERT_TRUE(image.Create(info_of(8, 1, 1, 0), 2, false));
    const BYTE *block = static_cast<const BYTE *>(image.Handle());
    // The entries keep the values of the 256-grey ramp, 0 and 1, and are not stretched to black
    // and white when the palette is cut to two.
    EXPECT_EQ(std::memcmp(block + 40, "\0\0\0\0\x01\x01\x01\0", 8), 0);
    // Two entries end at 40 + 2 × 4 = 48, and the 16 spare bytes bring the block to 64, so the
    // loop covers everything behind the palette.
    for (int i = 48; i < 64; ++i) EXPECT_EQ(block[i], 0) << i;
    EXPECT_EQ(PaletteEntriesOfKind(0), 2u);
    EXPECT_EQ(PaletteEntriesOfKind(1), 16u);
    EXPECT_EQ(PaletteEntriesOfKind(2), 256u);
    EXPECT_EQ(PaletteEntriesOfKind(4), 16u);
    EXPECT_EQ(PaletteEntriesOfKind(7), 0u);
}

// One header of a given kind and what the accessors must return for it. A colours_used of 0 stands
// for the full palette of the depth, while 5 at 8 bits shortens it to 5 × 4 = 20 bytes.
struct HeaderKindCase {
    DWORD size;
    WORD bits;
    DWORD colours_used;
    // A negative height marks a top-down bitmap. DibHeight must return it with its sign, whereas
    // the total size counts its absolute value.
    LONG height;
    DWORD compression;
    DWORD colours;
    DWORD palette_bytes;
    uint64_t total;
};

void PrintTo(const HeaderKindCase &c, std::ostream *os) { *os << c.size << "-byte header, " << c.bits << " bits"; }

class HeaderKinds : public testing::TestWithParam<HeaderKindCase> {};

TEST_P(HeaderKinds, AccessorsReadTheRightFields) {
    const HeaderKindCase c = GetParam();
    // Sized for the longest kind, 124 bytes, and aligned so that it can be read as a header
    // structure. Shorter kinds leave the rest zero.
    alignas(8) BYTE header[124] = {};
    std::memcpy(header, &c.size, 4);
    // The 12-byte core header has 16-bit sides at offsets 4 and 6 and its bit count at 10; the
    // longer kinds have 32-bit sides at 4 and 8 and the bit count at 14. Core palette entries take
    // 3 bytes instead of 4.
    if (c.size == 12) {
        const WORD width = 300, height = WORD(c.height), planes = 1;
        std::memcpy(header + 4, &width, 2);
        std::memcpy(header + 6, &height, 2);
        std::memcpy(header + 8, &planes, 2);
        std::memcpy(header + 10, &c.bits, 2);
        // What an info header would hold at its compression offset must not count.
        header[16] = 1;
    } else {
        const LONG width = 300;
        std::memcpy(header + 4, &width, 4);
        std::memcpy(header + 8, &c.height, 4);
        std::memcpy(header + 14, &c.bits, 2);
        std::memcpy(header + 16, &c.compression, 4);
        std::memcpy(header + 32, &c.colours_used, 4);
    }
    EXPECT_EQ(DibWidth(header), 300);
    EXPECT_EQ(DibHeight(header), c.height);
    EXPECT_EQ(DibBitCount(header), c.bits);
    EXPECT_EQ(DibNumColors(header), c.colours);
    EXPECT_EQ(DibPaletteSize(header), c.palette_bytes);
    EXPECT_EQ(DibFindBits(header), header + c.size + c.palette_bytes);
    EXPECT_EQ(DibTotalSize(header), c.total);
    EXPECT_EQ(DibCompression(header), c.compression);
}

// Totals: size + palette + |height| × stride; 300 px at 8 bits is 300 bytes
// a line, at 4 bits 152, at 24 bits 900, at 1 bit 40.
INSTANTIATE_TEST_SUITE_P(
    Kinds, HeaderKinds,
    testing::Values(HeaderKindCase{12, 8, 0, 200, 0, 256, 768, 12 + 768 + 200 * 300},
                    HeaderKindCase{12, 24, 0, 10, 0, 0, 0, 12 + 10 * 900},
                    HeaderKindCase{40, 8, 5, 200, 0, 5, 20, 40 + 20 + 200 * 300},
                    HeaderKindCase{40, 4, 0, -20, 2, 16, 64, 40 + 64 + 20 * 152},
                    HeaderKindCase{108, 1, 0, 8, 0, 2, 8, 108 + 8 + 8 * 40},
                    HeaderKindCase{124, 24, 0, 10, 0, 0, 0, 124 + 10 * 900}),
    [](const testing::TestParamInfo<HeaderKindCase> &info) {
        // The index keeps the names unique even if two cases share header size and bit count.
        return "size" + std::to_string(info.param.size) + "_bits" + std::to_string(info.param.bits) + "_" +
               std::to_string(info.index);
    });

TEST(HeaderKinds, ReadHeaderFillsZeroImageSizeAndColours) {
    CNativeImageEx image;
    ASSERT_TRUE(image.Create(info_of(10, 3, 4, 1), 1, false));
    auto *header = static_cast<BITMAPINFOHEADER *>(image.Handle());
    // Uncompressed bitmaps may leave both fields at zero, so ReadHeader has to work them out: ten
    // pixels at 4 bits fill 8 bytes a line, times 3 lines is 24, and 4 bits give 16 colours.
    header->biSizeImage = 0;
    header->biClrUsed = 0;
    BITMAPINFOHEADER read{};
    ASSERT_TRUE(image.ReadHeader(read));
    EXPECT_EQ(read.biSizeImage, 24u);
    EXPECT_EQ(read.biClrUsed, 16u);
}

TEST(HeaderKinds, EmptyInfoHeaderRoundsTheBitCountUp) {
    // A count between two depths goes up to the next of 1, 4, 8, 16 and 24. The last pair is the
    // exception: 32 comes down to 24.
    const std::pair<WORD, WORD> cases[] = {{1, 1}, {2, 4}, {3, 4}, {5, 8}, {8, 8}, {12, 16}, {17, 24}, {32, 24}};
    for (auto [asked, made] : cases) {
        const BITMAPINFOHEADER h = DibMakeInfoHeader(5, 6, asked);
        EXPECT_EQ(h.biBitCount, made) << asked;
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, 5);
        EXPECT_EQ(h.biHeight, 6);
        EXPECT_EQ(h.biPlanes, 1);
    }
}

TEST(LineHelpers, SwapRedBlueTouchesOnlyWholePixels) {
    // Two lines of 7 bytes: two whole pixels and a padding byte each.
    BYTE bytes[14] = {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17};
    // The second line starts at byte 7, not 6: the swap must step by the line length and leave 7 %
    // 3 = 1 byte alone at each line's end.
    CNativeImage::SwapRedBlue(bytes, 7, 2);
    const BYTE expected[14] = {3, 2, 1, 6, 5, 4, 7, 13, 12, 11, 16, 15, 14, 17};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
}

TEST(LineHelpers, FlipLinesReversesLineOrder) {
    BYTE odd[9] = {1, 1, 1, 2, 2, 2, 3, 3, 3};
    // With an odd number of lines the middle one has no partner and stays in place; the four-line
    // case below swaps two pairs.
    ASSERT_TRUE(CNativeImage::FlipLines(odd, 3, 3));
    const BYTE odd_expected[9] = {3, 3, 3, 2, 2, 2, 1, 1, 1};
    EXPECT_EQ(std::memcmp(odd, odd_expected, 9), 0);
    BYTE even[4] = {1, 2, 3, 4};
    ASSERT_TRUE(CNativeImage::FlipLines(even, 1, 4));
    const BYTE even_expected[4] = {4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(even, even_expected, 4), 0);
}

// A header whose sizes do not fit the block it lies in.
struct BadLayoutCase {
    const char *name;
    // Written to the header as it is, so it may disagree with the real size of the block.
    DWORD size_field;
    LONG width;
    LONG height;
    WORD bits;
    DWORD colours_used;
    uint64_t block;  // bytes of the block
};

void PrintTo(const BadLayoutCase &c, std::ostream *os) { *os << c.name; }

class LayoutRefusal : public testing::TestWithParam<BadLayoutCase> {};

TEST_P(LayoutRefusal, HeaderThatDoesNotFitItsBlockIsRefused) {
    const BadLayoutCase c = GetParam();
    HGLOBAL dib = GlobalAlloc(GHND, c.block);
    ASSERT_NE(dib, nullptr);
    auto *header = static_cast<BITMAPINFOHEADER *>(dib);
    // A block shorter than 40 bytes gets its size field alone, since filling in the other fields
    // would write past its end.
    if (c.block >= 40) {
        header->biSize = c.size_field;
        header->biWidth = c.width;
        header->biHeight = c.height;
        header->biBitCount = c.bits;
        header->biClrUsed = c.colours_used;
    } else {
        std::memcpy(dib, &c.size_field, 4);
    }
    // Sizes need arithmetic wider than 32 bits here. A palette of 0x40000000 entries × 4 bytes is
    // exactly 2^32, which would wrap to 0 and seem to fit. A width of 101 pads to 104 bytes a
    // line, needing 1064 + 10400 = 11464 bytes where 11064 exist.
    DibLayout layout;
    EXPECT_FALSE(DibCheckLayout(dib, layout)) << c.name;
    GlobalFree(dib);
}

// 40 + 1024 palette + 100 × 100 = 11064 bytes would be needed for the first.
INSTANTIATE_TEST_SUITE_P(
    Headers, LayoutRefusal,
    testing::Values(BadLayoutCase{"height beyond the lines", 40, 100, 100, 8, 0, 40 + 1024 + 100 * 99},
                    BadLayoutCase{"width beyond the stride", 40, 101, 100, 8, 0, 40 + 1024 + 100 * 100},
                    BadLayoutCase{"huge width", 40, 0x7FFFFFFF, 2, 24, 0, 4096},
                    BadLayoutCase{"palette beyond the block", 40, 4, 4, 8, 0x40000000, 4096},
                    BadLayoutCase{"size field beyond the block", 4096, 4, 4, 8, 0, 4096},
                    BadLayoutCase{"zero width", 40, 0, 4, 8, 0, 4096},
                    BadLayoutCase{"zero height", 40, 4, 0, 8, 0, 4096},
                    BadLayoutCase{"info kind cut short", 40, 4, 4, 8, 0, 20},
                    BadLayoutCase{"size field too small", 4, 4, 4, 8, 0, 4096}),
    [](const testing::TestParamInfo<BadLayoutCase> &info) { return "case" + std::to_string(info.index); });

// The counterpart to the refusals: 101 pixels pad to 104 bytes a line, and image_bytes counts that
// padding, giving 7 × 104 = 728.
TEST(LayoutRefusal, ExactFitIsAccepted) {
    HGLOBAL dib = fixture::make_grey(101, 7, [](LONG, LONG) { return BYTE(0); });
    DibLayout layout;
    ASSERT_TRUE(DibCheckLayout(dib, layout));
    EXPECT_EQ(layout.stride, 104u);
    EXPECT_EQ(layout.bits_offset, 40u + 1024u);
    EXPECT_EQ(layout.image_bytes, 7u * 104u);
    GlobalFree(dib);
}

}  // namespace
