// PageOperationsPending.cpp - NOT BUILT YET: document location (mode 32)
// and skew-only straightening (mode 16) are still to come. Until they are,
// both operations leave the page exactly as it came, which is what each
// operation answers for a page it cannot process.

#include "PageOperations.h"

void deskew_image(void **, uint64_t *, uint32_t, uint32_t *, uint32_t *, uint32_t *, uint32_t, uint32_t,
                  uint32_t) {}

void locate_and_deskew_image(void **, uint64_t *, uint32_t, uint32_t *, uint32_t *, uint32_t *, uint32_t,
                             uint32_t, uint32_t, bool, GammaType, uint32_t) {}
