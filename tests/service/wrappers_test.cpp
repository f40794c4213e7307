// The detection-library wrappers against a stand-in library that lacks
// IPC_CRClose and most DTR_* names.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DetectionWrappers.h"
#include "Session.h"

extern "C" int standin_initialize_calls;
extern "C" int standin_location_calls;
extern "C" unsigned long standin_last_model;

namespace {

// The base class's operations with nothing bound, and its kept objects seen.
class Unbound : public CKvDTR {
public:
    bool Init(HINSTANCE) override { return false; }
    bool Load(HINSTANCE) override { return false; }
    void Unload() override {}
    void keep(ISkew *skew, IColReduction *cr) { m_pSkew = skew, m_pColReduction = cr; }
    ISkew *skew() const { return m_pSkew; }
    IColReduction *colour() const { return m_pColReduction; }
};

TEST(Wrappers, UnboundEntriesAnswerFiveAndForgetTheirObjects) {
    Unbound w;
    // 0x10 and 0x20 are markers, not objects, so closing has to clear the members without
    // following the pointers.
    w.keep(reinterpret_cast<ISkew *>(0x10), reinterpret_cast<IColReduction *>(0x20));
    EXPECT_EQ(w.SKClose(w.skew()), 5);
    EXPECT_EQ(w.skew(), nullptr);
    EXPECT_EQ(w.CRClose(w.colour()), 5);
    EXPECT_EQ(w.colour(), nullptr);
    ISkew *out = nullptr;
    EXPECT_EQ(w.SKInit(SKDataType(0), 8, nullptr, &out), 5);
    // An unbound version query answers 0, not the 5 of the other entries.
    EXPECT_EQ(w.GetVersion(), 0);
}

TEST(Wrappers, AMissingFirstGenerationNameFailsInitAndTheModuleIsFreedOnce) {
    HMODULE own = LoadLibrary(nullptr);
    ASSERT_NE(own, nullptr);
    {
        // The inner block runs the wrapper's destructor before the look-up below, while own still
        // holds its reference.
        CKvExtDTR w;
        EXPECT_FALSE(w.Init(own)) << "IPC_CRClose is missing";
        EXPECT_EQ(w.GetVersion(), 1074) << "the names found stay bound until the wrapper goes";
    }
    // Had the wrapper released libltdl twice, our own reference would be
    // gone and nothing could be looked up through it any more.
    EXPECT_NE(GetProcAddress(own, "IPC_SKInit"), nullptr);
    FreeLibrary(own);
}

TEST(Wrappers, SecondGenerationCallsAreBoundPerCall) {
    g_hInst = LoadLibrary(nullptr);
    ASSERT_NE(g_hInst, nullptr);
    {
        CKvExtDTR2 w;
        uint16_t condition = 77;
        EXPECT_EQ(w.Initialize(nullptr, 148, false), 1);
        EXPECT_EQ(w.Initialize(&condition, 148, true), 0) << "load only";
        EXPECT_EQ(standin_initialize_calls, 0);
        EXPECT_EQ(w.Initialize(&condition, 148, false), 0);
        EXPECT_EQ(standin_initialize_calls, 1);

        TWKQ_DOCLOTATION request{};
        TWKQ_GAMMASTRUCT gamma{};
        condition = 77;
        EXPECT_EQ(w.GetDocumentLocation(&condition, &request, nullptr), 1);
        EXPECT_EQ(condition, 77) << "a missing gamma leaves the condition untouched";
        EXPECT_EQ(standin_location_calls, 0);
        EXPECT_EQ(w.GetDocumentLocation(&condition, &request, &gamma), 0);
        EXPECT_EQ(standin_location_calls, 1);

        TWKQ_BLANKPAGE blank{};
        // The condition starts from 0, so the 2 below must come from this call.
        condition = 0;
        EXPECT_EQ(w.JudgeBlankPage(&condition, &blank), 1);
        EXPECT_EQ(condition, 2) << "a DTR_* name the library lacks";
        TWKQ_JUDGEIMAGETYPE type{};
        type.bResult = 1;
        EXPECT_EQ(w.JudgeImageType(&condition, &type), 1);
        EXPECT_EQ(type.bResult, 1) << "the flag is cleared only before a call that is made";
    }
    FreeLibrary(g_hInst);
    g_hInst = nullptr;
}

// A session's model name picks the model id that document location
// initialises the library with; a name the table lacks gives 0, which
// still reaches the library.
TEST(Wrappers, TheModelNameOfTheBlockSelectsTheModelId) {
    struct Case {
        const char *name;
        unsigned long id;
    } cases[] = {{"QL-310", 148}, {"QL-210", 149}, {"", 0}, {"QL-999", 0}, {"ql-310", 0}, {"QL-3100", 0}};
    for (const Case &c : cases) {
        kvdip::service session;
        ParameterBlock block{};
        // Eight pixels of 8 bits make 8 bytes a line, and 4 lines make the 32 bytes of page below.
        block.bytes_per_line = block.pixels_per_line = 8;
        block.lines = 4;
        block.bits_per_sample = 8;
        block.x_resolution = block.y_resolution = 100;
        std::strncpy(block.model_name, c.name, sizeof block.model_name - 1);
        void *body = &block;
        uint64_t size = sizeof block;
        ASSERT_EQ(session.process(MODE_LOCATE | OP_PARAMETERS, &body, &size), 0);
        std::vector<uint8_t> page(32, 200);
        body = page.data();
        size = page.size();
        const int before = standin_initialize_calls;
        // Several cases expect the id 0, so 0xFFFF tells a call made with 0 from no call at all.
        standin_last_model = 0xFFFF;
        ASSERT_EQ(session.process(MODE_LOCATE | OP_IMAGE, &body, &size), 0) << c.name;
        EXPECT_EQ(standin_initialize_calls, before + 1) << c.name;
        EXPECT_EQ(standin_last_model, c.id) << c.name;
    }
}

TEST(Wrappers, WithoutTheServiceHandleTheSecondGenerationCannotLoad) {
    g_hInst = nullptr;
    CKvExtDTR2 w;
    uint16_t condition = 0;
    // A missing handle gives condition 18, distinct from the 2 of a missing name.
    EXPECT_EQ(w.Initialize(&condition, 149, false), 1);
    EXPECT_EQ(condition, 18);
}

}  // namespace
