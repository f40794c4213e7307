// CInterpreterPort.cpp - both transfer directions reach the same dispatcher;
// the phase, not the call, says what the buffer means.
// Entry points: CInterpreterPort::Write, CInterpreterPort::Read.
#include "CInterpreterPort.h"

#include "CCommandInterpreter.h"

namespace kvci {

int CInterpreterPort::Write(uint8_t *buffer, uint32_t length) {
    return g_Interpreter ? g_Interpreter->Dispatch(buffer, length) : 0;
}

int CInterpreterPort::Read(uint8_t *buffer, uint32_t length) {
    return g_Interpreter ? g_Interpreter->Dispatch(buffer, length) : 0;
}

}  // namespace kvci
