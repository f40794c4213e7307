// service_bench.cpp - one A4 page at 300 dpi through a running kvdip over
// loopback (client end), beside a plain copy of the same page as the floor.
//
//   BM_PlainCopy/<format>       memcpy of the page: the least any road costs
//   BM_ServiceRoundTrip/<mode>/<format>  start nothing, run one job per iteration

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "A4Page.h"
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

void BM_ServiceRoundTrip(benchmark::State &state) {
    const int mode = int(state.range(0));
    const bool colour = state.range(1) != 0;
    Page page = a4_page(colour);
    RunningService service(true);
    if (!service.handle()) {
        state.SkipWithError("kvdip could not be started");
        return;
    }
    ParameterBlock block{};
    block.colour = colour ? 1 : 0;
    block.bytes_per_line = page.stride;
    block.pixels_per_line = page.width;
    block.lines = page.height;
    block.bits_per_sample = 8;
    block.x_resolution = block.y_resolution = 300;
    std::strcpy(block.model_name, "QL-310");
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

}  // namespace

BENCHMARK(BM_PlainCopy)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServiceRoundTrip)
    ->ArgNames({"mode", "colour"})
    ->Args({32, 0})
    ->Args({32, 1})
    ->Args({16, 0})
    ->Args({16, 1})
    ->Unit(benchmark::kMillisecond);


