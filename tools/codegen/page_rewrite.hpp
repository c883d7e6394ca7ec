#pragma once

// What the embedding step does to an HTML page: give every style element the
// style-nonce placeholder, and find the text of every inline script element
// so that its hash can go into the content security policy.

#include "base/result.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace orv::codegen {

// Adds nonce="<placeholder>" to each <style> start tag that has no nonce.
Result<std::string> add_style_nonces(std::string_view html, std::string_view placeholder);

// The texts of the script elements without a src attribute, in page order.
Result<std::vector<std::string>> inline_scripts(std::string_view html);

} // namespace orv::codegen
