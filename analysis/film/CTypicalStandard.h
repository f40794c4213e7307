// CTypicalStandard.h - the typical standard of the newer film holders: the
// holder is read from a small pattern of bright marks at a known place, and
// its windows are anchored at the marks and at the holder's positioning holes.
//
// Entry points (CTypicalStandard):
//   EnableTypicalStandard  whether the model has a typical standard
//   AnalysTypicalArea      marks and reference point      (CTypicalStandardMarks.cpp)
//   AnalysHolderInfo       holder type and window count   (CTypicalStandardHolder.cpp)
//   AnalysWindowData2      windows by hole grid            (CTypicalStandardGrid.cpp)
//   AnalysWindowData       windows one by one              (CTypicalStandardWindows.cpp)
//   GetHolderType, GetMountFlag, GetWindowNumber, GetWindowArea, GetStripDiff
// The stages in between (labelling, joining and filtering of regions, hole
// centres, window presets) are members too: CTypicalStandardLabels.cpp holds
// the labelling, CTypicalStandardHoles.cpp what both window paths share.
//
// Records: LABEL_AREA (one labelled region), WINDOW_PRESET_INFO (one window
// before it is placed on the preview).
//
// Every stage answers a film-area result code: 0 done, 2 out of memory (or
// no image), 5 a parameter item is missing or unusable, 6 what was found
// fits no holder.
#ifndef KV_ANALYSIS_FILM_CTYPICALSTANDARD_H
#define KV_ANALYSIS_FILM_CTYPICALSTANDARD_H

#include <cstddef>
#include <cstdint>

#include "AnalysisRecords.h"
#include "FilmRecords.h"

class CScannerInfo;

// LABEL_AREA, one labelled region, is a film record (FilmRecords.h).

// One window in preview pixels (whole values): the hole it hangs on, the
// offset from that hole to the window's corner, its size and margins.
struct WINDOW_PRESET_INFO {
    double dRefX;
    double dRefY;
    double dOffsetX;
    double dOffsetY;
    double dWidth;
    double dHeight;
    double dMarginTop;
    double dMarginBottom;
    double dMarginLeft;
    double dMarginRight;
};
static_assert(sizeof(WINDOW_PRESET_INFO) == 10 * 8);

class CTypicalStandard {
public:
    enum : uint16_t {
        RESULT_OK = 0,
        RESULT_NO_MEMORY = 2,
        RESULT_BAD_PARAMETER = 5,
        RESULT_NO_FIT = 6,
    };
    enum : long { MARK_SLOTS = 7 };

    explicit CTypicalStandard(long model);
    ~CTypicalStandard();
    CTypicalStandard(const CTypicalStandard &) = delete;
    CTypicalStandard &operator=(const CTypicalStandard &) = delete;

    uint16_t EnableTypicalStandard(CScannerInfo *info, bool *enabled);
    uint16_t AnalysTypicalArea(CScannerInfo *info, CImageData *preview);
    uint16_t AnalysHolderInfo(CScannerInfo *info);
    uint16_t AnalysWindowData2(CScannerInfo *info);
    uint16_t AnalysWindowData(CScannerInfo *info);

    long GetHolderType() const { return m_lHolderType; }
    bool GetMountFlag() const { return m_lHolderType == IPC_HOLDER_SLIDE_MOUNT; }
    long GetWindowNumber() const { return m_lWindowCount; }
    uint16_t GetWindowArea(LOCATION_DATA *out) const;
    long GetStripDiff() const;

    // Marks.
    uint16_t TransTwoValueDataG(long level, CImageData *preview);
    uint16_t LordTypicalArea(CScannerInfo *info, MYMARGINRECT *area);
    uint16_t DoTypicalDataLabeling(long minimum, MYMARGINRECT area);
    void RemoveTipLabel(MYMARGINRECT area);
    uint16_t CombineTypicalLabel(long distance, MYMARGINRECT area);
    void ExtractTypicalLabel(long low, long high);
    uint16_t AnalysTypicalLabel(CScannerInfo *info);
    uint16_t AnalysTypicalLabel_HOV11(CScannerInfo *info);

    // Holder.
    uint16_t AnalysHolderType(CScannerInfo *info);
    uint16_t LordWindowNumber(CScannerInfo *info);

    // Holes and windows, grid path.
    uint16_t AnalysDetectHole2(CScannerInfo *info, POINT32 *holes, long count);
    uint16_t LordDetectArea2(CScannerInfo *info, DPOSITION *areas, long i);
    uint16_t AnalysHoleCenter(DPOSITION *areas, long i, POINT32 *holes);
    uint16_t AnalysWindowArea2(CScannerInfo *info, POINT32 *holes);
    uint16_t SetWindowInfo(CScannerInfo *info, POINT32 *holes, WINDOW_PRESET_INFO *presets, long rows, long columns);
    void ConvertPresetToRectWindow(WINDOW_PRESET_INFO *presets);
    void CorrectRectWindowCenter2(CScannerInfo *info, POINT32 *holes, WINDOW_PRESET_INFO *presets, long rows,
                                  long columns);

    // Holes and windows, one window at a time.
    uint16_t AnalysDetectHole(CScannerInfo *info, POINT32 *first, POINT32 *second);
    uint16_t LordDetectArea(CScannerInfo *info, DPOSITION *areas, bool first);
    uint16_t AnalysWindowArea(CScannerInfo *info, POINT32 *first, POINT32 *second);
    uint16_t LordWindowPreset(CScannerInfo *info, WINDOW_PRESET_INFO *presets);
    void CorrectWindowPreset(POINT32 *first, WINDOW_PRESET_INFO *presets);
    void CorrectRectWindowCenter(POINT32 *first, POINT32 *second);

    // Millimetres of a parameter item as preview pixels, saturated so that
    // sums and squares of a few of them stay far inside a long.
    long MmToPixel(double mm) const;
    // Sub id of the holder items of the holder type found.
    long HolderSubId() const;
    // Centre of region k.
    POINT32 LabelCentre(long k) const;
    // A real number of pixels as a whole number, truncated toward zero and
    // saturated like MmToPixel (NaN gives 0).
    static long Trunc(double pixels);
    // The pixel rectangle of a detection area (centre, width, height),
    // clamped to the preview when asked.
    MYMARGINRECT DetectRect(const DPOSITION &area, bool clamp) const;
    // Keeps a window inside the preview (negative sizes become 0; a window
    // starting beyond the last column or row becomes empty there).
    void ClipWindow(LOCATION_DATA &window) const;
    bool IsLive(long k) const { return k >= 0 && k < m_lLabelCount && m_pLabelArea[k].lCount > 0; }
    void TakeOut(long k) {
        if (IsLive(k)) m_pLabelArea[k].lCount = -m_pLabelArea[k].lCount;
    }

    long m_lModel;
    LABEL_AREA *m_pLabelArea;
    long m_lLabelCount;
    long m_lMarkSlot[MARK_SLOTS];
    long m_lRefX;
    long m_lRefY;
    long m_lHolderType;
    LOCATION_DATA *m_pWindowArea;
    long m_lWindowCount;
    CImageData m_LabelImage;

    // Window records held by m_pWindowArea; the grid path may build more
    // windows than the window count hands out.
    long m_lWindowCapacity;
    // Hole positions the grid path found; its hole indexes must lie below.
    long m_lHoleCount;

    // Largest coordinate or length the analyses work with: previews with a
    // longer side are refused, and store lengths saturate here.
    static constexpr long kCoordinateLimit = 1L << 28;
    // Most holes or windows a holder may have; larger counts from the
    // model's data are refused before anything is allocated for them.
    static constexpr long kCountLimit = 1L << 20;

    // Frees the labelled regions; replaces the window list by `records`
    // zeroed windows.
    void FreeLabels();
    uint16_t ReplaceWindowList(long records);
};

#endif
