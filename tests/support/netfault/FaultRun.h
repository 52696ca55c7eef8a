#pragma once
// One run of the real game (the boot scene, the login, the game scene, the real HTTP client) against
// a healthy backend server behind a FaultServer, with a fault switched on for a stretch of game time
// and off again. It times every frame, counts the requests the game makes while the fault lasts,
// dumps the player state, and watches the game come back once the server does.
//
// The stretches: the start with the fault on (the login meets it), then the fault off until the
// game scene; a short healthy stretch of play; the fault on again while the game plays; then the
// fault off until every kind of request has been answered well once more. While the game plays, a
// probe asks now and then for the title data, reports an event to the maker's event server and
// renews the push token (so the login record goes to the maker's login server again), besides the
// game's own statistics uploads and leaderboard reads.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/netfault/FaultServer.h"

namespace netfault {

struct FaultRunDesc {
    Fault fault = Fault::None;
    std::string pathPart;  // the fault meets only these requests; empty: all of them
    // Real pace: a frame every 1/60 s of real time, so the HTTP client's own time limit passes as on
    // a phone. Otherwise frames run as fast as the network answers.
    bool realPace = false;
    double bootFaultSeconds = 4;  // game time of the start with the fault on
    double warmSeconds = 4;       // healthy play before the fault
    double faultSeconds = 6;      // the fault while the game plays
    double recoverLimitSeconds = 60;
    double probeEverySeconds = 2;
    int retryAfterSeconds = 10;
};

// A request the game made.
struct MadeRequest {
    std::string path;  // "/Client/LoginWithAndroidDeviceID", "/adjust/event_report", …
    double gameTime;   // when it was posted
    bool duringFault;  // in one of the two stretches with the fault on
};

struct FaultRunResult {
    std::string fault;
    bool started = false;  // the session could be set up at all
    std::string error;
    std::vector<MadeRequest> requests;
    int faultRequests = 0;  // requests posted while the fault was on
    double faultGameSeconds = 0;
    std::int64_t frames = 0;
    int framesOver = 0;  // frames whose work took more than 16.7 ms, after the first ten of the start
    double worstFrameMs = 0;
    std::string stateAtFaultStart;  // the player's state (the dump without what the network decides)
    std::string stateAfter;         // the same once the game came back
    bool bootHeld = false;          // the fault kept the game on the loading screen
    bool recovered = false;
    double recoverSeconds = 0;      // game time from the fault's end until every kind was answered
    std::string missing;            // what had not come back, when not recovered
    std::vector<SeenRequest> seen;  // what the server read, and how it answered

    // Requests whose path contains `part`, in the fault stretches only when asked.
    int Count(const std::string& part, bool duringFaultOnly) const;
};

// The player's part of a state dump: without the login flag, the leaderboard and the display name
// drawn at random, which the network decides.
std::string PlayerState(const std::string& dump);

FaultRunResult RunFault(const FaultRunDesc& desc);

}  // namespace netfault
