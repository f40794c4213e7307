// CSkew.cpp - the deskew object: construction from a location, the input
// rows a band needs (GetSendInLine), and DoDeskew, which runs the kernel of
// the format on the whole page or on a work buffer made of the carried rows
// of the last band followed by the new band.
//
// Entry points: CSkew::CSkew, CSkew::~CSkew, CSkew::GetSendInLine,
//               CSkew::DoDeskew.
#include "CSkew.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "RowPool.h"
#include "SkewKernels.h"

namespace {

// Output rows are independent: a range of them is the same call on the rows
// [first, end), its start point moved down by `first` rows exactly as the
// kernels step from row to row.
struct FixedJob {
    FixedKernelArgs args;
    void (*kernel)(const FixedKernelArgs &);
};

void RunFixedRows(void *context, long first, long end) {
    const FixedJob &job = *static_cast<const FixedJob *>(context);
    FixedKernelArgs a = job.args;
    a.x0 -= first * a.sine1024;
    a.y0 += first * a.cosine1024;
    a.dst += first * a.dstStride;
    a.lines = end - first;
    job.kernel(a);
}

struct DoubleJob {
    DoubleKernelArgs args;
    int samples;  // 0 for xRGB
};

void RunDoubleRows(void *context, long first, long end) {
    const DoubleJob &job = *static_cast<const DoubleJob *>(context);
    DoubleKernelArgs a = job.args;
    a.firstOutRow += first;
    a.dst += first * a.dstStride;
    a.outLines = end - first;
    if (job.samples == 0)
        SkewKernelXRGB(a);
    else
        SkewKernel16(a, job.samples);
}

// Every coordinate, size and row count the arithmetic meets stays below
// these, so that the 10-bit fixed-point positions and the buffer offsets
// cannot overflow a 64-bit long.
constexpr long kMaxExtent = 1L << 30;
constexpr long kMaxRowBytes = 1L << 32;
constexpr unsigned long kMaxRowCount = 1UL << 40;

enum class Kernel { None, Bits1, Bits8, Bits24, Samples16x1, Samples16x3, XRGB };

Kernel KernelFor(SKDataType type, uint8_t bits) {
    if (type == SK_DATA_XRGB) return Kernel::XRGB;
    if (type != SK_DATA_BY_BITS) return Kernel::None;
    switch (bits) {
    case 1: return Kernel::Bits1;
    case 8: return Kernel::Bits8;
    case 12: case 14: case 16: return Kernel::Samples16x1;
    case 24: return Kernel::Bits24;
    case 36: case 42: case 48: return Kernel::Samples16x3;
    default: return Kernel::None;
    }
}

bool IsFixedPoint(Kernel k) { return k == Kernel::Bits1 || k == Kernel::Bits8 || k == Kernel::Bits24; }

// Bytes one row of w pixels occupies.
long RowBytes(Kernel k, long w) {
    switch (k) {
    case Kernel::Bits1: return (w + 7) / 8;
    case Kernel::Bits8: return w;
    case Kernel::Samples16x1: return 2 * w;
    case Kernel::Bits24: return 3 * w;
    case Kernel::Samples16x3: return 6 * w;
    case Kernel::XRGB: return 4 * w;
    case Kernel::None: break;
    }
    return 0;
}

// Row stride the kernel steps by: 16-bit samples are addressed in 16-bit
// units, so an odd byte count loses its last byte.
long KernelStride(Kernel k, long bytesPerRow) {
    return (k == Kernel::Samples16x1 || k == Kernel::Samples16x3) ? bytesPerRow / 2 * 2 : bytesPerRow;
}

bool InRange(long v, long limit) { return v >= -limit && v <= limit; }

// An image or band whose declared rows fit the pixels it claims to hold.
bool FitsImage(const tagIMAGE_SKEW_INFO &im, Kernel k) {
    if (im.lWidth < 0 || im.lWidth > kMaxExtent || im.lLines < 0 || im.lLines > kMaxExtent) return false;
    if (im.lBytesPerRow < 0 || im.lBytesPerRow > kMaxRowBytes) return false;
    if (KernelStride(k, im.lBytesPerRow) < RowBytes(k, im.lWidth)) return false;
    if (!im.pData && im.lWidth > 0 && im.lLines > 0) return false;
    return true;
}

bool FitsLocation(const LOCATION_DATA &l, Kernel k) {
    if (!InRange(l.lTop, kMaxExtent) || !InRange(l.lLeft, kMaxExtent) || !InRange(l.lWidth, kMaxExtent) ||
        !InRange(l.lHeight, kMaxExtent) || !InRange(l.lOffsetX, kMaxExtent) || !InRange(l.lOffsetY, kMaxExtent))
        return false;
    // The fixed-point kernels read the page from (lLeft, lTop) on; a
    // rectangle that starts before the page would read before the buffer.
    if (IsFixedPoint(k) && (l.lTop < 0 || l.lLeft < 0)) return false;
    return true;
}

}  // namespace

CSkew::CSkew(SKDataType type, uint8_t bits, LOCATION_DATA *loc)
    : m_pLocation(loc), m_hCarry(nullptr), m_bBits(bits), m_ulRowsReceived(0), m_ulRowsProduced(0),
      m_ulCarryRows(0), m_dSine(0), m_dCosine(1), m_eDataType(type), m_lSine1024(0), m_lCosine1024(1024),
      m_lRowsAvailable(0), m_lWidthSeen(0), m_bAngleValid(false), m_bCarryValid(false), m_ulCarryBytes(0) {
    if (!loc) return;
    const double angle = loc->dAngle;
    if (!std::isfinite(angle)) return;
    m_bAngleValid = true;
    m_dSine = std::sin(angle);
    m_dCosine = std::cos(angle);
    m_lSine1024 = static_cast<long>(m_dSine * 1024);
    m_lCosine1024 = static_cast<long>(m_dCosine * 1024);
    const double carry = (static_cast<double>(loc->lRectWidth) - 1.0) * std::sin(std::fabs(angle)) + 3.0;
    // A carry of less than one row (an angle past half a turn) or more rows
    // than any page has cannot describe a band; band calls refuse it.
    if (carry >= 1.0 && carry <= static_cast<double>(kMaxExtent)) {
        m_ulCarryRows = static_cast<unsigned long>(carry);
        m_bCarryValid = true;
    }
}

CSkew::~CSkew() {
    if (m_hCarry) GlobalFree(m_hCarry);
}

long CSkew::GetSendInLine(long n) {
    if (!m_pLocation) return 0;
    const LOCATION_DATA &l = *m_pLocation;
    // Row counters stay far below the range of a long (DoDeskew refuses
    // more), so only the caller's n and lOffsetY can overflow the sums.
    const long received = static_cast<long>(m_ulRowsReceived);
    long rest;
    if (__builtin_sub_overflow(l.lHeight, received, &rest)) rest = l.lHeight < 0 ? LONG_MIN : LONG_MAX;

    long m;
    if (__builtin_add_overflow(n, static_cast<long>(m_ulRowsProduced), &m)) return rest;
    const double s = l.dAngle > 0 ? (static_cast<double>(l.lRectWidth) - 1.0) * m_dSine : 0.0;
    const double reach = (static_cast<double>(m) - 1.0) * m_dCosine + s;
    // A reach that no long holds cannot be fed anyway: answer the rest.
    if (!std::isfinite(reach) || std::fabs(reach) > 9.0e18) return rest;
    long total;  // k + rows received
    if (__builtin_add_overflow(static_cast<long>(reach), l.lOffsetY, &total) ||
        __builtin_add_overflow(total, 2L, &total))
        return rest;
    if (static_cast<unsigned long>(total) > static_cast<unsigned long>(l.lHeight) ||
        static_cast<unsigned long>(m) >= static_cast<unsigned long>(l.lRectHeight))
        return rest;
    return total - received;
}

long CSkew::RunKernel(const uint8_t *buf, long bufWidth, long bufRows, long bufStride, long bufFirstRow,
                      const tagIMAGE_SKEW_INFO &out) const {
    const LOCATION_DATA &l = *m_pLocation;
    const Kernel k = KernelFor(m_eDataType, m_bBits);
    uint8_t *dst = static_cast<uint8_t *>(out.pData);
    if (out.lWidth == 0 || out.lLines == 0) return SK_DONE;

    if (IsFixedPoint(k)) {
        FixedKernelArgs a;
        a.src = buf;
        a.srcStride = bufStride;
        // The bounds are the location's rows and columns that the buffer
        // holds, its last ones included. Rows count from the buffer's first
        // row, so that the zero rows above a short first band, which lie
        // above the page, stay outside as they do in one band.
        a.xLo = l.lLeft;
        a.xLast = std::min(l.lLeft + l.lWidth, bufWidth) - 1;
        a.yLo = std::max(l.lTop - bufFirstRow, 0L);
        a.yLast = std::min(l.lTop + l.lHeight - bufFirstRow, bufRows) - 1;
        const long produced = static_cast<long>(m_ulRowsProduced);
        a.x0 = (l.lLeft + l.lOffsetX) * 1024 - produced * m_lSine1024;
        a.y0 = (l.lTop + l.lOffsetY) * 1024 + produced * m_lCosine1024 - bufFirstRow * 1024;
        a.sine1024 = m_lSine1024;
        a.cosine1024 = m_lCosine1024;
        a.dst = dst;
        a.dstStride = out.lBytesPerRow;
        a.width = out.lWidth;
        a.lines = out.lLines;
        FixedJob job{a, k == Kernel::Bits8 ? SkewKernel8 : k == Kernel::Bits24 ? SkewKernel24 : SkewKernel1};
        RunRows(a.lines, a.lines * a.width, RunFixedRows, &job);
        return SK_DONE;
    }

    DoubleKernelArgs a;
    a.src = buf;
    a.srcStride = KernelStride(k, bufStride);
    a.srcRows = bufRows;
    a.firstRow = bufFirstRow;
    a.width = std::min(l.lWidth, bufWidth);
    a.height = l.lHeight;
    a.originX = static_cast<double>(l.lOffsetX);
    a.originY = static_cast<double>(l.lOffsetY);
    a.firstOutRow = static_cast<long>(m_ulRowsProduced);
    a.sine = m_dSine;
    a.cosine = m_dCosine;
    a.dst = dst;
    a.dstStride = out.lBytesPerRow;
    a.outWidth = out.lWidth;
    a.outLines = out.lLines;
    DoubleJob job{a, k == Kernel::XRGB ? 0 : k == Kernel::Samples16x3 ? 3 : 1};
    RunRows(a.outLines, a.outLines * a.outWidth, RunDoubleRows, &job);
    return SK_DONE;
}

long CSkew::DoDeskew(tagIMAGE_SKEW_INFO *in, tagIMAGE_SKEW_INFO *out) {
    if (!in || !out || !m_pLocation) return SK_BAD_ARGUMENT;
    const LOCATION_DATA &l = *m_pLocation;
    const Kernel k = KernelFor(m_eDataType, m_bBits);

    const bool wholeImage = m_eDataType == SK_DATA_BY_BITS && (m_bBits == 8 || m_bBits == 24) && l.lTop != 0 &&
                            l.lLeft != 0;
    if (wholeImage) {
        if (!in->pData || !m_bAngleValid) return SK_BAD_ARGUMENT;
        if (!FitsImage(*in, k) || !FitsImage(*out, k) || !FitsLocation(l, k)) return SK_BAD_ARGUMENT;
        if (m_ulRowsProduced + static_cast<unsigned long>(out->lLines) > kMaxRowCount) return SK_BAD_ARGUMENT;
        // The page is the buffer: its row 0 is input row 0.
        return RunKernel(static_cast<const uint8_t *>(in->pData), in->lWidth, in->lLines, in->lBytesPerRow, 0,
                         *out);
    }

    if (in->lLines == 0 || in->lBytesPerRow == 0) return SK_NO_MEMORY;
    if (k == Kernel::None || !m_bAngleValid || !m_bCarryValid) return SK_BAD_ARGUMENT;
    if (!in->pData || !FitsImage(*in, k) || !FitsImage(*out, k) || !FitsLocation(l, k)) return SK_BAD_ARGUMENT;
    if (m_ulRowsReceived + static_cast<unsigned long>(in->lLines) > kMaxRowCount ||
        m_ulRowsProduced + static_cast<unsigned long>(out->lLines) > kMaxRowCount)
        return SK_BAD_ARGUMENT;

    const uint64_t bpr = static_cast<uint64_t>(in->lBytesPerRow);
    const uint64_t carryBytes = static_cast<uint64_t>(m_ulCarryRows) * bpr;
    const uint64_t bandBytes = bpr * static_cast<uint64_t>(in->lLines);
    const bool producedBefore = m_ulRowsProduced != 0;

    HGLOBAL newCarry = nullptr;
    HGLOBAL joined = nullptr;  // carried rows followed by the band
    const uint8_t *work;
    uint64_t workBytes;
    long rowsAvailable = in->lLines;
    if (!producedBefore) {
        newCarry = GlobalAlloc(GHND, carryBytes);
        if (!newCarry) return SK_NO_MEMORY;
        // The kernels only read the work rows, so a first band serves as its
        // own work buffer and a page passed as one band is not copied -
        // unless the output lies over it, as when a caller deskews in place.
        workBytes = bandBytes;
        const uintptr_t inFirst = reinterpret_cast<uintptr_t>(in->pData);
        const uintptr_t outFirst = reinterpret_cast<uintptr_t>(out->pData);
        const uint64_t outBytes = static_cast<uint64_t>(out->lBytesPerRow) * static_cast<uint64_t>(out->lLines);
        const bool overlaps = outBytes != 0 && outFirst < inFirst + bandBytes && inFirst < outFirst + outBytes;
        if (overlaps) {
            joined = GlobalAlloc(GHND, bandBytes);
            if (!joined) {
                GlobalFree(newCarry);
                return SK_NO_MEMORY;
            }
            CopyMemory(joined, in->pData, bandBytes);
            work = static_cast<const uint8_t *>(joined);
        } else {
            work = static_cast<const uint8_t *>(in->pData);
        }
    } else {
        // The carried rows were cut at the first band's row length; a band
        // of another length cannot follow them.
        if (!m_hCarry || m_ulCarryBytes != carryBytes) return SK_BAD_ARGUMENT;
        workBytes = carryBytes + bandBytes;
        joined = GlobalAlloc(GHND, workBytes);
        if (!joined) return SK_NO_MEMORY;
        CopyMemory(joined, m_hCarry, carryBytes);
        CopyMemory(static_cast<uint8_t *>(joined) + carryBytes, in->pData, bandBytes);
        work = static_cast<const uint8_t *>(joined);
        rowsAvailable += static_cast<long>(m_ulCarryRows);
    }
    if (newCarry) {
        if (m_hCarry) GlobalFree(m_hCarry);
        m_hCarry = newCarry;
        m_ulCarryBytes = carryBytes;
    }
    m_lRowsAvailable = rowsAvailable;
    m_lWidthSeen = in->lWidth;

    const long firstRow =
        m_ulRowsReceived != 0 ? static_cast<long>(m_ulRowsReceived) - static_cast<long>(m_ulCarryRows) : 0;
    const long result = RunKernel(work, in->lWidth, rowsAvailable, in->lBytesPerRow, firstRow, *out);
    if (result == SK_DONE) {
        m_ulRowsReceived += static_cast<unsigned long>(in->lLines);
        KeepCarry(work, workBytes, *in, producedBefore, carryBytes);
        m_ulRowsProduced += static_cast<unsigned long>(out->lLines);
    }
    if (joined) GlobalFree(joined);
    return result;
}

void CSkew::KeepCarry(const uint8_t *work, uint64_t workBytes, const tagIMAGE_SKEW_INFO &in, bool producedBefore,
                      uint64_t carryBytes) {
    uint8_t *carry = static_cast<uint8_t *>(m_hCarry);
    if (producedBefore) {
        CopyMemory(carry, work + (workBytes - carryBytes), carryBytes);
        return;
    }
    // The first band is the whole work buffer. It is tested by its own row
    // count: earlier bands that produced no output were not kept, so only
    // this band's rows exist to be carried.
    const uint64_t bandBytes = workBytes;
    if (static_cast<unsigned long>(in.lLines) >= m_ulCarryRows) {
        CopyMemory(carry, work + (bandBytes - carryBytes), carryBytes);
    } else {
        // Fewer rows than the carry holds: the band goes to its end, below
        // rows of zeros.
        CopyMemory(carry + (carryBytes - bandBytes), work, bandBytes);
    }
}
