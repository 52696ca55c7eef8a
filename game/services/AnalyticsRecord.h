#pragma once
// What the analytics stand-ins keep of each event: one JSON line, as they will write it to their
// log. Building the line fails (throws) on text that is not UTF-8, as the real writers would.

#include <string>
#include <string_view>

namespace DeraZezuDOR {

std::string AnalyticsLine(std::string_view sink, std::string_view name, std::string_view parameter,
                          std::string_view value);

}  // namespace DeraZezuDOR
