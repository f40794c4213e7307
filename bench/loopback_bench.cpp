// loopback_bench.cpp - the floor of a round trip through kvdip: the page's
// bytes sent once over a TCP connection on 127.0.0.1 with the service's own
// framing routines, read on the other end by a second thread into a buffer
// that is kept from one page to the next. A round trip moves the page there
// and the result back, so it costs at least about twice this.
//
//   BM_LoopbackTransfer/<colour>  one A4 page at 300 dpi (grey or colour)

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "A4Page.h"
#include "Framing.h"
#include "PlainCopy.h"

namespace {

// A connected pair of loopback TCP sockets, set up as kvdip and its client
// end set theirs (no delay on either end).
bool connected_pair(int &sender, int &receiver) {
    int listening = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listening < 0 || ::bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::getsockname(listening, reinterpret_cast<sockaddr *>(&address), &length) != 0 || ::listen(listening, 1) != 0)
        return false;
    sender = ::socket(AF_INET, SOCK_STREAM, 0);
    if (sender < 0 || ::connect(sender, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) return false;
    receiver = ::accept(listening, nullptr, nullptr);
    ::close(listening);
    int on = 1;
    ::setsockopt(sender, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(receiver, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return receiver >= 0;
}

void BM_LoopbackTransfer(benchmark::State &state) {
    // The page of BM_ServiceRoundTrip and the in-process benchmarks.
    const std::vector<uint8_t> page = a4_page(state.range(0) != 0).data;
    const uint64_t bytes = page.size();
    std::vector<uint8_t> landing(bytes);
    int sender = -1, receiver = -1;
    if (!connected_pair(sender, receiver)) {
        state.SkipWithError("no loopback connection");
        return;
    }
    std::atomic<bool> failed{false};
    std::thread reader([&] {
        for (;;) {
            uint64_t size = 0;
            if (read_all(receiver, &size, sizeof size) < 0 || size == 0) return;
            if (read_all(receiver, landing.data(), size) < 0) {
                failed = true;
                return;
            }
            const char done = 1;
            if (write_all(receiver, &done, 1) != 1) return;
        }
    });
    OwnTime own;
    for (auto _ : state) {
        own.start();
        char done = 0;
        if (write_all(sender, &bytes, sizeof bytes) != int64_t(sizeof bytes) ||
            write_all(sender, page.data(), bytes) != int64_t(bytes) || read_all(sender, &done, 1) != 1) {
            state.SkipWithError("transfer failed");
            break;
        }
        own.stop();
    }
    const uint64_t end = 0;
    write_all(sender, &end, sizeof end);
    reader.join();
    ::close(sender);
    ::close(receiver);
    if (failed) state.SkipWithError("the receiver failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    report_beside_plain_copy(state, bytes, own.seconds());
}

}  // namespace

BENCHMARK(BM_LoopbackTransfer)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
