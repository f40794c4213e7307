// Pnm.h - reading and writing the binary PNM formats a scanned page is
// exchanged in: P4 (1 bit, set bit is black), P5 (8-bit grey), P6 (RGB).
//
// Entry points: read_pnm, read_pnm_block, write_pnm.
#ifndef KV_SERVICE_PNM_H
#define KV_SERVICE_PNM_H

#include <cstdint>
#include <string>
#include <vector>

struct PnmImage {
    int kind = 0;  // 4, 5 or 6
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytes_per_line = 0;  // rows as stored in `pixels`, without padding
    std::vector<uint8_t> pixels;

    uint32_t bits_per_sample() const { return kind == 4 ? 1 : 8; }
    uint32_t samples_per_pixel() const { return kind == 6 ? 3 : 1; }
};

// Largest side accepted: far beyond any scanned page, small enough that
// every size computed from it fits comfortably.
constexpr uint32_t kPnmMaxSide = 1u << 17;

// Returns false with a message in `error` for a file that is not a binary
// PNM with 8-bit samples or whose raster is shorter than its header says.
bool read_pnm(const std::string &path, PnmImage &image, std::string &error);
// As read_pnm, but the raster goes straight into one block made by malloc
// (stored in *block, which the caller frees); image.pixels stays empty.
bool read_pnm_block(const std::string &path, PnmImage &image, void **block, std::string &error);

// Writes `height` rows of `stride` bytes each from `data`, keeping the
// first (width * bits + 7) / 8 bytes of every row.
bool write_pnm(const std::string &path, int kind, uint32_t width, uint32_t height, uint32_t stride,
               const uint8_t *data, std::string &error);

#endif
