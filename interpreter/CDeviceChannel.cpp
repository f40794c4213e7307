// CDeviceChannel.cpp - the callbacks behind the byte channel to the scanner.
// Entry points: CDeviceChannel::Write, CDeviceChannel::Read.
#include "CDeviceChannel.h"

namespace kvci {

DeviceCallback g_ReadCallback = nullptr;
DeviceCallback g_WriteCallback = nullptr;

CDeviceChannel::~CDeviceChannel() = default;

// int_init stores the callbacks unchecked; a missing one fails the transfer
// instead of jumping through a null pointer.
int CDeviceChannel::Write(uint8_t *buffer, uint32_t length) {
    return g_WriteCallback ? g_WriteCallback(buffer, length) : 0;
}

int CDeviceChannel::Read(uint8_t *buffer, uint32_t length) {
    return g_ReadCallback ? g_ReadCallback(buffer, length) : 0;
}

}  // namespace kvci
