// Ql310.cpp - what only the QL-310 plug-in has: word 42 of the device scan
// block is 3 in every colour mode. Entry point: ModelScanWord42.
#include "CCommandInterpreter.h"

namespace kvci {

uint32_t ModelScanWord42(uint8_t, uint32_t) { return 3; }

}  // namespace kvci
