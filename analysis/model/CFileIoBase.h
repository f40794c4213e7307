// CFileIoBase.h - a binary file holder: a path and the C stream opened on it.
//
// Entry points: CFileIoBase(path), OpenFile(mode), CloseFile, and the
// do-nothing ReadFile, ReadFile(bool) and WriteFile that readers override.
#ifndef KV_ANALYSIS_MODEL_CFILEIOBASE_H
#define KV_ANALYSIS_MODEL_CFILEIOBASE_H

#include <cstdio>

class CFileIoBase {
public:
    enum { PATH_SIZE = 256 };

    explicit CFileIoBase(const char *path);
    virtual ~CFileIoBase();
    CFileIoBase(const CFileIoBase &) = delete;
    CFileIoBase &operator=(const CFileIoBase &) = delete;

    virtual int ReadFile();
    virtual int ReadFile(bool);
    virtual int WriteFile();
    virtual void CloseFile();

    bool OpenFile(const char *mode);

protected:
    FILE *m_pFile;
    char m_szPath[PATH_SIZE];
};

#endif
