#include "platform/dir_listing.hpp"

#include <dirent.h>

#include <cerrno>
#include <cstring>

namespace orv::platform {

struct DirListing::State {
    explicit State(DIR* dir) : m_dir(dir) { }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() { ::closedir(m_dir); }

    DIR* m_dir;
};

DirListing::DirListing(std::unique_ptr<State> state) : m_state(std::move(state)) { }
DirListing::DirListing(DirListing&&) noexcept = default;
DirListing& DirListing::operator=(DirListing&&) noexcept = default;
DirListing::~DirListing() = default;

IoResult<DirListing> DirListing::open(const NativePath& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return IoFailure(last_os_error());
    return DirListing(std::make_unique<State>(dir));
}

IoResult<std::optional<NativePath>> DirListing::next()
{
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(m_state->m_dir);
        if (!entry) {
            if (errno != 0)
                return IoFailure(last_os_error());
            return std::optional<NativePath>();
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        return std::optional<NativePath>(NativePath(std::string(entry->d_name)));
    }
}

} // namespace orv::platform
