/*
 * Sends POST requests through one curl multi handle and reports each outcome through a completion.
 * Post() puts a transfer in a slot and starts it; Poll() lets curl move data into it through the
 * callbacks, turns finished transfers into responses and then runs their completions. A request
 * refused in Post() joins the same ready list, so its failure also arrives from Poll(). Slots own
 * the transfers while the queues hold only handles, which lets Cancel() drop a request at any
 * stage before delivery.
 */
#include "engine/net/CurlHttpClient.h"

#include <curl/curl.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "engine/net/RequestSlots.h"

namespace engine {

namespace {

// 16 * 1048576 = 16777216 bytes.
constexpr size_t kDefaultMaxResponseBytes = 16u << 20;

}  // namespace

// One request on its way. Outside the anonymous namespace: the client's State, declared in the
// header, holds them.
struct CurlTransfer {
    CURL* easy = nullptr;
    // curl uses this list in place, so it is freed only after the easy handle is gone.
    curl_slist* headers = nullptr;
    std::string requestBody;  // curl reads it in place, so it lives as long as the transfer
    std::string responseBody;
    size_t maxResponseBytes = 0;
    // Set by WriteBody so that Finish can tell this abort from other write errors.
    bool tooLarge = false;
    bool done = false;
    HttpResponse response;
    HttpCompletion completion;
    // Leads from the pointer curl carries back to the slot.
    HttpRequestHandle handle;
    // curl writes here during the transfer; an empty string means it left no details.
    char errorText[CURL_ERROR_SIZE] = {};
    long timeLimitMs = 0;
};

namespace {

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    CurlTransfer* t = static_cast<CurlTransfer*>(user);
    size_t n = size * count;
    // Checked before appending, so the body never exceeds the limit. With a limit of 100 and 90
    // bytes held, 10 more are accepted and 11 are refused.
    if (t->responseBody.size() + n > t->maxResponseBytes) {
        t->tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    t->responseBody.append(data, n);
    return n;
}

// One header line of the response. A status line starts a new response (after a "100 Continue", say), so
// only the final response's headers are kept.
size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
    CurlTransfer* t = static_cast<CurlTransfer*>(user);
    size_t n = size * count;
    // curl's data is not null-terminated, so the length must come from n.
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.rfind("HTTP/", 0) == 0) {
        t->response.headers.clear();
        return n;
    }
    size_t colon = line.find(':');
    // Skips lines that are no header, such as the blank one ending the block. They still return n,
    // because any other count makes curl abort the transfer.
    if (colon == std::string_view::npos || colon == 0) return n;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    // Splitting at the first colon keeps later ones in the value: "Host: a:80" gives "Host" and
    // "a:80". Repeated names stay as separate entries.
    t->response.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
    return n;
}

bool HasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

void InitCurlOnce() {
    // A function-local static is initialised once per process, even when several clients are
    // created at the same time.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

}  // namespace

struct CurlHttpClient::State {
    CURLM* multi = nullptr;
    size_t maxResponseBytes = kDefaultMaxResponseBytes;
    std::string caFile;
    RequestSlots<std::unique_ptr<CurlTransfer>> slots;
    std::vector<HttpRequestHandle> ready;       // finished, to deliver at the next Poll
    std::vector<HttpRequestHandle> delivering;  // the batch of the Poll in progress
    // curl_multi_perform overwrites this with its own count; at 0, Poll() skips curl altogether.
    int running = 0;

    // Clears both pointers, so a second call, for instance from Cancel() after Finish(), frees
    // nothing twice. The easy handle must leave the multi handle before its cleanup.
    void Release(CurlTransfer& t) {
        if (t.easy) {
            curl_multi_remove_handle(multi, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        curl_slist_free_all(t.headers);
        t.headers = nullptr;
    }

    // Queues the failure instead of calling the completion, so Post() returns the handle before
    // the caller hears of the error.
    void FailAtOnce(HttpRequestHandle handle, CurlTransfer& t, const char* error) {
        Release(t);
        t.done = true;
        t.response.error = error;
        ready.push_back(handle);
    }

    void Finish(CurlTransfer& t, CURLcode result) {
        long status = 0;
        // Must be read before Release() destroys the easy handle.
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        Release(t);
        t.done = true;
        // Means only that the exchange completed: a 404 also lands here, with its status and body.
        if (result == CURLE_OK) {
            t.response.status = static_cast<int>(status);
            t.response.body = std::move(t.responseBody);
            return;
        }
        // Drops headers that arrived before the failure, so a failed response does not look partly
        // valid.
        t.response.headers.clear();
        // Tested first because curl reports this case as a plain write error.
        if (t.tooLarge) {
            char text[96];
            std::snprintf(text, sizeof text, "response larger than %zu bytes", t.maxResponseBytes);
            t.response.error = text;
        } else if (result == CURLE_OPERATION_TIMEDOUT) {
            char text[64];
            // A limit of 1500 ms reads "timed out after 1.5 s".
            std::snprintf(text, sizeof text, "timed out after %.3g s",
                          static_cast<double>(t.timeLimitMs) / 1000.0);
            t.response.error = text;
            t.response.timedOut = true;
        } else {
            // The buffer's text is more specific than the general one for the code, so it is
            // preferred when present.
            t.response.error = t.errorText[0] ? t.errorText : curl_easy_strerror(result);
        }
    }
};

CurlHttpClient::CurlHttpClient(CurlHttpClientDesc desc) : state_(std::make_unique<State>()) {
    // Global setup has to come before any other curl call.
    InitCurlOnce();
    state_->multi = curl_multi_init();
    if (desc.maxResponseBytes > 0) state_->maxResponseBytes = desc.maxResponseBytes;
    state_->caFile = std::move(desc.caFile);
}

CurlHttpClient::~CurlHttpClient() {
    // Transfers are released before the multi handle they are attached to. Their completions are
    // not called.
    state_->slots.ForEach(
        [this](HttpRequestHandle, std::unique_ptr<CurlTransfer>& t) { state_->Release(*t); });
    if (state_->multi) curl_multi_cleanup(state_->multi);
}

HttpRequestHandle CurlHttpClient::Post(HttpRequest request, HttpCompletion completion) {
    auto owned = std::make_unique<CurlTransfer>();
    // The transfer stays at this heap address when its owner moves into the slot, so the reference
    // and the pointers given to curl below remain valid.
    CurlTransfer& t = *owned;
    HttpRequestHandle handle = state_->slots.Add(std::move(owned));
    t.handle = handle;
    t.completion = std::move(completion);
    t.requestBody = std::move(request.body);
    t.maxResponseBytes = state_->maxResponseBytes;
    float limit = request.timeLimitSeconds > 0.0f ? request.timeLimitSeconds : kDefaultHttpTimeLimitSeconds;
    t.timeLimitMs = static_cast<long>(limit * 1000.0f);
    // curl takes a timeout of 0 as no limit, so 0.0004 s, which truncates to 0, is raised to 1 ms.
    if (t.timeLimitMs < 1) t.timeLimitMs = 1;

    // The prefixes are compared case-sensitively.
    if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0) {
        state_->FailAtOnce(handle, t, "only http and https addresses are supported");
        return handle;
    }
    for (const HttpHeader& h : request.headers) {
        // A line break would let a value add headers of its own.
        if (h.name.empty() || HasLineBreak(h.name) || HasLineBreak(h.value) ||
            h.name.find(':') != std::string::npos) {
            // Release() inside this call also frees the headers appended so far.
            state_->FailAtOnce(handle, t, "invalid header");
            return handle;
        }
        // curl_slist_append copies the text, so the temporary string may go.
        t.headers = curl_slist_append(t.headers, (h.name + ": " + h.value).c_str());
    }
    // Without this curl waits for a "100 Continue" before sending larger bodies.
    t.headers = curl_slist_append(t.headers, "Expect:");

    t.easy = curl_easy_init();
    if (!t.easy || !state_->multi) {
        state_->FailAtOnce(handle, t, "cannot start a request");
        return handle;
    }
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is delivered as the response itself, with its 3xx status.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // curl does not copy this buffer, unlike the URL; requestBody must not change until the
    // transfer ends.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.requestBody.data());
    // The explicit size lets a body contain zero bytes; otherwise curl would measure it with
    // strlen.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.requestBody.size()));
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t.timeLimitMs);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t.timeLimitMs);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!state_->caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, state_->caFile.c_str());
    // The game's own backend runs on this machine; a proxy from the environment must not see it.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    // Keeps curl from using signals for timeouts, which would affect the whole process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &ReadHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    // Poll() reads this pointer back to find the transfer behind a finished easy handle.
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    if (curl_multi_add_handle(state_->multi, e) != CURLM_OK) {
        state_->FailAtOnce(handle, t, "cannot start a request");
        return handle;
    }
    ++state_->running;  // so the next Poll drives the transfer even before curl has counted it
    return handle;
}

// Stops the request without calling its completion. A finished but undelivered request can still
// be cancelled: its handle stays queued, and Poll() skips it once the slot is empty. Returns false
// for a handle whose slot is already gone.
bool CurlHttpClient::Cancel(HttpRequestHandle handle) {
    std::unique_ptr<CurlTransfer>* t = state_->slots.Get(handle);
    if (!t) return false;
    state_->Release(**t);
    state_->slots.Remove(handle);
    return true;
}

void CurlHttpClient::CancelAll() {
    std::vector<HttpRequestHandle> handles;
    // Handles are collected first because Cancel() removes slots, which must not happen while they
    // are being walked.
    state_->slots.ForEach([&handles](HttpRequestHandle handle, auto&) { handles.push_back(handle); });
    for (HttpRequestHandle handle : handles) Cancel(handle);
}

bool CurlHttpClient::IsPending(HttpRequestHandle handle) const {
    // True also for a finished request awaiting delivery, but already false inside its own
    // completion.
    return state_->slots.Get(handle) != nullptr;
}

void CurlHttpClient::Poll() {
    State& s = *state_;
    if (s.running > 0) {
        // The count may drop to 0 here, yet the messages of those last transfers are still read
        // below in the same call.
        curl_multi_perform(s.multi, &s.running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(s.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CurlTransfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            if (!t || t->done) continue;
            // Copied out first, since Finish() removes the easy handle and that invalidates msg.
            CURLcode result = msg->data.result;
            s.ready.push_back(t->handle);
            s.Finish(*t, result);
        }
    }
    if (s.ready.empty()) return;
    // Requests that finish while this batch runs (say, a completion posting one that fails at once)
    // wait for the next Poll.
    std::swap(s.ready, s.delivering);
    for (HttpRequestHandle handle : s.delivering) {
        if (!s.slots.Get(handle)) continue;  // cancelled after it finished
        // Emptying the slot before the call lets the completion post or cancel requests freely,
        // while the local pointer keeps the response alive until it returns.
        std::unique_ptr<CurlTransfer> t = s.slots.Remove(handle);
        if (t->completion) t->completion(t->response);
    }
    // Leaves an empty vector for the next swap, so no handle is delivered twice.
    s.delivering.clear();
}

void CurlHttpClient::Wait(int milliseconds) {
    // Results already queued need no network activity, so waiting would only delay them. Nothing
    // is delivered here; Poll() must follow.
    if (!state_->ready.empty() || !state_->multi) return;
    curl_multi_poll(state_->multi, nullptr, 0, milliseconds, nullptr);
}

}  // namespace engine
