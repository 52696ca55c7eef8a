// Frames while the network misbehaves: the real game (boot scene, login, play) on the real HTTP
// client against a loopback server that refuses, resets, trickles, answers garbage, asks to wait
// (429), expires the session or never answers (tests/support/netfault). Each fault lasts 4 s at the
// start and 60 s of play, in game time; frames run back to back and only a frame's own work is
// timed, not the wait for the network between frames.
//
// Counters: frames_over_16.7ms (frames whose work took longer than a frame at 60 per second),
// worst_frame_ms, frames, and requests (made while the fault lasted). BM_FramesDuringNetworkFaults
// runs every fault in turn and reports their sum and the worst frame of all.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "tests/support/netfault/FaultRun.h"

namespace {

netfault::FaultRunDesc Desc(netfault::Fault fault) {
    netfault::FaultRunDesc desc;
    desc.fault = fault;
    desc.bootFaultSeconds = 4;
    desc.warmSeconds = 20;
    desc.faultSeconds = 60;
    return desc;
}

void Quiet() {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
}

void Report(benchmark::State& state, long long frames, int over, double worst, int requests) {
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["frames_over_16.7ms"] = over;
    state.counters["worst_frame_ms"] = worst;
    state.counters["requests"] = requests;
}

void BM_FrameDuringNetworkFault(benchmark::State& state) {
    Quiet();
    const netfault::Fault fault = netfault::AllFaults()[static_cast<size_t>(state.range(0))];
    state.SetLabel(netfault::FaultName(fault));
    netfault::FaultRunResult r;
    for (auto _ : state) r = netfault::RunFault(Desc(fault));
    if (!r.error.empty()) state.SkipWithError(r.error.c_str());
    Report(state, r.frames, r.framesOver, r.worstFrameMs, r.faultRequests);
}

void BM_FramesDuringNetworkFaults(benchmark::State& state) {
    Quiet();
    long long frames = 0;
    int over = 0, requests = 0;
    double worst = 0;
    for (auto _ : state) {
        for (netfault::Fault fault : netfault::AllFaults()) {
            netfault::FaultRunResult r = netfault::RunFault(Desc(fault));
            if (!r.error.empty()) {
                state.SkipWithError(r.error.c_str());
                return;
            }
            frames += r.frames;
            over += r.framesOver;
            requests += r.faultRequests;
            worst = std::max(worst, r.worstFrameMs);
        }
    }
    Report(state, frames, over, worst, requests);
}

}  // namespace

BENCHMARK(BM_FramesDuringNetworkFaults)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_FrameDuringNetworkFault)
    ->DenseRange(0, static_cast<int>(netfault::AllFaults().size()) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
