// SocketServer.cpp - the listening socket on 127.0.0.1, the accept-and-serve
// loop, and the dispatcher that opens and closes sessions and hands page
// requests to them.
//
// Entry points: SocketServer::SocketServer, serve, serve_lines,
// dispatch_request, receive_request, send_reply.

#include "SocketServer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Framing.h"

// Listens on the loopback address and serves one connection at a time, finishing each request
// before reading the next header. The loop first offers a request to serve_lines, which may read
// the image straight into its session's page; if that declines, the body is read and goes with the
// header to dispatch_request. Both routes find the session in sessions_, where the index is the id
// the client uses and a closed session leaves a null slot. That table belongs to the server rather
// than to the connection, so sessions outlive a disconnect.
SocketServer::SocketServer(uint32_t port) : port_(port), listening_(-1), connection_(-1), parent_(::getppid()) {
    listening_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listening_ < 0) throw std::runtime_error(std::strerror(errno));

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port_));
    if (::bind(listening_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        throw_system_error("kvdip", 268, errno);

    socklen_t length = sizeof address;
    // With port 0 the system picks a free port at bind, so the number actually in use has to be
    // read back.
    if (::getsockname(listening_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw_system_error("kvdip", 273, errno);
    port_ = ntohs(address.sin_port);

    if (::listen(listening_, 0) != 0) throw_system_error("kvdip", 277, errno);
}

SocketServer::~SocketServer() {
    for (kvdip::service *session : sessions_) delete session;
    // Descriptor 0 is a valid socket when the parent closed standard input.
    if (connection_ >= 0) {
        ::shutdown(connection_, SHUT_RDWR);
        ::close(connection_);
    }
    if (listening_ >= 0) {
        ::shutdown(listening_, SHUT_RDWR);
        ::close(listening_);
    }
}

// Called from the constructor, where a throw means that the destructor will not run, so the socket
// is closed here. The caller passes errno by value because shutdown and close may overwrite it.
void SocketServer::throw_system_error(const char *file, int line, int error) {
    ::shutdown(listening_, SHUT_RDWR);
    ::close(listening_);
    listening_ = -1;
    throw std::runtime_error(std::string(file) + ":" + std::to_string(line) + ": " + std::strerror(error));
}

namespace {

// A pause in the requests (or, between connections, in the connections)
// this long ends a batch of pages: the memory the allocator kept for them
// goes back to the system.
constexpr int kIdleMilliseconds = 2000;

// Reports nothing to the caller: after a timeout it trims once and returns, and the accept or read
// that follows blocks as long as it must.
void wait_for_request(int socket) {
    pollfd ready{socket, POLLIN, 0};
    if (::poll(&ready, 1, kIdleMilliseconds) == 0) ::malloc_trim(0);
}

}  // namespace

void SocketServer::serve() {
    ::prctl(PR_SET_PDEATHSIG, SIGHUP);
    // A parent that ended between our start and the request above sends no
    // signal any more: it has been replaced already.
    if (::getppid() != parent_) ::raise(SIGHUP);
    while (listening_ >= 0) {
        if (connection_ < 0) {
            wait_for_request(listening_);
            connection_ = ::accept(listening_, nullptr, nullptr);
            if (connection_ >= 0) {
                // Replies go out as header and body writes; do not hold the
                // body back until the header is acknowledged.
                int on = 1;
                ::setsockopt(connection_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            }
            continue;
        }
        MessageHeader header{};
        // Has to be null again for every request, since receive_request_body ends the process when
        // handed a pointer already set.
        void *body = nullptr;
        wait_for_request(connection_);
        int64_t r = receive_request_header(connection_, header);
        if (r >= 0) {
            // Must come between header and body: on 0 nothing of the body has been consumed, and
            // it can still be read the ordinary way. On -1 part of it may be gone, so the
            // connection is dropped.
            const int lines = serve_lines(header);
            if (lines > 0) continue;
            r = lines < 0 ? -1 : receive_request_body(connection_, header, &body);
        }
        // A request without a body yields exactly kHeaderBytes, one with 100 body bytes yields
        // 111.
        if (r >= static_cast<int64_t>(kHeaderBytes)) {
            dispatch_request(header, &body);
        } else if (r < 0) {
            ::shutdown(connection_, SHUT_RDWR);
            ::close(connection_);
            connection_ = -1;
        } else {
            std::free(body);
            throw std::runtime_error("internal error");
        }
        // dispatch_request got the pointer's address, so this frees whatever block process left
        // there, or nothing if it is null.
        std::free(body);
    }
}

void SocketServer::dispatch_request(MessageHeader &header, void **body) {
    MessageHeader reply{header.id, STATUS_FAILED, 0};
    const uint32_t flags = header.flags;

    // Bits outside the mask do not matter: 0x11 & 0x0E is 0 and opens, 0x12 & 0x0D is 0 and
    // closes, and 0x14 passes neither test and goes to process. Flags of 0 would pass both, so the
    // order of the tests decides that they open.
    if ((flags & 0x0E) == 0) {
        // The lowest free slot is reused: with slots 0 and 2 taken and 1 null, the new id is 1.
        // Without a gap, index ends at the table's size and the session is appended.
        std::size_t index = 0;
        while (index < sessions_.size() && sessions_[index] != nullptr) ++index;
        if (index >= kMaxSessions) {
            send_reply(connection_, reply, nullptr);
            return;
        }
        kvdip::service *session = create_session(flags, *body, header.size);
        if (!session) {
            send_reply(connection_, reply, nullptr);
            return;
        }
        if (index == sessions_.size())
            sessions_.push_back(session);
        else
            sessions_[index] = session;
        send_reply(connection_, MessageHeader{static_cast<uint32_t>(index), STATUS_DONE, 0}, nullptr);
        return;
    }

    if (header.id >= sessions_.size() || sessions_[header.id] == nullptr) {
        send_reply(connection_, reply, nullptr);
        return;
    }
    kvdip::service *session = sessions_[header.id];

    if ((flags & 0x0D) == 0) {
        delete session;
        // The slot is emptied, not erased, because erasing would shift the ids of all later
        // sessions.
        sessions_[header.id] = nullptr;
        send_reply(connection_, MessageHeader{header.id, STATUS_DONE, 0}, nullptr);
        return;
    }

    // Replies queued before a failure are dropped, so the client gets a single failed reply.
    if (session->process(flags, body, &header.size) != 0) {
        session->replies_.clear();
        send_reply(connection_, reply, nullptr);
        return;
    }
    // The block and the image leave in one write, so that the client is
    // woken once for both instead of once for each small piece.
    std::vector<MessageHeader> headers;
    std::vector<const void *> bodies;
    for (const auto &[data, size] : session->replies_) {
        headers.push_back(MessageHeader{header.id, STATUS_DONE, size});
        bodies.push_back(data);
    }
    // The queue holds only pointers and sizes, already copied above. Entries left in it would be
    // sent again with the session's next request.
    session->replies_.clear();
    send_replies(connection_, headers.data(), bodies.data(), headers.size());
}

int SocketServer::serve_lines(const MessageHeader &header) {
    // Such requests are left to dispatch_request, which can still answer them with a failure.
    if (header.size == 0 || header.id >= sessions_.size() || sessions_[header.id] == nullptr) return 0;
    kvdip::service *session = sessions_[header.id];
    std::unique_ptr<kvdip::service::LinePage> page = session->take_lines(header.flags, header.size);
    if (!page) return 0;
    // The vectors are used up as they fill; the page keeps its own.
    std::vector<iovec> into = page->arriving();
    if (read_vectors(connection_, into.data(), into.size()) != static_cast<int64_t>(header.size)) return -1;
    // Runs before the replies go out because it updates the block sent first. The pieces only
    // point at the image bytes, so page stays in scope until send_messages returns.
    const std::vector<iovec> image = page->run(session->parameters_);
    uint64_t image_bytes = 0;
    for (const iovec &piece : image) image_bytes += piece.iov_len;
    const auto id = static_cast<uint16_t>(header.id);
    const OutgoingMessage replies[2] = {
        {id, STATUS_DONE, sizeof session->parameters_, &session->parameters_},
        {id, STATUS_DONE, image_bytes, nullptr, image.data(), image.size()},
    };
    send_messages(connection_, replies, 2);
    return 1;
}

int64_t receive_request_header(int connection, MessageHeader &header) {
    uint16_t id = 0;
    uint8_t flags = 0;
    uint64_t size = 0;
    const int r = receive_header(connection, &id, &flags, &size);
    if (r < 0) return r;
    header.id = id;
    header.flags = flags;
    header.size = size;
    return 0;
}

int64_t receive_request_body(int connection, MessageHeader &header, void **body) {
    // A pointer already set would be overwritten and its block lost.
    if (!body || *body) std::exit(1);
    const int64_t r = receive_body(connection, header.size, body);
    if (r >= 0) return r + static_cast<int64_t>(kHeaderBytes);
    // Only -1 stands for a failed allocation; other negative results keep their own errno.
    if (r == -1) errno = ENOMEM;
    return r;
}

int64_t receive_request(int connection, MessageHeader &header, void **body) {
    if (!body || *body) std::exit(1);
    const int64_t r = receive_request_header(connection, header);
    if (r < 0) return r;
    return receive_request_body(connection, header, body);
}

int64_t send_replies(int connection, const MessageHeader *headers, const void *const *bodies, std::size_t count) {
    std::vector<OutgoingMessage> messages;
    messages.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const MessageHeader &h = headers[i];
        // The casts below would wrap larger values: id 65536 would become 0 and name another
        // session.
        if (h.id >= 65536 || h.flags >= 256) std::exit(1);
        messages.push_back(OutgoingMessage{static_cast<uint16_t>(h.id), static_cast<uint8_t>(h.flags),
                                           bodies[i] ? h.size : 0, bodies[i]});
    }
    int64_t r = send_messages(connection, messages.data(), messages.size());
    if (r >= 0) return r;
    errno = EIO;
    return r;
}

int64_t send_reply(int connection, MessageHeader header, const void *body) {
    if (header.id >= 65536 || header.flags >= 256) std::exit(1);
    // The header is a copy, so clearing its size does not reach the caller.
    if (!body) header.size = 0;
    int64_t r = send_message(connection, static_cast<uint16_t>(header.id), static_cast<uint8_t>(header.flags),
                             header.size, body);
    // send_message counts body bytes only, so the header is added here; send_replies passes its
    // total on unchanged.
    if (r >= 0) return r + static_cast<int64_t>(kHeaderBytes);
    errno = EIO;
    return r;
}
