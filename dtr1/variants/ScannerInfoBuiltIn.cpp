// ScannerInfoBuiltIn.cpp - libkvdtr's parameter store, which never reads a
// hardware-data file.
//
// Entry points: CScannerInfo::CScannerInfo, ~CScannerInfo, GetScannerInfo.
//
// NOT BUILT YET: the built-in per-model items of the first-generation
// models. Until they exist no item is found, so every keyed read answers
// false and its caller takes its default.

#include "CScannerInfo.h"

CScannerInfo::CScannerInfo(long model) : m_lModel(model) {}

CScannerInfo::~CScannerInfo() = default;

bool CScannerInfo::GetScannerInfo(void *, long, long, long, long) { return false; }
