// Session.h - one open session of kvdip (kvdip::service): the page's
// parameter block, the mode it selected, and the replies queued for the
// dispatcher; plus the class-wide gamma and model maps.
#ifndef KV_SERVICE_SESSION_H
#define KV_SERVICE_SESSION_H

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/uio.h>

#include "PageOperations.h"
#include "Protocol.h"

namespace kvdip {

class service final {
public:
    service();
    virtual int process(uint32_t flags, void **body, uint64_t *size);

    // An image request read line by line straight into the place where its
    // page operation works on it (DeskewInPlace, LocateInPlace), instead of
    // into a body that the operation then copies or moves.
    class LinePage {
    public:
        virtual ~LinePage() = default;
        // Where the request's lines go, in the order they arrive.
        virtual const std::vector<iovec> &arriving() const = 0;
        // Runs the session's operation on the lines read, updating the
        // block's geometry as `process` does; returns the image reply's
        // pieces, `process`'s image reply byte for byte.
        virtual std::vector<iovec> run(ParameterBlock &block) = 0;
    };
    // For an image request that `process` would run and whose page can be
    // read so: the page, ready for its lines. Otherwise nullptr, and the
    // request is read and processed as any other.
    std::unique_ptr<LinePage> take_lines(uint32_t flags, uint64_t size);

    // Replies that `process` queued: body pointer and size, sent front first.
    std::deque<std::pair<const void *, uint64_t>> replies_;
    ParameterBlock parameters_;
    uint32_t saved_mode_;

    static bool initialize_maps();
    static GammaType gamma_type_for(int32_t key);
    static uint32_t model_id_for(const char *name);

    static std::map<int, GammaType> gamma_map_;
    static std::map<std::string, uint32_t> model_map_;
    static bool is_initialized_;
};

}  // namespace kvdip

// A new session, or nullptr with errno EOPNOTSUPP (flags that are no open)
// or ENOMEM.
kvdip::service *create_session(uint32_t flags, const void *body, uint64_t size);

#endif
