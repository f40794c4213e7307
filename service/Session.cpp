// Session.cpp - kvdip::service: keeping a page's parameter block and
// running the page operation it selected on each image.
//
// Entry points: create_session, service::process, service::take_lines,
// service::initialize_maps.

#include "Session.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "DeskewImage.h"
#include "LocateAndDeskew.h"

namespace kvdip {

std::map<int, GammaType> service::gamma_map_;
std::map<std::string, uint32_t> service::model_map_;
bool service::is_initialized_ = false;

service::service() : parameters_{}, saved_mode_(0) {
    // A session starts with an all-zero block, so that an image sent before
    // any parameter block is described by zeros rather than by stale memory.
    if (!is_initialized_) is_initialized_ = initialize_maps();
}

bool service::initialize_maps() {
    gamma_map_ = {{1, GammaType(0)}, {2, GammaType(1)}, {3, GammaType(2)}, {4, GammaType(3)},
                  {0, GammaType(4)}, {16, GammaType(5)}, {32, GammaType(6)}};
    model_map_ = {{"QL-210", 149u}, {"QL-310", 148u}};
    return true;
}

GammaType service::gamma_type_for(int32_t key) {
    auto it = gamma_map_.find(key);
    return it == gamma_map_.end() ? GammaType(0) : it->second;
}

uint32_t service::model_id_for(const char *name) {
    auto it = model_map_.find(std::string(name, strnlen(name, sizeof(ParameterBlock::model_name))));
    return it == model_map_.end() ? 0u : it->second;
}

int service::process(uint32_t flags, void **body, uint64_t *size) {
    if ((flags & 0x0C) == 0) {
        saved_mode_ = flags & 0xF0;
        // Only the block's own 60 bytes are kept from a longer body.
        uint64_t n = *size < sizeof parameters_ ? *size : sizeof parameters_;
        if (n && *body) std::memcpy(&parameters_, *body, n);
        replies_.emplace_back(nullptr, 0);
        return 0;
    }
    if ((flags & 0x0B) != 0) return EOPNOTSUPP;

    ParameterBlock &p = parameters_;
    if ((flags & 0x10) == saved_mode_) {
        deskew_image(body, size, p.colour, &p.bytes_per_line, &p.pixels_per_line, &p.lines, p.bits_per_sample,
                     p.x_resolution, p.y_resolution);
    } else if ((flags & 0x20) == saved_mode_) {
        locate_and_deskew_image(body, size, p.colour, &p.bytes_per_line, &p.pixels_per_line, &p.lines,
                                p.bits_per_sample, p.x_resolution, p.y_resolution, p.keep_location != 0,
                                gamma_type_for(p.gamma_key), model_id_for(p.model_name));
    } else {
        return EPROTO;
    }

    replies_.emplace_back(&parameters_, sizeof parameters_);
    // The block's geometry may announce more than the body holds (a short
    // body, or a block that does not describe it); the reply never claims
    // more bytes than there are.
    uint64_t image_bytes = uint64_t(p.lines) * uint64_t(p.bytes_per_line);
    uint64_t held = *body ? *size : 0;
    replies_.emplace_back(*body, image_bytes < held ? image_bytes : held);
    return 0;
}

namespace {

// Mode 16: a grey or 1-bit page keeps its geometry (its lines are packed
// already), and the reply is its lines once deskewed.
class DeskewLines final : public service::LinePage {
public:
    bool open(const ParameterBlock &p, uint64_t size) {
        return page_.open(size, p.colour, p.bytes_per_line, p.pixels_per_line, p.lines, p.bits_per_sample,
                          p.x_resolution, p.y_resolution);
    }
    const std::vector<iovec> &arriving() const override { return page_.lines(); }
    std::vector<iovec> run(ParameterBlock &) override {
        page_.deskew();
        return page_.lines();
    }

private:
    DeskewInPlace page_;
};

// Mode 32: a page whose lines are widened before the location.
class LocateLines final : public service::LinePage {
public:
    bool open(const ParameterBlock &p, uint64_t size) {
        return page_.open(size, p.colour, p.bytes_per_line, p.pixels_per_line, p.lines, p.bits_per_sample);
    }
    const std::vector<iovec> &arriving() const override { return page_.lines(); }
    std::vector<iovec> run(ParameterBlock &p) override {
        page_.run(p.colour, &p.bytes_per_line, &p.pixels_per_line, &p.lines, p.bits_per_sample, p.x_resolution,
                  p.y_resolution, p.keep_location != 0, service::gamma_type_for(p.gamma_key),
                  service::model_id_for(p.model_name));
        // As `process` answers: never more than the body holds.
        const uint64_t image_bytes = uint64_t(p.lines) * uint64_t(p.bytes_per_line);
        const uint64_t held = page_.body() ? page_.body_size() : 0;
        const uint64_t n = image_bytes < held ? image_bytes : held;
        if (n == 0) return {};
        return {iovec{page_.body(), std::size_t(n)}};
    }

private:
    LocateInPlace page_;
};

template <class Page>
std::unique_ptr<service::LinePage> opened(const ParameterBlock &p, uint64_t size) {
    auto page = std::unique_ptr<Page>(new (std::nothrow) Page);
    if (!page || !page->open(p, size)) return nullptr;
    return page;
}

}  // namespace

std::unique_ptr<service::LinePage> service::take_lines(uint32_t flags, uint64_t size) {
    // Only what `process` hands to a page operation, chosen as it chooses.
    if ((flags & 0x0C) == 0 || (flags & 0x0B) != 0 || size == 0) return nullptr;
    if ((flags & 0x10) == saved_mode_) return opened<DeskewLines>(parameters_, size);
    if ((flags & 0x20) == saved_mode_) return opened<LocateLines>(parameters_, size);
    return nullptr;
}

}  // namespace kvdip

kvdip::service *create_session(uint32_t flags, const void *, uint64_t) {
    if ((flags & 0x0E) != 0) {
        errno = EOPNOTSUPP;
        return nullptr;
    }
    auto *session = new (std::nothrow) kvdip::service();
    if (!session) errno = ENOMEM;
    return session;
}
