// Module loading against a test program linked with two libraries that both
// export kv_probe_owner; the first one linked must win.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "windows.h"

namespace {

using Probe = int (*)();

TEST(Modules, LoadLibraryGivesTheGlobalScopeWhateverTheName) {
    for (const char *name : {"libkvdtr.so", "anything at all", static_cast<const char *>(nullptr)}) {
        HMODULE m = LoadLibrary(name);
        ASSERT_NE(m, nullptr);
        auto owner = reinterpret_cast<Probe>(GetProcAddress(m, "kv_probe_owner"));
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner(), 1) << "the library linked first answers";
        auto second = reinterpret_cast<Probe>(GetProcAddress(m, "kv_probe_second_only"));
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second(), 22);
        EXPECT_EQ(FreeLibrary(m), 1);
    }
}

TEST(Modules, MissingNameIsNullAndOneLineOnStandardError) {
    HMODULE m = LoadLibrary(nullptr);
    ASSERT_NE(m, nullptr);
    testing::internal::CaptureStderr();
    void *p = GetProcAddress(m, "kv_no_such_name_anywhere");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(p, nullptr);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    FreeLibrary(m);
}

TEST(Modules, LoadAndFreeStayBalanced) {
    // Handles of the global scope stay valid whatever FreeLibrary does, even
    // once the last reference has been released.
    HMODULE a = LoadLibrary(nullptr);
    HMODULE b = LoadLibrary("x");
    EXPECT_EQ(FreeLibrary(a), 1);
    EXPECT_NE(GetProcAddress(b, "kv_probe_owner"), nullptr);
    EXPECT_EQ(FreeLibrary(b), 1);
    auto owner = reinterpret_cast<Probe>(GetProcAddress(b, "kv_probe_owner"));
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner(), 1);
    EXPECT_NE(GetProcAddress(a, "kv_probe_second_only"), nullptr);
    HMODULE c = LoadLibrary(nullptr);
    EXPECT_NE(GetProcAddress(c, "kv_probe_first_only"), nullptr);
    FreeLibrary(c);
    EXPECT_NE(GetProcAddress(c, "kv_probe_first_only"), nullptr);
}

TEST(Modules, ModuleFileNameAndItsTruncation) {
    HMODULE m = LoadLibrary(nullptr);
    ASSERT_NE(m, nullptr);
    char full[4096];
    DWORD n = GetModuleFileName(nullptr, full, sizeof full);
    ASSERT_GT(n, 3u);
    EXPECT_EQ(std::strlen(full), n);
    EXPECT_EQ(std::strchr(full, '\\'), nullptr);

    char small[4] = {'x', 'x', 'x', 'x'};
    SetLastError(0);
    EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 4u);
    EXPECT_EQ(GetLastError(), 12u);
    EXPECT_EQ(small[3], '\0');
    EXPECT_EQ(std::strncmp(small, full, 3), 0);
    FreeLibrary(m);
}

}  // namespace

namespace {

TEST(Modules, ModuleFileNameOfTheProgramBeforeAnyLoadLibrary) {
    // Each test runs in a process of its own: nothing has initialised libltdl.
    char name[4096];
    DWORD n = GetModuleFileName(nullptr, name, sizeof name);
    ASSERT_GT(n, 0u);
    EXPECT_NE(std::string(name).find("unix_module_tests"), std::string::npos) << name;
    // Loading and freeing afterwards are unaffected.
    HMODULE m = LoadLibrary(nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(GetProcAddress(m, "kv_probe_owner"), nullptr);
    FreeLibrary(m);
}

}  // namespace
