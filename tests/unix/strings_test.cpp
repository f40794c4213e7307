/*
 * Checks the string, word, last-error, stub and time functions of windows.h against fixed answers.
 * The time tests share a fixture that puts a virtual clock under GetTickCount and Sleep before
 * each test and takes it away afterwards. Sleep then moves the same time that GetTickCount reads,
 * so those tests finish without really waiting.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "windows.h"

namespace {

TEST(Strings, ItoaRadixes) {
    struct Case {
        int value, radix;
        const char *text;
    } cases[] = {{255, 16, "ff"}, {255, 10, "255"}, {255, 8, "377"}, {255, 2, ""}, {0, 16, "0"}, {-1, 16, "ffffffff"}};
    for (const Case &c : cases) {
        // The buffer starts non-empty so that radix 2, which itoa does not convert, must be seen
        // to clear it.
        char buffer[40] = "untouched";
        EXPECT_EQ(itoa(c.value, buffer, c.radix), buffer);
        EXPECT_STREQ(buffer, c.text) << c.value << " radix " << c.radix;
    }
}

TEST(Strings, WordsAndBytes) {
    EXPECT_EQ(HIBYTE(0x1234), 0x12);
    EXPECT_EQ(LOBYTE(0x1234), 0x34);
    EXPECT_EQ(HIWORD(0xABCD1234u), 0xABCD);
    EXPECT_EQ(LOWORD(0xABCD1234u), 0x1234);
}

TEST(Strings, CatAndCopy) {
    char buffer[32];
    EXPECT_EQ(lstrcpy(buffer, "lib"), buffer);
    EXPECT_EQ(lstrcat(buffer, "kvdtr"), buffer);
    EXPECT_STREQ(buffer, "libkvdtr");
}

TEST(Stubs, FacilitiesThatDoNotExistHere) {
    EXPECT_EQ(GetPrivateProfileInt("DTR3", "Margin", 7, "\\TWAIN_32\\DTR.ini"), 7u);
    // The default returns as unsigned, 4294967295 for -1, and the cast brings the sign back.
    EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("DTR3", "SetHolderType", -1, "x")), -1);

    char buffer[8] = "keep";
    // Zeroing first proves that the 95 (EOPNOTSUPP on Linux) comes from the next call and is not
    // left over.
    SetLastError(0);
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), 95u);
    EXPECT_STREQ(buffer, "keep");

    SetLastError(0);
    EXPECT_EQ(FindResource(nullptr, "A", "B"), nullptr);
    EXPECT_EQ(GetLastError(), 95u);
    SetLastError(0);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), 95u);
    EXPECT_EQ(LockResource(nullptr), nullptr);
    EXPECT_STREQ(MAKEINTRESOURCE(101), "");
    // Every id yields the same static empty string, so the pointers themselves are equal.
    EXPECT_EQ(MAKEINTRESOURCE(1), MAKEINTRESOURCE(2));
    EXPECT_EQ(PeekMessage(nullptr, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(PostMessage(nullptr, 1, 2, 3), 0);
}

TEST(LastError, IsErrno) {
    SetLastError(12);
    EXPECT_EQ(errno, 12);
    errno = 5;
    EXPECT_EQ(GetLastError(), 5u);
}

// A clock that only moves when Sleep pauses, and records each pause.
struct VirtualClock {
    struct timeval now{};
    std::vector<struct timespec> pauses;

    static void Now(void *self, struct timeval *out) { *out = static_cast<VirtualClock *>(self)->now; }
    static void Pause(void *self, const struct timespec *d) {
        auto *clock = static_cast<VirtualClock *>(self);
        clock->pauses.push_back(*d);
        // Nanoseconds are cut to microseconds, then whole seconds carry: 999000 + 50000 gives one
        // second and 49000.
        const long usec = clock->now.tv_usec + d->tv_nsec / 1000;
        clock->now.tv_sec += d->tv_sec + usec / 1000000;
        clock->now.tv_usec = usec % 1000000;
    }
};

class Time : public ::testing::Test {
protected:
    void SetUp() override {
        // The seam may be a local because kvwin_set_clock copies it, but the context points at the
        // fixture's clock, so TearDown must unhook it before that member dies.
        const KvWinClock seam{VirtualClock::Now, VirtualClock::Pause, &clock};
        kvwin_set_clock(&seam);
    }
    void TearDown() override { kvwin_set_clock(nullptr); }
    VirtualClock clock;
};

TEST_F(Time, TickCountIsMillisecondsOfTheClockInThirtyTwoBits) {
    const struct {
        time_t sec;
        suseconds_t usec;
        DWORD ticks;
    } cases[] = {
        {5, 123999, 5123},            // microseconds truncate
        {0, 999, 0},
        {4294967, 296000, 0},         // 2^32 ms wraps to 0
        {4294968, 500000, 704 + 500}, // 4294968000 - 2^32 = 704
    };
    for (const auto &c : cases) {
        clock.now = {c.sec, c.usec};
        EXPECT_EQ(GetTickCount(), c.ticks) << c.sec << " s " << c.usec << " us";
    }
}

TEST_F(Time, SleepPausesForTheWholeAndThePartSecond) {
    for (DWORD ms : {1050u, 999u, 0u, 2000u}) Sleep(ms);
    // A wrong count must stop the test here, since the loop indexes four pauses.
    ASSERT_EQ(clock.pauses.size(), 4u);
    const long expected[4][2] = {{1, 50000000}, {0, 999000000}, {0, 0}, {2, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(clock.pauses[i].tv_sec, expected[i][0]) << i;
        EXPECT_EQ(clock.pauses[i].tv_nsec, expected[i][1]) << i;
    }
}

TEST_F(Time, TickCountAdvancesWithSleepAcrossTheWrap) {
    clock.now = {4294967, 0};  // 704 ms before the tick count wraps
    const DWORD before = GetTickCount();
    Sleep(1050);
    // The count goes from 4294967000 to 754, and 754 - 4294967000 modulo 2^32 is 1050.
    EXPECT_EQ(GetTickCount() - before, 1050u) << "unsigned difference across the wrap";
}

}  // namespace
