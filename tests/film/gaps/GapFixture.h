// GapFixture.h - a recogniser set up for the gap steps at 254 dpi, where a
// millimetre is exactly ten pixels: the 35 mm frame sizes (34 / 36 / 38 mm
// frames, 1 / 2 / 3 mm gaps), the shortest frame 18 mm and the longest
// 34 mm, and helpers to build and read candidate lists.
#ifndef KV_TESTS_FILM_GAP_FIXTURE_H
#define KV_TESTS_FILM_GAP_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "CFAR.h"

using Range = std::pair<long, long>;
using Ranges = std::vector<Range>;

inline void SetStripSizes(CFAR &far, const double (&sizes)[6]) {
    for (int i = 0; i < 6; ++i) far.m_dFrameSepSizes[i] = sizes[i];
}

inline constexpr double k35mmSizes[6] = {34.0, 36.0, 38.0, 1.0, 2.0, 3.0};

// A malloc'ed SLIT_DATA, as the steps expect to own and replace.
inline SLIT_DATA MakeSlits(const Ranges &ranges) {
    SLIT_DATA d{nullptr, nullptr, nullptr, static_cast<long>(ranges.size())};
    if (ranges.empty()) return d;
    d.plStart = static_cast<long *>(std::malloc(ranges.size() * sizeof(long)));
    d.plEnd = static_cast<long *>(std::malloc(ranges.size() * sizeof(long)));
    d.plWidth = static_cast<long *>(std::malloc(ranges.size() * sizeof(long)));
    for (size_t i = 0; i < ranges.size(); ++i) {
        d.plStart[i] = ranges[i].first;
        d.plEnd[i] = ranges[i].second;
        d.plWidth[i] = ranges[i].second - ranges[i].first;
    }
    return d;
}

inline Ranges ReadSlits(const SLIT_DATA &d) {
    Ranges out;
    for (long i = 0; i < d.lCount; ++i) out.emplace_back(d.plStart[i], d.plEnd[i]);
    return out;
}

inline void FreeSlits(SLIT_DATA &d) {
    std::free(d.plStart);
    std::free(d.plEnd);
    std::free(d.plWidth);
    d = SLIT_DATA{nullptr, nullptr, nullptr, 0};
}

// Column counts of a strip H rows high: `picture` everywhere (0 marks),
// with the given inclusive column ranges dark (every row marked).
inline std::vector<long> Columns(long W, long H, const Ranges &dark) {
    std::vector<long> c(static_cast<size_t>(W), 0);
    for (const Range &r : dark)
        for (long x = r.first; x <= r.second && x < W; ++x)
            if (x >= 0) c[static_cast<size_t>(x)] = H;
    return c;
}

struct GapFixture : ::testing::Test {
    static constexpr long kDpi = 254;  // 10 pixels a millimetre
    static constexpr long kH = 100;    // strip height: picture below 75 marks a column
    CFAR far{149, IPC_HOLDER_35MM_STRIP, IPC_FILMSIZE_NONE, 0};

    void SetUp() override {
        far.m_FilmData.lResolution = kDpi;
        SetStripSizes(far, k35mmSizes);
        far.m_lRefLength1 = 220;
        far.m_lRefLength2 = 180;
        far.m_lRefLength3 = 340;
        SetRange(0, 1999);
    }
    void SetRange(long left, long right) { far.m_AnalysisRange = MYRECT{0, kH - 1, left, right}; }
};

#endif
