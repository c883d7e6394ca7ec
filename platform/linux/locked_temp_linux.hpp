#pragma once

#include "platform/linux/unique_fd.hpp"

#include <initializer_list>
#include <string>
#include <string_view>

namespace orv::platform::linux_detail {

// A temporary file that its maker holds a lock on (flock, exclusive) for as
// long as its descriptor is open. A file of ours that nobody holds belongs
// to a process that ended before it could rename or remove it.
struct LockedTemp {
    UniqueFd fd;
    std::string name;
};

// Creates `stem`.<16 random hex digits>.tmp in the folder, exclusively, with
// `mode`, and locks it. Fails with errno set.
[[nodiscard]] bool create_locked_temp(int folder_fd, std::string_view stem, unsigned mode, LockedTemp& temp);

// True for the names that create_locked_temp makes from `stem`, and only
// those.
[[nodiscard]] bool is_temp_name_of(std::string_view name, std::string_view stem);

// Removes from the folder every file named by is_temp_name_of for one of the
// stems that no process holds, in one pass over the folder; reads the
// entries through `folder_fd`, whose read position it leaves at the end. Nothing else is
// touched; a failure leaves the file where it is, since this is only tidying
// up.
void remove_abandoned_temps(int folder_fd, std::initializer_list<std::string_view> stems);

} // namespace orv::platform::linux_detail
