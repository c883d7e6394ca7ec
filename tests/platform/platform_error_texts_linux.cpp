#include "tests/platform/platform_error_texts.hpp"

namespace orv::testing {

const PlatformErrorTexts& platform_error_texts()
{
    static const PlatformErrorTexts texts {
        .reading_a_folder = "Is a directory (os error 21)",
        .replacing_a_folder_with_a_file = "Is a directory (os error 21)",
        .creating_a_folder_where_a_file_is = "File exists (os error 17)",
        .creating_a_folder_below_a_file = "Not a directory (os error 20)",
        .listing_a_file = "Not a directory (os error 20)",
        .creating_a_folder_with_a_300_character_name = "File name too long (os error 36)",
    };
    return texts;
}

} // namespace orv::testing
