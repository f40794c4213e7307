// WorkerRequests.h - the request records of the blank-page, punched-hole
// and image-type operations for a drawn page, as a frontend fills them.
#ifndef KV_TESTS_DTR_WORKER_REQUESTS_H
#define KV_TESTS_DTR_WORKER_REQUESTS_H

#include <cstring>

#include "PageFixture.h"
#include "TwkqRecords.h"

constexpr unsigned long kModelQL210 = 149;

inline TWKQ_DETECTIONDATA DetectionAt(Page &page, long dpi) {
    TWKQ_DETECTIONDATA d = DetectionOf(page);
    d.lResolution = dpi;
    return d;
}

inline TWKQ_BLANKPAGE BlankRequest(Page &page, long dpi, long level) {
    TWKQ_BLANKPAGE r;
    std::memset(&r, 0, sizeof r);
    r.dwModelID = kModelQL210;
    r.lLevel = level;
    r.DetectionData = DetectionAt(page, dpi);
    r.wBlank = 7;  // neither answer, so that a missing write shows
    return r;
}

inline TWKQ_HOLECLEARNESS HoleRequest(Page &page, long dpi, long mode = 0) {
    TWKQ_HOLECLEARNESS r;
    std::memset(&r, 0, sizeof r);
    r.lMode = mode;
    r.dwModelID = kModelQL210;
    r.DetectionData = DetectionAt(page, dpi);
    return r;
}

inline TWKQ_JUDGEIMAGETYPE TypeRequest(Page &page, long dpi) {
    TWKQ_JUDGEIMAGETYPE r;
    std::memset(&r, 0, sizeof r);
    r.dwModelID = kModelQL210;
    r.DetectionData = DetectionAt(page, dpi);
    r.bResult = 7;
    return r;
}

#endif
