// The network-fault campaign: the real game, headless, against each fault in turn (docs/reliability.md).
//
// Usage: netfault-campaign [--short] [--fast | --real-pace] [FAULT[@PATH]…]
//   --short      short stretches, frames as fast as the network answers (the test suite's form)
//   --fast       frames as fast as the network answers (the default with --short)
//   --fault-seconds N  the fault lasts N seconds of play
//   --detail     the requests made during the fault, by path
//   --real-pace  a frame every 1/60 s of real time, so the HTTP client's 10-second limit passes (the
//                default otherwise)
//   FAULT        one of the names in the table (every one by default); @PATH meets only requests
//                whose path contains PATH, for example not-http@/Client/GetLeaderboard
// NETFAULT_DEBUG=1 prints every request the fault server read and how it was answered.
// Prints one row per fault; exits 1 when a fault changed the player state, the game did not come
// back, or a frame took a second or more (something waited for the network).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/netfault/FaultRun.h"

namespace {

struct Plan {
    netfault::Fault fault;
    std::string path;
};

}  // namespace

int main(int argc, char** argv) {
    bool shortForm = false;
    double faultSeconds = 0;  // 0: by the form
    bool detail = false;
    int pace = -1;  // -1: by the form
    std::vector<Plan> plans;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--short") {
            shortForm = true;
        } else if (arg == "--fast") {
            pace = 0;
        } else if (arg == "--real-pace") {
            pace = 1;
        } else if (arg == "--fault-seconds" && i + 1 < argc) {
            faultSeconds = std::atof(argv[++i]);
        } else if (arg == "--detail") {
            detail = true;
        } else if (arg == "-h" || arg == "--help") {
            std::printf(
                "usage: netfault-campaign [--short] [--fast | --real-pace] [FAULT[@PATH]...]\nfaults:");
            for (netfault::Fault f : netfault::AllFaults()) std::printf(" %s", netfault::FaultName(f));
            std::printf("\n");
            return 0;
        } else {
            const size_t at = arg.find('@');
            auto fault = netfault::FaultFromName(arg.substr(0, at));
            if (!fault) {
                std::fprintf(stderr, "netfault-campaign: no fault named %s\n", arg.c_str());
                return 2;
            }
            plans.push_back({*fault, at == std::string::npos ? std::string() : arg.substr(at + 1)});
        }
    }
    if (plans.empty()) {
        for (netfault::Fault f : netfault::AllFaults()) plans.push_back({f, {}});
        // Faults that meet one kind of request only, while the others are answered well.
        plans.push_back({netfault::Fault::WrongShapes, "/Client/GetLeaderboard"});
        plans.push_back({netfault::Fault::TooManyRequests, "/adjust/event_report"});
        plans.push_back({netfault::Fault::NeverAnswers, "/Client/UpdatePlayerStatistics"});
    }
    const bool realPace = pace < 0 ? !shortForm : pace == 1;

    netfault::FaultRunDesc base;
    base.realPace = realPace;
    // The fault during play covers the game's statistics upload of its 30th second.
    if (shortForm) {
        base.bootFaultSeconds = 2;
        base.warmSeconds = 27;
        base.faultSeconds = 6;
    } else {
        base.bootFaultSeconds = 8;
        base.warmSeconds = 26;
        base.faultSeconds = 15;
    }
    if (faultSeconds > 0) base.faultSeconds = faultSeconds;
    // The game's own lines (a refused post, a failed login) would bury the table; errors still show.
    engine::Log::SetSink([](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error)
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });

    netfault::FaultRunResult control = netfault::RunFault(base);
    if (!control.started || !control.error.empty() || !control.recovered) {
        std::fprintf(stderr,
                     "netfault-campaign: the run without a fault failed: %s%s (%lld frames, %zu requests)\n",
                     control.error.c_str(), control.missing.c_str(), static_cast<long long>(control.frames),
                     control.requests.size());
        for (const netfault::MadeRequest& r : control.requests)
            std::fprintf(stderr, "  %.2f %s\n", r.gameTime, r.path.c_str());
        return 1;
    }
    std::printf("%s pace; the fault lasts %.0f s at the start and %.0f s of play (game time)\n",
                realPace ? "real" : "fast", base.bootFaultSeconds, base.faultSeconds);
    std::printf("%-44s %9s %7s %11s %10s %9s %12s\n", "fault", "requests", "per s", "frames>16.7", "worst ms",
                "state", "recovered");
    auto row = [](const netfault::FaultRunResult& r, const std::string& state) {
        char back[32];
        if (r.recovered)
            std::snprintf(back, sizeof back, "yes %5.1f s", r.recoverSeconds);
        else
            std::snprintf(back, sizeof back, "no");
        std::printf("%-44s %9d %7.2f %11d %10.1f %9s %12s\n", r.fault.c_str(), r.faultRequests,
                    r.faultGameSeconds > 0 ? r.faultRequests / r.faultGameSeconds : 0.0, r.framesOver,
                    r.worstFrameMs, state.c_str(), back);
        std::fflush(stdout);
    };
    row(control, "-");
    bool failed = false;
    for (const Plan& plan : plans) {
        netfault::FaultRunDesc desc = base;
        desc.fault = plan.fault;
        desc.pathPart = plan.path;
        netfault::FaultRunResult r = netfault::RunFault(desc);
        if (!r.started || !r.error.empty()) {
            std::printf("%-44s failed: %s\n", r.fault.c_str(), r.error.c_str());
            failed = true;
            continue;
        }
        const bool same = r.stateAfter == control.stateAfter;
        row(r, same ? "unchanged" : "CHANGED");
        if (!r.recovered) std::printf("    not back: %s\n", r.missing.c_str());
        if (detail) {
            std::map<std::string, int> byPath;
            for (const netfault::MadeRequest& m : r.requests)
                if (m.duringFault) ++byPath[m.path];
            for (const auto& [path, n] : byPath) std::printf("    %-40s %d\n", path.c_str(), n);
        }
        if (!same || !r.recovered || r.worstFrameMs >= 1000.0) failed = true;
    }
    return failed ? 1 : 0;
}
