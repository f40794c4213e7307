/*
 * windows.h - the plug-ins' own reduced portability layer: the memory,
 * heap, clock and sleep functions the interpreter needs, with the argument
 * assertions of the plug-in build, and without libltdl.
 *
 * Memory: VirtualAlloc, VirtualFree, GetProcessHeap, HeapAlloc, HeapFree,
 *         CopyMemory, MoveMemory, ZeroMemory
 * Time:   GetTickCount, Sleep, kvport_now_seconds
 * Seam:   kvport_set_clock (tests make waits instant and count them)
 *
 * Everything here is built with hidden visibility into each plug-in, so two
 * plug-ins in one process never bind each other's copy.
 */
#ifndef KV_INTERPRETER_PORT_WINDOWS_H
#define KV_INTERPRETER_PORT_WINDOWS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint64_t SIZE_T;
typedef void *LPVOID;
typedef void *HANDLE;

#define MEM_COMMIT 0x1000u
#define MEM_RESERVE 0x2000u
#define MEM_RELEASE 0x8000u
#define PAGE_READWRITE 0x04u
#define HEAP_ZERO_MEMORY 0x0008u

LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect);
BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType);
HANDLE GetProcessHeap(void);
LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
void CopyMemory(void *Destination, const void *Source, SIZE_T Length);
void MoveMemory(void *Destination, const void *Source, SIZE_T Length);
void ZeroMemory(void *Destination, SIZE_T Length);

DWORD GetTickCount(void);
void Sleep(DWORD dwMilliseconds);
/* Seconds since 1970, through the same clock as GetTickCount. */
int64_t kvport_now_seconds(void);

/* The one seam for time: a null member keeps the system's behaviour. */
typedef struct KvPortClock {
    void (*sleep)(void *context, DWORD milliseconds);
    DWORD (*ticks)(void *context);
    int64_t (*seconds)(void *context);
    void *context;
} KvPortClock;
void kvport_set_clock(const KvPortClock *clock);

#ifdef __cplusplus
}
#endif

#endif
