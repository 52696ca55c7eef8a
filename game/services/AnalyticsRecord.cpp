/*
 * Builds the line with an insertion-ordered JSON object, so its keys come out as sink, name,
 * parameters.
 */
#include "game/services/AnalyticsRecord.h"

#include <nlohmann/json.hpp>

namespace DeraZezuDOR {

std::string AnalyticsLine(std::string_view sink, std::string_view name, std::string_view parameter,
                          std::string_view value) {
    nlohmann::ordered_json j;
    j["sink"] = sink;
    j["name"] = name;
    j["parameters"][std::string(parameter)] = value;
    return j.dump();
}

}  // namespace DeraZezuDOR
