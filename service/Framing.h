// Framing.h - reading and writing whole messages on a connection; shared by
// the service and the client end.
//
//   write_all, read_all           move exactly `count` bytes or fail
//   send_message, receive_message one 11-byte header and its body
//   AdviseLargePages              a hint for page-sized fresh blocks
#ifndef KV_SERVICE_FRAMING_H
#define KV_SERVICE_FRAMING_H

#include <cstddef>
#include <cstdint>

#include <sys/types.h>
#include <sys/uio.h>

// -1 for a count of 0 or a failed write; otherwise the bytes written, which
// is less than `count` only when a write wrote nothing.
int64_t write_all(int fd, const void *bytes, uint64_t count);

// -1 for a count of 0 or a failed read, -2 at the end of the stream,
// otherwise `count`.
int64_t read_all(int fd, void *bytes, uint64_t count);

// 0 for a message without a body, -1 on failure (nothing is written for a
// body announced but missing), otherwise the body bytes written. Header and
// body leave in one write.
int64_t send_message(int fd, uint16_t id, uint8_t flags, uint64_t size, const void *body);

// Several messages in one write, in order, as send_message would send them
// one after another. Returns the bytes written in all (headers included), or
// -1 on failure or when a message announces a body it lacks (then nothing is
// written). A body may instead be given in pieces, gathered in order, whose
// lengths must add up to its size.
struct OutgoingMessage {
    uint16_t id;
    uint8_t flags;
    uint64_t size;
    const void *body;
    const iovec *pieces = nullptr;
    std::size_t piece_count = 0;
};
int64_t send_messages(int fd, const OutgoingMessage *messages, std::size_t count);

// The write both take their bytes by: the C library's sendmsg. Writes come
// short only when a signal or a time-out cuts them; a test replaces it to
// cut them short at will.
struct msghdr;
extern ssize_t (*framing_sendmsg)(int fd, const msghdr *message, int flags);

// Reads a message's 11-byte header: 0, or read_all's failure.
int receive_header(int fd, uint16_t *id, uint8_t *flags, uint64_t *size);

// Fills every vector in order from the stream: their total, -1 for a failed
// read (or nothing to fill), -2 at the end of the stream. The vectors are
// advanced in place.
int64_t read_vectors(int fd, iovec *v, std::size_t count);

// Reads one message. A body is malloc'ed and stored through `body` (even
// when reading it fails, so the caller frees it). Returns the body size, 0
// for no body, -1 on failure or -2 at the end of the stream.
//
// With `reuse` given, a body of at most `reuse_bytes` bytes and more than
// half of them is read into `reuse` instead of a fresh block: the caller
// then finds `reuse` stored through `body` and owns it there. Otherwise
// `reuse` is left untouched and remains the caller's.
int64_t receive_message(int fd, uint16_t *id, uint8_t *flags, void **body, void *reuse = nullptr,
                        uint64_t reuse_bytes = 0);

// The second half of receive_message: the body of a header already read.
int64_t receive_body(int fd, uint64_t size, void **body, void *reuse = nullptr, uint64_t reuse_bytes = 0);

// Asks for a fresh, untouched block's pages to come in 2 MB at a time, so
// that filling a page-sized image takes a few faults instead of thousands.
// A hint only; blocks too small for a whole large page are left alone.
void AdviseLargePages(void *block, uint64_t bytes);

#endif
