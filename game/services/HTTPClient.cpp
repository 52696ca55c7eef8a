/*
 * Posts login and event records to the configured servers, and other posts to a given address,
 * encrypting the body on request. LoginPost, EventPost and Post check the address, then
 * PostRequest sends the post or queues it while its server's 429 pause lasts. Events go one at a
 * time: the front of events_ stays there until its answer arrives, and that answer starts the
 * next. Update ends expired pauses and releases what waited. Completions capture this, so
 * OnDestroy must cancel whatever is still in flight.
 */
#include "game/services/HTTPClient.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/scene/World.h"
#include "game/core/GameSettings.h"
#include "game/services/AESHelper.h"

namespace DeraZezuDOR {

namespace {

// The runtime's one client, while it exists.
struct HttpSlot {
    HTTPClient* instance = nullptr;
};

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// "https://host:port/base" → the address of a path on it; a host without a scheme is HTTPS.
std::string Join(std::string host, std::string_view path) {
    if (host.empty()) return {};
    if (host.find("://") == std::string::npos) host = "https://" + host;
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + std::string(path);
}

std::string HostOf(std::string_view url) {
    size_t start = url.find("://");
    if (start == std::string_view::npos) return {};
    start += 3;
    size_t end = url.find_first_of("/?#", start);
    std::string_view authority = url.substr(start, end == std::string_view::npos ? url.npos : end - start);
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    // An IPv6 host has colons of its own, so it is cut at the bracket: "[::1]:8080" gives "[::1]".
    // With no closing bracket, npos + 1 wraps to 0 and the host is empty.
    if (!authority.empty() && authority[0] == '[') return Lower(authority.substr(0, authority.find(']') + 1));
    return Lower(authority.substr(0, authority.find(':')));
}

// "https://host:port/path" → "https://host:port": the server a post goes to.
std::string_view OriginOf(std::string_view url) {
    size_t start = url.find("://");
    if (start == std::string_view::npos) return url;
    return url.substr(0, url.find('/', start + 3));
}

// 127.x.y.z written as four numbers, nothing else: "127.0.0.1.example.com" is a name, not loopback.
bool IsLoopbackIpv4(std::string_view host) {
    if (host.rfind("127.", 0) != 0) return false;
    int parts = 1, digits = 0;
    for (char c : host) {
        if (c == '.') {
            if (digits == 0 || digits > 3) return false;
            ++parts;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 4 && digits > 0 && digits <= 3;
}

// Falls back to default settings when the runtime holds none, so callers always get a valid
// reference.
const game::GameSettings& Settings() {
    static const game::GameSettings defaults;
    const game::GameSettings* s = engine::Runtime::Current().Find<game::GameSettings>();
    return s ? *s : defaults;
}

}  // namespace

HTTPClient& HTTPClient::GetInstance() {
    HttpSlot& slot = engine::Runtime::Current().Get<HttpSlot>();
    if (slot.instance) return *slot.instance;
    engine::SceneObject* object = engine::Runtime::Current().GetWorld().Create(ObjectName);
    object->SetPersistent(true);
    // The slot is filled by OnCreate, not here.
    return *object->AddComponent<HTTPClient>();
}

// Unlike GetInstance, this never creates a client; it returns null when there is no runtime or no
// client.
HTTPClient* HTTPClient::Find() {
    if (!engine::Runtime::HasCurrent()) return nullptr;
    HttpSlot* slot = engine::Runtime::Current().Find<HttpSlot>();
    return slot ? slot->instance : nullptr;
}

void HTTPClient::Dispose() {
    HttpSlot& slot = engine::Runtime::Current().Get<HttpSlot>();
    if (!slot.instance) return;
    HTTPClient* client = slot.instance;
    client->OnDestroy();  // at once: nothing it started may call back from here on
    slot.instance = nullptr;
    engine::Runtime::Current().GetWorld().Destroy(client->Owner());
}

// Copies only the base part. Queues, holds and request handles stay with the original, whose
// completions point at it.
HTTPClient::HTTPClient(const HTTPClient& other) : engine::ComponentOf<HTTPClient>(other) {}

void HTTPClient::OnCreate() {
    HttpSlot& slot = GetRuntime().Get<HttpSlot>();
    if (!slot.instance) slot.instance = this;
}

void HTTPClient::OnDestroy() {
    engine::HttpClient& http = GetRuntime().Http();
    for (engine::HttpRequestHandle h : inFlight_) http.Cancel(h);
    inFlight_.clear();
    events_.clear();
    eventUnderWay_ = false;
    // Waiting posts are discarded here without their callbacks being called.
    heldPosts_.clear();
    holds_.clear();
    HttpSlot& slot = GetRuntime().Get<HttpSlot>();
    // OnCreate registers only the first client, so destroying another one must leave the slot
    // alone.
    if (slot.instance == this) slot.instance = nullptr;
}

bool HTTPClient::AllowedUrl(std::string_view url) {
    std::string lower = Lower(url.substr(0, 8));
    if (lower.rfind("https://", 0) == 0) return !HostOf(url).empty();
    if (lower.rfind("http://", 0) != 0) return false;
    std::string host = HostOf(url);
    return host == "localhost" || host == "[::1]" || IsLoopbackIpv4(host);
}

std::string HTTPClient::LoginUrl() const {
    std::string url = Join(Settings().loginHost, LOGIN_POST_PATH);
    return AllowedUrl(url) ? url : std::string();
}

std::string HTTPClient::EventUrl() const {
    std::string url = Join(Settings().eventHost, EVENT_PATH);
    return AllowedUrl(url) ? url : std::string();
}

void HTTPClient::Refuse(std::string_view why) {
    // Each refusal is counted, but only the first is logged.
    ++refused_;
    if (!warned_) engine::Log::Warning(std::string("maker servers: ") + std::string(why));
    warned_ = true;
}

// An empty url means either that no host is set or that the host was refused; the host argument
// tells the two apart.
bool HTTPClient::Sendable(const std::string& host, const std::string& url) {
    if (url.empty()) {
        // No host set (a run without a backend server): nothing to send to, and nothing to say.
        if (host.empty()) ++unsent_;
        if (!host.empty()) Refuse("a host that is neither HTTPS nor loopback; records are not sent there");
        return false;
    }
    return true;
}

void HTTPClient::LoginPost(std::string data, Callback callback, bool needEncry) {
    std::string url = LoginUrl();
    // With nowhere to send, the callback is not called, unlike a refusal in Post.
    if (!Sendable(Settings().loginHost, url)) return;
    PostRequest(std::move(url), std::move(data), needEncry, std::move(callback));
}

void HTTPClient::EventPost(std::string_view jsonString) {
    if (!Sendable(Settings().eventHost, EventUrl())) return;
    // The event under way does not count towards the bound, so the list may hold one more than
    // kMaxWaitingEvents.
    if (events_.size() >= kMaxWaitingEvents + (eventUnderWay_ ? 1 : 0)) {
        // The front one is under way; drop the oldest of those still waiting.
        events_.erase(events_.begin() + (eventUnderWay_ ? 1 : 0));
        ++eventsDropped_;
    }
    events_.emplace_back(jsonString);
    if (!eventUnderWay_) SendNextEvent();
}

double HTTPClient::HeldUntil(std::string_view url) const {
    const std::string_view origin = OriginOf(url);
    for (const auto& [server, until] : holds_)
        if (server == origin) return until;
    return 0;
}

bool HTTPClient::Held(std::string_view url) const {
    return HeldUntil(url) > GetRuntime().Clock().Time();
}

void HTTPClient::NoteRetryAfter(const std::string& url, const engine::HttpResponse& response) {
    if (response.status != 429) return;
    const std::string* header = response.Header("Retry-After");
    if (!header) return;
    // Whole or decimal seconds; a date or anything else is not waited for.
    char* end = nullptr;
    const double seconds = std::strtod(header->c_str(), &end);
    // Rejects text with no leading number, such as a date starting with "Wed", and NaN, which
    // would slip past the comparison with 0.
    if (end == header->c_str() || std::isnan(seconds) || seconds <= 0) return;
    const double until = GetRuntime().Clock().Time() + std::min(seconds, kLongestRetryAfterSeconds);
    const std::string_view origin = OriginOf(url);
    for (auto& [server, held] : holds_)
        if (server == origin) {
            // A hold is only ever lengthened: one lasting until 40 is not cut short by an answer
            // that asks for 30.
            held = std::max(held, until);
            return;
        }
    holds_.emplace_back(std::string(origin), until);
}

void HTTPClient::Update() {
    // Posts and events wait only while a hold is recorded, so without one there is nothing to
    // release.
    if (holds_.empty()) return;
    const double now = GetRuntime().Clock().Time();
    std::erase_if(holds_, [now](const auto& hold) { return hold.second <= now; });
    // Tells PostRequest not to queue a released post behind others for the same server. Without
    // it, two such posts would take turns going to the back and this loop would not end.
    flushing_ = true;
    // Only the front is tested, so posts for other servers also wait behind one whose server is
    // still paused.
    while (!heldPosts_.empty() && !Held(heldPosts_.front().url)) {
        HeldPost post = std::move(heldPosts_.front());
        heldPosts_.pop_front();
        PostRequest(std::move(post.url), std::move(post.body), post.needEncry, std::move(post.callback));
    }
    flushing_ = false;
    if (!eventUnderWay_ && !events_.empty()) SendNextEvent();
}

void HTTPClient::SendNextEvent() {
    if (events_.empty()) return;
    if (Held(EventUrl())) return;  // Update sends it once the server's pause is over
    eventUnderWay_ = true;
    PostRequest(EventUrl(), events_.front(), false, [this](bool, const std::string&) {
        // Cleared first, because SendNextEvent may find the server paused and return; Update
        // restarts the chain only when this is false.
        eventUnderWay_ = false;
        // The event is removed whether it succeeded or failed, so a failed one is not retried.
        if (!events_.empty()) events_.pop_front();
        SendNextEvent();
    });
}

void HTTPClient::Post(std::string url, std::string jsonString, bool needEncry, Callback callback) {
    if (!AllowedUrl(url)) {
        Refuse("refusing a post to an address that is neither HTTPS nor loopback");
        if (callback) callback(false, "refused: the address is neither HTTPS nor loopback");
        return;
    }
    PostRequest(std::move(url), std::move(jsonString), needEncry, std::move(callback));
}

// Checks no address itself, so callers must have done that first.
void HTTPClient::PostRequest(std::string url, std::string jsonString, bool needEncry, Callback callback) {
    // Behind posts that wait for the same server, a new one waits too, so they keep their order.
    const bool behind =
        !flushing_ && std::any_of(heldPosts_.begin(), heldPosts_.end(),
                                  [&](const HeldPost& p) { return OriginOf(p.url) == OriginOf(url); });
    if (Held(url) || behind) {
        if (heldPosts_.size() >= kMaxHeldPosts) {
            // Taken off the queue before its callback runs, since the callback may post again and
            // change the queue.
            HeldPost dropped = std::move(heldPosts_.front());
            heldPosts_.pop_front();
            if (dropped.callback) dropped.callback(false, "dropped while the server asked to wait");
        }
        heldPosts_.push_back({std::move(url), std::move(jsonString), needEncry, std::move(callback)});
        return;
    }
    engine::HttpRequest request;
    request.url = std::move(url);
    if (needEncry) {
        // Encryption happens at sending, so a held post waits as plain text and is encrypted on
        // release.
        std::optional<std::string> sealed = AESHelper::Encrypt(jsonString);
        if (!sealed) {
            if (callback) callback(false, "the cipher key cannot be used");
            return;
        }
        request.body = std::move(*sealed);
    } else {
        request.body = std::move(jsonString);
    }
    request.headers.push_back({std::string(ConnectTypeKey), std::string(ConnectTypeValue)});
    request.timeLimitSeconds = NET_OUT_TIME;
    // The handle is known only once Post returns; the completion always runs later, from Poll.
    auto handle = std::make_shared<engine::HttpRequestHandle>();
    std::string to = request.url;
    *handle = GetRuntime().Http().Post(
        std::move(request), [this, handle, needEncry, url = std::move(to),
                             callback = std::move(callback)](const engine::HttpResponse& r) {
            Forget(*handle);
            ++answered_;
            // Comes before the callback, so that a callback which posts again, as the event chain
            // does, already sees the pause.
            NoteRetryAfter(url, r);
            // Status 0 counts as failure even without error text; anything from 1 to 399 passes as
            // success.
            if (!r.error.empty() || r.status >= 400 || r.status == 0) {
                std::string why = !r.error.empty() ? r.error : "HTTP " + std::to_string(r.status);
                if (callback) callback(false, why);
                return;
            }
            if (!needEncry) {
                if (callback) callback(true, r.body);
                return;
            }
            std::optional<std::string> text = AESHelper::Decrypt(r.body);
            if (text && callback) callback(true, *text);
        });
    // Kept so that OnDestroy can cancel the request; Forget removes it when the answer arrives.
    inFlight_.push_back(*handle);
}

void HTTPClient::Forget(engine::HttpRequestHandle handle) {
    inFlight_.erase(std::remove(inFlight_.begin(), inFlight_.end(), handle), inFlight_.end());
}

}  // namespace DeraZezuDOR
