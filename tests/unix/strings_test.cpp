#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "windows.h"

namespace {

TEST(Strings, ItoaRadixes) {
    struct Case {
        int value, radix;
        const char *text;
    } cases[] = {{255, 16, "ff"}, {255, 10, "255"}, {255, 8, "377"}, {255, 2, ""}, {0, 16, "0"}, {-1, 16, "ffffffff"}};
    for (const Case &c : cases) {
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
    EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("DTR3", "SetHolderType", -1, "x")), -1);

    char buffer[8] = "keep";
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

TEST(Time, TickCountAdvancesWithSleep) {
    auto start = std::chrono::steady_clock::now();
    DWORD before = GetTickCount();
    Sleep(1050);  // over a second: both parts of the sleep are used
    DWORD elapsed = GetTickCount() - before;  // unsigned: wraps correctly
    auto real = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(real, 1050);
    EXPECT_GE(elapsed, 1040u);
    EXPECT_LT(elapsed, 3000u);
}

}  // namespace
