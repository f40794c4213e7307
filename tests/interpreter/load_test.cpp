// Both plug-ins loaded into one process through dlopen: each talks to its
// own simulated scanner and keeps its own state.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

#include "KvciFrontend.h"
#include "SimScanner.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The member order matters: fe is built from api, so api must be declared before it. The
// destructor body unloads the plug-in before fe and sim are destroyed, so a test calls fe.fini()
// while the object is still alive.
struct Loaded {
    KvciApi api;
    SimScanner sim;
    KvciFrontend fe;
    explicit Loaded(const char *path) : api(KvciApi::Load(path)), fe(api) { sim.mailbox[0] = 1; }
    ~Loaded() { api.Unload(); }
};

TEST(PluginLoad, BothPluginsLoadSideBySideWithoutSharingState) {
    Loaded a(KV_PLUGIN_210), b(KV_PLUGIN_310);
    ASSERT_NE(a.api.init, nullptr) << KV_PLUGIN_210;
    ASSERT_NE(b.api.init, nullptr) << KV_PLUGIN_310;
    // Two different entry points show that two separate images are loaded. With one shared image
    // the state checks below would prove nothing.
    ASSERT_NE(a.api.init, b.api.init);
    a.sim.firmwareVersion = 210;
    b.sim.firmwareVersion = 310;
    a.sim.setModelName("QL-210");
    ASSERT_TRUE(a.fe.init(a.sim.readCallback(), a.sim.writeCallback()));
    ASSERT_TRUE(b.fe.init(b.sim.readCallback(), b.sim.writeCallback()));

    // A resolution set in one plug-in does not reach the other.
    const Bytes r300 = {0x2C, 1, 0x2C, 1};
    const Bytes area = {0, 0, 0, 0, 0x10, 0, 0x10, 0};
    EXPECT_EQ(a.fe.setParam('R', r300), 0x06);
    EXPECT_EQ(a.fe.setParam('A', area), 0x06);
    // The same bytes that a took with 0x06 get 0x15 here, because b has no resolution yet and an
    // area needs one first. A resolution leaking over from a would turn this into 0x06.
    EXPECT_EQ(b.fe.setParam('A', area), 0x15);

    // The 28 bytes are 8 of vendor, 16 of model and 4 of version, so the model starts at 8 and the
    // version at 24. Firmware number 210 is shown as 2.10.
    auto va = a.fe.escQuery('?', 28), vb = b.fe.escQuery('?', 28);
    EXPECT_EQ(std::string(va.begin() + 8, va.begin() + 14), "QL-210");
    EXPECT_EQ(std::string(va.begin() + 24, va.end()), "2.10");
    EXPECT_EQ(std::string(vb.begin() + 8, vb.begin() + 14), "QL-310");
    EXPECT_EQ(std::string(vb.begin() + 24, vb.end()), "3.10");
    // Each device was brought up once, by its own plug-in.
    EXPECT_EQ(a.sim.packets(20, 45).size(), 1u);
    EXPECT_EQ(b.sim.packets(20, 45).size(), 1u);

    a.fe.fini();
    EXPECT_EQ(a.sim.packets(20, 46).size(), 1u);
    // A zero count here shows that a's close went through a's own callbacks and not through those
    // registered last.
    EXPECT_EQ(b.sim.packets(20, 46).size(), 0u);
    // The other plug-in still works after the first one finished.
    b.fe.write({0x0C});
    EXPECT_EQ(b.fe.read(1)[0], 0x06);
    b.fe.fini();
    EXPECT_TRUE(a.fe.problems.empty()) << ::testing::PrintToString(a.fe.problems);
    EXPECT_TRUE(b.fe.problems.empty()) << ::testing::PrintToString(b.fe.problems);
    EXPECT_TRUE(a.sim.errors.empty() && b.sim.errors.empty());
}

TEST(PluginLoad, StubExportsAnswerAsDocumented) {
    for (const char *path : {KV_PLUGIN_210, KV_PLUGIN_310}) {
        void *h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(h, nullptr) << path;
        auto s0 = reinterpret_cast<int (*)()>(dlsym(h, "function_s_0"));
        auto s1 = reinterpret_cast<void (*)()>(dlsym(h, "function_s_1"));
        auto psm = reinterpret_cast<void (*)()>(dlsym(h, "int_power_saving_mode"));
        // All three pointers are checked before the first call, since calling a missing export
        // would crash the test run instead of failing it.
        ASSERT_TRUE(s0 && s1 && psm);
        EXPECT_EQ(s0(), 0);
        s1();
        psm();
        // Internal names stay inside the plug-in.
        EXPECT_EQ(dlsym(h, "VirtualAlloc"), nullptr);
        // Symbol lookup is case-sensitive, so the C library's own sleep does not satisfy this
        // name.
        EXPECT_EQ(dlsym(h, "Sleep"), nullptr);
        dlclose(h);
    }
}

}  // namespace

namespace {

// Word 42 of the scan-parameter block is the plug-ins' one difference.
TEST(PluginLoad, ScanBlockWord42OfEachModel) {
    struct Case {
        uint8_t colour;
        // The first model's value changes with the colour byte, for example 1 for 0x10 and 0 for
        // 0x13, while the second model gives 3 in each row.
        uint32_t ql210, ql310;
    } cases[] = {{0x00, 2, 3}, {0x10, 1, 3}, {0x20, 2, 3}, {0x30, 3, 3}, {0x13, 0, 3}};
    for (const char *path : {KV_PLUGIN_210, KV_PLUGIN_310}) {
        // The expected column is chosen by the plug-in's path, so the 210 build must keep ql-210
        // in its path or it is compared with the wrong column.
        const bool is210 = std::string(path).find("ql-210") != std::string::npos;
        for (const Case &c : cases) {
            Loaded plugin(path);
            ASSERT_NE(plugin.api.init, nullptr);
            // A sheet must be waiting, because a start without paper fails.
            plugin.sim.sheets.push_back({4, 0});
            ASSERT_TRUE(plugin.fe.init(plugin.sim.readCallback(), plugin.sim.writeCallback()));
            EXPECT_EQ(plugin.fe.setParam('C', {c.colour}), 0x06);
            EXPECT_EQ(plugin.fe.setParam('D', {8}), 0x06);
            // The resolution has to come before the area, which is refused without it. 0x2C, 1 is
            // 300, low byte first.
            EXPECT_EQ(plugin.fe.setParam('R', {0x2C, 1, 0x2C, 1}), 0x06);
            EXPECT_EQ(plugin.fe.setParam('A', {0, 0, 0, 0, 16, 0, 4, 0}), 0x06);
            EXPECT_EQ(plugin.fe.setParam('e', {1}), 0x06);
            // The parameter block goes out during the start itself, so word 42 can be checked
            // without reading any of the page.
            plugin.fe.write({0x1B, 'G'});
            EXPECT_EQ(plugin.sim.scanBlockWord(42), is210 ? c.ql210 : c.ql310) << path << " colour " << int(c.colour);
            plugin.fe.fini();
            EXPECT_TRUE(plugin.fe.problems.empty()) << ::testing::PrintToString(plugin.fe.problems);
        }
    }
}

}  // namespace
