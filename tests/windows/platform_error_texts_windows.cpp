#include "tests/platform/platform_error_texts.hpp"

#include "tests/windows/running_under_wine.hpp"

namespace orv::testing {

// Windows makes missing folders from the top down, so a file in the way
// fails as the folder of that name that cannot be made. Wine's message
// table words some messages differently from Windows', and Wine gives other
// codes in two cases: a file where a folder should be
// searched (Windows: ERROR_DIRECTORY) and a name longer than a path segment
// may be (Windows: ERROR_FILENAME_EXCED_RANGE).
const PlatformErrorTexts& platform_error_texts()
{
    static const PlatformErrorTexts wine {
        .reading_a_folder = "Access denied. (os error 5)",
        .replacing_a_folder_with_a_file = "Access denied. (os error 5)",
        .creating_a_folder_where_a_file_is = "File already exists. (os error 183)",
        .creating_a_folder_below_a_file = "File already exists. (os error 183)",
        .listing_a_file = "Invalid name. (os error 123)",
        .creating_a_folder_with_a_300_character_name = "File not found. (os error 2)",
    };
    static const PlatformErrorTexts windows {
        .reading_a_folder = "Access is denied. (os error 5)",
        .replacing_a_folder_with_a_file = "Access is denied. (os error 5)",
        .creating_a_folder_where_a_file_is = "Cannot create a file when that file already exists. (os error 183)",
        .creating_a_folder_below_a_file = "Cannot create a file when that file already exists. (os error 183)",
        .listing_a_file = "The directory name is invalid. (os error 267)",
        .creating_a_folder_with_a_300_character_name = "The filename or extension is too long. (os error 206)",
    };
    return running_under_wine() ? wine : windows;
}

} // namespace orv::testing
