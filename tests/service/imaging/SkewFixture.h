// SkewFixture.h - runs the skew estimator over a drawn page: the page as a
// bitmap in a movable block, and the estimate in tenths of a degree.
#ifndef KV_TESTS_IMAGING_SKEW_FIXTURE_H
#define KV_TESTS_IMAGING_SKEW_FIXTURE_H

#include <cstring>
#include <vector>

#include "DibFixture.h"
#include "SkewEstimator.h"
#include "TextPage.h"

namespace fixture {

// The page as a bottom-up bitmap; a 1-bit page gets palette entry 0 black
// (ink as clear bits) unless `ink_is_set`.
inline HGLOBAL dib_of(const TextPageImage &page, bool ink_is_set = false) {
    switch (page.format) {
    case TextPageFormat::Bits1: {
        std::vector<RGBQUAD> palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        if (ink_is_set) std::swap(palette[0], palette[1]);
        return make_dib(LONG(page.width), LONG(page.height), 1, palette, [&](BYTE *line, LONG y) {
            const uint8_t *row = page.data.data() + uint64_t(y) * page.stride;
            for (uint32_t i = 0; i < page.stride; ++i) line[i] = ink_is_set ? row[i] : BYTE(~row[i]);
        });
    }
    case TextPageFormat::Grey8:
        return make_dib(LONG(page.width), LONG(page.height), 8, grey_palette(), [&](BYTE *line, LONG y) {
            std::memcpy(line, page.data.data() + uint64_t(y) * page.stride, page.width);
        });
    case TextPageFormat::RGB24:
        return make_dib(LONG(page.width), LONG(page.height), 24, {}, [&](BYTE *line, LONG y) {
            const uint8_t *row = page.data.data() + uint64_t(y) * page.stride;
            for (uint32_t x = 0; x < page.width; ++x) {
                line[3 * x] = row[3 * x + 2];
                line[3 * x + 1] = row[3 * x + 1];
                line[3 * x + 2] = row[3 * x];
            }
        });
    }
    return nullptr;
}

inline void set_dpi(HGLOBAL dib, uint32_t dpi) {
    auto *header = static_cast<BITMAPINFOHEADER *>(dib);
    header->biXPelsPerMeter = header->biYPelsPerMeter = LONG(dpi * 10000 / 254);
}

// The estimate over the whole page; false when the work area or the
// binarisation failed.
inline bool estimate_page(HGLOBAL dib, int16_t &tenths) {
    HGLOBAL area = nullptr;
    int error = 0;
    if (!create_work_area(&area, &error)) return false;
    bool ok = binarise_into_work_area(dib, area);
    if (ok) {
        const SkewImageRecord image = work_area_image(area);
        set_analysis_window(area, 0, WORD(image.wWidth - 1), 0, WORD(image.wHeight - 1));
        ok = estimate_skew(area, &tenths, nullptr, &error);
    }
    free_work_area(area);
    return ok;
}

}  // namespace fixture

#endif
