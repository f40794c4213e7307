// TwFix32.h - the TWAIN fixed-point value: a signed whole part and a
// fraction in 1/65536. Shared by the request records and the service's
// image description, which both cross library boundaries with it.
#ifndef KV_DTR_RECORDS_TW_FIX32_H
#define KV_DTR_RECORDS_TW_FIX32_H

#include <cstddef>
#include <cstdint>

struct TW_FIX32 {
    int16_t Whole;
    uint16_t Frac;
};
static_assert(sizeof(TW_FIX32) == 4);
static_assert(offsetof(TW_FIX32, Frac) == 2);

#endif
