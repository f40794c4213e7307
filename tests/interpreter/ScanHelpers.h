// ScanHelpers.h - scan set-up and page reading for the plug-in tests: the
// setting commands of one scan, the FS W block built field by field, a
// whole page through ESC G or FS G with every header kept, and the page
// expected from the simulated pattern.
#ifndef KV_TESTS_INTERPRETER_SCAN_HELPERS_H
#define KV_TESTS_INTERPRETER_SCAN_HELPERS_H

#include <cstdint>
#include <vector>

#include "KvciFrontend.h"
#include "SimScanner.h"

struct ScanSetup {
    uint16_t resolution = 300;
    uint16_t x = 0, y = 0, width = 200, height = 40;
    uint8_t colour = 0x00, format = 8, option = 1, lineCount = 16, gamma = 3, threshold = 0x80;
};

// ESC commands for one scan; returns false when one is refused.
inline bool Configure(KvciFrontend &fe, const ScanSetup &s) {
    auto le = [](uint16_t v) { return std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; };
    std::vector<uint8_t> res = le(s.resolution);
    res.insert(res.end(), res.begin(), res.end());
    std::vector<uint8_t> area;
    for (uint16_t v : {s.x, s.y, s.width, s.height}) {
        auto b = le(v);
        area.insert(area.end(), b.begin(), b.end());
    }
    return fe.setParam('C', {s.colour}) == 0x06 && fe.setParam('D', {s.format}) == 0x06 &&
           fe.setParam('R', res) == 0x06 && fe.setParam('A', area) == 0x06 &&
           fe.setParam('e', {s.option}) == 0x06 && fe.setParam('d', {s.lineCount}) == 0x06 &&
           fe.setParam('Z', {s.gamma}) == 0x06 && fe.setParam('t', {s.threshold}) == 0x06;
}

// The 64-byte block of FS W, each field at its offset; fields left unset
// are 0.
struct FsWBlock {
    uint32_t main = 0, sub = 0;                      // resolutions, bytes 0 and 4
    uint32_t x = 0, y = 0, width = 0, height = 0;  // the area, bytes 8 to 20
    uint8_t colour = 0;                              // 24
    uint8_t format = 0;                              // 25
    uint8_t option = 0;                              // 26
    uint8_t speed = 0;                               // 27
    uint8_t lineCount = 0;                           // 28, lines per block
    uint8_t gamma = 0;                               // 29
    uint8_t threshold = 0;                           // 33
    uint8_t filmType = 0;                            // 37
    uint8_t byte39 = 0, byte40 = 0;                  // 40: 0xFF scans exactly the length

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> b(64, 0);
        const uint32_t words[] = {main, sub, x, y, width, height};
        for (int i = 0; i < 6; ++i)
            for (int k = 0; k < 4; ++k) b[4 * i + k] = static_cast<uint8_t>(words[i] >> (8 * k));
        b[24] = colour;
        b[25] = format;
        b[26] = option;
        b[27] = speed;
        b[28] = lineCount;
        b[29] = gamma;
        b[33] = threshold;
        b[37] = filmType;
        b[39] = byte39;
        b[40] = byte40;
        return b;
    }
};

struct Page {
    std::vector<std::vector<uint8_t>> headers;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> statusBytes;  // FS G: one per block
    bool ok = true;
};

// One page through ESC G: header and block, chained by ACK, until the
// header's end bit. Stops at the first failed transfer.
inline Page ReadEscPage(KvciFrontend &fe, uint32_t lineBytes, bool lineByLine = false, int maxBlocks = 100000) {
    Page page;
    if (!fe.write({0x1B, 'G'})) {
        page.ok = false;
        return page;
    }
    for (int block = 0; block < maxBlocks; ++block) {
        std::vector<uint8_t> h;
        if (!fe.read(h, lineByLine ? 4 : 6)) {
            page.ok = false;
            return page;
        }
        page.headers.push_back(h);
        const uint32_t bytes = lineByLine ? static_cast<uint32_t>(h[2] | (h[3] << 8)) : lineBytes * h[4];
        std::vector<uint8_t> data;
        if (!fe.read(data, bytes)) {
            page.ok = false;
            return page;
        }
        page.bytes.insert(page.bytes.end(), data.begin(), data.end());
        if (h[1] & 0x20) break;
        fe.write({0x06});
    }
    return page;
}

// One page through FS G: the 14-byte header once, then blocks with their
// status byte, chained by ACK.
inline Page ReadFsPage(KvciFrontend &fe) {
    Page page;
    if (!fe.write({0x1C, 'G'})) {
        page.ok = false;
        return page;
    }
    std::vector<uint8_t> h;
    if (!fe.read(h, 14)) {
        page.ok = false;
        return page;
    }
    page.headers.push_back(h);
    const uint32_t blockBytes = h[2] | (h[3] << 8) | (h[4] << 16);
    const uint32_t left = h[6] | (h[7] << 8) | (h[8] << 16);
    const uint32_t lastBytes = h[10] | (h[11] << 8) | (h[12] << 16);
    for (uint32_t block = 0; block <= left; ++block) {
        std::vector<uint8_t> data;
        if (!fe.read(data, (block == left ? lastBytes : blockBytes) + 1)) {
            page.ok = false;
            return page;
        }
        page.statusBytes.push_back(data.back());
        page.bytes.insert(page.bytes.end(), data.begin(), data.end() - 1);
        if (block < left) fe.write({0x06});
    }
    return page;
}

// The delivered area of one side cut from the simulated pattern: `lines`
// lines from device line `first`, `lineBytes` bytes each.
inline std::vector<uint8_t> Pattern(int side, uint32_t first, uint32_t lines, uint32_t lineBytes) {
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(lines) * lineBytes);
    for (uint32_t l = 0; l < lines; ++l)
        for (uint32_t b = 0; b < lineBytes; ++b) out.push_back(SimScanner::Pixel(side, first + l, b));
    return out;
}

#endif
