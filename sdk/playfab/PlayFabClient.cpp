/*
 * Turns backend calls into HTTP posts and each answer into a success or a failure callback. Call()
 * builds the whole request, then sends it or puts it in held_; Send() posts it and lets
 * ReadAnswer() judge what comes back. A 429 that names a wait moves holdUntil_ forward, and Poll()
 * releases the held requests once the clock reaches it. The title id and credentials are copied
 * into a request when Call() runs, so a request held back keeps the ones it was built with.
 */
#include "sdk/playfab/PlayFabClient.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/core/Runtime.h"

namespace sdk {

namespace {

// Whether the JSON text nests its arrays and objects at most `limit` deep (brackets inside strings
// do not count). The backend's answers nest a few levels; a far deeper one would cost the frame
// that reads it a long while to build and take apart, so it is refused before it is parsed.
bool NestingWithin(const std::string& text, int limit) {
    int depth = 0;
    // Inside a string a backslash skips the character after it, so an escaped quote does not end
    // the string.
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 2, "[[1]]" passes and "[[[" fails at its third bracket.
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            // Brackets are not matched by kind and the depth may fall below zero; malformed text
            // is left for the parser to refuse.
            --depth;
        }
    }
    return true;
}

// A Retry-After in seconds, cut to the longest the client waits; 0 for one that is not a positive
// number (a date, a word, NaN).
float RetryAfterSeconds(double seconds) {
    // Written as a negation because NaN fails every comparison and would slip past "seconds <= 0".
    // Of the rest, 2.5 stays 2.5 and 3600 becomes 60.
    if (!(seconds > 0)) return 0;
    return static_cast<float>(std::min<double>(seconds, PlayFabClient::kLongestRetryAfterSeconds));
}

}  // namespace

PlayFabClient& PlayFabClient::Instance() {
    return engine::Runtime::Current().Get<PlayFabClient>();
}

PlayFabClient::PlayFabClient() : PlayFabClient(engine::Runtime::Current()) {}

PlayFabClient::PlayFabClient(engine::Runtime& runtime) : http_(runtime.Http()), clock_(runtime.Clock()) {
    held_.reserve(8);
    runtime.AddFramePoll([this] { Poll(); });
}

void PlayFabClient::SetBaseUrl(std::string baseUrl) {
    while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
    baseUrl_ = std::move(baseUrl);
}

std::string PlayFabClient::UrlOf(std::string_view path) const {
    std::string base = baseUrl_.empty() ? "https://" + titleId + ".playfabapi.com" : baseUrl_;
    base += '/';
    base += path;
    return base;
}

void PlayFabClient::Call(std::string_view path, Auth auth, const nlohmann::json& body, Success onSuccess,
                         Failure onFailure) {
    // Works on a copy, so the title id can be added without touching the caller's body. A body
    // that is not an object is replaced by an empty one.
    nlohmann::json payload = body.is_object() ? body : nlohmann::json::object();
    if (auth == Auth::None) payload["TitleId"] = titleId;
    engine::HttpRequest request;
    request.url = UrlOf(path);
    request.headers.push_back({"Content-Type", "application/json"});
    if (auth == Auth::Session) request.headers.push_back({"X-Authorization", sessionTicket});
    if (auth == Auth::Entity) request.headers.push_back({"X-EntityToken", entityToken});
    request.body = payload.dump();
    request.timeLimitSeconds = kRequestTimeLimitSeconds;
    // A request also waits when the hold is over but older ones are still in held_; sent at once,
    // it would overtake them before Poll() runs.
    if (clock_.Time() < holdUntil_ || !held_.empty()) {
        held_.push_back({std::move(request), std::move(onSuccess), std::move(onFailure)});
        return;
    }
    Send(std::move(request), std::move(onSuccess), std::move(onFailure));
}

void PlayFabClient::Send(engine::HttpRequest request, Success onSuccess, Failure onFailure) {
    ++inFlight_;
    http_.Post(std::move(request), [this, onSuccess = std::move(onSuccess),
                                    onFailure = std::move(onFailure)](const engine::HttpResponse& response) {
        // The counters move before the callbacks, so a callback that looks at them finds this
        // answer already counted.
        --inFlight_;
        ++delivered_;
        nlohmann::json data;
        PlayFabError error;
        if (ReadAnswer(response, data, error)) {
            if (onSuccess) onSuccess(data);
            return;
        }
        // The hold is set before onFailure runs, so a retry made inside that callback is held too.
        // The refused request itself is not sent again from here.
        if (error.httpCode == 429 && error.retryAfterSeconds > 0) {
            const double until = clock_.Time() + error.retryAfterSeconds;
            // Only a later end counts: at time 100, waits of 30 and then 5 leave the hold at 130.
            if (until > holdUntil_) holdUntil_ = until;
        }
        if (onFailure) onFailure(error);
    });
}

void PlayFabClient::Poll() {
    if (held_.empty() || clock_.Time() < holdUntil_) return;
    std::vector<HeldRequest> ready;
    // held_ is emptied before the first Send(), so the list being walked cannot change under the
    // loop. All of them go out in this one poll.
    ready.swap(held_);
    for (HeldRequest& h : ready) Send(std::move(h.request), std::move(h.onSuccess), std::move(h.onFailure));
}

bool PlayFabClient::ReadAnswer(const engine::HttpResponse& response, nlohmann::json& data,
                               PlayFabError& error) {
    error = {};
    error.httpCode = response.status;
    // A transport error outranks a status that did arrive: httpCode goes back to 0, which callers
    // read as no answer.
    if (!response.error.empty() || response.status == 0) {
        error.httpCode = 0;
        error.error = "ConnectionError";
        error.errorMessage = response.error;
        return false;
    }
    if (const std::string* retry = response.Header("Retry-After")) {
        error.retryAfterSeconds = RetryAfterSeconds(std::strtod(retry->c_str(), nullptr));
    }
    const bool success = response.status >= 200 && response.status < 300;
    if (!NestingWithin(response.body, kMaxAnswerNesting)) {
        error.error = success ? "ParseError" : "ServiceUnavailable";
        error.errorMessage = "the answer nests deeper than an answer does";
        return false;
    }
    nlohmann::json envelope = nlohmann::json::parse(response.body, nullptr, false);
    // The status picks the name: a 200 with an HTML page is a "ParseError", a 502 with the same
    // page is "ServiceUnavailable".
    if (envelope.is_discarded() || !envelope.is_object()) {
        error.error = success ? "ParseError" : "ServiceUnavailable";
        error.errorMessage = "the answer is not a JSON object";
        return false;
    }
    if (success) {
        auto it = envelope.find("data");
        // A 2xx with "data" missing or null is a failure, so onSuccess gets an object whenever it
        // runs.
        if (it == envelope.end() || !it->is_object()) {
            error.error = "ParseError";
            error.errorMessage = "the answer has no data object";
            return false;
        }
        data = std::move(*it);
        return true;
    }
    // Each field is taken only if it has the expected type, since converting another type would
    // throw; otherwise the default stays.
    if (auto it = envelope.find("error"); it != envelope.end() && it->is_string()) error.error = *it;
    if (auto it = envelope.find("errorCode"); it != envelope.end() && it->is_number_integer())
        error.errorCode = it->get<int>();
    if (auto it = envelope.find("errorMessage"); it != envelope.end() && it->is_string())
        error.errorMessage = *it;
    // The body's wait is used only when the header gave none: a header of 5 beats a body of 20,
    // but a header holding a date counts as 0 and lets the 20 in.
    if (auto it = envelope.find("retryAfterSeconds");
        it != envelope.end() && it->is_number() && error.retryAfterSeconds <= 0)
        error.retryAfterSeconds = RetryAfterSeconds(it->get<double>());
    if (error.error.empty()) error.error = "ServiceUnavailable";
    return false;
}

}  // namespace sdk
