// The frame path as a frontend reaches it: a drawn strip of positive film
// through each detection library's IPC_* exports, in a program linked as
// kvdip links them. Both libraries hold their own film-area recognition and
// find the same frames.

#include <gtest/gtest.h>
#include <dlfcn.h>

#include "DrawnStrips.h"
#include "FilmKit.h"
#include "IpcExports.h"

namespace {

// Runs one drawn five-frame strip through the same calls in each detection library: initialise,
// count, fetch every frame, close. Both libraries export the same names, so each function is
// looked up through its library's handle and cast to the type the header declares. The preview and
// strip are built once, so both libraries are measured against the same geometry.
template <class Fn>
Fn Bind(void *library, const char *name) {
    return reinterpret_cast<Fn>(dlsym(library, name));
}

TEST(FilmFrameExports, DrawnStripThroughBothLibraries) {
    const long dpi = 150;
    const double frame = film_px(36, dpi), gap = film_px(2, dpi);
    FilmPreview p(1300, 600, dpi, kOrderBGR, 2);
    const StripLayout strip = StripLayout::Regular(60, 200, film_px(35, dpi), 5, frame, gap);
    DrawStrip(p, strip, Rgb{18, 18, 18}, kPositive);
    PREVIEW_DATA preview{};
    preview.pImage = p.pixels();
    preview.lWidth = p.width;
    preview.lHeight = p.height;
    // Rows end in two padding bytes, so the stride, not the pixel bytes alone, leads to the next
    // row.
    preview.lBytesPerLine = p.stride;
    preview.lResolution = p.dpi;
    preview.wPixelOrder = p.order;

    for (const char *name : {"libkvdtr.so", "libkvdtr2.so"}) {
        SCOPED_TRACE(name);
        // RTLD_NOLOAD gives a handle only when the library is already in the process, so this
        // checks the linking too.
        void *h = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
        ASSERT_NE(h, nullptr);
        auto initialize = Bind<decltype(&IPC_Initialize)>(h, "IPC_Initialize");
        auto count = Bind<decltype(&IPC_GetImageCountEx)>(h, "IPC_GetImageCountEx");
        auto info = Bind<decltype(&IPC_GetImageInfoEx)>(h, "IPC_GetImageInfoEx");
        auto close = Bind<decltype(&IPC_Close)>(h, "IPC_Close");
        ASSERT_TRUE(initialize && count && info && close);
        short filmType = 0;
        ASSERT_EQ(initialize(&preview, DOCUMENT_SOURCE_POSITIVE, &filmType, 149, IPC_HOLDER_35MM_STRIP,
                             IPC_FILMSIZE_STRIP_OR_MOUNT, 0),
                  IPC_SUCCESS);
        EXPECT_EQ(filmType, FILM_KIND_POSITIVE);
        ImgFilmType pageType = 0;
        long n = 0, list0 = 0, list1 = 0;
        ASSERT_EQ(count(&preview, &filmType, &pageType, &n, &list0, &list1), IPC_SUCCESS);
        EXPECT_EQ(list0, 0);
        ASSERT_EQ(list1, 5);
        std::vector<LOCATION_DATA> frames;
        // Frame numbers start at 1 here, unlike the zero-based list the results go into.
        for (long k = 1; k <= list1; ++k) {
            IMAGE_DATA_INFO one{};
            long rotation = -5;
            ASSERT_EQ(info(DOCUMENT_SOURCE_POSITIVE, k, &one, 0, 0, &rotation), IPC_SUCCESS) << k;
            EXPECT_EQ(one.lKind, 1) << k;
            frames.push_back(one.Location);
        }
        // Pictures are inset by a tenth of the strip's height, so their tops are expected near row
        // 220, not at the strip's edge at 200.
        ExpectFramesNear(frames.data(), static_cast<long>(frames.size()), DrawnFrames(strip), 2.0);
        EXPECT_EQ(close(), IPC_SUCCESS);
    }
}

}  // namespace
