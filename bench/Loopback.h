// Loopback.h - a connected pair of TCP sockets on 127.0.0.1, and one page
// moved over it the plain way: the floor of a round trip through kvdip.
//
// Entry points: connected_pair, PlainReceiver.
#ifndef KV_BENCH_LOOPBACK_H
#define KV_BENCH_LOOPBACK_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "Framing.h"

// A connected pair of loopback TCP sockets, set up as kvdip and its client
// end set theirs (no delay on either end).
inline bool connected_pair(int &sender, int &receiver) {
    int listening = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listening < 0 || ::bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::getsockname(listening, reinterpret_cast<sockaddr *>(&address), &length) != 0 || ::listen(listening, 1) != 0)
        return false;
    sender = ::socket(AF_INET, SOCK_STREAM, 0);
    if (sender < 0 || ::connect(sender, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) return false;
    receiver = ::accept(listening, nullptr, nullptr);
    ::close(listening);
    int on = 1;
    ::setsockopt(sender, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(receiver, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return receiver >= 0;
}

// The receiving end of plain transfers: a thread that reads each page sent
// (an 8-byte size, then the bytes) into a buffer kept from one page to the
// next and answers one byte. Stopped by a size of 0 or a closed sender.
class PlainReceiver {
public:
    PlainReceiver(int receiver, uint64_t bytes) : receiver_(receiver), landing_(bytes) {
        thread_ = std::thread([this] {
            for (;;) {
                uint64_t size = 0;
                if (read_all(receiver_, &size, sizeof size) < 0 || size == 0) return;
                if (size > landing_.size() || read_all(receiver_, landing_.data(), size) < 0) {
                    failed_ = true;
                    return;
                }
                const char done = 1;
                if (write_all(receiver_, &done, 1) != 1) return;
            }
        });
    }
    ~PlainReceiver() { thread_.join(); }
    bool failed() const { return failed_; }

private:
    int receiver_;
    std::vector<uint8_t> landing_;
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

// One page from `sender` to a PlainReceiver, and its one-byte answer.
inline bool plain_transfer(int sender, const void *page, uint64_t bytes) {
    char done = 0;
    return write_all(sender, &bytes, sizeof bytes) == int64_t(sizeof bytes) &&
           write_all(sender, page, bytes) == int64_t(bytes) && read_all(sender, &done, 1) == 1;
}

// Ends the receiver's loop.
inline void end_transfers(int sender) {
    const uint64_t end = 0;
    write_all(sender, &end, sizeof end);
}

#endif
