// MarginTablesBuiltIn.cpp - libkvdtr's 23 built-in margin tables, A to W.
// Each holds three rows, for margin sizes 0, 1 and 2; a row is top,
// bottom, left, right in mm. Tables A to G are the default tables that
// libkvdtr2 also has built in.
//
// Entry point: GetBuiltInMarginTable.

#include "BuiltInTables.h"

namespace {

constexpr MYMARGINRECT Each(double v) { return {v, v, v, v}; }
constexpr MYMARGINRECT Zero = Each(0.0);
// Rows whose top and bottom, and left and right, are alike.
constexpr MYMARGINRECT Pair(double topBottom, double leftRight) {
    return {topBottom, topBottom, leftRight, leftRight};
}

constexpr BUILTIN_MARGIN_TABLE kTables[23] = {
    /* A */ {{{-1.5, -0.5, -0.8, -0.8}, Zero, Each(5.0)}},
    /* B */ {{Each(-1.0), Zero, Each(5.0)}},
    /* C */ {{Each(2.0), Each(4.0), Each(8.0)}},
    /* D */ {{Each(-0.5), Zero, Each(1.0)}},
    /* E */ {{Each(-0.5), Zero, Each(1.0)}},
    /* F */ {{Each(-1.0), Zero, Each(3.0)}},
    /* G */ {{Pair(-1.3, -2.0), Zero, Each(2.0)}},
    /* H */ {{Each(-2.0), Zero, Each(5.0)}},
    /* I */ {{Pair(-1.0, -1.5), Zero, Each(5.0)}},
    /* J */ {{Pair(-1.5, -0.8), Zero, Each(5.0)}},
    /* K */ {{Pair(-0.5, -1.0), Pair(-0.2, -0.5), Each(1.0)}},
    /* L */ {{Pair(-0.6, -1.1), Pair(-0.2, -0.5), Each(1.0)}},
    /* M */ {{Each(-0.8), Zero, Each(1.0)}},
    /* N */ {{{-2.0, -1.0, -1.2, -1.2}, Pair(-0.4, -0.5), Pair(2.1, 0.5)}},
    /* O */ {{Pair(-0.7, -1.1), Pair(-0.2, -0.5), Each(1.0)}},
    /* P */ {{Pair(-0.5, -1.1), Pair(-0.2, -0.5), Each(1.0)}},
    /* Q */ {{Each(-1.5), Zero, Each(1.0)}},
    /* R */ {{Pair(-0.5, -1.5), Pair(-0.2, -0.5), Each(1.0)}},
    /* S */ {{Pair(-0.5, -0.8), Zero, Each(1.0)}},
    /* T */ {{Pair(-0.5, -1.7), Pair(-0.2, -0.5), Each(1.0)}},
    /* U */ {{Each(-0.6), Zero, Each(1.0)}},
    /* V */ {{Each(-1.0), Zero, Each(1.0)}},
    /* W */ {{Each(-1.6), Zero, Each(3.0)}},
};

}  // namespace

const BUILTIN_MARGIN_TABLE *GetBuiltInMarginTable(char letter) {
    if (letter < 'A' || letter > 'W') return nullptr;
    return &kTables[letter - 'A'];
}
