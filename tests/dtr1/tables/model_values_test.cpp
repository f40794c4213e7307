// libkvdtr's per-model answers: the CScanner members that libkvdtr2 reads
// from the hardware data, the values of the detectors' and film-area
// recognition's model hooks, the auto-location zones and the module entry.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "CScanner.h"
#include "IpcExports.h"
#include "IpcVariants.h"
#include "Kvdtr1Module.h"
#include "ModelValues.h"

namespace {

// Expands inclusive ranges in the order given; a single id is written as a pair of equal bounds,
// and a pair with lo above hi adds nothing. hi must stay below LONG_MAX, because the loop ends
// only once id has passed it, so SweepIds appends that value by hand.
std::vector<long> Ids(std::initializer_list<std::pair<long, long>> ranges) {
    std::vector<long> ids;
    for (auto [lo, hi] : ranges)
        for (long id = lo; id <= hi; ++id) ids.push_back(id);
    return ids;
}

// A linear search, so the lists need not be sorted or free of duplicates.
bool Contains(const std::vector<long> &ids, long id) {
    for (long v : ids)
        if (v == id) return true;
    return false;
}

// The ids every model-list test sweeps: 0 to 130, the two document
// scanners, and ids no model has.
std::vector<long> SweepIds() {
    std::vector<long> ids = Ids({{0, 130}});
    for (long id : {148L, 149L, 1000L, -1L, LONG_MIN, LONG_MAX}) ids.push_back(id);
    return ids;
}

// Two separate properties that must not be derived from each other. All models with a lowered
// limit are contact-sensor models, but 55 and 73 are contact-sensor models that keep the ordinary
// 0.005. Ids no model has count as ordinary scanners with the ordinary limit.
TEST(BuiltInScanner, ContactSensorModelsAndTheirSaturationLimits) {
    const std::vector<long> cis = Ids({{55, 55}, {70, 74}, {87, 91}, {93, 93}, {106, 110}, {112, 112}, {119, 119},
                                       {126, 126}});
    const std::vector<long> limit3 = Ids({{72, 72}, {74, 74}, {87, 91}, {93, 93}, {106, 110}, {112, 112},
                                          {119, 119}, {126, 126}});
    for (long id : SweepIds()) {
        SCOPED_TRACE(id);
        EXPECT_EQ(CScanner::IsCISScanner(id), Contains(cis, id) ? 1 : 0);
        // The f suffixes are needed: the comparison is exact, and the double 0.002 is not equal to
        // the float 0.002f.
        const float expected = (id == 70 || id == 71) ? 0.002f : Contains(limit3, id) ? 0.003f : 0.005f;
        EXPECT_EQ(CScanner::GetSatFilterThreshold(id), expected);
    }
    // A contact-sensor model with the ordinary limit.
    EXPECT_EQ(CScanner::IsCISScanner(73), 1);
    EXPECT_EQ(CScanner::GetSatFilterThreshold(73), 0.005f);
}

// Sweeps the lists for which an unlisted id, negative ones included, must fall back to a default:
// skew 1, rotation 0, no-film threshold 200, mount thresholds 10 and 255.
TEST(BuiltInScanner, HolderSkewRotationAndThresholdLists) {
    const std::vector<long> noSkew = {48, 52, 56, 58, 60, 65, 67, 75, 77, 79, 82,
                                      84, 91, 93, 95, 97, 99, 102, 104, 113, 115, 117};
    for (long id : SweepIds()) {
        SCOPED_TRACE(id);
        EXPECT_EQ(CScanner::FuncFilmHolderSkew(id), Contains(noSkew, id) ? 0 : 1);
        EXPECT_EQ(CScanner::GetRotationRefrect(id), id == 60 ? 270 : 0);
        const uint16_t noFilm = (id == 60 || id == 63 || id == 99) ? 240 : id == 104 ? 225 : 200;
        EXPECT_EQ(CScanner::GetNoFilmThreshold(id), noFilm);
        // -7 is neither threshold of any model here, so an output that was not written is noticed.
        long first = -7, second = -7;
        ASSERT_EQ(CScanner::GetMountThreshold(id, &first, &second), 1);
        const bool narrow = id == 77 || id == 99 || id == 115 || id == 117;
        EXPECT_EQ(first, narrow ? 25 : 10);
        EXPECT_EQ(second, narrow ? 200 : 255);
    }
    // Either null pointer makes the call fail with 0, and the other output must stay untouched.
    // Model 99 would store 25 or 200, so v still being 3 shows that the pointers are checked
    // before anything is written.
    long v = 3;
    EXPECT_EQ(CScanner::GetMountThreshold(99, nullptr, &v), 0);
    EXPECT_EQ(CScanner::GetMountThreshold(99, &v, nullptr), 0);
    EXPECT_EQ(v, 3);
}

// Fills each side with 77.7 and 7, values that no test here expects a call to store. A side still
// holding them was left alone, which lets the tests tell written from untouched.
TIP_THRE Garbage() {
    TIP_THRE t{};
    for (TIP_SET *s : {&t.top, &t.bottom, &t.left, &t.right}) {
        s->dDistance = 77.7;
        s->byThreshold = 7;
    }
    return t;
}

// The side name goes into the message because the same two lines serve all four sides, and the
// caller's trace names only the model.
void ExpectTip(const TIP_SET &s, double distance, int threshold, const char *side) {
    EXPECT_DOUBLE_EQ(s.dDistance, distance) << side;
    EXPECT_EQ(s.byThreshold, threshold) << side;
}

// Only top and left depend on the model, so only they are in the case list; bottom and right must
// be 25.0 at 160 for each case. The two can differ within a model: 84 expects 10.0 at 180 on top
// but 25.0 at 160 on the left.
TEST(BuiltInScanner, BorderZonesAreFilledForEveryModel) {
    const struct {
        long model;
        double top;
        int topThreshold;
        double left;
        int leftThreshold;
    } cases[] = {
        {52, 10.0, 190, 5.0, 110}, {79, 10.0, 190, 10.0, 110}, {84, 10.0, 180, 25.0, 160},
        {63, 15.0, 200, 25.0, 160}, {86, 15.0, 200, 25.0, 160}, {0, 3.0, 0, 3.0, 0},
        {27, 3.0, 0, 3.0, 0},      {33, 3.0, 0, 3.0, 0},       {5, 3.0, 0, 25.0, 160},
        {82, 3.0, 0, 25.0, 160},   {101, 25.0, 160, 25.0, 160},
        // models of the later versions: every zone 25.0 mm at 160
        {64, 25.0, 160, 25.0, 160}, {91, 25.0, 160, 25.0, 160}, {149, 25.0, 160, 25.0, 160},
        {-1, 25.0, 160, 25.0, 160},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.model);
        // Made anew for each model, otherwise a side that is skipped would pass with the values of
        // the model before.
        TIP_THRE z = Garbage();
        CScanner::Get_TIP_Threshold(&z, c.model);
        ExpectTip(z.top, c.top, c.topThreshold, "top");
        ExpectTip(z.left, c.left, c.leftThreshold, "left");
        ExpectTip(z.bottom, 25.0, 160, "bottom");
        ExpectTip(z.right, 25.0, 160, "right");
    }
    CScanner::Get_TIP_Threshold(nullptr, 52);  // nothing to fill, no crash
}

// The return value tells whether the record was filled: 1 for model 64, with 3.0 at 0 on each
// side, and 0 for the others, whose record keeps its old contents. A caller must therefore look at
// the result before reading the bands.
TEST(BuiltInScanner, OuterBandsOnlyForTheLaterVersions) {
    TIP_THRE b = Garbage();
    EXPECT_EQ(CScanner::Get_TIP_ThresholdOut(&b, 64), 1);
    for (const TIP_SET *s : {&b.top, &b.bottom, &b.left, &b.right}) ExpectTip(*s, 3.0, 0, "band");
    for (long model : {5L, 63L, 82L, 84L}) {
        SCOPED_TRACE(model);
        TIP_THRE untouched = Garbage();
        EXPECT_EQ(CScanner::Get_TIP_ThresholdOut(&untouched, model), 0);
        for (const TIP_SET *s : {&untouched.top, &untouched.bottom, &untouched.left, &untouched.right})
            ExpectTip(*s, 77.7, 7, "band");
    }
    // Model 64 would be filled, so the 0 here is due to the null record.
    EXPECT_EQ(CScanner::Get_TIP_ThresholdOut(nullptr, 64), 0);
}

// Mat 5 is decided before the model range: model 1000 still gets 270 for holder 2, while with mat
// 0 the ids below 29 and above 117 get -1. Being inside that range is not enough, since 30 and 100
// also give -1. A result of 0 is a real angle and must not be confused with -1.
TEST(BuiltInScanner, HolderRotationByModelHolderAndFilmCode) {
    const struct {
        long model;
        ImgMatType mat;
        // The film code matters only for some combinations. Model 82 with holder 2 turns 90 for
        // code 10 and 270 for code 11, and model 48 with holder 2 has no angle for code 12.
        long holder, filmCode, rotation;
    } cases[] = {
        // mat 5 whatever the model
        {82, 5, 2, 10, 270}, {29, 5, 4, 0, 90}, {99, 5, 3, 0, -1}, {1000, 5, 2, 0, 270},
        // outside 29 to 117
        {28, 0, 2, 10, -1}, {118, 0, 4, 0, -1}, {-1, 0, 2, 0, -1}, {149, 0, 3, 0, -1},
        {29, 0, 3, 0, 0}, {35, 0, 5, 11, 0},
        {48, 0, 2, 10, 90}, {65, 0, 2, 11, 270}, {48, 0, 2, 12, -1}, {65, 0, 4, 10, 180}, {48, 0, 3, 10, -1},
        {60, 0, 2, 0, 270}, {60, 0, 3, 0, 270}, {60, 0, 5, 0, 270}, {60, 0, 4, 0, 0}, {60, 0, 1, 0, -1},
        {67, 0, 3, 0, 270}, {84, 0, 2, 0, -1},
        {75, 0, 2, 0, 90}, {77, 0, 4, 0, -1},
        {82, 0, 2, 10, 90}, {82, 0, 2, 11, 270}, {82, 0, 3, 11, 270}, {82, 0, 4, 11, 90}, {82, 0, 0, 0, 270},
        {91, 0, 2, 0, 90}, {117, 0, 0, 0, 90}, {104, 0, 5, 12, 90},
        {99, 0, 4, 0, 0}, {99, 0, 5, 0, 0}, {99, 0, 2, 0, 270}, {99, 0, 3, 0, 270},
        {30, 0, 2, 10, -1}, {100, 0, 4, 0, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CScanner::GetHoloderRotation(c.model, c.mat, static_cast<IPC_HolderId>(c.holder), c.filmCode),
                  c.rotation)
            << "model " << c.model << " mat " << c.mat << " holder " << c.holder << " code " << c.filmCode;
}

TEST(BuiltInModelValues, DetectorAndFilmValues) {
    TIP_SET band{9.0, 9, {}};
    // Get_TIP_ThresholdOut does supply bands for model 64, so the false result shows that this
    // hook does not pass them on.
    EXPECT_FALSE(ModelWindowOuterBand(64, &band));
    EXPECT_DOUBLE_EQ(band.dDistance, 9.0);  // the model's bands are not asked for
    EXPECT_EQ(ModelPhotoEdgeLimit(), 5);
    EXPECT_DOUBLE_EQ(ModelDispersionFactor(), 0.4);
    for (long id : SweepIds()) {
        const bool low = id == 48 || id == 65 || id == 82 || id == 102 || id == 104;
        EXPECT_DOUBLE_EQ(ModelFilmRatioLimit(id), low ? 1.2 : 1.3) << id;
    }
    EXPECT_EQ(ModelHolderThreshold(), 25);
    // Takes no model and stays at 225, unlike CScanner::GetNoFilmThreshold, which gives 200 for
    // most ids and 225 only for model 104. The two are not interchangeable.
    EXPECT_EQ(ModelNoFilmThreshold(), 225);
    EXPECT_EQ(ModelFilmBaseThreshold(3), 25);
    for (FilmKind kind : {0, 1, 2, 4, 9}) EXPECT_EQ(ModelFilmBaseThreshold(kind), 120) << kind;
}

// Result 0 means a delta was stored; 5 means the kind is not 1, 2 or 3, or the output is null, and
// a delta passed in keeps its value.
TEST(BuiltInModelValues, FilmBaseDeltaByKind) {
    const struct {
        FilmKind kind;
        int16_t result;
        double delta;
    } cases[] = {{1, 0, 10.0}, {2, 0, 10.0}, {3, 0, 5.0}, {0, 5, -1.0}, {4, 5, -1.0}, {0xFFFF, 5, -1.0}};
    for (const auto &c : cases) {
        // -1.0 is never a stored delta, so the failing kinds can expect to find it unchanged.
        double delta = -1.0;
        EXPECT_EQ(ModelDeltaFilmBaseThreshold(c.kind, &delta), c.result) << c.kind;
        EXPECT_DOUBLE_EQ(delta, c.delta) << c.kind;
    }
    EXPECT_EQ(ModelDeltaFilmBaseThreshold(1, nullptr), 5);
}

TEST(BuiltInModelValues, MatFiveOrderAndMediumFormatOffsets) {
    // Models of the latest version keep frames in order; the others keep
    // their holder's order byte.
    for (long model : {100L, 102L, 149L, -1L}) {
        uint8_t order = 9;
        EXPECT_TRUE(ModelMatFiveFrameOrder(model, &order)) << model;
        EXPECT_EQ(order, 0) << model;
    }
    // 101 lies between 100 and 102 yet behaves like the older models, so the rule cannot be
    // written as a simple lower bound on the id.
    for (long model : {82L, 91L, 99L, 101L}) {
        uint8_t order = 9;
        EXPECT_FALSE(ModelMatFiveFrameOrder(model, &order)) << model;
        EXPECT_EQ(order, 9) << model;
    }
    const long offsets[8] = {0, 0, 0, 270, 270, 270, 0, 0};  // film sizes 0 to 7
    for (long size = 0; size < 8; ++size) EXPECT_EQ(ModelBrownieRotationOffset(size), offsets[size]) << size;
    // Film size is signed, so a negative value must get 0 and not reach in front of a table.
    EXPECT_EQ(ModelBrownieRotationOffset(-1), 0);
    EXPECT_EQ(ModelBrownieRotationOffset(LONG_MIN), 0);
}

// Model 52 has border zones of its own in Get_TIP_Threshold, 10.0 at 190 on top, yet here it gets
// 25.0 at 160 like the rest. The null result goes with the untouched bands: there is no band
// record to use. Both outputs may be null.
TEST(BuiltInIpc, AutoLocationZonesIgnoreTheModel) {
    for (unsigned long model : {52UL, 63UL, 64UL, 82UL, 149UL}) {
        SCOPED_TRACE(model);
        TIP_THRE zones = Garbage(), bands = Garbage();
        EXPECT_EQ(PrepareAutoLocationZones(model, &zones, &bands), nullptr);
        for (const TIP_SET *s : {&zones.top, &zones.bottom, &zones.left, &zones.right})
            ExpectTip(*s, 25.0, 160, "zone");
        ExpectTip(bands.top, 77.7, 7, "no band record is made");
    }
    EXPECT_EQ(PrepareAutoLocationZones(52, nullptr, nullptr), nullptr);
}

// Has to run before any other test that calls DllMain, because it first expects no handle and the
// handle is kept for the whole process. Within a suite gtest runs tests in the order they are
// defined, so it must stay above the next one.
TEST(BuiltInIpc, DllMainKeepsTheAttachHandleAndReleasesNothing) {
    EXPECT_EQ(GetKvdtrModuleHandle(), nullptr);  // never ran
    EXPECT_EQ(GetIpcResourceModule(), nullptr);
    int self = 0;
    // The reasons are the Windows ones: 1 is process attach, 0 process detach, 2 and 3 thread
    // attach and detach. Only attach stores the handle; the later calls pass null, so the final
    // check would fail if any of them overwrote it.
    EXPECT_EQ(DllMain(&self, 1, nullptr), 1);
    EXPECT_EQ(GetKvdtrModuleHandle(), &self);
    EXPECT_EQ(GetIpcResourceModule(), &self);
    EXPECT_EQ(DllMain(nullptr, 0, nullptr), 1);  // detach
    EXPECT_EQ(DllMain(nullptr, 2, nullptr), 1);
    EXPECT_EQ(DllMain(nullptr, 3, nullptr), 1);
    EXPECT_EQ(GetKvdtrModuleHandle(), &self);
}

TEST(BuiltInIpc, VersionAndTpuPattern) {
    EXPECT_EQ(IPC_GetVersion(), 1074);
    // The resource lookup of the portability layer always fails, so no
    // pattern is made, with or without a module handle.
    alignas(8) unsigned char record[256] = {};
    EXPECT_EQ(IPC_MakeTPUInfo(reinterpret_cast<TPU_INFO *>(record)), 0);
    int self = 0;
    DllMain(&self, 1, nullptr);
    // The same request again with a handle surely attached. It must still give 0, and so must a
    // null record.
    EXPECT_EQ(IPC_MakeTPUInfo(reinterpret_cast<TPU_INFO *>(record)), 0);
    EXPECT_EQ(IPC_MakeTPUInfo(nullptr), 0);
}

}  // namespace
