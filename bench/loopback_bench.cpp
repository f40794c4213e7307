// loopback_bench.cpp - the floor of a round trip through kvdip: the page's
// bytes sent once over a TCP connection on 127.0.0.1 with the service's own
// framing routines, read on the other end by a second thread into a buffer
// that is kept from one page to the next. A round trip moves the page there
// and the result back, so it costs at least about twice this.
//
//   BM_LoopbackTransfer/<colour>  one A4 page at 300 dpi (grey or colour)

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "A4Page.h"
#include "Loopback.h"
#include "PlainCopy.h"

namespace {

void BM_LoopbackTransfer(benchmark::State &state) {
    // The page of BM_ServiceRoundTrip and the in-process benchmarks.
    const std::vector<uint8_t> page = a4_page(state.range(0) != 0).data;
    const uint64_t bytes = page.size();
    int sender = -1, receiver = -1;
    if (!connected_pair(sender, receiver)) {
        state.SkipWithError("no loopback connection");
        return;
    }
    bool failed = false;
    {
        PlainReceiver reader(receiver, bytes);
        OwnTime own;
        for (auto _ : state) {
            own.start();
            if (!plain_transfer(sender, page.data(), bytes)) {
                state.SkipWithError("transfer failed");
                break;
            }
            own.stop();
        }
        end_transfers(sender);
        failed = reader.failed();
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
        report_beside_plain_copy(state, bytes, own.seconds());
    }
    ::close(sender);
    ::close(receiver);
    if (failed) state.SkipWithError("the receiver failed");
}

}  // namespace

BENCHMARK(BM_LoopbackTransfer)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
