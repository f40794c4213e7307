// Dispatcher.cpp - the phase machine of the kvci exchange: what each
// int_write or int_read means in the current phase, which handler fills or
// reads the buffer, and the device bring-up on the first transfer.
//
// Entry points (CCommandInterpreter): constructor, destructor, Dispatch,
// BringUp.
//
// Every transfer length is checked against what the phase expects before
// the buffer is touched; a transfer of another length is refused (0) and
// abandons the exchange, so the frontend can start the next command.
#include <cstring>

#include "CCommandInterpreter.h"

namespace kvci {

// Turns the frontend's bare buffer transfers into device commands by remembering between calls how
// far the exchange has come. Phase 0 takes a command and picks the next phase, phases 1 and 2
// carry headers, parameters and data, and phases 4 and 5 carry the one-byte answers around them.
// m_prefix and m_command select the handler in the later phases and outlive the exchange, which
// lets a lone ACK ask for another image block. g_ScanState is shared with the page code, which
// sets the size each image transfer must have.
ScanState g_ScanState;

CCommandInterpreter::CCommandInterpreter() {
    // Plain data throughout: start from zero, then the few non-zero values.
    std::memset(static_cast<void *>(this), 0, sizeof *this);
    m_firstCall = 1;
    m_fillByte = 255;
    m_readChunk = 51200;
    // The module records describe one session with one device: a frontend
    // that finishes and initialises again must not see the last device's
    // information, settings or scan state.
    std::memset(&g_PageBuffers, 0, sizeof g_PageBuffers);
    // This record and g_PageBuffers hold pointers to allocated memory, so an earlier interpreter
    // must have run FreeBuffers before they are zeroed.
    std::memset(&g_ScanState, 0, sizeof g_ScanState);
    std::memset(g_ColorMatrix, 0, sizeof g_ColorMatrix);
    std::memset(g_DropoutWeights, 0, sizeof g_DropoutWeights);
    std::memset(&g_StatusReply, 0, sizeof g_StatusReply);
    std::memset(&g_BlockHeader, 0, sizeof g_BlockHeader);
    std::memset(&g_FirmwareInfo, 0, sizeof g_FirmwareInfo);
    std::memset(&g_DeviceInfoState, 0, sizeof g_DeviceInfoState);
    std::memset(&g_DeviceInfo, 0, sizeof g_DeviceInfo);
    std::memset(&g_PendingSettings, 0, sizeof g_PendingSettings);
    std::memset(&g_DeviceSettings, 0, sizeof g_DeviceSettings);
    g_ScanState.sheetStart = 1;
}

CCommandInterpreter::~CCommandInterpreter() {
    // A device that was never brought up is not talked to on the way out.
    if (!m_firstCall) {
        // EndPage decides whether a page is open: after the front page of a
        // duplex sheet scanning is no longer marked, but the back side is
        // current and the device may still hold its lines.
        EndPage(false);
        CloseDevice();
    }
    // Must follow EndPage, because finishing a page still reads leftover lines into the block
    // buffer. Null buffers are skipped, so this also works when no scan took place.
    FreeBuffers();
}

// The order matters: each step runs only if the ones before it succeeded, and the first failure
// makes the result 0.
int CCommandInterpreter::BringUp() {
    return Initialize() && OpenDevice() && StampFirstUse() && ReadFirmwareInfo() && ReadAdjustmentsA() &&
           ReadAdjustmentsB();
}

// Returns 0 so that a caller can reset the phase and fail in one statement. Prefix and command are
// left as they were.
int CCommandInterpreter::Refuse() {
    m_phase = 0;
    return 0;
}

// The direction of a transfer is not passed in, so the phase alone decides whether the buffer is
// read or filled.
int CCommandInterpreter::Dispatch(uint8_t *buffer, uint32_t length) {
    if (m_firstCall) {
        // Cleared before the attempt, so bring-up runs once per interpreter even if it fails.
        m_firstCall = 0;
        if (!BringUp()) return 0;
    }
    if (!buffer) return Refuse();
    switch (m_phase) {
    case 0: return DispatchCommand(buffer, length);
    case 1:
    case 2: return DispatchPhase12(buffer, length);
    case 4:
    case 5: return DispatchPhase45(buffer, length);
    default: return 1;
    }
}

namespace {
// Commands that run through phases 4, 1, 5 and 0. A byte added here also needs a case in
// RunSetter, and one in SetterLength unless it takes a single byte; otherwise it is accepted
// without effect. 0xE1 takes the same course but is tested separately by the callers.
bool IsEscSetter(uint8_t c) {
    switch (c) {
    case 'A': case 'C': case 'D': case 'N': case 'R': case 'Z': case 'd': case 'e': case 'g': case 't': case 'z':
    case 0xCC: return true;
    default: return false;
    }
}
}  // namespace

int CCommandInterpreter::DispatchCommand(uint8_t *b, uint32_t n) {
    if (n == 0) return 0;
    if (n == 1) {
        const uint8_t c = b[0];
        // The last image block put the phase back to 0 but left prefix and command alone, so they
        // still show which kind of image transfer this byte continues.
        const bool afterG = (m_prefix == kESC || m_prefix == kFS) && m_command == 'G';
        if (c == kACK && afterG) {
            // ESC G sends a header before each block, so it returns to phase 1. FS G describes all
            // the blocks in one header, so its next block follows directly in phase 2.
            m_phase = m_prefix == kESC ? 1 : 2;
            return 1;
        }
        if (c == kCAN && afterG) {
            const int ok = EndPage(false);
            g_ScanState.sheetStart = 1;
            g_ScanState.readingStarted = 0;
            // The command is still G here, which is how phase 5 knows to answer the cancel with an
            // ACK.
            m_phase = ok ? 5 : 0;
            return ok;
        }
        // Overwriting the pair ends any image sequence: an ACK arriving after another single byte
        // no longer counts as a request for a block.
        m_prefix = kPlain;
        m_command = c;
        if (c == kFF) {
            m_phase = 4;
            return 1;
        }
        return 0;
    }
    // A command is exactly its prefix and command byte.
    if (n != 2) return 0;
    m_prefix = b[0];
    m_command = b[1];
    const uint8_t c = m_command;
    if (m_prefix == kESC) {
        switch (c) {
        case '!': case '?': case 'F': case 'I': case 'S': case 'f': case 'i': case 0xDD:
            m_phase = 1;
            return 1;
        case 0x40: {
            // The work is done before the acknowledgement, so the ACK read in phase 4 means that
            // the device was ready and has been initialised.
            const int ok = WaitReady() && Initialize();
            m_phase = ok ? 4 : 0;
            return ok;
        }
        case 'w':
        case 0xE1:
        case 0xE2:
            m_phase = 4;
            return 1;
        case 'G':
            // Kind 0 starts the scan. No acknowledgement byte follows; the next transfer is
            // already the block header.
            if (!DoGetImage(b, n, 0)) return Refuse();
            m_phase = 1;
            return 1;
        case 0xD2:
            m_d2State = 1;
            m_phase = 1;
            return 1;
        default:
            if (IsEscSetter(c)) {
                m_phase = 4;
                return 1;
            }
            return 0;
        }
    }
    if (m_prefix == kFS) {
        switch (c) {
        case 'F': case 'I': case 'S':
            m_phase = 1;
            return 1;
        case 'G':
            if (!DoGetImageEx(b, n, 0)) return Refuse();
            m_phase = 1;
            return 1;
        case 'W':
            m_phase = 4;
            return 1;
        default: return 0;
        }
    }
    return 0;
}

// Parameter bytes expected in phase 1. The setters receive a bare pointer without a length, so
// these values must match what each one reads.
uint32_t CCommandInterpreter::SetterLength() const {
    switch (m_command) {
    case 'z': return 257;
    case 'R': return 4;
    case 'A': return 8;
    case 0xE1: return 6;
    default: return 1;
    }
}

int CCommandInterpreter::RunSetter(const uint8_t *p, uint32_t) {
    switch (m_command) {
    case 'C': return SetColorMode(p);
    case 'D': return SetDataFormat(p);
    case 'e': return SetOptionControl(p);
    case 'g': return SetScanSpeed(p);
    case 'Z': return SetGammaMode(p);
    case 'd': return SetLineCount(p);
    case 't': return SetThreshold(p);
    case 0xCC: return SetCommandCC(p);
    case 'N': return SetFilmType(p);
    case 'z': return SetGammaTable(p);
    case 'R': return SetResolution(p, kESC);
    case 'A': return SetScanArea(p, kESC);
    case 0xE1: return WriteCounter(p);
    default: return 1;
    }
}

// Fills four bytes: 0x02, the status, then the count with its low byte first, so a count of 45
// ends in 2D 00. The status is fetched first, so a failure leaves the buffer untouched.
int CCommandInterpreter::ReplyHeader(uint8_t *b, uint32_t count) {
    uint8_t status = 0;
    if (!GetStatusByte(&status)) return 0;
    b[0] = 0x02;
    b[1] = status;
    PutLE16(b + 2, count);
    return 1;
}

int CCommandInterpreter::DispatchPhase12(uint8_t *b, uint32_t n) {
    const bool first = m_phase == 1;
    // Finishes a step: the next phase on success, phase 0 on failure.
    auto step = [this](int ok, uint8_t next) {
        m_phase = ok ? next : 0;
        return ok ? 1 : 0;
    };
    if (m_prefix == kESC) {
        const uint8_t c = m_command;
        if (c == '!') {
            if (first) {
                if (n != 4) return Refuse();
                // A fixed header announcing one byte, built without asking the device for its
                // status.
                b[0] = 0x02;
                b[1] = 0x12;
                b[2] = 1;
                b[3] = 0;
                m_phase = 2;
                return 1;
            }
            if (n != 1) return Refuse();
            return step(GetButtonStatus(b), 0);
        }
        struct Info {
            uint8_t command;
            uint32_t count;
        };
        // The count serves both as the length announced in the header and as the length demanded
        // of the data read. For 'S' the frontend reads 4 bytes, is told 45, and must then read
        // exactly 45.
        static const Info infos[] = {{'?', 28}, {'I', 22}, {'S', 45}, {'i', 38}, {0xDD, 20}, {'f', 42}};
        for (const Info &info : infos) {
            if (info.command != c) continue;
            if (first) {
                if (n != 4) return Refuse();
                // The result is ignored: the header is attempted even if the wait fails.
                if (c == 'f') WaitReady();
                return step(ReplyHeader(b, info.count), 2);
            }
            if (n != info.count) return Refuse();
            switch (c) {
            case '?': return step(GetVendorInfo(b), 0);
            case 'I': GetIdentity(b); return step(1, 0);
            case 'S': return step(GetSettings(b), 0);
            case 'i': GetExtIdentity(b); return step(1, 0);
            case 0xDD: GetRegion(b); return step(1, 0);
            // Stands for 'f', so a new row in the table needs its own case above.
            default: return step(GetExtStatus(b), 0);
            }
        }
        if (c == 'F') {
            if (!first) return 1;
            if (n != 4) return Refuse();
            return step(GetStatus(b), 0);
        }
        if (c == 'G') {
            if (first) {
                // Line by line, the header ends after the 16-bit byte count. Otherwise two more
                // bytes follow, the first giving the number of lines in the block.
                if (n != (g_ScanState.lineByLine ? 4u : 6u)) return Refuse();
                if (!DoGetImage(b, n, 1)) return Refuse();
                // With an error or paper condition the header is the whole answer and no data
                // phase follows.
                m_phase = (m_deviceError || m_condition[kCondPaper]) ? 0 : 2;
                return 1;
            }
            // The size comes from the header just sent: 32 lines of 640 bytes call for a read of
            // exactly 20480.
            if (n != ImageBlockBytes()) return Refuse();
            const int ok = DoGetImage(b, n, 2);
            m_phase = 0;
            return ok;
        }
        if (c == 0xD2) {
            if (first) {
                if (n != 4) return Refuse();
                return step(GetCommandD2Header(b), 2);
            }
            if (n != 256) return Refuse();
            const int ok = GetCommandD2Data(b);
            // Three blocks are chained as long as m_d2State changes only in this file: it is 1 for
            // the first, 0 for the second and 2 for the last, which returns to phase 0 without
            // waiting for another ACK.
            m_phase = m_d2State == 2 ? 0 : 4;
            return ok;
        }
        if (c == 0xE2) {
            if (first) {
                if (n != 2) return Refuse();
                // Kept in a member because the value is fetched by a later, separate transfer.
                m_counterId = GetLE16(b);
                m_phase = 2;
                return 1;
            }
            if (n != 4) return Refuse();
            return step(ReadCounter(m_counterId, b), 0);
        }
        if ((IsEscSetter(c) || c == 0xE1) && first) {
            if (n != SetterLength()) return Refuse();
            return step(RunSetter(b, n), 5);
        }
        return 1;
    }
    if (m_prefix == kFS) {
        switch (m_command) {
        case 'F':
            if (!first) return 1;
            if (n != 16) return Refuse();
            // While kCond292 is set the status is fetched without waiting for the device.
            if (!m_condition[kCond292] && !WaitReady()) return Refuse();
            return step(GetFsStatus(b), 0);
        case 'I':
            if (!first) return 1;
            if (n != 80) return Refuse();
            return step(GetFsIdentity(b), 0);
        case 'S':
            if (!first) return 1;
            if (n != 64) return Refuse();
            WaitReady();
            return step(GetScanParameters(b), 0);
        case 'G':
            if (first) {
                // Two leading bytes and three 32-bit values: the block size, the number of blocks
                // before the last, and the size of the last block.
                if (n != 14) return Refuse();
                if (!DoGetImageEx(b, n, 1)) return Refuse();
                m_phase = (m_deviceError || m_condition[kCondPaper]) ? 0 : 2;
                return 1;
            } else {
                // One status byte follows the image data, so a block of 20480 bytes is read as
                // 20481. When no blocks are left the size is 0, and a one-byte read passes here
                // but is turned down by DoGetImageEx.
                if (n != ImageBlockBytes() + 1) return Refuse();
                const int ok = DoGetImageEx(b, n, 2);
                m_phase = 0;
                return ok;
            }
        case 'W':
            if (!first) return 1;
            if (n != 64) return Refuse();
            return step(SetScanParameters(b), 5);
        default: return 1;
        }
    }
    return 1;
}

int CCommandInterpreter::DispatchPhase45(uint8_t *b, uint32_t n) {
    if (n != 1) return Refuse();
    const bool owed4 = m_phase == 4;
    const uint8_t c = m_command;
    const bool esc = m_prefix == kESC, fs = m_prefix == kFS;
    if ((esc && (c == 0x40 || c == 'w')) || (m_prefix == kPlain && c == kFF)) {
        if (!owed4) return 1;
        b[0] = kACK;
        m_phase = 0;
        return 1;
    }
    if ((esc && (IsEscSetter(c) || c == 0xE1)) || (fs && c == 'W')) {
        // A setter comes here twice. For ESC R the first read gives ACK and opens phase 1 for 4
        // parameter bytes; the second gives the parameter status and ends the exchange.
        b[0] = owed4 ? kACK : m_parameterStatus;
        m_phase = owed4 ? 1 : 0;
        return 1;
    }
    if (esc && c == 0xE2 && owed4) {
        b[0] = kACK;
        m_phase = 1;
        return 1;
    }
    if ((esc || fs) && c == 'G' && !owed4) {
        b[0] = kACK;
        m_phase = 0;
        return 1;
    }
    if (esc && c == 0xD2 && owed4) {
        // The frontend's ACK chains the next block.
        m_d2State = m_d2State == 0 ? 2 : 0;
        m_phase = 1;
        return 1;
    }
    return 1;
}

}  // namespace kvci
