/*
 * Keeps accounts, tokens, statistics, boards, user data and currency in Redis, under one key
 * prefix per title. Store methods lease a pooled connection, send plain commands or a Lua script
 * over it, and turn the replies into records. Redis runs a script as one atomic step, so the
 * conflict checks inside a script still hold when its writes happen. A board is a sorted set whose
 * members carry value, sequence number and player id in their own text, so its order needs no
 * scores. The constructor brings the display name index up to date before the store can be used.
 */
#include "backend/store/RedisStore.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "backend/DisplayName.h"
#include "backend/store/SortKey.h"

namespace backend {

namespace {

// freeReplyObject also frees the nested elements, so a pointer taken from element[] is valid only
// while the ReplyPtr that owns the outer reply lives.
struct ReplyDeleter {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using ReplyPtr = std::unique_ptr<redisReply, ReplyDeleter>;

// Nil, array and null replies all become an empty string, so a caller that must tell a missing
// field from an empty one has to look at the reply type itself, as GetMeta does. The explicit
// length keeps zero bytes inside a value.
std::string Text(const redisReply* r) {
    if (!r) return std::string();
    if (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS) return std::string(r->str, r->len);
    if (r->type == REDIS_REPLY_INTEGER) return std::to_string(r->integer);
    return std::string();
}

// Accepts both integer replies and decimal text, because HGET returns stored numbers as strings.
// Nil and empty text count as 0; text that does not begin with a number makes std::stoll throw.
int64_t Number(const redisReply* r) {
    if (!r) return 0;
    if (r->type == REDIS_REPLY_INTEGER) return r->integer;
    std::string text = Text(r);
    return text.empty() ? 0 : std::stoll(text);
}

// ---- scripts: every change that touches more than one key runs as one script ----

// ARGV: prefix, id, device, lower username, lower email, display name, unique (1/0), simulated (1/0),
// name key, then field/value pairs of the account hash. Real players' names are unique by their
// key (idx:namekey); idx:name lists their names as written, for rebuilding the keys.
const char* kCreateAccount = R"lua(
local p, id, device, user, email, name, unique, sim, nameKey = ARGV[1], ARGV[2], ARGV[3], ARGV[4], ARGV[5], ARGV[6], ARGV[7], ARGV[8], ARGV[9]
if device ~= '' and redis.call('HEXISTS', p..'idx:device', device) == 1 then return 'DeviceId' end
if user ~= '' and redis.call('HEXISTS', p..'idx:user', user) == 1 then return 'Username' end
if email ~= '' and redis.call('HEXISTS', p..'idx:email', email) == 1 then return 'Email' end
if name ~= '' and sim == '0' and unique == '1' and redis.call('HEXISTS', p..'idx:namekey', nameKey) == 1 then return 'DisplayName' end
for i = 10, #ARGV, 2 do redis.call('HSET', p..'acct:'..id, ARGV[i], ARGV[i + 1]) end
if device ~= '' then redis.call('HSET', p..'idx:device', device, id) end
if user ~= '' then redis.call('HSET', p..'idx:user', user, id) end
if email ~= '' then redis.call('HSET', p..'idx:email', email, id) end
if name ~= '' then
  if sim == '1' then
    redis.call('HSETNX', p..'idx:simname', name, id)
  else
    redis.call('HSET', p..'idx:name', name, id)
    redis.call('HSET', p..'idx:namekey', nameKey, id)
    redis.call('HSET', p..'acct:'..id, 'nameKey', nameKey)
  end
end
if sim == '1' then redis.call('SADD', p..'sim', id) end
return 'None'
)lua";

// ARGV: prefix, id, now. Returns the previous login time.
const char* kTouchLogin = R"lua(
local key = ARGV[1]..'acct:'..ARGV[2]
if redis.call('EXISTS', key) == 0 then return 0 end
local old = redis.call('HGET', key, 'lastLogin')
redis.call('HSET', key, 'lastLogin', ARGV[3])
return tonumber(old or '0')
)lua";

// ARGV: prefix, id, username, lower username, email (lower), hash.
const char* kAddCredentials = R"lua(
local p, id = ARGV[1], ARGV[2]
local key = p..'acct:'..id
if redis.call('EXISTS', key) == 0 then return 'NotFound' end
local u = redis.call('HGET', key, 'username')
local e = redis.call('HGET', key, 'email')
if (u and u ~= '') or (e and e ~= '') then return 'AlreadyLinked' end
if redis.call('HEXISTS', p..'idx:user', ARGV[4]) == 1 then return 'Username' end
if redis.call('HEXISTS', p..'idx:email', ARGV[5]) == 1 then return 'Email' end
redis.call('HSET', key, 'username', ARGV[3], 'email', ARGV[5], 'passwordHash', ARGV[6])
redis.call('HSET', p..'idx:user', ARGV[4], id)
redis.call('HSET', p..'idx:email', ARGV[5], id)
return 'None'
)lua";

// ARGV: prefix, id, name, unique (1/0), name key.
const char* kSetDisplayName = R"lua(
local p, id, name, nameKey = ARGV[1], ARGV[2], ARGV[3], ARGV[5]
local key = p..'acct:'..id
if redis.call('EXISTS', key) == 0 then return 'NotFound' end
local sim = redis.call('HGET', key, 'simulated') == '1'
local index = sim and p..'idx:simname' or p..'idx:name'
if not sim and ARGV[4] == '1' and name ~= '' then
  local owner = redis.call('HGET', p..'idx:namekey', nameKey)
  if owner and owner ~= id then return 'DisplayName' end
end
local old = redis.call('HGET', key, 'displayName')
if old and old ~= '' and redis.call('HGET', index, old) == id then redis.call('HDEL', index, old) end
if not sim then
  local oldKey = redis.call('HGET', key, 'nameKey')
  if oldKey and oldKey ~= '' and redis.call('HGET', p..'idx:namekey', oldKey) == id then redis.call('HDEL', p..'idx:namekey', oldKey) end
  redis.call('HSET', key, 'nameKey', name ~= '' and nameKey or '')
  if name ~= '' then redis.call('HSET', p..'idx:namekey', nameKey, id) end
end
redis.call('HSET', key, 'displayName', name)
if name ~= '' then redis.call('HSET', index, name, id) end
return 'None'
)lua";

// ARGV: prefix, version, then name, id, key triples. Builds the name key index afresh into a
// scratch hash and swaps it in at once.
const char* kRebuildNameKeys = R"lua(
local p, version = ARGV[1], ARGV[2]
local scratch = p..'idx:namekey:rebuild'
for i = 3, #ARGV, 3 do
  local name, id, nameKey = ARGV[i], ARGV[i + 1], ARGV[i + 2]
  if redis.call('HGET', p..'acct:'..id, 'displayName') == name then
    redis.call('HSET', p..'acct:'..id, 'nameKey', nameKey)
    redis.call('HSETNX', scratch, nameKey, id)
  end
end
return 1
)lua";

// ARGV: prefix, id, field, value.
const char* kSetField = R"lua(
local key = ARGV[1]..'acct:'..ARGV[2]
if redis.call('EXISTS', key) == 0 then return 0 end
redis.call('HSET', key, ARGV[3], ARGV[4])
return 1
)lua";

// ARGV: prefix, id, language ('' deletes), expected version ('' for none).
// Returns {outcome, version}.
const char* kSetLanguage = R"lua(
local key = ARGV[1]..'acct:'..ARGV[2]
if redis.call('EXISTS', key) == 0 then return {'NotFound', 0} end
local version = tonumber(redis.call('HGET', key, 'profileVersion') or '0')
if ARGV[4] ~= '' and tonumber(ARGV[4]) ~= version then return {'VersionMismatch', version} end
local old = redis.call('HGET', key, 'language') or ''
local new = ARGV[3]
if old == new then return {'None', version} end
local outcome = 'Updated'
if new == '' then outcome = 'Deleted' elseif old == '' then outcome = 'Created' end
version = version + 1
redis.call('HSET', key, 'language', new, 'profileVersion', version)
return {outcome, version}
)lua";

// ARGV: prefix, id, then name, value, aggregation (L/M/N/S) per statistic.
// The stat hash maps a name to the player's entry key on that board.
const char* kUpdateStatistics = R"lua(
local p, id = ARGV[1], ARGV[2]
local statKey = p..'stat:'..id
local plan = {}
for i = 3, #ARGV, 3 do
  local name, value, agg = ARGV[i], tonumber(ARGV[i + 1]), ARGV[i + 2]
  local oldKey = redis.call('HGET', statKey, name)
  local new = value
  local old = nil
  if oldKey then
    old = 2147483647 - tonumber(string.sub(oldKey, 1, 8), 16)
    if agg == 'M' then new = math.max(old, value)
    elseif agg == 'N' then new = math.min(old, value)
    elseif agg == 'S' then new = old + value end
  end
  if new > 2147483647 or new < -2147483648 then return name end
  plan[#plan + 1] = {name, new, old, oldKey}
end
for _, step in ipairs(plan) do
  local name, new, old, oldKey = step[1], step[2], step[3], step[4]
  if old ~= new then
    local seq = redis.call('INCR', p..'seq')
    local key = string.format('%08X%08X%08X', 2147483647 - new, math.floor(seq / 4294967296), seq % 4294967296)..id
    if oldKey then redis.call('ZREM', p..'lb:'..name, oldKey) end
    redis.call('ZADD', p..'lb:'..name, 0, key)
    redis.call('HSET', statKey, name, key)
  end
end
return ''
)lua";

// ARGV: prefix, id, then (key, value) pairs where value '' with a leading '-' marker deletes:
// each change is two arguments: op ('S' or 'D'), key, and for 'S' the stored text follows.
const char* kUpdateUserData = R"lua(
local p, id = ARGV[1], ARGV[2]
local i = 3
while i <= #ARGV do
  if ARGV[i] == 'S' then
    redis.call('HSET', p..'ud:'..id, ARGV[i + 1], ARGV[i + 2])
    i = i + 3
  else
    redis.call('HDEL', p..'ud:'..id, ARGV[i + 1])
    i = i + 2
  end
end
return redis.call('HINCRBY', p..'acct:'..id, 'dataVersion', 1)
)lua";

// ARGV: prefix, id, code, delta, initial. Returns {balance, applied}.
const char* kModifyCurrency = R"lua(
local key = ARGV[1]..'vc:'..ARGV[2]
local balance = tonumber(redis.call('HGET', key, ARGV[3]) or ARGV[5])
local new = balance + tonumber(ARGV[4])
if new > 2147483647 then new = 2147483647 end
if new < -2147483648 then new = -2147483648 end
redis.call('HSET', key, ARGV[3], new)
return {new, new - balance}
)lua";

// ARGV: token key, value, time to live (ms), the player's token list, token, expiry, most tokens
// kept, token key prefix. The list scores each token by its expiry; past the most kept, the
// tokens that expire first go, with their keys.
const char* kPutToken = R"lua(
redis.call('SET', ARGV[1], ARGV[2], 'PX', ARGV[3])
redis.call('ZADD', ARGV[4], ARGV[6], ARGV[5])
local extra = redis.call('ZCARD', ARGV[4]) - tonumber(ARGV[7])
if extra > 0 then
  for _, old in ipairs(redis.call('ZPOPMIN', ARGV[4], extra)) do
    if _ % 2 == 1 then redis.call('DEL', ARGV[8]..old) end
  end
end
redis.call('PEXPIRE', ARGV[4], ARGV[3])
return 1
)lua";

// ARGV: prefix, counter key, window start, window length (ms), amount. Returns the counter.
const char* kCountInWindow = R"lua(
local key = ARGV[1]..'rate:'..ARGV[2]
local window, amount = ARGV[3], tonumber(ARGV[5])
local count = 0
local old = redis.call('GET', key)
if old then
  local sep = string.find(old, ':')
  if string.sub(old, 1, sep - 1) == window then count = tonumber(string.sub(old, sep + 1)) end
end
if amount == 0 then return count end
count = count + amount
redis.call('SET', key, window..':'..string.format('%d', count), 'PX', tonumber(ARGV[4]) * 2)
return count
)lua";

// ARGV: prefix, id. Removes one simulated account and its board entries.
const char* kRemoveSimulated = R"lua(
local p, id = ARGV[1], ARGV[2]
local stats = redis.call('HGETALL', p..'stat:'..id)
for i = 1, #stats, 2 do redis.call('ZREM', p..'lb:'..stats[i], stats[i + 1]) end
local name = redis.call('HGET', p..'acct:'..id, 'displayName')
if name and redis.call('HGET', p..'idx:simname', name) == id then redis.call('HDEL', p..'idx:simname', name) end
redis.call('DEL', p..'stat:'..id, p..'ud:'..id, p..'vc:'..id, p..'rate:'..id, p..'acct:'..id)
redis.call('SREM', p..'sim', id)
return 1
)lua";

// ARGV: prefix, board, id, count. Returns {position, start, then per row: key, name, avatar,
// created, last login}, or {} when the player has no value.
const char* kAroundPlayer = R"lua(
local p, board, id, count = ARGV[1], ARGV[2], ARGV[3], tonumber(ARGV[4])
local key = redis.call('HGET', p..'stat:'..id, board)
if not key then return {} end
local rank = redis.call('ZRANK', p..'lb:'..board, key)
local start = math.max(0, rank - math.floor(count / 2))
local out = {rank, start}
if count <= 0 then return out end
for _, m in ipairs(redis.call('ZRANGE', p..'lb:'..board, start, start + count - 1)) do
  local f = redis.call('HMGET', p..'acct:'..string.sub(m, 25), 'displayName', 'avatarUrl', 'created', 'lastLogin')
  out[#out + 1] = m
  for i = 1, 4 do out[#out + 1] = f[i] or '' end
end
return out
)lua";

// Owns one hiredis context and turns its failures into exceptions. It has no lock of its own: a
// Lease gives it to one caller at a time, and replies come back strictly in the order the commands
// were sent.
class RedisConnection {
public:
    RedisConnection(const std::string& host, int port, int db) {
        // Five seconds and no microseconds: the longest that connecting may take.
        timeval timeout{5, 0};
        ctx_ = redisConnectWithTimeout(host.c_str(), port, timeout);
        if (!ctx_ || ctx_->err) {
            // errstr lives inside the context, so it is copied into a string before redisFree
            // releases it.
            std::string message = ctx_ ? ctx_->errstr : "out of memory";
            if (ctx_) redisFree(ctx_);
            ctx_ = nullptr;
            throw std::runtime_error("cannot connect to Redis at " + host + ":" + std::to_string(port) +
                                     ": " + message);
        }
        // A new connection starts in database 0, so only another number needs a SELECT.
        if (db != 0) Command({"SELECT", std::to_string(db)});
    }
    ~RedisConnection() {
        if (ctx_) redisFree(ctx_);
    }
    // hiredis sets err on I/O and protocol failures. An error reply from Redis, such as a failed
    // script, does not set it, and the connection stays usable.
    bool Broken() const { return !ctx_ || ctx_->err != 0; }

    // Must not be called while appended commands still have unread replies: Next would return the
    // oldest of those instead of the answer to this command.
    ReplyPtr Command(const std::vector<std::string>& args) {
        Append(args);
        return Next();
    }

    // The "0" says that no KEYS follow, so the first element of args is ARGV[1] in the script, and
    // the scripts build their key names from ARGV.
    ReplyPtr Eval(const char* script, const std::vector<std::string>& args) {
        std::vector<std::string> all = {"EVAL", script, "0"};
        all.insert(all.end(), args.begin(), args.end());
        return Command(all);
    }

    // Pipelining: Append several commands, then read each reply with Next.
    void Append(const std::vector<std::string>& args) {
        // The pointers refer into args and need to last only for this call, since hiredis copies
        // the formatted command into its output buffer. Passing lengths lets a value hold spaces,
        // quotes or zero bytes without escaping.
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        for (const std::string& a : args) {
            argv.push_back(a.data());
            lengths.push_back(a.size());
        }
        if (redisAppendCommandArgv(ctx_, static_cast<int>(args.size()), argv.data(), lengths.data()) !=
            REDIS_OK) {
            throw std::runtime_error(std::string("redis: ") + ctx_->errstr);
        }
    }
    // redisGetReply writes out the buffered commands before it waits, so the first Next after
    // several Appends sends the whole batch in one go.
    ReplyPtr Next() {
        void* raw = nullptr;
        if (redisGetReply(ctx_, &raw) != REDIS_OK || !raw)
            throw std::runtime_error(std::string("redis: ") + ctx_->errstr);
        ReplyPtr reply(static_cast<redisReply*>(raw));
        // An error from the server arrives as an ordinary reply. Throwing here means that callers
        // need to check only the shape of a successful answer.
        if (reply->type == REDIS_REPLY_ERROR)
            throw std::runtime_error("redis: " + std::string(reply->str, reply->len));
        return reply;
    }

private:
    redisContext* ctx_ = nullptr;
};

// Translates the words the account scripts return. Any other text throws, including the empty
// string that Text makes of a nil reply, so a new answer in a script needs a line here as well.
Conflict ConflictOf(const std::string& name) {
    if (name == "None") return Conflict::None;
    if (name == "NotFound") return Conflict::NotFound;
    if (name == "DeviceId") return Conflict::DeviceId;
    if (name == "Username") return Conflict::Username;
    if (name == "Email") return Conflict::Email;
    if (name == "DisplayName") return Conflict::DisplayName;
    if (name == "AlreadyLinked") return Conflict::AlreadyLinked;
    throw std::runtime_error("redis: unexpected script answer " + name);
}

// The pool is the only state that changes after construction. Each call takes its own connection,
// so calls from several threads run side by side until kPoolSize connections are in use, and
// further ones wait.
class RedisStore final : public Store {
public:
    // Title "abc" gives the prefix q:{abc}: and puts an account at q:{abc}:acct:ID. Redis Cluster
    // hashes only the part in braces, so the keys of one title fall into the same slot.
    RedisStore(std::string host, int port, int db, const std::string& title)
        : host_(std::move(host)), port_(port), db_(db), p_("q:{" + title + "}:") {
        Lease c(*this);
        // An open socket does not yet prove that the server accepts commands. If it answers PING
        // with an error, for instance because it wants a password, the constructor throws here and
        // not at the first request.
        c->Command({"PING"});
        BuildNameKeys(*c);
    }

    // Turns the given key into an account id through one of the index hashes, then loads the
    // account by that id. An index entry whose account is gone ends in nullopt, because Load finds
    // no hash.
    std::optional<AccountRecord> FindAccount(AccountKey key, const std::string& value) override {
        // An empty string stands for a field the account does not have, so it matches nobody.
        if (value.empty()) return std::nullopt;
        Lease c(*this);
        std::string id;
        switch (key) {
            case AccountKey::Id:
                id = value;
                break;
            case AccountKey::DeviceId:
                id = Text(c->Command({"HGET", p_ + "idx:device", value}).get());
                break;
            case AccountKey::Username:
                // CreateAccount and AddCredentials write this index in lower case, so the lookup
                // has to fold the name the same way. The account itself keeps the spelling the
                // player chose.
                id = Text(c->Command({"HGET", p_ + "idx:user", AsciiLower(value)}).get());
                break;
            case AccountKey::Email:
                id = Text(c->Command({"HGET", p_ + "idx:email", AsciiLower(value)}).get());
                break;
            case AccountKey::DisplayName:
                // Real players are found by name key, so spellings that share a key find the same
                // player. Simulated ones are tried second and only by the exact name, so they
                // cannot hide a real player.
                id = Text(c->Command({"HGET", p_ + "idx:namekey", DisplayNameKey(value)}).get());
                if (id.empty()) id = Text(c->Command({"HGET", p_ + "idx:simname", value}).get());
                break;
        }
        if (id.empty()) return std::nullopt;
        return Load(*c, id);
    }

    // The script tests device, username, email and display name in that order and returns the
    // first that is taken, before it has written anything. Simulated accounts skip the name test.
    // With uniqueNames off, a repeated name of a real player overwrites the index entry, so the
    // latest holder is the one found; among simulated accounts the first holder stays.
    Conflict CreateAccount(const AccountRecord& a, bool uniqueNames) override {
        Lease c(*this);
        std::vector<std::string> args = {
            p_,
            a.id,
            a.deviceId,
            AsciiLower(a.username),
            AsciiLower(a.email),
            a.displayName,
            uniqueNames ? "1" : "0",
            a.simulated ? "1" : "0",
            a.simulated || a.displayName.empty() ? "" : DisplayNameKey(a.displayName)};
        // Exactly nine arguments must stand before these, because the script reads field and value
        // pairs from ARGV[10] onwards.
        AppendFields(a, &args);
        return ConflictOf(Text(c->Eval(kCreateAccount, args).get()));
    }

    // Reads the old time and stores the new one in a single step, so two logins at once cannot
    // both get the same previous time. An unknown id returns 0 and writes nothing.
    int64_t TouchLogin(const std::string& id, int64_t now) override {
        Lease c(*this);
        return Number(c->Eval(kTouchLogin, {p_, id, std::to_string(now)}).get());
    }

    // Works only for an account that has neither username nor email; otherwise the answer is
    // AlreadyLinked. The username goes in twice, as typed for the account and in lower case for
    // the index, while the email is kept in lower case only.
    Conflict AddCredentials(const std::string& id, const std::string& username, const std::string& email,
                            const std::string& passwordHash) override {
        Lease c(*this);
        return ConflictOf(Text(c->Eval(kAddCredentials, {p_, id, username, AsciiLower(username),
                                                         AsciiLower(email), passwordHash})
                                   .get()));
    }

    // Old index entries are removed only while they still point to this player. With uniqueNames
    // off, A and then B may both be "Max": the entry now names B, so when A takes another name it
    // stays in place. A player may also respell a name to one with the same key, since the owner
    // found is the player itself. An empty name clears the name and its index entries.
    Conflict SetDisplayName(const std::string& id, const std::string& name, bool uniqueNames) override {
        Lease c(*this);
        return ConflictOf(Text(
            c->Eval(kSetDisplayName, {p_, id, name, uniqueNames ? "1" : "0", DisplayNameKey(name)}).get()));
    }

    // HSET on a missing key would create a hash with just this one field, so the script tests for
    // the account first and answers 0, which comes back as false.
    bool SetAvatarUrl(const std::string& id, const std::string& url) override {
        Lease c(*this);
        return Number(c->Eval(kSetField, {p_, id, "avatarUrl", url}).get()) == 1;
    }

    // Stored as given, neither lower-cased nor indexed, so FindAccount by email does not find it.
    bool SetContactEmail(const std::string& id, const std::string& email) override {
        Lease c(*this);
        return Number(c->Eval(kSetField, {p_, id, "contactEmail", email}).get()) == 1;
    }

    // No language and an empty one mean the same: delete. The version test comes first, then the
    // comparison with the stored value. At version 4 with no language, setting "de" with expected
    // version 4 gives Created and version 5. Repeating that call gives VersionMismatch and 5;
    // repeating it without an expected version gives None, and the version stays 5.
    LanguageResult SetLanguage(const std::string& id, const std::optional<std::string>& language,
                               std::optional<int32_t> expectedVersion) override {
        Lease c(*this);
        ReplyPtr r =
            c->Eval(kSetLanguage, {p_, id, language.value_or(""),
                                   expectedVersion ? std::to_string(*expectedVersion) : std::string()});
        LanguageResult result;
        if (r->type != REDIS_REPLY_ARRAY || r->elements != 2)
            throw std::runtime_error("redis: bad language answer");
        std::string outcome = Text(r->element[0]);
        result.version = static_cast<int32_t>(Number(r->element[1]));
        // The script's own "None", for a language that did not change, is handled by the last
        // branch.
        result.outcome = outcome == "Created"           ? LanguageOutcome::Created
                         : outcome == "Updated"         ? LanguageOutcome::Updated
                         : outcome == "Deleted"         ? LanguageOutcome::Deleted
                         : outcome == "VersionMismatch" ? LanguageOutcome::VersionMismatch
                         : outcome == "NotFound"        ? LanguageOutcome::NotFound
                                                        : LanguageOutcome::None;
        return result;
    }

    // Stores the token with a lifetime one hour longer than its own. A token that expires 60
    // seconds from now gets 60000 + 3600000 = 3660000 ms; one that has already expired still gets
    // 1 ms plus the hour.
    void PutToken(TokenKind kind, const std::string& token, const TokenRecord& record, int64_t now,
                  int maxPerPlayer) override {
        Lease c(*this);
        // Redis keeps its own time, so the lifetime is relative; the expiry itself is checked by the caller.
        int64_t ttl = std::max<int64_t>(record.expires - now, 1) + 3600 * 1000;
        // A player has one list per token kind, scored by expiry. With maxPerPlayer 3, a fourth
        // token makes the count 4, so the script pops the one that expires first and deletes its
        // key too.
        std::string list =
            p_ + (kind == TokenKind::SessionTicket ? "tickets:" : "entities:") + record.playerId;
        // The last argument is the bare key prefix of this kind. The script puts it before each
        // popped token to get the key to delete.
        c->Eval(kPutToken, {TokenKey(kind, token), record.playerId + "|" + std::to_string(record.expires),
                            std::to_string(ttl), list, token, std::to_string(record.expires),
                            std::to_string(maxPerPlayer), TokenKey(kind, "")});
    }

    // The stored text is playerId|expiry, split at the first bar, so a player id must not contain
    // one. A missing key reads as empty text, has no bar and gives nullopt. An expired token can
    // still be returned during its extra hour.
    std::optional<TokenRecord> GetToken(TokenKind kind, const std::string& token) override {
        Lease c(*this);
        std::string value = Text(c->Command({"GET", TokenKey(kind, token)}).get());
        size_t bar = value.find('|');
        if (bar == std::string::npos) return std::nullopt;
        return TokenRecord{value.substr(0, bar), std::stoll(value.substr(bar + 1))};
    }

    // The script works out every new value before it writes the first, so an overflow in one
    // statistic leaves them all unchanged and returns its name. With 10 stored and 5 sent, S gives
    // 15, N gives 5 and M keeps 10. An unchanged value keeps its entry key, and so its place among
    // players with the same value.
    bool UpdateStatistics(const std::string& playerId, const std::vector<StatisticWrite>& writes,
                          std::string* overflowName) override {
        if (writes.empty()) return true;
        std::vector<std::string> args = {p_, playerId};
        for (const StatisticWrite& w : writes) {
            args.push_back(w.name);
            args.push_back(std::to_string(w.value));
            // Indexed by the number of the aggregation enum, so the letters must stay in the order
            // of its values. The script compares against M, N and S; L simply replaces the old
            // value.
            static const char* const kCodes[] = {"L", "M", "N", "S"};
            args.push_back(kCodes[static_cast<int>(w.aggregation)]);
        }
        Lease c(*this);
        std::string overflow = Text(c->Eval(kUpdateStatistics, args).get());
        if (overflow.empty()) return true;
        if (overflowName) *overflowName = overflow;
        return false;
    }

    // The stat hash stores each statistic's board entry key, and the value is decoded from that
    // key, so no board has to be read.
    std::vector<StatisticValue> GetStatistics(const std::string& playerId) override {
        Lease c(*this);
        ReplyPtr r = c->Command({"HGETALL", p_ + "stat:" + playerId});
        std::vector<StatisticValue> out;
        // HGETALL answers with a flat list of name, key, name, key. A player without statistics
        // gives an empty list and so an empty result.
        for (size_t i = 0; i + 1 < r->elements; i += 2) {
            out.push_back({Text(r->element[i]), ValueOfKey(Text(r->element[i + 1])), 0});
        }
        // Redis returns hash fields in no useful order; sorting by name makes the answer
        // repeatable.
        std::sort(out.begin(), out.end(),
                  [](const StatisticValue& a, const StatisticValue& b) { return a.name < b.name; });
        return out;
    }

    int64_t BoardSize(const std::string& board) override {
        Lease c(*this);
        return Number(c->Command({"ZCARD", p_ + "lb:" + board}).get());
    }

    // Returns the zero-based place. A member starts with 2147483647 minus the value as eight hex
    // digits, then sixteen digits of sequence number, then the player id. Value 100 becomes
    // 7FFFFF9B and value 200 becomes 7FFFFF37, which sorts before it. All scores are 0, so Redis
    // orders by these bytes: higher values first, and for equal values the one set earlier.
    std::optional<int64_t> PositionOf(const std::string& board, const std::string& playerId) override {
        Lease c(*this);
        std::string key = Text(c->Command({"HGET", p_ + "stat:" + playerId, board}).get());
        if (key.empty()) return std::nullopt;
        ReplyPtr rank = c->Command({"ZRANK", p_ + "lb:" + board, key});
        // An update between the two commands replaces the entry key. ZRANK then answers nil for
        // the old one, and the player is reported as having no position.
        if (rank->type != REDIS_REPLY_INTEGER) return std::nullopt;
        return rank->integer;
    }

    // One script reads the rank, the rows and the account fields, so they all describe the same
    // moment. With rank 7 and count 5 the window starts at 7 - 2 = 5 and covers places 5 to 9.
    // With rank 1 it starts at 0, so the player is not in the middle. A count of 0 or less yields
    // the position without rows.
    Window AroundPlayer(const std::string& board, const std::string& playerId, int count) override {
        Window window;
        Lease c(*this);
        ReplyPtr r = c->Eval(kAroundPlayer, {p_, board, playerId, std::to_string(count)});
        // The script returns an empty list for a player without a value on this board, which
        // leaves the window as constructed.
        if (r->type != REDIS_REPLY_ARRAY || r->elements < 2) return window;
        window.position = Number(r->element[0]);
        // This is the place of the first row, not of the player; it goes up by one per row.
        int64_t position = Number(r->element[1]);
        // A row takes five elements: the entry key, then display name, avatar, created and last
        // login.
        for (size_t i = 2; i + 5 <= r->elements; i += 5) {
            std::string key = Text(r->element[i]);
            BoardEntry e;
            e.playerId = PlayerOfKey(key);
            e.value = ValueOfKey(key);
            e.position = static_cast<int32_t>(position++);
            e.displayName = Text(r->element[i + 1]);
            e.avatarUrl = Text(r->element[i + 2]);
            e.created = Number(r->element[i + 3]);
            e.lastLogin = Number(r->element[i + 4]);
            window.entries.push_back(std::move(e));
        }
        return window;
    }

    // Takes two round trips whatever the count: one for the entry keys, then one batch with an
    // HMGET per row.
    std::vector<BoardEntry> Range(const std::string& board, int64_t start, int count) override {
        std::vector<BoardEntry> out;
        // Redis counts negative indexes from the end of the set, so a negative start would return
        // the wrong rows instead of none.
        if (start < 0 || count <= 0) return out;
        Lease c(*this);
        // Both ends of ZRANGE are inclusive: start 10 and count 5 ask for 10 to 14. Past the end
        // of the board the list is shorter or empty.
        ReplyPtr keys = c->Command(
            {"ZRANGE", p_ + "lb:" + board, std::to_string(start), std::to_string(start + count - 1)});
        for (size_t i = 0; i < keys->elements; ++i) {
            std::string key = Text(keys->element[i]);
            BoardEntry e;
            e.playerId = PlayerOfKey(key);
            e.value = ValueOfKey(key);
            e.position = static_cast<int32_t>(start + static_cast<int64_t>(i));
            c->Append(
                {"HMGET", p_ + "acct:" + e.playerId, "displayName", "avatarUrl", "created", "lastLogin"});
            out.push_back(std::move(e));
        }
        // Replies come in the order of the Appends, so the n-th belongs to the n-th entry. Next
        // must run once per entry, before any continue, or later rows would get the wrong player's
        // data.
        for (BoardEntry& e : out) {
            ReplyPtr r = c->Next();
            if (r->type != REDIS_REPLY_ARRAY || r->elements != 4) continue;
            e.displayName = Text(r->element[0]);
            e.avatarUrl = Text(r->element[1]);
            e.created = Number(r->element[2]);
            e.lastLogin = Number(r->element[3]);
        }
        return out;
    }

    // All changes go into one script call, which applies them in order and then raises dataVersion
    // by one, however many there were. The new version is the result.
    uint32_t UpdateUserData(const std::string& playerId, const std::vector<UserDataChange>& changes,
                            bool isPublic, int64_t now) override {
        std::vector<std::string> args = {p_, playerId};
        for (const UserDataChange& change : changes) {
            if (change.value) {
                args.push_back("S");
                args.push_back(change.key);
                // Text, time and visibility share one hash field, so they cannot get out of step.
                // dump throws on text that is not valid UTF-8, and that happens before anything is
                // sent.
                args.push_back(nlohmann::json{{"v", *change.value}, {"t", now}, {"p", isPublic}}.dump());
            } else {
                // A deletion takes two arguments and a write three. The script moves on by the
                // same numbers, so a missing or extra argument would shift every change after it.
                args.push_back("D");
                args.push_back(change.key);
            }
        }
        Lease c(*this);
        return static_cast<uint32_t>(Number(c->Eval(kUpdateUserData, args).get()));
    }

    // Both reads go out in one batch to save a round trip, and their replies must be taken in the
    // same order.
    std::map<std::string, UserDataItem> GetUserData(const std::string& playerId, uint32_t* version) override {
        Lease c(*this);
        c->Append({"HGETALL", p_ + "ud:" + playerId});
        c->Append({"HGET", p_ + "acct:" + playerId, "dataVersion"});
        ReplyPtr items = c->Next();
        ReplyPtr v = c->Next();
        *version = static_cast<uint32_t>(Number(v.get()));
        std::map<std::string, UserDataItem> out;
        for (size_t i = 0; i + 1 < items->elements; i += 2) {
            // With exceptions turned off, parse marks bad JSON as discarded. That is not an
            // object, so one unreadable item is skipped and the others are still returned.
            nlohmann::json item = nlohmann::json::parse(Text(items->element[i + 1]), nullptr, false);
            if (!item.is_object()) continue;
            out[Text(items->element[i])] = UserDataItem{item.value("v", std::string()),
                                                        item.value("t", int64_t{0}), item.value("p", false)};
        }
        return out;
    }

    // A currency with no stored balance starts from initial. The result is clamped to the 32-bit
    // range, and applied holds the change that really took place: balance 2147483640 with delta 10
    // ends at 2147483647 with 7 applied. Nothing stops a balance from going below zero here.
    int32_t ModifyCurrency(const std::string& playerId, const std::string& code, int64_t delta,
                           int32_t initial, int32_t* applied) override {
        Lease c(*this);
        ReplyPtr r =
            c->Eval(kModifyCurrency, {p_, playerId, code, std::to_string(delta), std::to_string(initial)});
        if (r->type != REDIS_REPLY_ARRAY || r->elements != 2)
            throw std::runtime_error("redis: bad currency answer");
        *applied = static_cast<int32_t>(Number(r->element[1]));
        return static_cast<int32_t>(Number(r->element[0]));
    }

    // The value is stored as windowStart:count, and another window start begins again from 0. With
    // "60000:3" stored, amount 1 gives 4 in window 60000 but 1 in window 120000. Amount 0 only
    // reads. Each write lets the key live for two more window lengths, so it outlasts its window
    // and then disappears.
    int64_t CountInWindow(const std::string& key, int64_t windowStart, int64_t windowMs,
                          int64_t amount) override {
        Lease c(*this);
        return Number(c->Eval(kCountInWindow, {p_, key, std::to_string(windowStart), std::to_string(windowMs),
                                               std::to_string(amount)})
                          .get());
    }

    // Tokens and counters carry their own time to live here; Redis drops them itself.
    MaintenanceReport Maintain(int64_t) override { return MaintenanceReport(); }

    std::optional<std::string> GetMeta(const std::string& key) override {
        Lease c(*this);
        ReplyPtr r = c->Command({"HGET", p_ + "meta", key});
        // Text would turn nil into an empty string, so the type is tested first to keep a missing
        // key apart from an empty value.
        if (r->type == REDIS_REPLY_NIL) return std::nullopt;
        return Text(r.get());
    }

    bool SetMetaIfAbsent(const std::string& key, const std::string& value) override {
        Lease c(*this);
        // HSETNX answers 1 only to the caller whose value was stored. When several try at once,
        // exactly one gets true and the rest can read the winner's value with GetMeta.
        return Number(c->Command({"HSETNX", p_ + "meta", key, value}).get()) == 1;
    }

    // Bulk load without conflict checks, sent as plain batched commands and not as one atomic
    // step. Accounts beyond the end of values are created without a board entry.
    void CreateSimulated(const std::vector<AccountRecord>& accounts, const std::string& board,
                         const std::vector<int32_t>& values) override {
        Lease c(*this);
        // Reserves one sequence number per account in a single step. If the counter stood at 40,
        // three accounts raise it to 43 and use 41, 42 and 43, so an update running at the same
        // time cannot get the same number.
        int64_t last = Number(c->Command({"INCRBY", p_ + "seq", std::to_string(accounts.size())}).get());
        int64_t seq = last - static_cast<int64_t>(accounts.size()) + 1;
        size_t pending = 0;
        // pending must equal the number of Appends not yet answered. Too high a count would make
        // Next wait for a reply that never comes; too low a count would leave replies for the next
        // user of the connection.
        auto flush = [&] {
            for (; pending > 0; --pending) c->Next();
        };
        for (size_t i = 0; i < accounts.size(); ++i) {
            AccountRecord a = accounts[i];
            // Set on the copy, so the stored field agrees with membership in the sim set, whatever
            // the caller passed.
            a.simulated = true;
            std::vector<std::string> fields = {"HSET", p_ + "acct:" + a.id};
            AppendFields(a, &fields);
            c->Append(fields);
            c->Append({"SADD", p_ + "sim", a.id});
            pending += 2;
            if (!a.displayName.empty()) {
                c->Append({"HSETNX", p_ + "idx:simname", a.displayName, a.id});
                ++pending;
            }
            if (i < values.size()) {
                // Must have the same layout as the keys built in the statistics script, since both
                // kinds sit in one board and are compared byte by byte.
                std::string key = EntryKey(values[i], seq++, a.id);
                c->Append({"HSET", p_ + "stat:" + a.id, board, key});
                c->Append({"ZADD", p_ + "lb:" + board, "0", key});
                pending += 2;
            }
            // Appended commands stay in memory until Next is called, so long lists go out in
            // parts. An account adds at most five commands, which keeps a part at 2005 or fewer.
            if (pending > 2000) flush();
        }
        // Sends and confirms the last part, which may never have reached the limit.
        flush();
    }

    std::vector<std::string> SimulatedIds() override {
        Lease c(*this);
        ReplyPtr r = c->Command({"SMEMBERS", p_ + "sim"});
        std::vector<std::string> out;
        for (size_t i = 0; i < r->elements; ++i) out.push_back(Text(r->element[i]));
        // A Redis set has no order, so sorting gives the same list for the same members.
        std::sort(out.begin(), out.end());
        return out;
    }

    int RemoveSimulated() override {
        // Fetched before this method takes its own lease, because SimulatedIds takes one too.
        // Holding one while waiting for another could leave callers waiting for each other once
        // the pool is used up.
        std::vector<std::string> ids = SimulatedIds();
        Lease c(*this);
        // One script per account removes its board entries, indexes and hashes together. If a
        // later one fails, the accounts not yet removed are still in the sim set, and another call
        // picks them up.
        for (const std::string& id : ids) c->Eval(kRemoveSimulated, {p_, id});
        return static_cast<int>(ids.size());
    }

private:
    // Borrows a connection for the length of a scope, waiting when all are in use. A thread should
    // hold only one at a time, since a second could wait for a place that the first one occupies.
    class Lease {
    public:
        explicit Lease(RedisStore& store) : store_(store) {
            {
                std::unique_lock<std::mutex> lock(store_.poolMutex_);
                store_.poolReady_.wait(lock,
                                       [&] { return !store_.idle_.empty() || store_.opened_ < kPoolSize; });
                if (!store_.idle_.empty()) {
                    connection_ = std::move(store_.idle_.back());
                    store_.idle_.pop_back();
                    return;
                }
                // The place is counted before connecting, and the lock is released in between.
                // Other threads can use the pool during a slow connect, yet cannot open more than
                // kPoolSize connections together.
                ++store_.opened_;
            }
            try {
                connection_ = std::make_unique<RedisConnection>(store_.host_, store_.port_, store_.db_);
            } catch (...) {
                // The destructor does not run when a constructor throws, so the reserved place is
                // given back here and one waiting thread may try in its turn.
                std::lock_guard<std::mutex> lock(store_.poolMutex_);
                --store_.opened_;
                store_.poolReady_.notify_one();
                throw;
            }
        }
        // Looks for an exception in flight as well as Broken, because an error reply makes Next
        // throw while the hiredis context still reports no error.
        ~Lease() {
            std::lock_guard<std::mutex> lock(store_.poolMutex_);
            // A connection that failed midway may hold unread replies: drop it, a fresh one replaces it.
            if (connection_->Broken() || std::uncaught_exceptions() > 0) {
                // Only the count changes here; the connection itself closes when the member is
                // destroyed after this body. The next Lease that finds none idle may then open
                // another.
                --store_.opened_;
            } else {
                store_.idle_.push_back(std::move(connection_));
            }
            // Needed in both cases, as a waiting thread can go on with a returned connection as
            // well as with a free place.
            store_.poolReady_.notify_one();
        }
        RedisConnection* operator->() { return connection_.get(); }
        RedisConnection& operator*() { return *connection_; }

    private:
        RedisStore& store_;
        std::unique_ptr<RedisConnection> connection_;
    };

    // Upper limit for opened_, and so for the number of store calls that talk to Redis at once.
    static constexpr unsigned kPoolSize = 16;

    // The singular ticket: and entity: hold the tokens themselves; the plural tickets: and
    // entities: in PutToken hold the lists per player. An empty token yields the bare prefix.
    std::string TokenKey(TokenKind kind, const std::string& token) const {
        return p_ + (kind == TokenKind::SessionTicket ? "ticket:" : "entity:") + token;
    }

    // Appends to whatever is already in out, so it serves both the script arguments and a plain
    // HSET. The names must match those that Load and the scripts read; a field added here is lost
    // on reading unless Load takes it too.
    static void AppendFields(const AccountRecord& a, std::vector<std::string>* out) {
        const std::pair<const char*, std::string> fields[] = {
            {"id", a.id},
            {"entityId", a.entityId},
            {"created", std::to_string(a.created)},
            {"lastLogin", std::to_string(a.lastLogin)},
            {"deviceId", a.deviceId},
            {"username", a.username},
            {"email", AsciiLower(a.email)},
            {"passwordHash", a.passwordHash},
            {"displayName", a.displayName},
            {"avatarUrl", a.avatarUrl},
            {"contactEmail", a.contactEmail},
            {"language", a.language},
            {"origination", a.origination},
            {"profileVersion", std::to_string(a.profileVersion)},
            {"dataVersion", std::to_string(a.dataVersion)},
            {"simulated", a.simulated ? "1" : "0"},
        };
        for (const auto& [name, value] : fields) {
            out->push_back(name);
            out->push_back(value);
        }
    }

    // Rebuilds the name key index when the keys were made by other rules (or never): every real
    // player's name, as listed in idx:name, gets its key again.
    void BuildNameKeys(RedisConnection& c) {
        std::string version = DisplayNameKeyVersion();
        // The version is written as the very last step below, so a rebuild that was interrupted
        // runs again at the next start.
        if (Text(c.Command({"HGET", p_ + "meta", "nameKeys"}).get()) == version) return;
        // The script never overwrites a key already in the scratch hash, so entries left by an
        // interrupted run would win over fresh ones.
        c.Command({"DEL", p_ + "idx:namekey:rebuild"});
        std::string cursor = "0";
        do {
            // HSCAN walks the hash in parts, so a long list does not block the server. COUNT is
            // only a hint, and a name may come back twice, which does no harm since the second
            // attempt changes nothing.
            ReplyPtr r = c.Command({"HSCAN", p_ + "idx:name", cursor, "COUNT", "500"});
            if (r->type != REDIS_REPLY_ARRAY || r->elements != 2)
                throw std::runtime_error("redis: bad HSCAN answer");
            cursor = Text(r->element[0]);
            const redisReply* items = r->element[1];
            std::vector<std::string> args = {p_, version};
            for (size_t i = 0; i + 1 < items->elements; i += 2) {
                std::string name = Text(items->element[i]);
                args.push_back(name);
                args.push_back(Text(items->element[i + 1]));
                // The key is computed here because the script has no access to the naming rules.
                // It stores the key only if the account still bears that name.
                args.push_back(DisplayNameKey(name));
            }
            // A scan step may return no items although the cursor is not yet 0, and then there is
            // nothing to send.
            if (args.size() > 2) c.Eval(kRebuildNameKeys, args);
        } while (cursor != "0");
        // With no real names the scratch hash never comes into being, and RENAME of a missing key
        // is an error, so the old index is simply dropped. Otherwise RENAME replaces it in one
        // step, and a lookup sees either the old index or the complete new one.
        if (Number(c.Command({"EXISTS", p_ + "idx:namekey:rebuild"}).get()) == 1) {
            c.Command({"RENAME", p_ + "idx:namekey:rebuild", p_ + "idx:namekey"});
        } else {
            c.Command({"DEL", p_ + "idx:namekey"});
        }
        c.Command({"HSET", p_ + "meta", "nameKeys", version});
    }

    // HGETALL on a missing key returns an empty list and not nil, so no elements means no such
    // account.
    std::optional<AccountRecord> Load(RedisConnection& c, const std::string& id) {
        ReplyPtr r = c.Command({"HGETALL", p_ + "acct:" + id});
        if (r->elements == 0) return std::nullopt;
        std::map<std::string, std::string> f;
        for (size_t i = 0; i + 1 < r->elements; i += 2) f[Text(r->element[i])] = Text(r->element[i + 1]);
        // f[name] yields an empty string for a field the hash lacks, so numbers default to 0 and
        // texts to empty.
        auto number = [&](const char* name) { return f[name].empty() ? int64_t{0} : std::stoll(f[name]); };
        AccountRecord a;
        a.id = f["id"];
        a.entityId = f["entityId"];
        a.created = number("created");
        a.lastLogin = number("lastLogin");
        a.deviceId = f["deviceId"];
        a.username = f["username"];
        a.email = f["email"];
        a.passwordHash = f["passwordHash"];
        a.displayName = f["displayName"];
        a.avatarUrl = f["avatarUrl"];
        a.contactEmail = f["contactEmail"];
        a.language = f["language"];
        a.origination = f["origination"];
        a.profileVersion = static_cast<int32_t>(number("profileVersion"));
        a.dataVersion = static_cast<uint32_t>(number("dataVersion"));
        a.simulated = f["simulated"] == "1";
        return a;
    }

    std::string host_;
    int port_;
    int db_;
    // Put before every key name; it already ends in a colon.
    std::string p_;
    // Guards idle_ and opened_. It is not held while connecting or while a command runs.
    std::mutex poolMutex_;
    std::condition_variable poolReady_;
    // Used as a stack: the connection returned last is lent first.
    std::vector<std::unique_ptr<RedisConnection>> idle_;
    // Counts connections lent out, idle or just being opened, so it is never less than the size of
    // idle_.
    unsigned opened_ = 0;
};

}  // namespace

std::unique_ptr<Store> OpenRedisStore(const std::string& url, const std::string& titleId) {
    std::string rest = url.substr(std::string("redis://").size());
    int db = 0;
    size_t slash = rest.find('/');
    // The database part is cut off first, so that the port is the last thing left after the colon.
    if (slash != std::string::npos) {
        std::string dbText = rest.substr(slash + 1);
        rest = rest.substr(0, slash);
        if (!dbText.empty()) db = std::stoi(dbText);
    }
    size_t colon = rest.rfind(':');
    std::string host = colon == std::string::npos ? rest : rest.substr(0, colon);
    int port = colon == std::string::npos ? 6379 : std::stoi(rest.substr(colon + 1));
    if (host.empty()) host = "127.0.0.1";
    return std::make_unique<RedisStore>(host, port, db, titleId);
}

}  // namespace backend
