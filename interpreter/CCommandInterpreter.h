// CCommandInterpreter.h - the one interpreter object of a plug-in: the phase
// machine of the kvci exchange, the device's packet protocol, the setting
// commands, the replies, scan start, page delivery and the device tables.
//
// Its member functions live in one file per topic:
//   Dispatcher.cpp      Dispatch, BringUp and the phase tables
//   DeviceProtocol.cpp  SendCommand and the device reads and writes
//   Settings.cpp        the setters, ComputeExtents, CheckRange, counters
//   Replies.cpp         Initialize and every identity and status reply
//   ScanStart.cpp       StartScan, size matching, layout, the scan block
//   PageDelivery.cpp    page buffers, filing, line fetching, ESC G / FS G
//   DeviceTables.cpp    gamma, colour matrix, drop-out, StampFirstUse
#ifndef KV_INTERPRETER_CCOMMANDINTERPRETER_H
#define KV_INTERPRETER_CCOMMANDINTERPRETER_H

#include <cstdint>

#include "DeviceRecords.h"

namespace kvci {

// Indices of the condition flags.
enum Condition {
    kCond291 = 0,
    kCond49 = 1,
    kCond54 = 2,   // code 54 or condition word 0x0404
    kCond264 = 3,
    kCond292 = 4,
    kCondPaper = 5,  // code 33 or 34
    kCond270 = 6,    // code 270 or condition word 0x1212
    kConditionCount = 7
};

class CCommandInterpreter {
public:
    CCommandInterpreter();
    ~CCommandInterpreter();
    CCommandInterpreter(const CCommandInterpreter &) = delete;
    CCommandInterpreter &operator=(const CCommandInterpreter &) = delete;

    int Dispatch(uint8_t *buffer, uint32_t length);

    // Bring-up and device records.
    int BringUp();
    int Initialize();
    int ResetSession();
    int OpenDevice();
    int CloseDevice();
    int ReadFirmwareInfo();
    int ReadAdjustmentsA();
    int ReadAdjustmentsB();
    int ReadDeviceInfo();

    // Device channel.
    int WriteDevice(const uint8_t *buffer, uint32_t length);
    int ReadDevice(uint8_t *buffer, uint32_t length);
    int SendCommand(uint8_t operation, uint8_t subOperation, uint16_t argument, uint32_t length, bool wait);
    int ReadStatusReply();
    int ReadBlockHeader();
    int ReadLines(uint8_t *buffer, uint64_t capacity, uint32_t count, uint32_t stride, uint32_t width);
    int ReadMailbox(uint8_t *buffer, uint32_t n, uint16_t offset);
    int WriteMailbox(const uint8_t *buffer, uint32_t n, uint16_t offset);
    int WriteInfo(const uint8_t *buffer, uint32_t n, uint16_t offset);
    int GetMainStatus(uint8_t *status);
    int GetFeederStatus(uint8_t *status);
    int GetStatusByte(uint8_t *status);
    int WaitReady();
    void SetConditionFlags(uint32_t code);

    // Setting commands: each stores ACK or NAK in m_parameterStatus.
    int SetColorMode(const uint8_t *p);
    int SetDataFormat(const uint8_t *p);
    int SetOptionControl(const uint8_t *p);
    int SetScanSpeed(const uint8_t *p);
    int SetGammaMode(const uint8_t *p);
    int SetLineCount(const uint8_t *p);
    int SetThreshold(const uint8_t *p);
    int SetCommandCC(const uint8_t *p);
    int SetFilmType(const uint8_t *p);
    int SetGammaTable(const uint8_t *p);
    int SetResolution(const uint8_t *p, uint8_t prefix);
    int SetScanArea(const uint8_t *p, uint8_t prefix);
    int WriteCounter(const uint8_t *p);
    int ReadCounter(uint16_t id, uint8_t *out4);
    int AcceptCommandW();
    int SetScanParameters(const uint8_t *block64);
    void ComputeExtents(uint8_t prefix);
    static bool CheckRange(uint32_t offset, uint32_t length, uint32_t maximum, uint32_t alignment, uint32_t limit);

    // Replies.
    int GetButtonStatus(uint8_t *out);
    int GetVendorInfo(uint8_t *out28);
    // Builds the vendor reply once, reading the device information first if
    // it was never read; 0 when that read fails.
    int BuildVendorReply();
    void GetIdentity(uint8_t *out22);
    void GetExtIdentity(uint8_t *out38);
    void GetRegion(uint8_t *out20);
    int GetSettings(uint8_t *out45);
    int GetExtStatus(uint8_t *out42);
    int GetStatus(uint8_t *out4);
    int GetCommandD2Header(uint8_t *out4);
    int GetCommandD2Data(uint8_t *out256);
    int GetFsStatus(uint8_t *out16);
    int GetFsIdentity(uint8_t *out80);
    int GetScanParameters(uint8_t *out64);
    int ReadDeviceSettings();

    // Scanning.
    int StartScan(uint32_t kind);
    int WriteSettingsMailbox(const ScanParams &params);
    int MatchSpecialSize();
    int MatchStandardSize();
    int ComputeLayout(ScanParams *params);
    int ComputeBlocks(const ScanParams &params);
    void InitTransferSizes();
    void BuildDeviceScanBlock(const ScanParams &params);
    int SendDeviceScanBlock();
    int StartRead();
    int AllocateBuffers(const ScanParams &params);
    void FreeBuffers();
    int FileNextBlock();
    int NextLine(uint8_t *buffer);
    int FetchLine(const ScanParams &params, uint8_t *buffer);
    int DrainToPageEnd();
    int DoGetImage(uint8_t *buffer, uint32_t length, int kind);
    int DoGetImageEx(uint8_t *buffer, uint32_t length, int kind);
    int FinishPage();
    int EndPage(bool withoutFinish);
    int AbortScan();
    int CheckPageEnd();
    void ToggleSide();
    uint32_t ImageBlockBytes() const;

    // Device tables.
    int SetupDevice(const ScanParams &params);
    int SetupGamma(const ScanParams &params);
    void BuildGammaLut(uint8_t *device, const uint8_t *host, const ScanParams &params);
    int SendGammaLut();
    void SetIdentityMatrix();
    void SetColorMatrix();
    int SendColorMatrix();
    void SetDropoutWeights(const ScanParams &params);
    int SendDropoutWeights();
    int StampFirstUse();

    // Fields, in the order the interpreter keeps them.
    uint32_t m_firstCall;
    uint8_t m_phase;
    uint8_t m_prefix;
    uint8_t m_command;
    uint32_t m_deviceError;
    uint32_t m_condition[kConditionCount];
    uint32_t m_sizeMatch[2];  // special, standard
    int16_t m_adjust[8];      // A0..A3, B0..B3
    uint8_t m_fillByte;
    uint32_t m_finishSent;
    uint8_t m_hostGamma[3][256];
    uint8_t m_deviceGamma[3][1024];
    uint8_t m_parameterStatus;
    uint32_t m_maxWidth, m_maxLength;
    uint32_t m_widthLimit, m_lengthLimit;
    uint32_t m_pageEnd;
    uint32_t m_d2State;
    uint32_t m_readChunk;

    // Kept beside the fields above: the vendor reply is built once, the last
    // main status byte feeds the status replies, and the paper condition is
    // remembered as reported so that a later start can look again.
    uint8_t m_vendorReply[28];
    uint32_t m_vendorBuilt;
    uint8_t m_lastMainStatus;
    uint32_t m_paperReported;
    uint32_t m_blockResult;
    uint16_t m_counterId;
    uint32_t m_sideRunning[2];  // lines of the sheet per side, from the block headers

private:
    int DispatchCommand(uint8_t *buffer, uint32_t length);
    int DispatchPhase12(uint8_t *buffer, uint32_t length);
    int DispatchPhase45(uint8_t *buffer, uint32_t length);
    int Refuse();
    int ReplyHeader(uint8_t *buffer, uint32_t count);
    int RunSetter(const uint8_t *buffer, uint32_t length);
    uint32_t SetterLength() const;
    int EndOfPage(int blockResult);
    bool AnyCondition() const;
    bool AnyEndCondition() const;
    int FileLine(int side, const uint8_t *line);
    uint32_t LinesFiled(int side) const;
    uint32_t LinesHandedOut(int side) const;
    int ProduceLines(uint8_t *out, uint32_t lines);
};

// The model file's one difference: word 42 of the scan-parameter block.
uint32_t ModelScanWord42(uint8_t colorMode, uint32_t previous);

}  // namespace kvci

#endif
