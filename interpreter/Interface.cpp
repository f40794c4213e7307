// Interface.cpp - the seven C functions a plug-in exports and the
// module-wide objects they create.
//
// Entry points: int_init, int_write, int_read, int_fini,
//               int_power_saving_mode, function_s_0, function_s_1
#include <new>

#include "CCommandInterpreter.h"
#include "CDeviceChannel.h"
#include "CInterpreterPort.h"
#include "Exports.h"
#include "port/windows.h"

#define KV_EXPORT extern "C" __attribute__((visibility("default")))

namespace kvci {

CInterpreterPort *g_Port = nullptr;
CCommandInterpreter *g_Interpreter = nullptr;
CDeviceChannel *g_Channel = nullptr;
void *g_ProcessHeap = nullptr;

}  // namespace kvci

using namespace kvci;

KV_EXPORT bool int_init(void *, DeviceCallback readCallback, DeviceCallback writeCallback) {
    g_ReadCallback = readCallback;
    g_WriteCallback = writeCallback;
    g_Port = new (std::nothrow) CInterpreterPort;
    g_Interpreter = new (std::nothrow) CCommandInterpreter;
    g_Channel = new (std::nothrow) CDeviceChannel;
    g_ProcessHeap = GetProcessHeap();
    return g_Port && g_Interpreter && g_Channel && g_ProcessHeap;
}

KV_EXPORT int int_write(uint8_t *buffer, uint32_t length) { return g_Port ? g_Port->Write(buffer, length) : 0; }

KV_EXPORT int int_read(uint8_t *buffer, uint32_t length) { return g_Port ? g_Port->Read(buffer, length) : 0; }

KV_EXPORT void int_fini() {
    // The destructor finishes an open page and closes the device, so the
    // channel must still exist while it runs.
    delete g_Interpreter;
    g_Interpreter = nullptr;
    delete g_Port;
    g_Port = nullptr;
    delete g_Channel;
    g_Channel = nullptr;
}

KV_EXPORT void int_power_saving_mode() {}

KV_EXPORT int function_s_0() { return 0; }

KV_EXPORT void function_s_1() {}
