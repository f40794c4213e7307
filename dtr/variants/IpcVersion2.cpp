// IpcVersion2.cpp - libkvdtr2's own version answer.
//
// Entry point: IPC_GetVersion.

#include "IpcExports.h"

extern "C" IPCError IPC_GetVersion() { return 1063; }
