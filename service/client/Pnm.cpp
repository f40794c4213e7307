// Pnm.cpp - binary PNM reading and writing for the example program and the
// tests.

#include "Pnm.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Reads one header number, skipping white space and comments.
bool read_number(FILE *f, uint64_t &value) {
    int c = std::fgetc(f);
    for (;;) {
        while (c != EOF && std::isspace(c)) c = std::fgetc(f);
        if (c != '#') break;
        while (c != EOF && c != '\n') c = std::fgetc(f);
    }
    if (c == EOF || !std::isdigit(c)) return false;
    value = 0;
    while (c != EOF && std::isdigit(c)) {
        value = value * 10 + uint64_t(c - '0');
        if (value > 0xFFFFFFFFull) return false;
        c = std::fgetc(f);
    }
    // Exactly one white-space byte ends the number; for the last header
    // number it separates the header from the raster.
    return c != EOF && std::isspace(c);
}

uint64_t row_bytes(int kind, uint64_t width) {
    if (kind == 4) return (width + 7) / 8;
    return width * (kind == 6 ? 3 : 1);
}

// Reads the header into `image` and the raster into the bytes `place` gives
// for its size (nullptr: out of memory).
template <class Place>
bool read_into(const std::string &path, PnmImage &image, std::string &error, Place place) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    char magic[2];
    if (std::fread(magic, 1, 2, f.get()) != 2 || magic[0] != 'P' || (magic[1] != '4' && magic[1] != '5' && magic[1] != '6')) {
        error = path + ": not a binary PNM file (P4, P5 or P6)";
        return false;
    }
    const int kind = magic[1] - '0';
    uint64_t width = 0, height = 0, maxval = 1;
    if (!read_number(f.get(), width) || !read_number(f.get(), height) || (kind != 4 && !read_number(f.get(), maxval))) {
        error = path + ": damaged PNM header";
        return false;
    }
    if (width == 0 || height == 0 || width > kPnmMaxSide || height > kPnmMaxSide) {
        error = path + ": image size " + std::to_string(width) + "x" + std::to_string(height) + " is not supported";
        return false;
    }
    if (kind != 4 && (maxval == 0 || maxval > 255)) {
        error = path + ": only 8-bit samples are supported (maxval " + std::to_string(maxval) + ")";
        return false;
    }
    const uint64_t stride = row_bytes(kind, width);
    const uint64_t total = stride * height;
    image.kind = kind;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.bytes_per_line = uint32_t(stride);
    uint8_t *raster = place(total);
    if (!raster) {
        error = path + ": out of memory";
        return false;
    }
    if (std::fread(raster, 1, total, f.get()) != total) {
        error = path + ": the raster is shorter than the header says";
        return false;
    }
    return true;
}

}  // namespace

bool read_pnm(const std::string &path, PnmImage &image, std::string &error) {
    return read_into(path, image, error, [&](uint64_t total) {
        image.pixels.assign(total, 0);
        return image.pixels.data();
    });
}

bool read_pnm_block(const std::string &path, PnmImage &image, void **block, std::string &error) {
    *block = nullptr;
    const bool ok = read_into(path, image, error, [&](uint64_t total) {
        *block = std::malloc(total);
        return static_cast<uint8_t *>(*block);
    });
    if (!ok) {
        std::free(*block);
        *block = nullptr;
    }
    return ok;
}

bool write_pnm(const std::string &path, int kind, uint32_t width, uint32_t height, uint32_t stride,
               const uint8_t *data, std::string &error) {
    if (kind < 4 || kind > 6) {
        error = "unknown PNM kind";
        return false;
    }
    const uint64_t row = row_bytes(kind, width);
    if (row > stride || (height && !data)) {
        error = path + ": rows are shorter than the image width";
        return false;
    }
    // Rows without padding leave in one write; padded ones row by row
    // through a buffer large enough that rows are not split into pieces.
    // The buffer outlives the stream, which is closed first.
    const uint64_t rows_at_once = stride == row ? height : 1;
    std::vector<char> buffer(rows_at_once == 1 ? std::size_t(1) << 20 : 0);
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!buffer.empty()) std::setvbuf(f.get(), buffer.data(), _IOFBF, buffer.size());
    if (kind == 4)
        std::fprintf(f.get(), "P4\n%u %u\n", width, height);
    else
        std::fprintf(f.get(), "P%d\n%u %u\n255\n", kind, width, height);
    for (uint64_t y = 0; y < height; y += rows_at_once) {
        const uint64_t bytes = row * rows_at_once;
        if (std::fwrite(data + y * stride, 1, bytes, f.get()) != bytes) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
    }
    if (std::fflush(f.get()) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
