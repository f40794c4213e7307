// The hardware-data file reader: one walk over the whole layout with a
// distinct value in every field, the single-field conversions, and how
// sizes, versions and missing files end a read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CFileIoHRD.h"
#include "CScannerInfo.h"
#include "HrdFileBuilder.h"

namespace {

using namespace HrdLayout;

enum Kind { AsLong, Per100, Per10000 };

// A number takes eight bytes in the file: the low four hold an unsigned value and the high four
// are ignored. The getter returns a double even for long members; a double holds any 32-bit value
// exactly, so one comparison serves all three kinds.
struct NumberField {
    size_t offset;
    Kind kind;
    std::function<double(const DTR_INFO &)> get;
};
// A two-byte file field that ends up in one byte of the record. Flags and thresholds share the
// type but not the conversion: a flag turns any non-zero word into 1, while a threshold keeps the
// low byte, so 0x0134 reads as 0x34. Layout therefore keeps them in separate lists.
struct ByteField {
    size_t offset;
    std::function<uint8_t(const DTR_INFO &)> get;
};

// The file's layout as a list of fields, each with where its value must
// land in the record. Written from the layout table.
struct Layout {
    std::vector<NumberField> numbers;
    std::vector<ByteField> flags;
    std::vector<ByteField> thresholds;

    using Tips = std::function<const TIP_THRE &(const DTR_INFO &)>;
    using Rect = std::function<const MYRECT &(const DTR_INFO &)>;
    using Margin = std::function<const MYMARGINRECT &(const DTR_INFO &)>;
    using Holder = std::function<const HOLDER_INFO_EX &(const DTR_INFO &)>;

    // The offset is absolute, so block helpers add their base before calling. The getter runs long
    // after the Layout constructor has returned, so whatever it uses must be captured by value.
    void Num(size_t offset, Kind kind, std::function<double(const DTR_INFO &)> get) {
        numbers.push_back({offset, kind, std::move(get)});
    }
    void Flag(size_t offset, std::function<uint8_t(const DTR_INFO &)> get) { flags.push_back({offset, std::move(get)}); }

    // Adds a distance number and a threshold word for each of the four border zones of one block.
    // Offsets come from the layout constants and members are picked by name, so reordering the
    // rows of the array cannot pair an offset with the wrong zone.
    void TipZones(size_t base, Tips t) {
        struct Zone {
            size_t at;
            // A plain function pointer, which the lambdas below convert to because they capture
            // nothing. Their explicit reference return type is needed too: without it they would
            // return a TIP_SET by value and no longer match this pointer type.
            const TIP_SET &(*pick)(const TIP_THRE &);
        } zones[] = {{kTipLeft, [](const TIP_THRE &z) -> const TIP_SET & { return z.left; }},
                     {kTipTop, [](const TIP_THRE &z) -> const TIP_SET & { return z.top; }},
                     {kTipRight, [](const TIP_THRE &z) -> const TIP_SET & { return z.right; }},
                     {kTipBottom, [](const TIP_THRE &z) -> const TIP_SET & { return z.bottom; }}};
        for (const Zone &zone : zones) {
            // Copied out of the array because the getters outlive it. Capturing the loop's
            // reference would leave them pointing into a local that is gone when this method
            // returns.
            auto pick = zone.pick;
            Num(base + zone.at + kTipDistance, Per100, [t, pick](const DTR_INFO &d) { return pick(t(d)).dDistance; });
            thresholds.push_back(
                {base + zone.at + kTipThreshold, [t, pick](const DTR_INFO &d) { return pick(t(d)).byThreshold; }});
        }
    }
    // Four whole numbers, 32 bytes in all. Each edge is matched to its own offset constant, so the
    // order of the members in MYRECT plays no part, and a reader that swaps two edges fails on
    // both.
    void Rectangle(size_t base, Rect r) {
        Num(base + kRectLeft, AsLong, [r](const DTR_INFO &d) { return double(r(d).lLeft); });
        Num(base + kRectTop, AsLong, [r](const DTR_INFO &d) { return double(r(d).lTop); });
        Num(base + kRectRight, AsLong, [r](const DTR_INFO &d) { return double(r(d).lRight); });
        Num(base + kRectBottom, AsLong, [r](const DTR_INFO &d) { return double(r(d).lBottom); });
    }
    // Four distances in hundredths, 32 bytes in all. Both the holder blocks and the margin table
    // at the end of the file are described through this helper.
    void Margins(size_t base, Margin m) {
        Num(base + kMarginTop, Per100, [m](const DTR_INFO &d) { return m(d).dTop; });
        Num(base + kMarginBottom, Per100, [m](const DTR_INFO &d) { return m(d).dBottom; });
        Num(base + kMarginLeft, Per100, [m](const DTR_INFO &d) { return m(d).dLeft; });
        Num(base + kMarginRight, Per100, [m](const DTR_INFO &d) { return m(d).dRight; });
    }
    // Describes one holder block, a layout used four times in the file at different bases. It adds
    // 77 numbers and one flag, which makes 77 * 8 + 2 = 618 bytes, and the coverage test fails if
    // the block is described with a field too few or too many.
    void HolderBlock(size_t base, Holder h) {
        Num(base + kHWindowCount, AsLong, [h](const DTR_INFO &d) { return double(h(d).lWindowCount); });
        Num(base + kHPresetCount, AsLong, [h](const DTR_INFO &d) { return double(h(d).lPresetCount); });
        for (int i = 0; i < 8; ++i) {
            // Presets and windows are stored as pairs of numbers, hence the step of 16 with the
            // second half 8 bytes on; the centre holes further down are single numbers and step by
            // 8. For i = 2, dX sits 32 bytes and dY 40 bytes after the start of the presets.
            Num(base + kHPresets + 16 * i, Per100, [h, i](const DTR_INFO &d) { return h(d).Preset[i].dX; });
            Num(base + kHPresets + 16 * i + 8, Per100, [h, i](const DTR_INFO &d) { return h(d).Preset[i].dY; });
            // In a window pair the first number is a whole hole count kept as a long, and the
            // second is an offset in hundredths, so the two halves need different kinds.
            Num(base + kHColWin + 16 * i, AsLong, [h, i](const DTR_INFO &d) { return double(h(d).ColWin[i].lHole); });
            Num(base + kHColWin + 16 * i + 8, Per100, [h, i](const DTR_INFO &d) { return h(d).ColWin[i].dOffset; });
            Num(base + kHRowWin + 16 * i, AsLong, [h, i](const DTR_INFO &d) { return double(h(d).RowWin[i].lHole); });
            Num(base + kHRowWin + 16 * i + 8, Per100, [h, i](const DTR_INFO &d) { return h(d).RowWin[i].dOffset; });
            Num(base + kHColCenterHole + 8 * i, AsLong,
                [h, i](const DTR_INFO &d) { return double(h(d).lColCenterHole[i]); });
            Num(base + kHRowCenterHole + 8 * i, AsLong,
                [h, i](const DTR_INFO &d) { return double(h(d).lRowCenterHole[i]); });
        }
        Num(base + kHDetectWidth, Per100, [h](const DTR_INFO &d) { return h(d).dDetectWidth; });
        Num(base + kHDetectHeight, Per100, [h](const DTR_INFO &d) { return h(d).dDetectHeight; });
        Num(base + kHColCount, AsLong, [h](const DTR_INFO &d) { return double(h(d).lColWinCount); });
        Num(base + kHRowCount, AsLong, [h](const DTR_INFO &d) { return double(h(d).lRowWinCount); });
        // The one two-byte field among the block's numbers. It shifts what follows it off the
        // eight-byte grid, so the offsets after it cannot be worked out by counting numbers alone.
        Flag(base + kHCenterFlag, [h](const DTR_INFO &d) { return h(d).bCenterWindow; });
        Num(base + kHWindowWidth, Per100, [h](const DTR_INFO &d) { return h(d).dWindowWidth; });
        Num(base + kHWindowHeight, Per100, [h](const DTR_INFO &d) { return h(d).dWindowHeight; });
        // The reference return type matters: a lambda returning the margins by value would hand
        // std::function a temporary, and the getter would then read through a dangling reference.
        Margins(base + kHMargin, [h](const DTR_INFO &d) -> const MYMARGINRECT & { return h(d).Margin; });
        Num(base + kHRotation, AsLong, [h](const DTR_INFO &d) { return double(h(d).lRotation); });
    }

    // Lists the file's fields after the text and the version. The order of the Flag calls gives
    // each flag its index j, which decides the passes of the walk in which it is set. There are 24
    // flags now; five passes can tell 31 apart, so a table with more than that needs another pass.
    Layout() {
        Flag(kNoCIS, [](const DTR_INFO &d) { return d.bNoCIS; });
        Num(kSatThreshold, Per10000, [](const DTR_INFO &d) { return d.dSatThreshold; });
        Num(kEdgeLimit, AsLong, [](const DTR_INFO &d) { return double(d.lEdgeLimit); });
        Num(kDispersion, Per100, [](const DTR_INFO &d) { return d.dDispersion; });
        Num(kRefRotation, AsLong, [](const DTR_INFO &d) { return double(d.lRefRotation); });
        TipZones(kTipThreOut, [](const DTR_INFO &d) -> const TIP_THRE & { return d.TipThreOut; });
        TipZones(kTipThre, [](const DTR_INFO &d) -> const TIP_THRE & { return d.TipThre; });
        Flag(kMarking, [](const DTR_INFO &d) { return d.bMarking; });
        // The array order is the file order, since entry k is read at 8 * k bytes from the start
        // of the marking block. The record count comes last, at 8 * 9 = 72.
        const long HOLDER_MARKING_INFO::*levels[10] = {
            &HOLDER_MARKING_INFO::lLowLevel,     &HOLDER_MARKING_INFO::lHighLevel,
            &HOLDER_MARKING_INFO::lBrightMax,    &HOLDER_MARKING_INFO::lBrightMin,
            &HOLDER_MARKING_INFO::lDarkMax,      &HOLDER_MARKING_INFO::lDarkMin,
            &HOLDER_MARKING_INFO::lHolderLevel,  &HOLDER_MARKING_INFO::lHolderDarkMax,
            &HOLDER_MARKING_INFO::lHolderDarkMin, &HOLDER_MARKING_INFO::lRecordCount};
        for (int k = 0; k < 10; ++k) {
            auto level = levels[k];
            Num(kHolderMarking + 8 * k, AsLong, [level](const DTR_INFO &d) { return double(d.HolderMarking.*level); });
        }
        for (int i = 0; i < 4; ++i) {
            // Records follow the ten levels back to back. Each holds a unit, three flags and two
            // rectangles, which is 8 + 6 + 64 = 78 bytes, and all four are present in the file
            // whatever the record count says.
            size_t rec = kHolderMarking + kMarkingRecords + kMarkingRecordSize * i;
            Num(rec + kMarkUnit, AsLong, [i](const DTR_INFO &d) { return double(d.HolderMarking.Marking[i].lUnit); });
            Flag(rec + kMarkFlag1, [i](const DTR_INFO &d) { return d.HolderMarking.Marking[i].bArea1; });
            Flag(rec + kMarkFlag2, [i](const DTR_INFO &d) { return d.HolderMarking.Marking[i].bArea2; });
            Flag(rec + kMarkFlag3, [i](const DTR_INFO &d) { return d.HolderMarking.Marking[i].bArea3; });
            Rectangle(rec + kMarkRect1,
                      [i](const DTR_INFO &d) -> const MYRECT & { return d.HolderMarking.Marking[i].rcArea1; });
            Rectangle(rec + kMarkRect2,
                      [i](const DTR_INFO &d) -> const MYRECT & { return d.HolderMarking.Marking[i].rcArea2; });
        }
        Flag(kDetectHolderFlag, [](const DTR_INFO &d) { return d.bDetectHolder; });
        for (int k = 0; k < 7; ++k) Num(kDetectHolder + 8 * k, Per100, [k](const DTR_INFO &d) { return d.dDetectHolder[k]; });
        for (int k = 0; k < 4; ++k)
            Num(kHolderCode + 8 * k, AsLong, [k](const DTR_INFO &d) { return double(d.lHolderCode[k]); });
        Num(kNoFilmThreshold, AsLong, [](const DTR_INFO &d) { return double(d.lNoFilmThreshold); });
        Num(kHolderThreshold, AsLong, [](const DTR_INFO &d) { return double(d.lHolderThreshold); });
        Num(kFilmRatio, Per100, [](const DTR_INFO &d) { return d.dFilmRatio; });
        HolderBlock(kStripHolder, [](const DTR_INFO &d) -> const HOLDER_INFO_EX & { return d.StripHolder; });
        Flag(kStripOrientation, [](const DTR_INFO &d) { return d.bStripOrientation; });
        Flag(kFrameOrder, [](const DTR_INFO &d) { return d.bFrameOrder; });
        Flag(kReverseOrder, [](const DTR_INFO &d) { return d.bReverseOrder; });
        Num(kPosiFilmBase, AsLong, [](const DTR_INFO &d) { return double(d.lPosiFilmBase); });
        Num(kNegaFilmBase, AsLong, [](const DTR_INFO &d) { return double(d.lNegaFilmBase); });
        Num(kPosiFilmBaseDelta, Per100, [](const DTR_INFO &d) { return d.dPosiFilmBaseDelta; });
        Num(kNegaFilmBaseDelta, Per100, [](const DTR_INFO &d) { return d.dNegaFilmBaseDelta; });
        HolderBlock(kMountHolder, [](const DTR_INFO &d) -> const HOLDER_INFO_EX & { return d.MountHolder; });
        Flag(kMountFrameOrder, [](const DTR_INFO &d) { return d.bMountFrameOrder; });
        Num(kMountOrientation, AsLong, [](const DTR_INFO &d) { return double(d.lMountOrientation); });
        Num(kMountThreshold1, AsLong, [](const DTR_INFO &d) { return double(d.lMountThreshold1); });
        Num(kMountThreshold2, AsLong, [](const DTR_INFO &d) { return double(d.lMountThreshold2); });
        HolderBlock(kBrownieHolder, [](const DTR_INFO &d) -> const HOLDER_INFO_EX & { return d.BrownieHolder; });
        for (int k = 0; k < 5; ++k)
            Num(kFilmSizeRotation + 8 * k, AsLong, [k](const DTR_INFO &d) { return double(d.lFilmSizeRotation[k]); });
        Flag(kBrownieOrientation, [](const DTR_INFO &d) { return d.bBrownieOrientation; });
        HolderBlock(kHolder4x5, [](const DTR_INFO &d) -> const HOLDER_INFO_EX & { return d.Holder4x5; });
        // Nine table rows of three margins, 27 * 32 = 864 bytes that close the file. The last
        // number, the right margin of row 8, entry 2, occupies the final eight bytes; the size
        // test relies on that.
        for (int t = 0; t < 9; ++t)
            for (int r = 0; r < 3; ++r)
                Margins(kMarginTable + kMarginTableSize * t + kMarginSize * r,
                        [t, r](const DTR_INFO &d) -> const MYMARGINRECT & { return d.MarginTable[t].Margin[r]; });
    }
};

// Works from the unsigned raw value, so 0xFFFFFFFF is expected as 4294967295 and not as -1.
double Expected(uint32_t raw, Kind kind) {
    return kind == AsLong ? double(raw) : kind == Per100 ? raw / 100.0 : raw / 10000.0;
}

TEST(HardwareDataFile, LayoutTableCoversTheWholeFileOnce) {
    // The walk below is only as good as its table: every byte of the 4099
    // belongs to exactly one field.
    Layout layout;
    // The text and the version have no getters in Layout, so their spans are added by hand.
    // Together they cover the first 35 bytes, and the table accounts for the other 4064.
    std::vector<std::pair<size_t, size_t>> spans = {{kIdent, 33}, {kVersion, 2}};
    for (const NumberField &f : layout.numbers) spans.push_back({f.offset, 8});
    for (const ByteField &f : layout.flags) spans.push_back({f.offset, 2});
    for (const ByteField &f : layout.thresholds) spans.push_back({f.offset, 2});
    // Pairs sort by offset first, so after this a sound table has each span starting where the one
    // before it ended, in whatever order the fields were listed.
    std::sort(spans.begin(), spans.end());
    size_t next = 0;
    for (const auto &[offset, size] : spans) {
        // A start above next is a gap, a start below it an overlap. The check is fatal because a
        // single wrong offset would otherwise set off a run of failures in the spans behind it.
        ASSERT_EQ(offset, next) << "gap or overlap at " << next;
        next = offset + size;
    }
    // Without this a table that stops early would pass, since the loop compares neighbours and has
    // nothing to compare the last span with.
    EXPECT_EQ(next, kFileSize);
}

TEST(HardwareDataFile, EveryFieldLandsInItsPlace) {
    Layout layout;
    HrdTempDir dir;
    // Non-zero words of different shapes. 0x0200 and 0x8000 have an empty low byte, so a reader
    // testing one byte would see them as clear; 0x0002 and 0xFFFF would show a reader that copies
    // the value instead of reducing it to 1.
    const uint16_t nonZeroFlags[] = {0x0001, 0x0200, 0x8000, 0xFFFF, 0x0002};
    // Five passes: flag j is set in pass p when bit p of j + 1 is, so no two
    // flags read alike over the passes and a swap between them shows.
    for (int pass = 0; pass < 5; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        HrdFileBuilder file;
        char ident[33];
        // Fills all 33 bytes with non-zero characters, leaving no terminator, so the comparison
        // below has to be a memcmp over the full length. Adding the pass makes the text change
        // from file to file.
        for (int k = 0; k < 33; ++k) ident[k] = static_cast<char>('A' + k + pass);
        file.Text(kIdent, ident, sizeof ident);
        file.Version(static_cast<int16_t>(0x1234 + pass));
        // Distinct in every field and every pass; the high four bytes carry
        // noise that must be ignored.
        auto raw = [pass](size_t offset) { return static_cast<uint32_t>(0x10000 + offset * 8 + pass); };
        // Multiplying the offset by 8 leaves room for pass values 0 to 4, so no two fields or
        // passes share a number. The added 0x10000 puts each value above 16 bits, which exposes a
        // reader that takes just the low word.
        for (const NumberField &f : layout.numbers)
            file.Number(f.offset, raw(f.offset), 0xA5000000u | static_cast<uint32_t>(f.offset));
        // For j = 4, j + 1 is 5, binary 101, so the flag is set in passes 0 and 2 and clear in the
        // others. Starting from j + 1 avoids a flag that would stay clear in every pass.
        for (size_t j = 0; j < layout.flags.size(); ++j)
            file.Flag(layout.flags[j].offset, ((j + 1) >> pass) & 1 ? nonZeroFlags[j % 5] : 0);
        // The high byte holds j + 1 and must be dropped. For j = 2 in pass 1 the word is 0x0333
        // and the record must hold 0x33. The low byte reaches 0x3B at most with eight thresholds,
        // so it does not carry into the high byte.
        for (size_t j = 0; j < layout.thresholds.size(); ++j)
            file.Word(layout.thresholds[j].offset, static_cast<uint16_t>(0x0100 * (j + 1) + 0x30 + j + pass));

        CFileIoHRD reader(file.WriteTo(dir.File("walk.dti")).c_str());
        // Fatal, because the field checks below would mean nothing on a record that was not
        // filled.
        ASSERT_EQ(reader.ReadFile(), 1);
        EXPECT_EQ(reader.GetState(), 0);
        DTR_INFO d = reader.GetHRDInfo();
        EXPECT_EQ(std::memcmp(d.szIdent, ident, sizeof ident), 0);
        EXPECT_EQ(d.sVersion, 0x1234 + pass);
        // These checks are not fatal, so a pair of swapped fields is reported at both offsets,
        // which shows at once which two were exchanged.
        for (const NumberField &f : layout.numbers)
            EXPECT_DOUBLE_EQ(f.get(d), Expected(raw(f.offset), f.kind)) << "number at file offset " << f.offset;
        // The record must hold exactly 0 or 1, whichever non-zero word was written.
        for (size_t j = 0; j < layout.flags.size(); ++j)
            EXPECT_EQ(layout.flags[j].get(d), ((j + 1) >> pass) & 1) << "flag at file offset " << layout.flags[j].offset;
        for (size_t j = 0; j < layout.thresholds.size(); ++j)
            EXPECT_EQ(layout.thresholds[j].get(d), 0x30 + j + pass)
                << "threshold at file offset " << layout.thresholds[j].offset;
    }
}

TEST(HardwareDataFile, SingleFieldConversions) {
    HrdTempDir dir;
    HrdFileBuilder file;
    // A signed 32-bit read would give -1 here. The record's long must be wider than 32 bits to
    // hold the expected 4294967295.
    file.Number(kEdgeLimit, 0xFFFFFFFFu, 0xFFFFFFFFu);          // not -1
    // 0x2710 is 10000, so the result is 100.0. The high half is filled with noise to show that it
    // does not take part.
    file.Number(kDispersion, 0x00002710u, 0xDEADBEEFu);         // 10 27 00 00 ...
    // This field is in ten-thousandths: 100 / 10000 = 0.01, where a division by 100 would give
    // 1.0.
    file.Number(kSatThreshold, 100);
    file.Flag(kNoCIS, 0x0002);                                   // 02 00
    file.Word(kTipThre + kTipTop + kTipThreshold, 0x0134);
    // Border zones stored left, top, right, bottom.
    file.Number(kTipThre + kTipLeft, 2000).Number(kTipThre + kTipTop, 2500);
    // Four different distances, so the checks below pin each zone to its own offset: 20 left, 25
    // top, 21 right and 22 bottom.
    file.Number(kTipThre + kTipRight, 2100).Number(kTipThre + kTipBottom, 2200);
    // A rectangle stored left, top, right, bottom.
    size_t rect = kHolderMarking + kMarkingRecords + kMarkRect1;
    file.Number(rect + kRectLeft, 11).Number(rect + kRectTop, 22).Number(rect + kRectRight, 33);
    file.Number(rect + kRectBottom, 44);

    CFileIoHRD reader(file.WriteTo(dir.File("fields.dti")).c_str());
    ASSERT_EQ(reader.ReadFile(), 1);
    DTR_INFO d = reader.GetHRDInfo();
    EXPECT_EQ(d.lEdgeLimit, 4294967295L);
    EXPECT_DOUBLE_EQ(d.dDispersion, 100.0);
    EXPECT_DOUBLE_EQ(d.dSatThreshold, 0.01);
    EXPECT_EQ(d.bNoCIS, 1);
    EXPECT_EQ(d.TipThre.top.byThreshold, 0x34);
    EXPECT_DOUBLE_EQ(d.TipThre.top.dDistance, 25.0);
    EXPECT_DOUBLE_EQ(d.TipThre.bottom.dDistance, 22.0);
    EXPECT_DOUBLE_EQ(d.TipThre.left.dDistance, 20.0);
    EXPECT_DOUBLE_EQ(d.TipThre.right.dDistance, 21.0);
    const MYRECT &r = d.HolderMarking.Marking[0].rcArea1;
    EXPECT_EQ(r.lTop, 22);
    EXPECT_EQ(r.lBottom, 44);
    EXPECT_EQ(r.lLeft, 11);
    EXPECT_EQ(r.lRight, 33);
}

TEST(HardwareDataFile, SizesVersionsAndMissingFiles) {
    // One file per row, varying size and version alone. The state tells why a read ended: 0 is a
    // good read and 2 a file that was opened but refused; state 1, for a file that cannot be
    // opened, is checked after the loop.
    struct Row {
        const char *what;
        size_t size;
        int16_t version;
        bool read;
        int32_t state;
    } rows[] = {
        {"one byte short", 4098, 256, false, 2},
        {"exact size", 4099, 256, true, 0},
        {"longer file", 5000, 256, true, 0},
        {"version 255", 4099, 255, false, 2},
        {"version 256", 4099, 256, true, 0},
        {"version 32767", 4099, 32767, true, 0},
        {"version 0x8000 is negative", 4099, static_cast<int16_t>(0x8000), false, 2},
        {"version 0xFFFF is negative", 4099, -1, false, 2},
        {"empty file", 0, 256, false, 2},
        {"only the text and half the version", 34, 256, false, 2},
        {"ends inside a number", 40, 256, false, 2},
    };
    HrdTempDir dir;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        HrdFileBuilder file;
        // Written before the file is resized, so a short row cuts real content away. A signed
        // version must be at least 256: 0x8000 is -32768 and is refused, although it would pass as
        // an unsigned number.
        file.Version(row.version);
        // The last margin value; what lies beyond the 4099th byte must not
        // matter.
        file.Number(kFileSize - 8, 4321);
        if (row.size > kFileSize) {
            file.Resize(row.size);
            // Fills bytes 4099 to 4999 with 0xFF so that reading the tail, or counting the last
            // number back from the end of the file, would give a wrong margin.
            for (size_t k = kFileSize; k < row.size; ++k) file.Text(k, "\xFF", 1);
        } else {
            file.Resize(row.size);
        }
        std::string path = file.WriteTo(dir.File("size.dti"));
        CFileIoHRD reader(path.c_str());
        EXPECT_EQ(reader.ReadFile(), row.read ? 1 : 0);
        EXPECT_EQ(reader.GetState(), row.state);
        if (row.read) {
            // 4321 / 100 = 43.21. It is the last number in the layout, so finding it in place
            // shows that the read went through to the end.
            EXPECT_DOUBLE_EQ(reader.GetHRDInfo().MarginTable[8].Margin[2].dRight, 43.21);
        }
        // The text and the version end at byte 35. Shorter files hold no complete version, so
        // nothing is claimed for them; the 40-byte file does, and its version is expected even
        // though the read fails.
        if (row.size >= 35) {
            EXPECT_EQ(reader.GetHRDInfo().sVersion, row.version);  // stored even when refused
        }

        // The same file through the store: its result follows the reader's, and the reader's state
        // must come out in g_LastHrdFileError.
        CScannerInfo store(149);
        EXPECT_EQ(store.GetHrdInfo(path.c_str()), row.read);
        EXPECT_EQ(g_LastHrdFileError, row.state);
    }

    CFileIoHRD missing(dir.File("absent.dti").c_str());
    EXPECT_EQ(missing.ReadFile(), 0);
    EXPECT_EQ(missing.GetState(), 1);
    CScannerInfo store(149);
    EXPECT_FALSE(store.GetHrdInfo(dir.File("absent.dti").c_str()));
    EXPECT_EQ(g_LastHrdFileError, 1);
    // A folder opens but cannot be read: a bad file, not a missing one.
    EXPECT_FALSE(store.GetHrdInfo(dir.Path().c_str()));
    // Any error will do here; the exact code is left open, as long as the folder is not reported
    // as a good file.
    EXPECT_NE(g_LastHrdFileError, 0);
}

// Guards the path length limit from both sides. The folder's own path has to be well under 255
// characters, so that the cut falls inside the run of x's and the shorter name is still a file in
// that folder.
TEST(HardwareDataFile, OverlongPathIsNotCutToAnotherFile) {
    HrdTempDir dir;
    // A valid file whose name is the first 255 characters of a longer path:
    // cutting the path would read it.
    std::string longPath = dir.Path() + "/";
    while (longPath.size() < 300) longPath += "x";
    std::string cut = longPath.substr(0, 255);
    HrdFileBuilder().WriteTo(cut);
    // No file exists under the full 300-character path. A reader that shortened it to 255 would
    // find the valid file and return 1, so state 1 is the proof that it did not.
    CFileIoHRD reader(longPath.c_str());
    EXPECT_EQ(reader.ReadFile(), 0);
    EXPECT_EQ(reader.GetState(), 1);
    // The limit itself must still work: a path of exactly 255 characters is read in full.
    CFileIoHRD fits(cut.c_str());
    EXPECT_EQ(fits.ReadFile(), 1);
    // A null path is treated like a file that cannot be opened, with state 1, and does not crash
    // the constructor or the read.
    CFileIoHRD none(nullptr);
    EXPECT_EQ(none.ReadFile(), 0);
    EXPECT_EQ(none.GetState(), 1);
}

}  // namespace
