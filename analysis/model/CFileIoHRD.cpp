// CFileIoHRD.cpp - the hardware-data file reader, and the process-wide copy
// of the last valid load (g_DTRInfo) with the state of the last load
// (g_LastHrdFileError).
//
// Entry points: CFileIoHRD::ReadFile, GetHRDInfo, ReadData, the sub-record
// readers ReadTipSet ... ReadHolderInfoEx.
//
// File forms: a number is 8 bytes of which only the first four count, read
// unsigned little-endian, so nothing read is ever negative; a flag is 2
// bytes, any non-zero value giving 1; the 33-byte text and the signed 16-bit
// version are taken as they are.

#include "CFileIoHRD.h"

#include <cstring>

// Turns a packed binary record into a DTR_INFO by walking the stream strictly forward, with no
// seeking, so the order of the reads is the file layout. ReadFile opens, clears, calls ReadRecord
// and closes; ReadRecord hands blocks to the sub-record readers, which all end in ReadData. The
// first failed read stops the chain and surfaces as STATE_BAD_FILE. The reader fills only its own
// m_Info; CScannerInfo::GetHrdInfo checks that copy before storing it in the two globals here.
DTR_INFO g_DTRInfo{};
int32_t g_LastHrdFileError = 0;

namespace {

// Builds the value byte by byte, so the result does not depend on the host's byte order: 10 27 00
// 00 gives 0x2710, which is 10000. The casts come before the shifts so that a top byte of 0x80 or
// more does not shift into a sign bit.
uint32_t LowWord32(const unsigned char *b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

}  // namespace

CFileIoHRD::CFileIoHRD(const char *path) : CFileIoBase(path), m_Info{}, m_lState(STATE_OK) {}

// Releases a stream still open. Inside a destructor the call resolves to this class's CloseFile.
CFileIoHRD::~CFileIoHRD() {
    if (m_pFile) CloseFile();
}

void CFileIoHRD::CloseFile() {
    if (m_pFile) CFileIoBase::CloseFile();
}

// A short read still moves the stream and may leave part of the buffer written: 7 bytes left of 8
// asked gives 0. Callers therefore give up on the record rather than retry.
long CFileIoHRD::ReadData(void *buffer, long size) {
    if (!m_pFile || !buffer || size <= 0) return 0;
    size_t got = std::fread(buffer, 1, static_cast<size_t>(size), m_pFile);
    return got == static_cast<size_t>(size) ? size : 0;
}

// Consumes all 8 bytes even though the upper four are dropped, which keeps the next field aligned.
// On failure *value is left untouched.
bool CFileIoHRD::ReadNumber(long *value) {
    unsigned char b[8];
    if (ReadData(b, 8) != 8) return false;
    *value = static_cast<long>(LowWord32(b));
    return true;
}

// Fixed-point form: a raw 250 with divisor 100 becomes 2.5. The divisor must not be zero.
bool CFileIoHRD::ReadScaled(double *value, double divisor) {
    long raw = 0;
    if (!ReadNumber(&raw)) return false;
    *value = static_cast<double>(raw) / divisor;
    return true;
}

bool CFileIoHRD::ReadFlag(uint8_t *flag) {
    unsigned char b[2];
    if (ReadData(b, 2) != 2) return false;
    *flag = (b[0] | b[1]) != 0 ? 1 : 0;
    return true;
}

// Takes 10 bytes: the distance in hundredths, then two bytes of which only the first is kept, so
// the threshold is 0 to 255. The second must still be read to stay in step.
int CFileIoHRD::ReadTipSet(TIP_SET *tip) {
    if (!tip) return 0;
    unsigned char b[2];
    if (!ReadScaled(&tip->dDistance, 100.0) || ReadData(b, 2) != 2) return 0;
    tip->byThreshold = b[0];
    return 1;
}

// The && chain fixes the read order and stops at the first failure, leaving later members as they
// were.
int CFileIoHRD::ReadTipThre(TIP_THRE *tips) {
    if (!tips) return 0;
    // Stored left, top, right, bottom; kept top, bottom, left, right.
    return ReadTipSet(&tips->left) && ReadTipSet(&tips->top) && ReadTipSet(&tips->right) &&
           ReadTipSet(&tips->bottom);
}

int CFileIoHRD::ReadRectData(MYRECT *rect) {
    if (!rect) return 0;
    // Stored left, top, right, bottom; kept top, bottom, left, right.
    return ReadNumber(&rect->lLeft) && ReadNumber(&rect->lTop) && ReadNumber(&rect->lRight) &&
           ReadNumber(&rect->lBottom);
}

// Unlike the rectangles, margins are stored top, bottom, left, right, so this order must not be
// aligned with ReadRectData.
int CFileIoHRD::ReadMargin(MYMARGINRECT *margin) {
    if (!margin) return 0;
    return ReadScaled(&margin->dTop, 100.0) && ReadScaled(&margin->dBottom, 100.0) &&
           ReadScaled(&margin->dLeft, 100.0) && ReadScaled(&margin->dRight, 100.0);
}

int CFileIoHRD::ReadMarginTable(MARTAB *table) {
    if (!table) return 0;
    return ReadMargin(&table->Margin[0]) && ReadMargin(&table->Margin[1]) && ReadMargin(&table->Margin[2]);
}

int CFileIoHRD::ReadPreset(PRESET_INFO *preset) {
    if (!preset) return 0;
    return ReadScaled(&preset->dX, 100.0) && ReadScaled(&preset->dY, 100.0);
}

int CFileIoHRD::ReadColWin(COL_WIN *win) {
    if (!win) return 0;
    return ReadNumber(&win->lHole) && ReadScaled(&win->dOffset, 100.0);
}

int CFileIoHRD::ReadRowWin(ROW_WIN *win) {
    if (!win) return 0;
    return ReadNumber(&win->lHole) && ReadScaled(&win->dOffset, 100.0);
}

// Takes 78 bytes: one number, three flags and two rectangles of 32 bytes each.
int CFileIoHRD::ReadMarkInfo(MARKING_INFO *mark) {
    if (!mark) return 0;
    return ReadNumber(&mark->lUnit) && ReadFlag(&mark->bArea1) && ReadFlag(&mark->bArea2) &&
           ReadFlag(&mark->bArea3) && ReadRectData(&mark->rcArea1) && ReadRectData(&mark->rcArea2);
}

int CFileIoHRD::ReadHolderMarkingInfo(HOLDER_MARKING_INFO *m) {
    if (!m) return 0;
    long *levels[] = {&m->lLowLevel,    &m->lHighLevel,     &m->lBrightMax,     &m->lBrightMin,
                      &m->lDarkMax,     &m->lDarkMin,       &m->lHolderLevel,   &m->lHolderDarkMax,
                      &m->lHolderDarkMin, &m->lRecordCount};
    // The pointer list is in file order, so reordering it would shift values between fields.
    for (long *level : levels)
        if (!ReadNumber(level)) return 0;
    // Every slot is read whatever lRecordCount says, because the block has a fixed size in the
    // file.
    for (MARKING_INFO &mark : m->Marking)
        if (!ReadMarkInfo(&mark)) return 0;
    return 1;
}

// The counts are stored as read and never limit the loops here; unused slots still occupy file
// space. SetHolderInfoEx later clamps lPresetCount when it copies the presets.
int CFileIoHRD::ReadHolderInfoEx(HOLDER_INFO_EX *h) {
    if (!h) return 0;
    if (!ReadNumber(&h->lWindowCount) || !ReadNumber(&h->lPresetCount)) return 0;
    for (PRESET_INFO &preset : h->Preset)
        if (!ReadPreset(&preset)) return 0;
    if (!ReadScaled(&h->dDetectWidth, 100.0) || !ReadScaled(&h->dDetectHeight, 100.0) ||
        !ReadNumber(&h->lColWinCount) || !ReadNumber(&h->lRowWinCount))
        return 0;
    for (COL_WIN &win : h->ColWin)
        if (!ReadColWin(&win)) return 0;
    for (ROW_WIN &win : h->RowWin)
        if (!ReadRowWin(&win)) return 0;
    if (!ReadFlag(&h->bCenterWindow)) return 0;
    for (long &hole : h->lColCenterHole)
        if (!ReadNumber(&hole)) return 0;
    for (long &hole : h->lRowCenterHole)
        if (!ReadNumber(&hole)) return 0;
    return ReadScaled(&h->dWindowWidth, 100.0) && ReadScaled(&h->dWindowHeight, 100.0) && ReadMargin(&h->Margin) &&
           ReadNumber(&h->lRotation);
}

bool CFileIoHRD::ReadRecord() {
    DTR_INFO &d = m_Info;
    unsigned char version[2];
    if (ReadData(d.szIdent, sizeof d.szIdent) != sizeof d.szIdent || ReadData(version, 2) != 2) return false;
    // Joined low byte first, then reinterpreted as signed: 2C 01 gives 300, FF FF gives -1.
    d.sVersion = static_cast<int16_t>(static_cast<uint16_t>(version[0] | version[1] << 8));
    // Rejects an older version before any later field is read.
    if (d.sVersion < HRD_MIN_VERSION) return false;

    // The saturation threshold alone is scaled by 10000, so a raw 2500 gives 0.25.
    if (!ReadFlag(&d.bNoCIS) || !ReadScaled(&d.dSatThreshold, 10000.0) || !ReadNumber(&d.lEdgeLimit) ||
        !ReadScaled(&d.dDispersion, 100.0) || !ReadNumber(&d.lRefRotation) || !ReadTipThre(&d.TipThreOut) ||
        !ReadTipThre(&d.TipThre) || !ReadFlag(&d.bMarking) || !ReadHolderMarkingInfo(&d.HolderMarking) ||
        !ReadFlag(&d.bDetectHolder))
        return false;
    for (double &value : d.dDetectHolder)
        if (!ReadScaled(&value, 100.0)) return false;
    for (long &code : d.lHolderCode)
        if (!ReadNumber(&code)) return false;
    if (!ReadNumber(&d.lNoFilmThreshold) || !ReadNumber(&d.lHolderThreshold) || !ReadScaled(&d.dFilmRatio, 100.0) ||
        !ReadHolderInfoEx(&d.StripHolder) || !ReadFlag(&d.bStripOrientation) || !ReadFlag(&d.bFrameOrder) ||
        !ReadFlag(&d.bReverseOrder) || !ReadNumber(&d.lPosiFilmBase) || !ReadNumber(&d.lNegaFilmBase) ||
        !ReadScaled(&d.dPosiFilmBaseDelta, 100.0) || !ReadScaled(&d.dNegaFilmBaseDelta, 100.0) ||
        !ReadHolderInfoEx(&d.MountHolder) || !ReadFlag(&d.bMountFrameOrder) || !ReadNumber(&d.lMountOrientation) ||
        !ReadNumber(&d.lMountThreshold1) || !ReadNumber(&d.lMountThreshold2) || !ReadHolderInfoEx(&d.BrownieHolder))
        return false;
    for (long &rotation : d.lFilmSizeRotation)
        if (!ReadNumber(&rotation)) return false;
    if (!ReadFlag(&d.bBrownieOrientation) || !ReadHolderInfoEx(&d.Holder4x5)) return false;
    for (MARTAB &table : d.MarginTable)
        if (!ReadMarginTable(&table)) return false;
    return true;
}

int CFileIoHRD::ReadFile() {
    m_lState = STATE_OK;
    // If the open fails, m_Info keeps whatever an earlier call left in it, so check the result
    // before using GetHRDInfo.
    if (!OpenFile("rb")) {
        m_lState = STATE_NOT_OPENED;
        return 0;
    }
    // Clears the previous load, so a record that breaks off midway cannot mix old and new fields.
    std::memset(&m_Info, 0, sizeof m_Info);
    if (!ReadRecord()) {
        // What was read before the failure stays; nobody uses it.
        m_lState = STATE_BAD_FILE;
        CloseFile();
        return 0;
    }
    // Bytes after the record are not examined; a longer file still succeeds.
    CloseFile();
    return 1;
}
