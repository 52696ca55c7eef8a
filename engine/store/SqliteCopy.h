#pragma once
// Copies an open SQLite database into a new file through SQLite's backup interface: the copy is a
// consistent picture, the write-ahead log's pages included, taken while others keep the source open.
// The copy is a plain file in rollback-journal mode with nothing beside it.

#include <string>

struct sqlite3;

namespace engine {

bool CopySqliteDatabase(sqlite3* from, const std::string& toPath, std::string* error);

}  // namespace engine
