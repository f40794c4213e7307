// TwkqRecords.h - the request and result records of the DTR_* functions, as
// the service and other frontends lay them out: TW_FIX32 and every TWKQ_*
// record, with the small id types their conversions produce. PREVIEW_DATA
// and LOCATION_DATA, which the analysis core takes, are analysis records.
// These records are exchanged by address between separately built programs,
// so every offset is pinned by static_assert. Header only: the service
// includes it for the layouts alone.
#ifndef KV_DTR_RECORDS_TWKQ_RECORDS_H
#define KV_DTR_RECORDS_TWKQ_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "AnalysisRecords.h"

// Hidden symbols stay callable within one shared library but are not exported from it. The
// attribute syntax is that of GCC and Clang.
#define KV_DTR_INTERNAL __attribute__((visibility("hidden")))

// The value is Whole + Frac / 65536. Frac is unsigned and adds upwards even for negative values:
// -1.25 is stored as Whole -2 and Frac 49152, because -2 + 0.75 = -1.25. With two 16-bit members
// the alignment is 2 rather than 4, and TWKQ_CALCMARGIN depends on that.
struct TW_FIX32 {
    int16_t Whole;
    uint16_t Frac;
};
static_assert(sizeof(TW_FIX32) == 4);
static_assert(offsetof(TW_FIX32, Frac) == 2);

// Pixel layouts of a page or preview.
enum : uint16_t {
    // These numbers are part of the exchanged layout, and CTwParam tests them as plain literals,
    // so renumbering here would not carry over to its checks. A pixel takes 3 bytes in the first
    // two layouts, 4 in the third and 1 in the last.
    TWKQ_DATATYPE_RGB = 0,
    TWKQ_DATATYPE_BGR = 1,
    TWKQ_DATATYPE_XRGB = 2,
    TWKQ_DATATYPE_GRAY = 3,
};

// The image is held by address alone, so copying a record, as the checks that take records by
// value do, does not copy pixels. The buffer has to outlive each use of any copy.
struct TWKQ_DETECTIONDATA {
    void *pImage;
    uint16_t wDataType;
    // Spells out the gap the compiler would leave anyway: wDataType ends at 10 and an 8-byte long
    // must start at 16.
    uint8_t reserved1_[6];
    long lWidth;
    long lHeight;
    // Kept apart from lWidth because rows may carry padding; stepping to the next row must use
    // this value, not width times pixel size.
    long lBytesPerLine;
    long lResolution;
};
// This and the later sizes hold only where long and pointers take 8 bytes. A build with a 4-byte
// long stops here instead of exchanging records of another shape.
static_assert(sizeof(TWKQ_DETECTIONDATA) == 48);
static_assert(offsetof(TWKQ_DETECTIONDATA, wDataType) == 8);
static_assert(offsetof(TWKQ_DETECTIONDATA, reserved1_) == 10);
static_assert(offsetof(TWKQ_DETECTIONDATA, lWidth) == 16);
static_assert(offsetof(TWKQ_DETECTIONDATA, lHeight) == 24);
static_assert(offsetof(TWKQ_DETECTIONDATA, lBytesPerLine) == 32);
static_assert(offsetof(TWKQ_DETECTIONDATA, lResolution) == 40);

struct TWKQ_LOCATIONDATA {
    uint16_t wBitsPerPixel;
    uint8_t reserved1_[6];
    // Top comes before left here, while TWKQ_LRECT starts with left. Filling either record by
    // position with the other's order would swap the two without a compiler error, as both are
    // long.
    long lTop;
    long lLeft;
    long lWidth;
    long lHeight;
    long lRectWidth;
    long lRectHeight;
    long lOffsetX;
    long lOffsetY;
    TW_FIX32 fixAngle;
    // The angle ends at 76; these 4 bytes make the size 80, a multiple of 8, so a long can follow
    // directly when the record is embedded.
    uint8_t reserved2_[4];
};
static_assert(sizeof(TWKQ_LOCATIONDATA) == 80);
static_assert(offsetof(TWKQ_LOCATIONDATA, reserved1_) == 2);
static_assert(offsetof(TWKQ_LOCATIONDATA, lTop) == 8);
static_assert(offsetof(TWKQ_LOCATIONDATA, lLeft) == 16);
static_assert(offsetof(TWKQ_LOCATIONDATA, lWidth) == 24);
static_assert(offsetof(TWKQ_LOCATIONDATA, lHeight) == 32);
static_assert(offsetof(TWKQ_LOCATIONDATA, lRectWidth) == 40);
static_assert(offsetof(TWKQ_LOCATIONDATA, lRectHeight) == 48);
static_assert(offsetof(TWKQ_LOCATIONDATA, lOffsetX) == 56);
static_assert(offsetof(TWKQ_LOCATIONDATA, lOffsetY) == 64);
static_assert(offsetof(TWKQ_LOCATIONDATA, fixAngle) == 72);
static_assert(offsetof(TWKQ_LOCATIONDATA, reserved2_) == 76);

// Holds edges, not an origin with a size. CK_Param_ALData requires right above left and bottom
// above top in a search area.
struct TWKQ_LRECT {
    long lLeft;
    long lTop;
    long lRight;
    long lBottom;
};
static_assert(sizeof(TWKQ_LRECT) == 32);
static_assert(offsetof(TWKQ_LRECT, lTop) == 8);
static_assert(offsetof(TWKQ_LRECT, lRight) == 16);
static_assert(offsetof(TWKQ_LRECT, lBottom) == 24);

// Four fixed-point values of 4 bytes each, with the 2-byte alignment of TW_FIX32, so it may start
// at any even offset.
struct TWKQ_FRECT {
    TW_FIX32 fixLeft;
    TW_FIX32 fixTop;
    TW_FIX32 fixRight;
    TW_FIX32 fixBottom;
};
static_assert(sizeof(TWKQ_FRECT) == 16);
static_assert(offsetof(TWKQ_FRECT, fixTop) == 4);
static_assert(offsetof(TWKQ_FRECT, fixRight) == 8);
static_assert(offsetof(TWKQ_FRECT, fixBottom) == 12);

// Entry i of a table is the output level for input level i.
struct TWKQ_GAMMASTRUCT {
    // The three tables lie back to back without gaps, the second at byte 256 and the third at 512.
    // A uint8_t level cannot index past the end of a table.
    uint8_t byTable[3][256];
};
static_assert(sizeof(TWKQ_GAMMASTRUCT) == 768);
static_assert(offsetof(TWKQ_GAMMASTRUCT, byTable[1]) == 256);
static_assert(offsetof(TWKQ_GAMMASTRUCT, byTable[2]) == 512);

struct TWKQ_DETECTIMAGEINFO {
    TWKQ_DETECTIONDATA DetectionData;
    unsigned long dwModelID;
    uint16_t wUnitType;
    // Checked more narrowly than wUnitType: the reflective check allows 0 to 2 and the film check
    // 3 to 5, while wUnitType may be 0 to 5 in both.
    uint16_t wPathUnitType;
    uint16_t wLampType;
    uint16_t wHolderType;
    uint16_t wLightPath;
    // CTwParam::Get_FilmSizeID reads this field for holder 3, with 1 to 5 valid, and wFilmSize2
    // for holder 2, where 6 is the one valid value.
    uint16_t wFilmSize1;
    uint16_t wFilmSize2;
    uint8_t reserved1_[4];
    // Signed, unlike the fields around it, because -1 is a value the checks distinguish; read as
    // uint16_t it would become 65535 and fail the comparison.
    int16_t sFilmType;
    // Carries the offset from 76 to 88, where the 8-byte lResult is aligned. A field carved out of
    // these bytes must shorten the array by its own size.
    uint8_t reserved2_[12];
    long lResult;
    uint8_t reserved3_[8];
};
static_assert(sizeof(TWKQ_DETECTIMAGEINFO) == 104);
static_assert(offsetof(TWKQ_DETECTIMAGEINFO, dwModelID) == 48);
static_assert(offsetof(TWKQ_DETECTIMAGEINFO, wUnitType) == 56);
static_assert(offsetof(TWKQ_DETECTIMAGEINFO, wPathUnitType) == 58);
static_assert(offsetof(TWKQ_DETECTIMAGEINFO, wLampType) == 60);
static_assert(offsetof(TWKQ_DETECTIMAGEINFO, wHolderType) == 62);
static_assert(offsetof(TWKQ_DETECTIMAGEINFO, wLightPath) == 64);
static_assert(offsetof(TWKQ_DETECTIMAGEINFO, wFilmSize1) == 66);
static_assert(offsetof(TWKQ_DETECTIMAGEINFO, wFilmSize2) == 68);
static_assert(offsetof(TWKQ_DETECTIMAGEINFO, reserved1_) == 70);
static_assert(offsetof(TWKQ_DETECTIMAGEINFO, sFilmType) == 74);
static_assert(offsetof(TWKQ_DETECTIMAGEINFO, reserved2_) == 76);
static_assert(offsetof(TWKQ_DETECTIMAGEINFO, lResult) == 88);
static_assert(offsetof(TWKQ_DETECTIMAGEINFO, reserved3_) == 96);

struct TWKQ_DETECTIONINFO {
    TWKQ_LOCATIONDATA LocationData;
    // The embedded location fills the first 80 bytes, so the two 16-bit fields start at 80 and 82,
    // and 4 reserved bytes lead up to lResult at 88.
    uint16_t wImageKind;
    uint16_t wRotation;
    uint8_t reserved1_[4];
    long lResult;
    long lReserved;
};
static_assert(sizeof(TWKQ_DETECTIONINFO) == 104);
static_assert(offsetof(TWKQ_DETECTIONINFO, wImageKind) == 80);
static_assert(offsetof(TWKQ_DETECTIONINFO, wRotation) == 82);
static_assert(offsetof(TWKQ_DETECTIONINFO, reserved1_) == 84);
static_assert(offsetof(TWKQ_DETECTIONINFO, lResult) == 88);
static_assert(offsetof(TWKQ_DETECTIONINFO, lReserved) == 96);

struct TWKQ_AUTOLOCATE {
    TWKQ_DETECTIONDATA DetectionData;
    long lStartPos;
    uint16_t wBlackMatCheck;
    uint16_t wFlag;
    uint8_t reserved1_[4];
    // The window edges run right, bottom, left, top. That is not the order of TWKQ_LRECT, so they
    // have to be moved one by one and not as a block.
    long lWindowRight;
    long lWindowBottom;
    long lWindowLeft;
    long lWindowTop;
    TWKQ_LRECT SearchArea;
    unsigned long dwModelID;
    uint16_t wMode;
    uint8_t reserved2_[6];
    // Separate from SearchArea, so storing an area here leaves the requested one intact.
    TWKQ_LRECT ResultArea;
    long lResult;
    uint8_t reserved3_[8];
};
static_assert(sizeof(TWKQ_AUTOLOCATE) == 192);
static_assert(offsetof(TWKQ_AUTOLOCATE, lStartPos) == 48);
static_assert(offsetof(TWKQ_AUTOLOCATE, wBlackMatCheck) == 56);
static_assert(offsetof(TWKQ_AUTOLOCATE, wFlag) == 58);
static_assert(offsetof(TWKQ_AUTOLOCATE, reserved1_) == 60);
static_assert(offsetof(TWKQ_AUTOLOCATE, lWindowRight) == 64);
static_assert(offsetof(TWKQ_AUTOLOCATE, lWindowBottom) == 72);
static_assert(offsetof(TWKQ_AUTOLOCATE, lWindowLeft) == 80);
static_assert(offsetof(TWKQ_AUTOLOCATE, lWindowTop) == 88);
static_assert(offsetof(TWKQ_AUTOLOCATE, SearchArea) == 96);
static_assert(offsetof(TWKQ_AUTOLOCATE, dwModelID) == 128);
static_assert(offsetof(TWKQ_AUTOLOCATE, wMode) == 136);
static_assert(offsetof(TWKQ_AUTOLOCATE, reserved2_) == 138);
static_assert(offsetof(TWKQ_AUTOLOCATE, ResultArea) == 144);
static_assert(offsetof(TWKQ_AUTOLOCATE, lResult) == 176);
static_assert(offsetof(TWKQ_AUTOLOCATE, reserved3_) == 184);

struct TWKQ_CALCMARGIN {
    unsigned long dwModelID;
    uint16_t wUnitType;
    uint16_t wHolderType;
    uint16_t wLightPath;
    int16_t sDocKind;
    long lImageWidth;
    long lImageHeight;
    long lResolution;
    // Signed because -1 is accepted besides 0 to 2.
    int16_t sMarginSizeID;
    // Starts at 42, directly after the 16-bit id, which works only because TW_FIX32 is 2-byte
    // aligned. Were it a single 32-bit integer, this member would move to 44 and the assertions
    // below would fail.
    TWKQ_FRECT CustomMargin;
    TWKQ_FRECT EffectiveMargin;
    // Two margins of 16 bytes run from 42 to 74; 6 more bytes bring LocationData to its 8-byte
    // boundary at 80.
    uint8_t reserved1_[6];
    TWKQ_LOCATIONDATA LocationData;
    long lResult;
    uint8_t reserved2_[8];
};
static_assert(sizeof(TWKQ_CALCMARGIN) == 176);
static_assert(offsetof(TWKQ_CALCMARGIN, wUnitType) == 8);
static_assert(offsetof(TWKQ_CALCMARGIN, wHolderType) == 10);
static_assert(offsetof(TWKQ_CALCMARGIN, wLightPath) == 12);
static_assert(offsetof(TWKQ_CALCMARGIN, sDocKind) == 14);
static_assert(offsetof(TWKQ_CALCMARGIN, lImageWidth) == 16);
static_assert(offsetof(TWKQ_CALCMARGIN, lImageHeight) == 24);
static_assert(offsetof(TWKQ_CALCMARGIN, lResolution) == 32);
static_assert(offsetof(TWKQ_CALCMARGIN, sMarginSizeID) == 40);
static_assert(offsetof(TWKQ_CALCMARGIN, CustomMargin) == 42);
static_assert(offsetof(TWKQ_CALCMARGIN, EffectiveMargin) == 58);
static_assert(offsetof(TWKQ_CALCMARGIN, reserved1_) == 74);
static_assert(offsetof(TWKQ_CALCMARGIN, LocationData) == 80);
static_assert(offsetof(TWKQ_CALCMARGIN, lResult) == 160);
static_assert(offsetof(TWKQ_CALCMARGIN, reserved2_) == 168);

struct TWKQ_DETECTFILMHOLDER {
    TWKQ_DETECTIONDATA DetectionData;
    unsigned long dwModelID;
    uint16_t wUnitType;
    uint16_t wFound;
    // wFound ends at 60, and lResult needs offset 64.
    uint8_t reserved1_[4];
    long lResult;
};
static_assert(sizeof(TWKQ_DETECTFILMHOLDER) == 72);
static_assert(offsetof(TWKQ_DETECTFILMHOLDER, dwModelID) == 48);
static_assert(offsetof(TWKQ_DETECTFILMHOLDER, wUnitType) == 56);
static_assert(offsetof(TWKQ_DETECTFILMHOLDER, wFound) == 58);
static_assert(offsetof(TWKQ_DETECTFILMHOLDER, reserved1_) == 60);
static_assert(offsetof(TWKQ_DETECTFILMHOLDER, lResult) == 64);

struct TWKQ_DOCLOTATION {
    long lMode;
    unsigned long dwModelID;
    // The image part sits at 16 here, whereas in TWKQ_DETECTIMAGEINFO, TWKQ_AUTOLOCATE and
    // TWKQ_DETECTFILMHOLDER it opens the record. The record's own address therefore cannot stand
    // in for that of its image part.
    TWKQ_DETECTIONDATA DetectionData;
    TWKQ_LOCATIONDATA LocationData;
    long lResult;
    // Governs LocationData although it follows lResult; the 6 bytes after it round the size up to
    // 160.
    uint16_t wUseLocation;
    uint8_t reserved1_[6];
};
static_assert(sizeof(TWKQ_DOCLOTATION) == 160);
static_assert(offsetof(TWKQ_DOCLOTATION, dwModelID) == 8);
static_assert(offsetof(TWKQ_DOCLOTATION, DetectionData) == 16);
static_assert(offsetof(TWKQ_DOCLOTATION, LocationData) == 64);
static_assert(offsetof(TWKQ_DOCLOTATION, lResult) == 144);
static_assert(offsetof(TWKQ_DOCLOTATION, wUseLocation) == 152);
static_assert(offsetof(TWKQ_DOCLOTATION, reserved1_) == 154);

struct TWKQ_BLANKPAGE {
    unsigned long dwModelID;
    // Accepted from 0 to 3. The model id precedes it, while the records that start with lMode put
    // the model id second. A swap would leave the size at 80, so only the offset assertion would
    // catch it.
    long lLevel;
    TWKQ_DETECTIONDATA DetectionData;
    uint16_t wBlank;
    uint8_t reserved1_[6];
    long lResult;
};
static_assert(sizeof(TWKQ_BLANKPAGE) == 80);
static_assert(offsetof(TWKQ_BLANKPAGE, lLevel) == 8);
static_assert(offsetof(TWKQ_BLANKPAGE, DetectionData) == 16);
static_assert(offsetof(TWKQ_BLANKPAGE, wBlank) == 64);
static_assert(offsetof(TWKQ_BLANKPAGE, reserved1_) == 66);
static_assert(offsetof(TWKQ_BLANKPAGE, lResult) == 72);

// Needs no reserved bytes, since its members already sit on 8-byte boundaries: 8 + 8 + 48 + 8 =
// 72.
struct TWKQ_HOLECLEARNESS {
    long lMode;
    unsigned long dwModelID;
    TWKQ_DETECTIONDATA DetectionData;
    long lResult;
};
static_assert(sizeof(TWKQ_HOLECLEARNESS) == 72);
static_assert(offsetof(TWKQ_HOLECLEARNESS, dwModelID) == 8);
static_assert(offsetof(TWKQ_HOLECLEARNESS, DetectionData) == 16);
static_assert(offsetof(TWKQ_HOLECLEARNESS, lResult) == 64);

struct TWKQ_JUDGEIMAGETYPE {
    long lMode;
    unsigned long dwModelID;
    TWKQ_DETECTIONDATA DetectionData;
    // A single byte, so 7 reserved bytes follow to put lResult at 72. Writing it through a wider
    // pointer would spill into them.
    uint8_t bResult;
    uint8_t reserved1_[7];
    long lResult;
};
static_assert(sizeof(TWKQ_JUDGEIMAGETYPE) == 80);
static_assert(offsetof(TWKQ_JUDGEIMAGETYPE, dwModelID) == 8);
static_assert(offsetof(TWKQ_JUDGEIMAGETYPE, DetectionData) == 16);
static_assert(offsetof(TWKQ_JUDGEIMAGETYPE, bResult) == 64);
static_assert(offsetof(TWKQ_JUDGEIMAGETYPE, reserved1_) == 65);
static_assert(offsetof(TWKQ_JUDGEIMAGETYPE, lResult) == 72);

// Id types of the conversions alone. TPUFilmType counts like FilmKind (1 colour negative, 2
// monochrome negative, 3 positive, 4 positive in mounts).
typedef uint16_t TPUFilmType;
// Both this and ImgStartPos are plain aliases of long, so the compiler accepts one in place of the
// other and overloads cannot tell them apart.
typedef long IPC_ScanUnitID;
typedef long ImgStartPos;

#endif
