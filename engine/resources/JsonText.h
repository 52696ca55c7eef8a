#pragma once
// Parses JSON text without exceptions (the web build has none) and, on failure, tells where.
// Comments (// and /* */) are allowed, for hand-written scene files.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/resources/LoadError.h"

namespace engine {

// Fills out and returns true, or fills error's line, column and reason and returns false.
bool ParseJsonText(std::string_view text, nlohmann::json& out, LoadError& error);

// A short name for a JSON value's kind, for error messages ("a number", "a string", ...).
const char* JsonKindName(const nlohmann::json& value);

}  // namespace engine
