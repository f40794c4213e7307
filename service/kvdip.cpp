// kvdip.cpp - the image-processing service's process: bind a loopback port,
// tell the parent which one on standard output, and serve until killed.

#include <csignal>
#include <cstdio>
#include <exception>

#include <malloc.h>

#include "SocketServer.h"

int main() {
    // SIGHUP is how kvdip is stopped, by its client end and when its parent
    // dies. A hang-up ignored or blocked by whoever started it (a frontend
    // run under nohup) is inherited across exec, and kvdip would then
    // outlive its parent and leave the client end waiting for it forever.
    std::signal(SIGHUP, SIG_DFL);
    sigset_t hangup;
    sigemptyset(&hangup);
    sigaddset(&hangup, SIGHUP);
    sigprocmask(SIG_UNBLOCK, &hangup, nullptr);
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
