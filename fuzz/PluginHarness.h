// PluginHarness.h - what the two plug-in fuzz targets share: the linked
// QL-310 plug-in as a kvci API, and a clock that never waits, so that a
// device that keeps answering busy costs no time.
//
// Entry points: LinkedPlugin, UseInstantClock.
#ifndef KV_FUZZ_PLUGIN_HARNESS_H
#define KV_FUZZ_PLUGIN_HARNESS_H

#include "Exports.h"
#include "KvciFrontend.h"
#include "port/windows.h"

inline KvciApi LinkedPlugin() {
    KvciApi api;
    api.init = &int_init;
    api.write = &int_write;
    api.read = &int_read;
    api.fini = &int_fini;
    return api;
}

inline void UseInstantClock() {
    static int64_t seconds = 1000000000;
    static const KvPortClock clock = {
        [](void *, DWORD) { ++seconds; },
        [](void *) { return static_cast<DWORD>(seconds * 1000); },
        [](void *) { return seconds; },
        nullptr,
    };
    kvport_set_clock(&clock);
}

#endif
