// Ql210.cpp - what only the QL-210 plug-in has: word 42 of the device scan
// block follows the colour mode. Entry point: ModelScanWord42.
#include "CCommandInterpreter.h"

namespace kvci {

uint32_t ModelScanWord42(uint8_t colorMode, uint32_t previous) {
    switch (colorMode) {
    case 0x10: return 1;
    case 0x00:
    case 0x20: return 2;
    case 0x30: return 3;
    case 0x13: return 0;
    default: return previous;
    }
}

}  // namespace kvci
