// PageDelivery.cpp - page buffers and the ESC G / FS G image exchanges.
//
// NOT BUILT YET: page delivery. The image exchanges fail and nothing is
// allocated.
#include "CCommandInterpreter.h"

namespace kvci {

PageBuffers g_PageBuffers;

int CCommandInterpreter::DoGetImage(uint8_t *, uint32_t, int) { return 0; }
int CCommandInterpreter::DoGetImageEx(uint8_t *, uint32_t, int) { return 0; }
int CCommandInterpreter::EndPage(bool) { return 1; }
void CCommandInterpreter::FreeBuffers() {}
uint32_t CCommandInterpreter::ImageBlockBytes() const { return 0; }

}  // namespace kvci
