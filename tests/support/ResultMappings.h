// ResultMappings.h - what each analysis result becomes at a DTR_* function:
// the return value, the condition code and the record's result, written
// from the mapping table of the request records (0 success; 3 nothing found
// and 7 adjusted succeed with results 2 and 1; 1, 5 and 6 are bad values;
// 2 is out of memory; 4 and every code from 8 up are general failures).
// One table for every test that checks the mapping, at whatever level.
//
// Entry point: kResultMappings.
#ifndef KV_TESTS_SUPPORT_RESULT_MAPPINGS_H
#define KV_TESTS_SUPPORT_RESULT_MAPPINGS_H

#include <cstdint>

struct MappedResult {
    int32_t e;  // the analysis result (IPCError)
    uint16_t ret, cc;
    long result;
};

inline constexpr MappedResult kResultMappings[] = {
    {0, 0, 0, 0},   {1, 1, 10, -1}, {2, 1, 2, -1},   {3, 0, 0, 2},   {4, 1, 1, -1},     {5, 1, 10, -1},
    {6, 1, 10, -1}, {7, 0, 0, 1},   {8, 1, 1, -1},   {9, 1, 1, -1},  {100, 1, 1, -1},   {200, 1, 1, -1},
    {65535, 1, 1, -1},
};

#endif
