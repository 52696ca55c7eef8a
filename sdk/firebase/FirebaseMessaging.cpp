/*
 * Keeps a push token and feeds push messages to one listener. Registering, renewing and Deliver()
 * only record what is due; Poll() hands over the token first, then scans the inbox folder, then
 * empties the waiting queue, so a file found by a scan can reach the listener in that same poll.
 * None of this starts until a token listener is set. Topic and permission calls are only appended
 * to a list.
 */
#include "sdk/firebase/FirebaseMessaging.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace sdk {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTokenFile = "push_token";
constexpr const char* kTokenPrefix = "desktop:";

bool IsToken(const std::string& text) {
    // The prefix is 8 characters and 64 digits follow, 72 in all; the 8 here must change with
    // kTokenPrefix. The length is tested before begin() + 8 is formed, so a short text is never
    // read past its end. Capital hex digits fail, since NewToken() writes none.
    if (text.rfind(kTokenPrefix, 0) != 0 || text.size() != 8 + 64) return false;
    return std::all_of(text.begin() + 8, text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string NewToken() {
    std::random_device random;
    static const char* digits = "0123456789abcdef";
    std::string token = kTokenPrefix;
    // Sixteen draws give four digits each, the 64 that IsToken() asks for. Only the low 16 bits of
    // a draw are used, lowest digit first: a draw ending in 0x1a2b adds "b2a1".
    for (int i = 0; i < 16; ++i) {
        unsigned v = random();
        for (int k = 0; k < 4; ++k) token += digits[(v >> (4 * k)) & 15];
    }
    return token;
}

std::string ReadSmallFile(const fs::path& path, size_t limit, bool& tooLarge) {
    std::ifstream in(path, std::ios::binary);
    // One byte more than the limit is asked for, which tells a full file from a larger one without
    // reading the rest: at a limit of 65536, a read of 65536 bytes passes and one of 65537 is too
    // large. A file that cannot be opened gives an empty text, which FromJson() then refuses.
    std::string text(limit + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    tooLarge = text.size() > limit;
    return text;
}

}  // namespace

FirebaseMessaging& FirebaseMessaging::Instance() {
    return engine::Runtime::Current().Get<FirebaseMessaging>();
}

FirebaseMessaging::FirebaseMessaging() : FirebaseMessaging(engine::Runtime::Current()) {}

FirebaseMessaging::FirebaseMessaging(engine::Runtime& runtime) : runtime_(runtime) {
    runtime.AddFramePoll([this] { Poll(); });
}

void FirebaseMessaging::SetDataDirectory(std::string dir) {
    dataDir_ = std::move(dir);
}

void FirebaseMessaging::MakeToken(bool renew) {
    fs::path file = fs::path(dataDir_) / kTokenFile;
    if (!renew && !dataDir_.empty()) {
        std::ifstream in(file);
        std::string kept;
        std::getline(in, kept);
        // A kept line that is not a whole token counts as no token, and a new one is made below.
        if (IsToken(kept)) {
            token_ = kept;
            return;
        }
    }
    // Set before the disk is touched, so a failed write does not stop this run from using the new
    // token.
    token_ = NewToken();
    if (dataDir_.empty()) return;
    // Written beside and renamed into place, so a crash never leaves half a token.
    std::error_code error;
    fs::create_directories(dataDir_, error);
    fs::path partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << token_ << '\n';
        // The flush brings a write error out here, while the rename can still be skipped and the
        // earlier file left alone. The enclosing scope closes the stream before the rename.
        if (!out.flush()) error = std::make_error_code(std::errc::io_error);
    }
    if (!error) fs::rename(partial, file, error);
    if (error)
        engine::Log::Warning("push: cannot keep the push token in " + dataDir_ +
                             "; a new one comes next run");
}

void FirebaseMessaging::SetTokenReceived(TokenCall call) {
    onToken_ = std::move(call);
    // The data directory has to be set before this call: the token is read or made here, and a
    // directory given later is not searched for one. Registering again keeps the token and hands
    // it over again.
    if (token_.empty()) MakeToken(false);
    tokenDue_ = true;
    nextScan_ = runtime_.Clock().Time();
}

void FirebaseMessaging::SetMessageReceived(MessageCall call) {
    onMessage_ = std::move(call);
}

void FirebaseMessaging::RenewToken() {
    MakeToken(true);
    // Two renewals before a poll lead to one call, with the later token.
    tokenDue_ = true;
}

void FirebaseMessaging::Deliver(FirebaseMessage message) {
    if (message.messageId.empty()) message.messageId = "m" + std::to_string(++serial_);
    // Making room before adding keeps the queue at 100 at most: with 100 waiting, the next message
    // pushes out the oldest and dropped_ grows by one.
    if (waiting_.size() >= kMaxWaitingMessages) {
        waiting_.pop_front();
        ++dropped_;
    }
    waiting_.push_back(std::move(message));
}

std::optional<FirebaseMessage> FirebaseMessaging::FromTitleBody(std::string_view text) {
    size_t bar = text.find('|');
    // The first bar splits the text, so "Hi|a|b" gives the title "Hi" and the body "a|b".
    if (bar == std::string_view::npos) return std::nullopt;
    FirebaseMessage m;
    m.from = "scenario";
    m.notification =
        FirebaseNotification{std::string(text.substr(0, bar)), std::string(text.substr(bar + 1))};
    return m;
}

std::optional<FirebaseMessage> FirebaseMessaging::FromJson(std::string_view text) {
    // With exceptions switched off, bad JSON comes back as a discarded value, which is no object
    // either, so one test covers both cases.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    FirebaseMessage m;
    m.from = "inbox";
    auto title = j.find("title");
    auto body = j.find("body");
    // The types are checked before value() is used below, because value() throws when the key
    // holds another type.
    if ((title != j.end() && !title->is_string()) || (body != j.end() && !body->is_string()))
        return std::nullopt;
    if (title != j.end() || body != j.end())
        m.notification =
            FirebaseNotification{j.value("title", std::string()), j.value("body", std::string())};
    if (auto data = j.find("data"); data != j.end()) {
        if (!data->is_object()) return std::nullopt;
        for (auto& [key, value] : data->items()) {
            // One value that is not text refuses the whole message, so a listener never gets part
            // of the data.
            if (!value.is_string()) return std::nullopt;
            m.data[key] = value.get<std::string>();
        }
    }
    return m;  // other keys are the sender's own and are ignored
}

void FirebaseMessaging::ScanInbox() {
    fs::path inbox = fs::path(dataDir_) / "inbox";
    std::error_code error;
    if (!fs::is_directory(inbox, error)) return;
    // The paths are gathered first because the loop below removes and moves files, which must not
    // happen to a folder while it is being walked.
    std::vector<fs::path> files;
    for (fs::directory_iterator it(inbox, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        // The test for a regular file also keeps the damaged folder, which lies inside the inbox,
        // out of the list.
        if (name.empty() || name[0] == '.' || !it->is_regular_file(error)) continue;
        files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());  // by name, so the order of delivery is known
    for (const fs::path& file : files) {
        bool tooLarge = false;
        std::string text = ReadSmallFile(file, kMaxInboxFileBytes, tooLarge);
        std::optional<FirebaseMessage> message = tooLarge ? std::nullopt : FromJson(text);
        if (message) {
            // Read once: a message whose file cannot be removed is not delivered either.
            if (fs::remove(file, error)) Deliver(std::move(*message));
            // When the removal failed, the file is not counted as refused, and the next scan reads
            // it again.
            continue;
        }
        ++refused_;
        fs::path damaged = inbox / "damaged";
        fs::create_directories(damaged, error);
        // A file of the same name refused earlier stays: this one takes the next free "NAME.N".
        fs::path target = damaged / file.filename();
        for (int n = 1; fs::exists(target, error) && n < 10000; ++n)
            target = damaged / (file.filename().string() + "." + std::to_string(n));
        std::string refused = "push inbox: " + file.filename().string() + " is not a push message; ";
        fs::rename(file, target, error);
        if (!error) {
            engine::Log::Warning(refused + "moved to inbox/damaged/" + target.filename().string());
            continue;
        }
        // It cannot be kept aside: deleting it stops it being refused again on every look.
        std::error_code removeError;
        if (fs::remove(file, removeError))
            engine::Log::Warning(refused + "it could not be moved aside (" + error.message() +
                                 ") and is deleted");
        else
            engine::Log::Warning(refused + "it could neither be moved aside nor deleted (" +
                                 removeError.message() + ")");
    }
}

void FirebaseMessaging::Poll() {
    if (!onToken_) return;  // messaging has not started
    if (tokenDue_) {
        // Cleared before the call, so a listener that renews the token sets it again and hears of
        // the new one at the next poll.
        tokenDue_ = false;
        onToken_(token_);
    }
    if (!dataDir_.empty() && runtime_.Clock().Time() >= nextScan_) {
        // Counted from now and not from the time that was planned, so a five-second frame leads to
        // one scan and not to five.
        nextScan_ = runtime_.Clock().Time() + kInboxPeriodSeconds;
        ScanInbox();
    }
    // Without a message listener the inbox is still read and its files removed; the messages wait
    // in the queue.
    if (!onMessage_) return;
    while (!waiting_.empty()) {
        // The message leaves the queue before the listener runs, so the listener may call
        // Deliver(); what it adds goes out in this same loop.
        FirebaseMessage message = std::move(waiting_.front());
        waiting_.pop_front();
        ++delivered_;
        onMessage_(message);
    }
}

void FirebaseMessaging::SubscribeAsync(std::string_view topic) {
    calls_.push_back("subscribe:" + std::string(topic));
}

void FirebaseMessaging::UnsubscribeAsync(std::string_view topic) {
    calls_.push_back("unsubscribe:" + std::string(topic));
}

void FirebaseMessaging::RequestPermissionAsync() {
    calls_.push_back("requestPermission");
}

}  // namespace sdk
