#pragma once
#include <memory>
#include <string>

#include "backend/store/Store.h"

namespace backend {

// One SQLite file per title (`<dir>/<title>.sqlite3`), in WAL mode, with a small pool of
// connections so readers run side by side. Ranks come from a 16-ary count tree kept beside the
// statistics, so a position costs a handful of index lookups however long the board is.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path);

}  // namespace backend
