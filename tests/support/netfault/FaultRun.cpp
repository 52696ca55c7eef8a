/*
 * Plays the whole game in one process against a backend server on the loopback interface, with a
 * FaultServer between the two, and measures what the game does while answers go wrong. RunFault
 * sets up the backend, the proxy and the session in that order, then drives the run through one
 * frame lambda that paces, probes, steps and times. CountingHttpClient carries the session's
 * requests and tells RunFault what was posted and whether an answer is still due. Two clocks run
 * side by side: game time and game frames bound the stretches, while the proxy's real time decides
 * which answers came after the fault.
 */
#include "tests/support/netfault/FaultRun.h"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/GameSession.h"
#include "app/SessionFrames.h"
#include "app/StateDump.h"
#include "app/scenario/GameScenarioHost.h"
#include "app/scenario/ScenarioPlayer.h"
#include "backend/BackendServer.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/resources/SceneManager.h"
#include "game/core/GameSettings.h"
#include "game/services/MorvoEventCall.h"
#include "game/services/MorvoGameLogin.h"
#include "game/services/PlayFabSDK.h"
#include "game/services/SDKConfig.h"

namespace netfault {

namespace {

// The real HTTP client, counting what is posted and what is still on its way.
class CountingHttpClient final : public engine::HttpClient {
public:
    // Called with the URL before the request is handed on; may be left empty.
    std::function<void(const std::string& url)> onPost;

    engine::HttpRequestHandle Post(engine::HttpRequest request, engine::HttpCompletion completion) override {
        if (onPost) onPost(request.url);
        // Counted before curl_.Post, so a completion that ran inside that call would still find
        // its request in the count.
        ++inFlight_;
        return curl_.Post(std::move(request),
                          [this, completion = std::move(completion)](const engine::HttpResponse& r) {
                              // The counters move before the caller's completion runs, so one that
                              // posts again starts from a correct count.
                              --inFlight_;
                              ++delivered_;
                              if (completion) completion(r);
                          });
    }
    bool Cancel(engine::HttpRequestHandle handle) override {
        const bool cancelled = curl_.Cancel(handle);
        // A request must leave the count once, here or in its completion, so a cancel that returns
        // false changes nothing.
        if (cancelled) --inFlight_;
        return cancelled;
    }
    bool IsPending(engine::HttpRequestHandle handle) const override { return curl_.IsPending(handle); }
    void Poll() override { curl_.Poll(); }

    // Between frames: waits up to `milliseconds` for the answers on their way, as the headless runner
    // does, so that an answer lands in the frame after its request.
    void WaitForAnswers(int milliseconds) {
        if (inFlight_ == 0 || milliseconds <= 0) return;
        // One delivery is enough to end the wait: with three requests out, the first answer lets
        // the next frame start while the others stay in flight.
        const long long before = delivered_;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (inFlight_ > 0 && delivered_ == before && std::chrono::steady_clock::now() < deadline) {
            curl_.Wait(2);
            curl_.Poll();
        }
    }

private:
    engine::CurlHttpClient curl_;
    int inFlight_ = 0;
    long long delivered_ = 0;
};

// Buys blocks, puts them along the inlet's row and merges two, so blocks earn and the total moves.
constexpr const char* kPlay =
    "call buy-block\ncall buy-block\ncall buy-block\nwait 10\n"
    "drag slot 0 cell 0 0\ndrag slot 1 slot 2\ndrag slot 2 cell 1 0\ntap cell 0 0\nwait 30\n"
    "call buy-block\ncall buy-block\nwait 10\ndrag slot 1 slot 0\ndrag slot 0 cell 3 0\n";

constexpr std::int64_t kNowMs = 1767225600000;  // 2026-01-01 00:00 UTC
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr std::int64_t kStartFrames = 10;

std::string PathOf(const std::string& url) {
    size_t scheme = url.find("://");
    size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? "/" : url.substr(slash);
}

// Faults that keep answers back for long; waiting for one between frames would use up the whole
// wait for nothing.
bool Holds(Fault fault) {
    return fault == Fault::Slow || fault == Fault::NeverAnswers;
}

}  // namespace

int FaultRunResult::Count(const std::string& part, bool duringFaultOnly) const {
    int n = 0;
    for (const MadeRequest& r : requests)
        if (r.path.find(part) != std::string::npos && (!duringFaultOnly || r.duringFault)) ++n;
    return n;
}

std::string PlayerState(const std::string& dump) {
    // Parsing with exceptions off turns bad text into a value that is no object, and the dump is
    // then returned as it came, so a comparison still shows it.
    nlohmann::json state = nlohmann::json::parse(dump, nullptr, false);
    if (!state.is_object()) return dump;
    state.erase("loggedIn");
    state.erase("champions");
    if (state.contains("prefs") && state["prefs"].is_object()) state["prefs"].erase("userplayfabname");
    // The library keeps object keys sorted, so equal states give equal text.
    return state.dump(1);
}

FaultRunResult RunFault(const FaultRunDesc& desc) {
    FaultRunResult result;
    result.fault = FaultName(desc.fault);
    if (!desc.pathPart.empty()) result.fault += " " + desc.pathPart;

    std::string dir = (std::filesystem::temp_directory_path() / "quorbital-netfault-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        result.error = "cannot make a folder for the backend server";
        return result;
    }
    // Declared before the servers and the session, so it is destroyed after them and the folder
    // outlives everything here that uses it.
    struct RemoveDir {
        std::string path;
        ~RemoveDir() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } removeDir{dir};

    backend::BackendServer upstream;
    backend::BackendOptions options;
    // The server picks its own port; the proxy asks for it only after Start has succeeded.
    options.port = 0;
    options.dataDir = dir;
    options.titleId = std::string(game::SDKConfig::PLAYFAB_TITLEID);
    options.threads = 2;
    options.ioThreads = 1;
    options.rivals = 20;
    options.rivalGrowthSeconds = 0;
    options.passwordIterations = 1;
    backend::TitleSettings title;
    const game::GameSettings gameDefaults;
    // Both ends need the same key and IV for the login, so the server takes them from the game's
    // default settings.
    title.loginCipher = {gameDefaults.cipherKey, gameDefaults.cipherIv};
    title.statisticUpdatesPerWindow = 100000;  // the server's own limit stays out of the figures
    options.settings = title;
    std::string why;
    if (!upstream.Start(options, &why)) {
        result.error = "the backend server cannot start: " + why;
        return result;
    }
    FaultServer proxy({.upstreamPort = upstream.Port(), .retryAfterSeconds = desc.retryAfterSeconds});
    if (!proxy.Start(&why)) {
        result.error = why;
        return result;
    }

    auto http = std::make_unique<CountingHttpClient>();
    // The client moves into the session by pointer, so this reference stays good while the session
    // holds it.
    CountingHttpClient& counting = *http;
    quorbital::GameSessionDesc gd;
    gd.memoryStore = true;
    gd.boot = true;
    gd.backendUrl = proxy.Url();
    gd.nowMs = kNowMs;
    gd.runtime.http = std::move(http);
    quorbital::GameSession session(std::move(gd));
    engine::Runtime& runtime = session.GetRuntime();
    bool faultOn = false;
    // Set before session.Start, so that requests made during the start are recorded too. Each one
    // is stamped with the game time and with whether a fault is on at that moment.
    counting.onPost = [&](const std::string& url) {
        result.requests.push_back({PathOf(url), runtime.Clock().Time(), faultOn});
    };
    if (!session.Start(why)) {
        result.error = "the game cannot start: " + why;
        return result;
    }
    result.started = true;

    std::string scriptError;
    // A script that does not parse leaves this empty; no player is made then, and the frames run
    // without any play.
    std::optional<quorbital::Script> script = quorbital::ParseScript(kPlay, "play", scriptError);
    quorbital::GameScenarioHost host(runtime, [](bool, std::string& w) {
        w = "no switch";
        return false;
    });
    std::unique_ptr<quorbital::ScenarioPlayer> player;

    const auto runStart = std::chrono::steady_clock::now();
    std::int64_t framesRun = 0;
    double nextProbe = 0;
    int probes = 0;
    // Every frame of the run goes through here, so pace, probes, timing and the frame count stay
    // in step.
    auto frame = [&] {
        if (desc.realPace) {
            // The due time is reckoned from the start of the run, not from the last frame, so one
            // late frame does not delay those after it: frame 60 is due at 1 s in any case.
            std::this_thread::sleep_until(runStart +
                                          std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::duration<double>(framesRun * kFrameSeconds)));
        } else {
            counting.WaitForAnswers(faultOn && Holds(desc.fault) ? 0 : 50);
        }
        // While the game plays, the probe asks for what the game itself asks for rarely.
        if (session.InGameScene() && runtime.Clock().Time() >= nextProbe) {
            // The first probe comes with the first frame in the game scene, since nextProbe starts
            // at 0; the default then spaces them 2 s of game time apart.
            nextProbe = runtime.Clock().Time() + desc.probeEverySeconds;
            ++probes;
            DeraZezuDOR::PlayFabSDK::GetInstance().GetTitleData(nullptr);
            DeraZezuDOR::MorvoEventCall::Instance().LogEvent("netfault_probe");
            // The number makes each token differ from the last, so each probe is a real change of
            // token.
            DeraZezuDOR::MorvoGameLogin::GetInstance().SetPushToken("probe-token-" + std::to_string(probes));
        }
        // The clock starts after the pacing and the probe, so only the step itself is timed.
        const auto t0 = std::chrono::steady_clock::now();
        // One of the two steps the frame, never both; once the script has run out, the game goes
        // on without input.
        if (player && !player->Finished()) {
            player->StepFrame(scriptError);
        } else {
            runtime.Step();
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++framesRun;
        // The first frames load the game's scene data whatever the network does (bench_startup
        // measures the start); the pace counts from there.
        if (framesRun <= kStartFrames) return;
        if (ms > 1000.0 / 60.0) {
            ++result.framesOver;
            if (std::getenv("NETFAULT_DEBUG"))
                std::fprintf(stderr, "  frame %lld took %.1f ms (scene %s, fault %s)\n",
                             static_cast<long long>(framesRun), ms,
                             runtime.Scenes().ActiveSceneName().c_str(), faultOn ? "on" : "off");
        }
        if (ms > result.worstFrameMs) result.worstFrameMs = ms;
    };
    // Rounds to the nearest frame: 4 s gives 240.
    auto framesFor = [](double seconds) { return static_cast<std::int64_t>(seconds * 60.0 + 0.5); };

    // The start meets the fault.
    double faultStartedAt = 0;
    auto faultBegins = [&] {
        // SetFault waits for the proxy to take up the fault, so requests are marked as during the
        // fault only from then on.
        proxy.SetFault(desc.fault, desc.pathPart);
        faultOn = true;
        faultStartedAt = runtime.Clock().Time();
    };
    auto faultEnds = [&] {
        proxy.SetFault(Fault::None);
        faultOn = false;
        // Added up, because the fault is on twice: at the start and during play.
        result.faultGameSeconds += runtime.Clock().Time() - faultStartedAt;
    };
    faultBegins();
    // Stops early when the game scene arrives in spite of the fault, as it may when the fault
    // meets only some paths.
    for (std::int64_t i = 0; i < framesFor(desc.bootFaultSeconds) && !session.InGameScene(); ++i) frame();
    // Read before the fault ends; afterwards the loading screen could pass and the answer would be
    // lost.
    result.bootHeld = !session.InGameScene();
    faultEnds();
    // Up to 3600 healthy frames for the game to get past the loading screen; without the game
    // scene there is nothing more to measure.
    for (std::int64_t i = 0; i < framesFor(60) && !session.InGameScene(); ++i) frame();
    if (!session.InGameScene()) {
        result.error = "the game scene did not arrive after the fault at the start";
        return result;
    }
    frame();  // the game scene's first frame
    if (script)
        player = std::make_unique<quorbital::ScenarioPlayer>(runtime, *runtime.Headless(), host, *script);

    // The stretches from here on are bounded by this and not by framesRun, which also holds the
    // frames of the start.
    auto gameFrame = [&] { return quorbital::SessionFrames::GameFrame(runtime); };
    while (gameFrame() < framesFor(desc.warmSeconds)) frame();
    faultBegins();
    while (gameFrame() < framesFor(desc.warmSeconds + desc.faultSeconds)) frame();
    faultEnds();
    // The same moment on both clocks: the proxy's for counting its answers, the game's for the
    // time of recovery.
    const double endedAt = proxy.Now();
    const double endedGameTime = runtime.Clock().Time();

    // Every kind of request answered well again after the fault.
    struct Kind {
        const char* name;
        std::function<int()> answered;
    };
    const Kind kinds[] = {
        {"statistics update", [&] { return proxy.Count("/Client/UpdatePlayerStatistics", endedAt, true); }},
        {"leaderboard",
         [&] {
             // Count looks for a part of the path, so the first figure includes the reads around
             // the player. With 5 matches of which 2 are around the player, 3 plain reads remain.
             return proxy.Count("/Client/GetLeaderboard", endedAt, true) -
                    proxy.Count("/Client/GetLeaderboardAroundPlayer", endedAt, true);
         }},
        {"leaderboard around the player",
         [&] { return proxy.Count("/Client/GetLeaderboardAroundPlayer", endedAt, true); }},
        {"title data", [&] { return proxy.Count("/Client/GetTitleData", endedAt, true); }},
        {"event report", [&] { return proxy.Count("/adjust/event_report", endedAt, true); }},
        {"maker login", [&] { return proxy.Count("/v2/account/login", endedAt, true); }},
    };
    // Lists what has not come back, joined by commas, such as "device login, title data"; empty
    // means that everything has.
    auto missing = [&] {
        std::string out;
        if (!DeraZezuDOR::PlayFabSDK::GetInstance().isLogined) out = "device login";
        for (const Kind& k : kinds)
            if (k.answered() == 0) out += (out.empty() ? "" : ", ") + std::string(k.name);
        return out;
    };
    // The state is compared at a fixed game frame, the same in every run.
    const std::int64_t stateFrame = framesFor(desc.warmSeconds + desc.faultSeconds + 5);
    // With the defaults the state is taken at frame 900 (4 + 6 + 5 s) and the wait for recovery
    // ends at frame 4200 (4 + 6 + 60 s).
    const std::int64_t limit = framesFor(desc.warmSeconds + desc.faultSeconds + desc.recoverLimitSeconds);
    bool back = false;
    while (gameFrame() < limit) {
        if (!back && missing().empty()) {
            back = true;
            result.recoverSeconds = runtime.Clock().Time() - endedGameTime;
        }
        // Even after a quick recovery the loop goes on to the state frame. If the game is back by
        // then, it leaves here and the dump below is taken at that same frame; if not, the next
        // line takes it and the wait continues.
        if (back && gameFrame() >= stateFrame) break;
        if (gameFrame() == stateFrame) result.stateAfter = PlayerState(quorbital::DumpState(runtime));
        frame();
    }
    // Also covers a recovery limit shorter than 5 s, where the loop ends before the state frame
    // and the remaining frames are run here.
    if (result.stateAfter.empty()) {
        while (gameFrame() < stateFrame) frame();
        result.stateAfter = PlayerState(quorbital::DumpState(runtime));
    }
    result.recovered = back;
    if (!back) result.missing = missing();
    result.frames = framesRun;
    for (const MadeRequest& r : result.requests)
        if (r.duringFault) ++result.faultRequests;
    // Copied before NotifyQuit, so requests sent on quitting are not among these.
    result.seen = proxy.Seen();
    if (std::getenv("NETFAULT_DEBUG"))
        for (const SeenRequest& r : proxy.Seen())
            std::fprintf(stderr, "  seen %.3f %s %d%s\n", r.at, r.path.c_str(), r.status,
                         r.faulted ? " faulted" : "");
    runtime.NotifyQuit();
    return result;
}

}  // namespace netfault
