// The example program as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "PageKit.h"
#include "Pnm.h"

namespace {

// Runs the example program through the shell and judges it by its exit status and by the text it
// prints. The tests write their input pages to the temporary directory, pass the names to run and,
// where a page should come back, read it again and compare it. They expect status 0 when a page
// comes back, 1 for a bad file or a failed service, and 2 for refused options; -1 means that no
// exit status was obtained.
struct Result {
    int status;
    std::string output;
};

Result run(const std::string &arguments) {
    // popen reads standard output only, so standard error is joined to it and messages are found
    // on either. The shell splits the arguments at spaces, so file names must not contain any.
    std::string command = std::string(KVDIP_RUN_PATH) + " " + arguments + " 2>&1";
    Result result{-1, ""};
    FILE *p = ::popen(command.c_str(), "r");
    if (!p) return result;
    // The output is read to its end before pclose; closing early could kill the program with
    // SIGPIPE and spoil its status.
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) result.output += buffer;
    int status = ::pclose(p);
    // pclose returns a wait status, not the exit code; a program ended by a signal has no code and
    // gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Each test runs in a process of its own, side by side with the others:
// the process id keeps their files apart.
std::string temp(const std::string &name) {
    return testing::TempDir() + "/kvdip_run_" + std::to_string(::getpid()) + "_" + name;
}

TEST(KvdipRun, BadInputFilesFailWithAMessage) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program runs.
    std::ofstream(temp("text.pnm")) << "hello";
    // The header promises 10 x 10 = 100 bytes and only 20 follow.
    std::ofstream(temp("short.pnm")) << "P5\n10 10\n255\n" << std::string(20, 'x');
    // Two bytes per sample make 2 x 2 x 2 = 8, so the body is complete and only the depth can be
    // refused.
    std::ofstream(temp("deep.pnm")) << "P5\n2 2\n65535\n" << std::string(8, 'x');
    std::ofstream(temp("huge.pnm")) << "P6\n99999999 99999999\n255\n";
    struct Case {
        std::string file, message;
    } cases[] = {{"missing.pnm", "No such file"},
                 {"text.pnm", "not a binary PNM"},
                 {"short.pnm", "shorter than the header"},
                 {"deep.pnm", "8-bit"},
                 {"huge.pnm", "not supported"}};
    for (const Case &c : cases) {
        Result r = run(temp(c.file) + " " + temp("out.pnm"));
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.file << ": " << r.output;
    }
}

TEST(KvdipRun, ServiceThatCannotStartFailsWithAMessage) {
    PageSpec drawing;
    drawing.dpi = 50;
    Page page = draw_page(drawing);
    std::string error;
    ASSERT_TRUE(write_pnm(temp("page.pnm"), 5, page.width, page.height, page.stride, page.data.data(), error));
    Result r = run("--service /nonexistent/kvdip " + temp("page.pnm") + " " + temp("out.pnm"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("could not be started"), std::string::npos) << r.output;
}

// The client test program stands in for a service that ends as soon as it
// is sent the page; a page the real service refuses still comes back.
TEST(KvdipRun, ServiceThatEndsWithThePageFailsButARefusedPageComesBack) {
    PageSpec drawing;
    drawing.dpi = 50;
    Page page = draw_page(drawing);
    std::string error, in = temp("page.pnm"), out = temp("lost.pnm");
    ASSERT_TRUE(write_pnm(in, 5, page.width, page.height, page.stride, page.data.data(), error));
    // A leftover file of this name would make the read below succeed although this run wrote
    // nothing.
    std::remove(out.c_str());
    ::setenv("KV_FAKE_SERVICE", "dies", 1);
    // The child processes inherit the variable; it is cleared right after the run so that the
    // later one is not affected.
    Result r = run(std::string("--service ") + FAKE_SERVICE_PATH + " " + in + " " + out);
    ::unsetenv("KV_FAKE_SERVICE");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("stopped answering"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("page written"), std::string::npos) << r.output;
    PnmImage back;
    EXPECT_FALSE(read_pnm(out, back, error)) << "no page is written";

    // Mode 16 refuses more than 600 dpi: the page as it was sent, exit 0.
    std::string refused = temp("refused.pnm");
    r = run("--mode 16 --dpi 601 " + in + " " + refused);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(read_pnm(refused, back, error)) << error;
    EXPECT_EQ(back.width, page.width);
    EXPECT_EQ(back.height, page.height);
    EXPECT_EQ(back.pixels, page.data);
}

TEST(KvdipRun, BadOptionsAreRefused) {
    // Each entry breaks one rule. The files a and b need not exist: status 2 instead of 1 shows
    // that the options are judged before any file is read.
    for (const char *args : {"--mode 8 a b", "--dpi 0 a b", "--model ABCDEFGHIJKLMNOPQRSTUVWXYZ a b", "only-one", "--frobnicate a b"}) {
        Result r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.output.find("usage:"), std::string::npos) << args;
    }
}

TEST(KvdipRun, EachFormatMakesTheRoundTrip) {
    struct Case {
        PixelFormat format;
        int kind;
        const char *mode;
    } cases[] = {{PixelFormat::Bits1, 4, "32"}, {PixelFormat::Grey8, 5, "16"}, {PixelFormat::RGB24, 6, "32"}};
    for (const Case &c : cases) {
        PageSpec drawing;
        drawing.dpi = 100;
        drawing.backing = kScannerBacking;
        drawing.format = c.format;
        Page page = draw_page(drawing);
        std::string error, in = temp("in.pnm"), out = temp("round.pnm");
        ASSERT_TRUE(write_pnm(in, c.kind, page.width, page.height, page.stride, page.data.data(), error));
        Result r = run(std::string("--dpi 100 --mode ") + c.mode + " " + in + " " + out);
        ASSERT_EQ(r.status, 0) << r.output;
        PnmImage back;
        ASSERT_TRUE(read_pnm(out, back, error)) << error;
        EXPECT_EQ(back.kind, c.kind);
        if (std::string(c.mode) == "16") {
            EXPECT_EQ(back.width, page.width);
            EXPECT_EQ(back.height, page.height);
        } else {
            // The document, cut out of its backing.
            EXPECT_NEAR(back.width, mm_to_px(drawing.doc_width_mm, drawing.dpi), 12u);
            // At 100 dpi the 12 pixels allowed are about 3 mm.
            EXPECT_NEAR(back.height, mm_to_px(drawing.doc_height_mm, drawing.dpi), 12u);
        }
    }
}

}  // namespace
