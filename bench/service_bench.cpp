// service_bench.cpp - one A4 page at 300 dpi through a running kvdip over
// loopback (client end), beside a plain copy of the same page as the floor.
//
//   BM_PlainCopy/<format>       memcpy of the page: the least any road costs
//   BM_ServiceRoundTrip/<mode>/<format>  start nothing, run one job per iteration
//   BM_RoundTripAdded/<mode>/<format>    what the round trip adds to the same
//                               operation in process, against one plain
//                               loopback transfer of the page: each iteration
//                               runs all three in turn, so that the three
//                               figures see the same load on the machine

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "A4Page.h"
#include "Loopback.h"
#include "PageOperations.h"
#include "PageKit.h"
#include "PlainCopy.h"
#include "RawClient.h"
#include "ServiceClient.h"

namespace {


void BM_PlainCopy(benchmark::State &state) {
    Page page = a4_page(state.range(0) != 0);
    std::vector<uint8_t> copy(page.data.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), page.data.data(), page.data.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.data.size()));
}

// The parameter block a QL-310 sends with the page.
ParameterBlock block_for(const Page &page, bool colour) {
    ParameterBlock block{};
    block.colour = colour ? 1 : 0;
    block.bytes_per_line = page.stride;
    block.pixels_per_line = page.width;
    block.lines = page.height;
    block.bits_per_sample = 8;
    block.x_resolution = block.y_resolution = 300;
    std::strcpy(block.model_name, "QL-310");
    return block;
}

void BM_ServiceRoundTrip(benchmark::State &state) {
    const int mode = int(state.range(0));
    const bool colour = state.range(1) != 0;
    Page page = a4_page(colour);
    RunningService service(true);
    if (!service.handle()) {
        state.SkipWithError("kvdip could not be started");
        return;
    }
    const ParameterBlock block = block_for(page, colour);
    OwnTime own;
    for (auto _ : state) {
        // The client's own copy of the page is not the road's: it is made
        // before the clock starts, as a frontend holds its page already.
        ImageGeometry geometry{};
        std::memcpy(&geometry, &block, sizeof geometry);
        void *image = std::malloc(page.data.size());
        std::memcpy(image, page.data.data(), page.data.size());
        own.start();
        run_job(service.handle(), mode, &block, &geometry, &image);
        benchmark::DoNotOptimize(image);
        own.stop();
        std::free(image);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.data.size()));
    report_beside_plain_copy(state, page.data.size(), own.seconds());
}

double median_of(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_RoundTripAdded(benchmark::State &state) {
    const int mode = int(state.range(0));
    const bool colour = state.range(1) != 0;
    const Page page = a4_page(colour);
    const uint64_t bytes = page.data.size();
    RunningService service(true);
    int sender = -1, receiver = -1;
    if (!service.handle() || !connected_pair(sender, receiver)) {
        state.SkipWithError("kvdip could not be started, or no loopback connection");
        return;
    }
    const ParameterBlock block = block_for(page, colour);
    std::vector<double> in_process, round_trip, transfer, added;
    bool failed = false;
    {
        PlainReceiver reader(receiver, bytes);
        for (auto _ : state) {
            // In process, as kvdip runs it (gamma key 0 and QL-310).
            uint64_t size = bytes;
            void *body = std::malloc(size);
            std::memcpy(body, page.data.data(), size);
            uint32_t bpl = page.stride, ppl = page.width, lines = page.height;
            auto t0 = std::chrono::steady_clock::now();
            if (mode == MODE_LOCATE)
                locate_and_deskew_image(&body, &size, block.colour, &bpl, &ppl, &lines, 8, 300, 300, false,
                                        GammaType(0), 148);
            else
                deskew_image(&body, &size, block.colour, &bpl, &ppl, &lines, 8, 300, 300);
            benchmark::DoNotOptimize(body);
            in_process.push_back(ms_since(t0));
            std::free(body);

            // The same page through kvdip.
            ImageGeometry geometry{};
            std::memcpy(&geometry, &block, sizeof geometry);
            void *image = std::malloc(bytes);
            std::memcpy(image, page.data.data(), bytes);
            t0 = std::chrono::steady_clock::now();
            run_job(service.handle(), mode, &block, &geometry, &image);
            benchmark::DoNotOptimize(image);
            round_trip.push_back(ms_since(t0));
            std::free(image);

            t0 = std::chrono::steady_clock::now();
            if (!plain_transfer(sender, page.data.data(), bytes)) {
                failed = true;
                break;
            }
            transfer.push_back(ms_since(t0));
            added.push_back(round_trip.back() - in_process.back());
        }
        end_transfers(sender);
        failed = failed || reader.failed();
    }
    ::close(sender);
    ::close(receiver);
    if (failed) {
        state.SkipWithError("a plain transfer failed");
        return;
    }
    const double transfer_ms = median_of(transfer), added_ms = median_of(added);
    state.counters["in_process_ms"] = median_of(in_process);
    state.counters["round_trip_ms"] = median_of(round_trip);
    state.counters["transfer_ms"] = transfer_ms;
    state.counters["added_ms"] = added_ms;
    state.counters["added_x_transfer"] = transfer_ms > 0 ? added_ms / transfer_ms : 0.0;
}

}  // namespace

BENCHMARK(BM_PlainCopy)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServiceRoundTrip)
    ->ArgNames({"mode", "colour"})
    ->Args({32, 0})
    ->Args({32, 1})
    ->Args({16, 0})
    ->Args({16, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTripAdded)
    ->ArgNames({"mode", "colour"})
    ->Args({32, 0})
    ->Args({32, 1})
    ->Args({16, 0})
    ->Args({16, 1})
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
