#pragma once
// Copies an open SQLite database into a new file through SQLite's backup interface: the copy is a
// consistent picture, the write-ahead log's pages included, taken while others keep the source open.
// The copy is a plain file in rollback-journal mode with nothing beside it. Without synced, nothing
// waits for the disk: quick, for copies that are checked again before use.

#include <string>

struct sqlite3;

namespace engine {

bool CopySqliteDatabase(sqlite3* from, const std::string& toPath, bool synced, std::string* error);

}  // namespace engine
