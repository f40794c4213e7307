// ScriptedStore.h - a parameter store whose items a test sets: each key
// (category, sub id, item id, index) is present with a byte or a long, or
// absent. Stands in for libkvdtr's built-in store in film_classic_store_tests.
//
// Entry points: ScriptParameter, ClearParameters.
#ifndef KV_TESTS_FILM_CLASSIC_SCRIPTED_STORE_H
#define KV_TESTS_FILM_CLASSIC_SCRIPTED_STORE_H

// Makes the key present with a byte value (or a long one when asLong).
void ScriptParameter(long category, long sub, long item, long index, long value, bool asLong = false);
void ClearParameters();

#endif
