// PageOperationsPending.cpp - NOT BUILT YET: skew-only straightening
// (mode 16) is still to come. Until it is, the operation leaves the page
// exactly as it came, which is what it answers for a page it cannot process.

#include "PageOperations.h"

void deskew_image(void **, uint64_t *, uint32_t, uint32_t *, uint32_t *, uint32_t *, uint32_t, uint32_t,
                  uint32_t) {}
