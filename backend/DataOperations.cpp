/*
 * Answers the game client's calls for title data, player data, virtual currency and player events.
 * Each operation first reads its fields from the call, where problems gather until ThrowIfFailed
 * reports them together, and only then touches the store, the title data or the event log. The
 * state lives behind the shared ApiContext; the class itself holds just a reference to it, so the
 * context must outlive it. The public TitleDataOf and UserDataOf build the same JSON for callers
 * that have no such request at hand.
 */
#include "backend/DataOperations.h"

#include "backend/Crypto.h"

namespace backend {

namespace {

// Compares plain ASCII ranges, so the result does not depend on the locale and a byte of a
// multi-byte UTF-8 letter is refused. The limit of 64 therefore counts characters as well as
// bytes.
bool ValidEventName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

// No list gives nullopt and an empty list gives an empty set; callers rely on the difference,
// since the first means "no filter" and the second matches nothing. A bad entry is recorded and
// skipped, so the set may be incomplete until the caller's ThrowIfFailed has passed.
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

}  // namespace

ojson DataOperations::TitleDataOf(const std::set<std::string>* keys) {
    ojson data = ojson::object();
    // Holding the shared pointer keeps this copy of the data alive for the whole loop, even if the
    // title data is replaced meanwhile.
    std::shared_ptr<const TitleDataFile::Data> all = context_.titleData.Read();
    for (const auto& [key, value] : *all) {
        if (!keys || keys->count(key)) data[key] = value;
    }
    return data;
}

ojson DataOperations::GetTitleData(ApiCall& c) {
    std::optional<std::set<std::string>> keys = StringSet(c.fields, "Keys");
    c.fields.String("OverrideLabel");
    c.fields.ThrowIfFailed();
    // A missing Keys field passes null and lists everything; an empty Keys list passes an empty
    // set and gives an empty Data object.
    return ojson{{"Data", TitleDataOf(keys ? &*keys : nullptr)}};
}

// Turns Data and KeysToRemove into one list of changes and hands it to the store in a single call.
// Nothing is written unless every key and value has passed, so one bad entry refuses the whole
// update.
ojson DataOperations::UpdateUserData(ApiCall& c) {
    const json* data = c.fields.Object("Data");
    std::optional<std::set<std::string>> removals = StringSet(c.fields, "KeysToRemove");
    std::string permission = c.fields.String("Permission").value_or("Private");
    if (permission != "Private" && permission != "Public") {
        c.fields.Fail("Permission", "The Permission field must be Private or Public.");
    }
    c.fields.ThrowIfFailed();
    std::vector<UserDataChange> changes;
    // Writes the trimmed key to `key`, and that form is what gets stored: " hp " and "hp" name the
    // same entry. The length limit of 256 is in bytes and applies after trimming.
    auto checkKey = [&](const std::string& raw, std::string* key) {
        *key = Trim(raw);
        if (key->empty() || (*key)[0] == '!' || key->size() > 256 || HasControl(*key)) {
            c.fields.Fail("Data",
                          "Keys must be non-empty, may not start with '!' and hold no control characters.");
            return false;
        }
        return true;
    };
    if (data) {
        for (auto& [raw, value] : data->items()) {
            std::string key;
            if (!checkKey(raw, &key)) continue;
            // A null value asks for removal, just like naming the key in KeysToRemove.
            if (value.is_null()) {
                changes.push_back({key, std::nullopt});
            } else if (value.is_string()) {
                changes.push_back({key, value.get<std::string>()});
            } else {
                c.fields.Fail("Data", "Every value must be a string or null.");
            }
        }
    }
    // Removals are queued after the values, so for a key named in both fields the removal comes
    // last in the list.
    if (removals) {
        for (const std::string& raw : *removals) {
            std::string key;
            if (checkKey(raw, &key)) changes.push_back({key, std::nullopt});
        }
    }
    c.fields.ThrowIfFailed();
    uint32_t version = 0;
    // With nothing to change the store is only read, for the current version; no write takes
    // place.
    if (changes.empty()) {
        context_.store.GetUserData(c.playerId, &version);
    } else {
        // One permission goes with the whole batch; a call cannot mix public and private entries.
        version = context_.store.UpdateUserData(c.playerId, changes, permission == "Public",
                                                context_.options.now());
    }
    return ojson{{"DataVersion", version}};
}

ojson DataOperations::UserDataOf(const std::string& playerId, bool publicOnly,
                                 const std::set<std::string>* keys, uint32_t* version) {
    ojson data = ojson::object();
    for (const auto& [key, item] : context_.store.GetUserData(playerId, version)) {
        // Private entries are left out silently, so the caller cannot tell them from keys that do
        // not exist.
        if (publicOnly && !item.isPublic) continue;
        if (keys && !keys->count(key)) continue;
        data[key] = ojson{{"Value", item.value},
                          {"LastUpdated", FormatIsoTime(item.updated)},
                          {"Permission", item.isPublic ? "Public" : "Private"}};
    }
    return data;
}

ojson DataOperations::GetUserData(ApiCall& c) {
    std::string playerId = c.fields.String("PlayFabId").value_or("");
    std::optional<std::set<std::string>> keys = StringSet(c.fields, "Keys");
    // The range is that of the uint32_t version it is compared with.
    std::optional<int64_t> ifChanged = c.fields.Integer("IfChangedFromDataVersion", 0, UINT32_MAX);
    c.fields.ThrowIfFailed();
    if (playerId.empty()) playerId = c.playerId;
    context_.Account(playerId);
    uint32_t version = 0;
    // Asking for another player's data limits the answer to public entries; naming oneself is the
    // same as leaving PlayFabId out.
    ojson data = UserDataOf(playerId, playerId != c.playerId, keys ? &*keys : nullptr, &version);
    // A client that holds version 7 sends 7: while the store is still at 7 it gets an empty Data
    // object, and from version 8 on it gets the entries. DataVersion is sent either way.
    if (ifChanged && version <= *ifChanged) data = ojson::object();
    return ojson{{"Data", std::move(data)}, {"DataVersion", version}};
}

ojson DataOperations::ModifyCurrency(ApiCall& c, int sign) {
    if (!context_.options.settings.clientVirtualCurrency) {
        throw ApiError("APINotEnabledForGameClientAccess",
                       "Clients may not change virtual currency in this title");
    }
    std::string code = c.fields.RequiredString("VirtualCurrency");
    // These bounds keep `sign * amount` between -2147483647 and 2147483647, so the signed change
    // still fits 32 bits, and a negative amount cannot turn an addition into a subtraction.
    int64_t amount = c.fields.RequiredInteger("Amount", 0, INT32_MAX);
    c.fields.ThrowIfFailed();
    auto currency = context_.options.settings.currencies.find(code);
    if (currency == context_.options.settings.currencies.end()) {
        throw ApiError("InvalidVirtualCurrency", "No such virtual currency: " + code);
    }
    int32_t applied = 0;
    int32_t balance =
        context_.store.ModifyCurrency(c.playerId, code, sign * amount, currency->second, &applied);
    // BalanceChange is the change the store reports in `applied`, not the amount that was asked
    // for.
    return ojson{{"PlayFabId", c.playerId},
                 {"VirtualCurrency", code},
                 {"BalanceChange", applied},
                 {"Balance", balance}};
}

ojson DataOperations::WritePlayerEvent(ApiCall& c) {
    std::string name = c.fields.RequiredString("EventName");
    const json* body = c.fields.Object("Body");
    std::optional<std::string> timestamp = c.fields.String("Timestamp");
    c.fields.ThrowIfFailed();
    if (!ValidEventName(name)) {
        throw ApiError("InvalidEventField", "EventName must be 1 to 64 letters, digits or underscores");
    }
    int64_t when = context_.options.now();
    // The server's time stands when the client sends no timestamp; one that cannot be parsed is
    // refused, not replaced.
    if (timestamp && !ParseIsoTime(*timestamp, &when)) {
        c.fields.Fail("Timestamp", "The Timestamp field must be an ISO-8601 date.");
        c.fields.ThrowIfFailed();
    }
    std::string id = RandomHex(16);
    ojson line;
    line["EventId"] = id;
    line["EventName"] = name;
    line["TitleId"] = context_.options.titleId;
    line["PlayFabId"] = c.playerId;
    line["Timestamp"] = FormatIsoTime(when);
    // Timestamp may be the client's claim, while this one comes from the server's clock.
    line["Received"] = FormatIsoTime(context_.options.now());
    // The body goes through text because the request and the event line use different JSON types;
    // the line's type keeps insertion order.
    line["Body"] = body ? ojson::parse(body->dump()) : ojson::object();
    // An indent of -1 gives a single line without breaks, and `replace` substitutes invalid UTF-8
    // where the default would throw.
    std::string text = line.dump(-1, ' ', false, json::error_handler_t::replace);
    // Each player's share of the event files is bounded; refused lines count too, so a client
    // that keeps pushing stays refused until the window ends.
    const TitleSettings& s = context_.options.settings;
    // A limit of 0 or less switches the check off without counting anything. The window's count
    // includes this line, so the line that crosses the limit is itself refused, before it reaches
    // the event log.
    if (s.eventBytesPerPlayer > 0 &&
        context_.Count("event-bytes:" + c.playerId, s.eventBytesWindowSeconds,
                       static_cast<int64_t>(text.size()) + 1) > s.eventBytesPerPlayer) {
        context_.Refuse(s.eventBytesWindowSeconds, "Too many event bytes from this player; try again later");
    }
    context_.events.Append(text, context_.Now());
    return ojson{{"EventId", id}};
}

}  // namespace backend
