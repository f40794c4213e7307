// kvdip.cpp - the image-processing service's process: bind a loopback port,
// tell the parent which one on standard output, and serve until killed.

#include <cstdio>
#include <exception>

#include <malloc.h>

#include "SocketServer.h"

int main() {
    // Pages come in batches, and each needs the same few page-sized blocks.
    // Kept by the allocator from one page to the next instead of going back
    // to the kernel after each, they are not faulted in and cleared again
    // for the next page; where the machine is a guest whose freed memory the
    // host takes back, that costs more than much of the work on the page.
    // The server hands the kept memory back once no request has come for a
    // while.
    ::mallopt(M_MMAP_THRESHOLD, 256 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 512 << 20);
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
