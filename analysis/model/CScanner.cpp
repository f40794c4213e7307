// CScanner.cpp - the per-model properties that both detection libraries
// answer alike: version and capability predicates, edge kernel, multi-photo
// margins, erase area, holder rotations by holder and film size, holder
// presets and the fixed film thresholds.
//
// Entry points: the CScanner members not marked (file) in CScanner.h.
//
// Model id windows: a predicate owns a window [lo, hi] of ids with one byte
// per id. An id is inside when (id - lo), taken unsigned, is at most hi - lo,
// so negative ids (-1 is "no model") are outside every window.

#include "CScanner.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

template <long Lo, long Hi>
struct IdWindow {
    uint8_t bytes[Hi - Lo + 1] = {};

    constexpr IdWindow(std::initializer_list<long> present) {
        for (long id : present) bytes[id - Lo] = 1;
    }

    // The window's byte for an id inside it, else the given answer.
    constexpr uint8_t Answer(long model, uint8_t outside) const {
        unsigned long offset = static_cast<unsigned long>(model) - static_cast<unsigned long>(Lo);
        return offset <= static_cast<unsigned long>(Hi - Lo) ? bytes[offset] : outside;
    }
};

constexpr IdWindow<0, 44> k360{1,  2,  4,  8,  11, 12, 14, 16, 18, 20, 23, 25, 28,
                               30, 32, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43};
constexpr IdWindow<35, 62> k370{36, 38, 40, 42, 44, 47, 49, 51, 52, 53, 55, 56, 57, 58, 59, 60, 61};
constexpr IdWindow<52, 60> k381{53, 54, 57, 59};
constexpr IdWindow<63, 90> k413{64, 66, 68, 69, 76, 78, 80, 83, 85};
constexpr IdWindow<91, 97> k415{92, 94, 96};
constexpr IdWindow<99, 101> k420{100};
constexpr IdWindow<52, 79> kFilmAreaSkew{53, 54, 55, 57, 59, 61, 62, 63, 64, 65, 66, 67, 68, 69,
                                         70, 71, 72, 73, 74, 76, 78};
constexpr IdWindow<52, 58> kFugFixMonoNega{52, 56, 58};

bool IsOneOf(long model, std::initializer_list<long> ids) {
    for (long id : ids)
        if (id == model) return true;
    return false;
}

// Models whose black-and-white film threshold is not capped.
bool KeepsBWFilmThreshold(long model) {
    return IsOneOf(model, {0,  3,  5,  6,  7,  9,  10, 13, 15, 17, 19, 21, 22, 24, 26, 27, 29, 31,
                           33, 35, 37, 39, 41, 43, 44, 45, 46, 48, 50, 52, 54, 60, 62, 63, 65, 67});
}

// Models whose mount film size keeps the caller's (rounded) values.
bool KeepsMountFilmSize(long model) {
    return IsOneOf(model, {0,  3,  5,  6,  7,  9,  10, 13, 15, 17, 19, 21, 22, 24, 26, 27, 29,
                           31, 33, 35, 37, 39, 41, 43, 44, 45, 46, 48, 50, 54, 62, 63, 65, 67});
}

HOLDER_PRESET_INFO Preset(std::initializer_list<long> values) {
    long v[13] = {};
    long k = 0;
    for (long value : values)
        if (k < 13) v[k++] = value;
    return HOLDER_PRESET_INFO{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]};
}

}  // namespace

uint8_t CScanner::Func360Support(long model) { return k360.Answer(model, 1); }

uint8_t CScanner::Func370Support(long model) { return Func360Support(model) ? k370.Answer(model, 1) : 0; }

uint8_t CScanner::Upper381Version(long model) {
    return Func360Support(model) && Func370Support(model) ? k381.Answer(model, 1) : 0;
}

uint8_t CScanner::Upper413Version(long model) { return Upper381Version(model) ? k413.Answer(model, 1) : 0; }

uint8_t CScanner::Upper415Version(long model) { return Upper413Version(model) ? k415.Answer(model, 1) : 0; }

uint8_t CScanner::Upper420Version(long model) { return Upper415Version(model) ? k420.Answer(model, 1) : 0; }

uint8_t CScanner::FuncFilmAreaSkew(long model) { return kFilmAreaSkew.Answer(model, 1); }

uint8_t CScanner::IsFugFixMonoNega(long model) { return kFugFixMonoNega.Answer(model, 0); }

uint8_t CScanner::IsNegaLamp(long model) { return model == 60 ? 1 : Upper381Version(model); }

uint8_t CScanner::HasHolderHole(long model) { return model == 60 ? 1 : 0; }

uint8_t CScanner::GetEdgeMatrix(long model, float *kernel) {
    static const float kFour[9] = {0, -1, 0, -1, 4, -1, 0, -1, 0};
    static const float kSix[9] = {0, -1, 0, -2, 6, -2, 0, -1, 0};
    static const float kEight[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
    if (!kernel) return 0;  // nothing written is not reported as written
    const float *source = kEight;
    if (IsOneOf(model, {0, 3, 10, 27}))
        source = kFour;
    else if (IsOneOf(model, {70, 71, 72, 74, 87, 88, 89, 90, 91, 93}))
        source = kSix;
    std::memcpy(kernel, source, sizeof kEight);
    return 1;
}

MYRECT CScanner::GetMPFMarginData(long model) {
    long m = model == 82 ? -1 : 0;
    return MYRECT{m, m, m, m};
}

uint8_t CScanner::GetEraseInfo(long model, long mode, ERASE_INFO *info) {
    if (!info) return 0;
    *info = ERASE_INFO{};
    uint8_t found = 0;
    if (model == 69 && mode == 1) {
        static const float kKernel[9] = {0, 0, 0, -1, 2, -1, 0, 0, 0};
        info->lThreshold = 70;
        info->lAreaThreshold = 65;
        std::memcpy(info->fKernel, kKernel, sizeof kKernel);
        info->dTop = 20.0;
        info->dLeft = 0.0;
        info->dBottom = 50.0;
        info->dRight = 220.0;
        found = 1;
    }
    info->dTop /= 25.4;
    info->dLeft /= 25.4;
    info->dBottom /= 25.4;
    info->dRight /= 25.4;
    return found;
}

int32_t CScanner::GetRotatInfo_HOV31(IPC_HolderId holder, IPC_FilmSize size) {
    switch (holder) {
    case IPC_HOLDER_REFLECTIVE:
    case IPC_HOLDER_35MM_STRIP:
    case IPC_HOLDER_4X5_INCH:
        return 270;
    case IPC_HOLDER_SLIDE_MOUNT:
        return 0;
    case IPC_HOLDER_120_FILM:
        if (size == IPC_FILMSIZE_120_1 || size == IPC_FILMSIZE_120_2) return 0;
        if (size == IPC_FILMSIZE_120_3 || size == IPC_FILMSIZE_120_4 || size == IPC_FILMSIZE_120_5) return 270;
        return -1;
    default:
        return -1;
    }
}

int32_t CScanner::GetRotationInfo(long, IPC_HolderId holder, IPC_FilmSize size) {
    return holder == IPC_HOLDER_RECOGNISE ? -1 : GetRotatInfo_HOV31(holder, size);
}

HOLDER_PRESET_INFO CScanner::GetMountPreset(long model) {
    switch (model) {
    case 52:
        return Preset({24, 162, 2, 4, 80, 70, 512, 510, 0, 40, 40, 40, 40});
    case 56:
    case 58:
        return Preset({37, 0, 1, 4, 0, 70, 480, 510, 0, 30, 50, 20, 50});
    case 60:
        return Preset({298, 40, 2, 4, 284, 395, 356, 246, 266, -35, -25, -30, -35});
    case 65:
        return Preset({85, 0, 1, 2, 0, 71, 490, 510, 0, 60, 60, 60, 60});
    case 67:
        return Preset({27, 0, 1, 4, 0, 70, 470, 509, 0, 43, 34, 5, 38});
    default:
        return HOLDER_PRESET_INFO{};
    }
}

HOLDER_PRESET_INFO CScanner::GetBrowniePreset(long model) {
    if (model == 67 || model == 84) return Preset({657, 45, 1, 1, 0, 0, 560, 1218, 598, 0, 0, 0, 0});
    return Preset({304, 236, 1, 1, 0, 0, 560, 2150, 275, 0, 0, 0, 0});
}

HOLDER_PRESET_INFO CScanner::Get4x5inchPreset(long) {
    return Preset({542, 37, 1, 1, 0, 0, 955, 1190, 495, 0, 0, 0, 0});
}

long CScanner::Get35mmHolderHoleDiff(long model) { return model == 60 ? 145 : -1; }

long CScanner::GetNoFilmThre_forAnalysHolder(long) { return 225; }

long CScanner::GetPosiMinThreshold(long model) { return model == 60 ? 5 : 0; }

long CScanner::GetPosiIDThreshold(long) { return 0; }

int16_t CScanner::GetBWFilmThreshold(long model, short threshold) {
    if (KeepsBWFilmThreshold(model)) return threshold;
    return threshold > 25 ? 25 : threshold;
}

uint8_t CScanner::GetAnalysMountFilmSize(long model, long, double *width, double *height) {
    if (!width || !height) return 0;
    // Rounded to hundredths by truncation in floating point, which gives the
    // same value as through an integer without overflowing one for a huge
    // or non-finite caller's value.
    *width = std::trunc(*width * 100 + 0.5) * 0.01;
    *height = std::trunc(*height * 100 + 0.5) * 0.01;
    if (model == 60) {
        *width = 1.56;
        *height = 1.13;
    } else if (!KeepsMountFilmSize(model)) {
        *width = 1.35;
        *height = 1.35;
    }
    return 1;
}
