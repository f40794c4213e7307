// Request records, their checks and conversions: fixed-point rounding, the
// result-code table, the field checks and predicates, and the id mappers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CDtr1Util.h"
#include "CTwParam.h"
#include "ResultMappings.h"
#include "TwFix32.h"

namespace {

// The value is stored as Whole * 65536 + Frac with a signed whole and an unsigned fraction, so a
// negative value takes the next lower whole and a positive fraction: -0.5 is -1 + 32768 / 65536.
TEST(Fix32, RoundsHalfAwayFromZeroAfterNarrowingToFloat) {
    struct Case { double v; int whole; unsigned frac; } cases[] = {
        {-0.5, -1, 32768}, {300.0, 300, 0}, {1.25, 1, 16384},
        // float(-0.1) * 65536 = -6553.6001, minus 0.5, truncated: -6554 =
        // 0xFFFFE666, whole -1, fraction 0xE666 = 58982.
        {-0.1, -1, 58982},
        // 2^-17 is half of one step: rounds up to one step.
        {1.0 / 131072, 0, 1},
        {-1.0 / 131072, -1, 65535},
    };
    for (const Case &c : cases) {
        // Neither half of any case is 77, so a half that the conversion leaves unwritten shows up.
        TW_FIX32 f{77, 77};
        FloatToFix32(c.v, &f);
        EXPECT_EQ(f.Whole, c.whole) << c.v;
        EXPECT_EQ(f.Frac, c.frac) << c.v;
    }
    FloatToFix32(1.0, nullptr);  // a null target is left alone
}

TEST(Fix32, MarginsSurviveTheRoundTrip) {
    CDtr1Util u;
    MYMARGINRECT in{2.5, 0.1, 10.0, 0.0}, back{};
    TWKQ_FRECT f;
    // The fill makes a side that the first copy skips come back as a wrong number instead of a
    // lucky zero.
    std::memset(&f, 0xAB, sizeof f);
    u.CopyMarginRect(&f, in);
    u.CopyMarginRect(&back, f);
    EXPECT_EQ(back.dTop, 2.5);
    // 0.1 is no multiple of 1/65536 and is narrowed to float on the way, so it is compared with
    // the float value and allowed one step. 2.5 and 10 are exact and must come back equal.
    EXPECT_NEAR(back.dBottom, double(0.1f), 1.0 / 65536);
    EXPECT_EQ(back.dLeft, 10.0);
    EXPECT_EQ(back.dRight, 0.0);
    // The stored form is checked too, because two copies that swap the same sides would cancel out
    // in the round trip. The fraction of 2.5 is 0.5 * 65536 = 32768.
    EXPECT_EQ(f.fixLeft.Whole, 10);
    EXPECT_EQ(f.fixTop.Frac, 32768);
}

TEST(ExchangeReturnCode, MapsEveryIpcError) {
    CDtr1Util u;
    for (const MappedResult &r : kResultMappings) {
        // The outputs start at a marker value, so an output that the call does not write differs
        // from the row of the table.
        uint16_t ret = 99, cc = 99;
        long result = 99;
        u.ExchangeReturnCode(r.e, &ret, &cc, &result);
        EXPECT_EQ(ret, r.ret) << r.e;
        EXPECT_EQ(cc, r.cc) << r.e;
        EXPECT_EQ(result, r.result) << r.e;
        // Each output is written only through its own pointer.
        uint16_t only = 99;
        u.ExchangeReturnCode(r.e, nullptr, &only, nullptr);
        EXPECT_EQ(only, r.cc);
        long onlyResult = 99;
        u.ExchangeReturnCode(r.e, nullptr, nullptr, &onlyResult);
        EXPECT_EQ(onlyResult, r.result);
        // With no output at all there is nothing to compare; the call just has to return without
        // writing through a null pointer.
        u.ExchangeReturnCode(r.e, nullptr, nullptr, nullptr);
    }
}

// Builds a record for checks and conversions that look at the fields alone. The image pointer
// refers to one static byte, which stays valid after the return but holds no picture, so code that
// reads pixels must not be given this record.
TWKQ_DETECTIONDATA Image(uint16_t type, long w, long h, long bpl, long dpi = 300) {
    static unsigned char pixel;
    TWKQ_DETECTIONDATA d;
    std::memset(&d, 0, sizeof d);
    d.pImage = &pixel;
    d.wDataType = type;
    d.lWidth = w;
    d.lHeight = h;
    d.lBytesPerLine = bpl;
    d.lResolution = dpi;
    return d;
}

TEST(CheckImage, RefusesWhatCannotBeRead) {
    // The two results are those of CK_Param_DetectData and CK_Param_DetectData2, 0 for accepted
    // and 1 for refused. A row needs width times pixel size: 4 bytes for type 2, 3 for types 0 and
    // 1, 1 for type 3, so 100 pixels of type 2 pass with 400 bytes and fail with 399. In the last
    // case (2^62 + 1) * 4 wraps to 4, exactly the row length given.
    struct Case { TWKQ_DETECTIONDATA d; uint16_t any, page; } cases[] = {
        {Image(2, 100, 10, 399), 1, 1}, {Image(2, 100, 10, 400), 0, 1},
        {Image(0, 100, 10, 299), 1, 1}, {Image(0, 100, 10, 300), 0, 0},
        {Image(1, 100, 10, 300), 0, 1}, {Image(3, 100, 10, 100), 1, 0},
        {Image(3, 100, 10, 99), 1, 1},  {Image(0, 0, 10, 300), 1, 1},
        {Image(0, 100, 0, 300), 1, 1},  {Image(4, 1, 1, 100), 1, 1},
        // A width whose row length wraps in 64 bits must not pass.
        {Image(2, (1L << 62) + 1, 1, 4), 1, 1},
    };
    CTwParam p;
    for (const Case &c : cases) {
        EXPECT_EQ(p.CK_Param_DetectData(&c.d), c.any) << c.d.wDataType << " " << c.d.lWidth << " " << c.d.lBytesPerLine;
        EXPECT_EQ(p.CK_Param_DetectData2(&c.d), c.page) << c.d.wDataType << " " << c.d.lWidth;
    }
    // Size and row length are valid here (10 * 3 = 30), so the null pointer is the one reason for
    // the refusal.
    TWKQ_DETECTIONDATA noImage = Image(0, 10, 10, 30);
    noImage.pImage = nullptr;
    EXPECT_EQ(p.CK_Param_DetectData(&noImage), 1);
    EXPECT_EQ(p.CK_Param_DetectData(nullptr), 1);
}

TEST(Predicates, AcceptOnlyTheirRanges) {
    CTwParam p;
    EXPECT_TRUE(p.IsResCapability(0x8041));
    EXPECT_TRUE(p.IsResCapability(0x8042));
    EXPECT_FALSE(p.IsResCapability(0x8040));
    // The path selects the accepted units: 0 and 2 pass with path 0, but 2 fails with path 1,
    // where 4 passes. Path -1 takes 5 and still refuses 6, and the unknown path 2 refuses unit 1.
    struct Unit { uint16_t unit; int16_t path; bool ok; } units[] = {
        {4, 0, false}, {4, 1, true}, {6, -1, false}, {0, 0, true}, {2, 0, true}, {3, 0, false},
        {2, 1, false}, {5, -1, true}, {1, 2, false},
    };
    for (const Unit &u : units) EXPECT_EQ(p.IsUnitType(u.unit, u.path), u.ok) << u.unit << "/" << u.path;
    // The flag decides about holder 0: with path 0 it passes when the flag is true and fails when
    // it is false. The path sets the rest of the range, so holder 1 passes with path 0 and fails
    // with path 1.
    struct Holder { uint16_t h; int16_t path; bool rec; bool ok; } holders[] = {
        {0, 0, true, true}, {0, 1, true, true}, {2, 0, true, false}, {1, 0, false, true}, {0, 0, false, false},
        {5, 1, false, true}, {1, 1, false, false}, {6, -1, true, false}, {3, -1, false, true},
    };
    for (const Holder &h : holders) EXPECT_EQ(p.IsFilmHolderType(h.h, h.path, h.rec), h.ok) << h.h << "/" << h.path;
    // Lamp 0 belongs to path 0 and lamps 1 and 2 to path 1; each is refused on the other path
    // where the table tries it.
    struct Lamp { uint16_t lamp; int16_t path; bool ok; } lamps[] = {
        {0, 0, true}, {1, 0, false}, {1, 1, true}, {2, 1, true}, {0, 1, false}, {3, 1, false},
    };
    for (const Lamp &l : lamps) EXPECT_EQ(p.IsLampType(l.lamp, l.path), l.ok) << l.lamp << "/" << l.path;
    // Type -1 depends on the path: accepted with 1, refused with 0. Types 3 and -2 lie just
    // outside the range.
    struct Film { int16_t type, path; bool ok; } films[] = {
        {-1, 1, true}, {-1, 0, false}, {0, 0, true}, {2, 0, true}, {3, 1, false}, {-2, 1, false},
    };
    for (const Film &f : films) {
        EXPECT_EQ(p.IsFilmType(f.type, f.path), f.ok) << f.type << "/" << f.path;
        // Both predicates share one table and must give the same answer for each pair.
        EXPECT_EQ(p.IsImageType(f.type, f.path), f.ok);
    }
    // The flag lets size 0 through but does not widen the upper end: 5 is the last first size and
    // 6 is refused even with the flag. For the second size it is the reverse, 6 passes and 5 does
    // not.
    EXPECT_TRUE(p.IsFilmSize1(0, true));
    EXPECT_FALSE(p.IsFilmSize1(0, false));
    EXPECT_TRUE(p.IsFilmSize1(5, false));
    EXPECT_FALSE(p.IsFilmSize1(6, true));
    EXPECT_TRUE(p.IsFilmSize2(6, false));
    EXPECT_FALSE(p.IsFilmSize2(5, true));
    EXPECT_TRUE(p.IsMarginSizeID(-1));
    EXPECT_FALSE(p.IsMarginSizeID(3));
    EXPECT_FALSE(p.IsMarginSizeID(-2));
    EXPECT_TRUE(p.IsImageDataType2(3));
    EXPECT_FALSE(p.IsImageDataType2(1));
    EXPECT_FALSE(p.IsImageDataType(3));
    EXPECT_FALSE(p.IsLightPath(2));
}

TEST(Predicates, FilmSizeIdByHolder) {
    CTwParam p;
    TWKQ_DETECTIMAGEINFO info;
    std::memset(&info, 0, sizeof info);
    // Holders 0, 1 and 5 give 0 and holder 4 gives 6 whatever the sizes here. Holder 2 takes the
    // second size and fails if it is 0; holder 3 takes the first size, 4 staying 4, while 0 and 9
    // fall back to 1. Holder 6 is refused even with a usable second size.
    struct Case { uint16_t holder, size1, size2; bool ok; uint16_t out; } cases[] = {
        {0, 0, 0, true, 0}, {1, 0, 0, true, 0}, {5, 0, 0, true, 0}, {2, 0, 6, true, 6}, {2, 0, 0, false, 99},
        {3, 0, 0, true, 1}, {3, 9, 0, true, 1}, {3, 4, 0, true, 4}, {4, 0, 0, true, 6}, {6, 0, 6, false, 99},
    };
    for (const Case &c : cases) {
        info.wFilmSize1 = c.size1;
        info.wFilmSize2 = c.size2;
        // A refused holder must leave the output alone, which the failing rows show by expecting
        // 99.
        uint16_t out = 99;
        EXPECT_EQ(p.Get_FilmSizeID(&out, c.holder, info), c.ok) << c.holder;
        EXPECT_EQ(out, c.out) << c.holder;
    }
}

// Each record starts in an accepted state and is then spoiled in one field at a time. A spoiled
// field has to be restored before the next one is tried, or the next refusal would prove nothing.
TEST(Checks, RequestRecords) {
    CTwParam p;
    TWKQ_AUTOLOCATE al;
    std::memset(&al, 0, sizeof al);
    al.DetectionData = Image(0, 100, 80, 300, 50);
    al.lWindowRight = 90;
    al.lWindowBottom = 70;
    // The right and bottom edges are inclusive, so 99 and 79 are the last column and row of a 100
    // x 80 image.
    al.SearchArea = TWKQ_LRECT{0, 0, 99, 79};
    EXPECT_EQ(p.CK_Param_ALData(al), 0);
    al.SearchArea.lRight = 100;  // equals the width
    EXPECT_EQ(p.CK_Param_ALData(al), 1);
    al.SearchArea.lRight = 99;
    al.lStartPos = 1;
    EXPECT_EQ(p.CK_Param_ALData(al), 1);
    al.lStartPos = 0;
    al.wMode = 6;
    EXPECT_EQ(p.CK_Param_ALData(al), 1);

    TWKQ_GAMMASTRUCT gamma{};
    TWKQ_DOCLOTATION doc;
    std::memset(&doc, 0, sizeof doc);
    doc.DetectionData = Image(3, 100, 100, 100, 25);
    EXPECT_EQ(p.CK_Param_GetDocumentLocation(&doc, &gamma), 0);
    EXPECT_EQ(p.CK_Param_GetDocumentLocation(&doc, nullptr), 1);
    doc.wUseLocation = 1;  // with a given location that is not filled in
    EXPECT_EQ(p.CK_Param_GetDocumentLocation(&doc, &gamma), 1);
    // The four sizes must be above zero, while the position and offsets may stay 0.
    doc.LocationData.lWidth = doc.LocationData.lHeight = doc.LocationData.lRectWidth = doc.LocationData.lRectHeight = 5;
    EXPECT_EQ(p.CK_Param_GetDocumentLocation(&doc, &gamma), 0);
    EXPECT_EQ(p.CK_Param_GetDocumentLocation(&doc, nullptr), 1);
    doc.LocationData.lLeft = -1;
    EXPECT_EQ(p.CK_Param_GetDocumentLocation(&doc, &gamma), 1);
    doc.LocationData.lLeft = 0;
    // 25 dpi passed above, so 24 is the first resolution below the limit.
    doc.DetectionData.lResolution = 24;
    EXPECT_EQ(p.CK_Param_GetDocumentLocation(&doc, &gamma), 1);
    EXPECT_EQ(p.CK_Param_GetDocumentLocation(nullptr, &gamma), 1);

    TWKQ_BLANKPAGE blank;
    std::memset(&blank, 0, sizeof blank);
    blank.DetectionData = Image(0, 10, 10, 30, 100);
    blank.lLevel = 3;
    EXPECT_EQ(p.CK_Param_JudgeBlankPageSkip(&blank), 0);
    blank.lLevel = 4;
    EXPECT_EQ(p.CK_Param_JudgeBlankPageSkip(&blank), 1);

    TWKQ_JUDGEIMAGETYPE type;
    std::memset(&type, 0, sizeof type);
    // Ten one-byte pixels fit the row of 10 bytes, so it is the data type and not the row length
    // that is refused.
    type.DetectionData = Image(3, 10, 10, 10, 100);
    EXPECT_EQ(p.CK_Param_JudgeImageType(&type), 1);  // grey is refused here
    type.DetectionData = Image(0, 10, 10, 30, 100);
    type.lMode = 1;
    EXPECT_EQ(p.CK_Param_JudgeImageType(&type), 0);

    TWKQ_HOLECLEARNESS hole;
    std::memset(&hole, 0, sizeof hole);
    hole.DetectionData = Image(3, 10, 10, 10, 25);
    EXPECT_EQ(p.CK_Param_PunchedHoleClearness(&hole, &gamma), 0);
    hole.lMode = 2;
    EXPECT_EQ(p.CK_Param_PunchedHoleClearness(&hole, &gamma), 1);

    // The code starts at 5 to show that success clears it to 0; a refusal returns 1 and sets it to
    // 10.
    uint16_t cc = 5;
    int out = 0;
    EXPECT_EQ(p.CK_Param_ResList(&cc, 0x8041, &out), 0);
    EXPECT_EQ(cc, 0);
    EXPECT_EQ(p.CK_Param_ResList(&cc, 0x8041, nullptr), 1);
    EXPECT_EQ(cc, 10);
    // The last argument bounds the search: 300 is the second entry, so it is missed with a count
    // of 1, and a count of 0 refuses even 50.
    const long list[] = {50, 300};
    EXPECT_EQ(p.CK_Param_Resolution(300, list, 2), 0);
    EXPECT_EQ(p.CK_Param_Resolution(300, list, 1), 1);
    EXPECT_EQ(p.CK_Param_Resolution(50, list, 0), 1);
}

TEST(Checks, FilmAndReflectiveRequests) {
    CTwParam p;
    const long list[] = {50};
    TWKQ_DETECTIMAGEINFO r;
    std::memset(&r, 0, sizeof r);
    r.DetectionData = Image(0, 10, 10, 30, 50);
    r.wUnitType = 1;
    r.wHolderType = 1;
    EXPECT_EQ(p.CK_Param_DetectRefData(&r, list, 1), 0);
    r.DetectionData.lResolution = 75;  // checked only while the path unit is 0
    EXPECT_EQ(p.CK_Param_DetectRefData(&r, list, 1), 1);
    // The path unit stays 1 from here on, so the 75 dpi no longer matters and the later refusals
    // come from the film type and the lamp.
    r.wPathUnitType = 1;
    EXPECT_EQ(p.CK_Param_DetectRefData(&r, list, 1), 0);
    r.sFilmType = -1;  // the page type may be recognised
    EXPECT_EQ(p.CK_Param_DetectRefData(&r, list, 1), 0);
    r.sFilmType = -2;
    EXPECT_EQ(p.CK_Param_DetectRefData(&r, list, 1), 1);
    r.sFilmType = 0;
    r.wLampType = 1;
    EXPECT_EQ(p.CK_Param_DetectRefData(&r, list, 1), 1);

    TWKQ_DETECTIMAGEINFO f;
    std::memset(&f, 0, sizeof f);
    f.DetectionData = Image(0, 10, 10, 30, 50);
    f.wUnitType = 3;
    f.wPathUnitType = 4;
    f.wLampType = 1;
    f.wHolderType = 2;
    f.sFilmType = -1;
    EXPECT_EQ(p.CK_Param_DetectFilmData(&f, list, 1), 0);
    // IsLampType accepts lamp 2 with path 1, but the film request is stricter and refuses it.
    f.wLampType = 2;
    EXPECT_EQ(p.CK_Param_DetectFilmData(&f, list, 1), 1);
    f.wLampType = 1;
    // Whether holder 5 passes depends on the film type: refused with -1, accepted with 2.
    f.wHolderType = 5;
    EXPECT_EQ(p.CK_Param_DetectFilmData(&f, list, 1), 1);
    f.sFilmType = 2;
    EXPECT_EQ(p.CK_Param_DetectFilmData(&f, list, 1), 0);
    f.wPathUnitType = 2;
    EXPECT_EQ(p.CK_Param_DetectFilmData(&f, list, 1), 1);

    TWKQ_CALCMARGIN m;
    std::memset(&m, 0, sizeof m);
    m.lImageWidth = m.lImageHeight = m.lResolution = 1;
    m.LocationData.lWidth = m.LocationData.lHeight = m.LocationData.lRectWidth = m.LocationData.lRectHeight = 1;
    m.wHolderType = 1;
    EXPECT_EQ(p.CK_ParamMarginData(m), 0);
    m.wLightPath = 1;  // film path: the unit must be a film unit
    EXPECT_EQ(p.CK_ParamMarginData(m), 1);
    m.wUnitType = 3;
    EXPECT_EQ(p.CK_ParamMarginData(m), 0);
    m.LocationData.lRectHeight = 0;
    EXPECT_EQ(p.CK_ParamMarginData(m), 1);
}

TEST(Conversions, LocationRoundTripKeepsLongsAndAngle) {
    CDtr1Util u;
    // The values 1 to 8 are all different, so two swapped fields would show. The 9s sit in the
    // label and the reserved field, which the request record does not carry: both must come back
    // as 0, not as 9 or the 0xCD fill.
    LOCATION_DATA in{-0.1234, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    TWKQ_LOCATIONDATA t;
    std::memset(&t, 0xCD, sizeof t);
    u.CopyLocationData(&t, in, 24);
    EXPECT_EQ(t.wBitsPerPixel, 24);
    for (unsigned char b : t.reserved1_) EXPECT_EQ(b, 0);
    LOCATION_DATA back;
    std::memset(&back, 0xCD, sizeof back);
    u.CopyLocationData(&back, t);
    EXPECT_NEAR(back.dAngle, double(float(-0.1234)), 1.0 / 65536);
    EXPECT_EQ(back.lLabel, 0);
    EXPECT_EQ(back.lReserved, 0);
    const long want[] = {1, 2, 3, 4, 5, 6, 7, 8};
    const long got[] = {back.lTop, back.lLeft, back.lWidth, back.lHeight, back.lRectWidth, back.lRectHeight,
                        back.lOffsetX, back.lOffsetY};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], want[i]);

    // 11 pixels of 3 bytes take 33, so the 40-byte row has padding and a recomputed row length
    // would differ from the copied one.
    TWKQ_DETECTIONDATA d = Image(1, 11, 12, 40, 75);
    PREVIEW_DATA pv;
    std::memset(&pv, 0xEE, sizeof pv);
    u.CopyPreviewData(&pv, d);
    EXPECT_EQ(pv.wPixelOrder, 1);
    EXPECT_EQ(pv.wReserved, 0);
    EXPECT_EQ(pv.lBytesPerLine, 40);
    DETECT_DATA dd;
    std::memset(&dd, 0, sizeof dd);
    // Set before the copy to show that it fills in the image fields and leaves the detection
    // settings as they were, hence the exact comparison of 0.15.
    dd.dDensity = 0.15;
    dd.lSkewParam = 21;
    u.CopyDetectDataImageInfo(&dd, d);
    EXPECT_EQ(dd.lResolution, 75);
    EXPECT_EQ(dd.wPixelOrder, 1);
    EXPECT_EQ(dd.dDensity, 0.15);
    EXPECT_EQ(dd.lSkewParam, 21);

    TWKQ_LRECT lr{1, 2, 3, 4};
    MYRECT mr;
    u.CopyRECT(&mr, lr);
    EXPECT_EQ(mr.lLeft, 1);
    EXPECT_EQ(mr.lTop, 2);
    EXPECT_EQ(mr.lRight, 3);
    EXPECT_EQ(mr.lBottom, 4);
}

TEST(Conversions, IdMappers) {
    CDtr1Util u;
    // Indexed by the input: 0 and 1 share unit 4, then 2 to 5 give 3, 0, 1 and 2. Inputs 6 and -1
    // are refused.
    const long units[] = {4, 4, 3, 0, 1, 2};
    for (int16_t i = 0; i < 6; ++i) {
        IPC_ScanUnitID id = -9;
        EXPECT_TRUE(u.Get_IPC_ScanUnitID(&id, i));
        EXPECT_EQ(id, units[i]);
    }
    IPC_ScanUnitID id = -9;
    EXPECT_FALSE(u.Get_IPC_ScanUnitID(&id, 6));
    EXPECT_FALSE(u.Get_IPC_ScanUnitID(&id, -1));

    struct Ref { int16_t kind; bool ok; long id; } refs[] = {{0, true, 7}, {1, true, 0}, {-1, true, 0}, {2, true, 8}, {3, false, 0}};
    for (const Ref &r : refs) {
        IPC_MarginDocID d = 0;
        EXPECT_EQ(u.GetMarginDocID(&d, r.kind), r.ok);
        if (r.ok) {
            EXPECT_EQ(d, r.id) << r.kind;
        }
    }
    // With a holder given, kind 2 is split by it: holders 2, 3, 4 and 5 give 2, 5, 3 and 4. Kinds
    // 3 and -2 are refused, and then the id is not compared.
    struct Film { int16_t kind, holder; bool ok; long id; } films[] = {
        {-1, 3, true, 6}, {0, 5, true, 4}, {1, 2, true, 1}, {2, 4, true, 3}, {2, 5, true, 4}, {2, 3, true, 5},
        {2, 2, true, 2}, {3, 2, false, 0}, {-2, 2, false, 0},
    };
    for (const Film &f : films) {
        IPC_MarginDocID d = 0;
        EXPECT_EQ(u.GetMarginDocID(&d, f.kind, f.holder), f.ok);
        if (f.ok) {
            EXPECT_EQ(d, f.id) << f.kind << "/" << f.holder;
        }
    }

    // A refused position must not overwrite the caller's value.
    ImgStartPos pos = 42;
    EXPECT_FALSE(u.GetImageStartPos(3, &pos));
    EXPECT_EQ(pos, 42);
    EXPECT_TRUE(u.GetImageStartPos(0, &pos));
    EXPECT_EQ(pos, 1);
    // 2200 is the last value that gives unit 4; one more gives 5.
    EXPECT_EQ(u.JudgeAFLScanUnitType(2200), 4);
    EXPECT_EQ(u.JudgeAFLScanUnitType(2201), 5);

    EXPECT_EQ(u.Get_DocumentSourceID(1), DOCUMENT_SOURCE_POSITIVE);
    EXPECT_EQ(u.Get_DocumentSourceID(2), DOCUMENT_SOURCE_NEGATIVE);
    EXPECT_EQ(u.Get_DocumentSourceID(0), DOCUMENT_SOURCE_REFLECTIVE);
    const int tpu[] = {1, 2, 3};
    for (int16_t t = 0; t < 3; ++t) EXPECT_EQ(u.GetTPUFilmType(t), tpu[t]);
    EXPECT_EQ(u.GetTPUFilmType(-1), 0);
    // Inputs 3 and 4 share the result 2, and 0 and 5, at either end, give -1.
    const int tft[] = {-1, 0, 1, 2, 2, -1};
    for (uint16_t t = 0; t < 6; ++t) EXPECT_EQ(u.GetTWKQ_TFT_XXXX(t), tft[t]);
    const int rit[] = {0, 1, 0, 2, 0};
    for (long t = 0; t < 5; ++t) EXPECT_EQ(u.GetTWKQ_RIT_XXXX(t), rit[t]);

    // The holder is converted in place, and a value that is already set wins: 5 stays 5. A 0 is
    // replaced according to the id and the type, so a slide mount gives 4 with type 4 but stays 0
    // with type 0.
    struct Holder { uint16_t in; IPC_HolderId id; TPUFilmType type; uint16_t out; } holders[] = {
        {0, IPC_HOLDER_120_FILM, 1, 3}, {0, IPC_HOLDER_35MM_STRIP, 1, 2}, {0, IPC_HOLDER_35MM_STRIP, 3, 2},
        {0, IPC_HOLDER_SLIDE_MOUNT, 4, 4}, {0, IPC_HOLDER_SLIDE_MOUNT, 0, 0}, {5, IPC_HOLDER_120_FILM, 1, 5},
    };
    for (const Holder &h : holders) {
        uint16_t v = h.in;
        u.ConvertHolderID(&v, h.id, h.type);
        EXPECT_EQ(v, h.out);
    }
}

}  // namespace
