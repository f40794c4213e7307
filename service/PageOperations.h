// PageOperations.h - the two page operations a session runs on an image:
// locate the document and straighten it (MODE_LOCATE), or straighten the
// whole page (MODE_DESKEW). `body` and `body_size` are the session's body
// pointer and its size; the geometry pointers point into its parameter
// block and are updated to the image left in the body.
#ifndef KV_SERVICE_PAGE_OPERATIONS_H
#define KV_SERVICE_PAGE_OPERATIONS_H

#include <cstdint>

enum GammaType : int {
    GAMMA_TYPE_0 = 0,
    GAMMA_TYPE_1 = 1,
    GAMMA_TYPE_18 = 2,  // the only type that changes anything: gamma 1.8
    GAMMA_TYPE_3 = 3,
    GAMMA_TYPE_4 = 4,
    GAMMA_TYPE_5 = 5,
    GAMMA_TYPE_6 = 6,
};

void deskew_image(void **body, uint64_t *body_size, uint32_t colour, uint32_t *bytes_per_line,
                  uint32_t *pixels_per_line, uint32_t *lines, uint32_t bits_per_sample, uint32_t x_dpi,
                  uint32_t y_dpi);

void locate_and_deskew_image(void **body, uint64_t *body_size, uint32_t colour, uint32_t *bytes_per_line,
                             uint32_t *pixels_per_line, uint32_t *lines, uint32_t bits_per_sample,
                             uint32_t x_dpi, uint32_t y_dpi, bool keep_location, GammaType gamma,
                             uint32_t model_id);

#endif
