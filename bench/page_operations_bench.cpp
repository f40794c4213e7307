// page_operations_bench.cpp - the two page operations in process, on an A4
// page at 300 dpi, without the loopback connection:
//
//   BM_LocateAndDeskew/<colour>  mode 32: document location by libkvdtr2,
//                                then deskew by libkvdtr
//   BM_DeskewOnly/<colour>       mode 16: the service's estimate and rotation
//
// Compare with BM_PlainCopy (service_bench.cpp), the floor of any road.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "A4Page.h"
#include "PageOperations.h"

namespace {

template <bool Locate>
void run(benchmark::State &state) {
    const bool colour = state.range(0) != 0;
    const Page page = a4_page(colour);
    for (auto _ : state) {
        state.PauseTiming();
        uint64_t size = page.data.size();
        void *body = std::malloc(size);
        std::memcpy(body, page.data.data(), size);
        uint32_t bpl = page.stride, ppl = page.width, lines = page.height;
        state.ResumeTiming();
        if (Locate)
            locate_and_deskew_image(&body, &size, colour, &bpl, &ppl, &lines, 8, 300, 300, false, GammaType(0), 148);
        else
            deskew_image(&body, &size, colour, &bpl, &ppl, &lines, 8, 300, 300);
        benchmark::DoNotOptimize(body);
        state.PauseTiming();
        std::free(body);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.data.size()));
}

void BM_LocateAndDeskew(benchmark::State &state) { run<true>(state); }
void BM_DeskewOnly(benchmark::State &state) { run<false>(state); }

}  // namespace

BENCHMARK(BM_LocateAndDeskew)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskewOnly)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
