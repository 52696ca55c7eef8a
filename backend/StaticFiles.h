#pragma once
// The files of one folder served over GET and HEAD, next to the client API, so a page loaded from
// the server reaches the API on its own origin. Only regular files inside the folder are served:
// a request naming `..` or `.`, an encoded separator, a NUL or other control byte, a hidden name,
// or a path that leads (through a symlink) out of the folder is refused. Answers carry the file's
// type, an ETag (a matching If-None-Match gets 304), and a Cache-Control: `no-cache` (ask again
// every time, cheap with the ETag) except for names that carry their content's hash
// ("quorbital.1a2b3c4d.wasm"), which are cached for a year. A `NAME.gz` beside a file is sent
// instead, as gzip, to clients that accept it.
#include <cstddef>
#include <string>

#include "backend/Api.h"

namespace backend {

class StaticFiles {
public:
    static constexpr size_t kMaxFileBytes = 256u * 1024 * 1024;

    // Throws std::runtime_error when `folder` is not a readable folder.
    explicit StaticFiles(const std::string& folder);

    // True for the requests this serves: GET and HEAD outside the API's own paths.
    static bool Serves(const ApiRequest& request);
    // Never throws. The body is the whole file also for HEAD; the HTTP layer leaves it out.
    ApiResponse Serve(const ApiRequest& request) const;

    // The Content-Type of a file name by its extension; application/octet-stream when unknown.
    static const char* TypeOf(const std::string& name);

private:
    std::string root_;  // the folder's real path, without a trailing '/'
};

}  // namespace backend
