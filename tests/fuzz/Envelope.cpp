/*
 * Both readers parse with exceptions off, so malformed text becomes a discarded value that fails
 * is_object and gives the same empty result as a JSON array.
 */
#include "tests/fuzz/Envelope.h"

#include <nlohmann/json.hpp>

Envelope Envelope::Read(std::string_view body) {
    Envelope e;
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object()) return e;
    e.object = true;
    const auto code = j.find("code");
    // A "200" in quotes or 200.0 is no integer and leaves 0.
    if (code != j.end() && code->is_number_integer()) e.code = code->get<int>();
    e.data = j.contains("data");
    e.error = j.contains("errorCode") && j.contains("error");
    return e;
}

std::string Envelope::DataString(std::string_view body, const char* key, const char* subkey) {
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object() || !j.contains("data") || !j["data"].is_object()) return {};
    const nlohmann::json* at = &j["data"];
    for (const char* k : {key, subkey}) {
        // A null subkey ends the walk at data.KEY.
        if (!k) break;
        if (!at->is_object() || !at->contains(k)) return {};
        at = &(*at)[k];
    }
    return at->is_string() ? at->get<std::string>() : std::string();
}
