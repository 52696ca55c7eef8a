/*
 * Checks the fields of account requests, reads or changes the account through the store, and turns
 * the outcome into the JSON a client gets or into an ApiError. The free functions at the top each
 * judge one kind of input, and the handlers that use them do so before the store is asked to
 * change anything. Device and e-mail logins meet in LoginResult, which takes its two tokens from
 * StartSession; registration calls StartSession directly. Passwords are hashed and verified while
 * a turn from HashTurn is held, and failed logins and new accounts are counted through the shared
 * context_.
 */
#include "backend/AccountOperations.h"

#include "backend/Crypto.h"
#include "backend/DisplayName.h"

namespace backend {

namespace {

bool ValidEmail(const std::string& email) {
    if (email.size() < 3 || email.size() > 254 || HasControl(email)) return false;
    size_t at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) return false;
    std::string domain = email.substr(at + 1);
    size_t dot = domain.find('.');
    // The empty test must stay ahead of back(), which may not be called on an empty string; "ab@"
    // gets here with an empty domain.
    if (domain.empty() || dot == std::string::npos || dot == 0 || domain.back() == '.') return false;
    return email.find_first_of(" ,;<>()[]\\\"") == std::string::npos;
}

// Compares against ASCII ranges, so the answer does not depend on the locale and any byte of a
// multi-byte character is refused. An empty text returns true; callers check the length
// themselves.
bool AlphaNumeric(const std::string& text) {
    for (char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Takes two lower-case letters, optionally followed by '-' and 2 to 8 letters or digits. "en",
// "pt-BR" and "zh-Hans" pass; "eng" fails because its third character is not '-', and "zh-Hans-CN"
// fails because the second hyphen is not alphanumeric.
bool ValidLanguage(const std::string& language) {
    auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    if (language.size() < 2 || !lower(language[0]) || !lower(language[1])) return false;
    if (language == "zh") return false;  // Chinese needs a script: "zh-Hans" or "zh-Hant"
    if (language.size() == 2) return true;
    // Only texts of three or more characters get here, so reading language[2] is within bounds.
    // The limits 5 and 11 count the three characters before the suffix.
    if (language[2] != '-' || language.size() < 5 || language.size() > 11) return false;
    return AlphaNumeric(language.substr(3));
}

ojson SettingsForUser() {
    return ojson{{"NeedsAttribution", false}, {"GatherDeviceInfo", true}, {"GatherFocusInfo", true}};
}

// The length is counted in code points, not bytes, so a password of six two-byte characters meets
// the minimum.
void CheckPassword(RequestFields& f, const std::string& password, const char* field) {
    size_t length = CodePoints(password);
    if (length < 6 || length > 100) {
        // Field failures collected earlier are thrown first, so they are not hidden behind the
        // single InvalidPassword error.
        f.ThrowIfFailed();
        throw ApiError("InvalidPassword", std::string(field) + " must be between 6 and 100 characters");
    }
}

// Reports a wrong character as a failure of the field and a wrong length as its own
// InvalidUsername error, so the two reach the client under different names.
void CheckUsername(RequestFields& f, const std::string& username) {
    if (!AlphaNumeric(username)) {
        f.Fail("Username", "The Username field may hold only letters and digits.");
        f.ThrowIfFailed();
    }
    // Past the check above the text is plain ASCII, so size() in bytes is also the number of
    // characters. An empty name passes that check and is refused here.
    if (username.size() < 3 || username.size() > 20) {
        throw ApiError("InvalidUsername", "Username must be between 3 and 20 characters");
    }
}

// Returns the name as it is stored and shown: tidied, and refused when it hides characters or
// shows nothing.
std::string CheckDisplayName(RequestFields& f, const std::string& name) {
    // The rest of the function works on the normalized result, so the limits apply to the name
    // others will see and not to the text as sent.
    NormalizedName normalized = NormalizeDisplayName(name);
    switch (normalized.problem) {
        case NameProblem::None:
            break;
        case NameProblem::Invalid:
        case NameProblem::Control:
            f.Fail("DisplayName", "The DisplayName field may not hold control characters.");
            break;
        case NameProblem::Invisible:
            f.Fail("DisplayName",
                   "The DisplayName field may not hold invisible or text-direction characters.");
            break;
        case NameProblem::Blank:
            f.Fail("DisplayName", "The DisplayName field may not be blank.");
            break;
    }
    // Stops before the length check, so a name refused for its characters does not also get a
    // complaint about its length.
    f.ThrowIfFailed();
    size_t length = CodePoints(normalized.shown);
    if (length < 3 || length > 25)
        f.Fail("DisplayName", "The DisplayName field must be between 3 and 25 characters.");
    f.ThrowIfFailed();
    return normalized.shown;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

void CheckEmail(RequestFields& f, const std::string& email) {
    // A field that already failed is reported as such; without this line its empty value would be
    // answered with InvalidEmailAddress instead.
    f.ThrowIfFailed();
    if (!ValidEmail(email)) throw ApiError("InvalidEmailAddress", "The email address is not valid");
}

}  // namespace

// Issues a session ticket and an entity token; fills the parts every login result shares.
ojson AccountOperations::StartSession(const AccountRecord& account, int64_t now) {
    // The caller passes in now, so the expiry is reckoned from the same clock reading that was
    // recorded as the login time. With now = 1000 and a lifetime of 5000 both tokens expire at
    // 6000.
    int64_t expires = now + context_.options.settings.tokenLifetimeMs;
    std::string ticket = NewToken(account.id);
    std::string entityToken = NewToken(account.entityId);
    int most = context_.options.settings.sessionsPerPlayer;
    context_.store.PutToken(TokenKind::SessionTicket, ticket, {account.id, expires}, now, most);
    // The entity token's text begins with the entity id, but its record holds the player id, as
    // the ticket's does. Authentication looks the account up by that id for both kinds, so storing
    // entityId here would break every entity call.
    context_.store.PutToken(TokenKind::EntityToken, entityToken, {account.id, expires}, now, most);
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

// Fills a record in memory only; the account exists once CreateAccount has accepted it. Callers
// add the device id or the credentials before that.
AccountRecord AccountOperations::NewAccount(const std::string& origination) {
    AccountRecord account;
    account.id = RandomHex(8);
    account.entityId = RandomHex(8);
    account.created = context_.options.now();
    account.origination = origination;
    return account;
}

// Joins owner, title and a random part with hyphens. Tokens are looked up by their whole text, so
// nothing depends on splitting one back into its parts.
std::string AccountOperations::NewToken(const std::string& owner) {
    return owner + "-" + context_.options.titleId + "-" + RandomHex(16);
}

// Throws at once, so handlers that call it first report a missing or wrong title before they look
// at their other fields.
void AccountOperations::CheckTitle(RequestFields& f) {
    std::string title = f.RequiredString("TitleId");
    f.ThrowIfFailed();
    if (title != context_.options.titleId)
        throw ApiError("InvalidTitleId", "The TitleId does not match this title");
}

ojson AccountOperations::LoginResult(const AccountRecord& account, bool newlyCreated, RequestFields& f) {
    int64_t now = context_.options.now();
    // TouchLogin records this login and hands back the time of the one before, which is why it
    // must run once per login and its result be kept. Zero means there was no earlier login, and
    // LastLoginTime is then left out.
    int64_t previous = context_.store.TouchLogin(account.id, now);
    ojson result = StartSession(account, now);
    result["NewlyCreated"] = newlyCreated;
    if (previous > 0) result["LastLoginTime"] = FormatIsoTime(previous);
    if (const json* info = f.Object("InfoRequestParameters")) {
        result["InfoResultPayload"] = InfoPayload(account.id, *info);
    }
    return result;
}

// Adds one part for each flag set to true in the request; with no flags the payload is an empty
// object. The account is read again by its id instead of using the record the login started with.
ojson AccountOperations::InfoPayload(const std::string& playerId, const json& info) {
    ojson payload = ojson::object();
    auto flag = [&](const char* name) {
        // The tests depend on their order: operator[] on a const json needs the key to exist, and
        // get<bool>() throws for another type. A flag that is missing or not a boolean counts as
        // false.
        return info.contains(name) && info[name].is_boolean() && info[name].get<bool>();
    };
    if (flag("GetUserAccountInfo")) payload["AccountInfo"] = AccountInfo(context_.Account(playerId), true);
    if (flag("GetPlayerStatistics"))
        payload["PlayerStatistics"] = statistics_.StatisticsOf(playerId, nullptr);
    if (flag("GetTitleData")) payload["TitleData"] = data_.TitleDataOf(nullptr);
    if (flag("GetUserData")) {
        uint32_t version = 0;
        // UserDataOf fills version through the pointer, so the call must come before version is
        // put in the payload.
        payload["UserData"] = data_.UserDataOf(playerId, false, nullptr, &version);
        payload["UserDataVersion"] = version;
    }
    return payload;
}

ojson AccountOperations::LoginWithAndroidDeviceID(ApiCall& c) {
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
    // The first pass finds the account or tries to create it. If creation meets a conflict, the
    // second pass looks again and normally finds the account that a concurrent login has just
    // made, which is answered with NewlyCreated false. Two passes bound the retry; if the second
    // also ends in a conflict, the request fails with the error after the loop.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (std::optional<AccountRecord> account = context_.store.FindAccount(AccountKey::DeviceId, device)) {
            return LoginResult(*account, false, c.fields);
        }
        if (!create) throw ApiError("AccountNotFound", "No account is linked to this device");
        // Counted on the first pass only, so a request that loses the race and goes round again
        // uses up one creation, not two.
        if (attempt == 0) CountAccountCreation(c.request.clientAddress);
        AccountRecord account = NewAccount("Android");
        account.deviceId = device;
        // A concurrent login of the same device may win the race; the loop then logs into its account.
        if (context_.store.CreateAccount(account, context_.options.settings.uniqueDisplayNames) ==
            Conflict::None) {
            return LoginResult(account, true, c.fields);
        }
    }
    throw ApiError("InternalServerError", "The device account could not be created");
}

ojson AccountOperations::LoginWithEmailAddress(ApiCall& c) {
    CheckTitle(c.fields);
    std::string email = c.fields.RequiredString("Email");
    std::string password = c.fields.RequiredString("Password");
    c.fields.ThrowIfFailed();
    const TitleSettings& s = context_.options.settings;
    // Failed attempts are counted per address and per e-mail address (known or not, so the limit
    // tells nothing either), and checked before any hashing: a guesser spends no server work once
    // refused.
    std::string emailKey = "login-email:" + Lower(email);
    // An empty client address gives an empty key, which both tests below skip; otherwise all
    // callers without an address would share one counter.
    std::string addressKey =
        c.request.clientAddress.empty() ? std::string() : "login-address:" + c.request.clientAddress;
    int window = s.failedLoginWindowSeconds;
    // Adding 0 reads the count without raising it. With a limit of 5, five failures bring the
    // count to 5 and the next attempt is refused before its password is looked at. A limit of 0 or
    // less turns the check off.
    if (s.failedLoginsPerAccount > 0 && context_.Count(emailKey, window, 0) >= s.failedLoginsPerAccount) {
        context_.Refuse(window, "Too many failed logins for this account; try again later");
    }
    if (s.failedLoginsPerAddress > 0 && !addressKey.empty() &&
        context_.Count(addressKey, window, 0) >= s.failedLoginsPerAddress) {
        context_.Refuse(window, "Too many failed logins from this address; try again later");
    }
    std::optional<AccountRecord> account = context_.store.FindAccount(AccountKey::Email, email);
    // The same answer for an unknown address and a wrong password, and a hash is computed in both
    // cases (an unknown address at the cost of new hashes), so a caller learns nothing about which
    // addresses exist.
    PasswordHashGate::Turn turn = context_.HashTurn(c.request.clientAddress);
    // Binds to a string inside account or to the dummyHash_ member without copying, so account
    // must stay in place and unchanged while stored is in use.
    const std::string& stored =
        account && !account->passwordHash.empty() ? account->passwordHash : DummyHash();
    int iterations = 0;
    // VerifyPassword stands on the left on purpose: with account first, the short circuit would
    // skip the hashing for an unknown address and the answer would come back faster.
    bool match = VerifyPassword(password, stored, &iterations) && account;
    // Zero iterations mean that the check above did no hashing. This call only spends the usual
    // work; its result is dropped, as match is already settled.
    if (iterations == 0) VerifyPassword(password, DummyHash(), &iterations);  // a damaged stored hash
    context_.passwordIterationsDone += iterations;
    if (!match) {
        // Only failures add to the counters, so a player who logs in correctly many times never
        // comes closer to the limit.
        if (s.failedLoginsPerAccount > 0) context_.Count(emailKey, window, 1);
        if (s.failedLoginsPerAddress > 0 && !addressKey.empty()) context_.Count(addressKey, window, 1);
        throw ApiError("InvalidEmailOrPassword", "Invalid email address or password");
    }
    return LoginResult(*account, false, c.fields);
}

// Counts first and compares after, hence > where the login check uses >=. With a limit of 3 the
// third account brings the count to 3 and passes, and the fourth brings it to 4 and is refused.
// Nothing is counted when the limit is off or the address is unknown.
void AccountOperations::CountAccountCreation(const std::string& address) {
    const TitleSettings& s = context_.options.settings;
    if (s.accountsPerAddress <= 0 || address.empty()) return;
    if (context_.Count("create-address:" + address, s.accountWindowSeconds, 1) > s.accountsPerAddress) {
        context_.Refuse(s.accountWindowSeconds, "Too many new accounts from this address; try again later");
    }
}

// Adds the work to the running total that Api::PasswordIterationsDone reports, then hashes. Both
// callers hold a hash turn at this point.
std::string AccountOperations::HashNewPassword(const std::string& password) {
    context_.passwordIterationsDone += context_.options.passwordIterations;
    return HashPassword(password, context_.options.passwordIterations);
}

// Built on first use, with the same iteration count as new hashes. call_once makes concurrent
// first callers wait for the one that builds it, and if hashing throws, the next caller tries
// again. The string never changes after that, so it can be returned by reference and read without
// a lock.
const std::string& AccountOperations::DummyHash() {
    std::call_once(dummyHashOnce_, [this] {
        dummyHash_ = HashPassword("not a password", context_.options.passwordIterations);
    });
    return dummyHash_;
}

ojson AccountOperations::RegisterPlayFabUser(ApiCall& c) {
    CheckTitle(c.fields);
    std::string username = c.fields.String("Username").value_or("");
    std::string email = c.fields.String("Email").value_or("");
    std::string password = c.fields.String("Password").value_or("");
    std::string displayName = c.fields.String("DisplayName").value_or("");
    // Both names are required unless the client says otherwise. With the flag set to false, an
    // e-mail address alone or a username alone is enough, which is why each is checked below only
    // when it is given.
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
    if (!displayName.empty()) displayName = CheckDisplayName(c.fields, displayName);
    // The turn is taken after the cheap checks and before the count: bad input never waits for
    // one, and if taking it throws, no creation has been counted.
    PasswordHashGate::Turn turn = context_.HashTurn(c.request.clientAddress);
    // Counted before the store is asked, so an attempt that ends in a taken name uses up one
    // creation as well.
    CountAccountCreation(c.request.clientAddress);

    AccountRecord account = NewAccount("Organic");
    account.username = username;
    account.email = email;
    account.displayName = displayName;
    account.passwordHash = HashNewPassword(password);
    switch (context_.store.CreateAccount(account, context_.options.settings.uniqueDisplayNames)) {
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
    int64_t now = context_.options.now();
    // Registration is also the first login, so the time is recorded here. The result is built
    // without LoginResult and so has neither NewlyCreated nor InfoResultPayload.
    context_.store.TouchLogin(account.id, now);
    ojson result = StartSession(account, now);
    if (!username.empty()) result["Username"] = username;
    return result;
}

ojson AccountOperations::AddUsernamePassword(ApiCall& c) {
    std::string username = c.fields.RequiredString("Username");
    std::string email = c.fields.RequiredString("Email");
    std::string password = c.fields.RequiredString("Password");
    c.fields.ThrowIfFailed();
    CheckUsername(c.fields, username);
    CheckEmail(c.fields, email);
    CheckPassword(c.fields, password, "Password");
    // An account that has its credentials costs no hashing to refuse.
    AccountRecord caller = context_.Account(c.playerId);
    // Either credential is enough to refuse, since username and e-mail address are added together
    // in one step.
    if (!caller.username.empty() || !caller.email.empty()) {
        throw ApiError("AccountAlreadyLinked", "The account already has a username");
    }
    PasswordHashGate::Turn turn = context_.HashTurn(c.request.clientAddress);
    // HashNewPassword is evaluated before the store call begins. A concurrent request may have
    // added credentials since the check above, so AlreadyLinked has to be handled here too.
    switch (context_.store.AddCredentials(c.playerId, username, email, HashNewPassword(password))) {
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

// Builds the public view of an account, and adds the e-mail address and device id only when own is
// true. Callers must pass true only for the player's own account. Empty texts and a zero lastLogin
// are left out instead of being sent as blanks.
ojson AccountOperations::AccountInfo(const AccountRecord& a, bool own) {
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

ojson AccountOperations::GetAccountInfo(ApiCall& c) {
    // The order is the precedence: the first non-empty field decides, and later ones are not read.
    // A request with both Username and Email is looked up by Username alone.
    static const std::pair<const char*, AccountKey> kKeys[] = {{"PlayFabId", AccountKey::Id},
                                                               {"Username", AccountKey::Username},
                                                               {"Email", AccountKey::Email},
                                                               {"TitleDisplayName", AccountKey::DisplayName}};
    std::optional<AccountRecord> account;
    // Keeps "no key was given", which means the caller's own account, apart from "a key was given
    // but matched nothing", which must end in AccountNotFound.
    bool searched = false;
    for (const auto& [field, key] : kKeys) {
        std::optional<std::string> value = c.fields.String(field);
        c.fields.ThrowIfFailed();
        if (value && !value->empty()) {
            account = context_.store.FindAccount(key, *value);
            searched = true;
            break;
        }
    }
    if (!searched) account = context_.store.FindAccount(AccountKey::Id, c.playerId);
    if (!account) throw ApiError("AccountNotFound", "The account does not exist");
    return ojson{{"AccountInfo", AccountInfo(*account, account->id == c.playerId)}};
}

ojson AccountOperations::UpdateUserTitleDisplayName(ApiCall& c) {
    std::string name = c.fields.RequiredString("DisplayName");
    c.fields.ThrowIfFailed();
    name = CheckDisplayName(c.fields, name);
    switch (context_.store.SetDisplayName(c.playerId, name, context_.options.settings.uniqueDisplayNames)) {
        case Conflict::None:
            break;
        case Conflict::DisplayName:
            throw ApiError("NameNotAvailable", "The display name is taken");
        default:
            throw ApiError("AccountNotFound", "The account does not exist");
    }
    // Returns the tidied name as it was stored, which can differ from the one sent.
    return ojson{{"DisplayName", name}};
}

ojson AccountOperations::UpdateAvatarUrl(ApiCall& c) {
    std::string url = c.fields.RequiredString("ImageUrl");
    if (url.size() > 2048 || HasControl(url))
        c.fields.Fail("ImageUrl", "The ImageUrl field is not a valid address.");
    c.fields.ThrowIfFailed();
    if (!context_.store.SetAvatarUrl(c.playerId, url))
        throw ApiError("AccountNotFound", "The account does not exist");
    return ojson::object();
}

ojson AccountOperations::AddOrUpdateContactEmail(ApiCall& c) {
    std::string email = c.fields.RequiredString("EmailAddress");
    CheckEmail(c.fields, email);
    if (!context_.store.SetContactEmail(c.playerId, email))
        throw ApiError("AccountNotFound", "The account does not exist");
    return ojson::object();
}

ojson AccountOperations::SetProfileLanguage(ApiCall& c) {
    std::optional<std::string> language = c.fields.String("Language");
    // The range given here is what makes the later cast to int32_t lossless.
    std::optional<int64_t> expected = c.fields.Integer("ExpectedVersion", INT32_MIN, INT32_MAX);
    const json* entity = c.fields.Object("Entity");
    c.fields.ThrowIfFailed();
    if (language && !language->empty() && !ValidLanguage(*language)) {
        c.fields.Fail("Language", "The Language field must be a supported ISO 639-1 code.");
        c.fields.ThrowIfFailed();
    }
    const std::string& entityId = c.entityId;
    if (entity) {
        // The nested object has its own RequestFields, so its failures are collected separately
        // and need their own ThrowIfFailed. An Id or Type that is left out defaults to the
        // caller's own.
        RequestFields e(*entity);
        std::string id = e.String("Id").value_or(entityId);
        std::string type = e.String("Type").value_or(kEntityType);
        e.ThrowIfFailed();
        if (id != entityId || type != kEntityType) {
            throw ApiError("NotAuthorized", "A player may change only its own profile");
        }
    }
    // A missing language and an empty one both become nullopt, so the store sees a single form of
    // "no language".
    std::optional<std::string> wanted = language && !language->empty() ? language : std::nullopt;
    std::optional<int32_t> expectedVersion;
    if (expected) expectedVersion = static_cast<int32_t>(*expected);
    LanguageResult result = context_.store.SetLanguage(c.playerId, wanted, expectedVersion);
    // Indexed by the value of LanguageOutcome, so the texts must keep the order of that enum.
    // VersionMismatch and NotFound have no text here and must be thrown before the lookup.
    static const char* const kOutcomes[] = {"Created", "Updated", "Deleted", "None"};
    if (result.outcome == LanguageOutcome::VersionMismatch) {
        throw ApiError("EntityProfileVersionMismatch", "The profile version does not match ExpectedVersion");
    }
    if (result.outcome == LanguageOutcome::NotFound)
        throw ApiError("AccountNotFound", "The account does not exist");
    return ojson{{"VersionNumber", result.version},
                 {"OperationResult", kOutcomes[static_cast<int>(result.outcome)]}};
}

}  // namespace backend
