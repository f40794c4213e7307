// kvdip.cpp - the image-processing service's process: bind a loopback port,
// tell the parent which one on standard output, and serve until killed.

#include <cstdio>
#include <exception>

#include "SocketServer.h"

int main() {
    int status = 1;
    try {
        SocketServer server(0);
        try {
            if (std::printf("%d\n", static_cast<int>(server.port_)) < 0 || std::fflush(stdout) != 0) return 1;
            if (static_cast<int>(server.port_) > 0) {
                server.serve();
                status = 0;
            }
        } catch (...) {
            status = 1;
        }
    } catch (...) {
        return 1;
    }
    return status;
}
