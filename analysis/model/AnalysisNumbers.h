// AnalysisNumbers.h - number conversions that every analysis area and the
// page-processing workers of both libraries share. Internal: nothing here
// is exported.
//
// Entry point: TruncL.
#ifndef KV_ANALYSIS_MODEL_ANALYSIS_NUMBERS_H
#define KV_ANALYSIS_MODEL_ANALYSIS_NUMBERS_H

#include <cmath>

// trunc() into a long, saturated at +-9.2e18 and 0 for NaN: values beyond
// the long range come only from absurd callers' records, and the plain
// conversion of such a value would be undefined.
inline long TruncL(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return 9200000000000000000L;
    if (v <= -9.2e18) return -9200000000000000000L;
    return static_cast<long>(v);
}

#endif
