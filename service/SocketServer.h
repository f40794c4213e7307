// SocketServer.h - kvdip's loopback server: the listening socket, the one
// connection served at a time, and the session table indexed by session id.
#ifndef KV_SERVICE_SOCKET_SERVER_H
#define KV_SERVICE_SOCKET_SERVER_H

#include <cstdint>
#include <vector>

#include <sys/types.h>

#include "Protocol.h"
#include "Session.h"

class SocketServer {
public:
    explicit SocketServer(uint32_t port);
    ~SocketServer();
    SocketServer(const SocketServer &) = delete;
    SocketServer &operator=(const SocketServer &) = delete;

    // Accepts and serves connections; returns only without a listening socket.
    void serve();

    // Answers one request completely: sends every reply it has.
    void dispatch_request(MessageHeader &header, void **body);

    // For a request whose header has been read: an image that its session
    // takes line by line (service::take_lines) is read straight into the
    // place its page operation works on, and answered from there. 1 when
    // answered, 0 when the request is not such an image (its body is still
    // to be read), -1 when its lines could not be read.
    int serve_lines(const MessageHeader &header);

    uint32_t port_;
    int listening_;
    int connection_;
    std::vector<kvdip::service *> sessions_;

private:
    pid_t parent_;
    [[noreturn]] void throw_system_error(const char *file, int line, int error);
};

constexpr std::size_t kMaxSessions = 65535;  // ids 0 to 65534

// 11 plus the body size, or negative (errno ENOMEM for -1; -2 at the end of
// the stream).
int64_t receive_request(int connection, MessageHeader &header, void **body);
// Its two halves: the header (0, or negative) and then the body it announces
// (as receive_request returns).
int64_t receive_request_header(int connection, MessageHeader &header);
int64_t receive_request_body(int connection, MessageHeader &header, void **body);

// 11 plus the body bytes written, or negative with errno EIO.
int64_t send_reply(int connection, MessageHeader header, const void *body);

// Several replies in one write, each as send_reply would send it (a reply
// without a body announces none). The bytes written in all, or negative
// with errno EIO.
int64_t send_replies(int connection, const MessageHeader *headers, const void *const *bodies, std::size_t count);

#endif
