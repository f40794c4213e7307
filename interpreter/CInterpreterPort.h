// CInterpreterPort.h - the front object through which int_write and int_read
// reach the dispatcher. Entry points: CInterpreterPort::Write, Read.
#ifndef KV_INTERPRETER_CINTERPRETERPORT_H
#define KV_INTERPRETER_CINTERPRETERPORT_H

#include <cstdint>

namespace kvci {

class CCommandInterpreter;
class CDeviceChannel;

class CInterpreterPort {
public:
    int Write(uint8_t *buffer, uint32_t length);
    int Read(uint8_t *buffer, uint32_t length);
};

extern CInterpreterPort *g_Port;
extern CCommandInterpreter *g_Interpreter;
extern CDeviceChannel *g_Channel;
extern void *g_ProcessHeap;

}  // namespace kvci

#endif
