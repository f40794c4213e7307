// KvciSeeds.cpp - kv-fuzz-seeds-kvci: the seeds of the two plug-in fuzz
// targets. kvci_dispatch gets a frontend session through the linked QL-310
// plug-in against the simulated scanner (bring-up, the settings of one
// duplex scan, both pages through ESC G or FS G), each transfer recorded in
// the target's input form; device_replies gets clean masks, one for each
// block composition and reading command.
//
//   kv-fuzz-seeds-kvci OUTDIR     writes OUTDIR/<target>/<seed>
//
// Entry point: main.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "PluginHarness.h"
#include "ScanHelpers.h"
#include "SeedFiles.h"
#include "SimScanner.h"

namespace seeds {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes g_transfers;

int recording_write(uint8_t *bytes, uint32_t n) {
    g_transfers.push_back(0);
    put(g_transfers, n, 2);
    g_transfers.insert(g_transfers.end(), bytes, bytes + n);
    return int_write(bytes, n);
}

int recording_read(uint8_t *bytes, uint32_t n) {
    g_transfers.push_back(1);
    put(g_transfers, n, 2);
    return int_read(bytes, n);
}

bool kvci_seeds() {
    UseInstantClock();
    KvciApi api = LinkedPlugin();
    api.write = &recording_write;
    api.read = &recording_read;
    bool ok = true;
    for (int fs = 0; fs < 2; ++fs) {
        SimScanner sim;
        sim.mailbox[0] = 1;
        sim.blockLines = 8;
        sim.sheets.push_back({24, 24});
        g_transfers.clear();
        KvciFrontend fe(api);
        if (!fe.init(sim.readCallback(), sim.writeCallback())) return false;
        fe.escQueryStatus();
        ScanSetup setup;
        setup.width = 64;
        setup.height = 16;
        setup.lineCount = 8;
        setup.option = 2;
        ok = Configure(fe, setup) && ok;
        for (int side = 0; side < 2; ++side) ok = (fs ? ReadFsPage(fe) : ReadEscPage(fe, 64)).ok && ok;
        fe.fini();
        ok = save("kvci_dispatch", fs ? "duplex-fs-g" : "duplex-esc-g", g_transfers) && ok;
    }
    return ok;
}

// --- device_replies: clean masks for each composition and command -------------

bool device_seeds() {
    bool ok = true;
    for (uint8_t selector = 0; selector < 8; ++selector) {
        Bytes b(1 + 64, 0);
        b[0] = selector;
        ok = save("device_replies", "clean-" + std::to_string(selector), b) && ok;
    }
    return ok;
}

}  // namespace
}  // namespace seeds

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv-fuzz-seeds-kvci OUTDIR\n");
        return 2;
    }
    seeds::g_out = argv[1];
    const bool ok = seeds::kvci_seeds() && seeds::device_seeds();
    if (!ok) std::fprintf(stderr, "kv-fuzz-seeds-kvci: a seed could not be made or written\n");
    return ok ? 0 : 1;
}
