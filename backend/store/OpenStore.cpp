/*
 * Chooses the storage backend from a URI and ties it to one title, after checking the title id
 * that becomes part of a file name or a Redis key prefix.
 */
#include <stdexcept>

#include "backend/store/RedisStore.h"
#include "backend/store/SqliteStore.h"
#include "backend/store/Store.h"

namespace backend {

std::unique_ptr<Store> OpenStore(const std::string& storeUri, const std::string& dataDir,
                                 const std::string& titleId) {
    // With the sqlite store, id "abc" becomes dataDir/abc.sqlite3, so a slash or a dot must be
    // refused before the path is built.
    for (char c : titleId) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                  c == '_';
        if (!ok) throw std::runtime_error("a title id may hold only letters, digits, '-' and '_'");
    }
    if (titleId.empty()) throw std::runtime_error("the title id is empty");
    if (storeUri.empty() || storeUri == "sqlite")
        return OpenSqliteStore(dataDir + "/" + titleId + ".sqlite3");
    if (storeUri.rfind("redis://", 0) == 0) return OpenRedisStore(storeUri, titleId);
    throw std::runtime_error("unknown store \"" + storeUri + "\" (use sqlite or redis://HOST:PORT)");
}

}  // namespace backend
