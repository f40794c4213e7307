// Framing.cpp - the message framing shared by kvdip and its client end.
//
// Entry points: write_all, read_all, send_message, receive_message,
// AdviseLargePages.

#include "Framing.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A peer that has gone away must not kill the writer with SIGPIPE: the
// failed write is reported and the connection ends at its next read.
ssize_t write_some(int fd, const void *bytes, uint64_t count) {
    ssize_t n = ::send(fd, bytes, count, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) {
        errno = 0;
        n = ::write(fd, bytes, count);
    }
    return n;
}

}  // namespace

void AdviseLargePages(void *block, uint64_t bytes) {
    // Only worth it, and only possible, for the 2 MB pages wholly inside.
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    if (!block || bytes < 2 * kLargePage) return;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kLargePage - 1);
    if (end > first) ::madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
}

int64_t write_all(int fd, const void *bytes, uint64_t count) {
    if (count == 0) return -1;
    const auto *p = static_cast<const unsigned char *>(bytes);
    uint64_t done = 0;
    while (done < count) {
        errno = 0;
        ssize_t n = write_some(fd, p + done, count - done);
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<uint64_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t read_all(int fd, void *bytes, uint64_t count) {
    if (count == 0) return -1;
    auto *p = static_cast<unsigned char *>(bytes);
    uint64_t done = 0;
    while (done < count) {
        errno = 0;
        ssize_t n = ::read(fd, p + done, count - done);
        if (n < 0) return -1;
        if (n == 0) return -2;
        done += static_cast<uint64_t>(n);
    }
    return static_cast<int64_t>(count);
}

int64_t send_message(int fd, uint16_t id, uint8_t flags, uint64_t size, const void *body) {
    // The three header fields leave in one write: the same 11 bytes on the
    // wire, without three small segments waiting on each other's ACK.
    unsigned char header[11];
    std::memcpy(header, &id, 2);
    header[2] = flags;
    std::memcpy(header + 3, &size, 8);
    if (write_all(fd, header, sizeof header) < int64_t(sizeof header)) return -1;
    if (size == 0) return 0;
    if (!body) return -1;
    return write_all(fd, body, size);
}

int64_t receive_message(int fd, uint16_t *id, uint8_t *flags, void **body, void *reuse, uint64_t reuse_bytes) {
    int64_t r = read_all(fd, id, sizeof *id);
    if (r < 0) return r;
    r = read_all(fd, flags, sizeof *flags);
    if (r < 0) return r;
    uint64_t size = 0;
    r = read_all(fd, &size, sizeof size);
    if (r < 0) return r;
    if (size == 0) return 0;
    if (!body) return -1;
    // A much smaller body would leave the caller holding a block far larger
    // than what it describes.
    if (reuse && size <= reuse_bytes && size > reuse_bytes / 2) {
        *body = reuse;
        return read_all(fd, reuse, size);
    }
    void *block = std::malloc(size);
    if (!block) return -1;
    // Written once, by the socket, as it arrives.
    AdviseLargePages(block, size);
    r = read_all(fd, block, size);
    *body = block;
    return r;
}
