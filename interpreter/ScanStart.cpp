// ScanStart.cpp - scan start: settings mailbox, paper-size matching, line
// layout, block split, transfer sizes and the device scan-parameter block.
//
// NOT BUILT YET: scanning. Every start is refused, so ESC G and FS G fail.
#include "CCommandInterpreter.h"

namespace kvci {

ScanParams g_ScanParams;
uint32_t g_DeviceScanBlock[45];

void CCommandInterpreter::BuildDeviceScanBlock(const ScanParams &) {}
int CCommandInterpreter::SendDeviceScanBlock() { return 0; }

}  // namespace kvci
