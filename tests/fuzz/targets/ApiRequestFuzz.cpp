// Every endpoint's request body, through the API in process (an SQLite store in a folder of its
// own, a fixed clock): whatever arrives, the answer is one well-formed envelope whose code is the
// HTTP status, never an internal error; a success carries data, a refusal its error names.
// Byte 0 picks the path, byte 1 the method, content type and credentials, the rest is the body.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "backend/Api.h"
#include "backend/store/SqliteStore.h"
#include "tests/fuzz/ApiPaths.h"
#include "tests/fuzz/Envelope.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

struct Target {
    Target() {
        char folder[] = "/tmp/quorbital-fuzz-api-XXXXXX";
        dir = mkdtemp(folder);
        store = backend::OpenSqliteStore(dir + "/FUZZ.sqlite3");
        backend::ApiOptions options;
        options.titleId = "FUZZ";
        options.dataDir = dir;
        options.settings.clientVirtualCurrency = true;
        options.settings.aggregations["sum"] = backend::Aggregation::Sum;
        options.settings.statisticUpdatesPerWindow = 1000000;
        options.settings.maintenanceSeconds = 0;
        options.passwordIterations = 1;  // the hashes' cost is not what is fuzzed
        options.now = [] { return int64_t{1700000000000}; };
        api = std::make_unique<backend::Api>(*store, options);
        backend::ApiRequest login;
        login.path = "/Client/LoginWithAndroidDeviceID";
        login.headers["content-type"] = "application/json";
        login.body = R"({"TitleId":"FUZZ","AndroidDeviceId":"fuzz-device","CreateAccount":true})";
        const std::string answer = api->Handle(login).body;
        FUZZ_CHECK(Envelope::Read(answer).code == 200, "the fuzz player logs in");
        ticket = Envelope::DataString(answer, "SessionTicket");
        entityToken = Envelope::DataString(answer, "EntityToken", "EntityToken");
        FUZZ_CHECK(!ticket.empty() && !entityToken.empty(), "the login gives a ticket and a token");
    }
    std::string dir;
    std::unique_ptr<backend::Store> store;
    std::unique_ptr<backend::Api> api;
    std::string ticket, entityToken;
};

Target& Shared() {
    static Target* target = new Target;
    return *target;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Target& target = Shared();
    backend::ApiRequest request;
    request.path = fuzzpaths::kApiPaths[size > 0 ? data[0] % fuzzpaths::kApiPathCount : 0];
    const uint8_t flags = size > 1 ? data[1] : 0;
    const char* const types[] = {"application/json", "application/json; charset=utf-8", "text/plain", ""};
    if (*types[flags & 3]) request.headers["content-type"] = types[flags & 3];
    switch ((flags >> 2) & 3) {
        case 0:
            request.headers["x-authorization"] = target.ticket;
            break;
        case 1:
            request.headers["x-entitytoken"] = target.entityToken;
            break;
        case 2:
            request.headers["x-authorization"] =
                std::string(reinterpret_cast<const char*>(data), size < 8 ? size : 8);
            break;
        default:
            break;
    }
    if (flags & 16) request.method = "GET";
    if (flags & 32) request.clientAddress = "192.0.2.7";
    if (size > 2) request.body.assign(reinterpret_cast<const char*>(data) + 2, size - 2);

    backend::ApiResponse response = target.api->Handle(request);
    const Envelope body = Envelope::Read(response.body);
    FUZZ_CHECK(body.object, "the answer is a JSON object");
    FUZZ_CHECK(response.status != 500, "no input makes the server fail");
    FUZZ_CHECK(response.status >= 200 && response.status < 600, "the status is an HTTP status");
    FUZZ_CHECK(body.code == response.status, "the envelope's code is the HTTP status");
    if (response.status == 200)
        FUZZ_CHECK(body.data, "a success carries data");
    else
        FUZZ_CHECK(body.error, "a refusal names its error");
    return 0;
}
