// page_operations_bench.cpp - the two page operations in process, on an A4
// page at 300 dpi, without the loopback connection:
//
//   BM_LocateAndDeskew/<colour>  mode 32: document location by libkvdtr2,
//                                then deskew by libkvdtr
//   BM_DeskewOnly/<colour>       mode 16: the service's estimate and rotation
//   BM_DeskewDithered/<dpi>      mode 16 on a 1-bit A4 page of ordered
//                                dither (a 50 % checkerboard), the page that
//                                makes the stroke method try the most pairs
//
// Compare with BM_PlainCopy (service_bench.cpp), the floor of any road.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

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

void BM_DeskewDithered(benchmark::State &state) {
    const auto dpi = uint32_t(state.range(0));
    const uint32_t width = uint32_t(210 * dpi / 25.4), height = uint32_t(297 * dpi / 25.4);
    const uint32_t bpl = (width + 7) / 8;
    std::vector<uint8_t> page(uint64_t(bpl) * height);
    for (uint32_t y = 0; y < height; ++y) std::memset(page.data() + uint64_t(y) * bpl, y % 2 ? 0xAA : 0x55, bpl);
    for (auto _ : state) {
        state.PauseTiming();
        uint64_t size = page.size();
        void *body = std::malloc(size);
        std::memcpy(body, page.data(), size);
        uint32_t b = bpl, ppl = width, lines = height;
        state.ResumeTiming();
        deskew_image(&body, &size, 0, &b, &ppl, &lines, 1, dpi, dpi);
        benchmark::DoNotOptimize(body);
        state.PauseTiming();
        std::free(body);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_LocateAndDeskew)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskewOnly)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskewDithered)->ArgName("dpi")->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
