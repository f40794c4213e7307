// PluginFixture.h - the fixture of the linked-in plug-in tests: a simulated
// scanner behind the callbacks, an instant clock that records every sleep,
// and the test frontend over the linked plug-in.
#ifndef KV_TESTS_INTERPRETER_PLUGIN_FIXTURE_H
#define KV_TESTS_INTERPRETER_PLUGIN_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "CCommandInterpreter.h"
#include "CInterpreterPort.h"
#include "Exports.h"
#include "KvciFrontend.h"
#include "SimScanner.h"
#include "port/windows.h"

struct InstantClock {
    std::vector<DWORD> sleeps;
    int64_t seconds = 1000000000;
    DWORD total() const { return std::accumulate(sleeps.begin(), sleeps.end(), DWORD{0}); }
};

inline KvciApi LinkedApi() {
    KvciApi api;
    api.init = &int_init;
    api.write = &int_write;
    api.read = &int_read;
    api.fini = &int_fini;
    return api;
}

// A simulated device that was stamped before: bring-up then writes nothing.
struct StampedDevice : SimScanner {
    StampedDevice() { mailbox[0] = 1; }
};

class PluginTest : public ::testing::Test {
protected:
    SimScanner sim;
    InstantClock clock;
    KvciFrontend fe{LinkedApi()};
    bool initialised = false;

    void SetUp() override {
        KvPortClock c{};
        c.sleep = [](void *ctx, DWORD ms) { static_cast<InstantClock *>(ctx)->sleeps.push_back(ms); };
        c.seconds = [](void *ctx) { return static_cast<InstantClock *>(ctx)->seconds; };
        c.context = &clock;
        kvport_set_clock(&c);
        // A device that was stamped before: bring-up then writes nothing.
        sim.mailbox[0] = 1;
    }
    void TearDown() override {
        if (initialised) fe.fini();
        kvport_set_clock(nullptr);
    }
    // Initialises the plug-in against a device of the test's own.
    void Attach(SimScanner &device) { ASSERT_TRUE(fe.init(device.readCallback(), device.writeCallback())); }
    void Init() {
        ASSERT_TRUE(fe.init(sim.readCallback(), sim.writeCallback()));
        initialised = true;
    }
    // Init, then a first transfer (ESC F) that brings the device up; the
    // transcript starts empty afterwards.
    void BringUp() {
        Init();
        fe.escQueryStatus();
        sim.transcript.clear();
        sim.readSizes.clear();
        clock.sleeps.clear();
    }
    kvci::CCommandInterpreter &ci() { return *kvci::g_Interpreter; }
    void ExpectClean() {
        EXPECT_TRUE(fe.problems.empty()) << ::testing::PrintToString(fe.problems);
        EXPECT_TRUE(sim.errors.empty()) << ::testing::PrintToString(sim.errors);
    }
};

#endif
