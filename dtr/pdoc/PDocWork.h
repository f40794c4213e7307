// PDocWork.h - what the page-processing workers share inside their area:
// the owner of a movable-memory work block and the pixel size of a page's
// data type. Internal to dtr/pdoc.
//
// Entry points: WorkBlock, BytesPerPixelOfType.
#ifndef KV_DTR_PDOC_PDOC_WORK_H
#define KV_DTR_PDOC_PDOC_WORK_H

#include <cstdint>

#include "windows.h"

// Releases a work block on every path out of a step.
struct WorkBlock {
    void *p;
    explicit WorkBlock(void *block) : p(block) {}
    ~WorkBlock() {
        if (p) GlobalFree(p);
    }
    WorkBlock(const WorkBlock &) = delete;
    WorkBlock &operator=(const WorkBlock &) = delete;
};

// Bytes a pixel of a page's data type (TWKQ_DATATYPE_*): four bytes 4,
// grey 1, RGB and BGR 3.
inline long BytesPerPixelOfType(uint16_t type) { return type == 2 ? 4 : type == 3 ? 1 : 3; }

#endif
