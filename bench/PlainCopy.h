// PlainCopy.h - the yardstick every page benchmark reports beside its own
// figure: the time of one plain memcpy of the same page into a buffer that
// has been written before (no page faults), the least any road through the
// page costs.
//
// Entry points: OwnTime, report_beside_plain_copy.
#ifndef KV_BENCH_PLAIN_COPY_H
#define KV_BENCH_PLAIN_COPY_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

// Wall time of the part of each iteration that is measured, summed.
class OwnTime {
public:
    void start() { t0_ = std::chrono::steady_clock::now(); }
    void stop() { seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count(); }
    double seconds() const { return seconds_; }

private:
    std::chrono::steady_clock::time_point t0_{};
    double seconds_ = 0;
};

// Sets the counters copy_ms (the median of a few plain copies of `bytes`
// bytes), own_ms (the benchmark's own mean wall time per iteration: what
// the loop measured, without the set-up that the Time column includes) and
// x_copy (own_ms in plain copies). Call after the timing loop with the wall
// seconds measured.
inline void report_beside_plain_copy(benchmark::State &state, uint64_t bytes, double loop_seconds) {
    std::vector<uint8_t> from(bytes, 0x5A), to(bytes, 0);
    std::vector<double> ms;
    for (int i = 0; i < 9; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::nth_element(ms.begin(), ms.begin() + 4, ms.end());
    const double copy_ms = ms[4];
    const double own_ms = state.iterations() ? loop_seconds * 1000.0 / double(state.iterations()) : 0.0;
    state.counters["copy_ms"] = copy_ms;
    state.counters["own_ms"] = own_ms;
    state.counters["x_copy"] = copy_ms > 0 ? own_ms / copy_ms : 0.0;
}

#endif
