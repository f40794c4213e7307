// Framing.cpp - the message framing shared by kvdip and its client end.
//
// Entry points: write_all, read_all, send_message, send_messages,
// receive_header, read_vectors, receive_body, receive_message,
// AdviseLargePages.

#include "Framing.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <climits>
#include <vector>

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

ssize_t (*framing_sendmsg)(int fd, const msghdr *message, int flags) = ::sendmsg;

namespace {

// Moves past the first `bytes` bytes of the vectors: the ones used up are
// skipped, the one the transfer stopped inside starts where it stopped.
void advance(iovec *&v, std::size_t &count, uint64_t bytes) {
    while (count > 0 && bytes >= v->iov_len) {
        bytes -= v->iov_len;
        ++v;
        --count;
    }
    if (count > 0) {
        v->iov_base = static_cast<unsigned char *>(v->iov_base) + bytes;
        v->iov_len -= bytes;
    }
}

// Writes every vector whole, going on after short writes; the vectors are
// advanced in place. Returns the bytes written, fewer only when a write
// wrote nothing, or -1 on failure. A peer that has gone away must not kill
// the writer with SIGPIPE: the failed write is reported and the connection
// ends at its next read.
int64_t write_vectors(int fd, iovec *v, std::size_t count) {
    uint64_t done = 0;
    while (count > 0 && v->iov_len == 0) ++v, --count;
    while (count > 0) {
        const int batch = int(count < std::size_t(IOV_MAX) ? count : std::size_t(IOV_MAX));
        msghdr message{};
        message.msg_iov = v;
        message.msg_iovlen = std::size_t(batch);
        errno = 0;
        ssize_t n = framing_sendmsg(fd, &message, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) {
            errno = 0;
            n = ::writev(fd, v, batch);
        }
        if (n < 0) return -1;
        if (n == 0) break;
        done += uint64_t(n);
        advance(v, count, uint64_t(n));
    }
    return int64_t(done);
}

void put_header(unsigned char *header, uint16_t id, uint8_t flags, uint64_t size) {
    std::memcpy(header, &id, 2);
    header[2] = flags;
    std::memcpy(header + 3, &size, 8);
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
    iovec v{const_cast<void *>(bytes), std::size_t(count)};
    return write_vectors(fd, &v, 1);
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
    if (size != 0 && !body) return -1;
    // One write: the same bytes on the wire, without a lone 11-byte segment
    // that wakes the reader before its body is there.
    unsigned char header[11];
    put_header(header, id, flags, size);
    iovec v[2] = {{header, sizeof header}, {const_cast<void *>(body), std::size_t(size)}};
    const int64_t written = write_vectors(fd, v, size ? 2 : 1);
    if (written < int64_t(sizeof header)) return -1;
    return written - int64_t(sizeof header);
}

int64_t send_messages(int fd, const OutgoingMessage *messages, std::size_t count) {
    if (count == 0) return 0;
    std::vector<unsigned char> headers(count * 11);
    std::vector<iovec> v;
    v.reserve(count * 2);
    uint64_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const OutgoingMessage &m = messages[i];
        if (m.size != 0 && !m.body && !m.pieces) return -1;
        put_header(&headers[i * 11], m.id, m.flags, m.size);
        v.push_back({&headers[i * 11], 11});
        if (m.pieces) {
            uint64_t gathered = 0;
            for (std::size_t k = 0; k < m.piece_count; ++k) {
                if (m.pieces[k].iov_len == 0) continue;
                if (!m.pieces[k].iov_base) return -1;
                v.push_back(m.pieces[k]);
                gathered += m.pieces[k].iov_len;
            }
            // A header announcing other than what follows it would leave the
            // stream out of step.
            if (gathered != m.size) return -1;
        } else if (m.size) {
            v.push_back({const_cast<void *>(m.body), std::size_t(m.size)});
        }
        total += 11 + m.size;
    }
    const int64_t written = write_vectors(fd, v.data(), v.size());
    return written == int64_t(total) ? written : -1;
}

int receive_header(int fd, uint16_t *id, uint8_t *flags, uint64_t *size) {
    unsigned char header[11];
    const int64_t r = read_all(fd, header, sizeof header);
    if (r < 0) return int(r);
    std::memcpy(id, header, 2);
    *flags = header[2];
    std::memcpy(size, header + 3, 8);
    return 0;
}

int64_t read_vectors(int fd, iovec *v, std::size_t count) {
    uint64_t done = 0;
    while (count > 0 && v->iov_len == 0) ++v, --count;
    if (count == 0) return -1;
    while (count > 0) {
        const int batch = int(count < std::size_t(IOV_MAX) ? count : std::size_t(IOV_MAX));
        errno = 0;
        const ssize_t n = ::readv(fd, v, batch);
        if (n < 0) return -1;
        if (n == 0) return -2;
        done += uint64_t(n);
        advance(v, count, uint64_t(n));
    }
    return int64_t(done);
}

int64_t receive_body(int fd, uint64_t size, void **body, void *reuse, uint64_t reuse_bytes) {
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
    const int64_t r = read_all(fd, block, size);
    *body = block;
    return r;
}

int64_t receive_message(int fd, uint16_t *id, uint8_t *flags, void **body, void *reuse, uint64_t reuse_bytes) {
    uint64_t size = 0;
    const int r = receive_header(fd, id, flags, &size);
    if (r < 0) return r;
    return receive_body(fd, size, body, reuse, reuse_bytes);
}
