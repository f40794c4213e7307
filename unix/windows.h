/*
 * windows.h - the Windows API surface that the imaging classes and the
 * detection libraries were written against, over the C library and libltdl.
 *
 * Memory:  GlobalAlloc, GlobalReAlloc, GlobalFree, GlobalLock, GlobalUnlock,
 *          GlobalFlags, GlobalSize, CopyMemory, ZeroMemory, VirtualAlloc,
 *          VirtualFree, GetProcessHeap, HeapAlloc, HeapFree
 * Modules: LoadLibrary, GetProcAddress, FreeLibrary, GetModuleFileName
 * Strings: lstrcat, lstrcpy, itoa, LOWORD, HIWORD, LOBYTE, HIBYTE
 * Errors:  SetLastError, GetLastError
 * Stubs:   GetPrivateProfileInt, GetWindowsDirectory, FindResource,
 *          LoadResource, LockResource, MAKEINTRESOURCE, PeekMessage,
 *          TranslateMessage, DispatchMessage, PostMessage
 * Time:    GetTickCount, Sleep; kvwin_set_clock, the seam under both
 *
 * Every function has C linkage and is a real function, not a macro, so that
 * a shared library can leave the name undefined and bind it to the program
 * that loads it.
 */
#ifndef KV_UNIX_WINDOWS_H
#define KV_UNIX_WINDOWS_H

#include <stddef.h>
#include <stdint.h>
#include <sys/time.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef int64_t LONGLONG;
/* As on 64-bit Windows: wide enough that an oversized request reaches the
 * allocator and is refused there instead of being cut to 32 bits. */
typedef uint64_t SIZE_T;
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef void *HANDLE;
typedef void *HGLOBAL;
typedef void *HMODULE;
typedef void *HINSTANCE;
typedef void *HRSRC;
typedef void *HWND;
typedef void *LPMSG;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GMEM_INVALID_HANDLE 0xFFFFF000u
#define MEM_COMMIT 0x1000u
#define HEAP_ZERO_MEMORY 0x0008u

/* The header in front of every GlobalAlloc block; the handle is `data`. */
typedef struct GlobalBlockHeader {
    uint32_t lock_count;
    uint32_t fixed;
    uint32_t size;
    void *data;
} GlobalBlockHeader;

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
HGLOBAL GlobalFree(HGLOBAL hMem);
LPVOID GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
UINT GlobalFlags(HGLOBAL hMem);
SIZE_T GlobalSize(HGLOBAL hMem);
void CopyMemory(void *Destination, const void *Source, SIZE_T Length);
void ZeroMemory(void *Destination, SIZE_T Length);
LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect);
BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType);
HANDLE GetProcessHeap(void);
LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);

HMODULE LoadLibrary(LPCSTR lpLibFileName);
void *GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);
DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

LPSTR lstrcat(LPSTR lpString1, LPCSTR lpString2);
LPSTR lstrcpy(LPSTR lpString1, LPCSTR lpString2);
char *itoa(int value, char *buffer, int radix);
WORD LOWORD(DWORD value);
WORD HIWORD(DWORD value);
BYTE LOBYTE(DWORD value);
BYTE HIBYTE(WORD value);

void SetLastError(DWORD dwErrCode);
DWORD GetLastError(void);

UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, int nDefault, LPCSTR lpFileName);
UINT GetWindowsDirectory(LPSTR lpBuffer, UINT uSize);
HRSRC FindResource(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
LPSTR MAKEINTRESOURCE(UINT id);
BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL TranslateMessage(const void *lpMsg);
LONG DispatchMessage(const void *lpMsg);
BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

DWORD GetTickCount(void);
void Sleep(DWORD dwMilliseconds);

/* The one seam for time: the system clock that GetTickCount reads and the
 * pause that Sleep takes, which a test may replace to run in virtual time. A
 * null member, or a null clock, keeps the system's call (gettimeofday,
 * nanosleep). Not exported to the libraries. */
typedef struct KvWinClock {
    void (*now)(void *context, struct timeval *out);
    void (*pause)(void *context, const struct timespec *duration);
    void *context;
} KvWinClock;
void kvwin_set_clock(const KvWinClock *clock);

#ifdef __cplusplus
}
#endif

#endif
