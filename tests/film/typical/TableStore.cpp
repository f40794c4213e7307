// TableStore.cpp - a parameter store of the test's own, linked in place of
// the library's: it holds exactly the keys a test puts into it, including
// the per-window items (3102 to 3105, 3108, 3109) the library's store has
// no keys for, and answers every other key as absent.
//
// Entry points: CScannerInfo::CScannerInfo, ~CScannerInfo, GetScannerInfo;
// typical_test::PutByte, PutLong, PutDouble.

#include <cstring>
#include <map>
#include <tuple>

#include "CScannerInfo.h"
#include "TypicalFixture.h"

namespace {

struct Value {
    long type;  // 0 byte, 1 long, 2 double
    uint8_t b;
    long l;
    double d;
};

std::map<std::tuple<long, long, long, long>, Value> &Table() {
    static std::map<std::tuple<long, long, long, long>, Value> table;
    return table;
}

}  // namespace

CScannerInfo::CScannerInfo(long model) : m_lModel(model) {}
CScannerInfo::~CScannerInfo() = default;

bool CScannerInfo::GetScannerInfo(void *out, long category, long subId, long itemId, long index) {
    auto it = Table().find({category, subId, itemId, index});
    if (it == Table().end() || !out) return false;
    const Value &v = it->second;
    if (v.type == 0) std::memcpy(out, &v.b, 1);
    if (v.type == 1) std::memcpy(out, &v.l, 8);
    if (v.type == 2) std::memcpy(out, &v.d, 8);
    return true;
}

namespace typical_test {

void PutByte(long category, long sub, long item, long index, uint8_t value) {
    Table()[{category, sub, item, index}] = Value{0, value, 0, 0};
}
void PutLong(long category, long sub, long item, long index, long value) {
    Table()[{category, sub, item, index}] = Value{1, 0, value, 0};
}
void PutDouble(long category, long sub, long item, long index, double value) {
    Table()[{category, sub, item, index}] = Value{2, 0, 0, value};
}

}  // namespace typical_test

namespace typical_test {

void EraseItem(long category, long sub, long item, long index) { Table().erase({category, sub, item, index}); }

}  // namespace typical_test

namespace typical_test {

void ClearItems() { Table().clear(); }

}  // namespace typical_test
