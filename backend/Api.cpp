#include "backend/Api.h"

#include <cstdio>
#include <set>

#include "backend/ApiError.h"
#include "backend/Crypto.h"
#include "backend/RequestFields.h"

namespace backend {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace {

constexpr int kMaxJsonDepth = 32;
constexpr const char* kEntityType = "title_player_account";

enum class Auth { None, Session, Entity };

// Nesting depth of a JSON text, counted outside strings; stops early past the limit so a deeply
// nested body never reaches the (recursive) writer.
bool DepthWithin(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

size_t CodePoints(const std::string& text) {
    size_t count = 0;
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

bool ValidEmail(const std::string& email) {
    if (email.size() < 3 || email.size() > 254 || HasControl(email)) return false;
    size_t at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) return false;
    std::string domain = email.substr(at + 1);
    size_t dot = domain.find('.');
    if (domain.empty() || dot == std::string::npos || dot == 0 || domain.back() == '.') return false;
    return email.find_first_of(" ,;<>()[]\\\"") == std::string::npos;
}

bool AlphaNumeric(const std::string& text) {
    for (char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

bool ValidLanguage(const std::string& language) {
    auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    if (language.size() < 2 || !lower(language[0]) || !lower(language[1])) return false;
    if (language == "zh") return false;  // Chinese needs a script: "zh-Hans" or "zh-Hant"
    if (language.size() == 2) return true;
    if (language[2] != '-' || language.size() < 5 || language.size() > 11) return false;
    return AlphaNumeric(language.substr(3));
}

bool ValidEventName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

std::string MediaType(const std::string& contentType) {
    std::string type = Trim(contentType.substr(0, contentType.find(';')));
    for (char& c : type) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return type;
}

std::string Header(const ApiRequest& request, const char* name) {
    auto found = request.headers.find(name);
    return found == request.headers.end() ? std::string() : found->second;
}

ApiResponse Envelope(int status, const ojson& body) {
    ApiResponse response;
    response.status = status;
    response.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return response;
}

ApiResponse ErrorEnvelope(const ApiError& error) {
    ojson body;
    body["code"] = error.httpStatus;
    body["status"] = HttpStatusText(error.httpStatus);
    body["error"] = error.name;
    body["errorCode"] = error.errorCode;
    body["errorMessage"] = error.what();
    if (error.details.is_object() && !error.details.empty()) body["errorDetails"] = error.details;
    if (error.retryAfterSeconds > 0) body["retryAfterSeconds"] = error.retryAfterSeconds;
    ApiResponse response = Envelope(error.httpStatus, body);
    response.retryAfterSeconds = error.retryAfterSeconds;
    return response;
}

// Which profile properties a leaderboard row may carry.
struct ProfileView {
    bool wanted = false;
    bool displayName = false, avatarUrl = false, created = false, lastLogin = false;
};

}  // namespace

struct Api::Impl {
    struct Call {
        const ApiRequest& request;
        RequestFields fields;
        std::string playerId;                  // set once authenticated
        std::optional<AccountRecord> account;  // the caller's account, loaded by the credential check
    };
    using Handler = ojson (Impl::*)(Call&);
    struct Operation {
        const char* path;
        Auth auth;
        Handler handler;
    };

    Impl(Store& s, ApiOptions o)
        : store(s),
          options(std::move(o)),
          titleData(options.dataDir + "/title_data.json"),
          events(options.dataDir + "/events.jsonl") {
        if (!options.now) options.now = SystemNowMs;
    }

    Store& store;
    ApiOptions options;
    TitleDataFile titleData;
    EventLog events;

    static const Operation* Find(const std::string& path);

    ApiResponse Handle(const ApiRequest& request) {
        try {
            const Operation* operation = Find(request.path);
            if (!operation || request.method != "POST") {
                throw ApiError("NotFound",
                               "No such operation: POST /Client/{Operation} or /Profile/SetProfileLanguage");
            }
            if (MediaType(Header(request, "content-type")) != "application/json") {
                throw ApiError("InvalidContentType", "Content-Type must be application/json");
            }
            if (request.body.size() > options.maxBodyBytes) {
                throw ApiError("InvalidParams", "The request body is larger than 64 KiB");
            }
            if (!DepthWithin(request.body, kMaxJsonDepth)) {
                throw ApiError("InvalidParams", "The request body is nested too deeply");
            }
            json body = json::parse(request.body, nullptr, false);
            if (body.is_discarded() || !body.is_object()) {
                throw ApiError("InvalidParams", "The request body must be a JSON object");
            }
            Call call{request, RequestFields(body), {}, std::nullopt};
            if (operation->auth == Auth::Session) call.account = CheckSession(request);
            if (operation->auth == Auth::Entity) call.account = CheckEntity(request);
            if (call.account) call.playerId = call.account->id;
            ojson data = (this->*operation->handler)(call);
            ojson envelope;
            envelope["code"] = 200;
            envelope["status"] = "OK";
            envelope["data"] = std::move(data);
            return Envelope(200, envelope);
        } catch (const ApiError& error) {
            return ErrorEnvelope(error);
        } catch (const std::exception& error) {
            // Store and library messages carry no request values, so they are safe to log.
            fprintf(stderr, "quorbital-backend: %s failed: %s\n", request.path.c_str(), error.what());
            return ErrorEnvelope(ApiError("InternalServerError", "The server failed to handle the request"));
        } catch (...) {
            return ErrorEnvelope(ApiError("InternalServerError", "The server failed to handle the request"));
        }
    }

    // ---- authentication ----

    AccountRecord CheckSession(const ApiRequest& request) {
        std::string ticket = Header(request, "x-authorization");
        if (ticket.empty()) ticket = Header(request, "x-authentication");
        if (ticket.empty()) throw ApiError("NotAuthenticated", "This API method requires a logged-in player");
        std::optional<TokenRecord> record = store.GetToken(TokenKind::SessionTicket, ticket);
        if (!record) throw ApiError("InvalidSessionTicket", "The session ticket is not valid for this title");
        if (record->expires <= options.now())
            throw ApiError("InvalidSessionTicket", "The session ticket has expired");
        std::optional<AccountRecord> account = store.FindAccount(AccountKey::Id, record->playerId);
        if (!account) throw ApiError("InvalidSessionTicket", "The session ticket's account no longer exists");
        return *account;
    }

    AccountRecord CheckEntity(const ApiRequest& request) {
        std::string token = Header(request, "x-entitytoken");
        if (token.empty()) throw ApiError("EntityTokenMissing", "This API method requires an entity token");
        std::optional<TokenRecord> record = store.GetToken(TokenKind::EntityToken, token);
        if (!record) throw ApiError("EntityTokenInvalid", "The entity token is not valid for this title");
        if (record->expires <= options.now())
            throw ApiError("EntityTokenExpired", "The entity token has expired");
        std::optional<AccountRecord> account = store.FindAccount(AccountKey::Id, record->playerId);
        if (!account) throw ApiError("EntityTokenInvalid", "The entity token's account no longer exists");
        return *account;
    }

    std::string NewToken(const std::string& owner) {
        return owner + "-" + options.titleId + "-" + RandomHex(16);
    }

    void CheckTitle(RequestFields& f) {
        std::string title = f.RequiredString("TitleId");
        f.ThrowIfFailed();
        if (title != options.titleId)
            throw ApiError("InvalidTitleId", "The TitleId does not match this title");
    }

    AccountRecord Account(const std::string& id) {
        std::optional<AccountRecord> account = store.FindAccount(AccountKey::Id, id);
        if (!account) throw ApiError("AccountNotFound", "The account does not exist");
        return *account;
    }

    static ojson SettingsForUser() {
        return ojson{{"NeedsAttribution", false}, {"GatherDeviceInfo", true}, {"GatherFocusInfo", true}};
    }

    // Issues a session ticket and an entity token; fills the parts every login result shares.
    ojson StartSession(const AccountRecord& account, int64_t now) {
        int64_t expires = now + options.settings.tokenLifetimeMs;
        std::string ticket = NewToken(account.id);
        std::string entityToken = NewToken(account.entityId);
        store.PutToken(TokenKind::SessionTicket, ticket, {account.id, expires}, now);
        store.PutToken(TokenKind::EntityToken, entityToken, {account.id, expires}, now);
        ojson result;
        result["PlayFabId"] = account.id;
        result["SessionTicket"] = ticket;
        result["EntityToken"] =
            ojson{{"EntityToken", entityToken},
                  {"TokenExpiration", FormatIsoTime(expires)},
                  {"Entity", {{"Id", account.entityId}, {"Type", kEntityType}, {"TypeString", kEntityType}}}};
        result["SettingsForUser"] = SettingsForUser();
        return result;
    }

    ojson LoginResult(const AccountRecord& account, bool newlyCreated, RequestFields& f) {
        int64_t now = options.now();
        int64_t previous = store.TouchLogin(account.id, now);
        ojson result = StartSession(account, now);
        result["NewlyCreated"] = newlyCreated;
        if (previous > 0) result["LastLoginTime"] = FormatIsoTime(previous);
        if (const json* info = f.Object("InfoRequestParameters")) {
            result["InfoResultPayload"] = InfoPayload(account.id, *info);
        }
        return result;
    }

    ojson InfoPayload(const std::string& playerId, const json& info) {
        ojson payload = ojson::object();
        auto flag = [&](const char* name) {
            return info.contains(name) && info[name].is_boolean() && info[name].get<bool>();
        };
        if (flag("GetUserAccountInfo")) payload["AccountInfo"] = AccountInfo(Account(playerId), true);
        if (flag("GetPlayerStatistics")) payload["PlayerStatistics"] = StatisticsOf(playerId, nullptr);
        if (flag("GetTitleData")) payload["TitleData"] = TitleDataOf(nullptr);
        if (flag("GetUserData")) {
            uint32_t version = 0;
            payload["UserData"] = UserDataOf(playerId, false, nullptr, &version);
            payload["UserDataVersion"] = version;
        }
        return payload;
    }

    // ---- logins and accounts ----

    AccountRecord NewAccount(const std::string& origination) {
        AccountRecord account;
        account.id = RandomHex(8);
        account.entityId = RandomHex(8);
        account.created = options.now();
        account.origination = origination;
        return account;
    }

    ojson LoginWithAndroidDeviceID(Call& c) {
        CheckTitle(c.fields);
        std::string device = c.fields.String("AndroidDeviceId").value_or("");
        bool create = c.fields.Bool("CreateAccount").value_or(false);
        c.fields.String("AndroidDevice");
        c.fields.String("OS");
        if (device.empty())
            c.fields.Fail("AndroidDeviceId", "The AndroidDeviceId field is required.");
        else if (device.size() > 256 || HasControl(device))
            c.fields.Fail("AndroidDeviceId", "Invalid device id.");
        c.fields.ThrowIfFailed();
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (std::optional<AccountRecord> account = store.FindAccount(AccountKey::DeviceId, device)) {
                return LoginResult(*account, false, c.fields);
            }
            if (!create) throw ApiError("AccountNotFound", "No account is linked to this device");
            AccountRecord account = NewAccount("Android");
            account.deviceId = device;
            // A concurrent login of the same device may win the race; the loop then logs into its account.
            if (store.CreateAccount(account, options.settings.uniqueDisplayNames) == Conflict::None) {
                return LoginResult(account, true, c.fields);
            }
        }
        throw ApiError("InternalServerError", "The device account could not be created");
    }

    void CheckPassword(RequestFields& f, const std::string& password, const char* field) {
        size_t length = CodePoints(password);
        if (length < 6 || length > 100) {
            f.ThrowIfFailed();
            throw ApiError("InvalidPassword", std::string(field) + " must be between 6 and 100 characters");
        }
    }

    void CheckUsername(RequestFields& f, const std::string& username) {
        if (!AlphaNumeric(username)) {
            f.Fail("Username", "The Username field may hold only letters and digits.");
            f.ThrowIfFailed();
        }
        if (username.size() < 3 || username.size() > 20) {
            throw ApiError("InvalidUsername", "Username must be between 3 and 20 characters");
        }
    }

    void CheckDisplayName(RequestFields& f, const std::string& name) {
        size_t length = CodePoints(name);
        if (HasControl(name)) f.Fail("DisplayName", "The DisplayName field may not hold control characters.");
        if (length < 3 || length > 25)
            f.Fail("DisplayName", "The DisplayName field must be between 3 and 25 characters.");
        f.ThrowIfFailed();
    }

    void CheckEmail(RequestFields& f, const std::string& email) {
        f.ThrowIfFailed();
        if (!ValidEmail(email)) throw ApiError("InvalidEmailAddress", "The email address is not valid");
    }

    ojson LoginWithEmailAddress(Call& c) {
        CheckTitle(c.fields);
        std::string email = c.fields.RequiredString("Email");
        std::string password = c.fields.RequiredString("Password");
        c.fields.ThrowIfFailed();
        std::optional<AccountRecord> account = store.FindAccount(AccountKey::Email, email);
        // The same answer for an unknown address and a wrong password, and the hash is computed in
        // both cases, so a caller learns nothing about which addresses exist.
        bool match = VerifyPassword(password, account ? account->passwordHash : kDummyHash());
        if (!account || !match) throw ApiError("InvalidEmailOrPassword", "Invalid email address or password");
        return LoginResult(*account, false, c.fields);
    }

    const std::string& kDummyHash() {
        static const std::string hash = HashPassword("not a password", options.passwordIterations);
        return hash;
    }

    ojson RegisterPlayFabUser(Call& c) {
        CheckTitle(c.fields);
        std::string username = c.fields.String("Username").value_or("");
        std::string email = c.fields.String("Email").value_or("");
        std::string password = c.fields.String("Password").value_or("");
        std::string displayName = c.fields.String("DisplayName").value_or("");
        bool requireBoth = c.fields.Bool("RequireBothUsernameAndEmail").value_or(true);
        if (requireBoth) {
            if (username.empty()) c.fields.Fail("Username", "The Username field is required.");
            if (email.empty()) c.fields.Fail("Email", "The Email field is required.");
        } else if (username.empty() && email.empty()) {
            c.fields.Fail("Username", "A Username or an Email is required.");
        }
        if (password.empty()) c.fields.Fail("Password", "The Password field is required.");
        c.fields.ThrowIfFailed();
        if (!username.empty()) CheckUsername(c.fields, username);
        if (!email.empty()) CheckEmail(c.fields, email);
        CheckPassword(c.fields, password, "Password");
        if (!displayName.empty()) CheckDisplayName(c.fields, displayName);

        AccountRecord account = NewAccount("Organic");
        account.username = username;
        account.email = email;
        account.displayName = displayName;
        account.passwordHash = HashPassword(password, options.passwordIterations);
        switch (store.CreateAccount(account, options.settings.uniqueDisplayNames)) {
            case Conflict::None:
                break;
            case Conflict::Username:
                throw ApiError("UsernameNotAvailable", "The username is taken");
            case Conflict::Email:
                throw ApiError("EmailAddressNotAvailable", "The email address is taken");
            case Conflict::DisplayName:
                throw ApiError("NameNotAvailable", "The display name is taken");
            default:
                throw ApiError("InternalServerError", "The account could not be created");
        }
        int64_t now = options.now();
        store.TouchLogin(account.id, now);
        ojson result = StartSession(account, now);
        if (!username.empty()) result["Username"] = username;
        return result;
    }

    ojson AddUsernamePassword(Call& c) {
        std::string username = c.fields.RequiredString("Username");
        std::string email = c.fields.RequiredString("Email");
        std::string password = c.fields.RequiredString("Password");
        c.fields.ThrowIfFailed();
        CheckUsername(c.fields, username);
        CheckEmail(c.fields, email);
        CheckPassword(c.fields, password, "Password");
        switch (store.AddCredentials(c.playerId, username, email,
                                     HashPassword(password, options.passwordIterations))) {
            case Conflict::None:
                break;
            case Conflict::AlreadyLinked:
                throw ApiError("AccountAlreadyLinked", "The account already has a username");
            case Conflict::Username:
                throw ApiError("UsernameNotAvailable", "The username is taken");
            case Conflict::Email:
                throw ApiError("EmailAddressNotAvailable", "The email address is taken");
            default:
                throw ApiError("AccountNotFound", "The account does not exist");
        }
        return ojson{{"Username", username}};
    }

    ojson AccountInfo(const AccountRecord& a, bool own) {
        ojson titleInfo;
        if (!a.displayName.empty()) titleInfo["DisplayName"] = a.displayName;
        if (!a.avatarUrl.empty()) titleInfo["AvatarUrl"] = a.avatarUrl;
        titleInfo["Created"] = FormatIsoTime(a.created);
        titleInfo["FirstLogin"] = FormatIsoTime(a.created);
        if (a.lastLogin > 0) titleInfo["LastLogin"] = FormatIsoTime(a.lastLogin);
        if (!a.origination.empty()) titleInfo["Origination"] = a.origination;
        titleInfo["isBanned"] = false;
        titleInfo["TitlePlayerAccount"] =
            ojson{{"Id", a.entityId}, {"Type", kEntityType}, {"TypeString", kEntityType}};
        ojson info;
        info["PlayFabId"] = a.id;
        info["Created"] = FormatIsoTime(a.created);
        if (!a.username.empty()) info["Username"] = a.username;
        info["TitleInfo"] = std::move(titleInfo);
        if (own) {
            ojson privateInfo = ojson::object();
            if (!a.email.empty()) privateInfo["Email"] = a.email;
            info["PrivateInfo"] = std::move(privateInfo);
            if (!a.deviceId.empty()) info["AndroidDeviceInfo"] = ojson{{"AndroidDeviceId", a.deviceId}};
        }
        return info;
    }

    ojson GetAccountInfo(Call& c) {
        static const std::pair<const char*, AccountKey> kKeys[] = {
            {"PlayFabId", AccountKey::Id},
            {"Username", AccountKey::Username},
            {"Email", AccountKey::Email},
            {"TitleDisplayName", AccountKey::DisplayName}};
        std::optional<AccountRecord> account;
        bool searched = false;
        for (const auto& [field, key] : kKeys) {
            std::optional<std::string> value = c.fields.String(field);
            c.fields.ThrowIfFailed();
            if (value && !value->empty()) {
                account = store.FindAccount(key, *value);
                searched = true;
                break;
            }
        }
        if (!searched) account = store.FindAccount(AccountKey::Id, c.playerId);
        if (!account) throw ApiError("AccountNotFound", "The account does not exist");
        return ojson{{"AccountInfo", AccountInfo(*account, account->id == c.playerId)}};
    }

    ojson UpdateUserTitleDisplayName(Call& c) {
        std::string name = c.fields.RequiredString("DisplayName");
        c.fields.ThrowIfFailed();
        CheckDisplayName(c.fields, name);
        switch (store.SetDisplayName(c.playerId, name, options.settings.uniqueDisplayNames)) {
            case Conflict::None:
                break;
            case Conflict::DisplayName:
                throw ApiError("NameNotAvailable", "The display name is taken");
            default:
                throw ApiError("AccountNotFound", "The account does not exist");
        }
        return ojson{{"DisplayName", name}};
    }

    ojson UpdateAvatarUrl(Call& c) {
        std::string url = c.fields.RequiredString("ImageUrl");
        if (url.size() > 2048 || HasControl(url))
            c.fields.Fail("ImageUrl", "The ImageUrl field is not a valid address.");
        c.fields.ThrowIfFailed();
        if (!store.SetAvatarUrl(c.playerId, url))
            throw ApiError("AccountNotFound", "The account does not exist");
        return ojson::object();
    }

    ojson AddOrUpdateContactEmail(Call& c) {
        std::string email = c.fields.RequiredString("EmailAddress");
        CheckEmail(c.fields, email);
        if (!store.SetContactEmail(c.playerId, email))
            throw ApiError("AccountNotFound", "The account does not exist");
        return ojson::object();
    }

    ojson SetProfileLanguage(Call& c) {
        std::optional<std::string> language = c.fields.String("Language");
        std::optional<int64_t> expected = c.fields.Integer("ExpectedVersion", INT32_MIN, INT32_MAX);
        const json* entity = c.fields.Object("Entity");
        c.fields.ThrowIfFailed();
        if (language && !language->empty() && !ValidLanguage(*language)) {
            c.fields.Fail("Language", "The Language field must be a supported ISO 639-1 code.");
            c.fields.ThrowIfFailed();
        }
        const AccountRecord& account = *c.account;
        if (entity) {
            RequestFields e(*entity);
            std::string id = e.String("Id").value_or(account.entityId);
            std::string type = e.String("Type").value_or(kEntityType);
            e.ThrowIfFailed();
            if (id != account.entityId || type != kEntityType) {
                throw ApiError("NotAuthorized", "A player may change only its own profile");
            }
        }
        std::optional<std::string> wanted = language && !language->empty() ? language : std::nullopt;
        std::optional<int32_t> expectedVersion;
        if (expected) expectedVersion = static_cast<int32_t>(*expected);
        LanguageResult result = store.SetLanguage(c.playerId, wanted, expectedVersion);
        static const char* const kOutcomes[] = {"Created", "Updated", "Deleted", "None"};
        if (result.outcome == LanguageOutcome::VersionMismatch) {
            throw ApiError("EntityProfileVersionMismatch",
                           "The profile version does not match ExpectedVersion");
        }
        if (result.outcome == LanguageOutcome::NotFound)
            throw ApiError("AccountNotFound", "The account does not exist");
        return ojson{{"VersionNumber", result.version},
                     {"OperationResult", kOutcomes[static_cast<int>(result.outcome)]}};
    }

    // ---- statistics and leaderboards ----

    void CheckRate(const std::string& playerId) {
        const TitleSettings& s = options.settings;
        int64_t now = options.now();
        int64_t window = static_cast<int64_t>(s.statisticWindowSeconds) * 1000;
        int64_t start = now - now % window;
        if (store.CountRequest(playerId, start, window) > s.statisticUpdatesPerWindow) {
            ApiError error("APIClientRequestRateLimitExceeded",
                           "Too many statistic updates; try again later");
            error.retryAfterSeconds = static_cast<int>((start + window - now + 999) / 1000);
            throw error;
        }
    }

    Aggregation AggregationOf(const std::string& name) const {
        auto found = options.settings.aggregations.find(name);
        return found == options.settings.aggregations.end() ? Aggregation::Last : found->second;
    }

    static void CheckStatisticName(RequestFields& f, const std::string& name) {
        if (name.empty() || name.size() > 128 || HasControl(name)) {
            f.Fail("StatisticName", "The StatisticName field must be 1 to 128 characters.");
        }
    }

    ojson UpdatePlayerStatistics(Call& c) {
        if (!options.settings.clientStatisticsUpdate) {
            throw ApiError("APINotEnabledForGameClientAccess",
                           "Clients may not update statistics in this title");
        }
        CheckRate(c.playerId);
        const json* list = c.fields.Array("Statistics");
        if (!c.fields.Has("Statistics")) c.fields.Fail("Statistics", "The Statistics field is required.");
        c.fields.ThrowIfFailed();
        std::vector<StatisticWrite> writes;
        std::set<std::string> names;
        bool badVersion = false;
        for (const json& item : *list) {
            if (!item.is_object()) {
                c.fields.Fail("Statistics", "Every statistic must be an object.");
                continue;
            }
            RequestFields f(item);
            std::string name = f.RequiredString("StatisticName");
            int64_t value = f.RequiredInteger("Value", INT32_MIN, INT32_MAX);
            std::optional<int64_t> version = f.Integer("Version", 0, UINT32_MAX);
            CheckStatisticName(f, name);
            f.ThrowIfFailed();
            if (version && *version != 0) badVersion = true;
            if (!names.insert(name).second)
                throw ApiError("DuplicateStatisticName", "A statistic is named twice: " + name);
            writes.push_back({name, static_cast<int32_t>(value), AggregationOf(name)});
        }
        c.fields.ThrowIfFailed();
        if (static_cast<int>(writes.size()) > options.settings.maxStatisticsPerCall) {
            throw ApiError("StatisticCountLimitExceeded", "Too many statistics in one call");
        }
        // Statistics here never reset, so version 0 is the only version there is.
        if (badVersion) throw ApiError("StatisticVersionInvalid", "No such statistic version");
        std::string overflow;
        if (!store.UpdateStatistics(c.playerId, writes, &overflow)) {
            throw ApiError("StatisticValueAggregationOverflow",
                           "The sum of " + overflow + " leaves the 32-bit range");
        }
        return ojson::object();
    }

    ojson StatisticsOf(const std::string& playerId, const std::set<std::string>* names) {
        ojson list = ojson::array();
        for (const StatisticValue& s : store.GetStatistics(playerId)) {
            if (names && !names->count(s.name)) continue;
            list.push_back(ojson{{"StatisticName", s.name}, {"Value", s.value}, {"Version", s.version}});
        }
        return list;
    }

    ojson GetPlayerStatistics(Call& c) {
        const json* names = c.fields.Array("StatisticNames");
        const json* versions = c.fields.Array("StatisticNameVersions");
        c.fields.ThrowIfFailed();
        std::set<std::string> wanted;
        if (names) {
            for (const json& n : *names) {
                if (!n.is_string())
                    c.fields.Fail("StatisticNames", "Every statistic name must be a string.");
                else
                    wanted.insert(n.get<std::string>());
            }
        } else if (versions) {
            for (const json& v : *versions) {
                if (!v.is_object()) {
                    c.fields.Fail("StatisticNameVersions", "Every entry must be an object.");
                    continue;
                }
                RequestFields f(v);
                std::string name = f.RequiredString("StatisticName");
                int64_t version = f.RequiredInteger("Version", 0, UINT32_MAX);
                f.ThrowIfFailed();
                if (version == 0) wanted.insert(name);
            }
        }
        c.fields.ThrowIfFailed();
        return ojson{{"Statistics", StatisticsOf(c.playerId, names || versions ? &wanted : nullptr)}};
    }

    struct BoardQuery {
        std::string name;
        int count = 10;
        ProfileView view;
    };

    BoardQuery ReadBoardQuery(RequestFields& f) {
        BoardQuery q;
        q.name = f.RequiredString("StatisticName");
        std::optional<int64_t> count = f.Integer("MaxResultsCount", 0, INT32_MAX);
        if (count && *count > 100)
            f.Fail("MaxResultsCount", "The field MaxResultsCount must be between 0 and 100.");
        std::optional<int64_t> version = f.Integer("Version", INT32_MIN, INT32_MAX);
        std::optional<bool> useVersion = f.Bool("UseSpecificVersion");
        const json* constraints = f.Object("ProfileConstraints");
        CheckStatisticName(f, q.name);
        f.ThrowIfFailed();
        q.count = static_cast<int>(count.value_or(10));
        if (version && useVersion.value_or(true) && *version != 0) {
            throw ApiError("LeaderboardVersionNotAvailable",
                           "Only the current version of this leaderboard exists");
        }
        if (constraints) {
            q.view.wanted = true;
            for (auto& [key, value] : constraints->items()) {
                if (!value.is_boolean()) {
                    f.Fail("ProfileConstraints", "Every profile constraint must be true or false.");
                    continue;
                }
                if (!value.get<bool>()) continue;
                if (key == "ShowDisplayName")
                    q.view.displayName = true;
                else if (key == "ShowAvatarUrl")
                    q.view.avatarUrl = true;
                else if (key == "ShowCreated")
                    q.view.created = true;
                else if (key == "ShowLastLogin")
                    q.view.lastLogin = true;
                else
                    throw ApiError("RequestViewConstraintParamsNotAllowed",
                                   "This title does not show " + key);
            }
            f.ThrowIfFailed();
        }
        return q;
    }

    ojson Row(const BoardEntry& e, const ProfileView& view) {
        ojson row;
        row["PlayFabId"] = e.playerId;
        if (!e.displayName.empty()) row["DisplayName"] = e.displayName;
        row["StatValue"] = e.value;
        row["Position"] = e.position;
        if (view.wanted) {
            ojson profile;
            profile["TitleId"] = options.titleId;
            profile["PlayerId"] = e.playerId;
            if (view.displayName && !e.displayName.empty()) profile["DisplayName"] = e.displayName;
            if (view.avatarUrl && !e.avatarUrl.empty()) profile["AvatarUrl"] = e.avatarUrl;
            if (view.created) profile["Created"] = FormatIsoTime(e.created);
            if (view.lastLogin && e.lastLogin > 0) profile["LastLogin"] = FormatIsoTime(e.lastLogin);
            row["Profile"] = std::move(profile);
        }
        return row;
    }

    ojson Board(const std::vector<BoardEntry>& entries, const ProfileView& view) {
        ojson rows = ojson::array();
        for (const BoardEntry& e : entries) rows.push_back(Row(e, view));
        return ojson{{"Leaderboard", std::move(rows)}, {"Version", 0}};
    }

    ojson GetLeaderboard(Call& c) {
        int64_t start = c.fields.RequiredInteger("StartPosition", 0, INT32_MAX);
        BoardQuery q = ReadBoardQuery(c.fields);
        return Board(store.Range(q.name, start, q.count), q.view);
    }

    // The window holds the player and up to count/2 rows above; near the top it slides down so the
    // count stays full, near the bottom it simply ends. A player without a value is shown after the
    // last row with value 0.
    ojson GetLeaderboardAroundPlayer(Call& c) {
        std::string playerId = c.fields.String("PlayFabId").value_or("");
        BoardQuery q = ReadBoardQuery(c.fields);
        if (playerId.empty()) playerId = c.playerId;
        if (q.count == 0) {
            Account(playerId);
            return Board({}, q.view);
        }
        Store::Window window = store.AroundPlayer(q.name, playerId, q.count);
        if (window.position) return Board(window.entries, q.view);
        AccountRecord account = playerId == c.playerId ? *c.account : Account(playerId);
        // No value yet: the player is shown after the last row with value 0, below the board's tail.
        int64_t size = store.BoardSize(q.name);
        int64_t start = std::max<int64_t>(0, size - q.count / 2);
        std::vector<BoardEntry> entries = store.Range(q.name, start, static_cast<int>(size - start));
        BoardEntry self;
        self.playerId = account.id;
        self.position = static_cast<int32_t>(size);
        self.displayName = account.displayName;
        self.avatarUrl = account.avatarUrl;
        self.created = account.created;
        self.lastLogin = account.lastLogin;
        entries.push_back(self);
        return Board(entries, q.view);
    }

    // ---- title data, user data, currency, events ----

    ojson TitleDataOf(const std::set<std::string>* keys) {
        ojson data = ojson::object();
        for (const auto& [key, value] : titleData.Read()) {
            if (!keys || keys->count(key)) data[key] = value;
        }
        return data;
    }

    std::optional<std::set<std::string>> StringSet(RequestFields& f, const char* field) {
        const json* list = f.Array(field);
        if (!list) return std::nullopt;
        std::set<std::string> out;
        for (const json& item : *list) {
            if (!item.is_string())
                f.Fail(field, std::string("Every entry of ") + field + " must be a string.");
            else
                out.insert(item.get<std::string>());
        }
        return out;
    }

    ojson GetTitleData(Call& c) {
        std::optional<std::set<std::string>> keys = StringSet(c.fields, "Keys");
        c.fields.String("OverrideLabel");
        c.fields.ThrowIfFailed();
        return ojson{{"Data", TitleDataOf(keys ? &*keys : nullptr)}};
    }

    ojson UpdateUserData(Call& c) {
        const json* data = c.fields.Object("Data");
        std::optional<std::set<std::string>> removals = StringSet(c.fields, "KeysToRemove");
        std::string permission = c.fields.String("Permission").value_or("Private");
        if (permission != "Private" && permission != "Public") {
            c.fields.Fail("Permission", "The Permission field must be Private or Public.");
        }
        c.fields.ThrowIfFailed();
        std::vector<UserDataChange> changes;
        auto checkKey = [&](const std::string& raw, std::string* key) {
            *key = Trim(raw);
            if (key->empty() || (*key)[0] == '!' || key->size() > 256 || HasControl(*key)) {
                c.fields.Fail(
                    "Data", "Keys must be non-empty, may not start with '!' and hold no control characters.");
                return false;
            }
            return true;
        };
        if (data) {
            for (auto& [raw, value] : data->items()) {
                std::string key;
                if (!checkKey(raw, &key)) continue;
                if (value.is_null()) {
                    changes.push_back({key, std::nullopt});
                } else if (value.is_string()) {
                    changes.push_back({key, value.get<std::string>()});
                } else {
                    c.fields.Fail("Data", "Every value must be a string or null.");
                }
            }
        }
        if (removals) {
            for (const std::string& raw : *removals) {
                std::string key;
                if (checkKey(raw, &key)) changes.push_back({key, std::nullopt});
            }
        }
        c.fields.ThrowIfFailed();
        uint32_t version = 0;
        if (changes.empty()) {
            store.GetUserData(c.playerId, &version);
        } else {
            version = store.UpdateUserData(c.playerId, changes, permission == "Public", options.now());
        }
        return ojson{{"DataVersion", version}};
    }

    ojson UserDataOf(const std::string& playerId, bool publicOnly, const std::set<std::string>* keys,
                     uint32_t* version) {
        ojson data = ojson::object();
        for (const auto& [key, item] : store.GetUserData(playerId, version)) {
            if (publicOnly && !item.isPublic) continue;
            if (keys && !keys->count(key)) continue;
            data[key] = ojson{{"Value", item.value},
                              {"LastUpdated", FormatIsoTime(item.updated)},
                              {"Permission", item.isPublic ? "Public" : "Private"}};
        }
        return data;
    }

    ojson GetUserData(Call& c) {
        std::string playerId = c.fields.String("PlayFabId").value_or("");
        std::optional<std::set<std::string>> keys = StringSet(c.fields, "Keys");
        std::optional<int64_t> ifChanged = c.fields.Integer("IfChangedFromDataVersion", 0, UINT32_MAX);
        c.fields.ThrowIfFailed();
        if (playerId.empty()) playerId = c.playerId;
        Account(playerId);
        uint32_t version = 0;
        ojson data = UserDataOf(playerId, playerId != c.playerId, keys ? &*keys : nullptr, &version);
        if (ifChanged && version <= *ifChanged) data = ojson::object();
        return ojson{{"Data", std::move(data)}, {"DataVersion", version}};
    }

    ojson ModifyCurrency(Call& c, int sign) {
        if (!options.settings.clientVirtualCurrency) {
            throw ApiError("APINotEnabledForGameClientAccess",
                           "Clients may not change virtual currency in this title");
        }
        std::string code = c.fields.RequiredString("VirtualCurrency");
        int64_t amount = c.fields.RequiredInteger("Amount", 0, INT32_MAX);
        c.fields.ThrowIfFailed();
        auto currency = options.settings.currencies.find(code);
        if (currency == options.settings.currencies.end()) {
            throw ApiError("InvalidVirtualCurrency", "No such virtual currency: " + code);
        }
        int32_t applied = 0;
        int32_t balance = store.ModifyCurrency(c.playerId, code, sign * amount, currency->second, &applied);
        return ojson{{"PlayFabId", c.playerId},
                     {"VirtualCurrency", code},
                     {"BalanceChange", applied},
                     {"Balance", balance}};
    }

    ojson AddUserVirtualCurrency(Call& c) { return ModifyCurrency(c, +1); }
    ojson SubtractUserVirtualCurrency(Call& c) { return ModifyCurrency(c, -1); }

    ojson WritePlayerEvent(Call& c) {
        std::string name = c.fields.RequiredString("EventName");
        const json* body = c.fields.Object("Body");
        std::optional<std::string> timestamp = c.fields.String("Timestamp");
        c.fields.ThrowIfFailed();
        if (!ValidEventName(name)) {
            throw ApiError("InvalidEventField", "EventName must be 1 to 64 letters, digits or underscores");
        }
        int64_t when = options.now();
        if (timestamp && !ParseIsoTime(*timestamp, &when)) {
            c.fields.Fail("Timestamp", "The Timestamp field must be an ISO-8601 date.");
            c.fields.ThrowIfFailed();
        }
        std::string id = RandomHex(16);
        ojson line;
        line["EventId"] = id;
        line["EventName"] = name;
        line["TitleId"] = options.titleId;
        line["PlayFabId"] = c.playerId;
        line["Timestamp"] = FormatIsoTime(when);
        line["Received"] = FormatIsoTime(options.now());
        line["Body"] = body ? ojson::parse(body->dump()) : ojson::object();
        events.Append(line.dump(-1, ' ', false, json::error_handler_t::replace));
        return ojson{{"EventId", id}};
    }
};

const Api::Impl::Operation* Api::Impl::Find(const std::string& path) {
    static const Operation kOperations[] = {
        {"/Client/LoginWithAndroidDeviceID", Auth::None, &Impl::LoginWithAndroidDeviceID},
        {"/Client/LoginWithEmailAddress", Auth::None, &Impl::LoginWithEmailAddress},
        {"/Client/RegisterPlayFabUser", Auth::None, &Impl::RegisterPlayFabUser},
        {"/Client/AddUsernamePassword", Auth::Session, &Impl::AddUsernamePassword},
        {"/Client/UpdatePlayerStatistics", Auth::Session, &Impl::UpdatePlayerStatistics},
        {"/Client/GetPlayerStatistics", Auth::Session, &Impl::GetPlayerStatistics},
        {"/Client/GetLeaderboard", Auth::Session, &Impl::GetLeaderboard},
        {"/Client/GetLeaderboardAroundPlayer", Auth::Session, &Impl::GetLeaderboardAroundPlayer},
        {"/Client/GetTitleData", Auth::Session, &Impl::GetTitleData},
        {"/Client/UpdateUserData", Auth::Session, &Impl::UpdateUserData},
        {"/Client/GetUserData", Auth::Session, &Impl::GetUserData},
        {"/Client/GetAccountInfo", Auth::Session, &Impl::GetAccountInfo},
        {"/Client/UpdateUserTitleDisplayName", Auth::Session, &Impl::UpdateUserTitleDisplayName},
        {"/Client/UpdateAvatarUrl", Auth::Session, &Impl::UpdateAvatarUrl},
        {"/Client/AddOrUpdateContactEmail", Auth::Session, &Impl::AddOrUpdateContactEmail},
        {"/Client/AddUserVirtualCurrency", Auth::Session, &Impl::AddUserVirtualCurrency},
        {"/Client/SubtractUserVirtualCurrency", Auth::Session, &Impl::SubtractUserVirtualCurrency},
        {"/Client/WritePlayerEvent", Auth::Session, &Impl::WritePlayerEvent},
        {"/Profile/SetProfileLanguage", Auth::Entity, &Impl::SetProfileLanguage},
    };
    for (const Operation& op : kOperations) {
        if (path == op.path) return &op;
    }
    return nullptr;
}

Api::Api(Store& store, ApiOptions options) : impl_(std::make_unique<Impl>(store, std::move(options))) {}
Api::~Api() = default;

ApiResponse Api::Handle(const ApiRequest& request) {
    return impl_->Handle(request);
}

ApiResponse Api::ErrorResponse(const std::string& name, const std::string& message) {
    return ErrorEnvelope(ApiError(name, message));
}

}  // namespace backend
