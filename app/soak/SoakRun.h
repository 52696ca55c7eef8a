#pragma once
// The long soak: the game headless at full speed on its data directory, with the embedded backend
// and the simulated ad network, played at random (SoakPlay, seeded) for a number of game minutes.
// After every game minute it audits the board's bookkeeping (AuditBoard) and judges the gauges
// (SoakGauges, SoakWatch; the warm-up is the first twelfth of the run unless asked, at least a
// minute). Prints the figures and returns 0, or 1 on any violation (2 when the game cannot start).

#include "app/Options.h"

namespace quorbital {

int RunSoak(const Options& options);

}  // namespace quorbital
