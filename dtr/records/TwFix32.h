// TwFix32.h - rounding floating values into TWAIN fixed point and back, as
// libkvdtr2 does it internally.
//
// Entry points: FloatToFix32, Fix32ToDouble.
#ifndef KV_DTR_RECORDS_TWFIX32_H
#define KV_DTR_RECORDS_TWFIX32_H

#include "TwkqRecords.h"

// kvdip exports a FloatToFix32 of its own with C linkage; this one stays
// inside libkvdtr2 so the two never bind to each other. Kept out of the
// records header so that the service can include the layouts without it.
KV_DTR_INTERNAL void FloatToFix32(double value, TW_FIX32 *out);
KV_DTR_INTERNAL double Fix32ToDouble(const TW_FIX32 &fix);

#endif
