// StorePut.cpp - the fixture's item writers over the library's own
// parameter store (the store of libkvdtr2, filled by key).
//
// Entry points: typical_test::PutByte, PutLong, PutDouble.

#include "CScannerInfo.h"
#include "TypicalFixture.h"

namespace typical_test {

// SetScannerInfo takes the index before the item id.
void PutByte(long category, long sub, long item, long index, uint8_t value) {
    CScannerInfo(0).SetScannerInfo(&value, category, sub, index, item);
}
void PutLong(long category, long sub, long item, long index, long value) {
    CScannerInfo(0).SetScannerInfo(&value, category, sub, index, item);
}
void PutDouble(long category, long sub, long item, long index, double value) {
    CScannerInfo(0).SetScannerInfo(&value, category, sub, index, item);
}

}  // namespace typical_test
