// The film calls of the IPC_* family as a frontend reaches them: through
// each detection library's exports, in a program linked as kvdip links
// them. Both libraries hold their own film-area recognition and must answer
// alike.

#include <gtest/gtest.h>

#include <string>
#include <dlfcn.h>

#include "FilmKit.h"
#include "IpcExports.h"

namespace {

// Runs the same film scenarios against two shared libraries, calling their exports through
// function pointers looked up by name. Libraries() turns each loaded library into one Library
// record, and the tests loop over these records, so most failure messages can carry the library's
// name. A drawn FilmPreview holds the pixels, PreviewOf describes them in a PREVIEW_DATA, and the
// calls take that. The session calls share state inside the library: initialize or init comes
// first, count and info ask about that session, and close ends it. The judgement and holder
// queries are made without a session.
struct Library {
    const char *name;
    decltype(&IPC_JudgeNegaPosiEx) judgeEx;
    decltype(&IPC_JudgeNegaPosi) judge;
    decltype(&IPC_Initialize) initialize;
    decltype(&IPC_Init) init;
    decltype(&IPC_GetImageCountEx) count;
    decltype(&IPC_GetImageInfoEx) info;
    decltype(&IPC_GetImageInfo) plainInfo;
    decltype(&IPC_GetHolderID) holder;
    decltype(&IPC_Close) close;
};

template <class Fn>
Fn Bind(void *library, const char *name) {
    // dlsym knows only the name, so the signature comes from the header through Fn. A name the
    // library does not export gives null.
    return reinterpret_cast<Fn>(dlsym(library, name));
}

std::vector<Library> Libraries() {
    std::vector<Library> libraries;
    for (const char *name : {"libkvdtr.so", "libkvdtr2.so"}) {
        // RTLD_NOLOAD returns a handle only if the library is already in the process, so the test
        // program itself must be linked with both. The handle is not closed here, so the pointers
        // stay usable after the return.
        void *h = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
        EXPECT_NE(h, nullptr) << name;
        // The failure is already recorded, so skipping lets the other library still be tested.
        if (!h) continue;
        // The initialiser goes by position: the order here must follow the fields of Library.
        libraries.push_back({name, Bind<decltype(&IPC_JudgeNegaPosiEx)>(h, "IPC_JudgeNegaPosiEx"),
                             Bind<decltype(&IPC_JudgeNegaPosi)>(h, "IPC_JudgeNegaPosi"),
                             Bind<decltype(&IPC_Initialize)>(h, "IPC_Initialize"),
                             Bind<decltype(&IPC_Init)>(h, "IPC_Init"),
                             Bind<decltype(&IPC_GetImageCountEx)>(h, "IPC_GetImageCountEx"),
                             Bind<decltype(&IPC_GetImageInfoEx)>(h, "IPC_GetImageInfoEx"),
                             Bind<decltype(&IPC_GetImageInfo)>(h, "IPC_GetImageInfo"),
                             Bind<decltype(&IPC_GetHolderID)>(h, "IPC_GetHolderID"),
                             Bind<decltype(&IPC_Close)>(h, "IPC_Close")});
        const Library &l = libraries.back();
        EXPECT_TRUE(l.judgeEx && l.judge && l.initialize && l.init && l.count && l.info && l.plainInfo && l.holder &&
                    l.close)
            << name;
    }
    return libraries;
}

// The result borrows the pixels of p, which must outlive each call that uses it. Fields not set
// here stay zero.
PREVIEW_DATA PreviewOf(FilmPreview &p) {
    PREVIEW_DATA d{};
    d.pImage = p.pixels();
    d.lWidth = p.width;
    d.lHeight = p.height;
    d.lBytesPerLine = p.stride;
    d.lResolution = p.dpi;
    d.wPixelOrder = p.order;
    return d;
}

// 100 dpi, film on 200 x 120 of 300 x 200 pixels: far more than the
// smallest film area in the 2-pixel blocks of these calls.
FilmPreview FilmOnHolder(Rgb film, uint16_t order = kOrderBGR) {
    // In 2-pixel blocks the patch is 100 x 60 = 6000 blocks.
    FilmPreview p(300, 200, 100, order, order == kOrderXRGB ? 0 : 2);
    draw_patch(p, 40, 40, 240, 160, film);
    return p;
}

TEST(FilmExports, NegativeOrPositiveJudgement) {
    struct Case {
        const char *film;
        Rgb colour;
        IPCError result;
        DOCUMENT_SOURCE source;
        // The "no film" row expects the values put in before the call, source positive and kind
        // -9, so it shows that a failed judgement writes nothing back.
        short kind;
    } const cases[] = {
        {"colour negative", kColourNegative, IPC_SUCCESS, DOCUMENT_SOURCE_NEGATIVE, FILM_KIND_COLOUR_NEGATIVE},
        {"monochrome negative", kMonoNegative, IPC_SUCCESS, DOCUMENT_SOURCE_NEGATIVE, FILM_KIND_MONO_NEGATIVE},
        {"positive", kPositive, IPC_SUCCESS, DOCUMENT_SOURCE_POSITIVE, FILM_KIND_POSITIVE},
        {"no film", kHolder, IPC_NOT_FOUND, DOCUMENT_SOURCE_POSITIVE, -9},
    };
    for (const Library &l : Libraries()) {
        for (const Case &c : cases) {
            for (uint16_t order : {kOrderRGB, kOrderBGR, kOrderXRGB}) {
                FilmPreview p = FilmOnHolder(c.colour, order);
                PREVIEW_DATA preview = PreviewOf(p);
                // The source goes in as the expectation and comes back as the verdict. It must
                // start as positive, since a negative one is refused (see below).
                DOCUMENT_SOURCE source = DOCUMENT_SOURCE_POSITIVE;
                short kind = -9;
                EXPECT_EQ(l.judgeEx(&preview, &source, &kind), c.result) << l.name << ": " << c.film;
                EXPECT_EQ(source, c.source) << l.name << ": " << c.film;
                EXPECT_EQ(kind, c.kind) << l.name << ": " << c.film;
                // The first call may have turned the source negative, which would make the second
                // call a bad parameter.
                source = DOCUMENT_SOURCE_POSITIVE;
                kind = -9;
                EXPECT_EQ(l.judge(&source, &kind, preview), c.result) << l.name << ": " << c.film;
                EXPECT_EQ(source, c.source);
            }
        }
        FilmPreview p = FilmOnHolder(kColourNegative);
        PREVIEW_DATA preview = PreviewOf(p);
        DOCUMENT_SOURCE negative = DOCUMENT_SOURCE_NEGATIVE;
        short kind = -9;
        EXPECT_EQ(l.judgeEx(&preview, &negative, &kind), IPC_BAD_PARAMETER) << l.name;
        // 300 pixels of three bytes need at least 900 bytes per row.
        preview.lBytesPerLine = 10;  // rows shorter than their pixels
        DOCUMENT_SOURCE positive = DOCUMENT_SOURCE_POSITIVE;
        EXPECT_EQ(l.judgeEx(&preview, &positive, &kind), IPC_BAD_PARAMETER) << l.name;
        // Neither refusal has touched the kind.
        EXPECT_EQ(kind, -9);
    }
}

TEST(FilmExports, FilmPreviewSession) {
    for (const Library &l : Libraries()) {
        FilmPreview p = FilmOnHolder(kColourNegative);
        PREVIEW_DATA preview = PreviewOf(p);
        short filmType = 0;
        // Fatal on failure, because the calls below need an open session.
        ASSERT_EQ(l.initialize(&preview, DOCUMENT_SOURCE_NEGATIVE, &filmType, 149, IPC_HOLDER_35MM_STRIP,
                               IPC_FILMSIZE_STRIP_OR_MOUNT, 0),
                  IPC_SUCCESS)
            << l.name;
        EXPECT_EQ(filmType, FILM_KIND_COLOUR_NEGATIVE) << l.name;

        // A film patch without pictures holds no frame: the count reports
        // nothing found, with no frames and the page type of film.
        ImgFilmType pageType = 0;
        // Starting at 7 shows that the zeros are written by the count call, even though it returns
        // IPC_NOT_FOUND.
        long count = 7, list0 = 7, list1 = 7;
        EXPECT_EQ(l.count(&preview, &filmType, &pageType, &count, &list0, &list1), IPC_NOT_FOUND) << l.name;
        EXPECT_EQ(pageType, 1);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(list0, 0);
        EXPECT_EQ(list1, 0);

        IMAGE_DATA_INFO info{};
        long rotation = 77;
        // Frame 1 of an empty list is a failure, while the reflective source below is a bad
        // parameter. The rotation is still reset from 77 to 0.
        EXPECT_EQ(l.info(DOCUMENT_SOURCE_NEGATIVE, 1, &info, 0, 0, &rotation), IPC_FAILED) << l.name;
        EXPECT_EQ(rotation, 0);
        EXPECT_EQ(l.plainInfo(DOCUMENT_SOURCE_POSITIVE, 1, &info), IPC_FAILED) << l.name;
        EXPECT_EQ(l.info(DOCUMENT_SOURCE_REFLECTIVE, 1, &info, 0, 0, &rotation), IPC_BAD_PARAMETER) << l.name;
        EXPECT_EQ(l.close(), IPC_SUCCESS);
    }
}

TEST(FilmExports, InitialisationOnPreviewsWithoutFilm) {
    for (const Library &l : Libraries()) {
        FilmPreview p = FilmOnHolder(kHolder);
        PREVIEW_DATA preview = PreviewOf(p);
        short filmType = 5;
        EXPECT_EQ(l.initialize(&preview, DOCUMENT_SOURCE_POSITIVE, &filmType, 149, IPC_HOLDER_RECOGNISE,
                               IPC_FILMSIZE_NONE, 0),
                  IPC_NOT_FOUND)
            << l.name;
        // Without film the caller's value is left as it was.
        EXPECT_EQ(filmType, 5);
        // The object stays; its count query finds no film either.
        ImgFilmType pageType = 0;
        long count = 0, list0 = 0, list1 = 0;
        // -1 names no kind, so the query has to rely on recognition.
        filmType = -1;
        EXPECT_EQ(l.count(&preview, &filmType, &pageType, &count, &list0, &list1), IPC_NOT_FOUND) << l.name;

        FilmPreview positive = FilmOnHolder(kPositive, kOrderXRGB);
        PREVIEW_DATA second = PreviewOf(positive);
        filmType = 0;
        // init follows without a close in between: a new session may replace an open one, and a
        // single close then ends it.
        EXPECT_EQ(l.init(DOCUMENT_SOURCE_POSITIVE, &filmType, second), IPC_SUCCESS) << l.name;
        EXPECT_EQ(filmType, FILM_KIND_POSITIVE) << l.name;
        EXPECT_EQ(l.close(), IPC_SUCCESS);
    }
}

TEST(FilmExports, HolderQueryOfModel67) {
    // 300 dpi; two holes of 20 pixels in the top strip whose gap is 649
    // pixels (55 mm), or 721 (61 mm).
    struct Case {
        long secondLeft;
        IPC_HolderId holder;
    } const cases[] = {{720, IPC_HOLDER_120_FILM}, {792, IPC_HOLDER_RECOGNISE}};
    for (const Library &l : Libraries()) {
        for (const Case &c : cases) {
            FilmPreview p(1000, 400, 300, kOrderRGB, 0);
            draw_patch(p, 50, 20, 70, 40, kLight);
            draw_patch(p, c.secondLeft, 20, c.secondLeft + 20, 40, kLight);
            PREVIEW_DATA preview = PreviewOf(p);
            // Reset for each case, or the 120-film answer of the first would carry over into the
            // second.
            IPC_HolderId holder = IPC_HOLDER_RECOGNISE;
            // Success does not mean that a holder was recognised: both gaps return IPC_SUCCESS,
            // and only the holder value tells 55 mm from 61 mm.
            EXPECT_EQ(l.holder(&preview, DOCUMENT_SOURCE_POSITIVE, 67, 4, &holder), IPC_SUCCESS) << l.name;
            EXPECT_EQ(holder, c.holder) << l.name << " second hole at " << c.secondLeft;
        }
        // No holes are drawn here, so nothing in the picture can suggest a holder.
        FilmPreview p(1000, 400, 300, kOrderRGB, 0);
        PREVIEW_DATA preview = PreviewOf(p);
        IPC_HolderId holder = IPC_HOLDER_RECOGNISE;
        EXPECT_EQ(l.holder(nullptr, DOCUMENT_SOURCE_POSITIVE, 67, 4, &holder), IPC_BAD_PARAMETER) << l.name;
        // Other models ask the typical standard: libkvdtr2 without hardware
        // data and libkvdtr's default table both say it has none (item 3000
        // is 0), so the holder stays.
        EXPECT_EQ(l.holder(&preview, DOCUMENT_SOURCE_NEGATIVE, 149, 4, &holder), IPC_SUCCESS) << l.name;
        EXPECT_EQ(holder, IPC_HOLDER_RECOGNISE);
    }
}

}  // namespace
