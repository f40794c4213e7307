// DTR1Access.h - the binding of the first-generation library: fifteen IPC_*
// entry points looked up by name into one static table shared by every
// user (detection requests of CDTR1, deskew, colour reduction).
//
// Entry points: CDTR1Access (m_fnDTR1, CheckEntryPoint, InitalizeEntryPoint),
// CDTR1Win (Initialize, Terminate, m_hKVDTR), the slot numbers and the
// function types of the slots that skew and colour reduction use.
#ifndef KV_DTR_DTR1ACCESS_H
#define KV_DTR_DTR1ACCESS_H

#include <cstdint>

#include "TwkqRecords.h"
#include "windows.h"

class ISkew;
class IColReduction;
// The first-generation library's deskew data type (its full definition
// stays in that library's headers); the binding below calls through it.
enum SKDataType : int32_t;

enum DTR1Slot : int {
    DTR1_IPC_GetVersion = 0,
    DTR1_IPC_DetectDocumentTypeEx = 1,
    DTR1_IPC_GetHolderID = 2,
    DTR1_IPC_Initialize = 3,
    DTR1_IPC_Close = 4,
    DTR1_IPC_GetImageInfoEx = 5,
    DTR1_IPC_GetImageCountEx = 6,
    DTR1_IPC_IsBlackMat = 7,
    DTR1_IPC_DoAutoLocation2 = 8,
    DTR1_IPC_GetMarginSize = 9,
    DTR1_IPC_SetMargin = 10,
    DTR1_IPC_SKInit = 11,
    DTR1_IPC_SKClose = 12,
    DTR1_IPC_CRInit = 13,
    DTR1_IPC_CRClose = 14,
    DTR1_SLOT_COUNT = 15,
};

// The deskew mode travels as the library's 32-bit SKDataType.
typedef IPCError (*PFN_DTR1_SKInit)(SKDataType mode, uint8_t bits, LOCATION_DATA *loc, ISkew **out);
typedef IPCError (*PFN_DTR1_SKClose)(ISkew *handle);
typedef IPCError (*PFN_DTR1_CRInit)(long colours, long darkLimit, long lightLimit, double minSharePercent,
                                    double radius, IColReduction **out);
typedef IPCError (*PFN_DTR1_CRClose)(IColReduction *handle);

class KV_DTR_INTERNAL CDTR1Access {
public:
    CDTR1Access();
    virtual ~CDTR1Access() = default;
    virtual bool CheckEntryPoint();
    virtual bool Initialize() = 0;
    virtual void Terminate() = 0;

    static void InitalizeEntryPoint();
    static const char *const kSlotNames[DTR1_SLOT_COUNT];
    static void *m_fnDTR1[DTR1_SLOT_COUNT];
};

class KV_DTR_INTERNAL CDTR1Win : public CDTR1Access {
public:
    CDTR1Win();
    ~CDTR1Win() override;
    bool Initialize() override;
    void Terminate() override;

    static HMODULE m_hKVDTR;
};

#endif
