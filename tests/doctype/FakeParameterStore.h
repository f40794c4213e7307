// FakeParameterStore.h - a parameter store for the marking check that a
// test fills item by item, linked in place of either library's store: any
// item can be left out, which neither real store allows.
//
// Entry points: FakeStore (SetByte, SetLong, Erase, Clear).
#ifndef KV_TESTS_DOCTYPE_FAKE_PARAMETER_STORE_H
#define KV_TESTS_DOCTYPE_FAKE_PARAMETER_STORE_H

#include <map>
#include <tuple>

struct FakeStore {
    struct Item {
        bool isByte;
        long value;
    };
    // Marking items only: category 2, sub id 2, keyed by (item id, index).
    static std::map<std::tuple<long, long>, Item> &Items();
    static void SetByte(long item, long index, unsigned char v) { Items()[{item, index}] = {true, v}; }
    static void SetLong(long item, long index, long v) { Items()[{item, index}] = {false, v}; }
    static void Erase(long item, long index) { Items().erase({item, index}); }
    static void Clear() { Items().clear(); }
};

#endif
