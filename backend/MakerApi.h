#pragma once
// The maker's own two servers, served next to the client API:
//   POST /v2/account/login     an installation's login record, enciphered (LoginCipher); the
//                              answer is an enciphered login result
//   POST /adjust/event_report  one event record, plain JSON
// Records the server can read are kept in the data directory, one JSON line each, in a file per
// UTC day: events/YYYY-MM-DD.jsonl (the record as sent) and logins/YYYY-MM-DD.jsonl (the
// deciphered record with the time it arrived). Anything else is refused with 400 and nothing of it
// is kept; a body over the size limit is refused with 413. Handle never throws.
#include <cstddef>
#include <memory>
#include <string>

#include "backend/Api.h"
#include "backend/Clock.h"
#include "backend/LoginCipher.h"

namespace backend {

struct MakerApiOptions {
    std::string dataDir;
    LoginCipher cipher;
    NowFn now;  // empty: the system clock
    size_t maxBodyBytes = 64 * 1024;
};

class MakerApi {
public:
    static constexpr const char* kLoginPath = "/v2/account/login";
    static constexpr const char* kEventPath = "/adjust/event_report";
    static bool Serves(const std::string& path);

    explicit MakerApi(MakerApiOptions options);
    ~MakerApi();

    ApiResponse Handle(const ApiRequest& request);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace backend
