#pragma once
// The server's notion of "now": milliseconds since the Unix epoch, UTC. Tests pass a fake one so
// ticket expiry and rate windows are deterministic.
#include <cstdint>
#include <functional>

namespace backend {

using NowFn = std::function<int64_t()>;

int64_t SystemNowMs();

}  // namespace backend
