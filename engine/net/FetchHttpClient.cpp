#include "engine/net/FetchHttpClient.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "engine/net/RequestSlots.h"

// The JavaScript side (FetchHttpClient.js). Requests are named to it by a number of their own, so an
// answer that arrives after its request was cancelled, or its client destroyed, finds nothing.
extern "C" {
void quorbital_fetch_start(std::uint32_t id, const char* url, const char* headers, int headersLength,
                           const char* body, int bodyLength, int timeLimitMs, int maxResponseBytes);
void quorbital_fetch_abort(std::uint32_t id);
int quorbital_fetch_part_length(std::uint32_t id, int part);
void quorbital_fetch_part_copy(std::uint32_t id, int part, char* into);
void quorbital_fetch_forget(std::uint32_t id);
}

namespace engine {

namespace {

constexpr std::size_t kDefaultMaxResponseBytes = 16u << 20;

// What the JavaScript side hands over for a finished request, one part at a time.
enum Part { Body = 0, Headers = 1, Error = 2 };

struct Transfer {
    std::uint32_t id = 0;  // 0: never started (failed at once)
    HttpResponse response;
    HttpCompletion completion;
};

bool IsBadHeaderText(const std::string& s) {
    return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

std::string TakePart(std::uint32_t id, int part) {
    std::string bytes(static_cast<std::size_t>(quorbital_fetch_part_length(id, part)), '\0');
    if (!bytes.empty()) quorbital_fetch_part_copy(id, part, bytes.data());
    return bytes;
}

// "name: value" lines, one per header, as the JavaScript side writes them.
std::vector<HttpHeader> ParseHeaders(std::string_view text) {
    std::vector<HttpHeader> headers;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) continue;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
    }
    return headers;
}

}  // namespace

struct FetchHttpClient::State {
    std::size_t maxResponseBytes = kDefaultMaxResponseBytes;
    RequestSlots<std::unique_ptr<Transfer>> slots;
    std::vector<HttpRequestHandle> ready;       // finished, to deliver at the next Poll
    std::vector<HttpRequestHandle> delivering;  // the batch of the Poll in progress
    std::map<std::uint32_t, HttpRequestHandle> running;

    static std::map<std::uint32_t, State*>& Owners() {
        static std::map<std::uint32_t, State*> owners;
        return owners;
    }

    void Finished(std::uint32_t id, int status, int timedOut) {
        auto it = running.find(id);
        if (it == running.end()) return;
        const HttpRequestHandle handle = it->second;
        running.erase(it);
        std::unique_ptr<Transfer>* t = slots.Get(handle);
        if (!t) return;
        HttpResponse& r = (*t)->response;
        r.error = TakePart(id, Error);
        if (r.error.empty()) {
            r.status = status;
            r.headers = ParseHeaders(TakePart(id, Headers));
            r.body = TakePart(id, Body);
        }
        r.timedOut = timedOut != 0;
        ready.push_back(handle);
    }
};

}  // namespace engine

// Called by the JavaScript side when a request has its answer or has failed.
extern "C" __attribute__((used)) void quorbital_fetch_done(std::uint32_t id, int status, int timedOut) {
    auto& owners = engine::FetchHttpClient::State::Owners();
    auto it = owners.find(id);
    if (it != owners.end()) {
        engine::FetchHttpClient::State* state = it->second;
        owners.erase(it);
        state->Finished(id, status, timedOut);
    }
    quorbital_fetch_forget(id);
}

namespace engine {

FetchHttpClient::FetchHttpClient(FetchHttpClientDesc desc) : state_(std::make_unique<State>()) {
    if (desc.maxResponseBytes > 0) state_->maxResponseBytes = desc.maxResponseBytes;
}

FetchHttpClient::~FetchHttpClient() {
    for (const auto& [id, handle] : state_->running) {
        State::Owners().erase(id);
        quorbital_fetch_abort(id);
    }
}

HttpRequestHandle FetchHttpClient::Post(HttpRequest request, HttpCompletion completion) {
    auto owned = std::make_unique<Transfer>();
    Transfer& t = *owned;
    t.completion = std::move(completion);
    const HttpRequestHandle handle = state_->slots.Add(std::move(owned));
    auto failAtOnce = [&](const char* error) {
        t.response.error = error;
        state_->ready.push_back(handle);
        return handle;
    };
    if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0)
        return failAtOnce("only http and https addresses are supported");
    if (request.url.find('\0') != std::string::npos) return failAtOnce("invalid address");
    std::string headers;
    for (const HttpHeader& h : request.headers) {
        // A line break would let a value add headers of its own.
        if (h.name.empty() || IsBadHeaderText(h.name) || IsBadHeaderText(h.value) ||
            h.name.find(':') != std::string::npos)
            return failAtOnce("invalid header");
        headers += h.name;
        headers += '\n';
        headers += h.value;
        headers += '\n';
    }
    const float limit =
        request.timeLimitSeconds > 0.0f ? request.timeLimitSeconds : kDefaultHttpTimeLimitSeconds;
    int limitMs = static_cast<int>(limit * 1000.0f);
    if (limitMs < 1) limitMs = 1;

    static std::uint32_t nextId = 0;
    if (++nextId == 0) nextId = 1;
    t.id = nextId;
    state_->running[t.id] = handle;
    State::Owners()[t.id] = state_.get();
    quorbital_fetch_start(t.id, request.url.c_str(), headers.data(), static_cast<int>(headers.size()),
                          request.body.data(), static_cast<int>(request.body.size()), limitMs,
                          static_cast<int>(std::min<std::size_t>(state_->maxResponseBytes, 0x7fffffff)));
    return handle;
}

bool FetchHttpClient::Cancel(HttpRequestHandle handle) {
    std::unique_ptr<Transfer>* t = state_->slots.Get(handle);
    if (!t) return false;
    const std::uint32_t id = (*t)->id;
    if (id != 0 && state_->running.erase(id) > 0) {
        State::Owners().erase(id);
        quorbital_fetch_abort(id);
    }
    state_->slots.Remove(handle);
    return true;
}

void FetchHttpClient::CancelAll() {
    std::vector<HttpRequestHandle> handles;
    state_->slots.ForEach([&handles](HttpRequestHandle handle, auto&) { handles.push_back(handle); });
    for (HttpRequestHandle handle : handles) Cancel(handle);
}

bool FetchHttpClient::IsPending(HttpRequestHandle handle) const {
    return state_->slots.Get(handle) != nullptr;
}

void FetchHttpClient::Poll() {
    State& s = *state_;
    if (s.ready.empty()) return;
    // Requests that finish while this batch runs (say, a completion posting one that fails at once)
    // wait for the next Poll.
    std::swap(s.ready, s.delivering);
    for (HttpRequestHandle handle : s.delivering) {
        if (!s.slots.Get(handle)) continue;  // cancelled after it finished
        std::unique_ptr<Transfer> t = s.slots.Remove(handle);
        if (t->completion) t->completion(t->response);
    }
    s.delivering.clear();
}

}  // namespace engine
