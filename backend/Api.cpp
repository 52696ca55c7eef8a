/*
 * Takes an HTTP-like request, finds the handler for its path in a fixed table, and wraps the
 * handler's JSON or its failure in one common envelope. Api passes its calls on to Impl, which
 * owns the shared context and the operation families that refer to it. A request goes through
 * checks of path, method, content type, size, nesting and JSON form, then authentication, and only
 * then to its handler. Authentication fills in the player and entity ids that handlers act on.
 * Paths served by MakerApi branch off before all of this.
 */
#include "backend/Api.h"

#include <cstdio>

#include "backend/AccountOperations.h"
#include "backend/ApiContext.h"
#include "backend/DataOperations.h"
#include "backend/MaintenanceTimer.h"
#include "backend/MakerApi.h"
#include "backend/StatisticOperations.h"

namespace backend {

namespace {

constexpr int kMaxJsonDepth = 32;

// Reduces a header value to its bare type for an exact comparison. "Application/JSON;
// charset=utf-8" is cut at the semicolon and lowered to "application/json"; without a semicolon
// find returns npos and the whole value is kept.
std::string MediaType(const std::string& contentType) {
    std::string type = Trim(contentType.substr(0, contentType.find(';')));
    for (char& c : type) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return type;
}

// Returns an empty string for a missing header, so callers treat missing and empty alike. Names
// are asked for in lower case and must be found that way in the map.
std::string Header(const ApiRequest& request, const char* name) {
    auto found = request.headers.find(name);
    return found == request.headers.end() ? std::string() : found->second;
}

ApiResponse Envelope(int status, const ojson& body) {
    ApiResponse response;
    response.status = status;
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default would throw.
    // This matters most for error answers, which are built inside catch blocks: a throw there
    // would leave Handle.
    response.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return response;
}

// Details and the retry time appear only when they are set. The retry time goes into the response
// field as well as the body, so code that sends the response need not parse JSON to find it.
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

}  // namespace

// The dispatcher: finds the operation, checks the request's shape and credential, and hands it to
// its family. Every failure thrown below is caught here and nowhere else (see ApiContext.h).
struct Api::Impl {
    using Handler = ojson (*)(Impl&, ApiCall&);
    // The handler is a plain function pointer, so the lambdas in the table cannot capture anything
    // and are given the Impl as an argument.
    struct Operation {
        const char* path;
        Auth auth;
        Handler handler;
    };

    Impl(Store& s, ApiOptions o)
        : context(s, std::move(o)),
          statistics(context),
          data(context),
          accounts(context, statistics, data),
          maker({context.options.dataDir, context.options.settings.loginCipher, context.options.now,
                 context.options.maxBodyBytes}),
          maintenance(context.options.settings.maintenanceSeconds, context.options.settings.quietSeconds,
                      [this] { Maintain(); }) {}

    // Members are built in the order declared here, whatever the initializer list says. context
    // must stay first: the families keep references to it, and maker reads the options from it
    // because o has been moved from by then.
    ApiContext context;
    StatisticOperations statistics;
    DataOperations data;
    AccountOperations accounts;
    MakerApi maker;                // the maker's login and event paths
    MaintenanceTimer maintenance;  // last: its thread stops before the rest goes

    // Runs from the timer's callback as well as from Api::Maintain, so it can overlap with
    // requests being handled.
    MaintenanceReport Maintain() { return context.store.Maintain(context.Now()); }

    static const Operation* Find(const std::string& path);

    ApiResponse Handle(const ApiRequest& request) {
        // Comes before the branch, so requests for the maker's paths are noted by the timer too.
        // The maker call itself is outside the try, and the catch blocks below do not cover it.
        maintenance.NoteRequest();
        if (MakerApi::Serves(request.path)) return maker.Handle(request);
        try {
            const Operation* operation = Find(request.path);
            // A known path with another method gets the same NotFound answer as an unknown path.
            if (!operation || request.method != "POST") {
                throw ApiError("NotFound",
                               "No such operation: POST /Client/{Operation} or /Profile/SetProfileLanguage");
            }
            if (MediaType(Header(request, "content-type")) != "application/json") {
                throw ApiError("InvalidContentType", "Content-Type must be application/json");
            }
            if (request.body.size() > context.options.maxBodyBytes) {
                throw ApiError("InvalidParams", "The request body is larger than 64 KiB");
            }
            // Works on the raw text, after the size limit and before parsing, so an over-nested
            // body is never built into a tree that is costly to walk or destroy.
            if (!JsonDepthWithin(request.body, kMaxJsonDepth)) {
                throw ApiError("InvalidParams", "The request body is nested too deeply");
            }
            // With exceptions turned off, malformed input gives a discarded value, which is tested
            // next. Arrays and bare values parse well but are refused as well, since fields are
            // read by name.
            json body = json::parse(request.body, nullptr, false);
            if (body.is_discarded() || !body.is_object()) {
                throw ApiError("InvalidParams", "The request body must be a JSON object");
            }
            // The two ids start empty and stay so for operations with Auth::None; Authenticate
            // fills them for the others. body is declared first and therefore outlives call.
            ApiCall call{request, RequestFields(body), {}, {}};
            if (operation->auth == Auth::Session) {
                std::string ticket = Header(request, "x-authorization");
                // The second header name is consulted only when the first is missing or empty; if
                // both are sent, x-authorization decides.
                if (ticket.empty()) ticket = Header(request, "x-authentication");
                if (ticket.empty())
                    throw ApiError("NotAuthenticated", "This API method requires a logged-in player");
                Authenticate(call, TokenKind::SessionTicket, ticket);
            } else if (operation->auth == Auth::Entity) {
                std::string token = Header(request, "x-entitytoken");
                if (token.empty())
                    throw ApiError("EntityTokenMissing", "This API method requires an entity token");
                Authenticate(call, TokenKind::EntityToken, token);
            }
            ojson data = operation->handler(*this, call);
            ojson envelope;
            envelope["code"] = 200;
            envelope["status"] = "OK";
            envelope["data"] = std::move(data);
            return Envelope(200, envelope);
        } catch (const ApiError& error) {
            // An ApiError is meant for the client, so its name, message and details are passed on
            // as they are.
            return ErrorEnvelope(error);
        } catch (const std::exception& error) {
            // Store and library messages carry no request values, so they are safe to log.
            fprintf(stderr, "quorbital-backend: %s failed: %s\n", request.path.c_str(), error.what());
            // The client gets a fixed text, while the real message goes only to stderr.
            return ErrorEnvelope(ApiError("InternalServerError", "The server failed to handle the request"));
        } catch (...) {
            return ErrorEnvelope(ApiError("InternalServerError", "The server failed to handle the request"));
        }
    }

    // ---- authentication ----

    // Who the token belongs to: from the session cache, else from the store (token, then its
    // account). The same refusals either way; an expired token is refused even when cached.
    void Authenticate(ApiCall& call, TokenKind kind, const std::string& token) {
        bool ticket = kind == TokenKind::SessionTicket;
        int64_t now = context.Now();
        std::optional<CachedSession> session = context.sessions.Find(kind, token, now);
        if (!session) {
            std::optional<TokenRecord> record = context.store.GetToken(kind, token);
            if (!record) {
                throw ticket
                    ? ApiError("InvalidSessionTicket", "The session ticket is not valid for this title")
                    : ApiError("EntityTokenInvalid", "The entity token is not valid for this title");
            }
            // Starts without an entity id. A record that has already expired skips the account
            // lookup and the cache, and falls through to the common expiry check below.
            session = CachedSession{record->playerId, std::string(), record->expires};
            if (record->expires > now) {
                std::optional<AccountRecord> account =
                    context.store.FindAccount(AccountKey::Id, record->playerId);
                if (!account) {
                    throw ticket
                        ? ApiError("InvalidSessionTicket", "The session ticket's account no longer exists")
                        : ApiError("EntityTokenInvalid", "The entity token's account no longer exists");
                }
                session->entityId = account->entityId;
                // Cached only once the account is known to exist and the entity id is filled in,
                // so a later hit needs neither store lookup.
                context.sessions.Put(kind, token, *session, now);
            }
        }
        // The expiry moment itself counts as expired: a token with expires = 5000 works at 4999
        // and is refused at 5000. The test above uses the matching >, so every session that passes
        // here has its entity id.
        if (session->expires <= now) {
            throw ticket ? ApiError("InvalidSessionTicket", "The session ticket has expired")
                         : ApiError("EntityTokenExpired", "The entity token has expired");
        }
        // Set only after every refusal is past, so a handler that needs a credential never runs
        // with the ids of a rejected token.
        call.playerId = session->playerId;
        call.entityId = session->entityId;
    }
};

const Api::Impl::Operation* Api::Impl::Find(const std::string& path) {
    // This table is the whole list of paths served here, each with the credential it needs. It is
    // static, so the pointer returned by Find stays valid after the call.
    static const Operation kOperations[] = {
        {"/Client/LoginWithAndroidDeviceID", Auth::None,
         [](Impl& i, ApiCall& c) { return i.accounts.LoginWithAndroidDeviceID(c); }},
        {"/Client/LoginWithEmailAddress", Auth::None,
         [](Impl& i, ApiCall& c) { return i.accounts.LoginWithEmailAddress(c); }},
        {"/Client/RegisterPlayFabUser", Auth::None,
         [](Impl& i, ApiCall& c) { return i.accounts.RegisterPlayFabUser(c); }},
        {"/Client/AddUsernamePassword", Auth::Session,
         [](Impl& i, ApiCall& c) { return i.accounts.AddUsernamePassword(c); }},
        {"/Client/UpdatePlayerStatistics", Auth::Session,
         [](Impl& i, ApiCall& c) { return i.statistics.UpdatePlayerStatistics(c); }},
        {"/Client/GetPlayerStatistics", Auth::Session,
         [](Impl& i, ApiCall& c) { return i.statistics.GetPlayerStatistics(c); }},
        {"/Client/GetLeaderboard", Auth::Session,
         [](Impl& i, ApiCall& c) { return i.statistics.GetLeaderboard(c); }},
        {"/Client/GetLeaderboardAroundPlayer", Auth::Session,
         [](Impl& i, ApiCall& c) { return i.statistics.GetLeaderboardAroundPlayer(c); }},
        {"/Client/GetTitleData", Auth::Session, [](Impl& i, ApiCall& c) { return i.data.GetTitleData(c); }},
        {"/Client/UpdateUserData", Auth::Session,
         [](Impl& i, ApiCall& c) { return i.data.UpdateUserData(c); }},
        {"/Client/GetUserData", Auth::Session, [](Impl& i, ApiCall& c) { return i.data.GetUserData(c); }},
        {"/Client/GetAccountInfo", Auth::Session,
         [](Impl& i, ApiCall& c) { return i.accounts.GetAccountInfo(c); }},
        {"/Client/UpdateUserTitleDisplayName", Auth::Session,
         [](Impl& i, ApiCall& c) { return i.accounts.UpdateUserTitleDisplayName(c); }},
        {"/Client/UpdateAvatarUrl", Auth::Session,
         [](Impl& i, ApiCall& c) { return i.accounts.UpdateAvatarUrl(c); }},
        {"/Client/AddOrUpdateContactEmail", Auth::Session,
         [](Impl& i, ApiCall& c) { return i.accounts.AddOrUpdateContactEmail(c); }},
        {"/Client/AddUserVirtualCurrency", Auth::Session,
         [](Impl& i, ApiCall& c) { return i.data.AddUserVirtualCurrency(c); }},
        {"/Client/SubtractUserVirtualCurrency", Auth::Session,
         [](Impl& i, ApiCall& c) { return i.data.SubtractUserVirtualCurrency(c); }},
        {"/Client/WritePlayerEvent", Auth::Session,
         [](Impl& i, ApiCall& c) { return i.data.WritePlayerEvent(c); }},
        {"/Profile/SetProfileLanguage", Auth::Entity,
         [](Impl& i, ApiCall& c) { return i.accounts.SetProfileLanguage(c); }},
    };
    for (const Operation& op : kOperations) {
        // The match is exact, including case and any trailing slash: "/client/GetTitleData" finds
        // nothing.
        if (path == op.path) return &op;
    }
    return nullptr;
}

Api::Api(Store& store, ApiOptions options) : impl_(std::make_unique<Impl>(store, std::move(options))) {}
// Defined here, where Impl is complete, because the unique_ptr must be able to destroy it.
Api::~Api() = default;

ApiResponse Api::Handle(const ApiRequest& request) {
    return impl_->Handle(request);
}

MaintenanceReport Api::Maintain() {
    return impl_->Maintain();
}

int64_t Api::PasswordIterationsDone() const {
    // An atomic read, so it can be called while requests on other threads are adding to the total.
    return impl_->context.passwordIterationsDone.load();
}

// Gives callers outside the dispatcher the same error envelope for failures that never pass
// through Handle.
ApiResponse Api::ErrorResponse(const std::string& name, const std::string& message) {
    return ErrorEnvelope(ApiError(name, message));
}

}  // namespace backend
