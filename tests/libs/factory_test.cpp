// The module factory: which generation serves a model id, the hardware-data
// path it computes (observed through the loader seam, nothing is read from
// the system's data directory), and the managers it makes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DTR1.h"
#include "DTR2.h"
#include "DTRMgrCtrl.h"

namespace {

std::vector<std::string> g_Paths;

bool RecordPath(unsigned long, const char *path) {
    g_Paths.emplace_back(path);
    return false;
}

struct GenerationCase {
    unsigned long model;
    long dtrKind;
    const char *file;  // nullptr: no hardware data
};

// Sets or clears the hardware-data directory variable for one scope.
class DirectoryVariable {
public:
    explicit DirectoryVariable(const char *value) {
        if (const char *old = std::getenv(kHrdDirectoryVariable)) saved_ = old, had_ = true;
        if (value) setenv(kHrdDirectoryVariable, value, 1);
        else unsetenv(kHrdDirectoryVariable);
    }
    ~DirectoryVariable() {
        if (had_) setenv(kHrdDirectoryVariable, saved_.c_str(), 1);
        else unsetenv(kHrdDirectoryVariable);
    }

private:
    std::string saved_;
    bool had_ = false;
};

TEST(Factory, GenerationAndHardwareDataPath) {
    CDTRData::s_pfnLoadHrd = RecordPath;
    const DirectoryVariable fixedDirectory(nullptr);
    const GenerationCase cases[] = {
        {13, 1, nullptr},         {126, 1, nullptr},        {0, 1, nullptr},          {3, 1, nullptr},
        {149, 2, "KV0095.dti"},   {148, 2, "KV0094.dti"},   {69, 2, "KV0045.dti"},    {0x1ab, 2, "KV001ab.dti"},
        {127, 2, "KV007f.dti"},
    };
    for (const GenerationCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model);
        g_Paths.clear();
        CDTRMgrCtrl factory;
        EXPECT_EQ(factory.LoadData(c.model, 0), 0);
        EXPECT_EQ(factory.m_lDtrKind, c.dtrKind);
        EXPECT_EQ(factory.m_lSkewKind, 1);
        EXPECT_EQ(factory.m_lCRKind, 1);
        EXPECT_EQ(factory.m_lPDocKind, 2);
        if (!c.file) {
            EXPECT_EQ(factory.m_lHrdFlag, 0);
            EXPECT_TRUE(g_Paths.empty());
            continue;
        }
        EXPECT_EQ(factory.m_lHrdFlag, 1);
        ASSERT_EQ(g_Paths.size(), 1u);
        // The running program's name has no backslash, so all of it is
        // replaced by the data directory.
        EXPECT_EQ(g_Paths[0], std::string("/usr/share/ravik/") + c.file);

        CDTRMgr *dtr = nullptr;
        ASSERT_EQ(factory.CreateDtrMgr(&dtr), 0);
        EXPECT_EQ(dynamic_cast<CDTR1 *>(dtr) != nullptr, c.dtrKind == 1);
        EXPECT_EQ(dynamic_cast<CDTR2 *>(dtr) != nullptr, c.dtrKind == 2);
        delete dtr;
    }
}

TEST(Factory, ATestRunNamesItsOwnDataDirectory) {
    CDTRData::s_pfnLoadHrd = RecordPath;
    const std::string longName = "/" + std::string(kHrdPathCapacity, 'd');
    const struct {
        const char *directory;
        const char *path;  // nullptr: no path, nothing loaded
    } cases[] = {
        {"/tmp/own-data", "/tmp/own-data/KV0095.dti"},
        {"", "/usr/share/ravik/KV0095.dti"},  // an empty name names nothing
        {longName.c_str(), nullptr},          // longer than the path buffer
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.directory);
        const DirectoryVariable variable(c.directory);
        g_Paths.clear();
        CDTRMgrCtrl factory;
        EXPECT_EQ(factory.LoadData(149, 0), 0);
        if (!c.path) {
            EXPECT_TRUE(g_Paths.empty());
            continue;
        }
        ASSERT_EQ(g_Paths.size(), 1u);
        EXPECT_EQ(g_Paths[0], c.path);
    }
}

TEST(Factory, FirstGenerationModelsPickTheFirstManager) {
    CDTRMgrCtrl factory;
    CDTRData::s_pfnLoadHrd = RecordPath;
    for (unsigned long model : {13ul, 126ul, 0ul}) {
        factory.LoadData(model, 0);
        CDTRMgr *dtr = nullptr;
        ASSERT_EQ(factory.CreateDtrMgr(&dtr), 0);
        EXPECT_NE(dynamic_cast<CDTR1 *>(dtr), nullptr) << model;
        delete dtr;
    }
    EXPECT_FALSE(CDTRData::IsDtr1Model(148));
    EXPECT_FALSE(CDTRData::IsDtr1Model(1));
    EXPECT_TRUE(CDTRData::IsDtr1Model(121));
}

TEST(Factory, NullOutPointersAreRefused) {
    CDTRMgrCtrl factory;
    factory.LoadData(149, 0);
    EXPECT_EQ(factory.CreateDtrMgr(nullptr), 1);
    EXPECT_EQ(factory.CreateSkewMgr(nullptr), 1);
    EXPECT_EQ(factory.CreateAllModule(149, 0, nullptr, nullptr, nullptr, nullptr), 1);
}

}  // namespace
