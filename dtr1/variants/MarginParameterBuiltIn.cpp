// MarginParameterBuiltIn.cpp - libkvdtr's default margins.
//
// Entry point: GetMarginParameter.
//
// NOT BUILT YET: the per-model margin tables of the first-generation
// models, chosen with the model and the four selectors. Until they exist
// every model answers the built-in rows that libkvdtr2 uses without
// hardware data.

#include "MarginTables.h"

MYMARGINRECT GetMarginParameter(long docId, long row, long scanUnit, short, short, short, short) {
    return GetBuiltInMarginRow(docId, row, scanUnit);
}
