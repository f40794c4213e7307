// ReferenceRotateRows.h - frozen copy of the skew-only mode's colour rotation
// (see ReferenceRotateRows.cpp). Not built into any deliverable.
//
// Entry point: reference::rotate_rows.
#ifndef KV_TESTS_REFERENCE_ROTATE_ROWS_H
#define KV_TESTS_REFERENCE_ROTATE_ROWS_H

#include "DeskewImage.h"

namespace reference {

void rotate_rows(const RotateJob &job);

}  // namespace reference

#endif
