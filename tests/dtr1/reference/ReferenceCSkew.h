// ReferenceCSkew.h - the deskew object as it was before its output rows were
// spread over several cores: a frozen copy in namespace reference for the
// byte-for-byte comparison tests. Not built into any deliverable.
//
// Entry points: reference::CSkew::CSkew, reference::CSkew::GetSendInLine,
//               reference::CSkew::DoDeskew.
#ifndef KV_TESTS_REFERENCE_CSKEW_H
#define KV_TESTS_REFERENCE_CSKEW_H

#include <cstdint>

#include "ImagingInterfaces.h"
#include "windows.h"

namespace reference {

class CSkew final : public ::ISkew {
public:
    CSkew(SKDataType type, uint8_t bits, LOCATION_DATA *loc);
    ~CSkew();
    CSkew(const CSkew &) = delete;
    CSkew &operator=(const CSkew &) = delete;

    long GetSendInLine(long outLine) override;
    long DoDeskew(tagIMAGE_SKEW_INFO *in, tagIMAGE_SKEW_INFO *out) override;

    // Read by the tests and by nothing else.
    unsigned long CarryRows() const { return m_ulCarryRows; }
    long Sine1024() const { return m_lSine1024; }
    long Cosine1024() const { return m_lCosine1024; }
    unsigned long RowsReceived() const { return m_ulRowsReceived; }
    unsigned long RowsProduced() const { return m_ulRowsProduced; }

private:
    long RunKernel(const uint8_t *buf, long bufWidth, long bufRows, long bufStride, long bufFirstRow,
                   const tagIMAGE_SKEW_INFO &out) const;
    void KeepCarry(const uint8_t *work, uint64_t workBytes, const tagIMAGE_SKEW_INFO &in,
                   bool producedBefore, uint64_t carryBytes);

    LOCATION_DATA *m_pLocation;  // the caller's record, not owned
    HGLOBAL m_hCarry;
    uint8_t m_bBits;
    unsigned long m_ulRowsReceived;
    unsigned long m_ulRowsProduced;
    unsigned long m_ulCarryRows;
    double m_dSine;
    double m_dCosine;
    SKDataType m_eDataType;
    long m_lSine1024;
    long m_lCosine1024;
    long m_lRowsAvailable;
    long m_lWidthSeen;
    // False for an angle that is not a finite number; every call refuses it.
    bool m_bAngleValid;
    // False when the angle and the rectangle width give no usable carry
    // height (less than one row, or more than any page); band calls refuse.
    bool m_bCarryValid;
    uint64_t m_ulCarryBytes;  // size of the carry buffer, for the next band's check
};

}  // namespace reference

#endif
