// CFileIoHRD.h - the hardware-data file reader: reads the first 4099 bytes of
// a model's hardware-data file into a DTR_INFO, field by field in file order.
//
// Entry points: CFileIoHRD(path), ReadFile, GetHRDInfo, GetState, CloseFile,
// and one reader per sub-record (ReadTipSet ... ReadHolderInfoEx).
#ifndef KV_ANALYSIS_MODEL_CFILEIOHRD_H
#define KV_ANALYSIS_MODEL_CFILEIOHRD_H

#include <cstdint>

#include "CFileIoBase.h"
#include "HardwareData.h"

class CFileIoHRD : public CFileIoBase {
public:
    enum : int32_t { STATE_OK = 0, STATE_NOT_OPENED = 1, STATE_BAD_FILE = 2 };

    explicit CFileIoHRD(const char *path);
    ~CFileIoHRD() override;

    // 1 when the whole record was read, 0 otherwise (see GetState).
    int ReadFile() override;
    using CFileIoBase::ReadFile;
    void CloseFile() override;

    DTR_INFO GetHRDInfo() const { return m_Info; }
    int32_t GetState() const { return m_lState; }

    // Exactly size bytes or nothing: size on success, 0 on a short read.
    long ReadData(void *buffer, long size);

    // Each reads its file form from the current position; 0 when the
    // pointer is null or the file ended early.
    int ReadTipSet(TIP_SET *tip);
    int ReadTipThre(TIP_THRE *tips);
    int ReadRectData(MYRECT *rect);
    int ReadMargin(MYMARGINRECT *margin);
    int ReadMarginTable(MARTAB *table);
    int ReadPreset(PRESET_INFO *preset);
    int ReadColWin(COL_WIN *win);
    int ReadRowWin(ROW_WIN *win);
    int ReadMarkInfo(MARKING_INFO *mark);
    int ReadHolderMarkingInfo(HOLDER_MARKING_INFO *marking);
    int ReadHolderInfoEx(HOLDER_INFO_EX *holder);

private:
    bool ReadNumber(long *value);
    bool ReadScaled(double *value, double divisor);
    bool ReadFlag(uint8_t *flag);
    bool ReadRecord();

    DTR_INFO m_Info;
    int32_t m_lState;
};

#endif
