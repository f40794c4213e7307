/*
 * Checks the global, virtual and heap memory calls that "windows.h" supplies here, through their
 * return values and through the GlobalBlockHeader stored directly in front of each global block. A
 * global handle is the address of the data itself, so the tests read and write through it without
 * locking, and header() steps back from it to the bookkeeping. Each test allocates and frees its
 * own blocks, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "windows.h"

namespace {

// Needs a live, non-null handle; the cast comes first so that the -1 moves back one whole header,
// not one byte.
const GlobalBlockHeader *header(HGLOBAL h) { return static_cast<const GlobalBlockHeader *>(h) - 1; }

TEST(GlobalMemory, AllocRecordsFlagsSizeAndZeroFill) {
    struct Case {
        UINT flags;
        SIZE_T size;
        // Expected to be 1 unless the flags include GMEM_MOVEABLE: GHND gives 0, while
        // GMEM_ZEROINIT alone gives 1, even for an empty block.
        uint32_t fixed;
    } cases[] = {{GMEM_FIXED, 16, 1}, {GMEM_MOVEABLE, 16, 0}, {GHND, 100, 0}, {GPTR, 7, 1}, {GMEM_ZEROINIT, 0, 1}};
    for (const Case &c : cases) {
        HGLOBAL h = GlobalAlloc(c.flags, c.size);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GlobalSize(h), c.size);
        EXPECT_EQ(header(h)->fixed, c.fixed) << "flags " << c.flags;
        EXPECT_EQ(header(h)->lock_count, 0u);
        EXPECT_EQ(header(h)->data, h);
        if (c.flags & GMEM_ZEROINIT) {
            for (SIZE_T i = 0; i < c.size; ++i) EXPECT_EQ(static_cast<uint8_t *>(h)[i], 0) << i;
        }
        EXPECT_EQ(GlobalFree(h), nullptr);
    }
}

TEST(GlobalMemory, SizeBeyond32BitsIsRefused) {
    // This is 2^32, which would become 0 if cut to 32 bits, and a zero-sized request succeeds.
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 0x100000000ull), nullptr);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalReAlloc(h, 0x100000000ull, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GlobalSize(h), 8u);  // the old block stays valid
    GlobalFree(h);
}

TEST(GlobalMemory, LockCountOfMovableAndFixedBlocks) {
    HGLOBAL movable = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_EQ(GlobalLock(movable), movable);
    EXPECT_EQ(GlobalLock(movable), movable);
    EXPECT_EQ(GlobalFlags(movable), 1u);
    // Two locks are held: the first unlock leaves one and returns 1, the second returns 0, and the
    // third must not take the count below zero.
    EXPECT_EQ(GlobalUnlock(movable), 1);
    EXPECT_EQ(GlobalUnlock(movable), 0);
    EXPECT_EQ(GlobalUnlock(movable), 0);
    EXPECT_EQ(GlobalFlags(movable), 0u);
    GlobalFree(movable);

    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 4);
    EXPECT_EQ(GlobalLock(fixed), fixed);
    // Locking a fixed block is not counted, yet unlocking it still returns 1.
    EXPECT_EQ(header(fixed)->lock_count, 0u);
    EXPECT_EQ(GlobalUnlock(fixed), 1);
    GlobalFree(fixed);
}

TEST(GlobalMemory, NullHandles) {
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_EQ(GlobalUnlock(nullptr), 0);
    EXPECT_EQ(GlobalFlags(nullptr), 0xFFFFF000u);
    EXPECT_EQ(GlobalSize(nullptr), 0u);
    EXPECT_EQ(GlobalReAlloc(nullptr, 10, GMEM_MOVEABLE), nullptr);
}

TEST(GlobalMemory, ReAllocKeepsContentsAndResetsLockWhenMoved) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
    std::memcpy(h, "abcdefgh", 8);
    GlobalLock(h);
    HGLOBAL bigger = GlobalReAlloc(h, 1 << 20, GMEM_FIXED);
    ASSERT_NE(bigger, nullptr);
    EXPECT_EQ(std::memcmp(bigger, "abcdefgh", 8), 0);
    EXPECT_EQ(GlobalSize(bigger), SIZE_T(1 << 20));
    EXPECT_EQ(header(bigger)->fixed, 1u);
    EXPECT_EQ(header(bigger)->data, bigger);
    // Growth may happen in place, so the lock count is checked only when the address changed.
    if (bigger != h) {
        EXPECT_EQ(header(bigger)->lock_count, 0u);
    }
    GlobalFree(bigger);
}

TEST(OtherMemory, VirtualHeapAndCopy) {
    auto *v = static_cast<uint8_t *>(VirtualAlloc(nullptr, 64, MEM_COMMIT, 0));
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(v[i], 0);
    CopyMemory(v, "xyz", 3);
    EXPECT_EQ(std::memcmp(v, "xyz", 3), 0);
    ZeroMemory(v, 2);
    // Both bytes are unsigned, so a zero sum means both are zero.
    EXPECT_EQ(v[0] + v[1], 0);
    EXPECT_EQ(v[2], 'z');
    EXPECT_EQ(VirtualFree(v, 0, 0), 1);

    HANDLE heap = GetProcessHeap();
    EXPECT_NE(heap, nullptr);
    EXPECT_EQ(GetProcessHeap(), heap);
    auto *z = static_cast<uint8_t *>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 32));
    ASSERT_NE(z, nullptr);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(z[i], 0);
    EXPECT_EQ(HeapFree(heap, 0, z), 1);
}

}  // namespace
