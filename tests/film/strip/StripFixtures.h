// StripFixtures.h - 35 mm strip holder previews with known geometry for the
// strip analysis: holder windows (lamp light where no film lies), film
// strips with their base and pictures drawn in a window's own strip
// coordinates (c along the strip from the window's start, r across it from
// the window's first row), in either orientation; the rectangle a drawn
// stretch occupies on the preview; and a recogniser set up as the strip
// analysis finds it.
//
// Entry points: StripWindow, HolderPreview, StripImage, StripCfar,
// UseDefaultThresholds, SetSizes300, SameRect, Describe,
// kNegaBase, kNegaPicture, kPosiBase, kPosiPicture.
//
// A vertical window holds a strip that runs down the preview: strip column
// c is preview row top + c, strip row r is preview column
// left + across - 1 - r (the turn the analysis itself makes).
#ifndef KV_TESTS_FILM_STRIP_FIXTURES_H
#define KV_TESTS_FILM_STRIP_FIXTURES_H

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "FilmTestSupport.h"
#include "HardwareData.h"

// Film colours whose shade 0.3 R + 0.59 G + 0.11 B lies well inside a level.
inline constexpr Rgb kNegaBase{180, 110, 60};     // shade 125.5 -> 125; orange mask
inline constexpr Rgb kNegaPicture{60, 40, 30};    // 44.9 -> 44; exposed, dense
inline constexpr Rgb kPosiBase{34, 30, 28};       // 30.98 -> 30; unexposed reversal film
inline constexpr Rgb kPosiPicture{200, 170, 140}; // 175.7 -> 175

// The picture of a full frame: 425 columns (36 mm at 300 dpi) and rows 8 to
// 291 of a 300-row window (284 rows, 24 mm).
inline constexpr long kPictureAlong = 425;
inline constexpr long kPictureTop = 8;
inline constexpr long kPictureRows = 284;
inline constexpr long kAcross = 300;

struct StripWindow {
    long left, top;  // preview position of the window's corner
    long along, across;
    bool vertical;

    long width() const { return vertical ? across : along; }
    long height() const { return vertical ? along : across; }

    LOCATION_DATA Location() const {
        LOCATION_DATA w{};
        w.lLeft = left, w.lTop = top;
        w.lWidth = w.lRectWidth = width();
        w.lHeight = w.lRectHeight = height();
        return w;
    }

    // The preview rectangle of strip columns c0..c1-1 and rows r0..r1-1.
    LOCATION_DATA Rect(long c0, long r0, long c1, long r1) const {
        LOCATION_DATA d{};
        if (vertical) {
            d.lLeft = left + across - r1, d.lWidth = r1 - r0;
            d.lTop = top + c0, d.lHeight = c1 - c0;
        } else {
            d.lLeft = left + c0, d.lWidth = c1 - c0;
            d.lTop = top + r0, d.lHeight = r1 - r0;
        }
        d.lRectWidth = d.lWidth, d.lRectHeight = d.lHeight;
        return d;
    }

    void Draw(FilmPreview &p, long c0, long r0, long c1, long r1, Rgb c) const {
        const LOCATION_DATA d = Rect(c0, r0, c1, r1);
        draw_patch(p, d.lLeft, d.lTop, d.lLeft + d.lWidth, d.lTop + d.lHeight, c);
    }
    void Open(FilmPreview &p) const { Draw(p, 0, 0, along, across, kLight); }
    // Film from column c0 to c1 - 1, over the whole window across.
    void Film(FilmPreview &p, long c0, long c1, Rgb base) const { Draw(p, c0, 0, c1, across, base); }
    void Picture(FilmPreview &p, long c0, Rgb picture) const {
        Draw(p, c0, kPictureTop, c0 + kPictureAlong, kPictureTop + kPictureRows, picture);
    }
};

// A preview around the given windows: holder everywhere, 60 columns and 50
// rows of it beyond the farthest window.
inline FilmPreview HolderPreview(const std::vector<StripWindow> &windows, uint16_t order = kOrderRGB,
                                 long padding = 0) {
    long w = 0, h = 0;
    for (const StripWindow &s : windows) {
        w = std::max(w, s.left + s.width() + 60);
        h = std::max(h, s.top + s.height() + 50);
    }
    FilmPreview p(w, h, 300, order, padding, kHolder);
    for (const StripWindow &s : windows) s.Open(p);
    return p;
}

// A strip image as the analysis keeps one: rows padded to four bytes.
inline FilmPreview StripImage(long w, long h, uint16_t order, Rgb fill) {
    const long bpp = order == kOrderXRGB ? 4 : 3;
    return FilmPreview(w, h, 300, order, (w * bpp + 3) / 4 * 4 - w * bpp, fill);
}

// libkvdtr2's thresholds as after a failed load of the hardware data: the
// built-in defaults (holder 25, no film 225, film base 120 or 25). Before
// any load the store's zeros would stand.
inline void UseDefaultThresholds() { g_LastHrdFileError = 1; }

// The six frame and gap sizes at 300 dpi as the strip analysis holds them
// in pixels: 34, 36, 38 mm and 1, 2, 3 mm.
inline void SetSizes300(CFAR &far) {
    const double sizes[6] = {402, 425, 449, 12, 24, 35};
    for (int i = 0; i < 6; ++i) far.m_dFrameSepSizes[i] = sizes[i];
}

// A recogniser on the strip holder with the preview attached, the film
// kind, the windows as its StripList and the strips' orientation in the
// parameter store.
struct StripCfar {
    CFAR far;
    explicit StripCfar(unsigned long model = 149, IPC_HolderId holder = IPC_HOLDER_35MM_STRIP,
                       IPC_FilmSize size = IPC_FILMSIZE_NONE)
        : far(model, holder, size, 0) {}

    void Start(FilmPreview &p, FilmKind kind, const std::vector<StripWindow> &windows) {
        Attach(far, p);
        far.m_wFilmKind = kind;
        std::free(far.m_pStripList);
        far.m_pStripList = static_cast<LOCATION_DATA *>(std::calloc(windows.size() + 1, sizeof(LOCATION_DATA)));
        for (size_t i = 0; i < windows.size(); ++i) far.m_pStripList[i] = windows[i].Location();
        far.m_lStripCount = static_cast<long>(windows.size());
        uint8_t vertical = !windows.empty() && windows[0].vertical ? 1 : 0;
        far.m_ScannerInfo.SetScannerInfo(&vertical, 3, 4, 0, 3101);
    }
};

inline bool SameRect(const LOCATION_DATA &a, const LOCATION_DATA &b) {
    return a.lLeft == b.lLeft && a.lTop == b.lTop && a.lWidth == b.lWidth && a.lHeight == b.lHeight &&
           a.lRectWidth == b.lRectWidth && a.lRectHeight == b.lRectHeight;
}

inline std::string Describe(const LOCATION_DATA &d) {
    return "left " + std::to_string(d.lLeft) + " top " + std::to_string(d.lTop) + " width " +
           std::to_string(d.lWidth) + " height " + std::to_string(d.lHeight) + " (" + std::to_string(d.lRectWidth) +
           " x " + std::to_string(d.lRectHeight) + ")";
}

#endif
