#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/socket.h>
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
