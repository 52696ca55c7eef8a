#pragma once
// Writes JSON text straight into a string the caller keeps, without building a tree first. A
// caller that keeps its string and clears it between records (clearing keeps the room) writes
// every record without allocating once the string has room for it.
//
// The text is byte for byte what nlohmann::json's dump() makes of the same values in the same
// order: no spaces, texts as UTF-8 with only quotes, backslashes and control characters escaped,
// numbers in the shortest form that reads back the same (a whole double keeps its ".0"), a number
// that is not finite as null. Text that is not UTF-8 throws nlohmann::json::exception, as dump()
// does; the string then holds a part of the record.
//
//   JsonWriter w(out);
//   w.BeginObject();
//   w.Field("name", "ad_revenue");
//   w.Field("revenue", 0.02);
//   w.EndObject();                  // out: {"name":"ad_revenue","revenue":0.02}

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sdk {

class JsonWriter {
public:
    static constexpr int kMaxDepth = 8;

    // Appends to out (what is in it stays in front).
    explicit JsonWriter(std::string& out) : out_(out) {}

    void BeginObject();
    void EndObject();
    // The next value is this member's.
    void Key(std::string_view key);

    void Value(std::string_view text);
    void Value(const char* text) { Value(std::string_view(text)); }
    void Value(const std::string& text) { Value(std::string_view(text)); }
    void Value(double number);
    void Value(std::int64_t number);
    void Value(int number) { Value(static_cast<std::int64_t>(number)); }
    void Value(std::nullptr_t);
    // An absent value is null.
    template <class T>
    void Value(const std::optional<T>& value) {
        if (value)
            Value(*value);
        else
            Value(nullptr);
    }

    template <class T>
    void Field(std::string_view key, const T& value) {
        Key(key);
        Value(value);
    }

    // Appends text as a JSON string, quoted and escaped; throws on text that is not UTF-8.
    static void AppendString(std::string& out, std::string_view text);

private:
    void Separate();

    std::string& out_;
    int depth_ = 0;
    bool first_[kMaxDepth] = {};  // nothing written yet in the object open at each depth
    bool afterKey_ = false;
};

}  // namespace sdk
