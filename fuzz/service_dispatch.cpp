// service_dispatch.cpp - fuzz target: kvdip's request dispatch fed a stream
// of framed messages (open, parameter block, image, close, in either mode,
// with geometry that may lie), exactly as serve() hands them over.
//
// Entry point: LLVMFuzzerTestOneInput.
//
// The stream is cut into messages as receive_message reads them: an 11-byte
// header and the body it announces. A body announced beyond the end of the
// input ends the stream, as a peer that closes mid-message does; so the
// harness never allocates a size the input does not hold. An image that its
// session takes line by line is filled in and run as serve() does, without
// the socket; other requests go to dispatch_request. Replies go to
// /dev/null; every session left open is closed at the end of an input.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "SocketServer.h"

namespace {

SocketServer &server() {
    static SocketServer *s = [] {
        auto *made = new SocketServer(0);
        made->connection_ = ::open("/dev/null", O_WRONLY);
        return made;
    }();
    return *s;
}

uint64_t little_endian(const uint8_t *p, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SocketServer &s = server();
    size_t at = 0;
    while (size - at >= kHeaderBytes) {
        MessageHeader header{};
        header.id = static_cast<uint32_t>(little_endian(data + at, 2));
        header.flags = data[at + 2];
        header.size = little_endian(data + at + 3, 8);
        at += kHeaderBytes;
        if (header.size > size - at) break;
        if (header.size > 0 && header.id < s.sessions_.size() && s.sessions_[header.id]) {
            kvdip::service *session = s.sessions_[header.id];
            if (auto page = session->take_lines(header.flags, header.size)) {
                uint64_t from = at;
                for (const iovec &line : page->arriving()) {
                    std::memcpy(line.iov_base, data + from, line.iov_len);
                    from += line.iov_len;
                }
                at += header.size;
                page->run(session->parameters_);
                continue;
            }
        }
        void *body = nullptr;
        if (header.size > 0) {
            body = std::malloc(header.size);
            if (!body) break;
            std::memcpy(body, data + at, header.size);
            at += header.size;
        }
        s.dispatch_request(header, &body);
        std::free(body);
    }
    for (kvdip::service *&session : s.sessions_) {
        delete session;
        session = nullptr;
    }
    s.sessions_.clear();
    return 0;
}
