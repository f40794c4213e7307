#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Framing.h"

namespace {

struct Pair {
    int a = -1, b = -1;
    Pair() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) a = fds[0], b = fds[1];
    }
    ~Pair() {
        if (a >= 0) ::close(a);
        if (b >= 0) ::close(b);
    }
    void close_a() { ::close(a), a = -1; }
};

TEST(Framing, HeaderIsElevenBytesWithoutGaps) {
    Pair p;
    const char body[] = "hello";
    ASSERT_EQ(send_message(p.a, 0x1234, 0x24, 5, body), 5);
    uint8_t wire[16] = {};
    ASSERT_EQ(read_all(p.b, wire, 16), 16);
    const uint8_t expected[16] = {0x34, 0x12, 0x24, 5, 0, 0, 0, 0, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(std::memcmp(wire, expected, 16), 0);
}

// The next message on `fd` is `m`: its id, flags and body.
void expect_next(int fd, const OutgoingMessage &m) {
    uint16_t id = 0;
    uint8_t flags = 0xFF;
    void *body = nullptr;
    const int64_t r = receive_message(fd, &id, &flags, &body);
    EXPECT_EQ(r, int64_t(m.size)) << m.id;
    EXPECT_EQ(id, m.id);
    EXPECT_EQ(flags, m.flags);
    if (r == int64_t(m.size) && m.size) {
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(std::memcmp(body, m.body, m.size), 0) << m.id;
    }
    std::free(body);
}

// Messages written together arrive as the same messages written one by
// one: large bodies go out over many short writes, which must resume inside
// a body, between a header and its body, and across empty bodies.
TEST(Framing, MessagesWrittenTogetherArriveWhole) {
    Pair p;
    std::vector<uint8_t> first(3 << 20), second(5 << 20 | 3);
    for (std::size_t i = 0; i < first.size(); ++i) first[i] = uint8_t(i * 7);
    for (std::size_t i = 0; i < second.size(); ++i) second[i] = uint8_t(i * 13 + 1);
    const char small[] = "parameters";
    const OutgoingMessage messages[] = {
        {1, 0, 0, nullptr}, {2, 0x11, sizeof small, small}, {3, 0, first.size(), first.data()},
        {4, 1, 0, nullptr}, {5, 0, second.size(), second.data()},
    };
    pid_t child = ::fork();
    if (child == 0) {
        const uint64_t total = 5 * 11 + sizeof small + first.size() + second.size();
        ::_exit(send_messages(p.a, messages, 5) == int64_t(total) ? 0 : 1);
    }
    for (const OutgoingMessage &m : messages) expect_next(p.b, m);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer counted every byte";
}

// Writes cut short anywhere (inside a header, inside a body, at the end of
// a piece) go on from where they stopped.
ssize_t g_cut = 0;
ssize_t cut_short(int fd, const msghdr *message, int flags) {
    msghdr shorter = *message;
    std::vector<iovec> pieces;
    ssize_t room = g_cut;
    for (std::size_t i = 0; i < message->msg_iovlen && room > 0; ++i) {
        iovec v = message->msg_iov[i];
        if (ssize_t(v.iov_len) > room) v.iov_len = std::size_t(room);
        room -= ssize_t(v.iov_len);
        pieces.push_back(v);
    }
    shorter.msg_iov = pieces.data();
    shorter.msg_iovlen = pieces.size();
    return ::sendmsg(fd, &shorter, flags);
}

TEST(Framing, ShortWritesResumeWhereTheyStopped) {
    std::vector<uint8_t> body(40000);
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(i * 31 + 5);
    const char small[] = "abc";
    const OutgoingMessage messages[] = {{9, 1, sizeof small, small}, {10, 0, 0, nullptr}, {11, 2, body.size(), body.data()}};
    for (ssize_t cut : {1, 5, 11, 13, 4093, 65536}) {
        SCOPED_TRACE(cut);
        Pair p;
        pid_t child = ::fork();
        if (child == 0) {
            g_cut = cut;
            framing_sendmsg = cut_short;
            const bool whole = send_messages(p.a, messages, 3) == int64_t(3 * 11 + sizeof small + body.size()) &&
                               send_message(p.a, 12, 0, body.size(), body.data()) == int64_t(body.size());
            ::_exit(whole ? 0 : 1);
        }
        for (const OutgoingMessage &m :
             {messages[0], messages[1], messages[2], OutgoingMessage{12, 0, body.size(), body.data()}})
            expect_next(p.b, m);
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

// A body given in pieces, more of them than one write takes (the lines of
// a page), arrives as the same bytes in one piece would, also when the
// writes come short; pieces that do not add up to the size announced, or
// that lack their bytes, write nothing.
TEST(Framing, BodiesInPiecesArriveWholeAndMismatchedPiecesWriteNothing) {
    std::vector<uint8_t> bytes(3000 * 7);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 29 + 3);
    // Lines of 7 bytes taken bottom first, with empty pieces between them.
    std::vector<iovec> pieces;
    std::vector<uint8_t> expected;
    for (std::size_t line = 3000; line-- > 0;) {
        pieces.push_back({&bytes[line * 7], 7});
        expected.insert(expected.end(), &bytes[line * 7], &bytes[line * 7] + 7);
        if (line % 100 == 0) pieces.push_back({nullptr, 0});
    }
    for (ssize_t cut : {0, 5, 4093}) {
        SCOPED_TRACE(cut);
        Pair p;
        pid_t child = ::fork();
        if (child == 0) {
            if (cut) {
                g_cut = cut;
                framing_sendmsg = cut_short;
            }
            const OutgoingMessage m[] = {{7, 0, 3, "abc"}, {8, 0, expected.size(), nullptr, pieces.data(), pieces.size()}};
            ::_exit(send_messages(p.a, m, 2) == int64_t(2 * 11 + 3 + expected.size()) ? 0 : 1);
        }
        expect_next(p.b, {7, 0, 3, "abc"});
        expect_next(p.b, {8, 0, expected.size(), expected.data()});
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const iovec two[] = {{bytes.data(), 5}, {bytes.data() + 5, 6}};
    const iovec lacking[] = {{bytes.data(), 5}, {nullptr, 6}};
    const OutgoingMessage refused[] = {
        {1, 0, 12, nullptr, two, 2},      // one byte more announced
        {2, 0, 10, nullptr, two, 2},      // one byte fewer
        {3, 0, 11, nullptr, lacking, 2},  // a piece without its bytes
    };
    Pair p;
    for (const OutgoingMessage &m : refused) {
        const OutgoingMessage pair[] = {{0, 0, 0, nullptr}, m};
        EXPECT_EQ(send_messages(p.a, pair, 2), -1) << m.id;
    }
    ASSERT_EQ(send_message(p.a, 4, 0, 0, nullptr), 0);
    uint16_t id = 0;
    uint8_t flags = 0;
    void *body = nullptr;
    EXPECT_EQ(receive_message(p.b, &id, &flags, &body), 0);
    EXPECT_EQ(id, 4) << "nothing of the refused messages reached the wire";
}

// A body read into vectors (a page's lines, in the order they arrive) fills
// them in order across reads of any length, passing over empty ones; the
// end of the stream inside them is told apart from the bytes read.
TEST(Framing, VectorsFillInOrderAcrossReadsAndSeeTheStreamEnd) {
    std::vector<uint8_t> bytes(2000 * 5 + 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 17 + 9);
    for (std::size_t chunk : {std::size_t(1), std::size_t(4), std::size_t(999), bytes.size()}) {
        SCOPED_TRACE(chunk);
        Pair p;
        std::vector<uint8_t> landed(bytes.size(), 0);
        std::vector<iovec> into;
        // Lines of 5 filled bottom first, then 3 bytes at the top.
        for (std::size_t line = 2000; line-- > 0;) {
            into.push_back({&landed[3 + line * 5], 5});
            if (line % 300 == 0) into.push_back({nullptr, 0});
        }
        into.push_back({landed.data(), 3});
        std::vector<uint8_t> expected(bytes.size());
        for (std::size_t line = 0; line < 2000; ++line)
            std::memcpy(&expected[3 + line * 5], &bytes[(1999 - line) * 5], 5);
        std::memcpy(expected.data(), &bytes[2000 * 5], 3);
        pid_t child = ::fork();
        if (child == 0) {
            bool whole = true;
            for (std::size_t at = 0; at < bytes.size() && whole; at += chunk) {
                const std::size_t n = std::min(chunk, bytes.size() - at);
                whole = write_all(p.a, &bytes[at], n) == int64_t(n);
                if (chunk < 10 && at % 2000 == 0) ::usleep(100);
            }
            ::_exit(whole ? 0 : 1);
        }
        // The stream ends with the child: a read that loses its place fails
        // at the end instead of waiting.
        p.close_a();
        EXPECT_EQ(read_vectors(p.b, into.data(), into.size()), int64_t(bytes.size()));
        EXPECT_TRUE(landed == expected);
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    Pair p;
    std::vector<uint8_t> landed(20);
    iovec into[] = {{landed.data(), 10}, {landed.data() + 10, 10}};
    ASSERT_EQ(write_all(p.a, bytes.data(), 15), 15);
    p.close_a();
    EXPECT_EQ(read_vectors(p.b, into, 2), -2);
    EXPECT_EQ(std::memcmp(landed.data(), bytes.data(), 15), 0) << "what came before the end is kept";
    iovec empty{nullptr, 0};
    EXPECT_EQ(read_vectors(p.b, &empty, 1), -1) << "nothing to fill";
}

// A message announcing a body it lacks writes nothing, alone or among others.
TEST(Framing, AMissingBodyWritesNothing) {
    Pair p;
    const OutgoingMessage messages[] = {{1, 0, 0, nullptr}, {2, 0, 4, nullptr}};
    EXPECT_EQ(send_messages(p.a, messages, 2), -1);
    EXPECT_EQ(send_message(p.a, 3, 0, 4, nullptr), -1);
    ASSERT_EQ(send_message(p.a, 4, 0, 0, nullptr), 0);
    uint16_t id = 0;
    uint8_t flags = 0;
    void *body = nullptr;
    EXPECT_EQ(receive_message(p.b, &id, &flags, &body), 0);
    EXPECT_EQ(id, 4) << "the first message on the wire is the one sent whole";
}

TEST(Framing, RoundTripWithAndWithoutBody) {
    Pair p;
    std::vector<uint8_t> big(1 << 20);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
    // The writer would block on a full socket buffer; write from a child.
    pid_t child = ::fork();
    if (child == 0) {
        send_message(p.a, 7, 3, 0, nullptr);
        send_message(p.a, 8, 4, big.size(), big.data());
        ::_exit(0);
    }
    uint16_t id = 0;
    uint8_t flags = 0;
    void *body = nullptr;
    EXPECT_EQ(receive_message(p.b, &id, &flags, &body), 0);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(flags, 3);
    EXPECT_EQ(body, nullptr);
    EXPECT_EQ(receive_message(p.b, &id, &flags, &body), int64_t(big.size()));
    EXPECT_EQ(id, 8);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::memcmp(body, big.data(), big.size()), 0);
    std::free(body);
    ::waitpid(child, nullptr, 0);
}

TEST(Framing, ZeroCountsAndMissingBodies) {
    Pair p;
    uint8_t byte = 0;
    EXPECT_EQ(write_all(p.a, &byte, 0), -1);
    EXPECT_EQ(read_all(p.b, &byte, 0), -1);
    EXPECT_EQ(send_message(p.a, 1, 1, 4, nullptr), -1) << "a body is announced but missing";
}

TEST(Framing, EndOfStreamInsideABodyKeepsThePartialBlock) {
    Pair p;
    uint8_t header[11] = {1, 0, 4, 10, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(write_all(p.a, header, 11), 11);
    ASSERT_EQ(write_all(p.a, "abc", 3), 3);
    p.close_a();
    uint16_t id;
    uint8_t flags;
    void *body = nullptr;
    EXPECT_EQ(receive_message(p.b, &id, &flags, &body), -2);
    EXPECT_NE(body, nullptr) << "stored so that the caller frees it";
    std::free(body);
}

TEST(Framing, EndOfStreamInsideTheHeader) {
    Pair p;
    ASSERT_EQ(write_all(p.a, "\x01\x00\x04", 3), 3);
    p.close_a();
    uint16_t id;
    uint8_t flags;
    void *body = nullptr;
    EXPECT_EQ(receive_message(p.b, &id, &flags, &body), -2);
    EXPECT_EQ(body, nullptr);
}

TEST(Framing, WritingToAClosedPeerFailsWithoutKillingTheWriter) {
    Pair p;
    ::close(p.b);
    p.b = -1;
    std::vector<uint8_t> data(1 << 16, 1);
    EXPECT_EQ(write_all(p.a, data.data(), data.size()), -1);
}

}  // namespace
