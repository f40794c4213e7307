// device_replies.cpp - fuzz target: the device side of the plug-in. A
// frontend brings the device up, sets one scan and reads a duplex sheet,
// while every byte the simulated scanner answers (replies, block headers,
// image lines) is combined with the input's bytes.
//
// Entry point: LLVMFuzzerTestOneInput.
//
// Input: one byte choosing the block composition (low two bits) and the
// reading command (bit 2: FS G instead of ESC G), then a mask XORed into
// the device's replies byte by byte; where the mask ends the device answers
// as it is. An all-zero mask is a clean scan.
#include <cstdint>
#include <vector>

#include "PluginHarness.h"
#include "ScanHelpers.h"
#include "SimScanner.h"

namespace {

SimScanner *g_device = nullptr;
const uint8_t *g_mask = nullptr;
size_t g_maskLeft = 0;

int ReadFromDevice(uint8_t *buffer, uint32_t length) {
    const int got = g_device->onRead(buffer, length);
    for (int i = 0; i < got && g_maskLeft > 0; ++i, --g_maskLeft) buffer[i] ^= *g_mask++;
    return got;
}

int WriteToDevice(uint8_t *buffer, uint32_t length) { return g_device->onWrite(buffer, length); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    UseInstantClock();
    SimScanner sim;
    sim.mailbox[0] = 1;
    sim.blockLines = 8;
    sim.composition = static_cast<SimScanner::Composition>(data[0] & 3);
    sim.sheets.push_back({20, 20});
    g_device = &sim;
    g_mask = data + 1;
    g_maskLeft = size - 1;

    KvciFrontend fe(LinkedPlugin());
    if (fe.init(&ReadFromDevice, &WriteToDevice)) {
        fe.escQueryStatus();
        ScanSetup setup;
        setup.width = 64;
        setup.height = 16;
        setup.lineCount = 8;
        setup.option = 1;
        if (Configure(fe, setup)) {
            for (int side = 0; side < 2; ++side) {
                Page page = (data[0] & 4) ? ReadFsPage(fe) : ReadEscPage(fe, 64, false, 64);
                if (!page.ok) break;
            }
        }
        fe.fini();
    }
    g_device = nullptr;
    return 0;
}
