// CFAR.h - film-area recognition: finds the film frames on a preview taken
// through the transparency unit, decides the film kind and hands the frames
// out one by one. One object serves one preview.
//
// The whole surface of the class, grouped by stage; each stage lives in a
// file of its own beside this header:
//
//   construction, pixel and geometry helpers     CFAR.cpp
//   film kind                                    FilmKind.cpp
//   driver and typical-standard hand-over        FarDriver.cpp
//   result lists, film code, rotations           FarResults.cpp
//   binarisations                                FarBinarise.cpp
//   holder holes, 120-film holder query          HolderHoles.cpp
//   holder type                                  HolderType.cpp
//   values that differ between the libraries     FarModelValues.cpp
//   holder windows from presets                  HolderWindows.cpp
//   the 4x5-inch holder                          Film4x5.cpp
//   slide-mount holder windows                   MountWindows.cpp,
//                                                MountBorderCut.cpp
//   mount windows from bright openings           MountRegions.cpp
//   slides inside the mount windows              MountPosition.cpp
//   the later stages (the classic frame path, the 35 mm strip analysis)
//   each get their own file; until one is built its entry points answer
//   their failure code (FarNotBuilt.cpp).
//
// CTypicalStandard (holder from printed marks) is a class of its own; CFAR
// only hands over to it in DoTypicalFAR and GetBrownieHolderID2
// (TypicalNotBuilt.cpp until it exists).
#ifndef KV_ANALYSIS_FILM_CFAR_H
#define KV_ANALYSIS_FILM_CFAR_H

#include <cmath>
#include <cstdint>

#include "AnalysisRecords.h"
#include "CScanner.h"
#include "CScannerInfo.h"
#include "FilmRecords.h"

class CTypicalStandard;
struct LABEL_AREA;
struct PREVIEW_DATA;

class CFAR {
public:
    // ---- Construction and the entry operations IPCClass calls ----------
    CFAR(unsigned long model, IPC_HolderId holder, IPC_FilmSize size, long option);
    ~CFAR();
    CFAR(const CFAR &) = delete;
    CFAR &operator=(const CFAR &) = delete;

    void SetFilmType(long type) { m_lFilmCode = type; }
    FAR_RESULT DecideFilmType(FILM_DATA *film, unsigned char *image, short *kind);
    FAR_RESULT DoFAR(FILM_DATA film, unsigned char *image, short *kind);
    long GetImageNumber(long list) const;
    long GetFilmType();
    FAR_RESULT GetImageLocation(long list, long index, LOCATION_DATA *out, long *colour);
    long GetImgRotation(long *out, unsigned long model, LOCATION_DATA *frame);

    // ---- Input guards ---------------------------------------------------
    // A preview that every pixel loop may walk: sizes not negative, a known
    // pixel layout, rows that hold their pixels, a resolution that the
    // 16-bit block arithmetic can carry, and pixels wherever there is an
    // area. Everything that takes a caller's geometry checks it first.
    static bool IsUsablePreview(const FILM_DATA &film, const unsigned char *image);
    // The block grid of ReductionStep over the preview when it fits the
    // 16-bit grid fields; false leaves them as they were.
    bool SetReducedGrid();
    // ReductionStep of the classic path: a tenth of an inch, or 10 pixels
    // when that leaves fewer than 50 block rows.
    void SetClassicReductionStep();

    // ---- Film kind ------------------------------------------------------
    FAR_RESULT AnalysTPUFilm();
    void MakeRGBListSml(int64_t *grey, int64_t *red, int64_t *green, int64_t *blue);
    double GetFilmRatioLimit() const;  // variant: hardware data or built in

    // ---- Driver: typical standard first, then the classic path ----------
    FAR_RESULT DoFAR2(short *kind);
    FAR_RESULT DetectFilmArea();
    FAR_RESULT DoTypicalFAR(bool holderOnly);  // with CTypicalStandard
    FAR_RESULT GetBrownieHolderID2(PREVIEW_DATA *preview, IPC_HolderId *holder);  // with CTypicalStandard

    // ---- Result lists, film code and rotations --------------------------
    LOCATION_DATA *GetLocationDataPointer(long list);
    long GetKestrinHolderPosition();
    long GetKestrinRotation();
    long GetRotationInfo(LOCATION_DATA *frame);
    long GetRotationBrownie(long rotation);
    long GetRotationBrownieOffset() const;  // variant: hardware data or built in
    uint8_t GetOrderByte();
    bool GetMatTypeOrderByte(uint8_t *order) const;  // variant: hardware data or built in
    void ReverseSqueaPosition(long a, long b, long *top, long *bottom, long *left, long *right);
    void ReverseWindowPosition(long i);

    // ---- Pixel and geometry helpers (offset = byte offset into Image) ---
    long GetBytePerPixel() const { return m_FilmData.wPixelLayout == 2 ? 4 : 3; }
    long GetRedValue(long offset) const {
        return m_pImage[offset + (m_FilmData.wPixelLayout == 1 ? 2 : m_FilmData.wPixelLayout == 2 ? 1 : 0)];
    }
    long GetGreenValue(long offset) const { return m_pImage[offset + (m_FilmData.wPixelLayout == 2 ? 2 : 1)]; }
    long GetBlueValue(long offset) const {
        return m_pImage[offset + (m_FilmData.wPixelLayout == 1 ? 0 : m_FilmData.wPixelLayout == 2 ? 3 : 2)];
    }
    long GetShadeValue(long offset) const {
        return static_cast<long>(0.3 * GetRedValue(offset) + 0.59 * GetGreenValue(offset) +
                                 0.11 * GetBlueValue(offset));
    }
    long GetShadeValue2(long offset) const {
        return (GetRedValue(offset) + GetGreenValue(offset) + GetBlueValue(offset)) / 3;
    }
    static long mmtoPixel(double mm, long dpi) { return static_cast<long>(static_cast<double>(dpi) * mm / 25.4 + 0.5); }
    static double GetRotationX(double a, double b, double angle) { return a * std::cos(angle) - b * std::sin(angle); }
    static double GetRotationY(double a, double b, double angle) { return a * std::sin(angle) + b * std::cos(angle); }

    // ---- Binarisations into LevelImage and ReducedImage -----------------
    FAR_RESULT TransTwoValueData(short mode);
    FAR_RESULT TransTwoValueDataSml(short mode);
    FAR_RESULT TransTwoValueRectData(MYRECT *rect, short mode);

    // ---- Holder holes and the 120-film holder query ---------------------
    FAR_RESULT AnalysHolePosition();
    short AnalysHolePositionX(short row, short *starts, short *ends);
    short AnalysHoleJudge(short *starts, short *ends, HOLE_DATA *candidate, short count);
    FAR_RESULT GetBrownieHolderID(PREVIEW_DATA *preview, IPC_HolderId *holder);

    // ---- Holder type (slide-mount holder or not) ------------------------
    FAR_RESULT AnalysHolderType();
    FAR_RESULT AnalysHolderTypeAFL();
    FAR_RESULT AnalysHolderType_HOV42();
    FAR_RESULT AnalysHolderType_HOV21();
    FAR_RESULT AnalysHolderTypeSmall();
    FAR_RESULT AnalysHolderTypeLarge();

    // ---- Holder presets, holder windows and the 4x5-inch holder ---------
    FAR_RESULT GetHolderWindowArea(long model);
    FAR_RESULT CreateHolderWindow(HOLDER_PRESET_INFO preset);
    FAR_RESULT HolderPresetRevise(long model, HOLDER_PRESET_INFO *preset);
    void CheckInvalidOffsetMount(long top, long left, HOLDER_PRESET_INFO *preset);
    FAR_RESULT Analys4x5inchFilmArea();
    FAR_RESULT Analys4x5inchFilmPosition();
    bool CheckFilmSetting(short window);

    // ---- Slide-mount holder windows -------------------------------------
    FAR_RESULT AnalysMountFilmArea();
    FAR_RESULT AnalysMountAreaRoot();
    FAR_RESULT AnalysMountHolder4x2();
    FAR_RESULT AnalysMountHolderList(long *profile, long last, short *count);
    FAR_RESULT AnalysMountHolder4x1N();
    FAR_RESULT AnalysMountAreaDraft();
    FAR_RESULT AnalysMountAreaHighReso();

    // ---- Slide-mount windows from labelled bright regions ---------------
    FAR_RESULT AnalysMountHolderFilmArea();
    FAR_RESULT DoMountDataLabeling();
    FAR_RESULT AnalysTypicalWindows();
    FAR_RESULT AnalysMountHolderPosition();
    void ResetAreaRectSml(long label, long value);
    double FindSkewAngleTypicalWindows(long label);
    double FitTypicalWindowsSize(long label, double angle);

    // ---- Slide position inside the mount windows ------------------------
    FAR_RESULT AnalysMountFilmPosition();
    void MakeBestLUT(long *histogram, unsigned char *table, long filmPixels);
    uint16_t SetBestThresholdMount(long *histogram, long pixels);
    long CorrectMountArea(long start, long limit, long *profile);
    LOCATION_DATA ConvertLocalToGrovalMount(LOCATION_DATA window, long top, long bottom, long left, long right,
                                            double angle);

    // ---- Classic frame path: orientation and frame sizes ----------------
    FAR_RESULT AnalysFilmArea();
    FAR_RESULT DecideUpSideLeft();
    void MakeProjectionListSml(long *columns, long *rows);
    void SetFrameSepSize();

    // ---- Frame positions inside the film strips -------------------------
    FAR_RESULT AnalysPhotoPosition();

    // ---- Film strips in the holder --------------------------------------
    FAR_RESULT AnalysFilmHolderPL();
    FAR_RESULT FindSkewAngleFH(double *angle);

    // ---- Strip binarisation and threshold rules -------------------------
    FAR_RESULT TransTwoValueDataFilm(long strip, long W, long H, unsigned char **marks, int single);
    FAR_RESULT TransTwoValueDataMono(long strip, long W, long H, unsigned char **marks);
    short SetBestThresholdColorNega(long *hist, long n, short offset);
    short SetBestThresholdMonoNega(long *hist, long n, int mode);
    short SetBestThresholdPosi(long *hist, long n, short offset);
    short SetBestThresholdNegaLamp(long *hist, long n, long offset);

    // ---- Projection lists and the skew of a strip -----------------------
    void MakeProjectionListFilm(long strip, long W, long H, long **lists, unsigned char *marks);
    void MakeProjectionListMonoNega(long strip, long W, long H, long **lists, unsigned char *marks);
    void MakeProjectionListLocate(long strip, long *list, long from, long to, long width, long rows);
    void TransHSVData(long strip, long W, long H, unsigned char *hue);
    void MakeHueList(long strip, long W, long H, long *list);
    void MakeProjectionListHSV(long strip, long W, long H, long **lists, long ranges);
    FAR_RESULT FindSkewAngleFilm(long strip, unsigned char *marks, double *angle);

    // ---- Gap analysis of a strip ----------------------------------------
    long AnalysSlitPosition(long strip, long W, long H, long *C, long **starts, long **ends, long *n, long **lists);
    long FindSlitPosition(long strip, long *list, long W, long H, long **starts, long **ends);
    SLIT_DATA FindSlitCombination(long *starts, long *ends, long n);
    FAR_RESULT DecideSlitPosition(SLIT_DATA *cand, long *C, long H);
    long ReflexiveSearch(SLIT_DATA c, long node, long cand, long nodes);
    long UnitLRLists(long **starts, long **ends, long count, long *starts2, long *ends2, long count2);

    // ---- Gap correction steps -------------------------------------------
    bool AnalysSlitSpace(long *C, long from, long to, long H, double mm);
    FAR_RESULT CorrectSlitPosition(SLIT_DATA *R, long *C, long H);
    FAR_RESULT CorrectSlitPositionBrownie(SLIT_DATA *R, long *C, long H);
    FAR_RESULT SetSlitPositionBrownie(SLIT_DATA *R, long start, long end);
    FAR_RESULT CorrectSlitWide(int strip, SLIT_DATA *R, long W, long H);

    // ---- 120-film frames and the frame filter ---------------------------
    FAR_RESULT AnalysBrownieFilmArea();
    FAR_RESULT AnalysBrownieHL();
    bool Check4KomaFilm(LOCATION_DATA strip, long offsetX, long offsetY, long left, long top, long right, long bottom,
                        double angle);

    // ---- Equal frame sizes and conversion into the result lists ---------
    void SetFilmAreaInfo(WIN_INFO *array, long n, long width, long height, double angle, long offsetX, long offsetY,
                         long frames, long strip);
    void SetPhotoLocalPosition(MYRECT &r, long top, long bottom, long left, long right);
    bool ISPanoramaH(long extent);
    bool IS35mmWidth(long extent);
    FAR_RESULT ALLOCATE_FilmDataMemory(LOCATION_DATA **out, long n);
    void CheckInvalPosition(long *y0, long *y1, long x0, long x1, long offsetY, double angle, long height);
    FAR_RESULT SizeCheckAndConvert2Data(WIN_INFO *w, MYRECT *r, long frames, long strips, bool panorama);
    void SetSameSizeAll(WIN_INFO *w, MYRECT *r, bool panorama, long strips);
    void SetSizeMinWMaxH(WIN_INFO *w, MYRECT *r, long size, long panoramaSize, long strips);
    void GetBestOffset(long &top, long &bottom, long size, WIN_INFO w);
    void GetLocalOffsetPhotoPosition(long &top, long &bottom, long &panorama, MYRECT *r, long n, bool panoramaCheck);
    void SetSameSize35mmStrip(WIN_INFO *w, MYRECT *r, long strips);
    void GetBestOffset35mmStrip(MYRECT *r, long n, long init, long *top, long *bottom, long *panoTop,
                                long *panoBottom);
    void SetBestOffset35mmStrip(MYRECT *r, long n, long top, long bottom, long panoTop, long panoBottom);
    LOCATION_DATA ConvertGloabalLocData(LOCATION_DATA strip, long offsetX, long offsetY, long top, long bottom,
                                        long left, long right, double angle);

    // ---- 35 mm strip analysis: driver, records, measuring operations ----
    FAR_RESULT AnalysisStripFilm();
    FAR_RESULT AnalysisStripFilmArea(LOCATION_DATA *io, long *count, long maxFrames);
    FAR_RESULT AnalysisStripFrame(long maxFrames);
    FAR_RESULT JudgeRotate(bool *vertical);
    FAR_RESULT CheckFilmTypeAndSize();
    long GetMaxFrameNumber(long length);
    FAR_RESULT GetExpectFrameNumber(long maxFrames, long length, long *n);
    FAR_RESULT DetectStrip_Num0(LOCATION_DATA *piece, long n, LOCATION_DATA *frames, long *found);
    FAR_RESULT ConvertGlobalLocData2(LOCATION_DATA *piece, LOCATION_DATA *frames, long count);
    FAR_RESULT SetDetectResult(LOCATION_DATA *frames, long count);
    FAR_RESULT GetSlitDetectInfo(long *a, long *b);
    FAR_RESULT GetFrameShortSize(FRAMESEP_SIZE *frame, FRAMESEP_SIZE *panorama);
    FAR_RESULT MakeStripDetectData(LOCATION_DATA *area, unsigned char *out, short bytesPerPixel, long outRowBytes);
    long GetRowByte(long width, short bytesPerPixel);
    void GetRGBOrder(short layout, short *r, short *g, short *b);
    FAR_RESULT MakeShadeData(unsigned char *image, long w, long h, short bytesPerPixel, long rowBytes, long *shade);
    FAR_RESULT MakeHistogram(long *shade, long w, long h, MYRECT area, long *hist);
    FAR_RESULT MakeProjectionList(long *shade, long w, long h, MYRECT area, bool columns, long level, long *out);
    FAR_RESULT GetShadeAverageInAnalysArea(long *shade, long w, long h, MYRECT *area, double &mean);
    FAR_RESULT GetWideShadeHistogram(long *shade, long w, long h, MYRECT area, long &spread, long minCount);
    FAR_RESULT GetHistogramMaxOrMin(long *shade, long w, long h, MYRECT area, long &level, bool highest,
                                    long minCount);
    FAR_RESULT JudgeFilmBaseInAnalysArea(long *shade, long w, long h, MYRECT area, double level,
                                         long widthThreshold, bool &isBase);
    // Thresholds of the strip analysis: hardware data or built in (variant).
    long GetHolderThreshold();
    long GetNoFilmThreshold();
    long GetFilmBaseThreshold();
    long GetFilmBaseIncludeValue();
    FAR_RESULT GetDeltaFilmBaseThreshold(double &delta);
    FAR_RESULT GetJudgeFilmBaseThreshold(double level, double &out);
    FAR_RESULT GetJedgeFilmBaseWidthThreshold(long &width);
    FAR_RESULT GetDeltaFrameStateThreshold(long &delta);

    // ---- 35 mm strips: pieces, holder tips and no-film gaps -------------
    FAR_RESULT SetOverRctWindow(LOCATION_DATA *window, LOCATION_DATA *over, MYRECT *margins);
    FAR_RESULT DetectStripFilmTip(unsigned char *image, long w, long h, MYRECT zone, MYRECT margins, bool along,
                                  long maxPieces, MYRECT *pieces, long *count);
    FAR_RESULT MakeLUT(unsigned char *image, long w, long h, MYRECT zone, LENGTH levels, long *out);
    FAR_RESULT DetectStripHolderTip(long *profile, long n, long *position);
    FAR_RESULT RemoveNoFilmArea(unsigned char *image, long w, long h, MYRECT *pieces, MYRECT margins, long maxPieces,
                                long *count);

    // ---- 35 mm strips: frames of a piece, film-base level, extent -------
    FAR_RESULT DetectStrip_Num1Up(LOCATION_DATA *piece, long n, long maxFrames, LOCATION_DATA *frames, long *found);
    FAR_RESULT DetectStrip_Num1(long *shade, long w, long h, long n, long maxFrames, LOCATION_DATA *frames,
                                long *found);
    FAR_RESULT UniteShortFrame(long w, long h, LOCATION_DATA *frames, long count);
    FAR_RESULT DetectStrip_Vertical(long *shade, long w, long h, long count, LOCATION_DATA *frames);
    FAR_RESULT DetectStripSideV(long *rowProfile, MYRECT *area);
    FAR_RESULT DetectStripSideH(long *columnProfile, MYRECT area, long maxN, bool fromLeft, long *positions, long *n,
                                long *baseRun);
    FAR_RESULT DetectStripSideFrame(long *shade, long w, long h, bool fromLeft, long level, long maxN, short *state,
                                    long *positions, long *n);

    // ---- 35 mm strips: effective film area and gap candidates -----------
    FAR_RESULT RemovalInvalidityFilmArea(long *shade, long w, long h, MYRECT *area, LOCATION_DATA *frames,
                                         long *found, double &level, bool &proceed);
    FAR_RESULT SetEffectFilmArea(long *shade, long w, long h, double level, MYRECT *area);
    FAR_RESULT GetEffectFilmThreshold(double level, double &out);
    FAR_RESULT CheckFilmBaseInEffectFilmArea(long *shade, long w, long h, double level, MYRECT *area, bool &isBase);
    FAR_RESULT DetectFrameInRemovalArea(long *shade, long w, long h, MYRECT *area, LOCATION_DATA *frames,
                                        long *found);
    FAR_RESULT SetCandidate1_SlitAreaInfo(long *shade, long w, long h, MYRECT *area, SLIT_AREA_INFO *out,
                                          long maxFrames, long &frames);
    FAR_RESULT SetSlitArea(long w, long h, long maxFrames, long point, SLIT_AREA_INFO *gaps, long &count);
    FAR_RESULT SetSlitAreaBasedPoint(long w, long h, long maxFrames, long point, MYRECT *areas, long &count);
    FAR_RESULT InitSlitAreaInfo(SLIT_AREA_INFO *gaps, long count);
    FAR_RESULT MemoryFreeSlitAreaInfo(SLIT_AREA_INFO *gaps, long count);
    FAR_RESULT CopySlitAreaInfo(SLIT_AREA_INFO *dst, long dstCount, SLIT_AREA_INFO *src, long srcCount);
    FAR_RESULT GetDataSlitAreaInfo(long *shade, long w, long h, SLIT_AREA_INFO *gaps, long count, long point);
    FAR_RESULT GetShadeBothSides(long *shade, long w, long h, SLIT_AREA_INFO &gap);
    FAR_RESULT ChangelNoSlit(SLIT_AREA_INFO &gap, long point);
    FAR_RESULT CheckSlitCount(long w, long h, SLIT_AREA_INFO *a, long ca, SLIT_AREA_INFO *b, long cb, MYRECT *area);
    FAR_RESULT JudgeInsertSideFrameInRange(SLIT_AREA_INFO *a, long ca, SLIT_AREA_INFO *b, long cb, long left,
                                           long right, bool &useA);
    FAR_RESULT GetDeltaMaxPointInList(long *shade, long w, long h, MYRECT area, double level, long &point);
    FAR_RESULT CheckPointInCandidate1(long *shade, long w, long h, SLIT_AREA_INFO *gaps, long count, long point,
                                      bool &inside);

    // ---- 35 mm strips: several frames per piece, side states, layout ----
    FAR_RESULT DetectStrip_Num2Up(long *shade, long w, long h, long n, long maxFrames, LOCATION_DATA *frames,
                                  long *found);
    FAR_RESULT SetSlitAnalysArea(long *shade, long w, long h, SLIT_AREA_INFO *gaps, LOCATION_DATA *frames, long n,
                                 long maxFrames, long *found, long &k, double &level, short *states, bool &proceed);
    FAR_RESULT JudgeFilmBaseOrFrame(long *shade, long w, long h, SLIT_AREA_INFO *gaps, long &k, double level,
                                    short *states);
    FAR_RESULT JudgeFrameState(SLIT_AREA_INFO *gaps, long gapCount, double level, short *states);
    FAR_RESULT GetJudgeSlitShade(double level, double &out);
    FAR_RESULT DividedWeakAndImpossible(SLIT_AREA_INFO *gaps, long sides, short *states);
    FAR_RESULT CompareCandidate1WithCandidate2(short *statesA, long nA, short *statesB, long nB, bool &preferA);

    // ---- 35 mm strips: frame edges along the strip ----------------------
    FAR_RESULT DetectStrip_Horizontal(long *shade, long w, long h, SLIT_AREA_INFO *gaps, long *left, long *right,
                                      long k, long maxFrames, long *found, short *states);
    FAR_RESULT SetThresholdDetectFrame(SLIT_AREA_INFO *gaps, long sides, long *thr, short *states);
    FAR_RESULT DetectStripExcludedFirstAndLast(long *shade, long w, long h, long *left, long *right,
                                               SLIT_AREA_INFO *gaps, long gapCount, long k, long *thr,
                                               short *states);
    FAR_RESULT SetAreaForDetectFrame(MYRECT *out, long side, long width, SLIT_AREA_INFO gap);
    FAR_RESULT DetectFramePosition(MYRECT zone, long *profile, long &position, long side, short &state);
    FAR_RESULT DetectStripNextFilmBase(long *shade, long w, long h, SLIT_AREA_INFO *gaps, long gapCount,
                                       short *states, long *left, long *right);
    FAR_RESULT DoDetectStripNextFilmBase(long *shade, long w, long h, MYRECT zone, double level, long &position,
                                         short &state, bool fromLeft);
    FAR_RESULT DetectStripUsedFixedLength(long w, SLIT_AREA_INFO *gaps, long *left, long *right, long k,
                                          short *states, long *posL, long nL, long *posR, long nR);
    FAR_RESULT GetPointA_NearestC_DistanceBetweenAandB(long *list, long c, long distance, long count, long &out);
    FAR_RESULT CheckFrameSize(long w, long h, long k, short *states, long *found, long *left, long *right);
    FAR_RESULT SetSlitHorizontalPosition(LOCATION_DATA *frames, long *left, long *right, long k, long found);

    // ---- Fields, in the order of the object's description ---------------
    long m_lFilmCode = -1;            // caller's film type, or holder-position code 10, 11, 12
    unsigned long m_dwModelId = 0;
    FILM_DATA m_FilmData{};           // current preview's geometry
    unsigned char *m_pImage = nullptr;  // caller's pixels, never written
    LOCATION_DATA *m_pStripList = nullptr;  // windows or strips (malloc)
    long m_lStripCount = 0;
    FAR_LIST m_ResultList[2]{};       // 0: negatives (kinds 1, 2); 1: positives and mounted slides
    FilmKind m_wFilmKind = FILM_KIND_NONE;
    IPC_HolderId m_HolderId = IPC_HOLDER_RECOGNISE;  // 0: recognise the holder
    IPC_FilmSize m_FilmSize = IPC_FILMSIZE_NONE;
    HOLE_DATA m_HoleList[FAR_HOLE_SLOTS];
    double m_dFrameSepSizes[6]{};     // frame min, nominal, max; gap min, nominal, max (mm, or pixels)
    long *m_plReducedImage = nullptr; // GlobalAlloc: one 64-bit cell per reduction block
    unsigned char *m_pLevelImage = nullptr;  // GlobalAlloc: one byte per preview pixel
    int16_t m_sLevelThreshold = 0;
    LABEL_AREA *m_pMountRecords = nullptr;   // GlobalAlloc: labelled mount areas
    long m_lMountRecordCount = 0;
    int16_t m_sReducedWidth = 0;
    int16_t m_sReducedHeight = 0;
    MYRECT m_AnalysisRange{};         // inclusive
    long m_lRefLength1 = 0;           // pixels of the three reference lengths
    long m_lRefLength2 = 0;
    long m_lRefLength3 = 0;
    int16_t m_sReductionStep = 0;     // block side in pixels
    uint32_t m_dwOrientationFlag = 0; // frames run along y instead of x
    uint32_t m_dwMountFlag = 0;       // a slide-mount holder is present
    uint32_t m_dwUpSideLeftFlag = 0;
    int32_t *m_pSlitBuffer = nullptr; // malloc: chain-search nodes {parent node, candidate}
    long m_lBrightLimit1 = 200;
    long m_lBrightLimit2 = 210;
    long m_lBrightLimit3 = 220;
    long m_lBrightLimit4 = 225;
    ImgMatType m_lMatType = 0;
    long *m_plMountSpanStart = nullptr;  // malloc: span lists of the mount-holder analysis
    long *m_plMountSpanEnd = nullptr;
    CScannerInfo m_ScannerInfo;
    long m_lStripDiff = 0;            // start of the film-stretch search along the strips
    LOCATION_DATA *m_pStripPieceList = nullptr;  // malloc: strip pieces
    long m_lStripPieceCount = 0;
    bool m_bStripPathAllowed = true;
};

#endif
