// TextPage.h - synthetic printed pages for the skew tests: lines of
// letter-like marks (stems, bowls, arches, ascenders; proportional widths
// and word gaps from a seed), or a few ruled lines, or nothing, on white
// paper, rotated about the page centre by a known angle; 1 bit, grey or
// colour.
//
// Entry points: draw_text_page, TextPageSpec, TextPageImage.
#ifndef KV_TESTS_TEXT_PAGE_H
#define KV_TESTS_TEXT_PAGE_H

#include <cstdint>
#include <vector>

enum class TextPageContent { Text, RuledLines, Blank };
enum class TextPageFormat { Bits1, Grey8, RGB24 };

struct TextPageSpec {
    uint32_t dpi = 200;
    double width_mm = 160;
    double height_mm = 120;
    double margin_mm = 15;      // of the text block, before rotation
    double line_pitch_mm = 5;
    double stroke_mm = 0.4;
    double angle_deg = 0;       // counter-clockwise as seen on the page
    TextPageContent content = TextPageContent::Text;
    uint32_t ruled_lines = 4;   // for RuledLines: 120 mm long, 0.3 mm thick, 20 mm apart
    TextPageFormat format = TextPageFormat::Grey8;
    uint32_t seed = 7;
};

struct TextPageImage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;        // bytes a row, rows top-down
    TextPageFormat format = TextPageFormat::Grey8;
    std::vector<uint8_t> data;  // 1 bit: set = ink, first pixel in the top bit; colour: R, G, B
    bool ink(uint32_t x, uint32_t y) const;
};

TextPageImage draw_text_page(const TextPageSpec &drawing);

#endif
