// kvci_dispatch.cpp - fuzz target: the plug-in's kvci dispatcher fed any
// sequence of int_write and int_read transfers, against the simulated
// scanner with one duplex sheet in its feeder.
//
// Entry point: LLVMFuzzerTestOneInput.
//
// Input, one transfer after another: a byte whose low bit chooses the
// transfer (0 write, 1 read), then a 16-bit little-endian length; a write's
// bytes follow its length.
#include <cstdint>
#include <vector>

#include "PluginHarness.h"
#include "SimScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    UseInstantClock();
    SimScanner sim;
    sim.mailbox[0] = 1;  // stamped before: bring-up writes nothing
    sim.blockLines = 8;
    sim.sheets.push_back({24, 24});
    if (!int_init(nullptr, sim.readCallback(), sim.writeCallback())) return 0;
    std::vector<uint8_t> buffer;
    size_t at = 0;
    while (at < size) {
        const uint8_t kind = data[at++];
        if (size - at < 2) break;
        size_t n = data[at] | (size_t(data[at + 1]) << 8);
        at += 2;
        if ((kind & 1) == 0) {
            if (n > size - at) n = size - at;
            buffer.assign(data + at, data + at + n);
            at += n;
            int_write(buffer.data(), static_cast<uint32_t>(n));
        } else {
            buffer.assign(n, 0);
            int_read(buffer.data(), static_cast<uint32_t>(n));
        }
    }
    int_fini();
    return 0;
}
