// Slide-mount frames as a frontend reaches them: a preview of four mounted
// slides through each detection library's IPC exports, from the
// initialisation to the frames' locations. Both libraries hold their own
// film-area recognition and must find the same slides.

#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstdlib>

#include "FilmKit.h"
#include "IpcExports.h"

namespace {

template <class Fn>
Fn Bind(void *library, const char *name) {
    return reinterpret_cast<Fn>(dlsym(library, name));
}

TEST(HolderExports, MountedSlidesThroughBothLibraries) {
    // 200 dpi: two by two mounts of 400 x 400 px with lamp gaps of 40 px
    // from (40, 40); slides of 280 x 188 px (35.6 x 23.9 mm) at (60, 106)
    // inside each mount.
    FilmPreview p(920, 920, 200, kOrderBGR, 2, kLight);
    for (long j = 0; j < 2; ++j)
        for (long i = 0; i < 2; ++i)
            draw_slide_mounts(p, 40 + 440 * i, 40 + 440 * j, 1, 1, 400, 400, 280, 188, {30, 30, 30}, kPositive);
    for (const char *name : {"libkvdtr.so", "libkvdtr2.so"}) {
        void *h = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
        ASSERT_NE(h, nullptr) << name;
        auto initialize = Bind<decltype(&IPC_Initialize)>(h, "IPC_Initialize");
        auto count = Bind<decltype(&IPC_GetImageCountEx)>(h, "IPC_GetImageCountEx");
        auto info = Bind<decltype(&IPC_GetImageInfoEx)>(h, "IPC_GetImageInfoEx");
        auto close = Bind<decltype(&IPC_Close)>(h, "IPC_Close");
        ASSERT_TRUE(initialize && count && info && close) << name;

        PREVIEW_DATA preview{};
        preview.pImage = p.pixels();
        preview.lWidth = p.width;
        preview.lHeight = p.height;
        preview.lBytesPerLine = p.stride;
        preview.lResolution = p.dpi;
        preview.wPixelOrder = p.order;
        short filmType = 0;
        ASSERT_EQ(initialize(&preview, DOCUMENT_SOURCE_POSITIVE, &filmType, 149, IPC_HOLDER_SLIDE_MOUNT,
                             IPC_FILMSIZE_STRIP_OR_MOUNT, 0),
                  IPC_SUCCESS)
            << name;
        ImgFilmType pageType = 0;
        long frames = 0, list0 = -1, list1 = -1;
        filmType = -1;
        ASSERT_EQ(count(&preview, &filmType, &pageType, &frames, &list0, &list1), IPC_SUCCESS) << name;
        EXPECT_EQ(filmType, FILM_KIND_POSITIVE_MOUNTED) << name;
        EXPECT_EQ(list0, 0) << name;
        ASSERT_EQ(list1, 4) << name;
        const long mm = film_px(1.0, 200);
        for (long k = 1; k <= 4; ++k) {
            IMAGE_DATA_INFO frame{};
            long rotation = -1;
            ASSERT_EQ(info(DOCUMENT_SOURCE_POSITIVE, k, &frame, 0, 0, &rotation), IPC_SUCCESS) << name << " " << k;
            const long i = (k - 1) / 2, j = (k - 1) % 2;  // mount columns first
            const long x0 = 40 + 440 * i + 60, y0 = 40 + 440 * j + 106;
            EXPECT_NEAR(frame.Location.lLeft, x0, mm) << name << " " << k;
            EXPECT_NEAR(frame.Location.lTop, y0, mm) << name << " " << k;
            EXPECT_NEAR(frame.Location.lLeft + frame.Location.lWidth, x0 + 280, mm) << name << " " << k;
            EXPECT_NEAR(frame.Location.lTop + frame.Location.lHeight, y0 + 188, mm) << name << " " << k;
            EXPECT_EQ(frame.lKind, 1) << name;
            EXPECT_TRUE(rotation >= 0 && rotation < 360 && rotation % 90 == 0) << rotation;
        }
        IMAGE_DATA_INFO past{};
        long rotation = 0;
        EXPECT_EQ(info(DOCUMENT_SOURCE_POSITIVE, 5, &past, 0, 0, &rotation), IPC_FAILED) << name;
        EXPECT_EQ(close(), IPC_SUCCESS) << name;
    }
}

}  // namespace
