// The service protocol against a real kvdip process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Protocol.h"
#include "RawClient.h"

namespace {

// Describes an 8-bit page with one byte per pixel and no padding, so a matching body holds width *
// lines bytes. The value starts zeroed, which leaves the rest of the model name after its
// terminator at zero; tests compare the block byte by byte.
ParameterBlock grey_block(uint32_t width, uint32_t lines) {
    ParameterBlock b{};
    b.colour = 0;
    // A pattern other than zero, so a service that cleared or rebuilt this field instead of
    // returning it would fail the comparison of the echoed block.
    b.reserved = 0xA5A5A5A5;
    b.bytes_per_line = width;
    b.pixels_per_line = width;
    b.lines = lines;
    b.bits_per_sample = 8;
    b.x_resolution = b.y_resolution = 200;
    b.gamma_key = 3;
    std::strcpy(b.model_name, "QL-310");
    return b;
}

class Protocol : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test talks to a service that
    // never reported a port.
    void SetUp() override { ASSERT_GT(service.port(), 0); }

    // The low four bits of the flags byte select the operation and the high four the mode: 0x21 is
    // operation 1 in mode 32. The model name goes out as six bytes without its terminator. EXPECT
    // is used because ASSERT cannot return from a function that yields a value.
    uint16_t open(RawClient &c, uint8_t flags = 0x21) {
        Reply r;
        EXPECT_TRUE(c.send_request(0, flags, "QL-310", 6));
        EXPECT_TRUE(c.read_reply(r));
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.body.empty());
        return r.id;
    }
    // Reads exactly one reply. An accepted image request is answered by two, so tests that send
    // one read both themselves; using this helper there would leave the second reply to be taken
    // for the answer to the next request.
    Reply request(RawClient &c, uint16_t id, uint8_t flags, const void *body = nullptr, uint64_t size = 0) {
        Reply r;
        EXPECT_TRUE(c.send_request(id, flags, body, size));
        EXPECT_TRUE(c.read_reply(r));
        return r;
    }

    // GoogleTest builds a new fixture for each test, so each starts with its own service and ids
    // counting from 0 again.
    RunningService service;
};

TEST_F(Protocol, SessionIdsTakeTheLowestFreeSlot) {
    RawClient c(service.port());
    ASSERT_TRUE(c.connected());
    EXPECT_EQ(open(c, 0x20), 0);  // operation 0 opens too
    EXPECT_EQ(open(c), 1);
    EXPECT_EQ(open(c), 2);
    Reply closed = request(c, 1, 0x22);
    EXPECT_EQ(closed.status, 0);
    EXPECT_EQ(closed.id, 1);
    // With 0 and 2 still open, the freed 1 is handed out before 3; only when 0, 1 and 2 are all
    // taken does the next open get 3.
    EXPECT_EQ(open(c), 1);
    EXPECT_EQ(open(c), 3);
}

TEST_F(Protocol, DoubleCloseAndUnknownIdsFail) {
    RawClient c(service.port());
    uint16_t id = open(c);
    EXPECT_EQ(request(c, id, 0x22).status, 0);
    Reply again = request(c, id, 0x22);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.id, id);
    EXPECT_TRUE(again.body.empty());
    // Neither id was opened here: 5 lies a little past the one slot used, 65535 is the largest the
    // 16-bit field can carry. The refusal still has to name the id that was asked for.
    for (uint16_t unknown : {uint16_t(5), uint16_t(65535)}) {
        ParameterBlock b = grey_block(4, 4);
        Reply r = request(c, unknown, 0x23, &b, sizeof b);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.id, unknown);
    }
}

TEST_F(Protocol, ParameterBlockThenImageGiveTheReplyShapes) {
    RawClient c(service.port());
    uint16_t id = open(c);
    ParameterBlock b = grey_block(16, 8);
    Reply p = request(c, id, 0x13, &b, sizeof b);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.id, id);
    EXPECT_TRUE(p.body.empty());

    std::vector<uint8_t> image(16 * 8);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i);
    // Sent without the request helper because two replies follow, first the stored block and then
    // the pixel rows, and they must be read in that order.
    ASSERT_TRUE(c.send_request(id, 0x14, image.data(), image.size()));
    Reply block, rows;
    ASSERT_TRUE(c.read_reply(block));
    ASSERT_TRUE(c.read_reply(rows));
    EXPECT_EQ(block.status, 0);
    EXPECT_EQ(block.id, id);
    ASSERT_EQ(block.body.size(), 60u);
    EXPECT_EQ(std::memcmp(block.body.data(), &b, 60), 0) << "reserved field and model name come back as sent";
    EXPECT_EQ(rows.status, 0);
    EXPECT_EQ(rows.body, image);
}

TEST_F(Protocol, RefusedRequestsChangeNothing) {
    RawClient c(service.port());
    uint16_t id = open(c);
    ParameterBlock b = grey_block(4, 2);
    request(c, id, 0x13, &b, sizeof b);  // saved mode 16

    struct Case {
        uint8_t flags;
        // The first three fail on the operation number in the low four bits. The last is a valid
        // image operation, but its high bits say mode 32 while the session's saved mode is 16.
        const char *what;
    } refused[] = {{0x17, "operation 7"}, {0x1F, "operation 15"}, {0x25, "operation 5"}, {0x24, "image of mode 32 after a mode-16 block"}};
    for (const Case &r : refused) {
        // The body would pass as a 99 by 99 block. Had a refused request stored it, the block
        // echoed further down would differ from the 4 by 2 one.
        ParameterBlock other = grey_block(99, 99);
        Reply reply = request(c, id, r.flags, &other, sizeof other);
        EXPECT_EQ(reply.status, 1) << r.what;
        EXPECT_TRUE(reply.body.empty()) << r.what;
    }
    // The block and mode are those of the last accepted parameter request.
    uint8_t rows[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // This also shows that each refusal sent a single reply: a surplus one would be read here in
    // place of the block.
    ASSERT_TRUE(c.send_request(id, 0x14, rows, sizeof rows));
    Reply block, image;
    ASSERT_TRUE(c.read_reply(block));
    ASSERT_TRUE(c.read_reply(image));
    ASSERT_EQ(block.body.size(), 60u);
    EXPECT_EQ(std::memcmp(block.body.data(), &b, 60), 0);
    // Four by two pixels are too small to straighten: they come back as sent.
    EXPECT_EQ(image.body, std::vector<uint8_t>(rows, rows + sizeof rows));
}

TEST_F(Protocol, ANewSessionsBlockIsZero) {
    RawClient c(service.port());
    uint16_t id = open(c);
    uint8_t rows[4] = {9, 9, 9, 9};
    // Accepted without a parameter request before it, because the mode bits of 0x04 match the zero
    // mode a new session starts with. Both replies still come, the second with an empty body.
    ASSERT_TRUE(c.send_request(id, 0x04, rows, sizeof rows));  // saved mode 0
    Reply block, image;
    ASSERT_TRUE(c.read_reply(block));
    ASSERT_TRUE(c.read_reply(image));
    ASSERT_EQ(block.body.size(), 60u);
    EXPECT_EQ(block.body, std::vector<uint8_t>(60, 0));
    EXPECT_TRUE(image.body.empty()) << "a zero block describes no image";
}

TEST_F(Protocol, LongParameterBodyKeepsOnlyTheBlock) {
    RawClient c(service.port());
    uint16_t id = open(c);
    // The filler after the block is 0xEE, so surplus bytes that found their way into the session
    // or the reply would show up as something other than zeros.
    std::vector<uint8_t> body(100, 0xEE);
    ParameterBlock b = grey_block(3, 1);
    std::memcpy(body.data(), &b, sizeof b);
    EXPECT_EQ(request(c, id, 0x13, body.data(), body.size()).status, 0);
    ASSERT_TRUE(c.send_request(id, 0x14, "abc", 3));
    Reply block, image;
    ASSERT_TRUE(c.read_reply(block));
    ASSERT_TRUE(c.read_reply(image));
    ASSERT_EQ(block.body.size(), 60u);
    EXPECT_EQ(std::memcmp(block.body.data(), &b, 60), 0);
    EXPECT_EQ(image.body, std::vector<uint8_t>({'a', 'b', 'c'}));
}

TEST_F(Protocol, RepliesNeverAnnounceMoreThanTheBodyHolds) {
    struct Case {
        uint32_t bytes_per_line, lines;
        // The first case claims 10000 bytes and sends 50. The others have products beyond 32 bits:
        // 0x10000 * 0x10000 is 2^32 and 4 * 0x80000000 is 2^33, both 0 when cut to 32 bits, so a
        // size computed that narrowly would slip past a check against the body.
        uint32_t body;
    } cases[] = {{100, 100, 50}, {0xFFFFFFFFu, 0xFFFFFFFFu, 10}, {0x10000u, 0x10000u, 7}, {4, 0x80000000u, 16}};
    RawClient c(service.port());
    for (const Case &k : cases) {
        uint16_t id = open(c);
        ParameterBlock b = grey_block(1, 1);
        b.bytes_per_line = k.bytes_per_line;
        b.lines = k.lines;
        request(c, id, 0x13, &b, sizeof b);
        std::vector<uint8_t> rows(k.body, 0x42);
        ASSERT_TRUE(c.send_request(id, 0x14, rows.data(), rows.size()));
        Reply block, image;
        ASSERT_TRUE(c.read_reply(block));
        ASSERT_TRUE(c.read_reply(image)) << k.bytes_per_line << "x" << k.lines;
        EXPECT_EQ(block.body.size(), 60u);
        EXPECT_LE(image.body.size(), rows.size());
        // Closing shows that the service still answers after the impossible size, and frees the
        // slot for the next case.
        EXPECT_EQ(request(c, id, 0x12).status, 0);
    }
}

TEST_F(Protocol, StreamEndingInsideABodyEndsOnlyThatConnection) {
    {
        RawClient c(service.port());
        // Announces 1000 bytes of which only 7 follow. The request is an open, so if it were
        // carried out on the partial body it would take slot 0 and the later open would get 1.
        ASSERT_TRUE(c.send_header(0, 0x21, 1000));
        ASSERT_TRUE(c.send_raw("partial", 7));
    }
    {
        RawClient silent(service.port());  // connects, sends nothing, closes
    }
    RawClient next(service.port());
    EXPECT_EQ(open(next), 0) << "nothing was opened by the broken request";
}

// A mode 16 grey page is read straight into its session's bitmap: a stream
// ending inside it ends that connection alone, and the session, its block
// unchanged, takes the whole page on the next one.
TEST_F(Protocol, StreamEndingInsideAPagesLinesLeavesTheSessionAsItWas) {
    const ParameterBlock b = grey_block(64, 40);
    std::vector<uint8_t> rows(64 * 40);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i * 11);
    uint16_t id;
    {
        RawClient first(service.port());
        id = open(first, 0x11);
        EXPECT_EQ(request(first, id, 0x13, &b, sizeof b).status, 0);
        ASSERT_TRUE(first.send_header(id, 0x14, rows.size()));
        // Half of 2560 bytes plus one is 1281: twenty full lines of 64 and a single byte of the
        // next, so the stream breaks off within a line and not at its end.
        ASSERT_TRUE(first.send_raw(rows.data(), rows.size() / 2 + 1));
    }
    RawClient second(service.port());
    ASSERT_TRUE(second.send_request(id, 0x14, rows.data(), rows.size()));
    Reply block, image;
    ASSERT_TRUE(second.read_reply(block));
    ASSERT_TRUE(second.read_reply(image));
    ASSERT_EQ(block.body.size(), 60u);
    EXPECT_EQ(std::memcmp(block.body.data(), &b, 60), 0);
    // Only the size is checked, so the test makes no demand on the pixel values of the returned
    // page.
    EXPECT_EQ(image.body.size(), rows.size());
    EXPECT_EQ(request(second, id, 0x12).status, 0);
}

// A session belongs to the service and is found by its id alone: the second connection sends an
// image without opening or sending a block, and gets the four bytes that the 2 by 2 block
// describes.
TEST_F(Protocol, SessionsOutliveTheirConnection) {
    uint16_t id;
    {
        RawClient first(service.port());
        id = open(first);
        ParameterBlock b = grey_block(2, 2);
        request(first, id, 0x13, &b, sizeof b);
    }
    RawClient second(service.port());
    ASSERT_TRUE(second.send_request(id, 0x14, "wxyz", 4));
    Reply block, image;
    ASSERT_TRUE(second.read_reply(block));
    ASSERT_TRUE(second.read_reply(image));
    EXPECT_EQ(image.body.size(), 4u);
    EXPECT_EQ(request(second, id, 0x12).status, 0);
}

// Start kvdip by hand, to see its standard output and to close its standard
// input first.
struct Child {
    // Stays at -1 when the pipe or the fork fails. The destructor tests for a positive value
    // because kill with -1 would signal every process this user may signal.
    pid_t pid = -1;
    int out = -1;
    explicit Child(bool close_stdin) {
        int p[2];
        if (::pipe(p) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(p[1], 1);
            ::close(p[0]);
            ::close(p[1]);
            // With descriptor 0 free, the first file or socket that kvdip opens is given that
            // number, so code that takes 0 for "no descriptor" would break.
            if (close_stdin) ::close(0);
            ::execl(KVDIP_PATH, KVDIP_PATH, static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(p[1]);
        // Only the read end is kept. As the parent's copy of the write end is closed, reading
        // reports end of file once kvdip has ended.
        out = p[0];
    }
    // Sends the signal before waiting, since the wait blocks until kvdip has ended; the wait also
    // reaps it, so no zombie stays behind.
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0) ::close(out);
    }
    // Waits up to timeout_ms for the first bytes and then collects until a pause. An empty result
    // means that nothing was written in that time or that the pipe was at its end.
    std::string read_available(int timeout_ms) {
        std::string text;
        pollfd fd{out, POLLIN, 0};
        while (::poll(&fd, 1, timeout_ms) > 0) {
            char buffer[64];
            ssize_t n = ::read(out, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, std::size_t(n));
            // Once output has begun, 200 ms of silence ends it: a line that arrives one second
            // into a 5000 ms wait is returned after about 1.2 seconds.
            timeout_ms = 200;
        }
        return text;
    }
};

TEST(ServiceProcess, ThePortLineIsTheOnlyOutput) {
    Child child(false);
    std::string line = child.read_available(5000);
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\n');
    const int port = std::stoi(line);
    EXPECT_GT(port, 0);
    // Turning the number back into text catches what stoi lets through: it would read "4000 ready"
    // as 4000, but the line then differs from "4000" and a newline.
    EXPECT_EQ(std::to_string(port) + "\n", line);

    RawClient c(port);
    ASSERT_TRUE(c.connected());
    ParameterBlock b = grey_block(2, 1);
    Reply r;
    ASSERT_TRUE(c.send_request(0, 0x21, "QL-210", 6));
    ASSERT_TRUE(c.read_reply(r));
    ASSERT_TRUE(c.send_request(r.id, 0x23, &b, sizeof b));
    ASSERT_TRUE(c.read_reply(r));
    EXPECT_EQ(child.read_available(300), "");
}

TEST(ServiceProcess, ServesWhenStandardInputWasClosed) {
    Child child(true);
    std::string line = child.read_available(5000);
    ASSERT_FALSE(line.empty());
    RawClient c(std::stoi(line));
    ASSERT_TRUE(c.connected());
    Reply r;
    ASSERT_TRUE(c.send_request(0, 0x21, "QL-210", 6));
    ASSERT_TRUE(c.read_reply(r));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.id, 0);
}

bool process_gone(pid_t pid) {
    // Signal 0 delivers nothing and only checks whether the process can be signalled.
    if (::kill(pid, 0) != 0) return true;
    // A zombie whose new parent does not reap it has ended all the same.
    FILE *f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    // The process can vanish between the check above and this open, which also counts as gone.
    if (!f) return true;
    char state = 0;
    int ignored = 0;
    // The line begins like "123 (kvdip) Z". The name is skipped with %*s, which does not count
    // towards the result, hence 2 and not 3. This works only for a program name without blanks.
    bool zombie = std::fscanf(f, "%d %*s %c", &ignored, &state) == 2 && state == 'Z';
    std::fclose(f);
    return zombie;
}

// kvdip must follow a parent that ends, also where the parent had hang-ups
// ignored, which a child inherits across exec.
TEST(ServiceProcess, DiesWithItsParent) {
    for (const bool parent_ignores_hangups : {false, true}) {
        SCOPED_TRACE(parent_ignores_hangups ? "hang-ups ignored" : "hang-ups as by default");
        // A middle process starts kvdip, waits for its port line and exits.
        int out[2], report[2];
        ASSERT_EQ(::pipe(out), 0);
        ASSERT_EQ(::pipe(report), 0);
        pid_t middle = ::fork();
        if (middle == 0) {
            ::close(report[0]);
            // Set before the fork, so that kvdip starts with the hang-up already ignored.
            if (parent_ignores_hangups) ::signal(SIGHUP, SIG_IGN);
            pid_t service = ::fork();
            if (service == 0) {
                ::dup2(out[1], 1);
                ::execl(KVDIP_PATH, KVDIP_PATH, static_cast<char *>(nullptr));
                ::_exit(127);
            }
            char buffer[16];
            (void)!::read(out[0], buffer, sizeof buffer);  // serving now
            // dprintf writes straight to the descriptor. Text in a stdio buffer would be lost,
            // because _exit does not flush. The pid has to travel this way since kvdip is a
            // grandchild, which the test cannot wait for.
            dprintf(report[1], "%d\n", int(service));
            ::_exit(0);
        }
        ::close(out[0]);
        ::close(out[1]);
        ::close(report[1]);
        ::waitpid(middle, nullptr, 0);
        char text[32] = {};
        // One byte less than the zeroed array is read, so the text stays terminated for atoi.
        ASSERT_GT(::read(report[0], text, sizeof text - 1), 0);
        ::close(report[0]);
        const pid_t service = std::atoi(text);
        ASSERT_GT(service, 0);
        bool gone = false;
        // Polls for up to 100 times 50 ms, about five seconds, and stops as soon as the process is
        // gone.
        for (int i = 0; i < 100 && !gone; ++i) {
            gone = process_gone(service);
            if (!gone) ::usleep(50000);
        }
        // A kvdip that failed to follow its parent is removed here, so it does not outlive the
        // test run.
        if (!gone) ::kill(service, SIGKILL);
        EXPECT_TRUE(gone);
    }
}

// The client end stops kvdip with SIGHUP and waits for it: a kvdip started
// by a process that ignores or blocks hang-ups must still end on one.
TEST(ServiceProcess, EndsOnAHangUpThatItsStarterIgnoredOrBlocked) {
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "blocked" : "ignored");
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t service = ::fork();
        if (service == 0) {
            // A signal mask, like an ignored signal, is kept across exec, so kvdip has to undo
            // both for the hang-up to reach it.
            if (blocked) {
                sigset_t hangup;
                sigemptyset(&hangup);
                sigaddset(&hangup, SIGHUP);
                sigprocmask(SIG_BLOCK, &hangup, nullptr);
            } else {
                ::signal(SIGHUP, SIG_IGN);
            }
            ::dup2(out[1], 1);
            ::execl(KVDIP_PATH, KVDIP_PATH, static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        char buffer[16];
        // Waiting for the port line keeps the hang-up from arriving while kvdip is still starting
        // up. If exec fails, the pipe closes and the read returns 0, which fails the test instead
        // of hanging it.
        ASSERT_GT(::read(out[0], buffer, sizeof buffer), 0);  // serving now
        ::close(out[0]);
        ASSERT_EQ(::kill(service, SIGHUP), 0);
        int status = 0;
        pid_t ended = 0;
        for (int i = 0; i < 100 && ended == 0; ++i) {
            // WNOHANG returns 0 while kvdip still runs. Unlike in the test above, kvdip is a
            // direct child here, so its exit status can be collected.
            ended = ::waitpid(service, &status, WNOHANG);
            if (ended == 0) ::usleep(50000);
        }
        if (ended == 0) {
            ::kill(service, SIGKILL);
            ::waitpid(service, &status, 0);
        }
        ASSERT_EQ(ended, service) << "kvdip did not end on SIGHUP";
        // The signal itself must end the process: a handler that caught the hang-up and exited
        // normally would not pass.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP);
    }
}

// Gives the resident memory in KiB, or -1 if the file cannot be opened or has no such entry.
// strtol skips the blanks after the six-character label and stops at the unit, so "VmRSS:   1234
// kB" yields 1234.
long resident_kib(int pid) {
    FILE *f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kib;
}

// The blocks of a page stay with the service while pages keep coming, so
// that the next page does not fault them in again; after two seconds
// without a request they go back to the system.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in an #if of its own because a preprocessor without __has_feature could
// not parse the call, even behind a defined() check on the same line.
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

TEST(ServiceProcess, KeepsPageMemoryBetweenPagesAndGivesItBackWhenIdle) {
    // The address sanitizer's allocator keeps freed memory in quarantine
    // and takes no trimming: what is measured here is the C library's.
    if (kOwnAllocator) GTEST_SKIP() << "kvdip runs on the sanitizer's allocator in this build";
    RunningService service;
    ASSERT_GT(service.port(), 0);
    // The baseline: the later checks compare growth over this value, so the size of the program
    // itself does not count.
    const long at_start = resident_kib(service.pid());
    ASSERT_GT(at_start, 0);

    // A blank 32 MiB grey page: straightened as it is, through a bitmap
    // and a work area as large as itself.
    const uint32_t width = 4096, lines = 8192;
    // 4096 * 8192 / 1024 is 32768 KiB. The busy service must have grown by more than that, the
    // idle one by less than a quarter of it, 8192 KiB.
    const long page_kib = long(width) * lines / 1024;
    ParameterBlock b = grey_block(width, lines);
    std::vector<uint8_t> page(std::size_t(width) * lines, 0xFF);
    RawClient c(service.port());
    ASSERT_TRUE(c.connected());
    Reply r, block, image;
    ASSERT_TRUE(c.send_request(0, 0x11, "QL-310", 6));
    ASSERT_TRUE(c.read_reply(r));
    const uint16_t id = r.id;
    ASSERT_TRUE(c.send_request(id, 0x13, &b, sizeof b));
    ASSERT_TRUE(c.read_reply(r));
    ASSERT_TRUE(c.send_request(id, 0x14, page.data(), page.size()));
    ASSERT_TRUE(c.read_reply(block));
    ASSERT_TRUE(c.read_reply(image));
    ASSERT_EQ(image.body.size(), page.size());
    EXPECT_EQ(image.body, page);

    // Measured only after both replies are read, when the page has been processed, so what is
    // still resident was kept on purpose and is not in use.
    const long busy = resident_kib(service.pid());
    EXPECT_GT(busy - at_start, page_kib) << "the page's blocks are kept";

    ::usleep(3000000);
    // The three seconds of sleep exceed the two-second idle limit, and nothing may be sent in
    // between, as a request would start the wait again.
    const long idle = resident_kib(service.pid());
    EXPECT_LT(idle - at_start, page_kib / 4) << "and given back when no request comes";
    // The session must survive the release of memory: its id is still known and closes normally.
    ASSERT_TRUE(c.send_request(id, 0x12, nullptr, 0));
    ASSERT_TRUE(c.read_reply(r));
    EXPECT_EQ(r.status, 0);
}

}  // namespace
