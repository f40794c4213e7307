// DocTypeChecks.h - the whole surface of the document-type checks: what lies
// on the glass of a flatbed preview before it is analysed.
//
//   ReflectiveCheck            film holders by white and black areas against
//                              per-model rectangles (CheckHolderRoot), holders
//                              by jumps of a brightness-band profile
//                              (ContainsHolder), the transparency unit's
//                              pattern by correlation (ContainsTPU), and the
//                              mat, edge-image and holder-shape checks that
//                              nothing calls (ContainsMat, CheckTPUWWindow,
//                              CheckHolderEdge, CheckHolderL)
//   ReflectiveCheck::Wrapper   the preview under test and its edge image
//   PatternMatching            a square grid of cell means with its pyramid
//   NoMatInfo                  the peak list of the mat check
//   CAnalysisScanTypeMarking   printed scan-type markings from the
//                              parameter store's marking records
//   HOLDER_PARA, TPU_INFO, WHITE_AREA_HOLDER_PARA, PEEK_RANGE, HOLDER_INFO,
//   MARKING_RECORD             their parameter records
//
// Rectangles of the holder, pattern, mat and shape checks are end-exclusive
// (rows top to bottom - 1); the marking records count from 1 and include
// their last row and column. A pixel outside the preview reads as level 0.
//
// Beyond the codes each operation lists, every ReflectiveCheck operation
// answers 2 for a preview it cannot read (no pixels behind a non-empty
// preview, a pixel order other than 0, 1, 2, rows shorter than a row of
// pixels, or sides beyond kDocTypeMaxSide); the IPC_* callers turn 2 into
// their bad-parameter code.
#ifndef KV_ANALYSIS_DOCTYPE_DOC_TYPE_CHECKS_H
#define KV_ANALYSIS_DOCTYPE_DOC_TYPE_CHECKS_H

#include <cstddef>
#include <cstdint>

#include "AnalysisRecords.h"
#include "CScannerInfo.h"

// No preview comes near this many pixels a side; keeping sides and
// rectangle corners within it keeps every area and sum in 64 bits.
constexpr long kDocTypeMaxSide = 1L << 30;

// Holder-search parameters of ContainsHolder.
struct HOLDER_PARA {
    MYRECT rcSearch;       // end-exclusive
    long lDistance;        // profile entries compared are this far apart
    long lColumnJump;      // least jump of the column profile
    long lRowJump;         // least jump of the row profile
    char cLowLevel;        // brightness band, both ends exclusive
    uint8_t cHighLevel;
};

// The transparency-unit pattern; crosses the library boundary by address.
struct TPU_INFO {
    double dThreshold;     // correlation every pyramid level must reach
    double *pPattern;      // lSide x lSide values row by row, the caller's
    long lSide;
    long lRange;           // offsets 0 to lRange - 1 along each axis
    long lReserved;        // carried; no check reads it
    MYRECT rcPattern;      // where the pattern lies, end-exclusive
};
static_assert(sizeof(TPU_INFO) == 72);
static_assert(offsetof(TPU_INFO, pPattern) == 8);
static_assert(offsetof(TPU_INFO, lSide) == 16);
static_assert(offsetof(TPU_INFO, lRange) == 24);
static_assert(offsetof(TPU_INFO, lReserved) == 32);
static_assert(offsetof(TPU_INFO, rcPattern) == 40);

// One model's white-area data for CheckHolderA.
struct WHITE_AREA_HOLDER_PARA {
    MYRECT *pWhite;        // one rectangle per variant (CheckHolderRoot's)
    MYRECT *pBlack;
    long lVariants;
    uint8_t white;         // levels CheckWhiteArea measured last
    uint8_t black;
    long lMaxWhite;
    long lMinWhite;
    short sIndex;          // variant found, -1 at first
};

// A level range of the mat check; byTo is excluded.
struct PEEK_RANGE {
    uint8_t byFrom;
    uint8_t byTo;
    long lLimit;           // the most pixels the range may contribute
    uint16_t wValue;       // carried
};

// Regions of the holder-shape checks as fractions of the preview.
struct HOLDER_INFO {
    double dBandLeft;      // CheckHolderL's column band
    double dBandRight;
    double dLeft;          // CheckHolderEdge's region
    double dRight;
    double dTop;
    double dBottom;
    uint8_t level;
    uint8_t mode;          // 0 to 3
};

class NoMatInfo;

class ReflectiveCheck {
public:
    // The preview under test; reads the caller's record, never writes it.
    class Wrapper {
    public:
        explicit Wrapper(DETECT_DATA &data);
        virtual ~Wrapper();
        Wrapper(const Wrapper &) = delete;
        Wrapper &operator=(const Wrapper &) = delete;

        void DeleteData();
        // One byte a pixel, lWidth bytes a row: 255 less the low byte of the
        // Sobel magnitude of the luminance. 0; 1 out of memory.
        int32_t MakeEdgeData();

        DETECT_DATA *m_pData;
        uint8_t *m_pEdge = nullptr;

        // The preview's geometry once checked; null base when unreadable.
        const uint8_t *m_pBase = nullptr;
        long m_lWidth = 0;
        long m_lHeight = 0;
        long m_lStride = 0;
        int m_nPixel = 3;
        int m_nR = 0, m_nG = 1, m_nB = 2;
        bool m_bReadable = false;
    };

    ReflectiveCheck() = default;
    virtual ~ReflectiveCheck();

    // White and black areas: 0; 1 out of memory; 2 no variant table.
    int32_t CheckHolderRoot(DETECT_DATA &data, int &found, long unit, unsigned long model, long variants);
    int32_t SetParamA(WHITE_AREA_HOLDER_PARA &p, long model, long variants);
    int32_t SetParamAAFL(WHITE_AREA_HOLDER_PARA &p, long model, long variants);
    int32_t CheckHolderA(DETECT_DATA &data, WHITE_AREA_HOLDER_PARA &p, int &found, short &index);
    // result 1 a white area, -1 uncertain, 0 none.
    int32_t CheckWhiteArea(Wrapper &w, MYRECT r, unsigned char *white, unsigned char *black, long maxWhite,
                        long minWhite, long &result);
    int32_t CheckWhiteAreaEdge(Wrapper &w, MYRECT r, unsigned char level, long &result);
    int32_t CheckBlackArea(Wrapper &w, MYRECT r, unsigned char level, long &result);

    // Brightness-band profile: 0; 1 out of memory.
    int32_t ContainsHolder(DETECT_DATA &data, HOLDER_PARA &p, int &found);

    // Pattern correlation: 0; 1 out of memory; 2 a pattern record that
    // cannot be searched (no pattern, a side below 8, a NaN threshold, a
    // range above 1024, a rectangle smaller than the side or with corners
    // beyond kDocTypeMaxSide).
    int32_t ContainsTPU(DETECT_DATA &data, TPU_INFO &t, int &found);
    int32_t CheckTPUPattern(Wrapper &w, TPU_INFO &t, int &found);

    // Checks that nothing calls.
    int32_t ContainsMat(DETECT_DATA &data, NoMatInfo &peaks, int &found);
    int32_t CheckMat(Wrapper &w, NoMatInfo &peaks, int &found);
    int32_t CheckTPUWWindow(Wrapper &w, TPU_INFO &t, int &found);
    int32_t CheckHolderEdge(Wrapper &w, HOLDER_INFO &h, int &found, long &position);
    int32_t CheckHolderL(Wrapper &w, HOLDER_INFO &h, int &found, long rows);
};

// A square grid of doubles, row by row, with its pyramid of block means.
class PatternMatching {
public:
    PatternMatching() = default;
    virtual ~PatternMatching();
    PatternMatching(const PatternMatching &) = delete;
    PatternMatching &operator=(const PatternMatching &) = delete;

    void DeleteData();
    // Takes ownership of grid (array new, n x n). 0.
    int32_t SetData(double *grid, long n);
    // Cell means of the luminance over r (end-exclusive). 0; 1 out of
    // memory; 2 a side below 1, a cell of no pixels, corners beyond four
    // times kDocTypeMaxSide, or an unreadable preview.
    int32_t SetData(DETECT_DATA &data, MYRECT &r, long n);
    // One cell at a level; 0 for a cell that does not exist there.
    double GetData(long x, long y, long level);
    // 0; 1 out of memory. c is NaN when it cannot be computed: a grid
    // without variance, a level without cells, or grids of other sides.
    int32_t Correlation(PatternMatching &other, double &c, long level);

    double *m_pGrid = nullptr;
    long m_lSide = 0;
};

// The growing peak list of the mat check.
class NoMatInfo {
public:
    NoMatInfo() = default;
    virtual ~NoMatInfo();
    NoMatInfo(const NoMatInfo &) = delete;
    NoMatInfo &operator=(const NoMatInfo &) = delete;

    // 0; 2 for an index outside the list.
    int32_t GetPeekAt(long i, PEEK_RANGE &out);
    // 0; 1 out of memory.
    int32_t AddPeek(PEEK_RANGE p);
    int32_t CreateArray();
    void DeletePeekData();

    PEEK_RANGE *m_pPeeks = nullptr;
    long m_lCount = 0;
    long m_lCapacity = 0;
};

// One marking record of the parameter store (category 2, sub id 2).
struct MARKING_RECORD {
    long lUnit;
    bool bArea1;
    MYRECT rcArea1;  // counted from 1, last row and column included
    bool bArea2;
    MYRECT rcArea2;
    bool bArea3;     // the holder area
    MYRECT rcArea3;
};

class CAnalysisScanTypeMarking {
public:
    CAnalysisScanTypeMarking();
    ~CAnalysisScanTypeMarking();
    CAnalysisScanTypeMarking(const CAnalysisScanTypeMarking &) = delete;
    CAnalysisScanTypeMarking &operator=(const CAnalysisScanTypeMarking &) = delete;

    // 0 (also when nothing matched); 2 out of memory or an image that cannot
    // be counted; 5 a null argument or missing items.
    IPCError MarkingCheck(CScannerInfo *info, CImageData *image, long unit, bool *found);
    // 0; 2 out of memory; 5 missing items.
    IPCError GetMarkingInfo(CScannerInfo *info);
    // false for null arguments or an image that cannot be read.
    bool CountArea(CImageData *image, MYRECT *area, long low, long high, unsigned long *bright,
                   unsigned long *dark);

    long lLowLevel;
    long lHighLevel;
    long lBrightMax, lBrightMin;
    long lDarkMax, lDarkMin;
    long lHolderLevel;
    long lHolderDarkMax, lHolderDarkMin;
    long lRecordCount;
    MARKING_RECORD *pRecords;  // malloc, owned
    bool bFound;
    // Logging is never switched on in this package, so the statistics
    // below stay zero and no log is written.
    bool bLog;
    long lStatistics[256];
    long lRecordFilter;        // -1: every record is examined

private:
    void FreeRecords();
};

#endif
