// FilmKit.h - transparency-unit previews with known geometry for the film
// analyses: a dark holder, uniform or textured film patches (colour
// negative with its orange mask, monochrome negative, positive), holder
// holes, film strips with frames and gaps, and slide mounts; in the three
// film pixel orders (R,G,B; B,G,R; four bytes with R,G,B in bytes 1 to 3)
// with padded strides; and a PNM writer to look at a drawn preview.
//
// Entry points: FilmPreview, film_px, draw_patch, draw_textured_patch,
// draw_diamond_hole, draw_strip, draw_slide_mounts, draw_strip_holder_sheet,
// write_film_pnm, and the film colours kHolder, kColourNegative,
// kMonoNegative, kPositive.
//
// Rectangles are half-open in pixels: [x0, x1) x [y0, y1), clipped to the
// preview.
#ifndef KV_TESTS_FILM_KIT_H
#define KV_TESTS_FILM_KIT_H

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
};

// The film colours as a preview shows them through the transparency unit.
inline constexpr Rgb kHolder{6, 6, 6};             // the holder's plastic
inline constexpr Rgb kColourNegative{180, 110, 60}; // orange mask
inline constexpr Rgb kMonoNegative{150, 110, 110};
inline constexpr Rgb kPositive{150, 150, 150};
inline constexpr Rgb kLight{250, 250, 250};        // the unit's lamp, no film

// Pixel orders as FILM_DATA and PREVIEW_DATA number them.
enum : uint16_t { kOrderRGB = 0, kOrderBGR = 1, kOrderXRGB = 2 };

struct FilmPreview {
    long width = 0;
    long height = 0;
    long dpi = 0;
    uint16_t order = kOrderRGB;
    long stride = 0;  // bytes per row, padding included
    std::vector<uint8_t> data;

    // A preview filled with one colour; padding bytes are 0xA5 so that a
    // reader that strays into them sees something that is no film.
    FilmPreview(long width, long height, long dpi, uint16_t order, long padding, Rgb fill = kHolder);

    long bytes_per_pixel() const { return order == kOrderXRGB ? 4 : 3; }
    uint8_t *pixels() { return data.empty() ? nullptr : data.data(); }
    void set(long x, long y, Rgb c);
    Rgb get(long x, long y) const;
};

// Millimetres to preview pixels as the analyses convert them.
long film_px(double mm, long dpi);

void draw_patch(FilmPreview &p, long x0, long y0, long x1, long y1, Rgb c);

// A patch whose channels vary around c by up to +-amplitude, from a seeded
// generator: the same seed draws the same texture in every pixel order.
void draw_textured_patch(FilmPreview &p, long x0, long y0, long x1, long y1, Rgb c, int amplitude, uint32_t seed);

// A diamond-shaped holder hole centred on column cx: its first row (top)
// is one pixel wide, each row below is two pixels wider up to 2 half + 1
// pixels, which it keeps for plateau rows, and then narrows again by two a
// row. Row top + half is the first row of the plateau.
void draw_diamond_hole(FilmPreview &p, long cx, long top, long half, long plateau, Rgb c = kLight);

// A horizontal film strip from x0 to x1 between rows y0 and y1: film base
// of the given colour with frames of frame_px columns separated by gaps of
// gap_px columns, the first frame starting gap_px after x0; inside each
// frame a picture band darker than the base (negatives) or lighter
// (positives), inset by a tenth of the strip's height.
void draw_strip(FilmPreview &p, long x0, long y0, long x1, long y1, Rgb base, Rgb picture, long frame_px,
                long gap_px);

// Slide mounts in a grid: columns x rows mounts of mount_w x mount_h from
// (x0, y0), side by side; each mount is a frame of the frame colour with an
// opening of open_w x open_h pixels at its centre (rounded towards the
// mount's top-left) showing the slide colour.
void draw_slide_mounts(FilmPreview &p, long x0, long y0, long columns, long rows, long mount_w, long mount_h,
                       long open_w, long open_h, Rgb frame, Rgb slide);

// A frame's picture on a preview, inclusive pixel bounds.
struct FilmFrameBox {
    long left, top, right, bottom;
};

// A 35 mm strip holder on the transparency unit: a preview of 212 x 150 mm
// of dark holder holding three strips of 35 mm film along x, 10 mm from the
// left edge and at 10, 57 and 104 mm from the top, each with five frames
// of 36 mm and gaps of 2 mm (the first after a gap), drawn by draw_strip;
// and the pictures of the fifteen frames, strip by strip, left to right.
struct StripHolderSheet {
    FilmPreview preview;
    std::vector<FilmFrameBox> frames;
};
StripHolderSheet draw_strip_holder_sheet(long dpi, uint16_t order, Rgb base, Rgb picture);

// Binary PNM (P6, R,G,B whatever the preview's order). False on failure.
bool write_film_pnm(const FilmPreview &p, const std::string &path);

#endif
