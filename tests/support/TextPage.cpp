// TextPage.cpp - drawing of the synthetic printed pages: every pixel centre
// is turned back into the upright page and tested against the layout.
//
// Entry points: draw_text_page, TextPageImage::ink.

#include "TextPage.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Draws a page backwards, from output pixel to layout. A Layout is built once from the spec, with
// a seeded random generator choosing each text line's marks in millimetres on the upright page.
// draw_text_page then turns each pixel centre back by the angle, asks Layout::ink whether that
// point is inked, and writes the answer in the chosen pixel format. TextPageImage::ink reads such
// a page back as ink or paper.
enum class Glyph { Stem, Bowl, Arch, Tall, Bar, E };

struct Mark {
    double x0, x1;
    Glyph glyph;
};

constexpr double kAscender = 0.4;  // top of tall marks below the line top, mm
constexpr double kXHeight = 1.6;   // top of short marks
constexpr double kBaseline = 3.6;

struct Layout {
    // Held by reference, so the spec must outlive the Layout.
    const TextPageSpec &drawing;
    std::vector<std::vector<Mark>> lines;

    explicit Layout(const TextPageSpec &s) : drawing(s) {
        if (s.content != TextPageContent::Text) return;
        // The raw mt19937 sequence is fixed by the standard, so one spec gives the same marks
        // everywhere; an extra or reordered draw changes the marks after it.
        std::mt19937 random(s.seed);
        const double left = s.margin_mm, right = s.width_mm - s.margin_mm;
        const int count = static_cast<int>((s.height_mm - 2 * s.margin_mm) / s.line_pitch_mm);
        for (int i = 0; i < count; ++i) {
            std::vector<Mark> marks;
            double x = left;
            int in_word = 0, word_length = 3 + int(random() % 5);
            while (true) {
                const double w = 1.0 + (random() % 12) * 0.1;
                // A mark that would cross the right margin ends the line, even in the middle of a
                // word.
                if (x + w > right) break;
                marks.push_back(Mark{x, x + w, static_cast<Glyph>(random() % 6)});
                x += w + 0.5;
                if (++in_word == word_length) {
                    // With the 0.5 mm already added, words stand 2.5 mm apart.
                    x += 2.0;
                    in_word = 0;
                    word_length = 3 + int(random() % 5);
                }
            }
            lines.push_back(std::move(marks));
        }
    }

    bool glyph_ink(const Mark &m, double u, double ly) const {
        const double s = drawing.stroke_mm;
        const double top = (m.glyph == Glyph::Tall) ? kAscender : kXHeight;
        if (ly < top || ly > kBaseline) return false;
        const bool left_stem = u < m.x0 + s, right_stem = u > m.x1 - s;
        const bool top_bar = ly < top + s, bottom_bar = ly > kBaseline - s;
        const bool mid_bar = std::fabs(ly - (top + kBaseline) / 2) < s / 2;
        switch (m.glyph) {
        case Glyph::Stem: return u > (m.x0 + m.x1) / 2 - s / 2 && u < (m.x0 + m.x1) / 2 + s / 2;
        case Glyph::Bowl: return left_stem || right_stem || top_bar || bottom_bar;
        case Glyph::Arch: return left_stem || right_stem || top_bar;
        // Shaped like an h: a full-height left stem, a right stem only below kXHeight, and a bar
        // across at kXHeight.
        case Glyph::Tall: return left_stem || (ly > kXHeight && right_stem) || std::fabs(ly - kXHeight) < s / 2;
        case Glyph::Bar: return left_stem || bottom_bar;
        case Glyph::E: return left_stem || top_bar || bottom_bar || mid_bar;
        }
        return false;
    }

    bool ink(double u, double v) const {
        if (drawing.content == TextPageContent::Blank) return false;
        if (drawing.content == TextPageContent::RuledLines) {
            const double x0 = drawing.width_mm / 2 - 60, x1 = drawing.width_mm / 2 + 60;
            if (u < x0 || u > x1) return false;
            // Centres the set of lines on the page: a height of 120 and 4 lines give 30, 50, 70
            // and 90 mm.
            const double first = drawing.height_mm / 2 - 10.0 * (drawing.ruled_lines - 1);
            for (uint32_t i = 0; i < drawing.ruled_lines; ++i)
                if (std::fabs(v - (first + 20.0 * i)) < 0.15) return true;
            return false;
        }
        const double rel = v - drawing.margin_mm;
        if (rel < 0) return false;
        const auto index = static_cast<size_t>(rel / drawing.line_pitch_mm);
        if (index >= lines.size()) return false;
        const double ly = rel - index * drawing.line_pitch_mm;
        const std::vector<Mark> &marks = lines[index];
        // Marks run left to right without overlap, so the first one ending beyond u is the only
        // candidate. With marks at 15 to 16.2 and 16.7 to 18, u = 16.4 finds the second but lies
        // before its x0, in the gap.
        auto it = std::upper_bound(marks.begin(), marks.end(), u, [](double x, const Mark &m) { return x < m.x1; });
        if (it == marks.end() || u < it->x0) return false;
        return glyph_ink(*it, u, ly);
    }
};

}  // namespace

bool TextPageImage::ink(uint32_t x, uint32_t y) const {
    const uint8_t *row = data.data() + uint64_t(y) * stride;
    switch (format) {
    case TextPageFormat::Bits1: return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
    // 128 lies between the values drawn for ink and paper: 30 and 235 in grey, 20 and 240 in red.
    case TextPageFormat::Grey8: return row[x] < 128;
    case TextPageFormat::RGB24: return row[3 * x] < 128;
    }
    return false;
}

TextPageImage draw_text_page(const TextPageSpec &drawing) {
    const Layout layout(drawing);
    TextPageImage page;
    page.format = drawing.format;
    // Rounds to the nearest pixel: 160 mm at 200 dpi is 1259.8, so 1260.
    page.width = static_cast<uint32_t>(drawing.width_mm * drawing.dpi / 25.4 + 0.5);
    page.height = static_cast<uint32_t>(drawing.height_mm * drawing.dpi / 25.4 + 0.5);
    switch (drawing.format) {
    case TextPageFormat::Bits1: page.stride = (page.width + 7) / 8; break;
    case TextPageFormat::Grey8: page.stride = page.width; break;
    case TextPageFormat::RGB24: page.stride = 3 * page.width; break;
    }
    // Bits1 relies on this zero fill, since only ink bits are set later.
    page.data.assign(uint64_t(page.stride) * page.height, 0);
    const double mm_per_px = 25.4 / drawing.dpi;
    const double cx = drawing.width_mm / 2, cy = drawing.height_mm / 2;
    // Counter-clockwise as seen (y down): the upright point of a page point
    // is found by turning it clockwise.
    const double a = drawing.angle_deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
    for (uint32_t y = 0; y < page.height; ++y) {
        uint8_t *row = page.data.data() + uint64_t(y) * page.stride;
        const double py = (y + 0.5) * mm_per_px - cy;
        for (uint32_t x = 0; x < page.width; ++x) {
            const double px = (x + 0.5) * mm_per_px - cx;
            // At 90 degrees a pixel right of the centre takes its ink from below the centre of the
            // upright page.
            const double u = cx + px * c - py * s;
            const double v = cy + px * s + py * c;
            const bool ink = layout.ink(u, v);
            switch (drawing.format) {
            case TextPageFormat::Bits1:
                if (ink) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
                break;
            case TextPageFormat::Grey8: row[x] = ink ? 30 : 235; break;
            case TextPageFormat::RGB24:
                row[3 * x] = ink ? 20 : 240;
                row[3 * x + 1] = ink ? 30 : 235;
                row[3 * x + 2] = ink ? 60 : 225;
                break;
            }
        }
    }
    return page;
}
