// Both detection libraries carry their own build of the document-type
// checks: each library's IPC_* entries answer the same drawn holders.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "HolderFixtures.h"

namespace {

// Looks up the same two exported functions in each detection library at run time and runs both on
// identical drawn previews. Entry resolves a name through one library's own handle, so each loop
// round exercises that library's copy.
typedef int32_t (*ContainsHolderEx)(DETECT_DATA *, unsigned long, int *);
typedef int32_t (*DetectDocumentTypeEx)(DETECT_DATA *, long, unsigned long, int *, uint16_t *);

template <class Fn>
Fn Entry(const char *library, const char *name) {
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so a library that
    // was not loaded gives nullptr here.
    void *handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return nullptr;
    Fn fn = reinterpret_cast<Fn>(dlsym(handle, name));
    // Drops just the reference taken above; the earlier load keeps fn valid.
    dlclose(handle);
    return fn;
}

TEST(DocTypeInBothLibraries, HolderSearchAndHolderAreas) {
    for (const char *library : {KVDTR_PATH, KVDTR2_PATH}) {
        auto holder = Entry<ContainsHolderEx>(library, "IPC_ContainsHolderEx");
        auto detect = Entry<DetectDocumentTypeEx>(library, "IPC_DetectDocumentTypeEx");
        ASSERT_NE(holder, nullptr) << library;
        ASSERT_NE(detect, nullptr) << library;

        PreviewCanvas search(300, 150, Grey(200));
        search.Fill(Rect(85, 115, 160, 260), kHolderTone);
        DETECT_DATA data = search.Data();
        // -1 is neither answer, so an entry that never writes its result fails.
        int found = -1;
        EXPECT_EQ(holder(&data, 29, &found), 0) << library;
        EXPECT_EQ(found, 1) << library;

        const VariantCase &v = kVariantCases[4];  // model 50
        for (const long down : {0L, 55L}) {
            PreviewCanvas areas(kHolderPreviewWidth, kHolderPreviewHeight, kBlack);
            DrawWindows(areas, v.white, v.w, v.h, down);
            data = areas.Data();
            uint16_t index = 0;
            found = -1;
            EXPECT_EQ(detect(&data, 0, 50, &found, &index), 0) << library;
            // Offset 55 must still return 0 but report no holder.
            EXPECT_EQ(found, down == 0 ? 1 : 0) << library;
        }
    }
    // Equal addresses would mean the loop had tested one implementation twice.
    EXPECT_NE(Entry<ContainsHolderEx>(KVDTR_PATH, "IPC_ContainsHolderEx"),
              Entry<ContainsHolderEx>(KVDTR2_PATH, "IPC_ContainsHolderEx"));
}

}  // namespace
