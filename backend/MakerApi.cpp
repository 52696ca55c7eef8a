/*
 * Takes event and login records posted by the game and appends them to daily JSON-lines files.
 * Handle checks method, size, media type and path, then passes the request to Event or Login,
 * which validate the record and store it through Keep. Events arrive as plain JSON; login records
 * arrive encrypted, and a successful login is answered encrypted as well. Exceptions thrown on the
 * way end in Handle as a 500 answer.
 */
#include "backend/MakerApi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>

#include "backend/Crypto.h"
#include "backend/RequestFields.h"

namespace backend {

using ojson = nlohmann::ordered_json;

namespace {

constexpr int kMaxDepth = 8;

// The body repeats the HTTP status as its code, except that success is 0. These answers go out as
// plain JSON, including those that refuse a login.
ApiResponse Answer(int status, const std::string& message) {
    ojson body;
    body["code"] = status == 200 ? 0 : status;
    body["message"] = message;
    return ApiResponse{status, body.dump(), 0};
}

// Cuts parameters and outer blanks and lowers the case: " Application/JSON ; charset=utf-8"
// becomes "application/json". The header is looked up by its lower-case name, and a missing one
// gives an empty string.
std::string MediaType(const ApiRequest& request) {
    auto found = request.headers.find("content-type");
    if (found == request.headers.end()) return std::string();
    std::string type = found->second.substr(0, found->second.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
    size_t start = type.find_first_not_of(" \t");
    type = start == std::string::npos ? std::string() : type.substr(start);
    for (char& c : type)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return type;
}

// An object parsed in its own key order, or a discarded value.
ojson ParseObject(const std::string& text) {
    // The depth is checked on the text before parsing, so deeply nested input never reaches the
    // parser.
    if (!JsonDepthWithin(text, kMaxDepth)) return ojson(ojson::value_t::discarded);
    // With exceptions switched off, malformed text yields a discarded value, which the object test
    // below turns away as well.
    ojson j = ojson::parse(text, nullptr, false);
    if (!j.is_object()) return ojson(ojson::value_t::discarded);
    return j;
}

bool IsText(const ojson& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string();
}

// The key must be present even when its value is null; leaving it out is refused.
bool IsTextOrNull(const ojson& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && (it->is_string() || it->is_null());
}

// What the event server needs to file a record: its event and when the game sent it.
bool ReadableEvent(const ojson& e) {
    auto type = e.find("event_type");
    auto stamp = e.find("timestamp");
    // The timestamp must be a JSON integer, so 1.5 and "1" both fail. The device_id has to be text
    // but may be empty, unlike the event type.
    return type != e.end() && type->is_string() && !type->get_ref<const std::string&>().empty() &&
           stamp != e.end() && stamp->is_number_integer() && IsText(e, "device_id");
}

// The login record's shape: the common parameters with the installation's identity, and the
// account fields as text or null.
bool ReadableLogin(const ojson& r) {
    auto common = r.find("commonParam");
    if (common == r.end() || !common->is_object()) return false;
    const ojson& c = *common;
    auto uid = c.find("uid");
    if (uid == c.end() || !uid->is_number_integer()) return false;
    for (const char* key : {"appId", "deviceId", "pushToken", "appsflyer"})
        if (!IsText(c, key)) return false;
    // IsText comes first because indexing a const object requires the key to exist. An empty id is
    // refused since the account number is computed from it.
    if (!IsText(r, "deviceId") || r["deviceId"].get_ref<const std::string&>().empty()) return false;
    for (const char* key : {"googleToken", "facebookToken", "name"})
        if (!IsTextOrNull(r, key)) return false;
    return true;
}

// FNV-1a of the device id, folded to a positive 31-bit number: the same installation always gets
// the same account number.
int32_t AccountNumber(const std::string& deviceId) {
    // Unsigned arithmetic wraps at 32 bits, as the hash requires. Changing the constants or the
    // mask would give existing installations different account numbers.
    uint32_t h = 2166136261u;
    for (unsigned char c : deviceId) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int32_t>(h & 0x7fffffff);
}

std::string UtcDay(int64_t ms) {
    // Division rounds towards zero, so times before 1970 need one second less unless they are
    // whole: -1 ms becomes second -1 and falls on 1969-12-31, not 1970-01-01.
    time_t t = static_cast<time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    struct tm parts {};
    gmtime_r(&t, &parts);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return text;
}

}  // namespace

struct MakerApi::Impl {
    MakerApiOptions options;
    std::mutex fileMutex;  // one writer at a time per process; each line is a single write

    // Appends one line to DIR/kind/DAY.jsonl, creating the folder on first use.
    void Keep(const char* kind, const std::string& line) {
        std::string dir = options.dataDir + "/" + kind;
        std::string path = dir + "/" + UtcDay(options.now()) + ".jsonl";
        std::string text = line + "\n";
        std::lock_guard<std::mutex> lock(fileMutex);
        // Tried on every call, with EEXIST as the usual outcome. Only the last folder is created,
        // so the data directory must already exist.
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot create " + dir);
        // O_APPEND puts each write at the current end of the file, even when another process
        // appends to it too.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) throw std::runtime_error("cannot open " + path);
        ssize_t written = write(fd, text.data(), text.size());
        close(fd);
        // A short write counts as a failure; the part already written stays in the file.
        if (written != static_cast<ssize_t>(text.size())) throw std::runtime_error("cannot write " + path);
    }

    ApiResponse Event(const ApiRequest& request) {
        ojson record = ParseObject(request.body);
        if (record.is_discarded() || !ReadableEvent(record))
            return Answer(400, "The event record could not be read");
        // Stores the parsed record dumped again, which keeps the key order and unknown fields but
        // brings it onto one line. The client sees success only after this returns.
        Keep("events", record.dump());
        return Answer(200, "OK");
    }

    // Deciphers, validates and stores the record, then builds an account answer from it. No
    // account is looked up: the number follows from the device id, and the token is new at each
    // login.
    ApiResponse Login(const ApiRequest& request) {
        std::optional<std::string> text = options.cipher.Decrypt(request.body);
        if (!text) return Answer(400, "The login record could not be deciphered");
        ojson record = ParseObject(*text);
        if (record.is_discarded() || !ReadableLogin(record))
            return Answer(400, "The login record could not be read");
        int64_t now = options.now();
        ojson line;
        line["received"] = now;
        line["record"] = record;
        // Stored before the answer is built, so a failure further down still leaves the login on
        // file.
        Keep("logins", line.dump());

        const ojson& common = record["commonParam"];
        ojson data;
        data["uid"] = AccountNumber(record["deviceId"].get<std::string>());
        data["appId"] = common["appId"];
        // ReadableLogin lets the name be null; the answer turns that into empty text, so the
        // client gets a string either way.
        data["name"] = record["name"].is_string() ? record["name"] : ojson("");
        for (const char* key :
             {"avatar", "phoneNumber", "email", "facebookId", "morvoCode", "invitedMorvoCode"})
            data[key] = "";
        data["accessToken"] = RandomHex(16);
        ojson answer;
        answer["code"] = 0;
        answer["data"] = std::move(data);
        answer["message"] = "OK";
        // The same key and vector that opened the request seal the answer.
        std::optional<std::string> sealed = options.cipher.Encrypt(answer.dump());
        if (!sealed) throw std::runtime_error("the login cipher is not usable");
        return ApiResponse{200, *sealed, 0};
    }
};

// Lets a caller route by path alone; the method and the content are judged later, in Handle.
bool MakerApi::Serves(const std::string& path) {
    return path == kLoginPath || path == kEventPath;
}

MakerApi::MakerApi(MakerApiOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    // Keep and Login call the clock unconditionally, so an unset one must be filled in here.
    if (!impl_->options.now) impl_->options.now = SystemNowMs;
}

MakerApi::~MakerApi() = default;

ApiResponse MakerApi::Handle(const ApiRequest& request) {
    try {
        if (request.method != "POST") return Answer(404, "No such operation");
        // Size is checked before any deciphering or parsing is spent on the body.
        if (request.body.size() > impl_->options.maxBodyBytes)
            return Answer(413, "The record is larger than 64 KiB");
        if (MediaType(request) != "application/json")
            return Answer(400, "Content-Type must be application/json");
        if (request.path == kEventPath) return impl_->Event(request);
        if (request.path == kLoginPath) return impl_->Login(request);
        return Answer(404, "No such operation");
    } catch (const std::exception& e) {
        // File and cipher messages carry no record values, so they are safe to log.
        std::fprintf(stderr, "quorbital-backend: %s failed: %s\n", request.path.c_str(), e.what());
        return Answer(500, "The server failed to keep the record");
    } catch (...) {
        return Answer(500, "The server failed to keep the record");
    }
}

}  // namespace backend
