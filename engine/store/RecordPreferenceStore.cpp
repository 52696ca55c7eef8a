/*
 * Turns typed preferences into text records and back, and keeps an in-memory copy in step with the
 * table. A setter changes the copy first, then passes the encoded value to Wrote, which sends it
 * to the table and commits unless a write group is open. Until Load has run, reads see only the
 * writes made so far, and Wrote also queues those writes in early_. Load decodes the records into
 * a new copy, replays the queue over it and swaps it in.
 */
#include "engine/store/RecordPreferenceStore.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr char kHex[] = "0123456789abcdef";

template <class Bits>
std::string HexValue(char type, Bits bits) {
    // The string starts as the type letter repeated; digits then overwrite it from the end, lowest
    // four bits last, so only the first letter survives. 1.0f has the bits 0x3f800000 and gives
    // "f3f800000".
    std::string out(1 + 2 * sizeof(Bits), type);
    for (std::size_t i = 0; i < 2 * sizeof(Bits); ++i) out[out.size() - 1 - i] = kHex[(bits >> (4 * i)) & 15];
    return out;
}

// Exactly 2 * sizeof(Bits) lower-case hex digits: each value has one form only.
template <class Bits>
bool ReadHex(std::string_view digits, Bits& bits) {
    // The exact length means the shifts below fill every bit and push none out.
    if (digits.size() != 2 * sizeof(Bits)) return false;
    bits = 0;
    for (char c : digits) {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0) return false;
        bits = static_cast<Bits>(bits << 4 | static_cast<Bits>(v));
    }
    return true;
}

// A decimal int: an optional '-', digits, no leading zeros (but "0"), within range.
bool ReadInt(std::string_view text, int& value) {
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    // Ten digits are enough for 2147483647 and keep the sum far inside a long long, so it cannot
    // overflow before the range check.
    if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1) || (negative && text == "0"))
        return false;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    // Checked after the sign is applied: -2147483648 passes, 2147483648 does not.
    if (v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace

std::string RecordPreferenceStore::IntValue(int value) {
    return "i" + std::to_string(value);
}

// Copying the bits instead of printing a decimal keeps NaN and the sign of zero: 0.0f gives
// "f00000000", -0.0f gives "f80000000".
std::string RecordPreferenceStore::FloatValue(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return HexValue('f', bits);
}

std::string RecordPreferenceStore::DoubleValue(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return HexValue('d', bits);
}

std::string RecordPreferenceStore::StringValue(std::string_view value) {
    std::string out = "s";
    out += value;
    return out;
}

bool RecordPreferenceStore::ReadValue(std::string_view key, std::string_view value,
                                      MemoryPreferenceStore& into) {
    // Even an empty text has its letter, "s", so a value with no bytes is not a record.
    if (value.empty()) return false;
    const std::string_view body = value.substr(1);
    switch (value[0]) {
        case 'i': {
            int v = 0;
            if (!ReadInt(body, v)) return false;
            into.SetInt(key, v);
            return true;
        }
        case 'f': {
            std::uint32_t bits = 0;
            if (!ReadHex(body, bits)) return false;
            float v;
            std::memcpy(&v, &bits, sizeof v);
            into.SetFloat(key, v);
            return true;
        }
        case 'd': {
            std::uint64_t bits = 0;
            if (!ReadHex(body, bits)) return false;
            double v;
            std::memcpy(&v, &bits, sizeof v);
            into.SetDouble(key, v);
            return true;
        }
        case 's':
            into.SetString(key, body);
            return true;
        default:
            return false;
    }
}

void RecordPreferenceStore::Load(const std::vector<PreferenceRecord>& loaded, int unreadable) {
    if (loaded_) return;
    loaded_ = true;
    MemoryPreferenceStore fresh;
    int damaged = unreadable;
    for (const PreferenceRecord& r : loaded)
        if (!ReadValue(r.key, r.value, fresh)) ++damaged;
    if (damaged > 0) {
        // The table is kept apart as it was; the entries that read go back into the emptied table.
        setAside_ = true;
        // This must come before the puts below, since it empties the table.
        records_.SetAside("records that do not read");
        for (const PreferenceRecord& r : loaded) {
            // The probe only tests whether the record reads; the original bytes are what is put
            // back.
            MemoryPreferenceStore probe;
            if (ReadValue(r.key, r.value, probe)) records_.Put(r.key, r.value);
        }
        // The writes made before the load reached the table first; the emptied table needs them again.
        for (const auto& [key, value] : early_) {
            // Replayed in the order made, so a key set and then deleted ends up removed.
            if (value)
                records_.Put(key, *value);
            else
                records_.Remove(key);
        }
        records_.Commit();
        Log::Warning("preference store: " + std::to_string(damaged) +
                     " record(s) do not read; the table is set aside and " +
                     std::to_string(fresh.Keys().size()) + " readable entries are kept");
    }
    // Writes made before the load stand over what was loaded.
    for (const auto& [key, value] : early_) {
        // The result of ReadValue can be ignored: queued values come from the encoders above,
        // whose output it accepts.
        if (!value)
            fresh.DeleteKey(key);
        else
            ReadValue(key, *value, fresh);
    }
    early_.clear();
    values_ = std::move(fresh);
}

void RecordPreferenceStore::Wrote(std::string_view key, const std::string* value) {
    if (value)
        records_.Put(key, *value);
    else
        records_.Remove(key);
    // The value is copied because the setters pass a pointer to a local string.
    if (!loaded_)
        early_.emplace_back(std::string(key), value ? std::optional<std::string>(*value) : std::nullopt);
    CommitUnlessGrouped();
}

void RecordPreferenceStore::CommitUnlessGrouped() {
    if (groupDepth_ > 0) {
        // Remembered so that a group without writes commits nothing at its end.
        groupWrote_ = true;
        return;
    }
    records_.Commit();
}

void RecordPreferenceStore::SetInt(std::string_view key, int value) {
    values_.SetInt(key, value);
    const std::string v = IntValue(value);
    Wrote(key, &v);
}

void RecordPreferenceStore::SetFloat(std::string_view key, float value) {
    values_.SetFloat(key, value);
    const std::string v = FloatValue(value);
    Wrote(key, &v);
}

void RecordPreferenceStore::SetDouble(std::string_view key, double value) {
    values_.SetDouble(key, value);
    const std::string v = DoubleValue(value);
    Wrote(key, &v);
}

void RecordPreferenceStore::SetString(std::string_view key, std::string_view value) {
    values_.SetString(key, value);
    const std::string v = StringValue(value);
    Wrote(key, &v);
}

void RecordPreferenceStore::DeleteKey(std::string_view key) {
    values_.DeleteKey(key);
    // Sent even when the copy lacks the key: before the load, the table may still hold it.
    Wrote(key, nullptr);
}

void RecordPreferenceStore::EndWriteGroup() {
    // An end without a begin is ignored, so the depth never goes below zero.
    if (groupDepth_ == 0) return;
    if (--groupDepth_ == 0 && groupWrote_) {
        groupWrote_ = false;
        records_.Commit();
    }
}

}  // namespace engine
