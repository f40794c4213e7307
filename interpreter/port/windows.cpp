// windows.cpp - the plug-ins' build of the portability functions they use:
// memory and heap calls that assert their flags, the clock and the sleep.
// Entry points: see windows.h.
//
// The assertions stay active in every build type: a wrong flag is a
// programming error in the plug-in, and the process stops with the file,
// line, function and the failed condition, reported through the C
// library's assertion handler. Each assertion reports the fixed line of
// its site (the table below), so that an edit of this file cannot change
// what a report says.
#undef NDEBUG  // the C library declares its assertion handler only without it
#include "windows.h"

#include <assert.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <sys/time.h>

namespace {

// The line that each assertion site reports.
enum PortAssertLine : unsigned {
    kHeapAllocFlagsLine = 46,
    kHeapAllocHeapLine = 47,
    kHeapFreeFlagsLine = 60,
    kHeapFreeHeapLine = 61,
    kVirtualAllocTypeLine = 77,
    kVirtualAllocProtectLine = 78,
    kVirtualFreeTypeLine = 94,
};

// assert() with the site's fixed line in place of __LINE__.
#define KV_PORT_ASSERT(condition, line) \
    ((condition) ? static_cast<void>(0) : __assert_fail(#condition, __FILE__, (line), __PRETTY_FUNCTION__))

// The process-heap token: a unique address; nothing is allocated from it.
char g_heap_token;

KvPortClock g_clock = {nullptr, nullptr, nullptr, nullptr};

void *plain_alloc(SIZE_T size, bool zero) {
    if (size > SIZE_MAX) return nullptr;
    // A zero-byte request still gives a unique pointer that can be freed.
    const size_t n = size ? static_cast<size_t>(size) : 1;
    return zero ? std::calloc(n, 1) : std::malloc(n);
}

}  // namespace

extern "C" {

HANDLE GetProcessHeap(void) { return &g_heap_token; }

// Heap blocks: the only flag the plug-in passes is HEAP_ZERO_MEMORY, and
// only ever on the process heap.
LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
    KV_PORT_ASSERT(0 == (dwFlags & ~(0x00000008)), kHeapAllocFlagsLine);
    KV_PORT_ASSERT(hHeap == GetProcessHeap(), kHeapAllocHeapLine);
    return plain_alloc(dwBytes, (dwFlags & HEAP_ZERO_MEMORY) != 0);
}

// A heap block is freed without flags.
BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem) {
    KV_PORT_ASSERT(0 == dwFlags, kHeapFreeFlagsLine);
    KV_PORT_ASSERT(hHeap == GetProcessHeap(), kHeapFreeHeapLine);
    std::free(lpMem);
    return 1;
}

// Page memory: committed memory is zeroed, reserved-only memory is not.
LPVOID VirtualAlloc(LPVOID, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect) {
    KV_PORT_ASSERT(0 == (flAllocationType & ~(0x1000 | 0x2000)), kVirtualAllocTypeLine);
    KV_PORT_ASSERT(0x04 == flProtect, kVirtualAllocProtectLine);
    return plain_alloc(dwSize, (flAllocationType & MEM_COMMIT) != 0);
}

BOOL VirtualFree(LPVOID lpAddress, SIZE_T, DWORD dwFreeType) {
    KV_PORT_ASSERT(0 == (dwFreeType & ~(0x8000)), kVirtualFreeTypeLine);
    std::free(lpAddress);
    return 1;
}

void CopyMemory(void *Destination, const void *Source, SIZE_T Length) {
    if (Length) std::memcpy(Destination, Source, static_cast<size_t>(Length));
}

void MoveMemory(void *Destination, const void *Source, SIZE_T Length) {
    if (Length) std::memmove(Destination, Source, static_cast<size_t>(Length));
}

void ZeroMemory(void *Destination, SIZE_T Length) {
    if (Length) std::memset(Destination, 0, static_cast<size_t>(Length));
}

void kvport_set_clock(const KvPortClock *clock) {
    if (clock)
        g_clock = *clock;
    else
        g_clock = KvPortClock{nullptr, nullptr, nullptr, nullptr};
}

DWORD GetTickCount(void) {
    if (g_clock.ticks) return g_clock.ticks(g_clock.context);
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<DWORD>(static_cast<DWORD>(now.tv_sec) * 1000u + static_cast<DWORD>(now.tv_usec / 1000));
}

int64_t kvport_now_seconds(void) {
    if (g_clock.seconds) return g_clock.seconds(g_clock.context);
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec);
}

void Sleep(DWORD dwMilliseconds) {
    if (g_clock.sleep) {
        g_clock.sleep(g_clock.context, dwMilliseconds);
        return;
    }
    struct timespec pause;
    pause.tv_sec = dwMilliseconds / 1000;
    pause.tv_nsec = static_cast<long>(dwMilliseconds % 1000) * 1000000L;
    nanosleep(&pause, nullptr);
}

}  // extern "C"
