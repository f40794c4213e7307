// FilmDetect.cpp - film frames through libkvdtr2's IPC_* exports, in the
// order a frontend calls them.
//
// Entry point: detect_film_frames.

#include "FilmDetect.h"

#include <dlfcn.h>

#include "DtrExports.h"
#include "IpcExports.h"

namespace {

template <class Fn>
Fn Bind(void *library, const char *name) {
    return reinterpret_cast<Fn>(dlsym(library, name));
}

}  // namespace

FilmDetection detect_film_frames(FilmPreview &p, DOCUMENT_SOURCE source, IPC_HolderId holder, IPC_FilmSize filmSize,
                                 short filmKind, unsigned long model) {
    FilmDetection out;
    auto fail = [&out](const char *call, IPCError e) {
        out.failedCall = call;
        out.error = e;
        return out;
    };
    // The library is already loaded; only its own copies are wanted.
    void *library = dlopen("libkvdtr2.so", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return fail("dlopen libkvdtr2.so", IPC_FAILED);
    auto initialize = Bind<PFN_IPC_Initialize>(library, "IPC_Initialize");
    auto count = Bind<PFN_IPC_GetImageCountEx>(library, "IPC_GetImageCountEx");
    auto info = Bind<PFN_IPC_GetImageInfoEx>(library, "IPC_GetImageInfoEx");
    auto close = Bind<PFN_IPC_Close>(library, "IPC_Close");
    auto setUp = Bind<decltype(&DTR_Initialize)>(library, "DTR_Initialize");
    auto release = Bind<decltype(&DLL_Terminate)>(library, "DLL_Terminate");
    dlclose(library);  // balances the look-up; the program's own reference keeps it loaded
    if (!initialize || !count || !info || !close || !setUp || !release) return fail("dlsym", IPC_FAILED);

    uint16_t cc = 0;
    if (setUp(&cc, model) != 0) {
        release();
        return fail("DTR_Initialize", static_cast<IPCError>(cc));
    }
    struct Release {
        decltype(release) fn;
        ~Release() { fn(); }
    } const released{release};

    PREVIEW_DATA preview{};
    preview.pImage = p.pixels();
    preview.lWidth = p.width;
    preview.lHeight = p.height;
    preview.lBytesPerLine = p.stride;
    preview.lResolution = p.dpi;
    preview.wPixelOrder = p.order;

    out.filmKind = filmKind;
    if (IPCError e = initialize(&preview, source, &out.filmKind, model, holder, filmSize, 0)) {
        close();
        return fail("IPC_Initialize", e);
    }
    // A kind the caller names is the one the frames are searched for, as
    // the DTR_* film request does; the recognised one only stands in for
    // a kind not named.
    if (filmKind >= 0) out.filmKind = filmKind;
    ImgFilmType pageType = 0;
    long total = 0;
    if (IPCError e = count(&preview, &out.filmKind, &pageType, &total, &out.list0, &out.list1)) {
        close();
        return fail("IPC_GetImageCountEx", e);
    }
    // Each list is read through the source it belongs to.
    const struct {
        long list, n;
        DOCUMENT_SOURCE source;
    } lists[] = {{0, out.list0, DOCUMENT_SOURCE_NEGATIVE}, {1, out.list1, DOCUMENT_SOURCE_POSITIVE}};
    for (const auto &l : lists)
        for (long k = 1; k <= l.n; ++k) {
            IMAGE_DATA_INFO one{};
            long rotation = 0;
            if (IPCError e = info(l.source, k, &one, 0, 0, &rotation)) {
                close();
                return fail("IPC_GetImageInfoEx", e);
            }
            out.frames.push_back({l.list, one.Location, one.lKind, rotation});
        }
    if (IPCError e = close()) return fail("IPC_Close", e);
    return out;
}
