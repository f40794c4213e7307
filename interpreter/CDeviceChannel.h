// CDeviceChannel.h - the byte channel to the scanner: the two callbacks that
// the frontend handed to int_init. Entry points: CDeviceChannel::Write, Read.
#ifndef KV_INTERPRETER_CDEVICECHANNEL_H
#define KV_INTERPRETER_CDEVICECHANNEL_H

#include <cstdint>

namespace kvci {

typedef int (*DeviceCallback)(uint8_t *buffer, uint32_t length);

extern DeviceCallback g_ReadCallback;   // device to host
extern DeviceCallback g_WriteCallback;  // host to device

class CDeviceChannel {
public:
    virtual ~CDeviceChannel();
    int Write(uint8_t *buffer, uint32_t length);
    int Read(uint8_t *buffer, uint32_t length);
};

}  // namespace kvci

#endif
