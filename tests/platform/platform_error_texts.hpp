#pragma once

#include <string>

namespace orv::testing {

// The file-system failures that the store tests provoke, as
// io_error_to_text words them on this platform: the same cases everywhere,
// each system's own message and code.
struct PlatformErrorTexts {
    std::string reading_a_folder;
    std::string replacing_a_folder_with_a_file;
    std::string creating_a_folder_where_a_file_is;
    std::string creating_a_folder_below_a_file;
    std::string listing_a_file;
    std::string creating_a_folder_with_a_300_character_name;
};

[[nodiscard]] const PlatformErrorTexts& platform_error_texts();

} // namespace orv::testing
