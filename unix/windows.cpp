// windows.cpp - the portability layer that kvdip builds in and exports to
// the detection libraries: movable memory handles over malloc, module
// loading over libltdl, the string and word helpers, the last-error pair,
// the stubs of facilities that do not exist here, and the clock with its
// seam for tests.
//
// Entry points: see windows.h.

#include "windows.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <ltdl.h>
#include <sys/time.h>
#include <unistd.h>

static_assert(sizeof(GlobalBlockHeader) == 24, "the block header is 24 bytes");
static_assert(offsetof(GlobalBlockHeader, data) == 16, "data pointer follows the three words");

namespace {

constexpr uint64_t kMaxGlobalBytes = 0xFFFFFFFFull;

GlobalBlockHeader *header_of(HGLOBAL handle) {
    return reinterpret_cast<GlobalBlockHeader *>(static_cast<char *>(handle) - sizeof(GlobalBlockHeader));
}

void print_ltdl_error() {
    const char *text = lt_dlerror();
    std::fprintf(stderr, "%s\n", text ? text : "unknown dynamic-loader error");
}

void *g_process_heap = nullptr;
lt_dlhandle g_self_module = nullptr;
KvWinClock g_clock = {nullptr, nullptr, nullptr};

// The program's own global scope, opened once under a libltdl reference
// that is never released. Every module handle is this one: libltdl frees a
// handle (and its loader) when the last reference goes, and callers keep
// handles across their LoadLibrary and FreeLibrary, so the count of
// LoadLibrary calls must never take libltdl down with it.
lt_dlhandle self_module() {
    if (g_self_module) return g_self_module;
    if (lt_dlinit() != 0) {
        print_ltdl_error();
        return nullptr;
    }
    g_self_module = lt_dlopenext(nullptr);
    if (!g_self_module) {
        print_ltdl_error();
        lt_dlexit();
    }
    return g_self_module;
}

}  // namespace

extern "C" {

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
    // Sizes are 32-bit in the block header; a larger request would be
    // recorded wrongly, so it is refused like a failed allocation.
    if (dwBytes > kMaxGlobalBytes) return nullptr;
    // A zeroed block comes from calloc, which takes fresh pages as they
    // are (already zero) instead of writing every byte of them: a page-sized
    // work image is then touched first by the code that fills it.
    const std::size_t total = sizeof(GlobalBlockHeader) + dwBytes;
    auto *block = static_cast<GlobalBlockHeader *>((uFlags & GMEM_ZEROINIT) ? std::calloc(1, total)
                                                                             : std::malloc(total));
    if (!block) return nullptr;
    void *data = block + 1;
    block->lock_count = 0;
    block->fixed = (uFlags & GMEM_MOVEABLE) ? 0 : 1;
    block->size = static_cast<uint32_t>(dwBytes);
    block->data = data;
    return data;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
    if (!hMem) return nullptr;
    if (dwBytes > kMaxGlobalBytes) return nullptr;
    GlobalBlockHeader *old_block = header_of(hMem);
    auto *block = static_cast<GlobalBlockHeader *>(std::realloc(old_block, sizeof(GlobalBlockHeader) + dwBytes));
    if (!block) return nullptr;
    void *data = block + 1;
    if (block != old_block) block->lock_count = 0;
    block->size = static_cast<uint32_t>(dwBytes);
    block->data = data;
    block->fixed = (uFlags & GMEM_MOVEABLE) ? 0 : 1;
    return data;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
    if (!hMem) return nullptr;
    GlobalBlockHeader *block = header_of(hMem);
    block->lock_count = 0;
    block->fixed = 0;
    block->size = 0;
    block->data = nullptr;
    std::free(block);
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL hMem) {
    if (!hMem) return nullptr;
    GlobalBlockHeader *block = header_of(hMem);
    if (!block->fixed) ++block->lock_count;
    return hMem;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
    if (!hMem) return 0;
    GlobalBlockHeader *block = header_of(hMem);
    if (block->fixed) return 1;
    if (block->lock_count == 0) return 0;
    return static_cast<BOOL>(--block->lock_count);
}

UINT GlobalFlags(HGLOBAL hMem) {
    if (!hMem) return GMEM_INVALID_HANDLE;
    return header_of(hMem)->lock_count != 0 ? 1 : 0;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
    if (!hMem) return 0;
    return header_of(hMem)->size;
}

void CopyMemory(void *Destination, const void *Source, SIZE_T Length) {
    if (Length) std::memcpy(Destination, Source, Length);
}

void ZeroMemory(void *Destination, SIZE_T Length) {
    if (Length) std::memset(Destination, 0, Length);
}

LPVOID VirtualAlloc(LPVOID, SIZE_T dwSize, DWORD flAllocationType, DWORD) {
    void *block = std::malloc(dwSize);
    if (block && (flAllocationType & MEM_COMMIT)) std::memset(block, 0, dwSize);
    return block;
}

BOOL VirtualFree(LPVOID lpAddress, SIZE_T, DWORD) {
    std::free(lpAddress);
    return 1;
}

HANDLE GetProcessHeap(void) {
    if (!g_process_heap) g_process_heap = std::malloc(1);
    return g_process_heap;
}

LPVOID HeapAlloc(HANDLE, DWORD dwFlags, SIZE_T dwBytes) {
    return (dwFlags & HEAP_ZERO_MEMORY) ? std::calloc(dwBytes, 1) : std::malloc(dwBytes);
}

BOOL HeapFree(HANDLE, DWORD, LPVOID lpMem) {
    std::free(lpMem);
    return 1;
}

HMODULE LoadLibrary(LPCSTR) {
    // Every handle is the program's own global scope: the program and the
    // libraries it was linked against, in load order. Each call adds one
    // libltdl reference, which its FreeLibrary releases.
    if (!self_module()) return nullptr;
    if (lt_dlinit() != 0) {
        print_ltdl_error();
        return nullptr;
    }
    return g_self_module;
}

void *GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    void *address = lt_dlsym(static_cast<lt_dlhandle>(hModule), lpProcName);
    if (!address) print_ltdl_error();
    return address;
}

BOOL FreeLibrary(HMODULE hLibModule) {
    auto handle = static_cast<lt_dlhandle>(hLibModule);
    // The program's own scope stays open for the life of the process.
    if (handle != g_self_module) {
        int resident = lt_dlisresident(handle);
        if (resident != 1) {
            if (resident == -1) print_ltdl_error();
            if (lt_dlclose(handle) != 0) print_ltdl_error();
        }
    }
    if (lt_dlexit() != 0) print_ltdl_error();
    return 1;
}

DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    auto handle = static_cast<lt_dlhandle>(hModule);
    if (!handle) {
        // The program's own module may be asked for before any LoadLibrary;
        // it is opened once and kept.
        handle = self_module();
        if (!handle) return 0;
    }
    const lt_dlinfo *info = lt_dlgetinfo(handle);
    if (!info) {
        print_ltdl_error();
        return 0;
    }
    // libltdl keeps no file name for the program's own scope; that module
    // is the running executable.
    char self[4096];
    const char *name = info->filename;
    if (!name) {
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        self[n > 0 ? n : 0] = '\0';
        name = self;
    }
    int written = std::snprintf(lpFilename, nSize, "%s", name);
    DWORD length = 0;
    if (written < 0)
        SetLastError(static_cast<DWORD>(errno));
    else
        length = static_cast<DWORD>(written);
    if (length < nSize) return length;
    SetLastError(ENOMEM);
    return nSize;
}

LPSTR lstrcat(LPSTR lpString1, LPCSTR lpString2) { return std::strcat(lpString1, lpString2); }

LPSTR lstrcpy(LPSTR lpString1, LPCSTR lpString2) { return std::strcpy(lpString1, lpString2); }

char *itoa(int value, char *buffer, int radix) {
    const unsigned int v = static_cast<unsigned int>(value);
    switch (radix) {
    case 16: std::snprintf(buffer, 33, "%x", v); break;
    case 10: std::snprintf(buffer, 33, "%d", static_cast<int>(v)); break;
    case 8: std::snprintf(buffer, 33, "%o", v); break;
    default: buffer[0] = '\0'; break;
    }
    return buffer;
}

WORD LOWORD(DWORD value) { return static_cast<WORD>(value & 0xFFFFu); }
WORD HIWORD(DWORD value) { return static_cast<WORD>(value >> 16); }
BYTE LOBYTE(DWORD value) { return static_cast<BYTE>(value & 0xFFu); }
BYTE HIBYTE(WORD value) { return static_cast<BYTE>((value >> 8) & 0xFFu); }

void SetLastError(DWORD dwErrCode) { errno = static_cast<int>(dwErrCode); }
DWORD GetLastError(void) { return static_cast<DWORD>(errno); }

UINT GetPrivateProfileInt(LPCSTR, LPCSTR, int nDefault, LPCSTR) { return static_cast<UINT>(nDefault); }

UINT GetWindowsDirectory(LPSTR, UINT) {
    SetLastError(EOPNOTSUPP);
    return 0;
}

HRSRC FindResource(HMODULE, LPCSTR, LPCSTR) {
    SetLastError(EOPNOTSUPP);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC) {
    SetLastError(EOPNOTSUPP);
    return nullptr;
}

LPVOID LockResource(HGLOBAL) { return nullptr; }

LPSTR MAKEINTRESOURCE(UINT) {
    static char empty[1] = "";
    return empty;
}

BOOL PeekMessage(LPMSG, HWND, UINT, UINT, UINT) { return 0; }
BOOL TranslateMessage(const void *) { return 0; }
LONG DispatchMessage(const void *) { return 0; }
BOOL PostMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

void kvwin_set_clock(const KvWinClock *clock) { g_clock = clock ? *clock : KvWinClock{nullptr, nullptr, nullptr}; }

DWORD GetTickCount(void) {
    struct timeval now;
    if (g_clock.now)
        g_clock.now(g_clock.context, &now);
    else
        gettimeofday(&now, nullptr);
    return static_cast<DWORD>(static_cast<DWORD>(now.tv_sec) * 1000u + static_cast<DWORD>(now.tv_usec / 1000));
}

void Sleep(DWORD dwMilliseconds) {
    struct timespec pause;
    pause.tv_sec = dwMilliseconds / 1000;
    pause.tv_nsec = static_cast<long>(dwMilliseconds % 1000) * 1000000L;
    if (g_clock.pause)
        g_clock.pause(g_clock.context, &pause);
    else
        nanosleep(&pause, nullptr);
}

}  // extern "C"
