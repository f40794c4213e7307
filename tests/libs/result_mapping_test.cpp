// The mapping of an analysis result to return value, condition code and
// record result, seen at the DTR_* level: a stand-in first-generation
// library answers the code the test sets, and a first-generation model's
// film-holder detection and the skew manager report it.

#include <gtest/gtest.h>

#include <vector>

#include "LibsTestSupport.h"
#include "ResultMappings.h"
#include "StandInScript.h"

extern "C" void StandIn_SetResult(IPCError e);
extern "C" int StandIn_Calls();

namespace {

class ResultMapping : public FreshLibraries {
protected:
    void SetUp() override {
        FreshLibraries::SetUp();
        StandIn_Reset();
    }
};


TEST_F(ResultMapping, FilmHolderDetectionOfAFirstGenerationModel) {
    std::vector<uint8_t> pixels(10 * 10 * 3, 128);
    for (const MappedResult &c : kResultMappings) {
        SCOPED_TRACE(testing::Message() << "IPCError " << c.e);
        StandIn_SetResult(c.e);
        TWKQ_DETECTFILMHOLDER rec{};
        rec.DetectionData = {pixels.data(), 1, {}, 10, 10, 30, 50};
        rec.dwModelID = 13;
        rec.wUnitType = 3;
        const int before = StandIn_Calls();
        uint16_t cc = 99;
        EXPECT_EQ(DTR_DetectFilmHolder(&cc, &rec), c.ret);
        EXPECT_EQ(StandIn_Calls(), before + 1);
        EXPECT_EQ(cc, c.cc);
        EXPECT_EQ(rec.lResult, c.result);
        EXPECT_EQ(rec.wFound, 1);
    }
}

TEST_F(ResultMapping, SkewManagerReportsTheMappedCode) {
    const struct {
        IPCError e;
        uint16_t ret, cc;
    } cases[] = {{0, 0, 0}, {2, 1, 2}, {5, 1, 10}, {4, 1, 1}, {3, 0, 0}};
    for (const auto &c : cases) {
        StandIn_SetResult(c.e);
        TWKQ_LOCATIONDATA loc = UprightLocation(0, 0, 10, 10, 24);
        ISkew *skew = nullptr;
        uint16_t cc = 99;
        EXPECT_EQ(DTR_SkewInit(&cc, 149, 0, &loc, &skew), c.ret) << c.e;
        EXPECT_EQ(cc, c.cc) << c.e;
    }
}

TEST_F(ResultMapping, SecondGenerationModelsDoNotUseTheFirstGenerationCheck) {
    std::vector<uint8_t> pixels(10 * 10 * 3, 128);
    StandIn_SetResult(4);
    TWKQ_DETECTFILMHOLDER rec{};
    rec.DetectionData = {pixels.data(), 1, {}, 10, 10, 30, 50};
    rec.dwModelID = 149;
    rec.wUnitType = 3;
    const int before = StandIn_Calls();
    uint16_t cc = 99;
    DTR_DetectFilmHolder(&cc, &rec);
    EXPECT_EQ(StandIn_Calls(), before);
}

}  // namespace
