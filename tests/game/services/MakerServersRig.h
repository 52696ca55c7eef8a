#pragma once
// A runtime whose maker's servers sit at a loopback address that only the fake HTTP client sees,
// with helpers for the requests each path got.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/FakeHttpClient.h"
#include "game/core/GameSettings.h"

namespace DeraZezuDOR::testing {

inline constexpr const char* kLoginUrl = "http://127.0.0.1:9/v2/account/login";
inline constexpr const char* kEventUrl = "http://127.0.0.1:9/adjust/event_report";

class MakerServersRig {
public:
    explicit MakerServersRig(std::string host = "http://127.0.0.1:9") {
        auto settings = std::make_unique<game::GameSettings>();
        settings->loginHost = settings->eventHost = host;
        runtime.Install(std::move(settings));
    }
    engine::FakeHttpClient& Http() { return static_cast<engine::FakeHttpClient&>(runtime.Http()); }
    std::vector<engine::FakeHttpClient::RecordedRequest> To(const std::string& url) {
        std::vector<engine::FakeHttpClient::RecordedRequest> out;
        for (const auto& r : Http().Requests())
            if (r.request.url == url) out.push_back(r);
        return out;
    }
    static engine::HttpResponse Answer(int status, std::string body) {
        engine::HttpResponse r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }

    engine::Runtime runtime;
};

}  // namespace DeraZezuDOR::testing
