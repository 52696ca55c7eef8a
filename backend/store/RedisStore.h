#pragma once
#include <memory>
#include <string>

#include "backend/store/Store.h"

namespace backend {

// Keys of one title under "q:{TITLE}:"; leaderboards are sorted sets whose members are the
// shared entry keys (all at score 0, so Redis orders them as text), accounts are hashes.
// Multi-key changes run as Lua scripts, so several server processes may share the database.
// `url` is "redis://HOST:PORT[/DB]".
std::unique_ptr<Store> OpenRedisStore(const std::string& url, const std::string& titleId);

}  // namespace backend
