// HolderRootCheck.cpp - the film-holder check by white and black areas: per
// model, one or more variants of a white rectangle (where a holder shows a
// light window) and a black rectangle (where it is dark), tried in order.
//
// Entry points: ReflectiveCheck::CheckHolderRoot, SetParamA, SetParamAAFL,
// CheckHolderA.

#include <algorithm>
#include <new>

#include "DocTypeChecks.h"

namespace {

// Rectangles are top, bottom, left, right in preview pixels.
struct VariantTable {
    long lVariants;
    MYRECT white[3];
    MYRECT black[3];
    long lMaxWhite;
    long lMinWhite;
};

constexpr long kMostVariants = 3;

const VariantTable kModel48{3,
                            {{527, 566, 49, 121}, {0, 31, 307, 389}, {0, 31, 192, 268}},
                            {{300, 350, 70, 130}, {110, 160, 305, 365}, {110, 160, 185, 245}},
                            851,
                            474};
const VariantTable kModel50{1, {{15, 60, 20, 105}}, {{100, 200, 40, 80}}, 851, 474};
const VariantTable kModel52{1, {{11, 68, 365, 403}}, {{200, 250, 375, 400}}, 550, 270};
const VariantTable kModel56{2,
                            {{118, 172, 13, 39}, {362, 416, 257, 283}},
                            {{260, 320, 270, 280}, {260, 320, 270, 280}},
                            547,
                            294};
const VariantTable kModel77{2,
                            {{116, 172, 14, 44}, {362, 418, 257, 287}},
                            {{260, 320, 270, 280}, {260, 320, 270, 280}},
                            547,
                            294};
// Model 65's second scan unit.
const VariantTable kModel65Unit2{1, {{537, 577, 204, 284}}, {{541, 570, 136, 200}}, 851, 474};

const VariantTable *TableOf(long model) {
    switch (model) {
    case 48: case 65: return &kModel48;
    case 50: case 67: return &kModel50;
    case 52: case 79: return &kModel52;
    case 56: case 58: case 75: return &kModel56;
    case 77: return &kModel77;
    default: return nullptr;
    }
}

// The arrays hold `variants` entries; a table never writes past them.
void Fill(WHITE_AREA_HOLDER_PARA &p, const VariantTable &t, long variants) {
    const long n = std::min(std::max(variants, 0L), t.lVariants);
    for (long i = 0; i < n; ++i) {
        p.pWhite[i] = t.white[i];
        p.pBlack[i] = t.black[i];
    }
    p.lVariants = n;
    p.lMaxWhite = t.lMaxWhite;
    p.lMinWhite = t.lMinWhite;
}

}  // namespace

int32_t ReflectiveCheck::SetParamA(WHITE_AREA_HOLDER_PARA &p, long model, long variants) {
    const VariantTable *t = TableOf(model);
    if (!t) return 2;
    Fill(p, *t, variants);
    return 0;
}

int32_t ReflectiveCheck::SetParamAAFL(WHITE_AREA_HOLDER_PARA &p, long model, long variants) {
    if (model != 65) return 2;
    Fill(p, kModel65Unit2, variants);
    return 0;
}

int32_t ReflectiveCheck::CheckHolderRoot(DETECT_DATA &data, int &found, long unit, unsigned long model,
                                      long variants) {
    found = 0;
    // No table has more than three variants, so no more are ever filled.
    const long n = std::min(std::max(variants, 0L), kMostVariants);
    WHITE_AREA_HOLDER_PARA p{};
    p.sIndex = -1;
    p.pWhite = new (std::nothrow) MYRECT[n > 0 ? n : 1]();
    p.pBlack = new (std::nothrow) MYRECT[n > 0 ? n : 1]();
    int32_t result = 1;
    if (p.pWhite && p.pBlack) {
        // An id beyond the range of long is no model of either table.
        const long id = model > static_cast<unsigned long>(__LONG_MAX__) ? -1 : static_cast<long>(model);
        result = unit == 2 ? SetParamAAFL(p, id, n) : SetParamA(p, id, n);
        if (result == 0) result = CheckHolderA(data, p, found, p.sIndex);
    }
    delete[] p.pWhite;
    delete[] p.pBlack;
    return result;
}

int32_t ReflectiveCheck::CheckHolderA(DETECT_DATA &data, WHITE_AREA_HOLDER_PARA &p, int &found, short &index) {
    found = 0;
    index = -1;
    Wrapper w(data);
    if (!w.m_bReadable) return 2;
    if (p.lVariants > 0 && (!p.pWhite || !p.pBlack)) return 2;
    long uncertain = -1;
    for (long i = 0; i < p.lVariants; ++i) {
        long r = 0;
        if (int32_t e = CheckWhiteArea(w, p.pWhite[i], &p.white, &p.black, p.lMaxWhite, p.lMinWhite, r)) return e;
        if (r == 1) {
            long edge = 0;
            if (int32_t e = CheckWhiteAreaEdge(w, p.pWhite[i], p.white, edge)) return e;
            if (edge == 1) {
                found = 1;
                index = static_cast<short>(i);
            } else if (edge == -1) {
                long b = 0;
                CheckBlackArea(w, p.pBlack[i], p.black, b);
                if (b == 1) {
                    found = 1;
                    index = static_cast<short>(i);
                }
            }
            return 0;
        }
        if (r == -1) uncertain = i;
    }
    if (uncertain >= 0) {
        // The black level is the one the last variant measured.
        long b = 0;
        CheckBlackArea(w, p.pBlack[uncertain], p.black, b);
        if (b == 1) {
            found = 1;
            index = static_cast<short>(uncertain);
        }
    }
    return 0;
}
