// Protocol.h - what crosses the loopback connection between a frontend and
// kvdip: the message header, the operations and page modes of a request's
// flags, and the 60-byte parameter block that describes a page.
#ifndef KV_SERVICE_PROTOCOL_H
#define KV_SERVICE_PROTOCOL_H

#include <cstddef>
#include <cstdint>

// The header as kept in memory; on the wire it is 11 bytes (id 2, flags 1,
// body size 8), little-endian, without gaps.
struct MessageHeader {
    uint32_t id = 0;
    uint32_t flags = 0;
    uint64_t size = 0;
};

constexpr std::size_t kHeaderBytes = 11;

// Operations (low nibble of a request's flags), page modes (high nibble)
// and reply status.
constexpr uint32_t OP_OPEN = 1;
constexpr uint32_t OP_CLOSE = 2;
constexpr uint32_t OP_PARAMETERS = 3;
constexpr uint32_t OP_IMAGE = 4;

constexpr uint32_t MODE_DESKEW = 16;
constexpr uint32_t MODE_LOCATE = 32;

constexpr uint32_t STATUS_DONE = 0;
constexpr uint32_t STATUS_FAILED = 1;

// The first 24 bytes of a parameter block: what the client end reads and
// updates as the geometry of the page it sends and gets back.
struct ImageGeometry {
    uint32_t colour;
    uint32_t reserved;
    uint32_t bytes_per_line;
    uint32_t pixels_per_line;
    uint32_t lines;
    uint32_t bits_per_sample;
};

struct ParameterBlock {
    uint32_t colour;
    uint32_t reserved;
    uint32_t bytes_per_line;
    uint32_t pixels_per_line;
    uint32_t lines;
    uint32_t bits_per_sample;
    uint32_t x_resolution;
    uint32_t y_resolution;
    int32_t gamma_key;
    uint32_t keep_location;
    char model_name[20];
};

static_assert(sizeof(ImageGeometry) == 24);
static_assert(sizeof(ParameterBlock) == 60);
static_assert(offsetof(ParameterBlock, colour) == 0);
static_assert(offsetof(ParameterBlock, reserved) == 4);
static_assert(offsetof(ParameterBlock, bytes_per_line) == 8);
static_assert(offsetof(ParameterBlock, pixels_per_line) == 12);
static_assert(offsetof(ParameterBlock, lines) == 16);
static_assert(offsetof(ParameterBlock, bits_per_sample) == 20);
static_assert(offsetof(ParameterBlock, x_resolution) == 24);
static_assert(offsetof(ParameterBlock, y_resolution) == 28);
static_assert(offsetof(ParameterBlock, gamma_key) == 32);
static_assert(offsetof(ParameterBlock, keep_location) == 36);
static_assert(offsetof(ParameterBlock, model_name) == 40);

#endif
