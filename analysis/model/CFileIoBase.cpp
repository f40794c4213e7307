// CFileIoBase.cpp - the binary file holder under the hardware-data reader.
//
// Entry points: CFileIoBase(path), ~CFileIoBase, OpenFile, CloseFile,
// ReadFile, ReadFile(bool), WriteFile.

#include "CFileIoBase.h"

#include <cstring>

CFileIoBase::CFileIoBase(const char *path) : m_pFile(nullptr) {
    std::memset(m_szPath, 0, sizeof m_szPath);
    // A path that does not fit is not cut short: a shortened path would name
    // some other file. It stays empty, so opening fails as for a missing file.
    if (path && std::strlen(path) < sizeof m_szPath) std::strcpy(m_szPath, path);
}

CFileIoBase::~CFileIoBase() {
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;
}

int CFileIoBase::ReadFile() { return 1; }

int CFileIoBase::ReadFile(bool) { return 1; }

int CFileIoBase::WriteFile() { return 1; }

void CFileIoBase::CloseFile() {
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;
}

bool CFileIoBase::OpenFile(const char *mode) {
    CloseFile();  // a second open must not leak the first stream
    if (!mode || m_szPath[0] == '\0') return false;
    m_pFile = std::fopen(m_szPath, mode);
    return m_pFile != nullptr;
}
