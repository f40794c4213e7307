// The client end: starting the service, running a job, stopping it. Fake
// services are this test program itself, started with KV_FAKE_SERVICE set:
// "empty" returns an empty image, "slow" answers an image only after 1.5 s,
// "dies" ends when it is sent an image. With KV_FAKE_LOG set a fake notes
// the operation of every request it takes in that file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Framing.h"
#include "ServiceClient.h"

namespace {

std::string self_path;

bool no_children_left() {
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

std::string write_script(const std::string &name, const std::string &text) {
    std::string path = testing::TempDir() + "/" + name;
    std::ofstream(path) << text;
    ::chmod(path.c_str(), 0755);
    return path;
}

ParameterBlock block_for(uint32_t width, uint32_t lines) {
    ParameterBlock b{};
    b.bytes_per_line = width;
    b.pixels_per_line = width;
    b.lines = lines;
    b.bits_per_sample = 8;
    b.x_resolution = b.y_resolution = 300;
    std::strcpy(b.model_name, "QL-310");
    return b;
}

TEST(StartService, ProgramThatCannotRunGivesError2AndNoChild) {
    for (const char *path : {"/nonexistent/kvdip", "/etc/hostname"}) {
        int error = -1;
        EXPECT_EQ(start_service(path, nullptr, &error), nullptr);
        EXPECT_EQ(error, CLIENT_NO_CHILD) << path;
        EXPECT_TRUE(no_children_left()) << path;
    }
}

TEST(StartService, ChildThatExitsWithoutAPortGivesError2) {
    std::string quiet = write_script("quiet.sh", "#!/bin/sh\nsleep 0.2\nexit 0\n");
    int error = -1;
    EXPECT_EQ(start_service(quiet.c_str(), nullptr, &error), nullptr);
    EXPECT_EQ(error, CLIENT_NO_CHILD);
    EXPECT_TRUE(no_children_left());
}

TEST(StartService, DirectoryIsJoinedToTheProgramName) {
    std::string dir = testing::TempDir();
    write_script("negative.sh", "#!/bin/sh\necho -1\nexec sleep 30\n");
    int error = -1;
    EXPECT_EQ(start_service("negative.sh", dir.c_str(), &error), nullptr);
    EXPECT_EQ(error, CLIENT_NO_CHILD) << "a negative port is no port";
    EXPECT_TRUE(no_children_left());
}

// Counts the pauses between connection attempts and the virtual seconds.
unsigned g_pauses = 0, g_pausedSeconds = 0;
unsigned CountPause(unsigned seconds) {
    ++g_pauses;
    g_pausedSeconds += seconds;
    return 0;
}

TEST(StartService, NoAcceptWithinFiveAttemptsGivesError9) {
    // Port 1 on loopback has no listener: every connect is refused.
    std::string refusing = write_script("refusing.sh", "#!/bin/sh\necho 1\nexec sleep 60\n");
    g_pauses = g_pausedSeconds = 0;
    unsigned (*const systemPause)(unsigned) = client_pause;
    client_pause = CountPause;
    int error = -1;
    EXPECT_EQ(start_service(refusing.c_str(), nullptr, &error), nullptr);
    client_pause = systemPause;
    EXPECT_EQ(error, CLIENT_NO_CONNECTION);
    EXPECT_EQ(g_pauses, 4u) << "five attempts, one second apart";
    EXPECT_EQ(g_pausedSeconds, 4u);
    EXPECT_TRUE(no_children_left()) << "the child has been stopped";
}

TEST(RunJob, DeskewKeepsTheSizeAndReplacesTheBuffer) {
    int error = -1;
    ClientHandle *h = start_service(KVDIP_PATH, nullptr, &error);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_GT(h->service_port, 0);

    ParameterBlock b = block_for(32, 10);
    ImageGeometry g{};
    std::memcpy(&g, &b, sizeof g);
    auto *image = static_cast<uint8_t *>(std::malloc(320));
    for (int i = 0; i < 320; ++i) image[i] = uint8_t(i);
    void *buffer = image;
    run_job(h, MODE_DESKEW, &b, &g, &buffer);
    EXPECT_EQ(g.pixels_per_line, 32u);
    EXPECT_EQ(g.lines, 10u);
    EXPECT_EQ(g.bytes_per_line, 32u);
    ASSERT_NE(buffer, nullptr);
    EXPECT_NE(buffer, static_cast<void *>(image)) << "the received image took the buffer's place";
    for (int i = 0; i < 320; ++i) ASSERT_EQ(static_cast<uint8_t *>(buffer)[i], uint8_t(i));
    std::free(buffer);

    // The session was closed: a second job on the same connection gets id 0 again
    // and works the same.
    void *again = std::malloc(320);
    std::memset(again, 7, 320);
    run_job(h, MODE_LOCATE, &b, &g, &again);
    EXPECT_EQ(static_cast<uint8_t *>(again)[319], 7);
    std::free(again);
    EXPECT_EQ(close_service(h), nullptr);
    EXPECT_TRUE(no_children_left());
}

TEST(RunJob, EmptyImageFromTheServiceKeepsTheCallersImage) {
    ::setenv("KV_FAKE_SERVICE", "empty", 1);
    int error = -1;
    ClientHandle *h = start_service(self_path.c_str(), nullptr, &error);
    ::unsetenv("KV_FAKE_SERVICE");
    ASSERT_NE(h, nullptr) << error;

    ParameterBlock b = block_for(8, 4);
    ImageGeometry g{};
    std::memcpy(&g, &b, sizeof g);
    void *image = std::malloc(32);
    void *original = image;
    std::memset(image, 0x5A, 32);
    run_job(h, MODE_LOCATE, &b, &g, &image);
    EXPECT_EQ(image, original);
    EXPECT_EQ(static_cast<uint8_t *>(image)[31], 0x5A);
    EXPECT_EQ(g.lines, 4u);
    EXPECT_EQ(g.bytes_per_line, 8u);
    std::free(image);
    EXPECT_EQ(close_service(h), nullptr);
    EXPECT_TRUE(no_children_left());
}

// A job whose reply does not come in time loses the handle: the replies
// still owed arrive later and must not be read as the next job's.
TEST(RunJob, AfterATimeOutLaterJobsFailAtOnceWithoutTouchingTheStream) {
    const std::string log = testing::TempDir() + "/slow.log";
    std::remove(log.c_str());
    ::setenv("KV_FAKE_SERVICE", "slow", 1);
    ::setenv("KV_FAKE_LOG", log.c_str(), 1);
    int error = -1;
    ClientHandle *h = start_service(self_path.c_str(), nullptr, &error);
    ::unsetenv("KV_FAKE_SERVICE");
    ::unsetenv("KV_FAKE_LOG");
    ASSERT_NE(h, nullptr) << error;
    timeval short_wait{0, 500000};  // the client end's 30 s, shortened for the test
    ASSERT_EQ(::setsockopt(h->socket, SOL_SOCKET, SO_RCVTIMEO, &short_wait, sizeof short_wait), 0);

    ParameterBlock b = block_for(8, 4);
    ImageGeometry g{};
    std::memcpy(&g, &b, sizeof g);
    void *image = std::malloc(32);
    void *original = image;
    std::memset(image, 0x5A, 32);
    run_job(h, MODE_DESKEW, &b, &g, &image);
    EXPECT_EQ(image, original);
    EXPECT_EQ(g.lines, 4u);
    EXPECT_TRUE(h->lost);

    // The late replies of the first job come while the second one runs.
    auto start = std::chrono::steady_clock::now();
    run_job(h, MODE_DESKEW, &b, &g, &image);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(waited, 0.25) << "a lost handle fails at once";
    EXPECT_EQ(image, original);
    EXPECT_EQ(static_cast<uint8_t *>(image)[31], 0x5A);
    EXPECT_EQ(g.lines, 4u);
    EXPECT_EQ(g.bytes_per_line, 8u);
    std::free(image);

    ::usleep(1500000);  // the fake has answered by now
    std::ifstream in(log);
    std::string taken((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(taken, "1\n3\n4\n") << "the first job's open, block and image, and nothing after";
    EXPECT_EQ(close_service(h), nullptr);
    EXPECT_TRUE(no_children_left()) << "the child has been stopped";
}

TEST(RunJob, ServiceThatEndsWithThePageLosesTheHandle) {
    ::setenv("KV_FAKE_SERVICE", "dies", 1);
    int error = -1;
    ClientHandle *h = start_service(self_path.c_str(), nullptr, &error);
    ::unsetenv("KV_FAKE_SERVICE");
    ASSERT_NE(h, nullptr) << error;
    ParameterBlock b = block_for(8, 4);
    ImageGeometry g{};
    std::memcpy(&g, &b, sizeof g);
    void *image = std::malloc(32);
    void *original = image;
    std::memset(image, 0x5A, 32);
    run_job(h, MODE_LOCATE, &b, &g, &image);
    EXPECT_EQ(image, original);
    EXPECT_EQ(static_cast<uint8_t *>(image)[0], 0x5A);
    EXPECT_TRUE(h->lost);
    run_job(h, MODE_LOCATE, &b, &g, &image);
    EXPECT_EQ(image, original);
    std::free(image);
    EXPECT_EQ(close_service(h), nullptr);
    EXPECT_TRUE(no_children_left());
}

ClientHandle *start_fake(const char *kind) {
    ::setenv("KV_FAKE_SERVICE", kind, 1);
    int error = -1;
    ClientHandle *h = start_service(self_path.c_str(), nullptr, &error);
    ::unsetenv("KV_FAKE_SERVICE");
    return h;
}

// A page of `lines` rows of 64 KiB, each byte from its offset and `seed`.
void *page_of(uint32_t lines, uint8_t seed) {
    const uint64_t bytes = uint64_t(lines) << 16;
    auto *page = static_cast<uint8_t *>(std::malloc(bytes));
    for (uint64_t i = 0; i < bytes; ++i) page[i] = uint8_t(i * 7 + (i >> 16) + seed);
    return page;
}

bool is_echo_of(const void *reply, uint32_t lines, uint8_t seed) {
    const uint64_t bytes = uint64_t(lines) << 16;
    const auto *r = static_cast<const uint8_t *>(reply);
    for (uint64_t i = 0; i < bytes; ++i)
        if (r[i] != uint8_t((i * 7 + (i >> 16) + seed) ^ 0x55)) return false;
    return true;
}

// Page-sized replies land in the block of the page sent before, when they
// fill more than half of it; every reply is whole whichever block it took.
TEST(RunJob, PageSizedRepliesReuseThePreviousPagesBlock) {
    ClientHandle *h = start_fake("echo");
    ASSERT_NE(h, nullptr);
    struct Case {
        uint32_t lines;      // of 64 KiB: 128 lines are 8 MiB
        bool reuses_before;  // the reply lands in the block sent by the job before
    };
    const Case cases[] = {
        {128, false},  // nothing kept yet
        {128, true},
        {192, false},  // larger than the kept block
        {112, true},   // smaller, but more than half of it
        {32, false},   // not more than half; and too small to be kept itself
        {96, true},    // the 112-line block is still kept
    };
    void *kept = nullptr;
    uint8_t seed = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        ParameterBlock b = block_for(65536, c.lines);
        ImageGeometry g{};
        std::memcpy(&g, &b, sizeof g);
        void *image = page_of(c.lines, seed);
        void *sent = image;
        run_job(h, MODE_DESKEW, &b, &g, &image);
        ASSERT_FALSE(h->lost);
        ASSERT_NE(image, sent) << "the reply took the page's place";
        EXPECT_EQ(g.lines, c.lines);
        EXPECT_EQ(image == kept, c.reuses_before);
        EXPECT_TRUE(is_echo_of(image, c.lines, seed));
        std::free(image);
        // The page just sent is the handle's now; a small one is not kept.
        if (c.lines >= 64) kept = sent;
        ++seed;
    }
    EXPECT_EQ(close_service(h), nullptr);
    EXPECT_TRUE(no_children_left());
}

// A reply cut short while it fills the kept block: the caller's page stays,
// and the kept block goes with the lost connection (a leak check sees it).
TEST(RunJob, ReplyCutShortInTheKeptBlockKeepsTheCallersPage) {
    ClientHandle *h = start_fake("cut");
    ASSERT_NE(h, nullptr);
    ParameterBlock b = block_for(65536, 128);
    ImageGeometry g{};
    std::memcpy(&g, &b, sizeof g);
    void *image = page_of(128, 3);
    run_job(h, MODE_DESKEW, &b, &g, &image);
    ASSERT_FALSE(h->lost);
    ASSERT_NE(h->spare, nullptr) << "the first page's block is kept";
    std::free(image);

    image = page_of(128, 4);
    void *original = image;
    run_job(h, MODE_DESKEW, &b, &g, &image);
    EXPECT_TRUE(h->lost);
    EXPECT_EQ(image, original);
    EXPECT_EQ(g.lines, 128u);
    auto *page = static_cast<const uint8_t *>(image);
    EXPECT_EQ(page[0], uint8_t(4));
    EXPECT_EQ(page[(128u << 16) - 1], uint8_t(((128u << 16) - 1) * 7 + 127 + 4));
    EXPECT_EQ(h->spare, nullptr);
    std::free(image);
    EXPECT_EQ(close_service(h), nullptr);
    EXPECT_TRUE(no_children_left());
}

TEST(CloseService, NullHandle) { EXPECT_EQ(close_service(nullptr), nullptr); }

// A service that accepts every request and answers images by its kind:
// "empty" with a block whose geometry is empty and no image rows, "slow"
// with a 2 x 4 image after 1.5 s, "dies" by ending the process, "echo" with
// the block and the image it was sent, every byte xor 0x55, "cut" as "echo"
// for its first image and with half of the second before it ends.
int fake_service(const std::string &kind) {
    int listening = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::getsockname(listening, reinterpret_cast<sockaddr *>(&address), &length) != 0 || ::listen(listening, 1) != 0)
        return 1;
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    const char *log_path = std::getenv("KV_FAKE_LOG");
    FILE *log = log_path ? std::fopen(log_path, "w") : nullptr;
    ParameterBlock kept{};
    int images = 0;
    for (;;) {
        int c = ::accept(listening, nullptr, nullptr);
        if (c < 0) return 1;
        for (;;) {
            uint16_t id;
            uint8_t flags;
            void *body = nullptr;
            int64_t r = receive_message(c, &id, &flags, &body);
            if (r < 0) {
                std::free(body);
                break;
            }
            if (log) {
                std::fprintf(log, "%d\n", flags & 0x0F);
                std::fflush(log);
            }
            // A reply that cannot be sent ends the connection.
            bool sent;
            if ((flags & 0x0F) == OP_PARAMETERS && r == int64_t(sizeof kept)) std::memcpy(&kept, body, sizeof kept);
            if ((flags & 0x0F) == OP_IMAGE && (kind == "echo" || kind == "cut")) {
                auto *bytes = static_cast<uint8_t *>(body);
                for (int64_t i = 0; i < r; ++i) bytes[i] ^= 0x55;
                sent = send_message(c, id, 0, sizeof kept, &kept) >= 0;
                if (kind == "cut" && ++images == 2) {
                    const uint64_t size = uint64_t(r);
                    unsigned char header[11] = {};
                    std::memcpy(header, &id, 2);
                    std::memcpy(header + 3, &size, 8);
                    write_all(c, header, sizeof header);
                    write_all(c, bytes, size / 2);
                    ::_exit(0);
                }
                sent = sent && send_message(c, id, 0, uint64_t(r), body) >= 0;
            } else if ((flags & 0x0F) == OP_IMAGE) {
                if (kind == "dies") ::_exit(0);
                ParameterBlock b{};
                std::vector<uint8_t> rows;
                if (kind == "slow") {
                    ::usleep(1500000);
                    b.bytes_per_line = 4;
                    b.pixels_per_line = 4;
                    b.lines = 2;
                    rows.assign(8, 0xEE);
                }
                sent = send_message(c, id, 0, sizeof b, &b) >= 0 && send_message(c, id, 0, rows.size(), rows.data()) >= 0;
            } else {
                sent = send_message(c, id, 0, 0, nullptr) >= 0;
            }
            std::free(body);
            if (!sent) break;
        }
        ::close(c);
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (const char *fake = std::getenv("KV_FAKE_SERVICE")) return fake_service(fake);
    char path[4096];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) self_path.assign(path, std::size_t(n));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
