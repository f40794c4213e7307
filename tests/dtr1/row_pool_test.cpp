// row_pool_test.cpp - the lifetime of the deskew object's worker pool, each
// case in a process of its own: with one processor it starts no thread and
// gives the single-threaded bytes; a child forked after the pool was made
// deskews on its own, the same bytes, without waiting for its parent's
// workers; and unloading a library that holds the pool stops every worker
// thread it started.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "CSkew.h"
#include "ReferenceCSkew.h"

namespace {

// Threads of this process, as the kernel lists them.
int ThreadCount() {
    DIR *dir = opendir("/proc/self/task");
    if (!dir) return -1;
    int n = 0;
    while (dirent *e = readdir(dir))
        if (e->d_name[0] != '.') ++n;
    closedir(dir);
    return n;
}

// A grey page turned by 0.05 rad and cut out in whole-image mode: large
// enough that the pool splits it.
struct Job {
    long w = 1500, h = 1200, outW = 1400, outH = 1100;
    std::vector<uint8_t> page;
    LOCATION_DATA loc{};
    Job() : page(size_t(w * h)) {
        std::mt19937 gen(5);
        for (uint8_t &b : page) b = uint8_t(gen());
        loc.dAngle = 0.05;
        loc.lTop = 20;
        loc.lLeft = 30;
        loc.lWidth = 1450;
        loc.lHeight = 1150;
        loc.lRectWidth = outW;
        loc.lRectHeight = outH;
        loc.lOffsetX = long(outH * std::sin(0.05));
    }
    template <class Skew>
    std::vector<uint8_t> Run(Skew &skew) {
        std::vector<uint8_t> out(size_t(outW * outH), 0xA5);
        tagIMAGE_SKEW_INFO in{page.data(), w, h, w}, o{out.data(), outW, outH, outW};
        EXPECT_EQ(skew.DoDeskew(&in, &o), SK_DONE);
        return out;
    }
    std::vector<uint8_t> Live() {
        CSkew skew(SK_DATA_BY_BITS, 8, &loc);
        return Run(skew);
    }
    std::vector<uint8_t> Frozen() {
        reference::CSkew skew(SK_DATA_BY_BITS, 8, &loc);
        return Run(skew);
    }
};

TEST(RowPool, OneProcessorStartsNoThreadAndGivesTheSameBytes) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int before = ThreadCount();
    Job job;
    EXPECT_EQ(job.Live(), job.Frozen());
    EXPECT_EQ(ThreadCount(), before);
}

TEST(RowPool, ForkedChildDeskewsOnItsOwn) {
    Job job;
    const std::vector<uint8_t> frozen = job.Frozen();
    ASSERT_EQ(job.Live(), frozen);  // the pool exists now, if the machine has cores for it
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The parent's workers do not exist here; a call that waited for
        // them would never return.
        _exit(job.Live() == frozen ? 0 : 3);
    }
    int status = 0;
    pid_t done = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the child hung";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's bytes differ";
    // And the parent's pool still serves.
    EXPECT_EQ(job.Live(), frozen);
}

TEST(RowPool, UnloadingTheLibraryStopsItsWorkers) {
    const int before = ThreadCount();
    void *lib = dlopen(KV_IMAGING_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto init = reinterpret_cast<PFN_IPC_SKInit>(dlsym(lib, "IPC_SKInit"));
    auto close = reinterpret_cast<PFN_IPC_SKClose>(dlsym(lib, "IPC_SKClose"));
    ASSERT_TRUE(init && close);
    Job job;
    ISkew *skew = nullptr;
    ASSERT_EQ(init(SK_DATA_BY_BITS, 8, &job.loc, &skew), IPC_SUCCESS);
    std::vector<uint8_t> out(size_t(job.outW * job.outH));
    tagIMAGE_SKEW_INFO in{job.page.data(), job.w, job.h, job.w}, o{out.data(), job.outW, job.outH, job.outW};
    ASSERT_EQ(skew->DoDeskew(&in, &o), SK_DONE);
    ASSERT_EQ(close(skew), IPC_SUCCESS);
    EXPECT_EQ(out, job.Frozen());
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) > 1) {
        EXPECT_GT(ThreadCount(), before) << "the pool was made";
    }
    ASSERT_EQ(dlclose(lib), 0);
    EXPECT_EQ(ThreadCount(), before);
}

}  // namespace
