#pragma once

// Loading of the web-platform-tests data files for the URL tests.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace orv::url::test {

// The parsed file (discarded when malformed), or nullopt when it cannot be
// read; the tests fail then, since the files are part of the tree. Lone
// surrogate escapes become U+FFFD first, as the conversion of a script string
// to a scalar value string does.
std::optional<nlohmann::json> load_wpt(const std::string& file_name);

std::string wpt_path(const std::string& file_name);

} // namespace orv::url::test
