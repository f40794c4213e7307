// RawClient.h - a client of kvdip's protocol that can send anything: whole
// well-formed requests, or raw bytes that stop wherever a test wants.
#ifndef KV_TESTS_RAW_CLIENT_H
#define KV_TESTS_RAW_CLIENT_H

#include <cstdint>
#include <string>
#include <vector>

#include "Protocol.h"

struct Reply {
    uint16_t id = 0;
    uint8_t status = 0xFF;
    std::vector<uint8_t> body;
};

class RawClient {
public:
    explicit RawClient(int port);
    ~RawClient();
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    bool send_raw(const void *bytes, std::size_t count);
    // A header announcing `announced` body bytes followed by `body`.
    bool send_header(uint16_t id, uint8_t flags, uint64_t announced);
    bool send_request(uint16_t id, uint8_t flags, const void *body, uint64_t size);

    // False when the stream ends or stalls (receive time-out) before a
    // whole reply has arrived.
    bool read_reply(Reply &reply);
    // True when the peer closed the connection (nothing more to read).
    bool at_end();
    void close();

private:
    int fd_ = -1;
};

// What one page run through a whole session gave back.
struct PageResult {
    ParameterBlock block{};
    std::vector<uint8_t> image;
    bool ok = false;  // every request answered with status 0, two image replies
};

// Opens a session in `mode` (16 or 32), sends the block and the image,
// takes both replies and closes the session, on a connection of its own.
PageResult run_page_session(int port, uint32_t mode, const ParameterBlock &block, const std::vector<uint8_t> &image);

// The built kvdip, started through the client end; stopped on destruction.
struct ClientHandle;
class RunningService {
public:
    // With `keep_connection` false the client end's own connection is
    // closed at once, so that raw clients can be served (one at a time).
    explicit RunningService(bool keep_connection = false);
    ~RunningService();
    int port() const;
    int pid() const;
    ClientHandle *handle() const { return handle_; }

private:
    ClientHandle *handle_ = nullptr;
};

#endif
