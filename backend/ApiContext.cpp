/*
 * Shared helpers behind the API operations: fixed-window counters kept in the store, a gate on
 * running password hashes, an account lookup, and text checks. Count and Refuse derive the window
 * from the clock in the same way, so a limit counted with one is refused until that same window
 * ends. Refusals and missing accounts leave as ApiError exceptions, not as return values.
 */
#include "backend/ApiContext.h"

namespace backend {

// `o` is moved from in the second initialiser, so the members after it read `options`. This relies
// on `options` being declared before them.
ApiContext::ApiContext(Store& s, ApiOptions o)
    : store(s),
      options(std::move(o)),
      titleData(options.dataDir + "/title_data.json"),
      events(options.dataDir, options.settings.eventFileBytes),
      sessions(static_cast<int64_t>(options.settings.sessionCacheSeconds) * 1000, 100000),
      passwordHashes(options.settings.passwordHashesPerAddress, options.settings.passwordHashesInAll) {
    if (!options.now) options.now = SystemNowMs;
    if (options.passwordIterations <= 0) options.passwordIterations = options.settings.passwordIterations;
}

int64_t ApiContext::Count(const std::string& key, int windowSeconds, int64_t amount) {
    int64_t now = Now();
    int64_t window = static_cast<int64_t>(windowSeconds) * 1000;
    // Windows align to multiples of their length, not to the first hit: at 125,000 ms a 60 s
    // window starts at 120,000.
    return store.CountInWindow(key, now - now % window, window, amount);
}

void ApiContext::Refuse(int windowSeconds, const std::string& message) {
    int64_t now = Now();
    int64_t window = static_cast<int64_t>(windowSeconds) * 1000;
    int64_t end = now - now % window + window;
    ApiError error("APIClientRequestRateLimitExceeded", message);
    // Rounded up so a client never retries early: 55,001 ms left gives 56 seconds.
    error.retryAfterSeconds = static_cast<int>((end - now + 999) / 1000);
    throw error;
}

PasswordHashGate::Turn ApiContext::HashTurn(const std::string& address) {
    bool granted = false;
    PasswordHashGate::Turn turn = passwordHashes.Enter(address, &granted);
    if (!granted) {
        ApiError error("APIClientRequestRateLimitExceeded", "Too many logins at once; try again in a moment");
        error.retryAfterSeconds = 1;
        throw error;
    }
    return turn;
}

AccountRecord ApiContext::Account(const std::string& id) {
    std::optional<AccountRecord> account = store.FindAccount(AccountKey::Id, id);
    if (!account) throw ApiError("AccountNotFound", "The account does not exist");
    return *account;
}

size_t CodePoints(const std::string& text) {
    size_t count = 0;
    // UTF-8 continuation bytes look like 10xxxxxx; counting the other bytes counts characters.
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

// C0 controls, DEL and the C1 controls (U+0080..U+009F, encoded C2 80..C2 9F).
bool HasControl(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
    }
    return false;
}

std::string Trim(const std::string& text) {
    size_t a = text.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return std::string();
    size_t b = text.find_last_not_of(" \t\r\n");
    return text.substr(a, b - a + 1);
}

}  // namespace backend
