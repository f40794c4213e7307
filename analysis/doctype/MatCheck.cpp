// MatCheck.cpp - the mat check: a preview shows a light mat when more of
// its pixels are near white than the listed histogram peaks account for.
// Nothing in the package calls it.
//
// Entry points: NoMatInfo::GetPeekAt, AddPeek, CreateArray, DeletePeekData,
// ~NoMatInfo; ReflectiveCheck::ContainsMat, CheckMat.

#include <algorithm>
#include <new>

#include "DocTypePixels.h"

using namespace doctype;

NoMatInfo::~NoMatInfo() { DeletePeekData(); }

void NoMatInfo::DeletePeekData() {
    delete[] m_pPeeks;
    m_pPeeks = nullptr;
    m_lCount = 0;
    m_lCapacity = 0;
}

int32_t NoMatInfo::GetPeekAt(long i, PEEK_RANGE &out) {
    if (i < 0 || i >= m_lCount) return 2;
    out = m_pPeeks[i];
    return 0;
}

int32_t NoMatInfo::CreateArray() {
    PEEK_RANGE *grown = new (std::nothrow) PEEK_RANGE[m_lCapacity + 10];
    if (!grown) return 1;
    if (m_pPeeks) std::copy(m_pPeeks, m_pPeeks + m_lCapacity, grown);
    delete[] m_pPeeks;
    m_pPeeks = grown;
    m_lCapacity += 10;
    return 0;
}

int32_t NoMatInfo::AddPeek(PEEK_RANGE p) {
    if (m_lCapacity <= m_lCount)
        if (int32_t e = CreateArray()) return e;
    m_pPeeks[m_lCount++] = p;
    return 0;
}

int32_t ReflectiveCheck::ContainsMat(DETECT_DATA &data, NoMatInfo &peaks, int &found) {
    Wrapper w(data);
    return CheckMat(w, peaks, found);
}

int32_t ReflectiveCheck::CheckMat(Wrapper &w, NoMatInfo &peaks, int &found) {
    found = 0;
    if (!w.m_bReadable) return 2;
    long hist[256] = {};
    AddHistogram(w, 0, w.m_lHeight, 0, w.m_lWidth, Level::Luma, hist);
    // Limits are the caller's longs: sum them wide.
    __int128 total = 0;
    for (long i = 0; i < peaks.m_lCount; ++i) {
        const PEEK_RANGE &p = peaks.m_pPeeks[i];
        long s = 0;
        for (int v = p.byFrom; v < p.byTo; ++v) s += hist[v];
        total += std::min(p.lLimit, s);
    }
    long light = 0;
    for (int v = 230; v <= 255; ++v) light += hist[v];
    found = light > total ? 1 : 0;
    return 0;
}
