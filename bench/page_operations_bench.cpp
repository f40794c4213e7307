// page_operations_bench.cpp - the two page operations in process, on an A4
// page at 300 dpi, without the loopback connection:
//
//   BM_LocateAndDeskew/<colour>  mode 32: document location by libkvdtr2,
//                                then deskew by libkvdtr
//   BM_DeskewOnly/<colour>       mode 16: the service's estimate and rotation
//   BM_DeskewObject/<colour>     libkvdtr's deskew object alone (IPC_SKInit,
//                                DoDeskew, IPC_SKClose) cutting the 2-degree
//                                document out of the page, as mode 32 does
//   BM_DeskewDithered/<dpi>      mode 16 on a 1-bit A4 page of ordered
//                                dither (a 50 % checkerboard), the page that
//                                makes the stroke method try the most pairs
//
// Each reports copy_ms, a plain copy of the same page, and x_copy, its own
// time in such copies.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ImagingInterfaces.h"
#include "A4Page.h"
#include "PageKit.h"
#include "PageOperations.h"
#include "PlainCopy.h"

namespace {


template <bool Locate>
void run(benchmark::State &state) {
    const bool colour = state.range(0) != 0;
    const Page page = a4_page(colour);
    OwnTime own;
    for (auto _ : state) {
        state.PauseTiming();
        uint64_t size = page.data.size();
        void *body = std::malloc(size);
        std::memcpy(body, page.data.data(), size);
        uint32_t bpl = page.stride, ppl = page.width, lines = page.height;
        state.ResumeTiming();
        own.start();
        if (Locate)
            locate_and_deskew_image(&body, &size, colour, &bpl, &ppl, &lines, 8, 300, 300, false, GammaType(0), 148);
        else
            deskew_image(&body, &size, colour, &bpl, &ppl, &lines, 8, 300, 300);
        benchmark::DoNotOptimize(body);
        own.stop();
        state.PauseTiming();
        std::free(body);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.data.size()));
    report_beside_plain_copy(state, page.data.size(), own.seconds());
}

void BM_LocateAndDeskew(benchmark::State &state) { run<true>(state); }
void BM_DeskewOnly(benchmark::State &state) { run<false>(state); }

void BM_DeskewObject(benchmark::State &state) {
    const bool colour = state.range(0) != 0;
    const Page page = a4_page(colour);
    const long bpp = colour ? 3 : 1;
    // The document of a4_page: 210 x 297 mm turned by 2 degrees about the
    // page's centre, as document location reports it.
    const double angle = 2 * M_PI / 180;
    LOCATION_DATA loc{};
    loc.dAngle = angle;
    loc.lRectWidth = long(210 * 300 / 25.4);
    loc.lRectHeight = long(297 * 300 / 25.4);
    loc.lWidth = long(loc.lRectWidth * std::cos(angle) + loc.lRectHeight * std::sin(angle));
    loc.lHeight = long(loc.lRectHeight * std::cos(angle) + loc.lRectWidth * std::sin(angle));
    loc.lLeft = (long(page.width) - loc.lWidth) / 2;
    loc.lTop = (long(page.height) - loc.lHeight) / 2;
    loc.lOffsetX = long(loc.lRectHeight * std::sin(angle));
    const long out_bpl = (loc.lRectWidth * bpp + 3) & ~3L;
    std::vector<uint8_t> out(uint64_t(out_bpl) * uint64_t(loc.lRectHeight));
    OwnTime own;
    for (auto _ : state) {
        own.start();
        ISkew *skew = nullptr;
        IPC_SKInit(SK_DATA_BY_BITS, uint8_t(8 * bpp), &loc, &skew);
        tagIMAGE_SKEW_INFO in{const_cast<uint8_t *>(page.data.data()), long(page.width), long(page.height),
                              long(page.stride)};
        tagIMAGE_SKEW_INFO o{out.data(), loc.lRectWidth, loc.lRectHeight, out_bpl};
        skew->DoDeskew(&in, &o);
        IPC_SKClose(skew);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        own.stop();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
    report_beside_plain_copy(state, page.data.size(), own.seconds());
}

void BM_DeskewDithered(benchmark::State &state) {
    const auto dpi = uint32_t(state.range(0));
    const uint32_t width = uint32_t(210 * dpi / 25.4), height = uint32_t(297 * dpi / 25.4);
    const uint32_t bpl = (width + 7) / 8;
    std::vector<uint8_t> page(uint64_t(bpl) * height);
    for (uint32_t y = 0; y < height; ++y) std::memset(page.data() + uint64_t(y) * bpl, y % 2 ? 0xAA : 0x55, bpl);
    OwnTime own;
    for (auto _ : state) {
        state.PauseTiming();
        uint64_t size = page.size();
        void *body = std::malloc(size);
        std::memcpy(body, page.data(), size);
        uint32_t b = bpl, ppl = width, lines = height;
        state.ResumeTiming();
        own.start();
        deskew_image(&body, &size, 0, &b, &ppl, &lines, 1, dpi, dpi);
        benchmark::DoNotOptimize(body);
        own.stop();
        state.PauseTiming();
        std::free(body);
        state.ResumeTiming();
    }
    report_beside_plain_copy(state, page.size(), own.seconds());
}

}  // namespace

BENCHMARK(BM_LocateAndDeskew)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskewOnly)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskewObject)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskewDithered)->ArgName("dpi")->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
