/*
 * Exchanges framed messages with the service over a loopback TCP socket: an 11-byte header of id,
 * flag or status byte and body size, then the body. Requests are built from send_header and
 * send_raw, so a caller may stop between the pieces, and read_reply takes an answer apart.
 * run_page_session chains them in the order open, parameters, image, close, carrying the id from
 * the open reply into the later requests. RunningService starts and stops the service itself.
 */
#include "RawClient.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "Framing.h"
#include "ServiceClient.h"

RawClient::RawClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return;
    timeval timeout{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // Header and body are written separately; without this the body could wait for the header's
    // acknowledgement.
    int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) close();
}

RawClient::~RawClient() { close(); }

void RawClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool RawClient::send_raw(const void *bytes, std::size_t count) {
    // A count of 0 never touches the socket, so the closing request can pass a null body.
    return count == 0 || write_all(fd_, bytes, count) == int64_t(count);
}

bool RawClient::send_header(uint16_t id, uint8_t flags, uint64_t announced) {
    uint8_t header[11];
    // Fields are packed without gaps at bytes 0, 2 and 3, in the host's byte order.
    std::memcpy(header, &id, 2);
    header[2] = flags;
    std::memcpy(header + 3, &announced, 8);
    return send_raw(header, sizeof header);
}

bool RawClient::send_request(uint16_t id, uint8_t flags, const void *body, uint64_t size) {
    return send_header(id, flags, size) && send_raw(body, size);
}

bool RawClient::read_reply(Reply &reply) {
    uint8_t header[11];
    if (read_all(fd_, header, sizeof header) != int64_t(sizeof header)) return false;
    std::memcpy(&reply.id, header, 2);
    reply.status = header[2];
    uint64_t size = 0;
    std::memcpy(&size, header + 3, 8);
    // Bounds the allocation below; exactly 4 GiB still passes.
    if (size > (1ull << 32)) return false;
    reply.body.assign(size, 0);
    return size == 0 || read_all(fd_, reply.body.data(), size) == int64_t(size);
}

bool RawClient::at_end() {
    uint8_t byte;
    // Blocks until a byte, the end or the time-out; a byte that arrives is consumed, and a
    // time-out gives -1 and so false.
    ssize_t n = ::recv(fd_, &byte, 1, 0);
    return n == 0;
}

PageResult run_page_session(int port, uint32_t mode, const ParameterBlock &block, const std::vector<uint8_t> &image) {
    PageResult result;
    RawClient c(port);
    Reply open, params, first, second, closed;
    const uint8_t m = uint8_t(mode);
    if (!c.send_request(0, m | OP_OPEN, block.model_name, strnlen(block.model_name, sizeof block.model_name)) ||
        !c.read_reply(open) || open.status != 0)
        return result;
    if (!c.send_request(open.id, m | OP_PARAMETERS, &block, sizeof block) || !c.read_reply(params) || params.status != 0)
        return result;
    if (!c.send_request(open.id, m | OP_IMAGE, image.data(), image.size()) || !c.read_reply(first) ||
        !c.read_reply(second))
        return result;
    if (first.status != 0 || second.status != 0 || first.body.size() != sizeof(ParameterBlock)) return result;
    std::memcpy(&result.block, first.body.data(), sizeof result.block);
    result.image = std::move(second.body);
    // The block and image are kept even when the close fails; only ok tells.
    result.ok = c.send_request(open.id, m | OP_CLOSE, nullptr, 0) && c.read_reply(closed) && closed.status == 0;
    return result;
}

RunningService::RunningService(bool keep_connection) {
    int error = 0;
    handle_ = start_service(KVDIP_PATH, nullptr, &error);
    // Only the connection goes; the handle stays for port, pid and the destructor.
    if (handle_ && !keep_connection) {
        ::close(handle_->socket);
        handle_->socket = -1;
    }
}

RunningService::~RunningService() { close_service(handle_); }

int RunningService::port() const { return handle_ ? handle_->service_port : -1; }
int RunningService::pid() const { return handle_ ? handle_->child_pid : -1; }
